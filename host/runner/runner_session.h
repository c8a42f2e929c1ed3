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
#include "host/runner/runner_messages.h"

class RUNNER_SESSION {
 public:
  RUNNER_SESSION();
  ~RUNNER_SESSION();
  // The reply to one request; false when the request was QUIT.
  bool handle(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);

 private:
  // The answer to each request.
  LOAD_DONE load(const LOAD_REQUEST& request);
  SIZES_DONE sizes(const SIZES_REQUEST& request);
  LAYOUT_DONE panel(const PANEL_REQUEST& request);
  LAYOUT_DONE gauge(const GAUGE_REQUEST& request);
  FRAME_DONE frame(const FRAME_REQUEST& request);
  PRESS_DONE point(RUNNER_MESSAGE kind, const POINT_REQUEST& request);
  PRESS_DONE repeat(const REPEAT_REQUEST& request);
  CHANGES_DONE windows(const WINDOWS_REQUEST& request);
  SURFACES_DONE surfaces();

  void sync_take(const PANEL_SYNC& sync);
  PANEL_CHANGES changes();
  LAYOUT_DONE layout();
  WIRE_PRESS press_of(const PRESS_REPORT& report) const;
  void caches_reset();
  GAUGE_HOST& host();

  std::unique_ptr<MODULE_LIBRARY> module_;  // before host_, which goes first
  std::map<int32_t, BITMAP_SIZE> sizes_;
  std::map<int32_t, std::string> unusable_;  // bitmaps gaugehost could not read, and why
  std::unique_ptr<GAUGE_HOST> host_;
  std::vector<GAUGEHDR*> table_;
  std::optional<PRESS_REPORT> press_;
  // Answers given, and the last of them that gaugehost must read before a
  // frame made from its sync can run: one with a sync back, or FAILED.
  uint64_t answers_ = 0, answer_changing_ = 0;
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
