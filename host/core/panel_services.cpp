/*
 * Gives the module a table of host routines to call, and keeps a record of those calls while a
 * recording runs. The table's plain functions carry no host pointer, so they reach the host
 * through live_services, which limits the process to one PANEL_SERVICES at a time. Routines that
 * need an answer or an effect go on to the handler; the element-list ones are only noted. The
 * constructor fills and installs the table, and the destructor withdraws it.
 */
#include "host/core/panel_services.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Null outside the lifetime of a PANEL_SERVICES. Each routine checks it, so a late call from the
// module does nothing or returns 0.
PANEL_SERVICES* live_services = nullptr;

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

void note(int slot, uintptr_t first, uintptr_t second = 0) {
  if (live_services) live_services->note({.slot = slot, .first = first, .second = second});
}

// The element-list operations: the host draws and animates the gauges it
// shows itself, so these answer nothing; a press report lists them.
void GAUGE_CALL services_query(ELEMENT_HEADER* root) { note(20, address(root)); }
void GAUGE_CALL services_install(ELEMENT_HEADER* root, void* handle) {
  note(21, address(root), address(handle));
}
void GAUGE_CALL services_initialize(ELEMENT_HEADER* root) { note(22, address(root)); }
void GAUGE_CALL services_update(ELEMENT_HEADER* root) { note(23, address(root)); }
void GAUGE_CALL services_generate(ELEMENT_HEADER* root, uint32_t phase) {
  note(24, address(root), phase);
}
void GAUGE_CALL services_draw(ELEMENT_HEADER* root) { note(25, address(root)); }
void GAUGE_CALL services_kill(ELEMENT_HEADER* root) { note(27, address(root)); }

int32_t GAUGE_CALL services_window_toggle(uint32_t window_id) {
  if (!live_services) return 0;
  int32_t result = live_services->handler().panel_services_window_toggle(window_id);
  live_services->note({.slot = 31, .first = window_id, .result = result});
  return result;
}

void GAUGE_CALL services_key_event(uint32_t event_id, uint32_t value) {
  if (!live_services) return;
  // Noted before the handler runs, so calls it sets off are listed after this one.
  live_services->note({.slot = 32, .first = event_id, .second = value});
  live_services->handler().panel_services_key_event(event_id, value);
}

void GAUGE_CALL services_initialize_var_by_name(MODULE_VAR* var, const char* name) {
  if (!live_services || !var) return;
  void* data = live_services->handler().panel_services_named_variable(name);
  // A null answer is stored as well, replacing any pointer the variable held before.
  var->variable = data;
  // A null name is noted as empty text, since a string cannot be built from null.
  live_services->note(
      {.slot = 35, .first = address(var), .name = name ? name : "", .result = data != nullptr});
}

void GAUGE_CALL services_lookup_var(MODULE_VAR* var) {
  if (!live_services || !var) return;
  live_services->note({.slot = 36, .first = var->token, .second = address(var)});
  live_services->handler().panel_services_lookup(*var);
}

// The slots a module has no business calling. Their arguments are unknown,
// so they take none; each only notes which slot was called.
template <int SLOT>
void unexpected_slot() {
  if (live_services) live_services->note_unexpected(SLOT);
}

template <int SLOT>
void fill_slot(PANELS& panels) {
  void* routine = reinterpret_cast<void*>(&unexpected_slot<SLOT>);
  // Slots are pointer-sized and must follow the header without a gap: with 8-byte pointers, slot
  // 24 lies 192 bytes past it. memcpy writes the address without accessing a differently typed
  // member as a void pointer.
  std::memcpy(reinterpret_cast<char*>(&panels) + sizeof panels.header + SLOT * sizeof(void*),
              &routine, sizeof routine);
}

// Makes one routine per slot at compile time, because a routine without arguments can tell its
// slot only from its template parameter.
template <int... SLOTS>
void fill_unexpected(PANELS& panels, std::integer_sequence<int, SLOTS...>) {
  (fill_slot<SLOTS>(panels), ...);
}

}  // namespace

// The numbers here must match those the routines pass when noting a call; a slot without a case,
// such as 26, is shown by number.
std::string host_call_text(const HOST_CALL& call) {
  char text[160];
  switch (call.slot) {
    case 20: return "element_list_query";
    case 21: return "element_list_install";
    case 22: return "element_list_initialize";
    case 23: return "element_list_update";
    case 24:
      std::snprintf(text, sizeof text, "element_list_generate(phase %llu)",
                    static_cast<unsigned long long>(call.second));
      return text;
    case 25: return "element_list_draw";
    case 27: return "element_list_kill";
    case 31:
      std::snprintf(text, sizeof text, "panel_window_toggle(%llu) = %lld",
                    static_cast<unsigned long long>(call.first), static_cast<long long>(call.result));
      return text;
    case 32:
      std::snprintf(text, sizeof text, "trigger_key_event(0x%llX, %llu)",
                    static_cast<unsigned long long>(call.first),
                    static_cast<unsigned long long>(call.second));
      return text;
    case 35:
      return "initialize_var_by_name(\"" + call.name + "\")" + (call.result ? "" : " = NULL");
    case 36:
      std::snprintf(text, sizeof text, "lookup_var(token %llu)",
                    static_cast<unsigned long long>(call.first));
      return text;
  }
  return "slot " + std::to_string(call.slot);
}

PANEL_SERVICES::PANEL_SERVICES(const MODULE_LIBRARY& module, PANEL_SERVICES_HANDLER& handler)
    : module_(module), handler_(handler) {
  // Thrown before anything is set, and a constructor that throws runs no destructor, so the host
  // already live keeps its table.
  if (live_services)
    throw MODULE_ERROR(module.path() + ": another host's service table is live in this process");
  // Stubs go into the whole table first and the known slots are then overwritten; in the reverse
  // order the stubs would wipe them out.
  fill_unexpected(panels_, std::make_integer_sequence<int, PANELS_SLOTS>{});
  panels_.element_list_query = services_query;
  panels_.element_list_install = services_install;
  panels_.element_list_initialize = services_initialize;
  panels_.element_list_update = services_update;
  panels_.element_list_generate = services_generate;
  panels_.element_list_draw = services_draw;
  panels_.element_list_kill = services_kill;
  panels_.panel_window_toggle = services_window_toggle;
  panels_.trigger_key_event = services_key_event;
  panels_.initialize_var_by_name = services_initialize_var_by_name;
  panels_.lookup_var = services_lookup_var;
  // Set before install() so that a call the module makes while receiving the table finds its host.
  live_services = this;
  install();
}

PANEL_SERVICES::~PANEL_SERVICES() {
  // The table is withdrawn while live_services still points here, so a call made during the
  // withdrawal is still answered.
  module_.install_panels(nullptr);
  live_services = nullptr;
}

void PANEL_SERVICES::recording_start() {
  calls_.clear();
  recording_ = true;
}

std::vector<HOST_CALL> PANEL_SERVICES::recording_stop() {
  recording_ = false;
  return std::exchange(calls_, {});
}

PANEL_SERVICES* PANEL_SERVICES::active() { return live_services; }

void PANEL_SERVICES::note(HOST_CALL call) {
  // Calls outside a recording are dropped, so the list does not grow from frame to frame.
  if (recording_) calls_.push_back(std::move(call));
}
