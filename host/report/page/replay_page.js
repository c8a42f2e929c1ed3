"use strict";
// The replay page: plays the flight whose data sits in the page, with a
// time slider, play and speed, the timeline, and the press last made.
// clockText, pressShow and ReplayPlayer come from replay.js.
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

function preload(from) {
  for (let i = from; i < Math.min(count, from + 24); ++i)
    if (flight.replay.changes[i] && !cache.has(i)) cache.set(i, pictureLoad(flight.replay.changes[i].picture));
  if (cache.size > 400) for (const key of cache.keys()) if (key < from - 50 || key > from + 400) cache.delete(key);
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
  pressShow(pressBox, latest);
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
  li.appendChild(elementText("span", clockText(e.t), "time"));
  li.appendChild(elementText("span", e.text, e.kind));
  li.title = e.source || "";
  li.addEventListener("click", () => seek(Math.round(e.t * flight.fps)));
  timeline.appendChild(li);
}
window.addEventListener("hashchange", () => show(fromHash()));
show(fromHash());
