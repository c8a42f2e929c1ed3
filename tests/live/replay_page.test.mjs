// The page `gaugehost run` writes, in a real browser from file://, as a
// user opens it: the moment the address names, the timeline, and each
// press shown by the script it shares with the live page.
import {test, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {browserLaunch} from "./live_server.mjs";

const GAUGEHOST = process.env.GAUGEHOST;
assert.ok(GAUGEHOST, "GAUGEHOST names the gaugehost to test");

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gaugehost-replay-"));
const out = path.join(dir, "out");
execFileSync(GAUGEHOST, ["run", "--fps", "2", "--out", out], {stdio: ["ignore", "ignore", "pipe"]});
const flight = JSON.parse(fs.readFileSync(path.join(out, "flight.json"), "utf8"));
const browser = await browserLaunch();
after(async () => {
  await browser.close();
  fs.rmSync(dir, {recursive: true, force: true});
});

async function opened(moment) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  page.on("requestfailed", request => errors.push(request.url() + " did not load"));
  await page.goto("file://" + path.join(out, "index.html") + "#t=" + moment);
  await page.waitForFunction(() => document.getElementById("frame").dataset.frame !== undefined);
  return {page, errors};
}

test("the page opens at the moment its address names, with the last press before it", async () => {
  const cases = [
    {moment: 0, clock: "0:00.0", press: null},
    {moment: 7, clock: "0:07.0", press: flight.presses.filter(p => p.t <= 7).at(-1)},
    {moment: 119.5, clock: "1:59.5", press: flight.presses.at(-1)},
  ];
  assert.ok(cases[1].press && cases[1].press !== cases[2].press, "two different presses to tell apart");
  for (const {moment, clock, press} of cases) {
    const {page, errors} = await opened(moment);
    assert.equal(await page.locator("#clock").textContent(), clock + " / 2:00.0");
    assert.equal(await page.locator("#timeline li").count(), flight.events.length);
    const shown = await page.locator("#press").innerText();
    if (!press) {
      assert.equal(shown.trim(), "No press yet.");
    } else {
      assert.ok(shown.startsWith("Press at "), shown);
      const rows = Object.fromEntries(shown.split("\n").filter(line => line.includes("\t")).map(line => line.split("\t")));
      assert.equal(rows["point"], press.x + ", " + press.y + " (screen pixels)");
      assert.equal(rows["gauge"].split(" at ")[0], press.gauge);
      assert.equal(rows["help id"], press.help_id ? "0x" + press.help_id.toString(16).toUpperCase() : "none");
      for (const line of [...press.host_calls, ...press.events, ...press.windows])
        assert.ok(shown.includes(line), line + " in " + shown);
    }
    assert.deepEqual(errors, [], "nothing failed at " + moment + " s");
    await page.close();
  }
});
