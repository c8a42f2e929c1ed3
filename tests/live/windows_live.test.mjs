// The live view of gaugehost.exe, the Windows build, under Wine: the
// system's Chromium drives it over loopback as it drives the Linux
// gaugehost, through the server's Winsock sockets, with the 64-bit DLL.
import {test, after} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {browserLaunch, liveStart, request} from "./live_server.mjs";

const {GAUGEHOST_EXE, WINE, WINEPREFIX, WIN64_MODULE} = process.env;
assert.ok(GAUGEHOST_EXE && WINE && WINEPREFIX && WIN64_MODULE,
          "GAUGEHOST_EXE, WINE, WINEPREFIX and WIN64_MODULE name gaugehost.exe, Wine, its prefix and the DLL");
// Wine quiet and headless, in the suite's prefix.
Object.assign(process.env, {WINEDEBUG: "-all", WINEDLLOVERRIDES: "mscoree,mshtml="});
delete process.env.DISPLAY;
delete process.env.WAYLAND_DISPLAY;

const browser = await browserLaunch();
const servers = [];
after(async () => {
  await browser.close();
  for (const server of servers) stop(server);
});

// Wine starts gaugehost.exe as a process of its own, apart from the one it
// was given; Ctrl-C reaches it as SIGINT to that process, found by the
// port that server alone serves.
function stop(server) {
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const words = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0");
      if (words[0].endsWith("gaugehost.exe") && words.includes(String(server.port))) process.kill(Number(entry), "SIGINT");
    } catch { /* gone meanwhile */ }
  }
}
async function stopped(server) {
  stop(server);
  if (server.exitCode === null && server.signalCode === null) await new Promise(resolve => server.on("exit", resolve));
}

let nextPort = 30000 + (process.pid % 2000) * 10;
async function live(module) {
  const {server, url} = await liveStart([WINE, GAUGEHOST_EXE], ["--port", String(nextPort), "--module", module]);
  server.port = nextPort;
  nextPort += 25;
  servers.push(server);
  const page = await browser.newPage();
  page.on("pageerror", error => { throw error; });
  await page.goto(url);
  await page.waitForFunction(() => window.liveState && window.liveFrames > 0, null, {timeout: 30000});
  return {server, url, page};
}

const state = page => page.evaluate(() => window.liveState);
const settle = (page, ms) => page.waitForTimeout(ms);

// Holds the altimeter knob's upper half for a second; the setting it
// comes to, once it has risen from `from`.
async function knobHold(page, from) {
  const s = await state(page);
  const g = s.gauges.find(g => g.name === "Altimetro" && g.window === "MAIN_PANEL");
  const box = await page.locator("#panel").boundingBox();
  const scale = box.width / s.screen[0];
  await page.mouse.move(box.x + (g.x + 50 * g.width / g.design_width) * scale,
                        box.y + (g.y + 270 * g.height / g.design_height) * scale);
  await page.mouse.down();
  await settle(page, 1000);
  await page.mouse.up();
  const end = Date.now() + 10000;
  while ((await state(page)).settings.altimeter_setting <= from + 0.05 && Date.now() < end) await settle(page, 100);
  return (await state(page)).settings.altimeter_setting;
}

test("gaugehost.exe's live view draws, takes a held knob, and refuses what comes from elsewhere or outside its assets", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gaugehost-windows-live-"));
  const module = path.join(dir, "TIVERON_GAUGEx64.dll");
  fs.copyFileSync(WIN64_MODULE, module);
  const {server, url, page} = await live(module);
  assert.equal((await state(page)).settings.altimeter_setting.toFixed(2), "29.92");
  const held = await knobHold(page, 29.92);
  assert.ok(held > 29.97 && held < 30.2, "setting " + held);

  // What the Linux server's test refuses, as a sample, and Windows' own
  // ways up and out of the assets.
  const {port} = new URL(url);
  const cases = [
    {name: "another Host", options: {headers: {Host: "evil.example:" + port}}, status: 403},
    {name: "another site's page", options: {method: "POST", path: "/input", body: JSON.stringify({type: "pause", on: false}),
                                            headers: {"Content-Type": "application/json", Origin: "http://evil.example"}},
     status: 403},
    {name: "a path up the tree", options: {path: "/../../../../windows/win.ini"}, status: 404},
    {name: "backslashes up the tree", options: {path: "/..\\..\\..\\windows\\win.ini"}, status: [400, 404]},
    {name: "encoded backslashes", options: {path: "/%5c..%5c..%5cwindows%5cwin.ini"}, status: 404},
    {name: "a drive", options: {path: "/C:/windows/win.ini"}, status: 404},
    {name: "a device", options: {path: "/CON"}, status: 404},
  ];
  for (const c of cases) {
    const answer = await request(url, c.options);
    assert.ok([c.status].flat().includes(answer.status), c.name + ": " + answer.status + " " + answer.text);
    assert.doesNotMatch(answer.text, /\[fonts\]|for 16-bit app support/i, c.name);
  }
  await page.close();
  await stopped(server);
  fs.rmSync(dir, {recursive: true, force: true});
});

test("gaugehost.exe's runner loads a copy of the DLL, so the file can be rebuilt meanwhile, and the copy goes with it", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gaugehost-windows-live-"));
  const module = path.join(dir, "TIVERON_GAUGEx64.dll");
  fs.copyFileSync(WIN64_MODULE, module);
  // %LOCALAPPDATA% of the prefix's one user.
  const users = path.join(WINEPREFIX, "drive_c", "users");
  const copies = () => fs.readdirSync(users).flatMap(user => {
    const folder = path.join(users, user, "AppData", "Local", "gaugehost", "modules");
    return fs.existsSync(folder) ? fs.readdirSync(folder).map(name => path.join(folder, name)) : [];
  });
  const before = new Set(copies());
  const {server, page} = await live(module);
  const made = copies().filter(copy => !before.has(copy));
  assert.equal(made.length, 1, "copies: " + made);
  assert.deepEqual(fs.readdirSync(made[0]), ["TIVERON_GAUGEx64.dll"]);
  assert.ok(fs.readFileSync(path.join(made[0], "TIVERON_GAUGEx64.dll")).equals(fs.readFileSync(module)));
  // The file gone, the runner answers on.
  fs.rmSync(module);
  const held = await knobHold(page, 29.92);
  assert.ok(held > 29.97, "setting " + held);
  await page.close();
  await stopped(server);
  assert.ok(!fs.existsSync(made[0]), "the copy is removed with its runner");
  fs.rmSync(dir, {recursive: true, force: true});
});
