// The host a conformance run offers the module: gaugehost's own service
// table and token store, with every call written down by name (elements by
// gauge and place, never by address, so every build writes the same).
// Lookups are answered from the token store, named variables from a table
// the suite fills.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/panel_services.h"
#include "host/core/token_store.h"
#include "platform/gauge_interface.h"

class CONFORMANCE_HOST : public PANEL_SERVICES_HANDLER {
 public:
  TOKEN_STORE tokens;                  // enumerated as model/token_names.h says
  std::map<std::string, void*> named;  // initialize_var_by_name
  int32_t toggle_result = 1;

  // Names the module's elements and installs the service table; uninstall
  // before the module is unloaded.
  void install(const MODULE_LIBRARY& module);
  void uninstall() { services_.reset(); }
  // The calls made since the last take, joined by spaces ("-" if none).
  std::string take_calls();
  std::string element_name(const void* element) const;
  // Sets the tokens lookup_var answers with; all others read 0.
  void tokens_answer(std::initializer_list<std::pair<const uint32_t, double>> values);

  int32_t panel_services_window_toggle(uint32_t) override { return toggle_result; }
  void panel_services_key_event(uint32_t, uint32_t) override {}
  void* panel_services_named_variable(const char* name) override;
  void panel_services_lookup(MODULE_VAR& var) override { token_store_fill(tokens, var); }

 private:
  std::unique_ptr<PANEL_SERVICES> services_;
  std::map<const void*, std::string> element_names_;
  size_t unexpected_seen_ = 0;
};

CONFORMANCE_HOST& conformance_host();

// Fills a token variable as the host does.
void module_var_set_number(MODULE_VAR& var, double value);
void module_var_set_integer(MODULE_VAR& var, int32_t value);

// Every element of a gauge's tree, in draw order.
std::vector<ELEMENT_HEADER*> gauge_elements(GAUGEHDR* gauge);
