/*
 * Puts a finished press record into words, as lines of text (press_text_write, press_text) or as
 * data (press_json). Both take the area, calls, events and changes from the same helpers, so a
 * line is worded alike in either. The text stops early when the press met no window or no gauge,
 * while the JSON has the same keys for any press. Everything comes from the record, so no host is
 * needed.
 */
#include "host/report/press_description.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "host/core/cp1252_text.h"
#include "host/core/hex_text.h"
#include "host/core/mouse_areas.h"
#include "model/token_names.h"

namespace {

// "ALTIMETER_SETTING" as people say it: "altimeter setting".
std::string token_spoken(const TOKEN_NAME& name) {
  std::string text = name.name;
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : text) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Lower-casing also reaches the radio names, so one at the start of the text is put back in
  // capitals. Both spellings are four characters, so the rest stays in place.
  for (const char* radio : {"vor1", "vor2"})
    if (text.compare(0, 4, radio) == 0) text.replace(0, 4, radio == std::string("vor1") ? "VOR1" : "VOR2");
  return text;
}

// In the token's unit; a code (0/1, 0-3) has none.
std::string token_value_text(const TOKEN_NAME& name, double raw) {
  char text[32];
  // With 16 raw to the unit, 481.92 reads "30.12". %.6g keeps six significant digits and drops
  // trailing zeros.
  std::snprintf(text, sizeof text, "%.6g", raw / name.raw_per_unit);
  return text;
}

// A token without a known name is given by number with its raw values, since there is no unit to
// convert to.
std::string token_change_text(const TOKEN_CHANGE& change) {
  const TOKEN_NAME* name = token_name_of(change.token);
  if (!name) {
    char text[96];
    std::snprintf(text, sizeof text, "token %u %.6g \u2192 %.6g", change.token, change.from, change.to);
    return text;
  }
  // A unit that starts with a digit, such as "0/1", lists the codes and is not a unit, so it is
  // not printed after the value.
  bool code = std::isdigit(static_cast<unsigned char>(name->unit[0]));
  return token_spoken(*name) + " " + token_value_text(*name, change.from) + " \u2192 " +
         token_value_text(*name, change.to) + (code ? "" : std::string(" ") + name->unit);
}

// Consecutive repeats of one text become one line with a count, as a held
// button repeats its call: "... (20 times)".
std::vector<std::string> lines_counted(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (size_t i = 0; i < texts.size();) {
    // j starts on i itself, so it moves at least one step and the outer loop ends. Only neighbours
    // are joined: A, A, B, A gives "A (2 times)", "B", "A".
    size_t j = i;
    while (j < texts.size() && texts[j] == texts[i]) ++j;
    out.push_back(j - i > 1 ? texts[i] + " (" + std::to_string(j - i) + " times)" : texts[i]);
    i = j;
  }
  return out;
}

// "child, entry 2 (0, 0, 300, 230)".
std::string area_text(const PRESS_AREA& area) {
  return std::string(mouse_area_type_name(area.type)) + ", entry " + std::to_string(area.entry) + " (" +
         std::to_string(area.x) + ", " + std::to_string(area.y) + ", " + std::to_string(area.width) + ", " +
         std::to_string(area.height) + ")";
}

// Repeats of a held button: one line for each run of the same call,
// "at 0 ms to 1900 ms: click 20, 30, flags 0x20000000, returned 1 (20 times)".
std::vector<std::string> mouse_call_lines(const std::vector<MOUSE_CALL>& calls) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < calls.size();) {
    const MOUSE_CALL& call = calls[i];
    size_t j = i + 1;
    // at_ms is left out of the comparison: it differs between the repeats of a held button, and
    // comparing it would break up the run that the line's time span describes.
    while (j < calls.size() && calls[j].x == call.x && calls[j].y == call.y && calls[j].flags == call.flags &&
           calls[j].result == call.result)
      ++j;
    std::string line = "at " + std::to_string(call.at_ms) + " ms";
    if (j - i > 1) line += " to " + std::to_string(calls[j - 1].at_ms) + " ms";
    line += ": click " + std::to_string(call.x) + ", " + std::to_string(call.y) + ", flags " + hex_text(call.flags) +
            ", returned " + std::to_string(call.result);
    if (j - i > 1) line += " (" + std::to_string(j - i) + " times)";
    lines.push_back(line);
    i = j;
  }
  return lines;
}

// Calls are compared by their text, so two that read the same count as repeats.
std::vector<std::string> host_call_lines(const PRESS_RECORD& press) {
  std::vector<std::string> calls;
  for (const HOST_CALL& call : press.host_calls) calls.push_back(host_call_text(call));
  return lines_counted(calls);
}

// Folded by text in the same way as the host calls.
std::vector<std::string> event_lines(const PRESS_RECORD& press) {
  std::vector<std::string> events;
  for (const EVENT_SENT& event : press.events) events.push_back(event_sent_text(event));
  return lines_counted(events);
}

// Changes are not folded: each keeps its own line, in the record's order.
std::vector<std::string> change_lines(const PRESS_RECORD& press) {
  std::vector<std::string> lines;
  for (const TOKEN_CHANGE& change : press.changes) lines.push_back(token_change_text(change));
  return lines;
}

}  // namespace

// Each early return ends the description, so for a press that met no gauge the calls, events and
// changes are not printed.
void press_text_write(std::ostream& out, const PRESS_RECORD& press) {
  out << "press at " << press.x << ", " << press.y;
  // A held time of 0 is a plain click and is not mentioned.
  if (press.held_ms) out << ", held " << press.held_ms << " ms";
  out << "\n";
  if (!press.on_window) {
    out << "window: none\n";
    return;
  }
  out << "window: " << press.window_number << " (" << press.window_ident << ")\n";
  if (!press.on_gauge) {
    out << "gauge: none\n";
    return;
  }
  char where[64];
  std::snprintf(where, sizeof where, "%.1f, %.1f", press.design_x, press.design_y);
  out << "gauge: \"" << press.gauge << "\", at " << where << " on its background\n";
  out << "area: " << (press.area ? area_text(*press.area) : "none") << "\n";
  out << "cursor: " << mouse_cursor_name(press.cursor) << "\n";
  out << "help id: " << (press.help_id ? hex_text(press.help_id) : "none") << "\n";
  // has_tooltip decides, not the text: an empty tooltip prints as "" in quotes, no tooltip as
  // none.
  out << "tooltip: " << (press.has_tooltip ? "\"" + text_cp1252_to_utf8(press.tooltip) + "\"" : "none") << "\n";
  for (const std::string& line : mouse_call_lines(press.mouse_calls)) out << "mouse function " << line << "\n";
  std::vector<std::string> calls = host_call_lines(press), events = event_lines(press), changes = change_lines(press);
  out << "host calls:" << (calls.empty() ? " none" : "") << "\n";
  for (const std::string& line : calls) out << "  " << line << "\n";
  out << "events sent:" << (events.empty() ? " none" : "") << "\n";
  for (const std::string& line : events) out << "  " << line << "\n";
  out << "changed:" << (changes.empty() ? " nothing" : "") << "\n";
  for (const std::string& line : changes) out << "  " << line << "\n";
  // Only windows in the record's change list get a line; with no change there is no heading and no
  // "none".
  for (const WINDOW_CHANGE& window : press.windows)
    out << "window " << window.number << " (" << window.ident << "): " << (window.shown ? "shown" : "hidden") << "\n";
}

std::string press_text(const PRESS_RECORD& press) {
  std::ostringstream text;
  press_text_write(text, press);
  return text.str();
}

// Window and gauge are copied without testing on_window or on_gauge, so the "" for none has to be
// in the record already. The held time is not among the keys. nlohmann::json sorts its keys, so
// the order written here is not the order printed.
nlohmann::json press_json(const PRESS_RECORD& press) {
  using JSON = nlohmann::json;
  JSON windows = JSON::array();
  for (const WINDOW_CHANGE& window : press.windows) windows.push_back(window.ident + (window.shown ? " shown" : " hidden"));
  return {{"x", press.x},
          {"y", press.y},
          {"window", press.window_ident},
          {"gauge", press.gauge},
          {"design", {press.design_x, press.design_y}},
          {"area", press.area ? area_text(*press.area) : ""},
          {"cursor", mouse_cursor_name(press.cursor)},
          {"help_id", press.help_id},
          {"help_id_hex", press.help_id ? JSON(hex_text(press.help_id)) : JSON(nullptr)},
          {"tooltip", press.has_tooltip ? JSON(text_cp1252_to_utf8(press.tooltip)) : JSON(nullptr)},
          {"mouse_calls", mouse_call_lines(press.mouse_calls)},
          {"host_calls", host_call_lines(press)},
          {"events", event_lines(press)},
          {"changes", change_lines(press)},
          {"windows", windows}};
}
