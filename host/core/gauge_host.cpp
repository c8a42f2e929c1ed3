/*
 * Runs the gauges of one loaded module as a simulator would. The constructor starts the module,
 * panel_load or gauge_load fills `gauges_` and the windows that refer to them by index, frame
 * drives the gauges in visible windows, and the destructor ends the gauges before the module.
 * Tokens, failures and named variables belong to the host as a whole, so events and element
 * updates work on the same values. The panel_services functions at the end answer requests for
 * windows, events and variables from that same state.
 */
#include "host/core/gauge_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "host/core/element_values.h"
#include "host/core/host_error.h"
#include "host/core/module_activity.h"
#include "host/core/panel_mouse.h"
#include "host/core/name_suggest.h"

namespace {

// A configured place or length in screen pixels, refused (with the
// configuration's line) when it lies beyond what the host draws; checked
// as a double, so INT_MAX times the scale neither wraps nor overflows.
int32_t scaled(int32_t length, double scale, int32_t lowest, const std::string& source, const std::string& what) {
  // Halves round away from zero: 101 at scale 1.5 is 151.5 and becomes 152, and -101 becomes -152.
  double value = std::round(length * scale);
  // Negated so that a NaN is refused along with values out of range.
  if (!(value >= lowest && value <= HOST_PICTURE_SIDE_MAX))
    throw HOST_INPUT_ERROR(source + ": " + what + " would be " + std::to_string(std::llround(value)) +
                           " pixels on screen; the host draws from " + std::to_string(lowest) + " to " +
                           std::to_string(HOST_PICTURE_SIDE_MAX));
  return static_cast<int32_t>(value);
}

std::optional<uint32_t> ident_number(const std::string& ident) {
  // Nine digits at most keep the value within a uint32_t, as 999999999 is below 4294967295. An
  // ident with any other character has no number and is known by its text alone.
  if (ident.empty() || ident.size() > 9) return std::nullopt;
  for (char c : ident)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return static_cast<uint32_t>(std::stoul(ident));
}

}  // namespace

// Both kinds of slash count on every platform, as configurations may hold either.
// "gauges/alt.v2.dll" gives "alt.v2", and a name whose only dot comes first stays whole.
std::string module_file_stem(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Folder, extension and a closing "x64" do not count, so a configured "Altimeter.gau" matches
// "lib/altimeterx64.dll".
bool module_name_matches(const std::string& configured, const std::string& module_path) {
  std::string stem = name_lower(module_file_stem(module_path));
  std::string wanted = name_lower(module_file_stem(configured));
  auto without_x64 = [](const std::string& s) {
    // Longer than 3, so that a module called just "x64" keeps its name.
    return s.size() > 3 && s.ends_with("x64") ? s.substr(0, s.size() - 3) : s;
  };
  return wanted == stem || without_x64(wanted) == without_x64(stem);
}

// module_init comes last, once the services exist and the GPS records are reset and published
// under their names, since the module may already ask for them there. There are no gauges yet at
// that point.
GAUGE_HOST::GAUGE_HOST(const MODULE_LIBRARY& module, BITMAP_SIZE_LOOKUP sizes)
    : PANEL_HOST(gps_records()), module_(module), sizes_(std::move(sizes)), services_(module, *this) {
  gps_records_reset(*gps_);
  gps_records_publish(*gps_, named_);
  if (module_.linkage()->module_init) {
    module_activity_set(MODULE_STEP::MODULE_INIT);
    module_.linkage()->module_init();
    module_activity_idle();
  }
}

GAUGE_HOST::~GAUGE_HOST() {
  // The kill routines are the module's own code, so they run before it is told to shut down.
  panel_clear();
  if (module_.linkage()->module_deinit) {
    module_activity_set(MODULE_STEP::MODULE_DEINIT);
    module_.linkage()->module_deinit();
    module_activity_idle();
  }
}

// Each gauge is bound while its kill routine runs. The instances are freed only after the last
// kill, and the windows go with them because they hold indexes into `gauges_`.
void GAUGE_HOST::panel_clear() {
  for (size_t g = 0; g < gauges_.size(); ++g) {
    GAUGE_INSTANCE* gauge = gauges_[g].get();
    gauge_instance_bind(*gauge);
    if (gauge->header->kill) {
      module_activity_set(MODULE_STEP::GAUGE_ROUTINE, static_cast<int32_t>(g), -1, MODULE_ROUTINE_KIND::GAUGE_KILL);
      gauge->header->kill();
    }
    gauge_instance_unbind(*gauge);
  }
  module_activity_idle();
  gauges_.clear();
  windows_.clear();
}

// Makes an instance, runs the module's routines for a new gauge and returns its index. Module
// faults get the module's path in front, while a HOST_INPUT_ERROR passes through for panel_build
// to add the configuration's line.
size_t GAUGE_HOST::gauge_add(GAUGEHDR* header, const GAUGE_PLACEMENT& place) {
  std::unique_ptr<GAUGE_INSTANCE> gauge;
  try {
    gauge = gauge_instance_create(header, place, sizes_);
  } catch (const MODULE_ERROR& e) {
    throw MODULE_ERROR(module_.path() + ": " + e.what());
  }
  gauge_instance_bind(*gauge);
  // The routines the simulator calls when it makes a gauge.
  auto index = static_cast<int32_t>(gauges_.size());
  if (header->install) {
    module_activity_set(MODULE_STEP::GAUGE_ROUTINE, index, -1, MODULE_ROUTINE_KIND::GAUGE_INSTALL);
    // The module receives a plain pointer and the host keeps ownership. The instance sits behind a
    // unique_ptr, so the pointer stays good when `gauges_` grows.
    header->install(gauge.get());
  }
  if (header->initialize) {
    module_activity_set(MODULE_STEP::GAUGE_ROUTINE, index, -1, MODULE_ROUTINE_KIND::GAUGE_INITIALIZE);
    header->initialize();
  }
  module_activity_idle();
  gauges_.push_back(std::move(gauge));
  return gauges_.size() - 1;
}

void GAUGE_HOST::panel_load(const PANEL_CONFIG& config, double scale) {
  try {
    panel_build(config, scale);
  } catch (...) {
    panel_clear();  // no half-built panel stays behind
    throw;
  }
}

// Works straight on the live panel: the old one is cleared first, and gauges enter `gauges_`
// before their window enters `windows_`. A throw halfway therefore leaves pieces behind, which
// panel_load clears.
void GAUGE_HOST::panel_build(const PANEL_CONFIG& config, double scale) {
  panel_scale_check(scale);
  panel_clear();
  scale_ = scale;
  if (config.windows.empty()) throw HOST_INPUT_ERROR(config.source + ": the panel has no window");
  for (const PANEL_WINDOW_CONFIG& wc : config.windows) {
    if (wc.width <= 0 || wc.height <= 0 || wc.x < 0 || wc.y < 0)
      throw HOST_INPUT_ERROR(wc.source + ": window " + std::to_string(wc.number) +
                             " needs a size above 0 and a place at or right of and below 0, 0");
    std::string name = "window " + std::to_string(wc.number);
    // Sides that round to 0 become 1: a window 1 wide at scale 0.3 is still one pixel.
    PANEL_WINDOW window{.number = wc.number,
                        .ident = wc.ident,
                        .id = ident_number(wc.ident),
                        .x = scaled(wc.x, scale, 0, wc.source, name + "'s left edge"),
                        .y = scaled(wc.y, scale, 0, wc.source, name + "'s top edge"),
                        .width = std::max(1, scaled(wc.width, scale, 0, wc.source, name + "'s width")),
                        .height = std::max(1, scaled(wc.height, scale, 0, wc.source, name + "'s height")),
                        .visible = wc.visible,
                        .background = wc.background};
    // The panel's picture reaches the far edge of every window.
    if (int64_t{window.x} + window.width > HOST_PICTURE_SIDE_MAX ||
        int64_t{window.y} + window.height > HOST_PICTURE_SIDE_MAX)
      throw HOST_INPUT_ERROR(wc.source + ": " + name + " would reach " +
                             std::to_string(int64_t{window.x} + window.width) + ", " +
                             std::to_string(int64_t{window.y} + window.height) +
                             " on screen; the host draws panels of at most " +
                             std::to_string(HOST_PICTURE_SIDE_MAX) + " pixels a side");
    for (const PANEL_GAUGE_CONFIG& gc : wc.gauges) {
      // One host serves one module, so a panel that mixes modules is refused at the first gauge
      // from another.
      if (!module_name_matches(gc.module, module_.path()))
        throw HOST_INPUT_ERROR(gc.source + ": the gauge comes from module \"" + gc.module +
                               "\", but the module loaded is " + module_file_stem(module_.path()));
      GAUGEHDR* header = module_.find_gauge_any_case(gc.gauge);
      if (!header)
        throw HOST_INPUT_ERROR(gc.source + ": the module has no gauge named \"" + gc.gauge + "\"" +
                               name_did_you_mean(gc.gauge, module_.gauge_names()));
      // Only a negative width is refused, since 0 asks for the gauge's own size.
      if (gc.width < 0)
        throw HOST_INPUT_ERROR(gc.source + ": gauge \"" + gc.gauge + "\" needs a width above 0");
      // A gauge farther than that from its window's corner could never
      // be seen.
      std::string what = "gauge \"" + gc.gauge + "\"";
      // A height of 0 or below goes on as 0, meaning none was given, while a given height that
      // rounds to 0 becomes 1. For a width of 0 the 1 used here only fills the place until the
      // next step replaces it.
      GAUGE_PLACEMENT place{
          .x = scaled(gc.x, scale, -HOST_PICTURE_SIDE_MAX, gc.source, what + "'s left edge"),
          .y = scaled(gc.y, scale, -HOST_PICTURE_SIDE_MAX, gc.source, what + "'s top edge"),
          .width = std::max(1, scaled(std::max(gc.width, 1), scale, 0, gc.source, what + "'s width")),
          .height = gc.height > 0 ? std::max(1, scaled(gc.height, scale, 0, gc.source, what + "'s height")) : 0};
      if (gc.width == 0) {  // its own size, in the window's design units
        // The design units are multiplied by the scale here, so the size that comes back needs no
        // further scaling.
        GAUGE_PLACEMENT own = gauge_placement_units(header, sizes_, wc.unit_x * scale, wc.unit_y * scale);
        place.width = own.width;
        place.height = own.height;
      }
      try {
        window.gauges.push_back(gauge_add(header, place));
      } catch (const HOST_INPUT_ERROR& e) {
        throw HOST_INPUT_ERROR(gc.source + ": " + e.what());
      }
    }
    windows_.push_back(std::move(window));
  }
  // Waits until all the windows are in place.
  screen_measure();
}

// Shows one gauge without a configuration, in a window of exactly its size. Nothing is caught
// here: an unknown name throws after the old panel is gone, which leaves the host with no windows.
void GAUGE_HOST::gauge_load(const std::string& name, double scale) {
  panel_scale_check(scale);
  panel_clear();
  scale_ = scale;
  GAUGEHDR* header = module_.find_gauge_any_case(name);
  if (!header)
    throw HOST_INPUT_ERROR("the module has no gauge named \"" + name + "\"" +
                           name_did_you_mean(name, module_.gauge_names()));
  size_t index = gauge_add(header, gauge_placement_natural(header, sizes_, scale));
  const GAUGE_INSTANCE& gauge = *gauges_[index];
  windows_.push_back({.number = 0,
                      .ident = gauge.name,
                      .width = gauge.width,
                      .height = gauge.height,
                      .visible = true,
                      .gauges = {index}});
  screen_measure();
}

// For each gauge the order is update routine, element values, pre-draw callback, draw routine, so
// that each step finds the results of the one before.
void GAUGE_HOST::frame() {
  for (const PANEL_WINDOW& window : windows_) {
    // Gauges in a hidden window are skipped entirely: their routines do not run and their
    // variables keep the last values until the window shows again.
    if (!window.visible) continue;
    for (size_t index : window.gauges) {
      GAUGE_INSTANCE& gauge = *gauges_[index];
      auto instance = static_cast<int32_t>(index);
      // Bound anew for each gauge, as both the module's routines and element_values_update need
      // the current instance bound.
      gauge_instance_bind(gauge);
      GAUGEHDR* header = gauge.header;
      if (header->update) {
        module_activity_set(MODULE_STEP::GAUGE_ROUTINE, instance, -1, MODULE_ROUTINE_KIND::GAUGE_UPDATE);
        header->update();
      }
      element_values_update(gauge, tokens_, failures_, instance);
      // Marked every frame for elements that have a surface, ahead of the pre-draw callback and
      // the draw routine, so both find the flag set.
      for (size_t i = 0; i < gauge.tree.nodes.size(); ++i)
        if (gauge.surfaces[i]) gauge.tree.nodes[i].element->image_flags |= IMAGE_HOST_STATE;
      if (header->callback) {
        module_activity_set(MODULE_STEP::GAUGE_ROUTINE, instance, -1, MODULE_ROUTINE_KIND::GAUGE_PRE_DRAW);
        header->callback(header, static_cast<int32_t>(SERVICE_PRE_DRAW), 0);
      }
      if (header->draw) {
        module_activity_set(MODULE_STEP::GAUGE_ROUTINE, instance, -1, MODULE_ROUTINE_KIND::GAUGE_DRAW);
        header->draw();
      }
    }
  }
  module_activity_idle();
  // Counts the frame even when no window is visible.
  ++frames_;
}

// Returns the calls the services recorded during this one frame.
std::vector<HOST_CALL> GAUGE_HOST::frame_recorded() {
  services_.recording_start();
  frame();
  return services_.recording_stop();
}

PRESS_REPORT GAUGE_HOST::press_start(int32_t x, int32_t y) { return panel_press_start(*this, x, y); }

void GAUGE_HOST::press_repeat(PRESS_REPORT& press, int32_t at_ms) { panel_press_repeat(*this, press, at_ms); }

PRESS_REPORT GAUGE_HOST::hover(int32_t x, int32_t y) { return panel_hover(*this, x, y); }

void GAUGE_HOST::events_record_start() {
  // Events left from an earlier recording are dropped.
  events_.clear();
  recording_events_ = true;
}

std::vector<EVENT_SENT> GAUGE_HOST::events_record_stop() {
  recording_events_ = false;
  // Hands the list over and leaves an empty one behind.
  return std::exchange(events_, {});
}

void GAUGE_HOST::event_send(uint32_t id, uint32_t value, bool by_module) {
  // Noted before it is answered, so the record holds the event whether or not any token changes
  // because of it.
  if (recording_events_) events_.push_back({.id = id, .value = value, .by_module = by_module});
  panel_event_answer(tokens_, id, value);
}

// Calls a mouse routine of the module with its gauge bound. The click record lives on the stack,
// so it is valid only during the call.
int32_t GAUGE_HOST::mouse_call(GAUGE_INSTANCE& gauge, MOUSE_FUNCTION function, int32_t x,
                               int32_t y, uint32_t flags) {
  gauge_instance_bind(gauge);
  MOUSE_CLICK click{.x = x, .y = y, .gauge = gauge.header};
  int32_t result = function(&click, flags);
  // Taken right after the routine returns, so a request it left in the GPS records is dealt with
  // before the caller goes on.
  gps_records_take_request(*gps_);
  return result;
}

// Returns 1 when a window was switched and 0 when none has that id. Windows without a numeric
// ident never match, and if two share an id only the first is switched.
int32_t GAUGE_HOST::panel_services_window_toggle(uint32_t window_id) {
  for (PANEL_WINDOW& window : windows_)
    if (window.id == window_id) {
      window.visible = !window.visible;
      // Raised because a window appearing or going changes what the panel shows, even if no gauge
      // changed.
      ++layout_revision_;
      return 1;
    }
  return 0;
}

void GAUGE_HOST::panel_services_key_event(uint32_t event_id, uint32_t value) {
  // Marked as the module's own, which sets it apart in the recorded events.
  event_send(event_id, value, true);
}

void* GAUGE_HOST::panel_services_named_variable(const char* name) {
  // Searches the same table the constructor published the GPS records in.
  return named_variables_find(named_, name);
}

// Reads the live tokens, so the effect of an event answered earlier in the same frame is already
// visible.
void GAUGE_HOST::panel_services_lookup(MODULE_VAR& var) { token_store_fill(tokens_, var); }
