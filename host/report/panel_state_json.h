// A panel's state as `list --json` prints it and the live view's inspector
// shows a gauge of it.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/core/panel_host.h"
#include "host/render/bitmap_library.h"

// Every gauge on the host's windows as its last frame left it, as JSON:
// windows, tokens set and failures; per gauge its placement, its element
// tree with each element's values, angle, offsets, frame or text, and its
// mouse areas in the gauge's background pixels. `bitmaps` gives the strip
// sizes that turn a moving image's place into pixels. `modules` are the
// modules loaded, and `module_of` names the one each gauge comes from (an
// index into them); `bitmaps_of` gives that module's bitmaps.
struct STATE_MODULES {
  std::vector<LOADED_MODULE> modules;
  std::function<size_t(size_t gauge)> module_of;
  std::function<BITMAP_LIBRARY&(size_t gauge)> bitmaps_of;
};

void report_state_json(std::ostream& out, const PANEL_HOST& host, const STATE_MODULES& modules,
                       const std::string& panel);

// One gauge of the host's as report_state_json gives it, compact.
std::string report_gauge_json(const PANEL_HOST& host, size_t gauge, BITMAP_LIBRARY& bitmaps);
