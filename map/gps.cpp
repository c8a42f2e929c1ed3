#include "map/gps.h"

#include "module/panels.h"

constinit GPS_DATA_BLOCK* gps_data = nullptr;
constinit GPS_DATA_BLOCK* gps_request = nullptr;

// Only the variable pointer matters; its value fields are never read.
void gps_bind(GPS_DATA_BLOCK** record, const char* name) {
  if (*record) return;
  MODULE_VAR var = {};
  initialize_var_by_name(&var, name);
  *record = static_cast<GPS_DATA_BLOCK*>(var.variable);
}
