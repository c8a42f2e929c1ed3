#include "tests/support/recording_host.h"

#include "tests/support/element_callbacks.h"

#include <cstring>
#include <functional>

namespace {

void record(int slot, uintptr_t first, uintptr_t second = 0, std::string name = {}) {
  recording_host().calls.push_back({slot, first, second, std::move(name)});
}

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

void GAUGE_CALL host_query(ELEMENT_HEADER* root) { record(20, address(root)); }
void GAUGE_CALL host_install(ELEMENT_HEADER* root, void* handle) {
  record(21, address(root), address(handle));
}
void GAUGE_CALL host_initialize(ELEMENT_HEADER* root) { record(22, address(root)); }
void GAUGE_CALL host_update(ELEMENT_HEADER* root) { record(23, address(root)); }
void GAUGE_CALL host_generate(ELEMENT_HEADER* root, uint32_t phase) {
  record(24, address(root), phase);
}
void GAUGE_CALL host_draw(ELEMENT_HEADER* root) { record(25, address(root)); }
void GAUGE_CALL host_kill(ELEMENT_HEADER* root) { record(27, address(root)); }

int32_t GAUGE_CALL host_panel_window_toggle(uint32_t window) {
  record(31, window);
  return recording_host().toggle_result;
}

void GAUGE_CALL host_trigger_key_event(uint32_t event, uint32_t value) {
  record(32, event, value);
}

void GAUGE_CALL host_initialize_var_by_name(MODULE_VAR* var, const char* name) {
  record(35, address(var), 0, name);
  auto& named = recording_host().named;
  auto found = named.find(name);
  var->variable = found == named.end() ? nullptr : found->second;
}

void GAUGE_CALL host_lookup_var(MODULE_VAR* var) {
  record(36, address(var), var->token);
  RECORDING_HOST& host = recording_host();
  if (auto i = host.integers.find(var->token); i != host.integers.end())
    set_integer(*var, i->second);
  else if (auto n = host.numbers.find(var->token); n != host.numbers.end())
    set_number(*var, n->second);
  else
    set_number(*var, 0);
}

// Every slot the module must not call traps loudly.
void GAUGE_CALL host_unexpected() { ADD_FAILURE() << "the module called a slot it never uses"; }

}  // namespace

void RECORDING_HOST::reset() {
  calls.clear();
  numbers.clear();
  integers.clear();
  named.clear();
  toggle_result = 1;
  void* trap = reinterpret_cast<void*>(host_unexpected);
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
}

std::vector<HOST_CALL> RECORDING_HOST::calls_to(int slot) const {
  std::vector<HOST_CALL> found;
  for (const HOST_CALL& call : calls)
    if (call.slot == slot) found.push_back(call);
  return found;
}

RECORDING_HOST& recording_host() {
  static RECORDING_HOST host;
  return host;
}

MODULE_LIBRARY& tiveron_module() {
  static MODULE_LIBRARY module(TIVERON_MODULE_PATH);
  return module;
}

ELEMENT_HEADER* gauge_element(const char* gauge, int index) {
  GAUGEHDR* header = tiveron_module().find_gauge(gauge);
  if (!header) throw std::runtime_error(std::string("no gauge ") + gauge);
  std::vector<ELEMENT_HEADER*> order;
  element_tree_each(*header->elements, [&](ELEMENT_HEADER* e) { order.push_back(e); });
  if (index < 0 || index >= static_cast<int>(order.size()))
    throw std::runtime_error(std::string("no such element in ") + gauge);
  return order[index];
}

void set_number(MODULE_VAR& var, double value) {
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  std::memcpy(var.value.bytes, &value, sizeof value);
}

void set_integer(MODULE_VAR& var, int32_t value) {
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  std::memcpy(var.value.bytes, &value, sizeof value);
}

std::vector<MOUSERECT> gauge_mouse_rects(const char* gauge) {
  const MOUSERECT* rect = tiveron_module().find_gauge(gauge)->mouse_rects;
  std::vector<MOUSERECT> rects;
  do rects.push_back(*rect);
  while ((rect++)->type != MOUSE_RECT_EOL);
  return rects;
}

void MODULE_TEST::SetUp() {
  host.reset();
  tiveron_module().install_panels(&host.panels);
}
