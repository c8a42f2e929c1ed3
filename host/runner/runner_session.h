// The runner's work: one module loaded in this process, on gaugehost's own
// core, answering gaugehost's requests. Each reply carries what changed
// since the last one: tokens the host's events moved, GPS records the
// module wrote, windows shown or hidden, element states and drawing
// surfaces.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/gauge_host.h"
#include "host/runner/runner_protocol.h"

class RUNNER_SESSION {
 public:
  RUNNER_SESSION();
  ~RUNNER_SESSION();
  // The reply to one request; false when the request was QUIT.
  bool handle(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);

 private:
  void load(WIRE_READER& r, WIRE_WRITER& w);
  void sizes_in(WIRE_READER& r);
  void sync_in(WIRE_READER& r);
  void changes_out(WIRE_WRITER& w);
  void surfaces_out(WIRE_WRITER& w);
  void caches_reset();
  GAUGE_HOST& host();

  std::unique_ptr<MODULE_LIBRARY> module_;  // before host_, which goes first
  std::map<int32_t, BITMAP_SIZE> sizes_;
  std::map<int32_t, std::string> unusable_;  // bitmaps gaugehost could not read, and why
  std::unique_ptr<GAUGE_HOST> host_;
  std::vector<GAUGEHDR*> table_;
  std::optional<PRESS_REPORT> press_;
  // What gaugehost last saw.
  uint64_t token_revision_ = 0;
  std::vector<uint8_t> gps_;
  uint64_t layout_revision_ = UINT64_MAX;
  struct GAUGE_SEEN {
    bool updated = false;
    uint64_t revision = UINT64_MAX;
    std::vector<ELEMENT_STATE> states;
    std::vector<std::vector<uint32_t>> surfaces;
  };
  std::vector<GAUGE_SEEN> seen_;
};
