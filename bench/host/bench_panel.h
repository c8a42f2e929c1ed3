// The default panel of one module on one host, with what drawing it needs
// and the default flight, for the host's benchmarks: the module in
// gaugehost's own process, or in a runner of its build.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "host/session/default_panel.h"
#include "host/core/gauge_host.h"
#include "host/core/module_resources.h"
#include "host/remote/remote_host.h"
#include "host/render/panel_renderer.h"
#include "host/report/flight_run.h"

struct BENCH_PANEL {
  BENCH_PANEL(const std::string& module_path, bool in_process)
      : path(module_path),
        resources(path),
        bitmaps(bitmap_source_of(resources), path),
        renderer(bitmaps, fonts),
        scenario(default_flight()) {
    if (in_process) {
      module = std::make_unique<MODULE_LIBRARY>(path);
      host = std::make_unique<GAUGE_HOST>(*module, bitmaps.size_lookup());
    } else {
      auto started = std::chrono::steady_clock::now();
      host = std::make_unique<REMOTE_HOST>(path, resources.bitmap_ids(), bitmaps.size_lookup());
      start_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    host->panel_load(default_panel(), 1);
  }

  // The default flight as `gaugehost run` writes it into `out`, in seconds.
  double run(const std::filesystem::path& out) {
    auto started = std::chrono::steady_clock::now();
    host->panel_load(default_panel(), 1);
    RUN_DIRECTORY directory(out.string());
    FLIGHT_RUN_OPTIONS options;
    flight_run(*host, renderer, fonts, scenario, options, directory, nullptr);
    directory.commit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }

  std::string path;
  MODULE_RESOURCES resources;
  BITMAP_LIBRARY bitmaps;
  FONT_LIBRARY fonts;
  PANEL_RENDERER renderer;
  SCENARIO scenario;
  std::unique_ptr<MODULE_LIBRARY> module;
  std::unique_ptr<PANEL_HOST> host;
  double start_seconds = 0;  // of the runner, with the module loaded in it
};

// A path of this process's own in the temporary folder.
inline std::filesystem::path bench_scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("gaugehost-bench-" + std::to_string(getpid()) + "-" + name);
}

// The benchmark held to its first `cores` processors while it lives (0:
// all it may use), as `taskset` holds a command: the threads it starts and
// the runners it spawns after take the same. `count` is how many it has.
struct CPU_PIN {
  explicit CPU_PIN(int cores) {
    sched_getaffinity(0, sizeof before, &before);
    count = CPU_COUNT(&before);
    if (cores <= 0 || cores >= count) return;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
      if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &pinned), ++taken;
    sched_setaffinity(0, sizeof pinned, &pinned);
    count = cores;
  }
  ~CPU_PIN() { sched_setaffinity(0, sizeof before, &before); }
  CPU_PIN(const CPU_PIN&) = delete;
  CPU_PIN& operator=(const CPU_PIN&) = delete;

  cpu_set_t before;
  int count;
};
