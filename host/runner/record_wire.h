// A module's records on the wire: the runner writes them as its module
// holds them, in its own pointer width, and gaugehost reads them into
// records of its own with the same fields, so that its reports, lint and
// renderer read them as they would read the module's. Each record's
// fields are listed once, below, for both directions.
//
// What a copy cannot hold is the module's code: a routine or callback the
// module set becomes a stand-in that only says it was set, and must never
// be called (gaugehost calls the module only through its runner).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/module_library.h"
#include "host/runner/runner_protocol.h"

// Owns the records gaugehost reads.
class RECORD_STORE {
 public:
  template <typename T>
  T* make(size_t count = 1) {
    std::shared_ptr<T[]> block(new T[count]());
    T* p = block.get();
    blocks_.push_back(std::move(block));
    return p;
  }
  const char* text(const std::string& value);

 private:
  std::vector<std::shared_ptr<void>> blocks_;
};

// The runner's side: the linkage's fields and every gauge's header,
// element tree and mouse-area list, after the core's checked walks.
// Sets the module activity to each gauge's walk in turn.
void module_records_write(WIRE_WRITER& w, const MODULE_LIBRARY& module);

// gaugehost's side: throws PROTOCOL_ERROR for anything malformed.
MODULE_RECORDS module_records_read(WIRE_READER& r, RECORD_STORE& store, const std::string& path);
