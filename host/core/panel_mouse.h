// The hit-test stage: a press at a screen point finds the topmost visible
// window and gauge under it, then the gauge's innermost mouse area. A child
// either names an event, which the host sends, or a mouse function, which
// the host calls with the click's offset from the child's corner in screen
// pixels; with the repeat flag, a held button repeats every 100 ms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/gauge_host.h"

constexpr int32_t MOUSE_REPEAT_MS = 100;
constexpr int32_t MOUSE_HOLD_MAX_MS = 600000;

struct MOUSE_CALL {
  int32_t at_ms = 0;  // since the press
  int32_t x = 0, y = 0;
  uint32_t flags = 0;
  int32_t result = 0;
};

struct PRESS_REPORT {
  int32_t x = 0, y = 0;  // the screen point pressed
  const PANEL_WINDOW* window = nullptr;
  const GAUGE_INSTANCE* gauge = nullptr;
  double design_x = 0, design_y = 0;  // on the gauge's background
  const MOUSE_AREA* area = nullptr;   // the innermost area under the point
  bool child = false;                 // the area is a child
  int32_t cursor = CURSOR_NONE;
  uint32_t help_id = 0;
  bool has_tooltip = false;
  std::string tooltip;  // Windows-1252
  int32_t held_ms = 0;
  bool acts = false;                  // a child that takes left presses
  bool repeats = false;               // and repeats them while held
  int32_t click_x = 0, click_y = 0;   // from the child's corner, screen pixels
  std::vector<MOUSE_CALL> mouse_calls;
  std::vector<EVENT_SENT> events;
  std::vector<HOST_CALL> host_calls;
};

// Runs a frame first, so the press meets what a picture would show, and
// one more for each repeat while the button is held.
PRESS_REPORT panel_press(GAUGE_HOST& host, int32_t x, int32_t y, int32_t hold_ms);

// A press that unfolds along with the host's own frames, as a scenario
// holds the button: the start finds the area and acts on it; each repeat,
// for a child with the repeat flag, acts again `at_ms` after the start.
// Only the press's own calls and events go into the report.
PRESS_REPORT panel_press_start(GAUGE_HOST& host, int32_t x, int32_t y);
void panel_press_repeat(GAUGE_HOST& host, PRESS_REPORT& press, int32_t at_ms);

// What is under a point, without pressing.
PRESS_REPORT panel_hover(GAUGE_HOST& host, int32_t x, int32_t y);

// Fills a tooltip entry's text from its argument records' callbacks.
std::string mouse_tooltip_text(GAUGE_HOST& host, const GAUGE_INSTANCE& gauge,
                               const MOUSERECT& entry);
