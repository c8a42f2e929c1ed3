// A gauge module loaded as the simulator loads one: a shared library whose
// only interface is the two data exports Linkage and ImportTable.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gauge_interface.h"

// A module that cannot be loaded or is not a gauge module: the message says
// which file and why.
class MODULE_ERROR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Past this many entries a gauge table is taken to have no end.
constexpr int MODULE_MAX_GAUGES = 1024;
constexpr uint32_t MODULE_LINK_VERSION = 0x900;

class MODULE_LIBRARY {
 public:
  explicit MODULE_LIBRARY(const std::string& path);
  ~MODULE_LIBRARY();
  MODULE_LIBRARY(const MODULE_LIBRARY&) = delete;
  MODULE_LIBRARY& operator=(const MODULE_LIBRARY&) = delete;

  const std::string& path() const { return path_; }
  GAUGESLINKAGE* linkage() const { return linkage_; }
  IMPORT_TABLE* import_table() const { return import_table_; }

  // The linkage's gauge table up to its NULL, read with checks: a table
  // without its end, or a gauge record that cannot be read, throws
  // MODULE_ERROR rather than reading past the data.
  std::vector<GAUGEHDR*> gauges() const;
  // The gauge of that name in the linkage's table, or NULL.
  GAUGEHDR* find_gauge(const std::string& name) const;
  // Link and header versions other than the ones this host was written
  // for, in words: worth a warning, not a refusal.
  std::vector<std::string> version_notes() const;
  // That name exactly, or else in any case when only one gauge has it.
  GAUGEHDR* find_gauge_any_case(const std::string& name) const;
  // The table's names, in table order, for messages.
  std::vector<std::string> gauge_names() const;

  // Stores the host's service table where the module reads it.
  void install_panels(PANELS* panels) const { import_table_->service.panels = panels; }

 private:
  std::string path_;
  void* handle_ = nullptr;
  GAUGESLINKAGE* linkage_ = nullptr;
  IMPORT_TABLE* import_table_ = nullptr;
};

// A module's records as the host's reports and checks read them: the
// linkage's fields and its gauges, whether the records are the loaded
// module's own or a copy of them.
struct MODULE_RECORDS {
  std::string path;
  uint32_t module_id = 0;
  uint32_t version = 0;
  std::vector<GAUGEHDR*> gauges;
  // Per gauge, what stopped a copy of its element tree or mouse-area list
  // being made; such a gauge's copy has no tree or no list. Empty for the
  // module's own records, which are read where they are.
  std::vector<std::string> element_faults, mouse_faults;
};

MODULE_RECORDS module_records(const MODULE_LIBRARY& module);
