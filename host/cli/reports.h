// What gaugehost prints: a module's gauges, elements and mouse areas, and
// what a press found and made happen. Text is UTF-8.
#pragma once

#include <ostream>

#include "host/core/module_library.h"
#include "host/core/panel_mouse.h"

void report_module(std::ostream& out, const MODULE_LIBRARY& module);

// `before` is the window visibility before the press, to name what changed.
void report_press(std::ostream& out, const PRESS_REPORT& press, const GAUGE_HOST& host,
                  const std::vector<bool>& before);
