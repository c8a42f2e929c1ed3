/*
 * Plays the host to the module with answers the suite sets, and turns the module's calls into text
 * that compares across builds. install maps each element's address to a name such as Gauge#2, then
 * starts recording. take_calls ends the recording, writes it as one line and starts the next, so
 * it needs an installed service table. One instance serves the whole process, so answers and names
 * carry over from one suite section to the next.
 */
#include "conformance/conformance_host.h"

#include <cstring>

#include "conformance/trace_writer.h"

namespace {

// Parent first, then each child's whole subtree: a root with children A and B, where A has child
// C, gives root, A, C, B, numbered 0 to 3.
void walk(ELEMENT_HEADER* e, std::vector<ELEMENT_HEADER*>& order) {
  order.push_back(e);
  if (e->next)
    for (ELEMENT_HEADER* const* next = e->next; *next; ++next) walk(*next, order);
}

// A handle is pointer-sized: all ones reads the same in every build.
std::string handle_text(uintptr_t value) {
  return value == static_cast<uintptr_t>(-1) ? "all-ones" : hex_u64(value);
}

}  // namespace

CONFORMANCE_HOST& conformance_host() {
  static CONFORMANCE_HOST host;
  return host;
}

void CONFORMANCE_HOST::install(const MODULE_LIBRARY& module) {
  for (GAUGEHDR* const* g = module.linkage()->gauges; *g; ++g) {
    std::vector<ELEMENT_HEADER*> order = gauge_elements(*g);
    for (size_t i = 0; i < order.size(); ++i)
      element_names_[order[i]] = std::string((*g)->name) + "#" + std::to_string(i);
  }
  services_ = std::make_unique<PANEL_SERVICES>(module, *this);
  services_->recording_start();
}

void* CONFORMANCE_HOST::panel_services_named_variable(const char* name) {
  // A null name is looked up as the empty string, since std::string can't be built from null.
  auto found = named.find(name ? name : "");
  return found == named.end() ? nullptr : found->second;
}

void CONFORMANCE_HOST::tokens_answer(std::initializer_list<std::pair<const uint32_t, double>> values) {
  // Earlier answers go first, so a call with an empty list sets the lookups back to 0.
  tokens.values.clear();
  for (const auto& [token, value] : values) token_store_set(tokens, token, value);
}

std::string CONFORMANCE_HOST::take_calls() {
  std::string joined;
  auto add = [&](const std::string& text) { joined += (joined.empty() ? "" : " ") + text; };
  for (const HOST_CALL& call : services_->recording_stop()) {
    std::string root = element_name(reinterpret_cast<const void*>(call.first));
    switch (call.slot) {
      case 20: add("element_list_query(" + root + ")"); break;
      case 21: add("element_list_install(" + root + "," + handle_text(call.second) + ")"); break;
      case 22: add("element_list_initialize(" + root + ")"); break;
      case 23: add("element_list_update(" + root + ")"); break;
      case 24: add("element_list_generate(" + root + "," + hex_u64(call.second) + ")"); break;
      case 25: add("element_list_draw(" + root + ")"); break;
      case 27: add("element_list_kill(" + root + ")"); break;
      case 31:
        // The result is cut to 32 bits before printing, so -1 gives the same digits whatever the
        // width of call.result.
        add("panel_window_toggle(" + hex_u64(call.first) + ")=" +
            hex_u64(static_cast<uint32_t>(static_cast<int32_t>(call.result))));
        break;
      case 32: add("trigger_key_event(" + hex_u64(call.first) + "," + hex_u64(call.second) + ")"); break;
      case 35:
        add("initialize_var_by_name(" + quoted(call.name.c_str()) + ")=" + (call.result ? "bound" : "null"));
        break;
      case 36: add("lookup_var(" + hex_u64(call.first) + ")"); break;
      default: add("slot" + std::to_string(call.slot)); break;
    }
  }
  // Slots a module has no business calling.
  const std::vector<int>& unexpected = services_->unexpected_slots();
  // The count of slots already reported is kept between takes, so each entry is written once, in
  // the line of the take that first sees it.
  for (; unexpected_seen_ < unexpected.size(); ++unexpected_seen_)
    add("UNUSED-SLOT-" + std::to_string(unexpected[unexpected_seen_]));
  services_->recording_start();
  return joined.empty() ? "-" : joined;
}

std::string CONFORMANCE_HOST::element_name(const void* e) const {
  auto found = element_names_.find(e);
  return found == element_names_.end() ? (e ? "unknown-element" : "null") : found->second;
}

void module_var_set_number(MODULE_VAR& var, double value) {
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  std::memcpy(var.value.bytes, &value, sizeof value);
}

void module_var_set_integer(MODULE_VAR& var, int32_t value) {
  // The integer fills only four bytes; without the clearing, the rest would still hold part of the
  // last double.
  std::memset(var.value.bytes, 0, sizeof var.value.bytes);
  std::memcpy(var.value.bytes, &value, sizeof value);
}

std::vector<ELEMENT_HEADER*> gauge_elements(GAUGEHDR* gauge) {
  std::vector<ELEMENT_HEADER*> order;
  if (gauge->elements && *gauge->elements) walk(*gauge->elements, order);
  return order;
}
