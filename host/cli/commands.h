// The gaugehost commands, apart from parsing the command line. Each takes
// its options, writes its report to `out` and returns the exit status;
// bad input throws HOST_INPUT_ERROR or MODULE_ERROR before any output file
// is touched.
#pragma once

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
  std::optional<std::string> output;
};

int command_list(const std::optional<std::string>& module, std::ostream& out);
int command_render(const HOST_OPTIONS& options, std::ostream& out);
int command_click(const HOST_OPTIONS& options, int32_t x, int32_t y, int32_t hold_ms, std::ostream& out);

// "74=12000", "0x4A=1.5e3": a token by number and a value. Throws
// HOST_INPUT_ERROR for anything else.
std::pair<uint32_t, double> token_setting_parse(const std::string& text);
uint32_t failure_key_parse(const std::string& text);
