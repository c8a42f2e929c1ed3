/*
 * Presents several module hosts as one panel by keeping a merged copy of their windows, gauges,
 * tokens and GPS records. Calls that run module code are bracketed by hand(m), which pushes what
 * changed here, and take(m), which pulls back what the module changed; seen_ remembers the last
 * agreed state, so neither side's update is mistaken for a new one. panel_load must come before
 * frames and presses, since it splits the panel among the modules and builds the merged lists.
 */
#include "host/remote/multi_module_host.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "host/core/host_error.h"
#include "host/core/name_suggest.h"
#include "host/runner/runner_protocol.h"

// seen_ is sized from modules_, which is declared before it and so already holds the moved list.
// gps_own_ is constructed after the base that is given it, so its records are reset in the body.
MULTI_MODULE_HOST::MULTI_MODULE_HOST(std::vector<PANEL_MODULE> modules)
    : PANEL_HOST(gps_own_), modules_(std::move(modules)), seen_(modules_.size()) {
  gps_records_reset(gps_own_);
  for (PANEL_MODULE& module : modules_)
    for (std::string& name : module.names) name = name_lower(name);
}

MULTI_MODULE_HOST::~MULTI_MODULE_HOST() { gauges_release(); }

// The gauges are the modules' own, listed here too; their hosts own them.
void MULTI_MODULE_HOST::gauges_release() {
  // gauges_ holds smart pointers to objects the modules' hosts also own; clearing it without
  // release() would delete each gauge twice. The destructor calls this before the base destroys
  // the list.
  for (auto& gauge : gauges_) static_cast<void>(gauge.release());
  gauges_.clear();
  owners_.clear();
  windows_.clear();
  pressed_.reset();
}

// Needs at least one module, as panel_load does.
const std::string& MULTI_MODULE_HOST::module_path() const { return modules_.front().host->module_path(); }

// Must run just before the module's call. tokens_given starts at UINT64_MAX, so the first call
// passes the tokens on even at revision 0.
void MULTI_MODULE_HOST::hand(size_t m) {
  PANEL_HOST& host = *modules_[m].host;
  SEEN& seen = seen_[m];
  if (tokens_.revision != seen.tokens_given) {
    host.tokens().values = tokens_.values;
    ++host.tokens().revision;
    seen.tokens_given = tokens_.revision;
    // Recording the module's revision after our own bump keeps take() from reading it as the
    // module's change. With ours at 5 and the module's at 8, this leaves given 5 and back 9; if an
    // event then makes it 10, take() copies the values and ours becomes 6, which the other modules
    // get at their next hand().
    seen.tokens_back = host.tokens().revision;
  }
  // Failures go one way: take() brings none back.
  if (host.failures() != failures_) host.failures() = failures_;
  std::vector<uint8_t> gps = gps_portable_bytes(*gps_);
  if (gps != seen.gps) {
    gps_portable_apply(host.gps(), gps);
    seen.gps = std::move(gps);
  }
  if (flight_time_) host.flight_time_set(*flight_time_);
}

void MULTI_MODULE_HOST::take(size_t m) {
  PANEL_HOST& host = *modules_[m].host;
  SEEN& seen = seen_[m];
  if (host.tokens().revision != seen.tokens_back) {
    tokens_.values = host.tokens().values;
    ++tokens_.revision;
    seen.tokens_given = tokens_.revision;
    seen.tokens_back = host.tokens().revision;
  }
  std::vector<uint8_t> gps = gps_portable_bytes(host.gps());
  if (gps != seen.gps) {
    gps_portable_apply(*gps_, gps);
    seen.gps = std::move(gps);
  }
  if (host.layout_revision() == seen.layout) return;
  seen.layout = host.layout_revision();
  // A window this module showed or hid may hold the others' gauges;
  // this module has it so already, and is left as it is.
  for (size_t w = 0; w < windows_.size() && w < host.windows().size(); ++w)
    if (windows_[w].visible != host.windows()[w].visible) window_visible_set(w, host.windows()[w].visible);
}

void MULTI_MODULE_HOST::panel_load(const PANEL_CONFIG& config, double scale) {
  gauges_release();
  // Each module's share: every window, with the lines naming it.
  std::vector<PANEL_CONFIG> shares(modules_.size());
  // routes[w] keeps, for each gauge line of window w in panel order, the module it went to; the
  // merge below replays it.
  std::vector<std::vector<size_t>> routes(config.windows.size());
  for (size_t m = 0; m < modules_.size(); ++m) {
    shares[m].source = config.source;
    for (const PANEL_WINDOW_CONFIG& window : config.windows) {
      shares[m].windows.push_back(window);
      shares[m].windows.back().gauges.clear();
    }
  }
  for (size_t w = 0; w < config.windows.size(); ++w)
    for (const PANEL_GAUGE_CONFIG& gauge : config.windows[w].gauges) {
      std::string name = name_lower(gauge.module);
      size_t m = 0;
      while (m < modules_.size() && std::find(modules_[m].names.begin(), modules_[m].names.end(), name) ==
                                        modules_[m].names.end())
        ++m;
      // Thrown before any module loads its share, but after the old gauges and windows were
      // dropped.
      if (m == modules_.size()) throw HOST_INPUT_ERROR(gauge.source + ": no module loaded is named " + gauge.module);
      routes[w].push_back(m);
      shares[m].windows[w].gauges.push_back(gauge);
    }
  for (size_t m = 0; m < modules_.size(); ++m) {
    hand(m);
    modules_[m].host->panel_load(shares[m], scale);
    // Makes take() return before its window comparison, as windows_ is still empty here.
    seen_[m].layout = modules_[m].host->layout_revision();
    take(m);
  }
  const PANEL_HOST& first = *modules_.front().host;
  windows_ = first.windows();
  // The copied gauge indices count within the first module only, so they are rebuilt below.
  for (PANEL_WINDOW& window : windows_) window.gauges.clear();
  for (size_t w = 0; w < windows_.size(); ++w) {
    std::vector<size_t> next(modules_.size(), 0);
    for (size_t m : routes[w]) {
      const std::vector<size_t>& own = modules_[m].host->windows().at(w).gauges;
      // next[m] counts the gauges already taken from module m on this window. Lines from modules
      // 0, 1, 0 take module 0's first, module 1's first, then module 0's second, so panel order
      // survives the split. This relies on each module keeping its share's order.
      size_t index = own.at(next[m]++);
      gauges_.emplace_back(modules_[m].host->gauges().at(index).get());
      owners_.push_back({m, index});
      windows_[w].gauges.push_back(gauges_.size() - 1);
    }
  }
  scale_ = first.scale();
  ++layout_revision_;
  screen_measure();
}

void MULTI_MODULE_HOST::gauge_load(const std::string& name, double) {
  throw HOST_INPUT_ERROR("the gauge \"" + name + "\" is shown alone from one module, not from a panel of several");
}

// Modules run in list order, so a token moved by module 0 reaches module 1 within the same frame,
// while one moved by module 1 reaches module 0 in the next. frames_ counts once per panel frame.
void MULTI_MODULE_HOST::frame() {
  for (size_t m = 0; m < modules_.size(); ++m) {
    hand(m);
    modules_[m].host->frame();
    take(m);
  }
  ++frames_;
}

std::vector<HOST_CALL> MULTI_MODULE_HOST::frame_recorded() {
  std::vector<HOST_CALL> calls;
  for (size_t m = 0; m < modules_.size(); ++m) {
    hand(m);
    // Calls are grouped by module, not by the panel's gauge order.
    for (HOST_CALL& call : modules_[m].host->frame_recorded()) calls.push_back(std::move(call));
    take(m);
  }
  ++frames_;
  return calls;
}

PRESS_REPORT MULTI_MODULE_HOST::point_report(const PRESS_REPORT& report, size_t m) const {
  PRESS_REPORT mine = report;
  // The module's windows are this panel's, one for one.
  const std::vector<PANEL_WINDOW>& theirs = modules_[m].host->windows();
  // The report points into the module's own window list; the same position in windows_ replaces
  // it. Null or any pointer outside that list is kept as it is.
  if (!theirs.empty() && report.window >= theirs.data() && report.window < theirs.data() + theirs.size())
    mine.window = &windows_.at(static_cast<size_t>(report.window - theirs.data()));
  return mine;
}

PRESS_REPORT MULTI_MODULE_HOST::point_request(int32_t x, int32_t y, bool press) {
  // Cleared first, so a press that misses every gauge leaves press_repeat() nothing to repeat. A
  // hover leaves the current press alone.
  if (press) pressed_.reset();
  PANEL_POINT point = panel_point_find(*this, x, y);
  if (!point.gauge) {
    PRESS_REPORT report;
    report.x = x, report.y = y;
    report.window = point.window;
    return report;
  }
  // The module finds the same gauge: its own gauges on the window are
  // these in the same order, and none after it holds the point.
  size_t m = owners_[*point.gauge].module;
  hand(m);
  PRESS_REPORT report = press ? modules_[m].host->press_start(x, y) : modules_[m].host->hover(x, y);
  take(m);
  if (press) pressed_ = m;
  return point_report(report, m);
}

PRESS_REPORT MULTI_MODULE_HOST::press_start(int32_t x, int32_t y) { return point_request(x, y, true); }

PRESS_REPORT MULTI_MODULE_HOST::hover(int32_t x, int32_t y) { return point_request(x, y, false); }

void MULTI_MODULE_HOST::press_repeat(PRESS_REPORT& press, int32_t at_ms) {
  // Repeats go to the module that took the press, wherever the pointer is now.
  if (!pressed_ || !press.acts || !press.repeats) return;
  size_t m = *pressed_;
  hand(m);
  modules_[m].host->press_repeat(press, at_ms);
  take(m);
  press = point_report(press, m);
}

void MULTI_MODULE_HOST::surfaces_fetch() const {
  for (const PANEL_MODULE& module : modules_) module.host->surfaces_fetch();
}

void MULTI_MODULE_HOST::window_visible_set(size_t index, bool visible) {
  PANEL_HOST::window_visible_set(index, visible);
  for (size_t k = 0; k < modules_.size(); ++k) {
    modules_[k].host->window_visible_set(index, visible);
    // Noted so that the next take() does not treat this change as the module's own and send it
    // round again.
    seen_[k].layout = modules_[k].host->layout_revision();
  }
}
