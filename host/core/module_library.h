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

class MODULE_LIBRARY {
 public:
  explicit MODULE_LIBRARY(const std::string& path);
  ~MODULE_LIBRARY();
  MODULE_LIBRARY(const MODULE_LIBRARY&) = delete;
  MODULE_LIBRARY& operator=(const MODULE_LIBRARY&) = delete;

  const std::string& path() const { return path_; }
  GAUGESLINKAGE* linkage() const { return linkage_; }
  IMPORT_TABLE* import_table() const { return import_table_; }

  // The gauge of that name in the linkage's table, or NULL.
  GAUGEHDR* find_gauge(const std::string& name) const;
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
