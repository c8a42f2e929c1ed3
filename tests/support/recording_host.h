// A host for the module's tests: loads the built library, installs a service
// table that records every call, and answers lookups from tables the test
// fills.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/module_library.h"
#include "platform/gauge_interface.h"

struct HOST_CALL {
  int slot;
  uintptr_t first;   // element, window, event, variable record
  uintptr_t second;  // handle, phase, value
  std::string name;  // initialize_var_by_name's variable name
  bool operator==(const HOST_CALL&) const = default;
};

struct RECORDING_HOST {
  PANELS panels = {};
  std::vector<HOST_CALL> calls;
  std::map<uint32_t, double> numbers;    // lookup_var: tokens read as doubles
  std::map<uint32_t, int32_t> integers;  // lookup_var: enumerated tokens
  std::map<std::string, void*> named;    // initialize_var_by_name
  int32_t toggle_result = 1;

  void reset();
  std::vector<HOST_CALL> calls_to(int slot) const;
};

// The one host of the test process; the service table's routines reach it.
RECORDING_HOST& recording_host();

// The built module, loaded once for the whole test program.
MODULE_LIBRARY& tiveron_module();

// Element `index` of a gauge's tree, in draw order (0 is the face).
ELEMENT_HEADER* gauge_element(const char* gauge, int index);

template <typename ELEMENT>
ELEMENT* gauge_element_as(const char* gauge, int index) {
  return reinterpret_cast<ELEMENT*>(gauge_element(gauge, index));
}

// Fills a token variable as the host does.
void set_number(MODULE_VAR& var, double value);
void set_integer(MODULE_VAR& var, int32_t value);

// The mouse-area list of a gauge, up to and with its end entry.
std::vector<MOUSERECT> gauge_mouse_rects(const char* gauge);

// Gives each test a clean host with the module's table installed.
class MODULE_TEST : public ::testing::Test {
 protected:
  void SetUp() override;
  RECORDING_HOST& host = recording_host();
};
