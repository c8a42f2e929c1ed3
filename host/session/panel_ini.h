// Panel configurations in the INI form panel builders write:
//
//   [Window00]
//   size_mm=1024,440          the design size: gauges are placed in its units
//   size=1000,440             width, height in screen pixels (default: size_mm)
//   window_size=0.5,0.4       or as fractions of the screen
//   position=0,0              the window's place on the screen in pixels,
//   position=4                or a code: 0 top left, 1 top centre, ... 8 bottom right
//   window_pos=0.25,0.1       or as fractions of the screen
//   visible=1
//   ident=1003                a number names the window for panel_window_toggle
//   background_color=46,48,52
//   gauge00=TIVERON_GAUGE!Attitude, 20, 110, 150   module!gauge, x, y[, width[, height]]
//
// The screen is PANEL_SCREEN_WIDTH x PANEL_SCREEN_HEIGHT; window_size and
// window_pos win over size and position. A gauge without a width takes its
// face's own size in design units. Comments run from "//" or ";" to the end
// of a line. Windows are drawn in the order of their sections, gauges in the
// order of their numbers. Sections other than [WindowNN] are skipped
// quietly, and keys real panels carry that mean nothing to a picture; an
// unknown key, a section or number that looks like a window's or a gauge's
// but would be dropped, and a gauge wholly outside its window are warnings.
#pragma once

#include <string>
#include <string_view>

#include "host/core/panel_config.h"

// Throws HOST_INPUT_ERROR as "SOURCE:LINE: what is wrong"; warnings are
// left in the result's `warnings`, "SOURCE:LINE: what is doubtful".
PANEL_CONFIG panel_ini_parse(std::string_view text, const std::string& source);

PANEL_CONFIG panel_ini_read(const std::string& path);
