// Panel configurations in the INI form panel builders write:
//
//   [Window00]
//   size=1000,440             width, height in screen pixels
//   position=0,0              the window's place on the screen
//   visible=1
//   ident=1003                a number names the window for panel_window_toggle
//   background_color=46,48,52
//   gauge00=TIVERON_GAUGE!Attitude, 20, 110, 150   module!gauge, x, y, width[, height]
//
// Windows are drawn in the order of their sections, gauges in the order
// of their numbers. Other sections and keys are left alone.
#pragma once

#include <string>
#include <string_view>

#include "host/core/panel_config.h"

// Throws HOST_INPUT_ERROR as "SOURCE:LINE: what is wrong".
PANEL_CONFIG panel_ini_parse(std::string_view text, const std::string& source);

PANEL_CONFIG panel_ini_read(const std::string& path);
