/*
 * Writes three reports: a module's records as a listing, a press as text, and a panel's state as
 * JSON. report_module works from the module's own records, with element_text and
 * report_mouse_areas wording each entry. report_press gets the host as the press left it, plus the
 * window visibility and tokens saved beforehand, and finds what changed by comparing the two. The
 * JSON reports read the host's gauges after a frame; gauge_json builds each gauge and state_json
 * each element's state.
 */
#include "host/report/reports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "host/core/element_tree.h"
#include "host/core/failures.h"
#include "host/core/mouse_areas.h"
#include "host/core/tooltip_format.h"
#include "host/report/flight_page.h"
#include "host/sim/flight_player.h"
#include "model/token_names.h"

namespace {

// %llX needs an unsigned long long, which uint64_t is not on every platform, hence the cast. The
// longest result, "0x" and 16 digits, fits the buffer with room to spare.
std::string hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// %g gives six significant digits and no trailing zeros: 0.5 stays "0.5", 1234567 becomes
// "1.23457e+06".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Token 0 means the variable reads none.
std::string token_text(const MODULE_VAR& var) {
  return var.token ? "token " + std::to_string(var.token) : "no token";
}

// Callers pass the callback pointer itself, which converts to true when it is set. A result reads
// "x: token 12, callback, scale 0.5".
std::string axis_text(const char* axis, const MODULE_VAR& var, bool callback, double scale) {
  std::string text = std::string(axis) + ": " + token_text(var);
  if (callback) text += ", callback";
  return text + ", scale " + number(scale);
}

// Builds the line in three parts: kind, bitmap and position for all elements, then what the kind
// adds, then flags and failures. A string element has no bitmap number, so none is printed.
std::string element_text(const ELEMENT_HEADER& element) {
  std::string text = element_kind_name(element.kind);
  if (element.kind != ELEMENT_TYPE_STRING) text += " " + std::to_string(element.bitmap_id);
  text += " at (" + std::to_string(element.position.x) + ", " + std::to_string(element.position.y) + ")";
  // The header is the start of a larger record whose type depends on the kind. Each cast is valid
  // only under its own case; a cast under the wrong one would read fields that are not there.
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: {
      const auto& e = reinterpret_cast<const ELEMENT_NEEDLE&>(element);
      text += ", pivot in bitmap (" + std::to_string(element.offset.x) + ", " +
              std::to_string(element.offset.y) + "); " + token_text(e.source);
      if (e.callback) text += ", callback";
      text += ", " + std::to_string(e.calibration_points) + " calibration points";
      // A limit of 0 is taken as no limit and left out.
      if (e.max_degrees_per_tick) text += ", at most " + std::to_string(e.max_degrees_per_tick) + " degrees per tick";
      break;
    }
    case ELEMENT_TYPE_STRING: {
      const auto& e = reinterpret_cast<const ELEMENT_STRING&>(element);
      // The face name sits in a fixed array that it may fill to the last byte without a
      // terminator, so the length is bounded by the array's size.
      std::string face(e.font_face, strnlen(e.font_face, sizeof e.font_face));
      text += ", box " + std::to_string(e.box_width) + " x " + std::to_string(e.box_height) + "; " +
              token_text(e.source[0]) + ", " + token_text(e.source[1]) + ", " + token_text(e.source[2]) +
              "; \"" + face + "\" " + std::to_string(e.font_weight) + ", " +
              std::to_string(e.characters) + " characters, draw-text flags " + hex(e.draw_text_flags);
      if (e.callback) text += ", callback";
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      const auto& e = reinterpret_cast<const ELEMENT_SLIDER&>(element);
      // Each axis has its own source, callback and scale, so one may read a token while the other
      // reads none.
      text += "; " + axis_text("x", e.source_x, e.callback_x, e.scale_x) + "; " +
              axis_text("y", e.source_y, e.callback_y, e.scale_y);
      break;
    }
    case ELEMENT_TYPE_ICON: {
      const auto& e = reinterpret_cast<const ELEMENT_ICON&>(element);
      text += "; " + token_text(e.source) + (e.callback ? ", callback" : "") + ", " +
              std::to_string(e.frames) + " frames, switch type " + std::to_string(e.switch_type);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      const auto& e = reinterpret_cast<const ELEMENT_MOVING_IMAGE&>(element);
      // The mask is the bitmap after the element's own: id 40 has mask 41. The two numbers after
      // each token are that axis's range.
      text += ", mask " + std::to_string(element.bitmap_id + 1) + "; x: " + token_text(e.source_x) +
              (e.callback_x ? ", callback" : "") + ", " + number(e.min_x) + " to " + number(e.max_x) +
              "; y: " + token_text(e.source_y) + (e.callback_y ? ", callback" : "") + ", " +
              number(e.min_y) + " to " + number(e.max_y);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      const auto& e = reinterpret_cast<const ELEMENT_SPRITE&>(element);
      // The header's offset means the texture's centre here, where for a needle it is the pivot in
      // the bitmap.
      text += ", mask " + std::to_string(element.bitmap_id + 1) + ", texture centre at (" +
              std::to_string(element.offset.x) + ", " + std::to_string(element.offset.y) +
              "), texture scale " + number(e.texture_scale_x) + " x " + number(e.texture_scale_y) + "; " +
              axis_text("x", e.source_x, e.callback_x, e.scale_x) + "; " +
              axis_text("y", e.source_y, e.callback_y, e.scale_y) + "; " +
              axis_text("rotation", e.source_rotation, e.callback_rotation, e.scale_rotation);
      break;
    }
  }
  // Placed after the switch, so that a kind without a case still gets its flags and failures.
  text += "; flags " + hex(element.image_flags);
  if (element.failures) {
    text += "; failures";
    // Stops at the first key of 0 or at the cap, whichever comes first. The comma goes before
    // every entry but the first: "; failures key 3 ..., key 7 ...".
    for (int i = 0; i < FAILURE_LIST_MAX_ENTRIES && element.failures[i].key; ++i)
      text += std::string(i ? "," : "") + " key " + std::to_string(element.failures[i].key) + " " +
              failure_action_name(element.failures[i].action);
  }
  return text;
}

// Prints the module's raw list in its own order. The list is flat: a parent entry opens a level,
// an end-parent entry closes it, and an end-of-list entry finishes it. A null list prints nothing,
// and MOUSE_LIST_MAX_ENTRIES bounds one that has no end.
void report_mouse_areas(std::ostream& out, const MOUSERECT* list) {
  int depth = 0;
  for (int entry = 0; list && entry < MOUSE_LIST_MAX_ENTRIES; ++entry) {
    const MOUSERECT& r = list[entry];
    // The level drops before the line is printed and rises after a parent's line, so both ends of
    // a group stand at the same indent with the children two spaces further in.
    if (r.type == MOUSE_RECT_END_PARENT) --depth;
    // An end-parent with no parent takes depth below 0. Without the max, the negative count would
    // turn into a huge size and the string constructor would throw.
    out << "    " << std::string(2 * std::max(depth, 0), ' ') << mouse_area_type_name(r.type);
    if (r.type == MOUSE_RECT_PARENT || r.type == MOUSE_RECT_CHILD)
      out << " (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    if (r.type == MOUSE_RECT_CHILD) out << " cursor " << mouse_cursor_name(r.cursor) << ", flags " << hex(r.mouse_flags);
    if (r.help_id) out << ", help id " << hex(r.help_id);
    // event_id is an event only in a child area; in a tooltip record it is the number of
    // arguments, printed below.
    if (r.type == MOUSE_RECT_CHILD && r.event_id) out << ", event " << hex(r.event_id);
    if (r.type == MOUSE_RECT_CHILD && r.action.function) out << ", mouse function";
    if (r.type == MOUSE_RECT_USER) {
      // Reading stops after 4096 bytes even without a terminator, and a null text prints as "".
      const char* text = r.action.tooltip_text;
      out << " with " << r.event_id << " arguments: \""
          << text_cp1252_to_utf8(text ? std::string(text, strnlen(text, 4096)) : "") << "\"";
    }
    out << "\n";
    if (r.type == MOUSE_RECT_PARENT) ++depth;
    // Returns only here, after its line is written, so the end-of-list entry shows in the listing.
    if (r.type == MOUSE_RECT_EOL) return;
  }
}

}  // namespace

// Writes as it goes: when an element fault throws, the heading and the gauges before the faulty
// one are already in `out`, so a caller that wants all or nothing must buffer.
void report_module(std::ostream& out, const MODULE_RECORDS& module, const std::string& build) {
  size_t count = module.gauges.size();
  out << module.path << ": " << build << " build, module id " << hex(module.module_id) << ", link version "
      << hex(module.version) << ", " << count << " gauges\n";
  for (size_t g = 0; g < count; ++g) {
    const GAUGEHDR& gauge = *module.gauges[g];
    // The fault list may be shorter than the gauge list, hence the size test before the index. An
    // element fault ends the report, ahead of the tree walk that would have to follow the faulty
    // records.
    if (g < module.element_faults.size() && !module.element_faults[g].empty())
      throw MODULE_ERROR(module.path + ": " + module.element_faults[g]);
    out << "\ngauge " << g << " " << gauge_display_name(gauge) << ": header version " << gauge.version
        << ", default width " << gauge.default_width << (gauge.callback ? ", gauge callback" : "") << "\n";
    out << "  elements:\n";
    ELEMENT_TREE tree = element_tree_walk(gauge);
    // [i] is the element's place in the walk, and its depth sets the indent: depth 2 puts four
    // more spaces after the first four.
    for (size_t i = 0; i < tree.nodes.size(); ++i)
      out << "    " << std::string(2 * tree.nodes[i].depth, ' ') << "[" << i << "] "
          << element_text(*tree.nodes[i].element) << "\n";
    out << "  mouse areas:\n";
    // A mouse fault is milder than an element fault: it is printed as a line and the areas are
    // still listed, since that walk has its own bounds.
    if (g < module.mouse_faults.size() && !module.mouse_faults[g].empty())
      out << "    " << module.mouse_faults[g] << "\n";
    report_mouse_areas(out, gauge.mouse_rects);
  }
}

namespace {

// "ALTIMETER_SETTING" as people say it: "altimeter setting".
std::string token_spoken(const TOKEN_NAME& name) {
  std::string text = name.name;
  // The cast to unsigned char keeps tolower within the values it is defined for.
  for (char& c : text) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Puts a leading "vor1" or "vor2" back in capitals after the lower-casing. The comparison goes
  // through std::string because comparing two char pointers would compare addresses.
  for (const char* radio : {"vor1", "vor2"})
    if (text.compare(0, 4, radio) == 0) text.replace(0, 4, radio == std::string("vor1") ? "VOR1" : "VOR2");
  return text;
}

// In the token's unit; a code (0/1, 0-3) has none.
std::string token_value_text(const TOKEN_NAME& name, double raw) {
  char text[32];
  // raw_per_unit is how many raw steps make one unit: at 16, a raw 478.72 prints as "29.92".
  std::snprintf(text, sizeof text, "%.6g", raw / name.raw_per_unit);
  return text;
}

// Without a name there is no scale or unit either, so the raw values are printed beside the
// token's number.
std::string token_change_text(uint32_t token, double from, double to) {
  const TOKEN_NAME* name = token_name_of(token);
  if (!name) {
    char text[96];
    std::snprintf(text, sizeof text, "token %u %.6g \u2192 %.6g", token, from, to);
    return text;
  }
  // The unit's first character tells codes from units: "0/1" starts with a digit and is dropped,
  // "inHg" is printed.
  bool code = std::isdigit(static_cast<unsigned char>(name->unit[0]));
  return token_spoken(*name) + " " + token_value_text(*name, from) + " \u2192 " + token_value_text(*name, to) +
         (code ? "" : std::string(" ") + name->unit);
}

}  // namespace

// `before` holds each window's visibility by index, and `tokens_before` the token values. Both
// must be copied before the press is carried out; taken later, they would match the host and the
// report would find no change. The host must still have the same windows in the same order.
void report_press(std::ostream& out, const PRESS_REPORT& press, const PANEL_HOST& host,
                  const std::vector<bool>& before, const TOKEN_STORE& tokens_before) {
  out << "press at " << press.x << ", " << press.y;
  if (press.held_ms) out << ", held " << press.held_ms << " ms";
  out << "\n";
  // No window ends the report here, and no gauge ends it below, so the calls and changes are
  // reported only for a press on a gauge.
  if (!press.window) {
    out << "window: none\n";
    return;
  }
  out << "window: " << press.window->number << " (" << press.window->ident << ")\n";
  if (!press.gauge) {
    out << "gauge: none\n";
    return;
  }
  char where[64];
  std::snprintf(where, sizeof where, "%.1f, %.1f", press.design_x, press.design_y);
  out << "gauge: " << gauge_display_name(*press.gauge->header) << ", at " << where << " on its background\n";
  // A press can land on a gauge without hitting any of its areas, so the pointer is tested before
  // the record behind it is read.
  if (press.area) {
    const MOUSERECT& r = *press.area->rect;
    out << "area: " << mouse_area_type_name(r.type) << ", entry " << press.area->entry << " ("
        << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")\n";
  } else {
    out << "area: none\n";
  }
  out << "cursor: " << mouse_cursor_name(press.cursor) << "\n";
  out << "help id: " << (press.help_id ? hex(press.help_id) : "none") << "\n";
  out << "tooltip: " << (press.has_tooltip ? "\"" + text_cp1252_to_utf8(press.tooltip) + "\"" : "none") << "\n";
  // Repeats of a held button: one line for each run of the same call.
  for (size_t i = 0; i < press.mouse_calls.size();) {
    const MOUSE_CALL& call = press.mouse_calls[i];
    size_t j = i + 1;
    // The time is not compared, as it differs from repeat to repeat. Calls at 0, 100 and 200 ms
    // with equal position, flags and result become one line, "at 0 ms to 200 ms ... (3 times)".
    while (j < press.mouse_calls.size() && press.mouse_calls[j].x == call.x && press.mouse_calls[j].y == call.y &&
           press.mouse_calls[j].flags == call.flags && press.mouse_calls[j].result == call.result)
      ++j;
    out << "mouse function at " << call.at_ms << " ms";
    if (j - i > 1) out << " to " << press.mouse_calls[j - 1].at_ms << " ms";
    out << ": click " << call.x << ", " << call.y << ", flags " << hex(call.flags) << ", returned " << call.result;
    if (j - i > 1) out << " (" << j - i << " times)";
    out << "\n";
    // Goes on from the first call that differed. j is at least i + 1, so the loop moves forward
    // each time.
    i = j;
  }
  std::vector<std::string> calls, events;
  for (const HOST_CALL& call : press.host_calls) calls.push_back(host_call_text(call));
  for (const EVENT_SENT& event : press.events) events.push_back(event_sent_text(event));
  out << "host calls:" << (calls.empty() ? " none" : "") << "\n";
  // Only repeats that follow one another are joined, so the lines keep the order of the calls.
  for (const std::string& line : lines_counted(calls)) out << "  " << line << "\n";
  out << "events sent:" << (events.empty() ? " none" : "") << "\n";
  for (const std::string& line : lines_counted(events)) out << "  " << line << "\n";
  // Takes the tokens of both stores, so that one present only before or only after the press is
  // compared too. The set gives each token once, in rising order.
  std::set<uint32_t> tokens;
  for (const auto& [token, value] : host.tokens().values) tokens.insert(token);
  for (const auto& [token, value] : tokens_before.values) tokens.insert(token);
  std::vector<std::string> changes;
  for (uint32_t token : tokens) {
    double from = token_store_get(tokens_before, token), to = token_store_get(host.tokens(), token);
    // Compares the bits, not the numbers: with !=, a NaN that stayed the same would count as a
    // change. In turn, going from 0 to -0 does count.
    if (std::memcmp(&from, &to, sizeof from) != 0) changes.push_back(token_change_text(token, from, to));
  }
  out << "changed:" << (changes.empty() ? " nothing" : "") << "\n";
  for (const std::string& line : changes) out << "  " << line << "\n";
  // Stops at the shorter of the two lists, so a window with no saved visibility is not reported.
  for (size_t i = 0; i < host.windows().size() && i < before.size(); ++i)
    if (host.windows()[i].visible != before[i])
      out << "window " << host.windows()[i].number << " (" << host.windows()[i].ident << "): "
          << (host.windows()[i].visible ? "shown" : "hidden") << "\n";
}

namespace {

using JSON = nlohmann::ordered_json;

// Non-finite values become null already in the JSON tree, not just when it is printed.
JSON number_json(double v) { return std::isfinite(v) ? JSON(v) : JSON(nullptr); }

// `axis` is the name element_vars_each gives the variable, which tells apart the tokens of an
// element that has several.
JSON tokens_json(const ELEMENT_HEADER& element) {
  JSON tokens = JSON::array();
  element_vars_each(element, [&](const char* axis, const MODULE_VAR& var) {
    if (var.token) tokens.push_back({{"axis", axis}, {"token", var.token}});
  });
  return tokens;
}

// `s` must be the state of this very element, as the kind decides what its inputs, x, y and frame
// mean. `bitmaps` is used for moving images alone.
JSON state_json(const ELEMENT_HEADER& element, const ELEMENT_STATE& s, BITMAP_LIBRARY& bitmaps) {
  JSON state = {{"visible", s.visible}, {"failure_action", failure_action_name(s.action)}};
  switch (element.kind) {
    case ELEMENT_TYPE_NEEDLE: {
      // Brings the angle to one turn for "direction": 370 gives 10, and -90 gives -90 from fmod,
      // then 270. A NaN angle stays NaN through this and ends as null.
      double shown = std::fmod(s.angle, 360.0);
      state["value"] = number_json(s.inputs[0]);
      state["angle"] = number_json(s.angle);
      state["direction"] = number_json(shown < 0 ? shown + 360 : shown);
      break;
    }
    case ELEMENT_TYPE_ICON:
      state["value"] = number_json(s.inputs[0]);
      state["frame"] = s.frame;
      // The frame counts from the element's own bitmap, so frame 0 is bitmap_id itself.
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
      // Turns the fraction into pixels, which needs both sizes. Strip 200 high, window 80 and
      // fraction 0.5 give -60: the strip moves up by half of the 120 it can travel. With a size
      // missing only "fraction" is given.
      auto strip = bitmaps.size(element.bitmap_id), window = bitmaps.size(element.bitmap_id + 1);
      if (strip && window)
        state["offset"] = {number_json(-s.x * std::max(0, strip->width - window->width)),
                           number_json(-s.y * std::max(0, strip->height - window->height))};
      break;
    }
    case ELEMENT_TYPE_SPRITE:
      state["values"] = {number_json(s.inputs[0]), number_json(s.inputs[1]), number_json(s.inputs[2])};
      state["offset"] = {number_json(s.x), number_json(s.y)};
      // Given as stored; unlike a needle's angle it is not brought to one turn.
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
  // The index finds both the node and its state, so gauge.states has to follow the order of the
  // tree.
  for (size_t i = 0; i < gauge.tree.nodes.size(); ++i) {
    const ELEMENT_NODE& node = gauge.tree.nodes[i];
    const ELEMENT_HEADER& e = *node.element;
    // nlohmann makes an object of a list whose items are all pairs starting with a string, and an
    // array of other lists: the outer braces give an object, {e.position.x, e.position.y} gives
    // [x, y].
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
    // A null list is caught by the loop's first test and leaves the array empty.
    for (int f = 0; e.failures && f < FAILURE_LIST_MAX_ENTRIES && e.failures[f].key; ++f)
      failures.push_back({{"key", e.failures[f].key}, {"action", failure_action_name(e.failures[f].action)}});
    element["failures"] = failures;
    // state_json runs only for a gauge that is shown and has had an update; otherwise its stored
    // state is not read.
    element["state"] = shown && gauge.updated ? state_json(e, gauge.states[i], bitmaps) : JSON(nullptr);
    elements.push_back(element);
  }
  JSON areas = JSON::array();
  for (const MOUSE_AREA& area : gauge.areas.areas) {
    const MOUSERECT& r = *area.rect;
    // "box" is the rectangle from the module's record, "at" the one the host keeps for the area.
    JSON a = {{"entry", area.entry},
              {"type", mouse_area_type_name(r.type)},
              {"parent", area.parent},
              {"box", {r.x, r.y, r.width, r.height}},
              {"at", {area.x, area.y, area.width, area.height}}};
    // The type decides how event_id and action are read: argument count and text for a tooltip,
    // event and function for a child area.
    if (r.type == MOUSE_RECT_USER) {
      const char* text = r.action.tooltip_text;
      a["tooltip"] = {{"arguments", r.event_id},
                      {"text", text_cp1252_to_utf8(text ? std::string(text, strnlen(text, 4096)) : "")}};
    } else {
      a["cursor"] = mouse_cursor_name(r.cursor);
      a["help_id"] = r.help_id;
      // Flags, event and function are given for child areas alone; an event of 0 means none and
      // becomes null.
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
  // Filled while the windows are written, and needed in full by the gauge loop after it. A gauge
  // that no window lists stays at -1 and counts as not shown.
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
    JSON gauge = gauge_json(*host.gauges()[g], g, window_of[g],
                            window_of[g] >= 0 && host.windows()[window_of[g]].visible, modules.bitmaps_of(g));
    // module_of may return an index past the end for a gauge without a module, which gives null.
    size_t module = modules.module_of(g);
    gauge["module"] = module < modules.modules.size() ? JSON(modules.modules[module].name) : JSON(nullptr);
    gauges.push_back(std::move(gauge));
  }
  JSON loaded = modules_json(modules.modules);
  // The map sorts by number, and the ordered JSON keeps that order although its keys are strings:
  // 9 comes before 10.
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
  // Two spaces of indent, with UTF-8 left unescaped. Invalid bytes in a name are replaced, so that
  // one bad string does not make dump throw and lose the report.
  out << root.dump(2, ' ', false, JSON::error_handler_t::replace) << "\n";
}

// The caller passes a valid gauge index and the bitmaps of that gauge's module. The window search
// does not stop at the first match, so it settles on the last, as window_of does above. An indent
// of -1 puts all of it on one line.
std::string report_gauge_json(const PANEL_HOST& host, size_t gauge, BITMAP_LIBRARY& bitmaps) {
  int window = -1;
  for (size_t w = 0; w < host.windows().size(); ++w)
    for (size_t g : host.windows()[w].gauges)
      if (g == gauge) window = static_cast<int>(w);
  bool shown = window >= 0 && host.windows()[static_cast<size_t>(window)].visible;
  return gauge_json(*host.gauges()[gauge], gauge, window, shown, bitmaps).dump(-1, ' ', false, JSON::error_handler_t::replace);
}
