// A panel configuration as panel builders write it: windows, each with its
// size, place, visibility, ident and background colour, and the gauges on
// it by module and gauge name. Sizes and places are screen pixels at
// scale 1, on a screen of PANEL_SCREEN_WIDTH x PANEL_SCREEN_HEIGHT where a
// configuration places windows by code or by fraction of the screen.
// Readers fill `source` with "file:line" for messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t PANEL_SCREEN_WIDTH = 1024;
constexpr int32_t PANEL_SCREEN_HEIGHT = 768;

struct PANEL_GAUGE_CONFIG {
  std::string module;  // the gauge file's name, without directory or extension
  std::string gauge;
  int32_t x = 0, y = 0;
  int32_t width = 0;   // 0: the gauge's own width in the window's design units
  int32_t height = 0;  // 0: as the width scales
  std::string source;
  bool operator==(const PANEL_GAUGE_CONFIG&) const = default;
};

struct PANEL_WINDOW_CONFIG {
  int number = 0;     // NN of [WindowNN]
  std::string ident;  // a number names the window for panel_window_toggle
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  bool visible = true;
  std::optional<uint32_t> background;  // 0x00RRGGBB; none: see-through
  // Screen pixels per design unit (size_mm), for a gauge of its own size.
  double unit_x = 1, unit_y = 1;
  std::vector<PANEL_GAUGE_CONFIG> gauges;
  std::string source;
  bool operator==(const PANEL_WINDOW_CONFIG&) const = default;
};

struct PANEL_CONFIG {
  std::string source;  // the file, or "default panel"
  std::vector<PANEL_WINDOW_CONFIG> windows;
  // What the reader took but doubts: "file:line: ...", for the user.
  std::vector<std::string> warnings;
  bool operator==(const PANEL_CONFIG&) const = default;
};
