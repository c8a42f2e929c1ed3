// A press kept by value once the panel has moved on: what it found and
// what it did, with the tokens and windows it changed. The reports
// describe it; `click`, the live view and a flight's presses each make
// one, so a press is told the same way wherever it happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/panel_host.h"

struct PRESS_AREA {
  int32_t type = 0;  // MOUSE_RECT_*
  int entry = 0;     // in the gauge's mouse-area list
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct TOKEN_CHANGE {
  uint32_t token = 0;
  double from = 0, to = 0;  // raw
};

struct WINDOW_CHANGE {
  int number = 0;
  std::string ident;
  bool shown = false;
};

struct PRESS_RECORD {
  int32_t x = 0, y = 0;  // the screen point pressed
  int32_t held_ms = 0;
  bool on_window = false;
  int window_number = 0;
  std::string window_ident;
  bool on_gauge = false;
  std::string gauge;
  double design_x = 0, design_y = 0;  // on the gauge's background
  std::optional<PRESS_AREA> area;     // the innermost area under the point
  int32_t cursor = CURSOR_NONE;
  uint32_t help_id = 0;
  bool has_tooltip = false;
  std::string tooltip;  // Windows-1252
  std::vector<MOUSE_CALL> mouse_calls;
  std::vector<HOST_CALL> host_calls;
  std::vector<EVENT_SENT> events;
  std::vector<TOKEN_CHANGE> changes;  // in token order
  std::vector<WINDOW_CHANGE> windows;  // in the panel's order
};

// The panel as a press may change it, taken before the press.
struct PRESS_BEFORE {
  TOKEN_STORE tokens;
  std::vector<bool> shown;  // per window
};

PRESS_BEFORE press_before(const PANEL_HOST& host);

// Adds what changed from `before` to `after` to `changes`. A token already
// there keeps its first value and takes its last, so the steps of a held
// press add up to the whole change, and one back where it began is none.
void token_changes_add(std::vector<TOKEN_CHANGE>& changes, const TOKEN_STORE& before, const TOKEN_STORE& after);

// The press as `host` stands after it, its token changes those from
// `before` to now.
PRESS_RECORD press_record(const PRESS_REPORT& press, const PANEL_HOST& host, const PRESS_BEFORE& before);
// The same with the token changes given, for a press whose steps were
// taken among other changes (the aircraft flying on while it is held).
PRESS_RECORD press_record(const PRESS_REPORT& press, const PANEL_HOST& host, const std::vector<bool>& shown_before,
                          std::vector<TOKEN_CHANGE> changes);
