"use strict";
// The live panel: pictures come down one stream as the regions that
// changed, and everything the user does goes up as one small message.
// clockText, regionsBlit and pressShow come from panel_common.js.

const $ = id => document.getElementById(id);
const canvas = $("panel"), context = canvas.getContext("2d");
const tooltip = $("tooltip");
// What the server takes: its messages' fields with their ranges, the
// settings and the holds of the tokens that have a range of their own.
let schema = null;
let state = null;
let nextId = 1;
// When each press was sent, so the page can tell how long until its
// picture was on screen (window.liveLatencies, in milliseconds).
const pending = new Map();
window.liveLatencies = [];
window.liveFrames = 0;

function send(message) {
  message.id = nextId++;
  return fetch("/input", {method: "POST", headers: {"Content-Type": "application/json"}, body: JSON.stringify(message)})
    .then(response => response.json().then(body => {
      if (!response.ok) notice("error", body.error || ("the server answered " + response.status));
      return body;
    }))
    .catch(error => { notice("error", "the message did not reach gaugehost: " + error.message); return {}; });
}

function notice(level, text) {
  const box = document.createElement("div");
  box.className = level;
  box.textContent = text;
  $("notices").prepend(box);
  while ($("notices").children.length > 4) $("notices").lastChild.remove();
  if (level !== "error") setTimeout(() => box.remove(), 8000);
}

// ---- the stream -------------------------------------------------------

let drawing = Promise.resolve();
function frameApply(header, payload) {
  drawing = drawing.then(async () => {
    if (canvas.width !== header.width || canvas.height !== header.height) {
      canvas.width = header.width;
      canvas.height = header.height;
    }
    sizeSet(header.scale);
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

function sizeSet(scale) {
  const width = canvas.width / scale + "px", height = canvas.height / scale + "px";
  if (canvas.style.width !== width) { canvas.style.width = width; canvas.style.height = height; }
  const select = $("scale");
  if (document.activeElement !== select) choiceShow(select, scale);
  const ratio = window.devicePixelRatio || 1;
  $("sharp").textContent = Math.abs(ratio - scale) > 0.01 ? "this screen draws " + ratio + " pixels a point: ×" + ratio + " is sharpest" : "";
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

async function watch() {
  for (;;) {
    try {
      const response = await fetch("/stream");
      if (!response.ok) throw new Error((await response.json()).error || "status " + response.status);
      statusSet(true);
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
          if (h.kind === "hello") schemaApply(h.schema);
          else if (h.kind === "frame") frameApply(h, found.payload);
          else if (h.kind === "state") stateShow(h);
          else if (h.kind === "notice") notice(h.level, h.text);
          else if (h.kind === "closed") notice("error", "gaugehost stopped");
        }
        buffer = buffer.slice(at);
      }
    } catch (error) {
      notice("error", "lost gaugehost: " + error.message);
    }
    statusSet(false);
    await new Promise(resolve => setTimeout(resolve, 1000));
  }
}

function statusSet(connected) {
  $("status").className = connected ? "status" : "status off";
  if (!connected) $("status").textContent = "not connected";
}

// ---- the mouse --------------------------------------------------------

function point(event) {
  const box = canvas.getBoundingClientRect();
  return {
    x: Math.max(0, Math.min(canvas.width - 1, Math.floor((event.clientX - box.left) * canvas.width / box.width))),
    y: Math.max(0, Math.min(canvas.height - 1, Math.floor((event.clientY - box.top) * canvas.height / box.height))),
    px: event.clientX - box.left, py: event.clientY - box.top,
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
    const text = [answer.tooltip, answer.help_id ? "help id " + hexText(answer.help_id) : ""].filter(Boolean).join("\n");
    tooltip.hidden = !text || !lastPoint;
    if (text && lastPoint) {
      tooltip.textContent = text;
      tooltip.style.left = (lastPoint.px + 14) + "px";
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
function typing(event) {
  const tag = event.target.tagName;
  return tag === "INPUT" || tag === "SELECT" || tag === "TEXTAREA";
}
document.addEventListener("keydown", event => {
  if (typing(event) || event.ctrlKey || event.metaKey || event.altKey) return;
  if (axes[event.key]) {
    event.preventDefault();
    if (!down.has(event.key)) { down.add(event.key); controlsSend(); }
  } else if (event.key === " " || event.key === "p") {
    event.preventDefault();
    pauseToggle();
  } else if ((event.key === "[" || event.key === "]") && schema) {
    const rates = schema.messages.rate.value.choices;
    const at = rates.indexOf(Number($("rate").value));
    const next = rates[Math.max(0, Math.min(rates.length - 1, at + (event.key === "]" ? 1 : -1)))];
    $("rate").value = String(next);
    send({type: "rate", value: next});
  }
});
document.addEventListener("keyup", event => {
  if (down.delete(event.key)) controlsSend();
});
window.addEventListener("blur", () => { if (down.size) { down.clear(); controlsSend(); } });

// ---- the bar and the side panel ---------------------------------------

function pauseToggle() { send({type: "pause", on: !(state && state.paused)}); }
$("pause").addEventListener("click", pauseToggle);
$("rate").addEventListener("change", () => send({type: "rate", value: Number($("rate").value)}));
$("scale").addEventListener("change", () => send({type: "scale", value: Number($("scale").value)}));
$("night").addEventListener("input", () => send({type: "night", value: Number($("night").value)}));
$("hotspots").addEventListener("change", () => send({type: "hotspots", on: $("hotspots").checked}));
$("takeover").addEventListener("click", () => send({type: "take_over"}));

// A select's options for numbers, "×" each; a value it lacks (a --scale
// of 2.5) is added, so the select always shows what is so.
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
  choicesSet($("scale"), schema.messages.scale.value.choices);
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

let tokenRows = "", failureRows = "", gaugeRows = "", stationRows = "", pressShown = "";
function stateShow(s) {
  state = s;
  window.liveState = s;
  $("status").textContent = s.error ? "no module runs" : s.paused ? "paused" : "flying ×" + s.rate;
  $("source").textContent = s.modules.map(m => m.name + " (" + m.build + ", " + m.path + ")").join(", ") + " · " + s.panel + " · gaugehost " + s.gaugehost;
  $("pause").textContent = s.paused ? "Resume" : "Pause";
  $("clock").textContent = clockText(s.time);
  $("takeover").hidden = !(s.scenario && s.scenario.playing);
  if (quiet($("rate"))) choiceShow($("rate"), s.rate);
  if (quiet($("night"))) $("night").value = String(s.night);
  $("hotspots").checked = s.hotspots;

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
}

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
      // A token that has a setting is held within the setting's range.
      const hold = schema && schema.holds[t.token];
      if (hold) rangeSet(input, hold);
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
function inspect() {
  const chosen = $("inspect").value;
  if (chosen === "" || !$("inspect-box").open) return;
  send({type: "inspect", gauge: Number(chosen)}).then(tree => {
    if (!tree.error && $("inspect").value === chosen) $("tree").textContent = JSON.stringify(tree, null, 1);
  });
}
$("inspect").addEventListener("change", inspect);
setInterval(inspect, 1000);

watch();
