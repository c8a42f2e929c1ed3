/*
 * Opens a gauge module's shared library, finds its two data exports and reads its gauge table with
 * checks. The constructor refuses a library that fails a check, so the other methods can rely on
 * both exports being there. They share one walk of the table, gauges(), which runs afresh on each
 * call; a broken table therefore makes the name lookups and the version notes throw MODULE_ERROR
 * too. The gauge pointers handed out lead into the module's own memory and must not outlive the
 * MODULE_LIBRARY.
 */
#include "host/core/module_library.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/core/element_tree.h"
#include "host/core/name_suggest.h"
#include "host/core/readable_memory.h"
#include "host/system/paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
void* library_open(const std::string& path, std::string* error) {
  // The path is UTF-8, as every path gaugehost hands on: by its wide form,
  // so that a folder of any script loads.
  HMODULE module = LoadLibraryW(path_of(path).wstring().c_str());
  if (!module) *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}
void* library_symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void library_close(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* library_open(const std::string& path, std::string* error) {
  // A bare file name would be searched for on the library path; a module
  // is always the file named.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes a missing symbol fail here, with a message, instead of at some later call;
  // RTLD_LOCAL keeps the module's symbols from libraries loaded after it.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) *error = dlerror();
  return handle;
}
void* library_symbol(void* handle, const char* name) { return dlsym(handle, name); }
void library_close(void* handle) { dlclose(handle); }
#endif

}  // namespace

// The destructor does not run when a constructor throws, so each refusal after the library is open
// closes it first.
MODULE_LIBRARY::MODULE_LIBRARY(const std::string& path) : path_(path) {
  std::string error;
  handle_ = library_open(path, &error);
  if (!handle_) throw MODULE_ERROR(path + ": cannot load the library: " + error);
  linkage_ = static_cast<GAUGESLINKAGE*>(library_symbol(handle_, "Linkage"));
  import_table_ = static_cast<IMPORT_TABLE*>(library_symbol(handle_, "ImportTable"));
  if (!linkage_ || !import_table_) {
    library_close(handle_);
    throw MODULE_ERROR(path + ": not a gauge module: it does not export both Linkage and ImportTable");
  }
  // The gauge table's cells are checked one by one as they are walked.
  if (!memory_readable(linkage_, offsetof(GAUGESLINKAGE, gauges)) || !record_readable(import_table_)) {
    library_close(handle_);
    throw MODULE_ERROR(path + ": not a gauge module: its Linkage or ImportTable cannot be read");
  }
  // Read only after the record passed its check. The linkage was checked just up to its gauges
  // field, since the table's length is not known yet.
  if (import_table_->service.id != IMPORT_PANELS_ID) {
    library_close(handle_);
    throw MODULE_ERROR(path + ": not a gauge module: its import table does not ask for the panel services");
  }
}

MODULE_LIBRARY::~MODULE_LIBRARY() {
  if (handle_) library_close(handle_);
}

// Each cell is checked before it is read, and each record before its pointer is kept. An empty
// table gives an empty list.
std::vector<GAUGEHDR*> MODULE_LIBRARY::gauges() const {
  std::vector<GAUGEHDR*> gauges;
  for (GAUGEHDR* const* cell = linkage_->gauges;; ++cell) {
    // Tested before the cell is read, so the longest table accepted is 1023 gauges and their NULL.
    if (gauges.size() == MODULE_MAX_GAUGES)
      throw MODULE_ERROR(path_ + ": the gauge table has no end within " + std::to_string(MODULE_MAX_GAUGES) +
                         " entries");
    if (!record_readable(cell))
      throw MODULE_ERROR(path_ + ": the gauge table runs into memory that cannot be read after " +
                         std::to_string(gauges.size()) + " gauges, with no end");
    if (!*cell) return gauges;
    if (!record_readable(*cell))
      throw MODULE_ERROR(path_ + ": gauge " + std::to_string(gauges.size()) +
                         " of the gauge table is at an address that cannot be read");
    gauges.push_back(*cell);
  }
}

GAUGEHDR* MODULE_LIBRARY::find_gauge_any_case(const std::string& name) const {
  // One walk of the table: the exact name wins wherever it stands; a name
  // that matches only in another case must be the only such one.
  GAUGEHDR* found = nullptr;
  // Two names that differ only in case make a loose match ambiguous: with "Clock" and "clock" in
  // the table, "CLOCK" gives NULL, while "clock" gives the second.
  bool twice = false;
  for (GAUGEHDR* gauge : gauges()) {
    std::optional<std::string> text = gauge->name ? memory_text(gauge->name, GAUGE_NAME_MAX) : std::nullopt;
    if (!text) continue;
    if (*text == name) return gauge;
    if (name_equal_any_case(*text, name)) {
      // The walk goes on after a loose match, because an exact one may still follow.
      if (found) twice = true;
      found = gauge;
    }
  }
  return twice ? nullptr : found;
}

// Gauges without a name that can be read are left out, so a position in this list need not be the
// gauge's table index.
std::vector<std::string> MODULE_LIBRARY::gauge_names() const {
  std::vector<std::string> names;
  for (GAUGEHDR* gauge : gauges())
    if (auto text = gauge->name ? memory_text(gauge->name, GAUGE_NAME_MAX) : std::nullopt) names.push_back(*text);
  return names;
}

// The first of several equal names wins. A name that gives no text compares unequal to any string,
// even an empty one.
GAUGEHDR* MODULE_LIBRARY::find_gauge(const std::string& name) const {
  for (GAUGEHDR* gauge : gauges())
    if (gauge->name && memory_text(gauge->name, GAUGE_NAME_MAX) == name) return gauge;
  return nullptr;
}

std::vector<std::string> MODULE_LIBRARY::version_notes() const {
  std::vector<std::string> notes;
  char text[160];
  if (linkage_->version != MODULE_LINK_VERSION) {
    std::snprintf(text, sizeof text, "link version 0x%X, where this host knows 0x%X", linkage_->version,
                  MODULE_LINK_VERSION);
    notes.push_back(text);
  }
  std::vector<GAUGEHDR*> table = gauges();
  for (size_t g = 0; g < table.size(); ++g)
    if (table[g]->version != GAUGE_HEADER_VERSION) {
      // snprintf cuts a long gauge name to fit the buffer, so the end of the note may be lost.
      std::snprintf(text, sizeof text, "gauge %zu (%s): header version %u, where this host knows %u", g,
                    gauge_display_name(*table[g]).c_str(), table[g]->version, GAUGE_HEADER_VERSION);
      notes.push_back(text);
    }
  return notes;
}

// Copies the gauge pointers, not the records behind them, and throws as gauges() does.
MODULE_RECORDS module_records(const MODULE_LIBRARY& module) {
  return {.path = module.path(),
          .module_id = module.linkage()->module_id,
          .version = module.linkage()->version,
          .gauges = module.gauges()};
}
