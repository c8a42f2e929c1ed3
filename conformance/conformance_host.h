// The panel services a conformance run offers the module: every call is
// written down by name (elements by gauge and place, never by address, so
// every build writes the same), lookups are answered from a small token
// store, and named variables from a table the suite fills.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gauge_interface.h"

struct CONFORMANCE_HOST {
  PANELS panels = {};
  std::vector<std::string> calls;        // since the last take_calls()
  std::map<uint32_t, double> numbers;    // lookup_var: tokens read as doubles
  std::map<uint32_t, int32_t> integers;  // lookup_var: enumerated tokens
  std::map<std::string, void*> named;    // initialize_var_by_name
  std::map<const void*, std::string> element_names;
  int32_t toggle_result = 1;

  void install(GAUGESLINKAGE* linkage);
  // The calls made since the last take, joined by spaces ("-" if none).
  std::string take_calls();
  std::string element_name(const void* element) const;
};

CONFORMANCE_HOST& conformance_host();

// Fills a token variable as the host does.
void module_var_set_number(MODULE_VAR& var, double value);
void module_var_set_integer(MODULE_VAR& var, int32_t value);

// Every element of a gauge's tree, in draw order.
std::vector<ELEMENT_HEADER*> gauge_elements(GAUGEHDR* gauge);
