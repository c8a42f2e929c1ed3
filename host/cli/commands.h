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

struct HOST_OPTIONS {
  std::optional<std::string> module;  // none: the built TIVERON module
  std::optional<std::string> panel;   // none: the default panel
  std::optional<std::string> gauge;   // one gauge alone instead of a panel
  std::vector<std::string> sets;      // TOKEN=VALUE
  std::vector<std::string> fails;     // failure keys
  double scale = 1;
  double night = 0;
  bool hotspots = false;  // mouse areas drawn over the picture
  bool cold = false;      // every token 0, instead of level flight on a standard day
  std::optional<std::string> output;
  std::optional<std::string> plan;  // a flight plan for the GPS, JSON
  std::vector<std::string> gauge_folders;  // --gauges: where a panel's libraries are looked up by name
};

struct RUN_OPTIONS {
  HOST_OPTIONS host;
  std::optional<std::string> scenario;  // none: the default flight
  std::string out = "out";
  std::optional<int> fps;  // none: the default
  bool frames = false;     // a PNG of the whole panel per frame, beside the recording
};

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

// "ALTITUDE=5000" (a name, any case, and a value in its unit), or
// "74=12000", "0x4A=1.5e3" (a token number and a raw value): the token and
// its raw value. Throws HOST_INPUT_ERROR, with a near name, for anything else.
std::pair<uint32_t, double> token_setting_parse(const std::string& text);
// "pitot_static" or "3".
uint32_t failure_key_parse(const std::string& text);
