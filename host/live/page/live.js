"use strict";
// The live panel: pictures come down one stream as the regions that
// changed, and everything the user does goes up as one small message,
// with the number the stream let this page in with.
// clockText, hexText, regionsBlit and pressShow come from panel_common.js.

const $ = id => document.getElementById(id);
const canvas = $("panel"), context = canvas.getContext("2d");
const stage = $("stage"), tooltip = $("tooltip");
// What the server takes: its messages' fields with their ranges, the
// settings and the ranges a token may be held within.
let schema = null;
let state = null;
let page = null;  // this page's number, once the stream let it in
let nextId = 1;
// The panel's screen, in its own pixels: where presses and hovers land.
let screen = [1, 1];
// When each press was sent, so the page can tell how long until its
// picture was on screen (window.liveLatencies, in milliseconds).
const pending = new Map();
window.liveLatencies = [];
window.liveFrames = 0;

function send(message) {
  if (page === null) return Promise.resolve({});
  message.id = nextId++;
  message.page = page;
  return fetch("/input", {method: "POST", headers: {"Content-Type": "application/json"}, body: JSON.stringify(message)})
    .then(response => response.json().then(body => {
      if (!response.ok) notice("error", body.error || ("the server answered " + response.status));
      return body;
    }))
    .catch(error => { notice("error", "the message did not reach gaugehost: " + error.message); return {}; });
}

// ---- notices ----------------------------------------------------------
// Over the page in a corner, each with a close button. One of an event
// goes by itself after a while; one of a problem (state.problems) stays
// until the problem is gone, or is closed.

const problemBoxes = new Map();  // cause -> its box
const problemsClosed = new Map();  // cause -> the text closed

function noticeBox(level, text) {
  const box = document.createElement("div");
  box.className = "notice " + level;
  box.appendChild(elementText("p", text));
  const close = elementText("button", "×");
  close.type = "button";
  close.title = "close";
  close.setAttribute("aria-label", "close");
  close.addEventListener("click", () => { box.remove(); box.dispatchEvent(new Event("closed")); });
  box.appendChild(close);
  $("notices").appendChild(box);
  return box;
}

function notice(level, text) {
  const box = noticeBox(level, text);
  setTimeout(() => box.remove(), level === "error" ? 15000 : 8000);
  const transient = [...$("notices").children].filter(b => !b.dataset.cause);
  if (transient.length > 5) transient[0].remove();
}

function problemsShow(problems) {
  const now = new Map(problems.map(p => [p.cause, p.text]));
  for (const [cause, box] of problemBoxes)
    if (now.get(cause) !== box.dataset.text) { box.remove(); problemBoxes.delete(cause); }
  for (const cause of problemsClosed.keys()) if (!now.has(cause)) problemsClosed.delete(cause);
  for (const [cause, text] of now) {
    if (problemBoxes.has(cause) || problemsClosed.get(cause) === text) continue;
    const box = noticeBox("error", text);
    box.dataset.cause = cause;
    box.dataset.text = text;
    box.addEventListener("closed", () => { problemsClosed.set(cause, text); problemBoxes.delete(cause); });
    problemBoxes.set(cause, box);
  }
}

// ---- the panel's size -------------------------------------------------
// The panel as large as the stage lets it be, its shape kept, and the
// pictures asked for at that size times the screen's pixels a point, so
// they are sharp without a choice. A resize asks once it has settled.

let scaleAsked = 0, scaleTimer = 0;
function layout() {
  const [width, height] = screen;
  document.body.style.setProperty("--panel-shape", width + " / " + height);
  const box = stage.getBoundingClientRect();
  const fit = Math.max(0.05, Math.min(box.width / width, box.height / height));
  const ratio = window.devicePixelRatio || 1;
  // On whole device pixels, so the picture is not resampled on the way.
  const cssWidth = Math.round(width * fit * ratio) / ratio, cssHeight = Math.round(height * fit * ratio) / ratio;
  canvas.style.width = cssWidth + "px";
  canvas.style.height = cssHeight + "px";
  canvas.style.left = Math.round((box.width - cssWidth) / 2 * ratio) / ratio + "px";
  if (!schema) return;
  const range = schema.messages.scale.value;
  const wanted = Math.max(range.min, Math.min(range.max, fit * ratio));
  if (Math.abs(wanted - scaleAsked) <= 0.01 * scaleAsked) return;
  clearTimeout(scaleTimer);
  scaleTimer = setTimeout(() => { scaleAsked = wanted; send({type: "scale", value: wanted}); }, scaleAsked ? 150 : 0);
}
new ResizeObserver(layout).observe(stage);
// A page moved to a screen of another density, or zoomed.
window.addEventListener("resize", layout);

// ---- the stream -------------------------------------------------------

let drawing = Promise.resolve();
function frameApply(header, payload) {
  drawing = drawing.then(async () => {
    if (canvas.width !== header.width || canvas.height !== header.height) {
      canvas.width = header.width;
      canvas.height = header.height;
    }
    if (header.screen[0] !== screen[0] || header.screen[1] !== screen[1]) {
      screen = header.screen;
      layout();
    }
    const regions = header.regions;
    if (regions.length) {
      const picture = await createImageBitmap(new Blob([payload], {type: "image/png"}));
      regionsBlit(context, picture, regions);
      picture.close();
    }
    window.liveFrames++;
    const acknowledged = header.input;
    requestAnimationFrame(() => {
      const now = performance.now();
      for (const [id, sent] of pending)
        if (id <= acknowledged) { window.liveLatencies.push(now - sent); pending.delete(id); }
    });
  }).catch(error => notice("error", "a picture could not be drawn: " + error.message));
}

function record(buffer, at) {
  if (buffer.length - at < 8) return null;
  const view = new DataView(buffer.buffer, buffer.byteOffset + at, 8);
  const headerLength = view.getUint32(0, true), payloadLength = view.getUint32(4, true);
  if (buffer.length - at < 8 + headerLength + payloadLength) return null;
  const header = JSON.parse(new TextDecoder().decode(buffer.subarray(at + 8, at + 8 + headerLength)));
  const payload = buffer.slice(at + 8 + headerLength, at + 8 + headerLength + payloadLength);
  return {header, payload, next: at + 8 + headerLength + payloadLength};
}

// A page over the limit says so once, shows nothing it could drive the
// panel with, and looks again now and then for a place.
function turnedAway(text) {
  document.body.classList.add("away");
  $("turned-away").hidden = false;
  $("turned-away-text").textContent = text;
}

async function watch() {
  let lost = false;
  for (;;) {
    try {
      const response = await fetch("/stream");
      if (!response.ok) {
        const body = await response.json().catch(() => ({}));
        if (body.pages_max) {
          turnedAway(body.error);
          await new Promise(resolve => setTimeout(resolve, 3000));
          continue;
        }
        throw new Error(body.error || "status " + response.status);
      }
      document.body.classList.remove("away");
      $("turned-away").hidden = true;
      statusSet(true);
      if (lost) notice("reload", "connected to gaugehost again");
      lost = false;
      const reader = response.body.getReader();
      let buffer = new Uint8Array(0);
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        const joined = new Uint8Array(buffer.length + value.length);
        joined.set(buffer);
        joined.set(value, buffer.length);
        buffer = joined;
        let at = 0, found;
        while ((found = record(buffer, at))) {
          at = found.next;
          const h = found.header;
          if (h.kind === "hello") hello(h);
          else if (h.kind === "frame") frameApply(h, found.payload);
          else if (h.kind === "state") stateShow(h);
          else if (h.kind === "notice") notice(h.level, h.text);
          else if (h.kind === "closed") notice("error", "gaugehost stopped");
        }
        buffer = buffer.slice(at);
      }
    } catch (error) {
      if (!lost) notice("error", "lost gaugehost: " + error.message + "; trying again");
    }
    lost = true;
    page = null;
    statusSet(false);
    await new Promise(resolve => setTimeout(resolve, 1000));
  }
}

function hello(h) {
  page = h.page;
  schemaApply(h.schema);
  scaleAsked = 0;
  layout();
}

function statusSet(connected) {
  $("status").className = connected ? "status" : "status off";
  if (!connected) $("status").textContent = "not connected";
}

// ---- the mouse --------------------------------------------------------

// A point of the panel's screen, and where it lies on the stage.
function point(event) {
  const box = canvas.getBoundingClientRect();
  const [width, height] = screen;
  return {
    x: Math.max(0, Math.min(width - 1, Math.floor((event.clientX - box.left) * width / box.width))),
    y: Math.max(0, Math.min(height - 1, Math.floor((event.clientY - box.top) * height / box.height))),
    px: event.clientX - box.left + canvas.offsetLeft, py: event.clientY - box.top + canvas.offsetTop,
  };
}

let hovering = false, hoverNext = null, lastPoint = null, held = false, holdTimer = 0;
function hover(p) {
  lastPoint = p;
  if (hovering) { hoverNext = p; return; }
  hovering = true;
  send({type: "hover", x: p.x, y: p.y}).then(answer => {
    hovering = false;
    if (answer.cursor) canvas.style.cursor = answer.cursor;
    const text = [answer.tooltip, answer.does ? "a press: " + answer.does : "",
                  answer.help_id ? "help id " + hexText(answer.help_id) : ""].filter(Boolean).join("\n");
    tooltip.hidden = !text || !lastPoint;
    if (text && lastPoint) {
      tooltip.textContent = text;
      // Inside the stage, whichever side of the pointer has the room.
      const left = Math.min(lastPoint.px + 14, stage.clientWidth - tooltip.offsetWidth - 2);
      tooltip.style.left = Math.max(0, left) + "px";
      tooltip.style.top = (lastPoint.py + 18) + "px";
    }
    if (hoverNext) { const again = hoverNext; hoverNext = null; hover(again); }
  });
}
canvas.addEventListener("pointermove", event => hover(point(event)));
// The tooltip's values are live: asked again while the pointer rests.
setInterval(() => { if (lastPoint && !hovering) hover(lastPoint); }, 500);

function release() {
  if (!held) return;
  held = false;
  clearInterval(holdTimer);
  send({type: "release"});
}
canvas.addEventListener("pointerdown", event => {
  if (event.button !== 0) return;
  canvas.focus();
  const p = point(event);
  if (event.altKey) { gaugeAt(p); return; }
  const message = {type: "press", x: p.x, y: p.y};
  held = true;
  send(message).then(answer => {
    lastPressShow(answer.press_record);
    if (!answer.repeats) { held = false; return; }
    if (!held) { send({type: "release"}); return; }
    holdTimer = setInterval(() => send({type: "hold"}), 250);
  });
  pending.set(message.id, performance.now());
  event.preventDefault();
});
canvas.addEventListener("pointerup", release);
canvas.addEventListener("pointerleave", () => { release(); lastPoint = null; tooltip.hidden = true; });
window.addEventListener("blur", release);
document.addEventListener("visibilitychange", () => { if (document.hidden) release(); });
canvas.addEventListener("contextmenu", event => event.preventDefault());

// ---- the keyboard -----------------------------------------------------
// The flying keys fly wherever the focus is, a button, a slider or a
// checkbox included, but a text field takes what is typed into it.

const axes = {
  ArrowLeft: ["roll", -1], ArrowRight: ["roll", 1],
  ArrowUp: ["pitch", -1], ArrowDown: ["pitch", 1],
  z: ["rudder", -1], x: ["rudder", 1], Z: ["rudder", -1], X: ["rudder", 1],
  "-": ["throttle", -1], "=": ["throttle", 1], "+": ["throttle", 1],
};
const down = new Set();
function controlsSend() {
  if (!schema) return;
  const controls = {type: "controls"};
  for (const [axis, range] of Object.entries(schema.messages.controls)) {
    let held = 0;
    for (const key of down) if (axes[key][0] === axis) held += axes[key][1];
    controls[axis] = Math.max(range.min, Math.min(range.max, held));
  }
  send(controls);
}
const TEXT_INPUTS = new Set(["text", "number", "search", "email", "password", "url", "tel"]);
function typing(event) {
  const target = event.target;
  return target.tagName === "TEXTAREA" || target.isContentEditable ||
         (target.tagName === "INPUT" && TEXT_INPUTS.has(target.type));
}
document.addEventListener("keydown", event => {
  if (typing(event) || event.ctrlKey || event.metaKey || event.altKey) return;
  if (axes[event.key]) {
    event.preventDefault();
    if (!down.has(event.key)) { down.add(event.key); controlsSend(); }
  } else if (event.key === " " || event.key === "p") {
    event.preventDefault();
    if (!event.repeat) pauseToggle();
  } else if ((event.key === "[" || event.key === "]") && schema) {
    event.preventDefault();
    const rates = schema.messages.rate.value.choices;
    const at = rates.indexOf(Number($("rate").value));
    const next = rates[Math.max(0, Math.min(rates.length - 1, at + (event.key === "]" ? 1 : -1)))];
    $("rate").value = String(next);
    send({type: "rate", value: next});
  }
});
document.addEventListener("keyup", event => {
  // A focused button or checkbox takes Space on its way up.
  if (event.key === " " && !typing(event)) event.preventDefault();
  if (down.delete(event.key)) controlsSend();
});
window.addEventListener("blur", () => { if (down.size) { down.clear(); controlsSend(); } });

// ---- the bar and the side panel ---------------------------------------

function pauseToggle() { send({type: "pause", on: !(state && state.paused)}); }
$("pause").addEventListener("click", pauseToggle);
$("rate").addEventListener("change", () => send({type: "rate", value: Number($("rate").value)}));
$("night").addEventListener("input", () => send({type: "night", value: Number($("night").value)}));
$("hotspots").addEventListener("change", () => send({type: "hotspots", on: $("hotspots").checked}));
$("takeover").addEventListener("click", () => send({type: "take_over"}));
$("resume").addEventListener("click", () => send({type: "resume"}));
$("restart").addEventListener("click", () => send({type: "seek", t: 0}));
// Dragged, the slider shows where it would go; let go, the scenario goes there.
$("seek").addEventListener("input", () => { $("clock").textContent = clockText(Number($("seek").value)); });
$("seek").addEventListener("change", () => send({type: "seek", t: Number($("seek").value)}));

// A select's options for numbers, "×" each; a value it lacks is added,
// so the select always shows what is so.
function choicesSet(select, values) {
  select.replaceChildren(...values.map(v => new Option("×" + v, String(v))));
}
function choiceShow(select, value) {
  if (![...select.options].some(o => Number(o.value) === value)) select.add(new Option("×" + value, String(value)));
  select.value = [...select.options].find(o => Number(o.value) === value).value;
}
function rangeSet(input, range) {
  input.min = String(range.min);
  input.max = String(range.max);
  input.step = range.step ? String(range.step) : range.whole ? "1" : "any";
}

// The bar's choices and the cockpit settings, as the server describes them.
function schemaApply(given) {
  schema = given;
  window.liveSchema = given;
  choicesSet($("rate"), schema.messages.rate.value.choices);
  rangeSet($("night"), schema.messages.night.value);
  const table = $("settings");
  table.replaceChildren();
  stationRows = "";
  for (const setting of schema.settings) {
    const row = table.insertRow();
    cell(row, setting.label);
    const place = row.insertCell();
    let input;
    if (setting.control === "station" || setting.control === "choice") {
      input = document.createElement("select");
      (setting.choices || []).forEach((name, value) => input.add(new Option(name, String(value))));
    } else {
      input = document.createElement("input");
      input.type = setting.control === "slider" ? "range" : "number";
      rangeSet(input, setting);
    }
    input.id = "set-" + setting.name;
    input.addEventListener("change", () => send({
      type: "setting", name: setting.name,
      value: setting.control === "station" ? (input.value || null) : Number(input.value),
    }));
    place.append(input);
    if (setting.control === "slider") {
      const text = document.createElement("span");
      text.id = "set-" + setting.name + "-text";
      place.append(" ", text);
    } else if (setting.unit) {
      place.append(" " + setting.unit);
    }
  }
  tokenRows = "";
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}
function fixed(value, digits) { return Number(value).toFixed(digits); }
function quiet(input) { return document.activeElement !== input; }

function statusText(s) {
  if (s.error) return "no module runs";
  if (s.scenario && s.scenario.seeking !== null) return "seeking " + clockText(s.scenario.seeking);
  return s.paused ? "paused" : "flying ×" + s.rate;
}

let tokenRows = "", failureRows = "", gaugeRows = "", stationRows = "", pressShown = "";
function stateShow(s) {
  state = s;
  window.liveState = s;
  $("status").textContent = statusText(s);
  $("source").textContent = s.modules.map(m => m.name + " (" + m.build + ", " + m.path + ")").join(", ") + " · " + s.panel +
                            " · drawn ×" + fixed(s.scale * s.layout_scale, 2) + " · gaugehost " + s.gaugehost;
  $("pause").textContent = s.paused ? "Resume" : "Pause";
  $("clock").textContent = clockText(s.time) + (s.scenario ? " / " + clockText(s.scenario.duration) : "");
  scenarioShow(s.scenario, s.time);
  if (quiet($("rate"))) choiceShow($("rate"), s.rate);
  if (quiet($("night"))) $("night").value = String(s.night);
  $("hotspots").checked = s.hotspots;
  problemsShow(s.problems);

  const a = s.aircraft, table = $("aircraft");
  table.replaceChildren();
  for (const [name, value] of [["altitude", fixed(a.altitude, 0) + " ft"], ["vertical speed", fixed(a.vertical_speed, 0) + " ft/min"],
                               ["speed", fixed(a.speed, 0) + " kt"], ["heading", fixed(a.heading, 0) + "°"],
                               ["bank", fixed(a.bank, 1) + "°"], ["pitch", fixed(a.pitch, 1) + "°"],
                               ["slip", fixed(a.slip, 1) + "°"], ["fuel", fixed(a.fuel, 1) + " gal"],
                               ["scenario", s.scenario ? s.scenario.name + (s.scenario.playing ? " (playing)" : " (taken over)") : "none: you fly"]]) {
    const row = table.insertRow();
    cell(row, name);
    cell(row, value, "number");
  }

  if (schema) settingsShow(s);

  tokensShow(s.tokens);
  failuresShow(s.failures);
  gaugesShow(s.gauges);
  lastPressShow(s.press_record);
  if (s.events) {
    $("events-box").hidden = false;
    const list = $("events");
    if (list.children.length !== s.events.length) {
      list.replaceChildren();
      for (const event of s.events) {
        const item = document.createElement("li");
        item.textContent = clockText(event.at) + "  " + event.text;
        list.appendChild(item);
      }
    }
  }
  inspect();
}

function scenarioShow(scenario, time) {
  $("scenario").hidden = !scenario;
  if (!scenario) return;
  const seek = $("seek");
  seek.max = String(scenario.duration);
  if (!seekHeld) seek.value = String(Math.min(time, scenario.duration));
  $("takeover").hidden = !scenario.playing;
  $("resume").hidden = scenario.playing;
}
let seekHeld = false;
$("seek").addEventListener("pointerdown", () => { seekHeld = true; });
document.addEventListener("pointerup", () => { seekHeld = false; });

// The last press as the replay page shows one, drawn again only when it
// changed.
function lastPressShow(record) {
  const shape = JSON.stringify(record);
  if (!record || shape === pressShown) return;
  pressShown = shape;
  pressShow($("press"), record);
}

function settingsShow(s) {
  const stations = JSON.stringify(s.stations);
  for (const setting of schema.settings) {
    const input = $("set-" + setting.name), value = s.settings[setting.name];
    if (setting.control === "station") {
      if (stations !== stationRows) {
        input.replaceChildren(new Option("none", ""));
        for (const ident of s.stations) input.add(new Option(ident, ident));
      }
      if (quiet(input)) input.value = value || "";
    } else if (setting.control === "slider") {
      if (quiet(input)) input.value = String(value);
      $("set-" + setting.name + "-text").textContent = fixed(value, setting.digits) + " " + setting.unit;
    } else if (quiet(input)) {
      input.value = setting.control === "choice" ? String(value) : fixed(value, setting.digits);
    }
  }
  stationRows = stations;
}

function tokensShow(tokens) {
  const table = $("tokens");
  const shape = tokens.map(t => t.token).join(",");
  if (shape !== tokenRows) {
    tokenRows = shape;
    table.replaceChildren();
    for (const t of tokens) {
      const row = table.insertRow();
      row.id = "token-" + t.token;
      cell(row, t.name || "token " + t.token).title = t.meaning + " (token " + t.token + ")";
      cell(row, "", "number");
      cell(row, t.unit);
      const input = document.createElement("input");
      input.type = "number";
      input.step = "any";
      // Held within what the token can be, as the server will check it.
      const hold = schema && schema.holds[t.token];
      if (hold) {
        rangeSet(input, hold);
        input.title = "from " + hold.min + " to " + hold.max + ": " + hold.why;
      }
      input.placeholder = "hold at";
      input.addEventListener("change", () => {
        if (input.value === "") send({type: "override", token: t.token, value: null});
        else send({type: "override", token: t.token, value: Number(input.value)});
      });
      row.insertCell().appendChild(input);
      const free = document.createElement("button");
      free.type = "button";
      free.textContent = "let go";
      free.addEventListener("click", () => { input.value = ""; send({type: "override", token: t.token, value: null}); });
      row.insertCell().appendChild(free);
    }
  }
  for (const t of tokens) {
    const row = $("token-" + t.token);
    row.className = t.overridden ? "overridden" : "";
    row.cells[1].textContent = Math.abs(t.value) >= 100 ? fixed(t.value, 0) : fixed(t.value, 2);
  }
}

function failuresShow(failures) {
  const box = $("failures");
  const shape = failures.map(f => f.key).join(",");
  if (shape !== failureRows) {
    failureRows = shape;
    box.replaceChildren();
    for (const f of failures) {
      const label = document.createElement("label");
      const check = document.createElement("input");
      check.type = "checkbox";
      check.id = "failure-" + f.name;
      check.addEventListener("change", () => send({type: "failure", key: f.key, on: check.checked}));
      label.append(check, " " + f.name + (f.meaning ? " — " + f.meaning : ""));
      if (!f.read) label.className = "unread";
      box.appendChild(label);
    }
  }
  for (const f of failures) $("failure-" + f.name).checked = f.on;
}

function gaugesShow(gauges) {
  const select = $("inspect");
  const shape = gauges.map(g => g.index + g.name + g.visible).join(",");
  if (shape === gaugeRows) return;
  gaugeRows = shape;
  const chosen = select.value;
  select.replaceChildren(new Option("(choose a gauge)", ""));
  for (const g of gauges) select.add(new Option(g.name + " on " + g.window + (g.visible ? "" : " (hidden)"), String(g.index)));
  select.value = chosen;
}

function gaugeAt(p) {
  if (!state) return;
  for (const g of state.gauges.slice().reverse())
    if (g.visible && p.x >= g.x && p.y >= g.y && p.x < g.x + g.width && p.y < g.y + g.height) {
      $("inspect").value = String(g.index);
      $("inspect-box").open = true;
      inspect();
      return;
    }
}
// The tree is asked for again with each state, so it follows what the
// panel shows; one question at a time.
let inspecting = false;
function inspect() {
  const chosen = $("inspect").value;
  if (chosen === "" || !$("inspect-box").open || inspecting) return;
  inspecting = true;
  send({type: "inspect", gauge: Number(chosen)}).then(tree => {
    inspecting = false;
    if (!tree.error && $("inspect").value === chosen) $("tree").textContent = JSON.stringify(tree, null, 1);
  });
}
$("inspect").addEventListener("change", inspect);

watch();
