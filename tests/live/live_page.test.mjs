// The live view through a real browser: Playwright drives the system's
// Chromium against `gaugehost live`, pressing, holding, hovering and
// flying the default panel as a user would.
import {test, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {browserLaunch, liveStart, request} from "./live_server.mjs";

const GAUGEHOST = process.env.GAUGEHOST;
const OTHER_MODULE = process.env.OTHER_MODULE, BARE_MODULE = process.env.BARE_MODULE;
assert.ok(GAUGEHOST, "GAUGEHOST names the gaugehost to test");

const browser = await browserLaunch();
const servers = [];
after(async () => {
  await browser.close();
  for (const server of servers) server.kill("SIGINT");
});

// A live server of its own for each test, on a port of its own.
let nextPort = 20000 + (process.pid % 2000) * 10;
async function live(args = [], view = {}) {
  const {server, url} = await liveStart(GAUGEHOST, ["--port", String(nextPort), ...args]);
  nextPort += 25;
  servers.push(server);
  const page = await opened(url, view);
  return {server, url, page, stop: async () => { await page.close(); server.kill("SIGINT"); }};
}
async function opened(url, view = {}) {
  const page = await browser.newPage(view);
  page.on("pageerror", error => { throw error; });
  await page.goto(url);
  await page.waitForFunction(() => window.liveState && window.liveFrames > 0);
  return page;
}
const runnersOf = server =>
  fs.readFileSync(`/proc/${server.pid}/task/${server.pid}/children`, "utf8").trim().split(/\s+/);

const state = page => page.evaluate(() => window.liveState);
const gauge = async (page, name, window = "MAIN_PANEL") =>
  (await state(page)).gauges.find(g => g.name === name && g.window === window);

// A point of a gauge's background, where the page's mouse finds it.
async function at(page, name, dx, dy) {
  const g = await gauge(page, name);
  const box = await page.locator("#panel").boundingBox();
  const scale = box.width / (await state(page)).screen[0];
  return {x: box.x + (g.x + dx * g.width / g.design_width) * scale, y: box.y + (g.y + dy * g.height / g.design_height) * scale};
}

// What the page shows of a gauge, as a short digest of its pixels: the
// canvas holds the picture at the scale it was drawn at.
async function pixels(page, name, window = "MAIN_PANEL") {
  const g = await gauge(page, name, window);
  return page.evaluate(([x, y, w, h]) => {
    const canvas = document.getElementById("panel");
    const k = canvas.width / window.liveState.screen[0];
    const data = canvas.getContext("2d").getImageData(Math.floor(x * k), Math.floor(y * k),
                                                      Math.ceil(w * k), Math.ceil(h * k)).data;
    let hash = 0;
    for (let i = 0; i < data.length; ++i) hash = (hash * 31 + data[i]) | 0;
    return hash;
  }, [g.x, g.y, g.width, g.height]);
}

const settle = (page, ms) => page.waitForTimeout(ms);
async function until(page, check, what, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const s = await state(page);
    if (check(s)) return s;
    if (Date.now() > end) throw new Error("timed out waiting for " + what + "; state: " + JSON.stringify(s).slice(0, 400));
    await settle(page, 100);
  }
}

test("holding the altimeter knob's upper half raises the setting, and the picture shows it", async () => {
  const {page, stop} = await live();
  const before = await state(page), drawn = await pixels(page, "Altimetro");
  assert.equal(before.settings.altimeter_setting.toFixed(2), "29.92");
  const knob = await at(page, "Altimetro", 50, 270);
  await page.mouse.move(knob.x, knob.y);
  await page.mouse.down();
  await settle(page, 1000);
  await page.mouse.up();
  const after = await until(page, s => s.settings.altimeter_setting > 29.97, "the setting to rise");
  // About ten repeats of a hundredth each, and no more once let go.
  assert.ok(after.settings.altimeter_setting < 30.2, "setting " + after.settings.altimeter_setting);
  await settle(page, 400);
  const held = (await state(page)).settings.altimeter_setting;
  await settle(page, 400);
  assert.equal((await state(page)).settings.altimeter_setting, held, "the repeats stop on release");
  assert.notEqual(await pixels(page, "Altimetro"), drawn);
  const text = await page.locator("#press").textContent();
  assert.match(text, /altimeter setting 29\.92/);
  // The press as data too, each line as the text gives it: the hold's
  // repeats counted and the setting's whole change.
  const record = (await state(page)).press_record;
  assert.equal(record.gauge, "Altimetro");
  // A press and its repeats every 100 ms: the count is the setting's
  // whole change in hundredths, as click counts a hold.
  const count = Number(record.events[0].match(/^altimeter setting up \(0x1015B\), value 0 \((\d+) times\)$/)[1]);
  assert.ok(count >= 6 && count <= 14, count + " events in a hold of a second");
  assert.equal(held.toFixed(2), (29.92 + count / 100).toFixed(2));
  assert.deepEqual(record.changes, ["altimeter setting 29.92 \u2192 " + Number(held.toFixed(2)) + " inHg"]);
  for (const line of [...record.events, ...record.changes]) assert.ok(text.includes(line), line + " in " + text);
  await stop();
});

test("the bar and the cockpit settings are built from the server's schema, with the program's own ranges", async () => {
  const {page, stop} = await live();
  const schema = await page.evaluate(() => window.liveSchema);
  assert.deepEqual(await page.locator("#rate option").allTextContents(),
                   schema.messages.rate.value.choices.map(rate => "×" + rate));
  const selector = schema.settings.find(s => s.name === "fuel_selector");
  assert.deepEqual(await page.locator("#set-fuel_selector option").allTextContents(), selector.choices);
  await page.locator("#set-fuel_selector").selectOption({label: "left"});
  await until(page, s => s.settings.fuel_selector === selector.choices.indexOf("left"), "the selector on left");

  // The page's end of the altimeter setting is the knob's: set there, the
  // knob's upper half moves it no further, and its lower half moves it back.
  const altimeter = schema.settings.find(s => s.name === "altimeter_setting");
  const input = page.locator("#set-altimeter_setting");
  assert.equal(Number(await input.getAttribute("max")), altimeter.max);
  await input.fill(String(altimeter.max));
  await input.dispatchEvent("change");
  await until(page, s => s.settings.altimeter_setting === altimeter.max, "the setting at the page's end");
  const up = await at(page, "Altimetro", 50, 270), downward = await at(page, "Altimetro", 20, 270);
  await page.mouse.click(up.x, up.y);
  await settle(page, 300);
  assert.equal((await state(page)).settings.altimeter_setting, altimeter.max, "the knob stops where the page does");
  await page.mouse.click(downward.x, downward.y);
  await until(page, s => s.settings.altimeter_setting < altimeter.max, "the knob to turn it back");

  // Holding the token beyond the setting's range is refused, saying why.
  await page.locator("details", {has: page.locator("#tokens")}).locator("summary").click();
  const hold = page.locator(`#token-${altimeter.token} input`);
  assert.equal(Number(await hold.getAttribute("min")), altimeter.min);
  await hold.fill(String(altimeter.min - 1));
  await hold.dispatchEvent("change");
  await page.locator("#notices .error").waitFor({timeout: 5000});
  assert.match(await page.locator("#notices .error").first().textContent(), /"value" must be from 28\.1 to 31\.5/);
  assert.equal((await state(page)).tokens.find(t => t.token === altimeter.token).overridden, false);
  await stop();
});

test("hovering shows the map's tooltip with live values, and what a dial and a knob do with their help ids", async () => {
  const {page, stop} = await live();
  const map = await at(page, "FlightMap", 140, 150);
  await page.mouse.move(map.x, map.y);
  await page.locator("#tooltip").waitFor({state: "visible"});
  assert.match(await page.locator("#tooltip").textContent(), /Ground Speed: \d+ knots, Track: \d+°/);
  assert.equal(await page.locator("#panel").evaluate(canvas => canvas.style.cursor), "pointer");
  // An area with a help id and no tooltip shows the id, written as ids
  // are, and what a press of it does, as click names it.
  const cases = [
    {dx: 150, dy: 100, shown: /^a press: runs the gauge's mouse function\nhelp id 0xAB07$/},
    {dx: 50, dy: 270, shown: /^a press: altimeter setting up, again and again while held(\nhelp id 0x[0-9A-F]+)?$/},
  ];
  for (const {dx, dy, shown} of cases) {
    const spot = await at(page, "Altimetro", dx, dy);
    await page.mouse.move(spot.x, spot.y);
    await page.waitForFunction(source => new RegExp(source).test(document.getElementById("tooltip").textContent),
                               shown.source, {timeout: 5000});
  }
  await stop();
});

test("the panel fills the window at the screen's density, a resize redraws it without a new runner, a narrow one stacks", async () => {
  const {server, page, stop} = await live([], {viewport: {width: 1280, height: 800}, deviceScaleFactor: 2});
  // The picture the page asks for: its canvas as large as the stage
  // allows, shape kept, and drawn at twice that, one pixel a device pixel.
  const shown = () => page.evaluate(() => {
    const canvas = document.getElementById("panel"), stage = document.getElementById("stage");
    const box = canvas.getBoundingClientRect(), room = stage.getBoundingClientRect();
    return {width: box.width, height: box.height, top: box.top, roomWidth: room.width, roomHeight: room.height,
            roomBottom: room.bottom, pixels: canvas.width, sideways: document.documentElement.scrollWidth - innerWidth,
            sideTop: document.getElementById("side").getBoundingClientRect().top,
            sideRight: document.getElementById("side").getBoundingClientRect().right};
  });
  const sharp = async (before = 0) => {
    await page.waitForFunction(w => document.getElementById("panel").getBoundingClientRect().width !== w, before);
    await page.waitForFunction(() => {
      const canvas = document.getElementById("panel");
      return Math.abs(canvas.width - canvas.getBoundingClientRect().width * devicePixelRatio) <= 1;
    }, null, {timeout: 5000});
    return shown();
  };
  const runners = runnersOf(server);
  const wide = await sharp();
  assert.ok(wide.sideways <= 0 && wide.sideRight <= 1280, "nothing runs off the side: " + JSON.stringify(wide));
  assert.ok(Math.abs(wide.width - wide.roomWidth) <= 1 || Math.abs(wide.height - wide.roomHeight) <= 1,
            "the panel fills its room one way: " + JSON.stringify(wide));
  const [screenWidth, screenHeight] = (await state(page)).screen;
  assert.ok(Math.abs(wide.width / wide.height - screenWidth / screenHeight) < 0.01, "its shape kept");

  await page.setViewportSize({width: 1600, height: 1000});
  const larger = await sharp(wide.width);
  assert.ok(larger.pixels > wide.pixels, larger.pixels + " pixels wide after " + wide.pixels);
  assert.ok(Math.abs(larger.width - larger.roomWidth) <= 1 || Math.abs(larger.height - larger.roomHeight) <= 1);
  assert.deepEqual(runnersOf(server), runners, "the same runner draws it");
  assert.doesNotMatch(await page.locator("#notices").textContent(), /runner|reload/);

  await page.setViewportSize({width: 760, height: 900});
  const narrow = await sharp(larger.width);
  assert.ok(narrow.sideways <= 0, "nothing runs off the side when narrow");
  assert.ok(narrow.sideTop >= narrow.roomBottom - 1, "the side panel goes below the panel: " + JSON.stringify(narrow));
  await stop();
});

// The turn coordinator's elements' angles at a right turn, from list --json.
function rightTurnAngles() {
  const listed = JSON.parse(execFileSync(GAUGEHOST, ["list", "--json", "--gauge", "turn", "--set", "TURN_RATE=3"],
                                         {encoding: "utf8", stdio: ["ignore", "pipe", "ignore"]}));
  return angles(listed.gauges[0]);
}
function angles(node, found = []) {
  if (node && typeof node === "object") {
    if (typeof node.angle === "number" && Math.abs(node.angle) > 0.01) found.push(node.angle);
    for (const value of Object.values(node)) angles(value, found);
  }
  return found;
}

test("a bank key tilts the attitude indicator and turns the turn coordinator's aircraft the right way", async () => {
  const {page, stop} = await live();
  const level = await pixels(page, "Attitude");
  await page.locator("#pause").click();
  await page.locator("#panel").focus();
  await page.keyboard.down("ArrowRight");
  await settle(page, 1200);
  await page.keyboard.up("ArrowRight");
  const banked = await until(page, s => s.aircraft.bank > 5 && s.aircraft.turn_rate > 0, "a right bank and turn");
  const token = banked.tokens.find(t => t.name === "BANK");
  assert.ok(token.value > 5, "the BANK token reads " + token.value);
  await settle(page, 200);
  assert.notEqual(await pixels(page, "Attitude"), level);

  // The gauge's tree through the page's inspector, against a right turn's.
  await page.locator("#inspect-box summary").click();
  const turn = await gauge(page, "turn");
  await page.locator("#inspect").selectOption(String(turn.index));
  await page.waitForFunction(() => document.getElementById("tree").textContent.includes("\"name\""));
  const turned = angles(JSON.parse(await page.locator("#tree").textContent()));
  const expected = rightTurnAngles();
  assert.ok(expected.length > 0 && turned.length > 0, "the turn coordinator has turned elements");
  assert.equal(Math.sign(turned[0]), Math.sign(expected[0]), "live " + turned + ", right turn " + expected);
  await stop();
});

// A gauge's element tree as list --json gives it for the tokens given,
// raw: each needle at rest where a first frame puts it.
function listedTree(gaugeName, tokens) {
  const sets = tokens.flatMap(t => ["--set", t.token + "=" + t.raw]);
  const listed = JSON.parse(execFileSync(GAUGEHOST, ["list", "--json", "--gauge", gaugeName, ...sets],
                                         {encoding: "utf8", stdio: ["ignore", "pipe", "ignore"]}));
  return listed.gauges[0];
}

test("a change while paused is drawn on until the needles are at rest, with time standing still", async () => {
  const {page, stop} = await live();
  const before = await state(page);
  assert.equal(before.paused, true);
  // The host turns the VSI's needle only so far a frame: from level to
  // 2,000 ft/min takes it many.
  await page.locator("details", {has: page.locator("#tokens")}).locator("summary").click();
  const frames = await page.evaluate(() => window.liveFrames);
  const hold = page.locator(`#token-65 input`);
  await hold.fill("2000");
  await hold.dispatchEvent("change");
  const held = await until(page, s => s.tokens.find(t => t.token === 65).overridden, "the hold");
  await page.locator("#inspect-box summary").click();
  await page.locator("#inspect").selectOption(String((await gauge(page, "VSI")).index));
  const atRest = angles(listedTree("VSI", held.tokens));
  assert.ok(atRest.length > 0);
  const end = Date.now() + 5000;
  let inspected;
  do {
    await settle(page, 200);
    inspected = angles(JSON.parse(await page.locator("#tree").textContent() || "{}"));
  } while (JSON.stringify(inspected) !== JSON.stringify(atRest) && Date.now() < end);
  assert.deepEqual(inspected, atRest, "the needle comes to rest where a frame of its own puts it");
  assert.ok(await page.evaluate(() => window.liveFrames) > frames + 5, "drawn frame after frame on the way");
  assert.equal((await state(page)).time, before.time, "the flight's time stood still");
  // At rest, nothing more is drawn.
  const rested = await page.evaluate(() => window.liveFrames);
  await settle(page, 600);
  assert.equal(await page.evaluate(() => window.liveFrames), rested);
  await stop();
});

test("the flying keys fly with the focus on a control, but not in a text field, and resume a paused flight", async () => {
  const {page, stop} = await live();
  // Space on the checkbox just clicked pauses and resumes, not the checkbox.
  await page.locator("#hotspots").click();
  await until(page, s => s.hotspots, "the hotspots");
  await page.keyboard.press("Space");
  await until(page, s => !s.paused, "Space to resume");
  assert.equal(await page.locator("#hotspots").isChecked(), true);
  await page.keyboard.press("Space");
  await until(page, s => s.paused, "Space to pause");
  // An arrow on the night slider banks, and resumes the paused flight.
  await page.locator("#night").focus();
  const night = await page.locator("#night").inputValue();
  await page.keyboard.down("ArrowRight");
  await until(page, s => !s.paused && s.aircraft.bank > 2, "the bank, flying again");
  await page.keyboard.up("ArrowRight");
  assert.equal(await page.locator("#night").inputValue(), night, "the slider did not move");
  assert.match(await page.locator("#notices").textContent(), /a flying key resumes/);
  // A text field takes what is typed.
  await page.locator("#set-altimeter_setting").focus();
  await page.keyboard.press("Space");
  await settle(page, 300);
  assert.equal((await state(page)).paused, false);
  await stop();
});

test("the pitot-static failure freezes the altimeter while the aircraft climbs", async () => {
  const {page, stop} = await live();
  await page.locator("#pause").click();
  await page.locator("#panel").focus();
  await page.keyboard.down("ArrowDown");
  await settle(page, 1500);
  await page.keyboard.up("ArrowDown");
  await until(page, s => s.aircraft.vertical_speed > 300, "a climb");
  await page.locator("details", {has: page.locator("#failures")}).locator("summary").click();
  await page.locator("#failure-pitot_static").check();
  await until(page, s => s.failures.find(f => f.name === "pitot_static").on, "the failure");
  await settle(page, 300);
  const frozen = await pixels(page, "Altimetro"), low = (await state(page)).aircraft.altitude;
  await settle(page, 1500);
  assert.ok((await state(page)).aircraft.altitude > low + 5, "the aircraft climbs on");
  assert.equal(await pixels(page, "Altimetro"), frozen, "the altimeter stands still");
  await page.locator("#failure-pitot_static").uncheck();
  await settle(page, 800);
  assert.notEqual(await pixels(page, "Altimetro"), frozen, "repaired, it moves again");
  await stop();
});

test("a scenario waits for the page, which pauses, seeks, takes it over and gives it back", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gaugehost-live-scenario-"));
  const scenario = path.join(dir, "turn.json");
  fs.writeFileSync(scenario, JSON.stringify({
    name: "a right turn", duration: 60,
    keyframes: [
      {t: 0, position: {lat: 47.5, lon: -122.3}, heading: 90, altitude: 3000, speed: 110, bank: 0},
      {t: 1, bank: 20, note: "rolling right"},
    ],
    clicks: [{t: 2, gauge: "Fuel_Selector", at: [20, 20], note: "the selector on"}],
  }));
  const {server, page, stop} = await live(["--scenario", scenario]);
  await settle(page, 1500);
  const s0 = await state(page);
  assert.ok(s0.scenario.playing && !s0.paused && s0.time < 2.5, "it began with the page: " + s0.time + " s");
  await page.locator("#pause").click();
  const paused = (await until(page, s => s.paused, "the pause")).time;
  await settle(page, 500);
  assert.equal((await state(page)).time, paused, "paused, it stands still");

  // Sought to 0:10, paused: the scenario flown there, its click the last press.
  await page.locator("#seek").evaluate(seek => {
    seek.value = "10";
    seek.dispatchEvent(new Event("change"));
  });
  const sought = await until(page, s => Math.abs(s.time - 10) < 0.05 && s.scenario.seeking === null, "the seek");
  assert.equal(sought.paused, true);
  assert.ok(sought.aircraft.bank > 15 && sought.events.some(e => e.text.includes("rolling right")));
  assert.equal(sought.press_record.gauge, "Fuel_Selector");
  assert.match(await page.locator("#press").textContent(), /the selector on/);

  // A flying key takes it over, and flies; the scenario is given back at
  // the flight's time.
  await page.locator("#panel").focus();
  await page.keyboard.down("ArrowLeft");
  const taken = await until(page, s => !s.scenario.playing && !s.paused, "the take-over");
  await settle(page, 800);
  await page.keyboard.up("ArrowLeft");
  assert.match(await page.locator("#notices").textContent(), /you have the controls/);
  await page.locator("#resume").click();
  const resumed = await until(page, s => s.scenario.playing, "the scenario given back");
  assert.ok(resumed.time >= taken.time, resumed.time + " s after " + taken.time + " s");
  await page.locator("#restart").click();
  await until(page, s => s.time < 1 && s.scenario.playing, "the restart");
  assert.equal(runnersOf(server).length, 1);
  await stop();
  fs.rmSync(dir, {recursive: true, force: true});
});

test("a dial click opens the pop-up window and a second click closes it", async () => {
  const {page, stop} = await live();
  const dial = await at(page, "Altimetro", 150, 100);
  const shown = s => s.windows.find(w => w.ident === "1003").visible;
  await page.mouse.click(dial.x, dial.y);
  await until(page, s => shown(s), "window 1003 to show");
  await settle(page, 200);
  const open = await pixels(page, "Altimetro", "1003");
  await page.mouse.click(dial.x, dial.y);
  await until(page, s => !shown(s), "window 1003 to hide");
  await settle(page, 200);
  assert.notEqual(await pixels(page, "Altimetro", "1003"), open, "the pop-up is gone from the picture");
  await stop();
});

test("a rebuilt module is reloaded with the flight kept, and a broken one leaves the last good one running", async (t) => {
  if (!OTHER_MODULE || !BARE_MODULE) return t.skip("OTHER_MODULE and BARE_MODULE name the stand-in modules");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gaugehost-live-"));
  const module = path.join(dir, "OTHER_GAUGES.so");
  // As a linker writes its output: a new file renamed over the old one.
  const rebuild = from => { fs.copyFileSync(from, module + ".new"); fs.renameSync(module + ".new", module); };
  rebuild(OTHER_MODULE);
  const {page, stop} = await live(["--module", module]);
  await page.locator("#pause").click();
  await settle(page, 1200);
  const flown = (await state(page)).time;
  assert.ok(flown > 0.5, "flew " + flown + " s");

  rebuild(BARE_MODULE);
  await page.locator("#notices .error").waitFor({timeout: 5000});
  assert.match(await page.locator("#notices .error").first().textContent(), /no resources|runs on/);
  const frames = await page.evaluate(() => window.liveFrames);
  await settle(page, 600);
  assert.equal((await state(page)).error, "", "the last good module runs on");
  assert.ok((await state(page)).time > flown);

  rebuild(OTHER_MODULE);
  await page.locator("#notices .reload").waitFor({timeout: 5000});
  const kept = await state(page);
  assert.ok(kept.time > flown, "the flight went on: " + kept.time + " s after " + flown + " s");
  assert.ok(await page.evaluate(() => window.liveFrames) >= frames);

  // Written over in place, as cp does, under the runner that mapped it:
  // said of the file, not blamed on the module. Removed: said until the
  // file is back, the module running on meanwhile.
  for (const close of await page.locator("#notices .notice button").all()) await close.click();
  fs.copyFileSync(OTHER_MODULE, module);
  await page.locator("#notices .reload", {hasText: "OTHER_GAUGES.so: the module file changed while it was loaded"})
    .waitFor({timeout: 5000});
  assert.doesNotMatch(await page.locator("#notices").textContent(), /crashed/);
  fs.rmSync(module);
  await page.locator("#notices .error", {hasText: "the module file was removed while it was loaded"}).waitFor({timeout: 5000});
  assert.equal((await state(page)).error, "", "the module runs on");
  rebuild(OTHER_MODULE);
  await page.locator("#notices .error").waitFor({state: "detached", timeout: 5000});
  await stop();
  fs.rmSync(dir, {recursive: true, force: true});
});

test("an edited panel file is reloaded, and one that cannot be read leaves the panel as it was, said over the page until fixed", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gaugehost-live-panel-"));
  const panel = path.join(dir, "panel.cfg");
  const write = text => { fs.writeFileSync(panel + ".new", text); fs.renameSync(panel + ".new", panel); };
  const layout = x => "[Window00]\nsize_mm=600,300\nposition=0\nvisible=1\nident=MAIN_PANEL\n" +
                      `gauge00=TIVERON_GAUGEx64!Altimetro, ${x}, 20, 150\ngauge01=TIVERON_GAUGEx64!VSI, 300, 20, 150\n`;
  write(layout(20));
  const {page, stop} = await live(["--panel", panel]);
  assert.equal((await gauge(page, "Altimetro")).x, 20);

  write(layout(120));
  await page.locator("#notices .reload").waitFor({timeout: 5000});
  await until(page, s => s.gauges.find(g => g.name === "Altimetro").x === 120, "the gauge to move");
  // A notice closed goes; none moves the panel under the mouse.
  const canvasBox = () => page.locator("#panel").boundingBox();
  const placed = await canvasBox();
  await page.locator("#notices .reload button").first().click();
  assert.equal(await page.locator("#notices .reload").count(), 0);

  write("[Window00]\nsize_mm=600,300\ngauge00=TIVERON_GAUGEx64!Altimeter, 20, 20, 150\n");
  await page.locator("#notices .error").waitFor({timeout: 5000});
  assert.match(await page.locator("#notices .error").first().textContent(), /panel\.cfg:3.*Altimeter/);
  assert.deepEqual(await canvasBox(), placed, "the panel stays where it was");
  const s = await state(page);
  assert.equal(s.error, "");
  assert.equal(s.gauges.find(g => g.name === "Altimetro").x, 120, "the panel before runs on");
  // A page opened now sees what is wrong, not the notices of before.
  const late = await opened(page.url());
  await late.locator("#notices .error").waitFor({timeout: 5000});
  assert.equal(await late.locator("#notices .reload").count(), 0);
  // Put right, the problem's notice goes by itself, on every page.
  write(layout(20));
  for (const shown of [page, late]) await shown.locator("#notices .error").waitFor({state: "detached", timeout: 5000});
  await late.close();
  await stop();
  fs.rmSync(dir, {recursive: true, force: true});
});

test("a panel of two modules found by name names both, and reloads the one rebuilt", async (t) => {
  if (!OTHER_MODULE) return t.skip("OTHER_MODULE names the stand-in module");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gaugehost-live-mixed-"));
  const other = path.join(dir, "OTHER_GAUGES.so");
  const rebuild = () => { fs.copyFileSync(OTHER_MODULE, other + ".new"); fs.renameSync(other + ".new", other); };
  rebuild();
  const panel = path.join(dir, "panel.cfg");
  fs.writeFileSync(panel, "[Window00]\nsize_mm=500,220\nposition=0\nvisible=1\nident=MAIN_PANEL\n" +
                          "gauge00=TIVERON_GAUGEx64!Altimetro, 10, 10, 180\ngauge01=OTHER_GAUGES!Tacho, 220, 10\n");
  const {page, stop} = await live(["--panel", panel]);
  const names = (await state(page)).modules.map(m => m.name);
  assert.deepEqual(names.map(n => n.toUpperCase()).sort(), ["OTHER_GAUGES", "TIVERON_GAUGEX64"]);
  assert.match(await page.locator("#source").textContent(), /OTHER_GAUGES.*linux64/);
  // The build serving it, as gaugehost --version names it.
  const version = execFileSync(GAUGEHOST, ["--version"], {env: {...process.env, PATH: dir}}).toString().split("\n")[0];
  assert.ok((await page.locator("#source").textContent()).endsWith(" · " + version), version);
  await page.locator("#pause").click();
  await settle(page, 600);
  const flown = (await state(page)).time;
  rebuild();
  await page.locator("#notices .reload").waitFor({timeout: 5000});
  const s = await until(page, s => s.time > flown, "the flight to go on");
  assert.equal(s.modules.length, 2);
  await stop();
  fs.rmSync(dir, {recursive: true, force: true});
});

test("a module whose runner dies is started again, with the flight kept", async () => {
  const {server, page, stop} = await live();
  await page.locator("#pause").click();
  await settle(page, 800);
  const flown = (await state(page)).time;
  const runners = runnersOf(server);
  assert.equal(runners.length, 1, "one runner: " + runners);
  process.kill(Number(runners[0]), "SIGKILL");
  await page.locator("#notices .error").waitFor({timeout: 5000});
  assert.match(await page.locator("#notices .error").first().textContent(), /runner|module/);
  await page.locator("#notices .reload").waitFor({timeout: 10000});
  const frames = await page.evaluate(() => window.liveFrames);
  await settle(page, 600);
  const s = await state(page);
  assert.equal(s.error, "");
  assert.ok(s.time > flown, "the flight went on from " + flown + " s: " + s.time + " s");
  assert.ok(await page.evaluate(() => window.liveFrames) > frames, "pictures come again");
  await stop();
});

test("a fifth page is told once that four watch, shows no controls and sends nothing, until a place is free", async () => {
  const {url, page, stop} = await live();
  const others = [];
  for (let i = 0; i < 3; ++i) others.push(await opened(url));
  const fifth = await browser.newPage();
  const sent = [];
  fifth.on("request", request => { if (request.url().endsWith("/input")) sent.push(request.postData()); });
  await fifth.goto(url);
  await fifth.waitForFunction(() => document.body.classList.contains("away"));
  assert.ok(await fifth.locator("#turned-away").isVisible());
  assert.match(await fifth.locator("#turned-away").textContent(), /^4 pages watch the panel already/);
  for (const control of ["#bar", "#panel", "#side", "#notices"])
    assert.equal(await fifth.locator(control).isVisible(), false, control + " is hidden");
  await fifth.mouse.move(300, 200);
  await fifth.keyboard.press("Space");
  await settle(fifth, 500);
  assert.deepEqual(sent, [], "nothing went from the fifth page");
  assert.equal((await state(page)).paused, true, "and nothing changed");
  // One closed, the fifth comes in as a page like the others.
  await others.pop().close();
  await fifth.waitForFunction(() => !document.body.classList.contains("away") && window.liveFrames > 0, null,
                              {timeout: 10000});
  assert.equal(await fifth.locator("#turned-away").isVisible(), false);
  for (const other of [...others, fifth]) await other.close();
  await stop();
});

test("requests from elsewhere, paths outside the assets and malformed messages are refused", async () => {
  const {url, page, stop} = await live();
  const {host} = new URL(url);
  const json = {"Content-Type": "application/json", Origin: "http://" + host};
  const cases = [
    {name: "another Host", options: {headers: {Host: "evil.example:" + new URL(url).port}}, status: 403},
    {name: "another site's page", options: {method: "POST", path: "/input", headers: {...json, Origin: "http://evil.example"},
                                            body: JSON.stringify({type: "pause", on: false})}, status: 403},
    {name: "a path up the tree", options: {path: "/../../../../etc/passwd"}, status: 404},
    {name: "an encoded path", options: {path: "/%2e%2e%2fetc%2fpasswd"}, status: 404},
    {name: "a file beside the page", options: {path: "/live_page.test.mjs"}, status: 404},
    {name: "not JSON", options: {method: "POST", path: "/input", headers: json, body: "{type: pause"}, status: 400},
    {name: "an unknown type", options: {method: "POST", path: "/input", headers: json, body: '{"type":"format_disk"}'}, status: 400},
    {name: "a rate out of range", options: {method: "POST", path: "/input", headers: json, body: '{"type":"rate","value":100}'}, status: 400},
    {name: "a field of the wrong type", options: {method: "POST", path: "/input", headers: json, body: '{"type":"pause","on":"yes"}'}, status: 400},
    {name: "a huge message", options: {method: "POST", path: "/input", headers: json, body: JSON.stringify({type: "hover", x: 1, y: 1, pad: "x".repeat(10000)})}, status: [400, 413]},
  ];
  for (const c of cases) {
    const answer = await request(url, c.options);
    assert.ok([c.status].flat().includes(answer.status), c.name + ": " + answer.status + " " + answer.text);
    assert.doesNotMatch(answer.text, /root:/, c.name);
  }
  const refused = await request(url, {method: "POST", path: "/input", headers: json, body: '{"type":"rate","value":100}'});
  assert.match(JSON.parse(refused.text).error, /"value" must be from 0.25 to 8/);
  await settle(page, 300);
  const s = await state(page);
  assert.equal(s.rate, 1, "a refused message changes nothing");
  assert.equal(s.paused, true);
  await stop();
});
