// A panel whose gauges come from several modules, each loaded once in a
// host of its own (a runner each, in gaugehost), presented as one: one
// list of windows, one of gauges, one set of tokens, failures and GPS
// records. Every module is given the whole panel's windows with its own
// gauges on them, so a window's place, size and visibility mean the same
// to all; a request goes to the modules it concerns (a frame to all, a
// press or hover to the one whose gauge is under the point), each handed
// what changed here first, and what a module changed (tokens its events
// moved, GPS records, windows its press showed or hid) comes back here
// and goes on to the others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/panel_host.h"

struct PANEL_MODULE {
  PANEL_HOST* host = nullptr;
  // The library names panel lines give for it, in any case.
  std::vector<std::string> names;
};

class MULTI_MODULE_HOST final : public PANEL_HOST {
 public:
  // The hosts stay the caller's and must outlive this one.
  explicit MULTI_MODULE_HOST(std::vector<PANEL_MODULE> modules);
  ~MULTI_MODULE_HOST() override;

  // Each gauge line goes to the module its library name names; the gauge
  // indices here follow the panel's windows and lines.
  void panel_load(const PANEL_CONFIG& config, double scale) override;
  // A gauge alone comes from one module: not one of these.
  void gauge_load(const std::string& name, double scale) override;
  void frame() override;
  std::vector<HOST_CALL> frame_recorded() override;
  PRESS_REPORT press_start(int32_t x, int32_t y) override;
  void press_repeat(PRESS_REPORT& press, int32_t at_ms) override;
  PRESS_REPORT hover(int32_t x, int32_t y) override;
  // The first module's.
  const std::string& module_path() const override;
  void surfaces_fetch() const override;
  void window_visible_set(size_t index, bool visible) override;

  // Which module (an index into those given) a gauge comes from.
  size_t module_of(size_t gauge) const { return owners_.at(gauge).module; }

 private:
  struct OWNER {
    size_t module = 0;
    size_t index = 0;  // in that module's own gauges()
  };
  // What a module was last handed and last gave back.
  struct SEEN {
    uint64_t tokens_given = UINT64_MAX;  // this side's revision handed over
    uint64_t tokens_back = 0;            // the module's revision after it
    std::vector<uint8_t> gps;            // the records as both last agreed
    uint64_t layout = 0;                 // the module's layout revision
  };

  void hand(size_t m);
  void take(size_t m);
  void gauges_release();
  PRESS_REPORT point_report(const PRESS_REPORT& report, size_t m) const;
  PRESS_REPORT point_request(int32_t x, int32_t y, bool press);

  std::vector<PANEL_MODULE> modules_;
  std::vector<OWNER> owners_;
  std::vector<SEEN> seen_;
  std::optional<size_t> pressed_;  // the module holding the current press
  GPS_RECORDS gps_own_;
};
