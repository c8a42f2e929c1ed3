// Calls into the host. Every call reads the service table's address afresh
// from the import table, where the host stored it; the module keeps no copy.
#pragma once

#include <cstdint>

#include "module/linkage.h"

inline PANELS* panels() { return ImportTable.service.panels; }

inline int32_t panel_window_toggle(uint32_t window_id) {
  return panels()->panel_window_toggle(window_id);
}

inline void trigger_key_event(uint32_t event_id, uint32_t value) {
  panels()->trigger_key_event(event_id, value);
}

inline void initialize_var_by_name(MODULE_VAR* var, const char* name) {
  panels()->initialize_var_by_name(var, name);
}

inline void lookup_var(MODULE_VAR* var) { panels()->lookup_var(var); }
