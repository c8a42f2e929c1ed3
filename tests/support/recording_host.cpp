/*
 * Answers the module's calls from tables the test fills, while the services object records them. A
 * token is sought among the integers first, then the numbers, and reads as 0 if it is in neither;
 * an unknown name gives null. One host serves the whole process, so MODULE_TEST resets it before
 * each test and afterwards checks that no unexpected slot was called.
 */
#include "tests/support/recording_host.h"

#include "tests/support/element_callbacks.h"

#include <cstring>

RECORDING_HOST::RECORDING_HOST() : services_(tiveron_module(), *this) { services_.recording_start(); }

void RECORDING_HOST::reset() {
  numbers.clear();
  integers.clear();
  named.clear();
  toggle_result = 1;
  services_.recording_start();
  services_.install();
}

std::vector<HOST_CALL> RECORDING_HOST::calls_to(int slot) const {
  std::vector<HOST_CALL> found;
  for (const HOST_CALL& call : calls())
    if (call.slot == slot) found.push_back(call);
  return found;
}

int32_t RECORDING_HOST::panel_services_window_toggle(uint32_t) { return toggle_result; }

void RECORDING_HOST::panel_services_key_event(uint32_t, uint32_t) {}

void* RECORDING_HOST::panel_services_named_variable(const char* name) {
  auto found = named.find(name);
  return found == named.end() ? nullptr : found->second;
}

void RECORDING_HOST::panel_services_lookup(MODULE_VAR& var) {
  if (auto i = integers.find(var.token); i != integers.end())
    set_integer(var, i->second);
  else if (auto n = numbers.find(var.token); n != numbers.end())
    set_number(var, n->second);
  else
    set_number(var, 0);
}

RECORDING_HOST& recording_host() {
  static RECORDING_HOST host;
  return host;
}

ELEMENT_HEADER* gauge_element(const char* gauge, int index) {
  GAUGEHDR* header = tiveron_module().find_gauge(gauge);
  if (!header) throw std::runtime_error(std::string("no gauge ") + gauge);
  std::vector<ELEMENT_HEADER*> order;
  // Flattens the tree with each parent before its children, so index is a place in that order. A
  // wrong gauge or index throws, which lets callers use the result without a null check.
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
  // The integer covers only four bytes; clearing first removes what an earlier double left in the
  // rest.
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  std::memcpy(var.value.bytes, &value, sizeof value);
}

std::vector<MOUSERECT> gauge_mouse_rects(const char* gauge) {
  const MOUSERECT* rect = tiveron_module().find_gauge(gauge)->mouse_rects;
  std::vector<MOUSERECT> rects;
  // The entry is copied before its type is tested, so the end entry is included and the result is
  // never empty.
  do rects.push_back(*rect);
  while ((rect++)->type != MOUSE_RECT_EOL);
  return rects;
}

void MODULE_TEST::SetUp() { host.reset(); }

void MODULE_TEST::TearDown() {
  EXPECT_TRUE(host.unexpected_slots().empty()) << "the module called a slot it never uses";
}
