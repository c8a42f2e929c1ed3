// What flying a scenario costs gaugehost, stage by stage: a tick of the
// default flight (the aircraft, its tokens and the host's frame), the same
// with the panel drawn, one picture compressed to PNG, one frame's changes
// found, and the whole default flight as `gaugehost run` writes it at 8
// pictures a second: the recording alone, and with every frame whole.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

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

BENCHMARK(BM_FlightTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlightTickDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDelta)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefaultFlightRun)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
