"use strict";
// What the replay page and the live page both show of a panel: the clock,
// the regions of a picture that changed, and what a press found and did.
// Plain functions, loaded before each page's own script.

// "1:05.3" for 65.3 seconds.
function clockText(seconds) {
  const tenths = Math.round(seconds * 10);
  return Math.floor(tenths / 600) + ":" + String(Math.floor(tenths / 10) % 60).padStart(2, "0") + "." + tenths % 10;
}

// "0xAB07", as gaugehost writes ids.
function hexText(number) {
  return "0x" + number.toString(16).toUpperCase();
}

// Copies the regions that changed from their picture onto the panel: six
// numbers a region, its x, y, width and height on the panel, then its x
// and y in the picture. Unscaled, so the canvas holds the panel's pixels.
function regionsBlit(context, picture, regions) {
  for (let i = 0; i + 5 < regions.length; i += 6)
    context.drawImage(picture, regions[i + 4], regions[i + 5], regions[i + 2], regions[i + 3],
                      regions[i], regions[i + 1], regions[i + 2], regions[i + 3]);
}

function elementText(tag, content, className) {
  const element = document.createElement(tag);
  element.textContent = content;
  if (className) element.className = className;
  return element;
}

// A press into `box`: when and where, what it met (window, gauge, mouse
// area, cursor, help id, tooltip) and what it made happen; null: none yet.
// A press of a flight gives its time, hold, note and source too.
function pressShow(box, press) {
  box.replaceChildren();
  if (!press) { box.appendChild(elementText("p", "No press yet.")); return; }
  box.appendChild(elementText("h2", "Press" + (press.t === undefined ? "" : " at " + clockText(press.t)) +
                                    (press.hold_ms ? ", held " + press.hold_ms + " ms" : "")));
  if (press.note) box.appendChild(elementText("p", press.note));
  const table = document.createElement("table");
  const row = (name, value) => {
    if (value === undefined || value === null || value === "" || (Array.isArray(value) && !value.length)) return;
    const tr = table.insertRow();
    tr.appendChild(elementText("td", name));
    const td = tr.insertCell();
    for (const line of Array.isArray(value) ? value : [value]) {
      td.appendChild(elementText("code", line));
      td.appendChild(document.createElement("br"));
    }
  };
  const lines = list => list === undefined ? undefined : list.length ? list : "none";
  row("point", press.x + ", " + press.y + " (screen pixels)");
  row("window", press.window || "none");
  row("gauge", press.gauge ? press.gauge + " at " + press.design[0].toFixed(1) + ", " + press.design[1].toFixed(1) : "none");
  row("area", press.area || "none");
  row("cursor", press.cursor);
  row("help id", press.help_id ? hexText(press.help_id) : "none");
  row("tooltip", press.tooltip === null ? "none" : press.tooltip);
  row("mouse function", press.mouse_calls);
  row("host calls", lines(press.host_calls));
  row("events sent", lines(press.events));
  row("changed", press.changes === undefined ? undefined : press.changes.length ? press.changes : "nothing");
  row("windows", press.windows);
  row("scenario", press.source);
  box.appendChild(table);
}
