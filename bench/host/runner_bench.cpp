// What running a module in a runner costs gaugehost: the default flight as
// `gaugehost run` flies it, with the module in gaugehost's own process
// (the baseline, kept here only) and in each build's runner; one frame's
// round trip; a runner's start, Wine's among them; and gaugehost.exe, the
// Windows build, flying the default flight under Wine beside the Linux
// gaugehost, both with the 64-bit DLL.
//
// The default flight's ratio is measured within one benchmark, the two
// paths taking turns, so both see the same machine; on every processor
// and on two, as `taskset -c 0,1` would hold it. The table at the end
// gives the ratios beside their goals.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "bench/host/bench_panel.h"
#include "host/remote/remote_host.h"

namespace {

namespace fs = std::filesystem;

const char* module_of(const std::string& build) {
  if (build == "linux32") return LINUX32_MODULE;
  if (build == "win32") return WIN32_MODULE;
  if (build == "win64") return WIN64_MODULE;
  return TIVERON_MODULE_PATH;
}

// The default panel of `build`'s module, in gaugehost's process for
// "in_process", else in the build's runner.
BENCH_PANEL panel_of(const std::string& build) { return BENCH_PANEL(module_of(build), build == "in_process"); }

// The default flight, taking turns: the in-process baseline, then the
// runner of `build`. The time reported is the runner's. Argument: the
// processors to hold to, 0 for all.
void BM_DefaultFlight(benchmark::State& state, const std::string& build) {
  CPU_PIN pin(static_cast<int>(state.range(0)));
  // A module's service table is one per process, so the baseline's host
  // lives only while it flies.
  BENCH_PANEL runner = panel_of(build);
  double base = 0, remote = 0;
  fs::path out = bench_scratch("runner-" + build), base_out = bench_scratch("runner-in_process");
  for (auto _ : state) {
    {
      BENCH_PANEL in_process = panel_of("in_process");
      base += in_process.run(base_out);
    }
    double seconds = runner.run(out);
    remote += seconds;
    state.SetIterationTime(seconds);
  }
  fs::remove_all(out);
  fs::remove_all(base_out);
  double n = static_cast<double>(state.iterations());
  state.counters["in_process_s"] = base / n;
  state.counters["runner_s"] = remote / n;
  state.counters["ratio"] = remote / base;
  state.counters["start_s"] = runner.start_seconds;
  state.counters["cores"] = pin.count;
}

// One frame of the default panel in flight, request and reply.
void BM_FrameRoundTrip(benchmark::State& state, const std::string& build) {
  BENCH_PANEL panel = panel_of(build);
  for (int i = 0; i < 10; ++i) panel.host->frame();
  uint32_t token = 0;
  for (auto _ : state) {
    // Something moves every frame, as in flight.
    token_store_set(panel.host->tokens(), 74, 3000 + (token++ % 100));
    panel.host->frame();
  }
}

// A frame of the moving map turning, and its drawing surface fetched, as
// a picture of the flight needs it.
void BM_MovingMapFetched(benchmark::State& state, const std::string& build) {
  BENCH_PANEL panel = panel_of(build);
  for (int i = 0; i < 10; ++i) panel.host->frame();
  double heading = 0;
  for (auto _ : state) {
    heading += 0.01;
    panel.host->gps().data.heading = heading;
    panel.host->frame();
    panel.host->surfaces_fetch();
  }
}

// A runner started and the module loaded in it: for Windows modules, most
// of it is Wine's own start.
void BM_RunnerStart(benchmark::State& state, const std::string& build) {
  BENCH_PANEL warm = panel_of(build);  // Wine's prefix exists and its server runs
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    REMOTE_HOST host(warm.path, warm.resources.bitmap_ids(), warm.bitmaps.size_lookup());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}

// `gaugehost run` of the default flight as a user starts it, the program's
// own start included, the Linux gaugehost and gaugehost.exe under Wine
// taking turns; ratio is Windows over Linux. Each flies once before, so
// that both Wine servers are up.
void BM_WindowsGaugehost(benchmark::State& state) {
  if (!fs::exists(GAUGEHOST_EXE)) {
    state.SkipWithError("build the win64 preset first: no gaugehost.exe");
    return;
  }
  fs::path out = bench_scratch("windows-gaugehost");
  std::string flight = " run --module " + std::string(WIN64_MODULE) + " --out " + out.string() + " >/dev/null 2>&1";
  const std::string linux_line = std::string(GAUGEHOST_PATH) + flight;
  const std::string windows_line = "env -u DISPLAY WINEPREFIX=" + std::string(WINE_PREFIX) +
                                   " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine " + GAUGEHOST_EXE + flight;
  auto timed = [&](const std::string& line) {
    auto started = std::chrono::steady_clock::now();
    if (std::system(line.c_str()) != 0) state.SkipWithError(("failed: " + line).c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  timed(linux_line), timed(windows_line);
  double linux_s = 0, windows_s = 0;
  for (auto _ : state) {
    linux_s += timed(linux_line);
    double seconds = timed(windows_line);
    windows_s += seconds;
    state.SetIterationTime(seconds);
  }
  fs::remove_all(out);
  double n = static_cast<double>(state.iterations());
  state.counters["linux_s"] = linux_s / n;
  state.counters["windows_s"] = windows_s / n;
  state.counters["ratio"] = windows_s / linux_s;
}

}  // namespace

BENCHMARK_CAPTURE(BM_DefaultFlight, linux64, std::string("linux64"))
    ->ArgName("cores")->Arg(0)->Arg(2)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_DefaultFlight, win64, std::string("win64"))
    ->ArgName("cores")->Arg(0)->Arg(2)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_DefaultFlight, win32, std::string("win32"))
    ->ArgName("cores")->Arg(0)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_FrameRoundTrip, in_process, std::string("in_process"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameRoundTrip, linux64, std::string("linux64"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameRoundTrip, linux32, std::string("linux32"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameRoundTrip, win64, std::string("win64"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MovingMapFetched, in_process, std::string("in_process"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MovingMapFetched, linux64, std::string("linux64"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RunnerStart, linux64, std::string("linux64"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_RunnerStart, win64, std::string("win64"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK(BM_WindowsGaugehost)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

namespace {

// Keeps each default flight's ratio for the table at the end.
class RATIO_REPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      auto counter = [&](const char* name) { return run.counters.at(name).value; };
      if (run.counters.count("in_process_s"))
        figures[run.run_name.str()] = {counter("cores"), counter("in_process_s"), counter("runner_s"), counter("ratio")};
      else if (run.counters.count("windows_s"))
        windows = {0, counter("linux_s"), counter("windows_s"), counter("ratio")};
    }
  }
  struct FIGURES {
    double cores, in_process, runner, ratio;
  };
  std::map<std::string, FIGURES> figures;
  std::optional<FIGURES> windows;  // in_process: the Linux gaugehost; runner: gaugehost.exe
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.figures.empty())
    std::printf("\n%-44s %6s %12s %9s %7s %6s\n", "default flight", "cores", "in-process s", "runner s", "ratio",
                "goal");
  for (const auto& [name, f] : reporter.figures) {
    double goal = f.cores <= 2 ? 1.10 : 1.05;
    std::printf("%-44s %6.0f %12.3f %9.3f %7.3f %6.2f %s\n", name.c_str(), f.cores, f.in_process, f.runner, f.ratio, goal,
                f.ratio < goal ? "met" : "MISSED");
  }
  if (const auto& f = reporter.windows) {
    constexpr double goal = 1.5;
    std::printf("\n%-44s %9s %9s %7s %6s\n", "default flight, win64 DLL", "Linux s", "exe s", "ratio", "goal");
    std::printf("%-44s %9.3f %9.3f %7.3f %6.2f %s\n", "gaugehost.exe under Wine / Linux gaugehost", f->in_process,
                f->runner, f->ratio, goal, f->ratio <= goal ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}
