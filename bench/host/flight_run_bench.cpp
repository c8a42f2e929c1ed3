// What flying a scenario costs gaugehost, stage by stage: a tick of the
// default flight (the aircraft, its tokens and the host's frame), the same
// with the panel drawn, one picture compressed to PNG, one frame's changes
// found, and the whole default flight as `gaugehost run` writes it at 8
// pictures a second: the recording alone, and with every frame whole.
//
// And `run` beside its floor, on every processor and on two, as `taskset
// -c 0,1` would hold it: the default flight through the module's runner as
// `gaugehost run` flies it, taking turns with the work no run can do
// without, which is drawing the layers that change and composing where
// they are, finding and converting the changed tiles, and compressing
// them on the other processors. The table at the end gives the ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/host/bench_panel.h"
#include "host/report/frame_delta.h"
#include "host/report/frame_writer.h"
#include "host/sim/flight_player.h"

namespace {

namespace fs = std::filesystem;

BENCH_PANEL& bench_flight() {
  static BENCH_PANEL flight(TIVERON_MODULE_PATH, true);
  return flight;
}

// A fresh flight; past its end the aircraft flies on, so ticks go on.
std::unique_ptr<FLIGHT_PLAYER> player_of(BENCH_PANEL& b) {
  return std::make_unique<FLIGHT_PLAYER>(*b.host, b.scenario, flight_ticks_per_second(FLIGHT_FPS_DEFAULT));
}

void BM_FlightTick(benchmark::State& state) {
  BENCH_PANEL& b = bench_flight();
  auto player = player_of(b);
  for (auto _ : state) player->tick();
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FlightTickDrawn(benchmark::State& state) {
  BENCH_PANEL& b = bench_flight();
  auto player = player_of(b);
  for (auto _ : state) {
    player->tick();
    benchmark::DoNotOptimize(b.renderer.draw(*b.host));
  }
}

void BM_FrameEncode(benchmark::State& state) {
  BENCH_PANEL& b = bench_flight();
  auto player = player_of(b);
  for (int i = 0; i < 100; ++i) player->tick();
  std::vector<uint8_t> rgb = picture_rgb(b.renderer.draw(*b.host));
  fs::path file = bench_scratch("frame.png");
  int32_t width = b.host->screen_width(), height = b.host->screen_height();
  for (auto _ : state) png_rgb_write(file.string(), width, height, rgb.data());
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  fs::remove(file);
}

// Two frames an eighth of a second apart, the second's changes found.
void BM_FrameDelta(benchmark::State& state) {
  BENCH_PANEL& b = bench_flight();
  auto player = player_of(b);
  for (int i = 0; i < 100; ++i) player->tick();
  std::vector<uint8_t> before = picture_rgb(b.renderer.draw(*b.host));
  for (int i = 0; i < player->ticks_per_second() / FLIGHT_FPS_DEFAULT; ++i) player->tick();
  std::vector<uint8_t> after = picture_rgb(b.renderer.draw(*b.host));
  int32_t width = b.host->screen_width(), height = b.host->screen_height();
  FRAME_DELTA_ENCODER encoder;
  size_t regions = 0, bytes = 0;
  for (auto _ : state) {
    encoder.encode(before.data(), width, height, true);
    FRAME_DELTA delta = encoder.encode(after.data(), width, height, false);
    regions = delta.regions.size();
    bytes = delta.rgb.size();
  }
  state.counters["regions"] = static_cast<double>(regions);
  state.counters["share"] = static_cast<double>(bytes) / (static_cast<size_t>(width) * height * 3);
}

// The main job's work, threads and all; the flight's own seconds per run,
// and what it leaves on disk. Argument 1: with --frames.
void BM_DefaultFlightRun(benchmark::State& state) {
  BENCH_PANEL& b = bench_flight();
  FLIGHT_RUN_OPTIONS options;
  options.frames = state.range(0) != 0;
  FLIGHT_RUN_RESULT result;
  fs::path out = bench_scratch("run");
  for (auto _ : state) {
    b.host->panel_load(default_panel(), 1);
    RUN_DIRECTORY directory(out.string());
    result = flight_run(*b.host, b.renderer, b.fonts, b.scenario, options, directory, nullptr);
    directory.commit();
  }
  uintmax_t on_disk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) on_disk += entry.file_size();
  fs::remove_all(out);
  state.counters["frames"] = static_cast<double>(result.frames);
  state.counters["MB"] = result.frame_bytes / 1e6;
  state.counters["out_MB"] = on_disk / 1e6;
}

using CLOCK = std::chrono::steady_clock;

double seconds_since(CLOCK::time_point start) { return std::chrono::duration<double>(CLOCK::now() - start).count(); }

struct FLOOR {
  double main = 0;  // drawing, composing and finding and converting the tiles
  double png = 0;   // compressing the tiles, one processor's time
  // The least a run can take on `cores` processors: the main thread's part
  // while the others compress, or all of it shared out evenly.
  double on(int cores) const { return std::max(main, (main + png) / std::max(cores, 1)); }
};

// The default flight in gaugehost's own process, its frames drawn and
// their changes found and compressed as a run does, timed apart from the
// flight's ticks and everything else.
FLOOR flight_floor() {
  BENCH_PANEL b(TIVERON_MODULE_PATH, true);
  FLIGHT_PLAYER player(*b.host, b.scenario, flight_ticks_per_second(FLIGHT_FPS_DEFAULT));
  int64_t per_frame = player.ticks_per_second() / FLIGHT_FPS_DEFAULT;
  int64_t frames = (player.last_tick() + per_frame - 1) / per_frame + 1;
  FRAME_DELTA_ENCODER encoder;
  std::vector<FRAME_DELTA> changes;
  FLOOR floor;
  for (int64_t frame = 0; frame < frames; ++frame) {
    while (player.next_tick() <= frame * per_frame) player.tick();
    auto started = CLOCK::now();
    cairo_surface_t* picture = b.renderer.draw(*b.host);
    FRAME_DELTA change = encoder.encode(picture, b.renderer.stats().damage, frame % (FLIGHT_KEY_SECONDS * FLIGHT_FPS_DEFAULT) == 0);
    floor.main += seconds_since(started);
    if (!change.regions.empty()) changes.push_back(std::move(change));
  }
  auto started = CLOCK::now();
  for (const FRAME_DELTA& change : changes)
    benchmark::DoNotOptimize(png_rgb_encode("floor", change.width, change.height, change.rgb.data()).size());
  floor.png = seconds_since(started);
  return floor;
}

// Argument: the processors to hold to, 0 for all. The time reported is the run's.
void BM_RunOverFloor(benchmark::State& state) {
  CPU_PIN pin(static_cast<int>(state.range(0)));
  BENCH_PANEL runner(TIVERON_MODULE_PATH, false);
  fs::path out = bench_scratch("floor-run");
  double run = 0, main = 0, png = 0, floor = 0;
  for (auto _ : state) {
    FLOOR f = flight_floor();
    double seconds = runner.run(out);
    run += seconds, main += f.main, png += f.png, floor += f.on(pin.count);
    state.SetIterationTime(seconds);
  }
  fs::remove_all(out);
  double n = static_cast<double>(state.iterations());
  state.counters["cores"] = pin.count;
  state.counters["run_s"] = run / n;
  state.counters["floor_s"] = floor / n;
  state.counters["draw_s"] = main / n;
  state.counters["png_s"] = png / n;
  state.counters["ratio"] = run / floor;
}

BENCHMARK(BM_FlightTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightTickDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDelta)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefaultFlightRun)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_RunOverFloor)->ArgName("cores")->Arg(0)->Arg(2)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);

// Keeps each run-over-floor benchmark's figures for the table at the end.
class FLOOR_REPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.run_name.str().rfind("BM_RunOverFloor", 0) == 0)
        for (const char* name : {"cores", "run_s", "floor_s", "ratio"})
          figures[run.run_name.str()][name] = run.counters.at(name).value;
  }
  std::map<std::string, std::map<std::string, double>> figures;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FLOOR_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.figures.empty()) std::printf("\n%-6s %10s %10s %8s %8s\n", "cores", "run s", "floor s", "ratio", "goal");
  for (auto& [name, f] : reporter.figures) {
    double goal = f["cores"] <= 2 ? 2.0 : 1.5;
    std::printf("%-6.0f %10.3f %10.3f %7.2fx %7.1fx %s\n", f["cores"], f["run_s"], f["floor_s"], f["ratio"], goal,
                f["ratio"] <= goal ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}
