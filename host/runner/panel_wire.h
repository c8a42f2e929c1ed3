// The panel's side of the conversation with a runner: the layout a panel
// loaded into, the element states and drawing surfaces a frame changed,
// and what a press found and did, with window, gauge and mouse area named
// by their indices rather than by the runner's pointers.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/panel_host.h"
#include "host/runner/runner_protocol.h"

struct WIRE_GAUGE {
  uint32_t table_index = 0;  // in the module's gauge table
  GAUGE_PLACEMENT place;
};

struct WIRE_LAYOUT {
  double scale = 1;
  std::vector<PANEL_WINDOW> windows;
  std::vector<WIRE_GAUGE> gauges;
};

void layout_write(WIRE_WRITER& w, const PANEL_HOST& host, const std::vector<GAUGEHDR*>& table);
// Checks that every index names something and every size is drawable.
WIRE_LAYOUT layout_read(WIRE_READER& r, size_t table_size);

void element_state_write(WIRE_WRITER& w, const ELEMENT_STATE& state);
ELEMENT_STATE element_state_read(WIRE_READER& r);

// Indices instead of pointers; -1 for none.
struct WIRE_PRESS {
  PRESS_REPORT report;  // window, gauge and area left NULL
  int32_t window = -1, gauge = -1, area = -1;
};

void host_calls_write(WIRE_WRITER& w, const std::vector<HOST_CALL>& calls);
std::vector<HOST_CALL> host_calls_read(WIRE_READER& r);

void press_write(WIRE_WRITER& w, const PANEL_HOST& host, const PRESS_REPORT& press);
WIRE_PRESS press_read(WIRE_READER& r);

// Largest window or gauge, in screen pixels, either way.
constexpr int32_t WIRE_SCREEN_MAX = 1 << 16;
