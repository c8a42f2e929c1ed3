// The host's service table PANELS, as a module reaches it through its
// import table: slots 20-27 (element lists), 31 panel_window_toggle,
// 32 trigger_key_event, 35 initialize_var_by_name, 36 lookup_var.
//
// The table's routines carry no context, so one service table at a time is
// live in a process; the routines reach whichever is installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/module_library.h"
#include "platform/gauge_interface.h"

// What the operations do; the host behind the table answers them.
class PANEL_SERVICES_HANDLER {
 public:
  virtual ~PANEL_SERVICES_HANDLER() = default;
  virtual int32_t panel_services_window_toggle(uint32_t window_id) = 0;
  virtual void panel_services_key_event(uint32_t event_id, uint32_t value) = 0;
  virtual void* panel_services_named_variable(const char* name) = 0;
  virtual void panel_services_lookup(MODULE_VAR& var) = 0;
};

struct HOST_CALL {
  int slot = 0;
  uintptr_t first = 0;   // element, window id, event id, token
  uintptr_t second = 0;  // handle, phase, value, lookup_var's record
  std::string name;      // initialize_var_by_name's variable name
  int64_t result = 0;    // panel_window_toggle's answer; 1 when a name was found
  bool operator==(const HOST_CALL&) const = default;
};

// "panel_window_toggle(1003) = 1", "lookup_var(token 307)".
std::string host_call_text(const HOST_CALL& call);

class PANEL_SERVICES {
 public:
  // Installs the table into the module's import table; throws MODULE_ERROR
  // while another host's table is live.
  PANEL_SERVICES(const MODULE_LIBRARY& module, PANEL_SERVICES_HANDLER& handler);
  ~PANEL_SERVICES();
  PANEL_SERVICES(const PANEL_SERVICES&) = delete;
  PANEL_SERVICES& operator=(const PANEL_SERVICES&) = delete;

  // Puts the table back into the module's import table, should something
  // else have taken its place there.
  void install() { module_.install_panels(&panels_); }

  // Calls are kept only while recording: a press, not every frame.
  void recording_start();
  std::vector<HOST_CALL> recording_stop();
  const std::vector<HOST_CALL>& recorded() const { return calls_; }

  // Calls to slots the interface leaves unused; a module should make none.
  const std::vector<int>& unexpected_slots() const { return unexpected_; }

  // For the table's routines.
  static PANEL_SERVICES* active();
  void note(HOST_CALL call);
  void note_unexpected(int slot) { unexpected_.push_back(slot); }
  PANEL_SERVICES_HANDLER& handler() { return handler_; }

 private:
  const MODULE_LIBRARY& module_;
  PANEL_SERVICES_HANDLER& handler_;
  PANELS panels_ = {};
  bool recording_ = false;
  std::vector<HOST_CALL> calls_;
  std::vector<int> unexpected_;
};
