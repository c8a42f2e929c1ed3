#include "conformance/conformance_host.h"

#include <cstring>

#include "conformance/trace_writer.h"

namespace {

void note(const std::string& call) { conformance_host().calls.push_back(call); }

std::string element(const void* e) { return conformance_host().element_name(e); }

void GAUGE_CALL host_query(ELEMENT_HEADER* root) { note("element_list_query(" + element(root) + ")"); }
// A handle is pointer-sized: all ones reads the same in every build.
std::string handle_text(void* handle) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  return value == static_cast<uintptr_t>(-1) ? "all-ones" : hex_u64(value);
}

void GAUGE_CALL host_install(ELEMENT_HEADER* root, void* handle) {
  note("element_list_install(" + element(root) + "," + handle_text(handle) + ")");
}
void GAUGE_CALL host_initialize(ELEMENT_HEADER* root) { note("element_list_initialize(" + element(root) + ")"); }
void GAUGE_CALL host_update(ELEMENT_HEADER* root) { note("element_list_update(" + element(root) + ")"); }
void GAUGE_CALL host_generate(ELEMENT_HEADER* root, uint32_t phase) {
  note("element_list_generate(" + element(root) + "," + hex_u64(phase) + ")");
}
void GAUGE_CALL host_draw(ELEMENT_HEADER* root) { note("element_list_draw(" + element(root) + ")"); }
void GAUGE_CALL host_kill(ELEMENT_HEADER* root) { note("element_list_kill(" + element(root) + ")"); }

int32_t GAUGE_CALL host_panel_window_toggle(uint32_t window) {
  int32_t result = conformance_host().toggle_result;
  note("panel_window_toggle(" + hex_u64(window) + ")=" + hex_u64(static_cast<uint32_t>(result)));
  return result;
}

void GAUGE_CALL host_trigger_key_event(uint32_t event, uint32_t value) {
  note("trigger_key_event(" + hex_u64(event) + "," + hex_u64(value) + ")");
}

void GAUGE_CALL host_initialize_var_by_name(MODULE_VAR* var, const char* name) {
  // The caller clears its scratch record first; say so if it did not.
  MODULE_VAR zero = {};
  bool cleared = std::memcmp(var, &zero, sizeof zero) == 0;
  auto& named = conformance_host().named;
  auto found = named.find(name ? name : "");
  var->variable = found == named.end() ? nullptr : found->second;
  note(std::string("initialize_var_by_name(") + (cleared ? "cleared" : "NOT-CLEARED") + "," + quoted(name) +
       ")=" + (var->variable ? "bound" : "null"));
}

void GAUGE_CALL host_lookup_var(MODULE_VAR* var) {
  CONFORMANCE_HOST& host = conformance_host();
  if (auto i = host.integers.find(var->token); i != host.integers.end())
    module_var_set_integer(*var, i->second);
  else if (auto n = host.numbers.find(var->token); n != host.numbers.end())
    module_var_set_number(*var, n->second);
  else
    module_var_set_number(*var, 0);
  note("lookup_var(" + hex_u64(var->token) + ")");
}

// Slots the module never uses answer loudly in the trace.
void GAUGE_CALL host_unused_slot() { note("UNUSED-SLOT"); }

void walk(ELEMENT_HEADER* e, std::vector<ELEMENT_HEADER*>& order) {
  order.push_back(e);
  if (e->next)
    for (ELEMENT_HEADER* const* next = e->next; *next; ++next) walk(*next, order);
}

}  // namespace

CONFORMANCE_HOST& conformance_host() {
  static CONFORMANCE_HOST host;
  return host;
}

void CONFORMANCE_HOST::install(GAUGESLINKAGE* linkage) {
  void* trap = reinterpret_cast<void*>(host_unused_slot);
  for (void*& slot : panels.slot_0_19) slot = trap;
  panels.slot_26 = trap;
  for (void*& slot : panels.slot_28_30) slot = trap;
  for (void*& slot : panels.slot_33_34) slot = trap;
  for (void*& slot : panels.slot_37_39) slot = trap;
  panels.element_list_query = host_query;
  panels.element_list_install = host_install;
  panels.element_list_initialize = host_initialize;
  panels.element_list_update = host_update;
  panels.element_list_generate = host_generate;
  panels.element_list_draw = host_draw;
  panels.element_list_kill = host_kill;
  panels.panel_window_toggle = host_panel_window_toggle;
  panels.trigger_key_event = host_trigger_key_event;
  panels.initialize_var_by_name = host_initialize_var_by_name;
  panels.lookup_var = host_lookup_var;
  for (GAUGEHDR* const* g = linkage->gauges; *g; ++g) {
    std::vector<ELEMENT_HEADER*> order = gauge_elements(*g);
    for (size_t i = 0; i < order.size(); ++i)
      element_names[order[i]] = std::string((*g)->name) + "#" + std::to_string(i);
  }
}

std::string CONFORMANCE_HOST::take_calls() {
  std::string joined;
  for (const std::string& call : calls) joined += (joined.empty() ? "" : " ") + call;
  calls.clear();
  return joined.empty() ? "-" : joined;
}

std::string CONFORMANCE_HOST::element_name(const void* e) const {
  auto found = element_names.find(e);
  return found == element_names.end() ? (e ? "unknown-element" : "null") : found->second;
}

void module_var_set_number(MODULE_VAR& var, double value) {
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  std::memcpy(var.value.bytes, &value, sizeof value);
}

void module_var_set_integer(MODULE_VAR& var, int32_t value) {
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  std::memcpy(var.value.bytes, &value, sizeof value);
}

std::vector<ELEMENT_HEADER*> gauge_elements(GAUGEHDR* gauge) {
  std::vector<ELEMENT_HEADER*> order;
  if (gauge->elements && *gauge->elements) walk(*gauge->elements, order);
  return order;
}
