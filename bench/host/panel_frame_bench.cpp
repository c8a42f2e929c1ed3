// What a frame of the default panel costs gaugehost at scales 1, 2 and 4:
// with every layer redrawn, with nothing changed, with one needle moved,
// with the whole screen composed from the layers as they are, and beside
// cairo drawing the same layers straight from the bitmaps without
// gaugehost's caches. The table at the end gives frames per second and the
// ratios, and checks the goals: a full frame at scale 1 within 2 ms, a
// frame in which no token changed within 5% of a full one, and a frame in
// which one needle moved within a quarter of composing the whole screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "host/session/default_panel.h"
#include "host/core/gauge_host.h"
#include "host/core/module_resources.h"
#include "host/render/panel_renderer.h"

namespace {

struct BENCH_HOST {
  BENCH_HOST()
      : module(TIVERON_MODULE_PATH),
        resources(module),
        bitmaps(bitmap_source_of(resources), module.path()),
        uncached(bitmap_source_of(resources), module.path(), false),
        host(module, bitmaps.size_lookup()) {}

  // A flight in progress, so every needle stands off its rest.
  void load(double scale) {
    host.panel_load(default_panel(), scale);
    const std::pair<uint32_t, double> tokens[] = {
        {74, 4500}, {76, 29.92}, {65, 600}, {70, 200}, {69, 10}, {78, 4}, {80, 12}, {83, 75},
        {849, 0.2}, {850, -0.3}, {854, 40}, {50, 30}, {54, -20}, {386, 42}, {307, 1}, {350, 0.06},
        {783, 0.1}, {784, -0.05}, {782, 0.1}, {786, 0.05}};
    for (auto [token, value] : tokens) token_store_set(host.tokens(), token, value);
    host.frame();
  }

  MODULE_LIBRARY module;
  MODULE_RESOURCES resources;
  BITMAP_LIBRARY bitmaps;
  BITMAP_LIBRARY uncached;
  FONT_LIBRARY fonts;
  GAUGE_HOST host;
};

BENCH_HOST& bench_host() {
  static BENCH_HOST host;
  return host;
}

void frames_per_second(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullRedraw(benchmark::State& state) {
  BENCH_HOST& b = bench_host();
  b.load(static_cast<double>(state.range(0)));
  PANEL_RENDERER renderer(b.bitmaps, b.fonts);
  renderer.draw(b.host);  // bitmaps resampled for this scale once
  for (auto _ : state) {
    b.host.frame();
    benchmark::DoNotOptimize(renderer.draw(b.host, 0, true));
  }
  frames_per_second(state);
}

void BM_NothingChanged(benchmark::State& state) {
  BENCH_HOST& b = bench_host();
  b.load(static_cast<double>(state.range(0)));
  PANEL_RENDERER renderer(b.bitmaps, b.fonts);
  renderer.draw(b.host);
  for (auto _ : state) {
    b.host.frame();
    benchmark::DoNotOptimize(renderer.draw(b.host));
  }
  if (renderer.stats().layers_drawn != 0) state.SkipWithError("a frame with no change drew a layer");
  frames_per_second(state);
}

// The VSI's needle a degree one way and back, frame by frame, and nothing
// else: its layer drawn anew and its place composed. The module is not
// asked, so the frame is the renderer's alone.
void BM_OneNeedleMoved(benchmark::State& state) {
  BENCH_HOST& b = bench_host();
  b.load(static_cast<double>(state.range(0)));
  PANEL_RENDERER renderer(b.bitmaps, b.fonts);
  renderer.draw(b.host);
  GAUGE_INSTANCE& vsi = *b.host.gauge_by_name("VSI");
  size_t needle = 0;
  while (needle < vsi.tree.nodes.size() && vsi.tree.nodes[needle].element->kind != ELEMENT_TYPE_NEEDLE) ++needle;
  double angle = vsi.states.at(needle).angle;
  int frame = 0;
  for (auto _ : state) {
    vsi.states[needle].angle = angle + (++frame % 2);
    benchmark::DoNotOptimize(renderer.draw(b.host));
  }
  vsi.states[needle].angle = angle;
  if (renderer.stats().layers_drawn != 1) state.SkipWithError("the needle's frame drew another layer than its own");
  frames_per_second(state);
}

// The whole screen composed from its layers, none drawn anew: what every
// changed frame cost before the renderer composed only where it changed.
void BM_WholeCompose(benchmark::State& state) {
  BENCH_HOST& b = bench_host();
  b.load(static_cast<double>(state.range(0)));
  PANEL_RENDERER renderer(b.bitmaps, b.fonts);
  renderer.compose_whole(true);
  renderer.draw(b.host);
  for (auto _ : state) benchmark::DoNotOptimize(renderer.draw(b.host));
  if (renderer.stats().layers_drawn != 0) state.SkipWithError("a frame with no change drew a layer");
  frames_per_second(state);
}

// The same element drawing, but every bitmap converted afresh each frame,
// scaled while drawing, and every gauge painted straight onto the picture.
void BM_CairoWithoutCaching(benchmark::State& state) {
  BENCH_HOST& b = bench_host();
  b.load(static_cast<double>(state.range(0)));
  PANEL_RENDERER renderer(b.uncached, b.fonts, false);
  for (auto _ : state) {
    b.host.frame();
    benchmark::DoNotOptimize(renderer.draw(b.host, 0, true));
  }
  frames_per_second(state);
}

void BM_ValuesOnly(benchmark::State& state) {
  BENCH_HOST& b = bench_host();
  b.load(1);
  for (auto _ : state) b.host.frame();
  frames_per_second(state);
}

BENCHMARK(BM_FullRedraw)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NothingChanged)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneNeedleMoved)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeCompose)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoWithoutCaching)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValuesOnly)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per frame for the table: the median of its
// repetitions when it has several (--benchmark_repetitions), which a busy
// machine disturbs least.
class SUMMARY_REPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.run_name.str();
      double frame = run.GetAdjustedRealTime() / 1e6;  // microseconds
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        seconds[name] = frame;
        medians.insert(name);
      } else if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
        seconds[name] = frame;
      }
    }
  }
  std::map<std::string, double> seconds;
  std::set<std::string> medians;
};

void summary_print(const SUMMARY_REPORTER& reporter) {
  auto find = [&](const std::string& name) {
    auto found = reporter.seconds.find(name);
    return found == reporter.seconds.end() ? -1.0 : found->second;
  };
  std::printf("\n%-6s %14s %14s %14s %12s %12s\n", "scale", "full fps", "unchanged fps", "cairo fps",
              "cairo/full", "unchanged/full");
  for (int scale : {1, 2, 4}) {
    std::string arg = "/scale:" + std::to_string(scale);
    double full = find("BM_FullRedraw" + arg), still = find("BM_NothingChanged" + arg),
           cairo = find("BM_CairoWithoutCaching" + arg);
    if (full <= 0 || still <= 0 || cairo <= 0) continue;
    std::printf("%-6d %14.0f %14.0f %14.0f %11.1fx %11.1f%%\n", scale, 1 / full, 1 / still, 1 / cairo,
                cairo / full, 100 * still / full);
  }
  std::printf("\n%-6s %14s %14s %16s\n", "scale", "one needle fps", "whole compose fps", "needle/compose");
  for (int scale : {1, 2, 4}) {
    std::string arg = "/scale:" + std::to_string(scale);
    double needle = find("BM_OneNeedleMoved" + arg), compose = find("BM_WholeCompose" + arg);
    if (needle <= 0 || compose <= 0) continue;
    std::printf("%-6d %14.0f %14.0f %15.2f %s\n", scale, 1 / needle, 1 / compose, needle / compose,
                needle < 0.25 * compose ? "(goal under 0.25: met)" : "(goal under 0.25: MISSED)");
  }
  double full = find("BM_FullRedraw/scale:1"), still = find("BM_NothingChanged/scale:1");
  if (full > 0 && still > 0) {
    std::printf("\ngoal: full frame at scale 1 under 2 ms: %.3f ms, %s\n", full * 1e3,
                full < 2e-3 ? "met" : "MISSED");
    std::printf("goal: unchanged frame under 5%% of a full one: %.1f%%, %s\n", 100 * still / full,
                still < 0.05 * full ? "met" : "MISSED");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SUMMARY_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  summary_print(reporter);
  benchmark::Shutdown();
  return 0;
}
