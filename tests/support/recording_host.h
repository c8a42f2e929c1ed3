// A host for the module's tests: the built library, gaugehost's own service
// table recording every call, and answers from tables the test fills.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/module_library.h"
#include "host/core/panel_services.h"
#include "platform/gauge_interface.h"
#include "tests/support/tiveron_module.h"

class RECORDING_HOST final : public PANEL_SERVICES_HANDLER {
 public:
  RECORDING_HOST();

  std::map<uint32_t, double> numbers;    // lookup_var: tokens read as doubles
  std::map<uint32_t, int32_t> integers;  // lookup_var: enumerated tokens
  std::map<std::string, void*> named;    // initialize_var_by_name
  int32_t toggle_result = 1;

  // Forgets the answers and the calls, and installs the table again.
  void reset();
  const std::vector<HOST_CALL>& calls() const { return services_.recorded(); }
  void calls_clear() { services_.recording_start(); }
  std::vector<HOST_CALL> calls_to(int slot) const;
  const std::vector<int>& unexpected_slots() const { return services_.unexpected_slots(); }

 private:
  int32_t panel_services_window_toggle(uint32_t window_id) override;
  void panel_services_key_event(uint32_t event_id, uint32_t value) override;
  void* panel_services_named_variable(const char* name) override;
  void panel_services_lookup(MODULE_VAR& var) override;

  PANEL_SERVICES services_;
};

// The one host of the test process.
RECORDING_HOST& recording_host();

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

// Gives each test a clean host with the module's table installed, and
// fails a test whose module called a slot it has no business calling.
class MODULE_TEST : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  RECORDING_HOST& host = recording_host();
};
