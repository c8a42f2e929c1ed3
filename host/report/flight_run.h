// `gaugehost run`'s work: flies a scenario on a loaded panel and writes
// what a reader looks at afterwards, into a run directory:
//
//   replay/change-00000.png ...  what changed in the panel at each
//                                picture time, the recording index.html
//                                plays (see frame_delta.h)
//   frames/frame-00000.png ...   with `frames`, the whole panel at each
//                                picture time
//   contact/GAUGE.png            one contact sheet per gauge
//   index.html                   the flight in a browser
//   flight.json                  the same data, for tools
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/panel_host.h"
#include "host/render/panel_renderer.h"
#include "host/report/run_directory.h"
#include "host/sim/scenario.h"

constexpr int FLIGHT_FPS_DEFAULT = 8;
constexpr int FLIGHT_FPS_MAX = 60;
// The recording carries the whole panel this often, so that a player can
// jump to any moment by replaying a few seconds at most.
constexpr int FLIGHT_KEY_SECONDS = 10;

struct FLIGHT_RUN_OPTIONS {
  int fps = FLIGHT_FPS_DEFAULT;
  double night = 0;
  bool hotspots = false;
  bool frames = false;  // a PNG of the whole panel per frame, too
  // Ticks whose answers nothing reads before the next picture are sent
  // without waiting for them (PANEL_HOST::frame_ahead): the module sees
  // the same either way.
  bool frames_ahead = true;
  int sheet_cells = 20;
  int sheet_columns = 5;
  std::string panel_source, module;  // named in the page
  std::vector<LOADED_MODULE> modules;  // every module the panel's gauges come from, named in the page
  // Set from another thread (a signal) to stop between frames.
  const std::atomic<bool>* cancel = nullptr;
  // Told, before the frames are written, when `frames` is set and they
  // would take more than FLIGHT_FRAMES_WARN_BYTES.
  std::function<void(const std::string&)> warn;
};

// A few GB of frames: more than a panel check needs, and often more than
// a disk has free.
constexpr uint64_t FLIGHT_FRAMES_WARN_BYTES = uint64_t{4} << 30;

struct FLIGHT_RUN_RESULT {
  int64_t frames = 0;
  uint64_t frame_bytes = 0;  // of the recording and the frames
  int sheets = 0;
  int32_t width = 0, height = 0;
};

// Pictures done and pictures in all, as the run goes.
using FLIGHT_PROGRESS = std::function<void(int64_t done, int64_t total)>;

class FLIGHT_INTERRUPTED : public std::runtime_error {
 public:
  FLIGHT_INTERRUPTED() : std::runtime_error("interrupted") {}
};

// Throws HOST_INPUT_ERROR for a scenario the panel cannot fly (a click
// outside every window) before any frame is written, and for a file that
// cannot be written; FLIGHT_INTERRUPTED when cancelled. The directory is
// left to the caller to commit.
FLIGHT_RUN_RESULT flight_run(PANEL_HOST& host, PANEL_RENDERER& renderer, FONT_LIBRARY& fonts,
                             const SCENARIO& scenario, const FLIGHT_RUN_OPTIONS& options,
                             const RUN_DIRECTORY& out, const FLIGHT_PROGRESS& progress);
