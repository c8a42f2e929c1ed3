// The panel gaugehost shows when it is given none: all twelve gauges of
// the TIVERON module on one main window, and three pop-ups that the dials
// of the altimeter, turn coordinator and VSI toggle.
#pragma once

#include "host/core/panel_config.h"

extern const char default_panel_ini[];

PANEL_CONFIG default_panel();
