// The gaugehost commands, apart from parsing the command line. Each takes
// its options, writes its report to `out` and returns the exit status;
// bad input throws HOST_INPUT_ERROR or MODULE_ERROR before any output file
// is touched.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/session/host_options.h"

int command_list(const std::optional<std::string>& module, std::ostream& out);
// Each module a panel file names, as `list` prints one, under the library
// names its lines give it; --module and --gauges as for the panel.
int command_list_panel(const HOST_OPTIONS& options, std::ostream& out);
// The element trees with the values, angles and offsets of one state.
// Warnings (a token or failure no gauge on the panel reads) go to `err`.
int command_list_json(const HOST_OPTIONS& options, std::ostream& out, std::ostream& err);
int command_render(const HOST_OPTIONS& options, std::ostream& out, std::ostream& err);
int command_click(const HOST_OPTIONS& options, int32_t x, int32_t y, int32_t hold_ms, std::ostream& out,
                  std::ostream& err);
// The token and failure names, their units and conversions, and which of
// the module's gauges read each.
int command_tokens(const std::optional<std::string>& module, std::ostream& out);
// Progress goes to `err`; `cancel`, when set, stops the run between
// frames (FLIGHT_INTERRUPTED) and nothing is left behind.
int command_run(const RUN_OPTIONS& options, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* cancel);
// 0: clean; 1: the module has faults.
int command_lint(const std::optional<std::string>& module, std::ostream& out);
