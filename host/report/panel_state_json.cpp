/*
 * Turns a running panel into JSON, either whole (report_state_json) or one gauge at a time
 * (report_gauge_json). Both go through gauge_json, which walks the gauge's element tree and mouse
 * areas and asks state_json for what each element last showed, so a gauge reads alike in both,
 * except that the whole report adds its "module". The host is only read, so the values are those
 * its last frame left. Keys come out in the order they are written here, since JSON is the ordered
 * kind.
 */
#include "host/report/panel_state_json.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "host/core/cp1252_text.h"
#include "host/core/element_tree.h"
#include "host/core/failures.h"
#include "host/core/mouse_areas.h"
#include "host/report/flight_page.h"

namespace {

using JSON = nlohmann::ordered_json;

// JSON has no way to write NaN or infinity, so they become null, which a reader can tell from a
// real 0.
JSON number_json(double v) { return std::isfinite(v) ? JSON(v) : JSON(nullptr); }

// Token 0 stands for none and is skipped, so an element that reads no token gives [].
JSON tokens_json(const ELEMENT_HEADER& element) {
  JSON tokens = JSON::array();
  element_vars_each(element, [&](const char* axis, const MODULE_VAR& var) {
    if (var.token) tokens.push_back({{"axis", axis}, {"token", var.token}});
  });
  return tokens;
}

// Two keys are common to all kinds and the case adds the rest; a kind without a case keeps just
// those two.
JSON state_json(const ELEMENT_HEADER& element, const ELEMENT_STATE& s, BITMAP_LIBRARY& bitmaps) {
  JSON state = {{"visible", s.visible}, {"failure_action", failure_action_name(s.action)}};
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: {
      // fmod keeps the sign of the angle, so a negative remainder gets a turn added: -30 gives
      // 330, and 725 gives 5. "angle" keeps the full 725.
      double shown = std::fmod(s.angle, 360.0);
      state["value"] = number_json(s.inputs[0]);
      state["angle"] = number_json(s.angle);
      state["direction"] = number_json(shown < 0 ? shown + 360 : shown);
      break;
    }
    case ELEMENT_TYPE_ICON:
      state["value"] = number_json(s.inputs[0]);
      state["frame"] = s.frame;
      // Frames are consecutive bitmaps: id 40 at frame 2 is bitmap 42. A negative frame has no
      // bitmap, hence null.
      state["bitmap"] = s.frame >= 0 ? JSON(element.bitmap_id + s.frame) : JSON(nullptr);
      break;
    case ELEMENT_TYPE_STRING:
      state["value"] = number_json(s.inputs[0]);
      state["text"] = text_cp1252_to_utf8(s.text);
      break;
    case ELEMENT_TYPE_SLIDER:
      state["values"] = {number_json(s.inputs[0]), number_json(s.inputs[1])};
      state["offset"] = {number_json(s.x), number_json(s.y)};
      break;
    case ELEMENT_TYPE_MOVING_IMAGE: {
      state["values"] = {number_json(s.inputs[0]), number_json(s.inputs[1])};
      state["fraction"] = {number_json(s.x), number_json(s.y)};
      // The window is the bitmap after the strip, and the offset is a fraction of their difference
      // in size: strip 300 wide, window 100, fraction 0.25 gives -50. A strip smaller than its
      // window has no travel. If either size is unknown, "offset" is left out.
      auto strip = bitmaps.size(element.bitmap_id), window = bitmaps.size(element.bitmap_id + 1);
      if (strip && window)
        state["offset"] = {number_json(-s.x * std::max(0, strip->width - window->width)),
                           number_json(-s.y * std::max(0, strip->height - window->height))};
      break;
    }
    case ELEMENT_TYPE_SPRITE:
      state["values"] = {number_json(s.inputs[0]), number_json(s.inputs[1]), number_json(s.inputs[2])};
      state["offset"] = {number_json(s.x), number_json(s.y)};
      state["rotation"] = number_json(s.rotation);
      break;
  }
  return state;
}

// A gauge on a hidden window runs no frame, so what it last showed is not
// what the panel shows now: its states are given as null, and "shown" says
// why.
JSON gauge_json(const GAUGE_INSTANCE& gauge, size_t index, int window, bool shown, BITMAP_LIBRARY& bitmaps) {
  JSON elements = JSON::array();
  // states runs parallel to tree.nodes: states[i] is what nodes[i] last showed, so the two must
  // keep the same order.
  for (size_t i = 0; i < gauge.tree.nodes.size(); ++i) {
    const ELEMENT_NODE& node = gauge.tree.nodes[i];
    const ELEMENT_HEADER& e = *node.element;
    JSON element = {{"index", i},
                    {"parent", node.parent},
                    {"depth", node.depth},
                    {"kind", element_kind_name(e.kind)},
                    {"bitmap", e.kind == ELEMENT_TYPE_STRING ? JSON(nullptr) : JSON(e.bitmap_id)},
                    {"position", {e.position.x, e.position.y}},
                    {"offset", {e.offset.x, e.offset.y}},
                    {"flags", e.image_flags},
                    {"tokens", tokens_json(e)}};
    JSON failures = JSON::array();
    // The list ends at the first key of 0; the cap bounds the walk if there is none. A null list
    // gives [].
    for (int f = 0; e.failures && f < FAILURE_LIST_MAX_ENTRIES && e.failures[f].key; ++f)
      failures.push_back({{"key", e.failures[f].key}, {"action", failure_action_name(e.failures[f].action)}});
    element["failures"] = failures;
    // A gauge that has not been updated yet has nothing to show either, so it gets null like one
    // on a hidden window.
    element["state"] = shown && gauge.updated ? state_json(e, gauge.states[i], bitmaps) : JSON(nullptr);
    elements.push_back(element);
  }
  JSON areas = JSON::array();
  for (const MOUSE_AREA& area : gauge.areas.areas) {
    const MOUSERECT& r = *area.rect;
    JSON a = {{"entry", area.entry},
              {"type", mouse_area_type_name(r.type)},
              {"parent", area.parent},
              {"box", {r.x, r.y, r.width, r.height}},
              {"at", {area.x, area.y, area.width, area.height}}};
    if (r.type == MOUSE_RECT_USER) {
      // A tooltip record keeps its argument count in event_id, which in a child area is an event.
      // The text is read for at most 4096 bytes, so a missing terminator cannot run on; null gives
      // "".
      const char* text = r.action.tooltip_text;
      a["tooltip"] = {{"arguments", r.event_id},
                      {"text", text_cp1252_to_utf8(text ? std::string(text, strnlen(text, 4096)) : "")}};
    } else {
      a["cursor"] = mouse_cursor_name(r.cursor);
      a["help_id"] = r.help_id;
      if (r.type == MOUSE_RECT_CHILD) {
        a["mouse_flags"] = r.mouse_flags;
        a["event"] = r.event_id ? JSON(r.event_id) : JSON(nullptr);
        a["mouse_function"] = r.action.function != nullptr;
      }
    }
    areas.push_back(a);
  }
  return {{"index", index},
          {"name", gauge.name},
          {"window", window},
          {"shown", shown && gauge.updated},
          {"x", gauge.x},
          {"y", gauge.y},
          {"width", gauge.width},
          {"height", gauge.height},
          {"x_adjust", gauge.x_adjust},
          {"y_adjust", gauge.y_adjust},
          {"background", {gauge.design_width, gauge.design_height}},
          {"elements", elements},
          {"mouse_areas", areas}};
}

}  // namespace

void report_state_json(std::ostream& out, const PANEL_HOST& host, const STATE_MODULES& modules,
                       const std::string& panel) {
  JSON windows = JSON::array(), gauges = JSON::array();
  // -1 marks a gauge on no window. If several windows list a gauge the last one wins, as in
  // report_gauge_json.
  std::vector<int> window_of(host.gauges().size(), -1);
  for (size_t w = 0; w < host.windows().size(); ++w) {
    const PANEL_WINDOW& window = host.windows()[w];
    for (size_t g : window.gauges) window_of[g] = static_cast<int>(w);
    windows.push_back({{"number", window.number},
                       {"ident", window.ident},
                       {"x", window.x},
                       {"y", window.y},
                       {"width", window.width},
                       {"height", window.height},
                       {"visible", window.visible},
                       {"gauges", window.gauges}});
  }
  for (size_t g = 0; g < host.gauges().size(); ++g) {
    // The test for -1 has to come first, as the number is then used as an index into the windows.
    JSON gauge = gauge_json(*host.gauges()[g], g, window_of[g],
                            window_of[g] >= 0 && host.windows()[window_of[g]].visible, modules.bitmaps_of(g));
    // An index past the loaded modules means the gauge has no module to name: null.
    size_t module = modules.module_of(g);
    gauge["module"] = module < modules.modules.size() ? JSON(modules.modules[module].name) : JSON(nullptr);
    gauges.push_back(std::move(gauge));
  }
  JSON loaded = modules_json(modules.modules);
  // Sorted by number, so the same tokens print in the same order however the store holds them.
  std::map<uint32_t, double> set(host.tokens().values.begin(), host.tokens().values.end());
  JSON tokens = JSON::object();
  for (auto [token, value] : set) tokens[std::to_string(token)] = number_json(value);
  JSON failed = JSON::array();
  for (uint32_t key : host.failures()) failed.push_back(key);
  JSON root = {{"module", host.module_path()},
               {"modules", loaded},
               {"panel", panel},
               {"scale", host.scale()},
               {"frames", host.frames()},
               {"screen", {host.screen_width(), host.screen_height()}},
               {"tokens", tokens},
               {"failures", failed},
               {"windows", windows},
               {"gauges", gauges}};
  // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
  out << root.dump(2, ' ', false, JSON::error_handler_t::replace) << "\n";
}

// `gauge` must be a valid index into host.gauges(); it is not checked here.
std::string report_gauge_json(const PANEL_HOST& host, size_t gauge, BITMAP_LIBRARY& bitmaps) {
  int window = -1;
  for (size_t w = 0; w < host.windows().size(); ++w)
    for (size_t g : host.windows()[w].gauges)
      if (g == gauge) window = static_cast<int>(w);
  bool shown = window >= 0 && host.windows()[static_cast<size_t>(window)].visible;
  return gauge_json(*host.gauges()[gauge], gauge, window, shown, bitmaps).dump(-1, ' ', false, JSON::error_handler_t::replace);
}
