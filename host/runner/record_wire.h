// A module's records on the wire: the runner writes them as its module
// holds them, in its own pointer width, and gaugehost reads them into
// records of its own with the same fields, so that its reports, lint and
// renderer read them as they would read the module's. Each record's
// fields are listed once, in record_wire.cpp, for both directions; LOAD's
// answer carries them (runner_messages.h).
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

// The runner's side: a gauge's header, element tree and mouse-area list,
// after the core's checked walks. Sets the module activity to the walk of
// the gauge at `index` of the module's table.
void gauge_records_write(WIRE_WRITER& w, const GAUGEHDR& gauge, size_t index);

// gaugehost's side: a copy of the gauge, and what kept its tree or list
// from being sent. Throws PROTOCOL_ERROR for anything malformed.
GAUGEHDR* gauge_records_read(WIRE_READER& r, RECORD_STORE& store, std::string& element_fault,
                             std::string& mouse_fault);

// The fewest bytes a gauge takes on the wire.
size_t gauge_records_min_size();
