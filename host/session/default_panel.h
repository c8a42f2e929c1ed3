// The panel gaugehost shows when it is given none: all twelve gauges of
// the TIVERON module on one main window, and three pop-ups that the dials
// of the altimeter, turn coordinator and VSI toggle.
#pragma once

#include "host/core/bitmap_sizes.h"
#include "host/core/module_library.h"
#include "host/core/panel_config.h"

extern const char default_panel_ini[];

PANEL_CONFIG default_panel();

// The panel for a module given none: TIVERON's, above, for TIVERON; for
// any other module one window holding every named gauge of its table, in
// table order, each at its own size, left to right in rows no wider than
// the screen (a wider gauge has a row of its own).
PANEL_CONFIG default_panel_of(const MODULE_RECORDS& module, const BITMAP_SIZE_LOOKUP& sizes);
