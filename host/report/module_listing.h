// What `list` prints of a module: its gauges, each gauge's element tree
// and its mouse areas. Text is UTF-8.
#pragma once

#include <ostream>
#include <string>

#include "host/core/module_library.h"

// `build` is the module's, as its runner was chosen ("linux64").
void report_module(std::ostream& out, const MODULE_RECORDS& module, const std::string& build);
