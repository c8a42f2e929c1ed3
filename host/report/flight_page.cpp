#include "host/report/flight_page.h"

#include "host/core/build_version.h"
#include "host/report/press_description.h"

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

const char PAGE_STYLE[] = R"css(
body { background: #16181b; color: #ddd; font: 14px/1.4 "DejaVu Sans", sans-serif; margin: 16px; }
h1 { font-size: 20px; margin: 0 0 4px; } h2 { font-size: 15px; margin: 18px 0 6px; }
p.description { color: #aaa; max-width: 70em; margin: 0 0 12px; }
p.modules { color: #aaa; margin: 0 0 12px; }
#stage { position: relative; display: inline-block; line-height: 0; border: 1px solid #333; }
#stage canvas { display: block; image-rendering: pixelated; }
body.panel { margin: 0; } body.panel > :not(#stage) { display: none; }
body.panel #stage { border: 0; } body.panel #marker { visibility: hidden; }
#marker { position: absolute; width: 22px; height: 22px; margin: -12px 0 0 -12px; border: 2px solid #ff4; border-radius: 50%; display: none; pointer-events: none; box-shadow: 0 0 6px #ff4; }
#controls { margin: 8px 0; display: flex; gap: 10px; align-items: center; }
#slider { flex: 1; max-width: 900px; }
#clock { font-family: "DejaVu Sans Mono", monospace; min-width: 12em; }
button, select { background: #2a2d31; color: #ddd; border: 1px solid #444; padding: 3px 10px; }
#columns { display: flex; gap: 24px; align-items: flex-start; flex-wrap: wrap; }
#timeline { list-style: none; padding: 0; margin: 0; max-height: 420px; overflow-y: auto; min-width: 30em; }
#timeline li { padding: 2px 6px; cursor: pointer; border-left: 3px solid transparent; }
#timeline li.past { color: #eee; } #timeline li.future { color: #777; }
#timeline li.current { border-left-color: #ff4; background: #24272b; }
#timeline .time { font-family: "DejaVu Sans Mono", monospace; color: #9ab; margin-right: 8px; }
#timeline .note { color: #9cf; font-style: italic; } #timeline .failure { color: #f88; } #timeline .repair { color: #8f8; } #timeline .press { color: #ffd070; }
#press { min-width: 32em; max-width: 48em; }
#press table { border-collapse: collapse; } #press td { padding: 1px 8px 1px 0; vertical-align: top; }
#press td:first-child { color: #9ab; white-space: nowrap; }
#press code { font-family: "DejaVu Sans Mono", monospace; font-size: 12px; }
#sheets a { display: inline-block; margin: 0 12px 12px 0; color: #9cf; }
#sheets img { display: block; max-width: 360px; border: 1px solid #333; }
)css";

const char PAGE_SCRIPT[] = R"js(
"use strict";
const flight = JSON.parse(document.getElementById("flight").textContent);
const canvas = document.getElementById("frame"), slider = document.getElementById("slider");
const clock = document.getElementById("clock"), play = document.getElementById("play");
const speed = document.getElementById("speed"), marker = document.getElementById("marker");
const timeline = document.getElementById("timeline"), pressBox = document.getElementById("press");
const count = flight.frame_count;
const cache = new Map();
let index = 0, playing = false, startWall = 0, startIndex = 0;

// Settled by the load event, which a browser's virtual clock waits for,
// rather than by decode(), which it does not; drawImage decodes anyway.
function pictureLoad(path) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(path + " did not load"));
    image.src = path;
  });
}
const player = new ReplayPlayer(canvas, flight.replay.changes, flight.replay.key_every, i => {
  if (!cache.has(i)) cache.set(i, pictureLoad(flight.replay.changes[i].picture));
  return cache.get(i);
});

function clockText(s) {
  const tenths = Math.round(s * 10);
  return Math.floor(tenths / 600) + ":" + String(Math.floor(tenths / 10) % 60).padStart(2, "0") + "." + tenths % 10;
}
function preload(from) {
  for (let i = from; i < Math.min(count, from + 24); ++i)
    if (flight.replay.changes[i] && !cache.has(i)) cache.set(i, pictureLoad(flight.replay.changes[i].picture));
  if (cache.size > 400) for (const key of cache.keys()) if (key < from - 50 || key > from + 400) cache.delete(key);
}
function text(tag, content, cls) {
  const element = document.createElement(tag);
  element.textContent = content;
  if (cls) element.className = cls;
  return element;
}
function row(table, name, value) {
  if (value === undefined || value === null || value === "" || (Array.isArray(value) && !value.length)) return;
  const tr = table.insertRow();
  tr.appendChild(text("td", name));
  const td = tr.insertCell();
  for (const line of Array.isArray(value) ? value : [value]) { td.appendChild(text("code", line)); td.appendChild(document.createElement("br")); }
}
function pressShow(p) {
  pressBox.replaceChildren();
  if (!p) { pressBox.appendChild(text("p", "No press yet.")); return; }
  pressBox.appendChild(text("h2", "Press at " + clockText(p.t) + (p.hold_ms ? ", held " + p.hold_ms + " ms" : "")));
  if (p.note) pressBox.appendChild(text("p", p.note));
  const table = document.createElement("table");
  row(table, "point", p.x + ", " + p.y + " (screen pixels)");
  row(table, "window", p.window || "none");
  row(table, "gauge", p.gauge ? p.gauge + " at " + p.design[0].toFixed(1) + ", " + p.design[1].toFixed(1) : "none");
  row(table, "area", p.area || "none");
  row(table, "cursor", p.cursor);
  row(table, "help id", p.help_id ? "0x" + p.help_id.toString(16).toUpperCase() : "none");
  row(table, "tooltip", p.tooltip === null ? "none" : p.tooltip);
  row(table, "mouse function", p.mouse_calls);
  row(table, "host calls", p.host_calls.length ? p.host_calls : "none");
  row(table, "events sent", p.events.length ? p.events : "none");
  row(table, "windows", p.windows);
  row(table, "scenario", p.source);
  pressBox.appendChild(table);
}
function show(i, fromSlider) {
  index = Math.max(0, Math.min(count - 1, i));
  const t = index / flight.fps;
  player.show(index).then(drawn => { if (drawn) canvas.dataset.frame = drawn.index; },
                          error => console.error("frame " + index + ": " + error));
  if (!fromSlider) slider.value = index;
  clock.textContent = clockText(t) + " / " + clockText(flight.duration);
  preload(index + 1);
  let current = null, latest = null;
  flight.events.forEach((e, n) => {
    const li = timeline.children[n];
    li.className = e.t <= t + 1e-6 ? "past" : "future";
    if (e.t <= t + 1e-6) current = n;
  });
  if (current !== null) timeline.children[current].classList.add("current");
  for (const p of flight.presses) if (p.t <= t + 1e-6) latest = p;
  pressShow(latest);
  const active = latest && t <= Math.max(latest.until, latest.t + 1.5);
  marker.style.display = active ? "block" : "none";
  if (active) { marker.style.left = latest.x + "px"; marker.style.top = latest.y + "px"; }
}
function tick(now) {
  if (!playing) return;
  const i = startIndex + Math.floor((now - startWall) / 1000 * flight.fps * Number(speed.value));
  if (i >= count - 1) { show(count - 1); playing = false; play.textContent = "Play"; return; }
  if (i !== index) show(i);
  requestAnimationFrame(tick);
}
function toggle() {
  playing = !playing;
  play.textContent = playing ? "Pause" : "Play";
  if (playing) {
    if (index >= count - 1) show(0);
    startWall = performance.now(); startIndex = index;
    requestAnimationFrame(tick);
  }
}
function seek(i) {
  show(i);
  if (playing) { startWall = performance.now(); startIndex = index; }
  else history.replaceState(null, "", "#t=" + (index / flight.fps).toFixed(1));
}
// "index.html#t=32.5" opens the flight at that moment; "#t=32.5&panel"
// shows the panel alone, at the page's corner, for a picture of it.
function fromHash() {
  const m = /^#t=([0-9]+(?:\.[0-9]*)?)(&panel)?$/.exec(location.hash);
  document.body.classList.toggle("panel", Boolean(m && m[2]));
  return m ? Math.round(Number(m[1]) * flight.fps) : 0;
}

slider.max = count - 1;
slider.addEventListener("input", () => seek(Number(slider.value)));
play.addEventListener("click", toggle);
speed.addEventListener("change", () => { startWall = performance.now(); startIndex = index; });
document.addEventListener("keydown", e => {
  if (e.target.tagName === "INPUT" && e.key !== " ") return;
  if (e.key === " ") { e.preventDefault(); toggle(); }
  else if (e.key === "ArrowRight") seek(index + 1);
  else if (e.key === "ArrowLeft") seek(index - 1);
  else if (e.key === "Home") seek(0);
  else if (e.key === "End") seek(count - 1);
});
for (const e of flight.events) {
  const li = document.createElement("li");
  li.appendChild(text("span", clockText(e.t), "time"));
  li.appendChild(text("span", e.text, e.kind));
  li.title = e.source || "";
  li.addEventListener("click", () => seek(Math.round(e.t * flight.fps)));
  timeline.appendChild(li);
}
window.addEventListener("hashchange", () => show(fromHash()));
show(fromHash());
)js";

const char REPLAY_SCRIPT[] = R"js("use strict";
// Draws a panel on a canvas from what changed, frame by frame. A change is
// null (nothing changed) or {key, regions}, where regions holds six numbers
// per region: x, y, width, height on the panel, and the region's x, y in
// the change's picture. A key change covers the whole panel. Pictures are
// opaque and copied unscaled, so the canvas holds the panel's own pixels.
class ReplayCanvas {
  constructor(canvas) {
    this.context = canvas.getContext("2d", { alpha: false });
    this.context.imageSmoothingEnabled = false;
  }
  apply(change, picture) {
    if (!change) return;
    const r = change.regions;
    for (let i = 0; i + 5 < r.length; i += 6)
      this.context.drawImage(picture, r[i + 4], r[i + 5], r[i + 2], r[i + 3], r[i], r[i + 1], r[i + 2], r[i + 3]);
  }
}

// Plays a recording: `changes` per frame, a key change every `keyEvery`
// frames, and `picture(i)` a promise of frame i's decoded picture. Going
// forward applies the changes since the frame shown; any other jump starts
// at the key frame before the target.
class ReplayPlayer {
  constructor(canvas, changes, keyEvery, picture) {
    this.canvas = new ReplayCanvas(canvas);
    this.changes = changes;
    this.keyEvery = Math.max(1, keyEvery);
    this.picture = picture;
    this.shown = -1;
    this.ticket = 0;
  }
  // Resolves to {index} once frame `target` is on the canvas, or to null
  // when a later call took its place first.
  async show(target) {
    const ticket = ++this.ticket;
    const key = target - target % this.keyEvery;
    const from = this.shown >= key && this.shown <= target ? this.shown + 1 : key;
    const steps = [];
    for (let i = from; i <= target; ++i) if (this.changes[i]) steps.push(i);
    const pictures = await Promise.all(steps.map(i => this.picture(i)));
    if (ticket !== this.ticket) return null;
    steps.forEach((i, n) => this.canvas.apply(this.changes[i], pictures[n]));
    this.shown = target;
    return { index: target };
  }
}
)js";

// "Modules: OTHER_GAUGES (linux64) gauges/OTHER_GAUGES.so, ... · gaugehost 1.0.0 (commit ...)".
std::string modules_line(const nlohmann::json& data) {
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
  return "<p class=\"modules\">" + line + "</p>\n";
}

}  // namespace

const char* flight_page_replay_script() { return REPLAY_SCRIPT; }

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
    for (const FLIGHT_PRESS_RECORD& p : *page.presses) {
      JSON press = press_json(p.press);
      press["t"] = p.at_ms / 1000.0;
      press["until"] = p.until_ms / 1000.0;
      press["hold_ms"] = p.until_ms - p.at_ms;
      press["note"] = p.note;
      press["source"] = p.source;
      presses.push_back(std::move(press));
    }
  data["presses"] = presses;
  JSON events = JSON::array();
  if (page.events)
    for (const FLIGHT_EVENT& e : *page.events) {
      JSON event = {{"t", e.at_ms / 1000.0}, {"kind", event_kind_name(e.kind)}, {"text", e.text}, {"source", e.source}};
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
  std::string title = data.value("title", std::string("gaugehost flight"));
  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<title>" + html_escape(title) + " \xE2\x80\x94 gaugehost</title>\n";
  html += "<style>" + std::string(PAGE_STYLE) + "</style>\n</head>\n<body>\n";
  html += "<h1>" + html_escape(title) + "</h1>\n";
  html += "<p class=\"description\">" + html_escape(data.value("description", std::string())) + "</p>\n";
  html += modules_line(data);
  html += "<div id=\"stage\"><canvas id=\"frame\" width=\"" + std::to_string(data.value("width", 0)) +
          "\" height=\"" + std::to_string(data.value("height", 0)) +
          "\" aria-label=\"the panel\"></canvas><div id=\"marker\"></div></div>\n";
  html += "<div id=\"controls\"><button id=\"play\" type=\"button\">Play</button>"
          "<input id=\"slider\" type=\"range\" min=\"0\" max=\"0\" value=\"0\" step=\"1\" aria-label=\"time\">"
          "<span id=\"clock\"></span>"
          "<select id=\"speed\" aria-label=\"speed\"><option value=\"0.25\">\xC2\xBC\xC3\x97</option>"
          "<option value=\"0.5\">\xC2\xBD\xC3\x97</option><option value=\"1\" selected>1\xC3\x97</option>"
          "<option value=\"2\">2\xC3\x97</option><option value=\"4\">4\xC3\x97</option></select></div>\n";
  html += "<noscript><p>The player needs JavaScript; the recording is in replay/ and the data in flight.json.</p></noscript>\n";
  html += "<div id=\"columns\">\n<div><h2>What happens</h2><ol id=\"timeline\"></ol></div>\n"
          "<div id=\"press\"></div>\n</div>\n";
  html += "<h2>Contact sheets</h2>\n<div id=\"sheets\">\n";
  for (const auto& sheet : data["contact_sheets"]) {
    std::string file = html_escape(sheet["file"].get<std::string>());
    std::string gauge = html_escape(sheet["gauge"].get<std::string>());
    html += "<a href=\"" + file + "\">" + gauge + "<img src=\"" + file + "\" alt=\"" + gauge +
            " through the flight\" loading=\"lazy\"></a>\n";
  }
  html += "</div>\n";
  html += "<script id=\"flight\" type=\"application/json\">" + script_safe(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) + "</script>\n";
  html += "<script src=\"replay.js\"></script>\n";
  html += "<script>" + std::string(PAGE_SCRIPT) + "</script>\n</body>\n</html>\n";
  return html;
}

nlohmann::json modules_json(const std::vector<LOADED_MODULE>& modules) {
  nlohmann::json list = nlohmann::json::array();
  for (const LOADED_MODULE& module : modules)
    list.push_back({{"name", module.name}, {"path", module.path}, {"build", module.build}});
  return list;
}
