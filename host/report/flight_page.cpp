/*
 * Turns a finished flight into one JSON value, and that value into the HTML page that plays it.
 * flight_page_data gathers the settings, presses, events and sheet names; flight_page_html then
 * works from that JSON and a template compiled into the program. Names and descriptions are
 * escaped before they reach page_fill, which puts its texts in as they are. The page embeds the
 * whole value, so it must be built while the data still holds "replay".
 */
#include "host/report/flight_page.h"

#include <map>
#include <stdexcept>
#include <string_view>

#include "host/core/build_version.h"
#include "host/report/page_files.h"
#include "host/report/press_description.h"

extern const std::span<const PAGE_FILE> REPLAY_PAGE_FILES;

namespace {

const char* event_kind_name(FLIGHT_EVENT_KIND kind) {
  switch (kind) {
    case FLIGHT_EVENT_KIND::SETTING: return "setting";
    case FLIGHT_EVENT_KIND::FAILURE: return "failure";
    case FLIGHT_EVENT_KIND::REPAIR: return "repair";
    case FLIGHT_EVENT_KIND::PRESS: return "press";
    case FLIGHT_EVENT_KIND::NOTE: return "note";
  }
  return "event";
}

// Text that may sit inside a <script> element: JSON itself, with every
// "<" written as an escape so nothing in it can close the element.
std::string script_safe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

// Works character by character, so an ampersand it has just written is not escaped again. The
// single quote passes unchanged: attributes that take the result must use double quotes.
std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A file of the page's, as the build compiled it in.
std::string_view page_file(const char* path) {
  const PAGE_FILE* file = page_file_find(REPLAY_PAGE_FILES, path);
  // A missing file is a mistake in the build, not in the user's input, hence logic_error.
  if (!file) throw std::logic_error(std::string("the replay page has no ") + path);
  return file->content;
}

// The template with each @NAME@ replaced by its text, in one pass, so no
// text put in is read for names again.
std::string page_fill(std::string_view page, const std::map<std::string, std::string>& texts) {
  std::string out;
  for (size_t at = 0; at < page.size();) {
    size_t open = page.find('@', at);
    size_t close = open == std::string_view::npos ? open : page.find('@', open + 1);
    // With no "@" left, or one without a partner, the rest of the page is copied as it stands.
    if (close == std::string_view::npos) {
      out += page.substr(at);
      break;
    }
    auto text = texts.find(std::string(page.substr(open + 1, close - open - 1)));
    // An unknown name gives up just its opening "@", since the closing one may open a real name:
    // in "a@b @TITLE@" the first pair holds "b ", so "a@" is copied and the search goes on from
    // "b", finding TITLE next.
    if (text == texts.end()) {
      out += page.substr(at, open + 1 - at);
      at = open + 1;
      continue;
    }
    out += page.substr(at, open - at);
    out += text->second;
    at = close + 1;
  }
  return out;
}

// "Modules: OTHER_GAUGES (linux64) gauges/OTHER_GAUGES.so, ... · gaugehost 1.0.0 (commit ...)".
std::string modules_line(const nlohmann::json& data) {
  // The result is markup that page_fill inserts unescaped, so the values are escaped here. Without
  // modules the whole line goes, the gaugehost version with it.
  if (!data.contains("modules") || !data["modules"].is_array() || data["modules"].empty()) return "";
  std::string line = data["modules"].size() == 1 ? "Module: " : "Modules: ";
  bool first = true;
  for (const auto& module : data["modules"]) {
    line += (first ? "" : "; ") + html_escape(module.value("name", std::string())) + " (" +
            html_escape(module.value("build", std::string())) + ") <code>" +
            html_escape(module.value("path", std::string())) + "</code>";
    first = false;
  }
  if (data.contains("gaugehost") && data["gaugehost"].is_string())
    line += " \xC2\xB7 gaugehost " + html_escape(data["gaugehost"].get<std::string>());
  return "<p class=\"modules\">" + line + "</p>";
}

}  // namespace

std::string flight_page_replay_script() {
  // The newline keeps the second script's first line from joining the first script's last, which
  // could be a comment.
  return std::string(page_file("/panel_common.js")) + "\n" + std::string(page_file("/replay_player.js"));
}

nlohmann::json flight_press_json(const FLIGHT_PRESS_RECORD& p) {
  nlohmann::json press = press_json(p.press);
  // Milliseconds become seconds, while the hold stays in milliseconds: a press from 1500 to 1750
  // gives 1.5, 1.75 and 250.
  press["t"] = p.at_ms / 1000.0;
  press["until"] = p.until_ms / 1000.0;
  press["hold_ms"] = p.until_ms - p.at_ms;
  press["note"] = p.note;
  press["source"] = p.source;
  return press;
}

nlohmann::json flight_page_data(const FLIGHT_PAGE& page) {
  using JSON = nlohmann::json;
  JSON data = {{"title", page.title},
               {"description", page.description},
               {"scenario", page.scenario_source},
               {"panel", page.panel_source},
               {"module", page.module},
               {"modules", modules_json(page.modules)},
               {"gaugehost", build_version_text()},
               {"width", page.width},
               {"height", page.height},
               {"fps", page.fps},
               {"ticks_per_second", page.ticks_per_second},
               {"duration", page.duration},
               {"hotspots", page.hotspots},
               {"frames", page.frames},
               {"frame_count", page.frame_count},
               {"replay", {{"key_every", page.key_every}, {"changes", page.changes}}}};
  JSON presses = JSON::array();
  if (page.presses)
    for (const FLIGHT_PRESS_RECORD& p : *page.presses) presses.push_back(flight_press_json(p));
  data["presses"] = presses;
  JSON events = JSON::array();
  if (page.events)
    for (const FLIGHT_EVENT& e : *page.events) {
      JSON event = {{"t", e.at_ms / 1000.0}, {"kind", event_kind_name(e.kind)}, {"text", e.text}, {"source", e.source}};
      // A negative value means no press goes with the event; the key is then left out.
      if (e.press >= 0) event["press"] = e.press;
      events.push_back(event);
    }
  data["events"] = events;
  JSON sheets = JSON::array();
  for (const auto& [gauge, file] : page.sheets) sheets.push_back({{"gauge", gauge}, {"file", file}});
  data["contact_sheets"] = sheets;
  return data;
}

std::string flight_page_html(const nlohmann::json& data) {
  std::string sheets;
  // "contact_sheets" must be present, as operator[] on a const value does not check for a missing
  // key; the title, description and sizes below have defaults instead.
  for (const auto& sheet : data["contact_sheets"]) {
    std::string file = html_escape(sheet["file"].get<std::string>());
    std::string gauge = html_escape(sheet["gauge"].get<std::string>());
    sheets += (sheets.empty() ? "" : "\n") + ("<a href=\"" + file + "\">" + gauge + "<img src=\"" + file +
                                              "\" alt=\"" + gauge + " through the flight\" loading=\"lazy\"></a>");
  }
  // SHEETS, MODULES, STYLE and SCRIPT go in as ready markup or code. The dump replaces invalid
  // UTF-8 instead of throwing, so a stray byte in a text does not stop the page.
  return page_fill(page_file("/replay.html"),
                   {{"TITLE", html_escape(data.value("title", std::string("gaugehost flight")))},
                    {"DESCRIPTION", html_escape(data.value("description", std::string()))},
                    {"MODULES", modules_line(data)},
                    {"WIDTH", std::to_string(data.value("width", 0))},
                    {"HEIGHT", std::to_string(data.value("height", 0))},
                    {"SHEETS", sheets},
                    {"FLIGHT", script_safe(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))},
                    {"STYLE", std::string(page_file("/replay.css"))},
                    {"SCRIPT", std::string(page_file("/replay_page.js"))}});
}

nlohmann::json modules_json(const std::vector<LOADED_MODULE>& modules) {
  nlohmann::json list = nlohmann::json::array();
  for (const LOADED_MODULE& module : modules)
    list.push_back({{"name", module.name}, {"path", module.path}, {"build", module.build}});
  return list;
}
