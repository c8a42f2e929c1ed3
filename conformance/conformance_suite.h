// The conformance suite: everything a host can observe of the module,
// written into one trace. Every build of the module runs the same suite, so
// the traces differ only where the builds must (the GPS record size).
#pragma once

#include <map>
#include <string>

#include "conformance/trace_writer.h"
#include "host/core/module_library.h"
#include "platform/gauge_interface.h"

struct SUITE {
  TRACE& trace;
  const MODULE_LIBRARY& module;
  GAUGESLINKAGE* linkage;
  IMPORT_TABLE* import_table;
  // Map pictures: written for every scene, or only for those whose hash
  // differs from the reference trace's line for the same scene.
  std::string png_dir;
  bool png_all = false;
  std::map<std::string, std::string> reference;  // scene key → reference line
  int pictures_written = 0;

  GAUGEHDR* gauge(const char* name) const;
};

// What the module holds before a host touches it, and how its gauge
// routines and module routines reach the host.
void suite_module_data(SUITE& suite);
// The bitmaps and the version block, as the host reads them: through the
// resource API on Windows.
void suite_module_resources(SUITE& suite);
void suite_gauge_routines(SUITE& suite);
// Every value callback over the token table, and every mouse function but
// the map's.
void suite_value_callbacks(SUITE& suite);
void suite_mouse_functions(SUITE& suite);
// The map: binding, pre-draw scenes, tooltips, the size test, click-append.
void suite_flight_map(SUITE& suite);
