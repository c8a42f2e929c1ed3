// The live view's figures, measured as a user meets them, on a screen of
// one device pixel a point and on one of two, where the page draws the
// panel at about twice the scale:
//   - input to pixels: a press in the page until the picture that shows it
//     is on screen, timed by the page itself (median and 99th percentile);
//   - input to state: the same press until the state that shows it (what
//     the side panel draws from) reached the page, paused;
//   - cost: the CPU gaugehost (the loop and the server) and the module's
//     runner spend together, while flying at 30 pictures a second (at the
//     time rate ×1, and at ×2: twice the ticks, the same pictures) and
//     while paused with nothing changing, each shown apart too.
//
//   node bench/live/live_bench.mjs [build/linux64/gaugehost] [presses] [layout scale]
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const {browserLaunch, liveStart} = await import(path.join(root, "tests/live/live_server.mjs"));
const gaugehost = process.argv[2] || path.join(root, "build/linux64/gaugehost");
const presses = Number(process.argv[3] || 200);
const layoutScale = process.argv[4] || "1";
const TICKS = 100;  // clock ticks a second in /proc on Linux
// A window that gives the default panel about its own size on the page.
const VIEWPORT = {width: 1400, height: 800};

function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / TICKS;  // utime, stime
}
function children(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number);
  } catch { return []; }
}
// The runner sits below its sandbox's own first process, whose time
// counts a child's only once the child has ended: every process below.
function descendants(pid) {
  return children(pid).flatMap(child => [child, ...descendants(child)]);
}
async function cpuShare(pid, seconds) {
  const runners = descendants(pid);
  const before = cpuSeconds(pid), runnerBefore = runners.map(cpuSeconds);
  const start = performance.now();
  await new Promise(resolve => setTimeout(resolve, seconds * 1000));
  const wall = (performance.now() - start) / 1000;
  const runner = runners.reduce((sum, r, i) => sum + cpuSeconds(r) - runnerBefore[i], 0);
  const gaugehostShare = (cpuSeconds(pid) - before) / wall;
  return {gaugehost: gaugehostShare, runner: runner / wall, all: gaugehostShare + runner / wall};
}
const percent = x => (100 * x).toFixed(1) + " %";
function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

async function measure(browser, deviceScaleFactor, port) {
  const {server, url} = await liveStart(gaugehost, ["--port", String(port), "--scale", layoutScale]);
  const page = await browser.newPage({viewport: VIEWPORT, deviceScaleFactor});
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.liveState && window.liveFrames > 0);
    // The picture at the scale the page asked for, one pixel a device pixel.
    await page.waitForFunction(() => {
      const canvas = document.getElementById("panel");
      return Math.abs(canvas.width - canvas.getBoundingClientRect().width * devicePixelRatio) <= 1;
    });
    await page.waitForTimeout(1000);
    const scale = await page.evaluate(() => window.liveState.scale);

    // Paused, nothing changing: the loop should only wait.
    const idle = await cpuShare(server.pid, 10);

    // Presses on the fuel selector, each turning it a step, so each one
    // changes the picture; paused, so the press is all that changes it.
    const selector = await page.evaluate(() => window.liveState.gauges.find(g => g.name === "Fuel_Selector"));
    const box = await page.locator("#panel").boundingBox();
    const k = box.width / (await page.evaluate(() => window.liveState.screen[0]));
    const x = box.x + (selector.x + selector.width / 2) * k, y = box.y + (selector.y + selector.height / 2) * k;
    await page.evaluate(() => {
      window.liveLatencies.length = 0;
      // When the button went down, and when the state showing the
      // selector turned came: the page keeps its state in window.liveState.
      window.benchDelays = [];
      let shown = window.liveState, down = null;
      addEventListener("pointerdown", () => { down = {at: performance.now(), from: shown.settings.fuel_selector}; }, true);
      Object.defineProperty(window, "liveState", {get: () => shown, set: s => {
        shown = s;
        if (down && s.settings.fuel_selector !== down.from) { window.benchDelays.push(performance.now() - down.at); down = null; }
      }});
    });
    for (let i = 0; i < presses; ++i) {
      await page.mouse.click(x, y);
      await page.waitForFunction(n => window.liveLatencies.length > n && window.benchDelays.length > n, i,
                                 {timeout: 5000});
      // A person's presses are tens of milliseconds apart at the least, and
      // not in step with the browser's frames.
      await page.waitForTimeout(40 + (i * 37) % 110);
    }
    const latencies = await page.evaluate(() => window.liveLatencies.slice());
    const delays = await page.evaluate(() => window.benchDelays.slice());

    // Flying at x1: 30 ticks and up to 30 pictures a second, in a turn.
    await page.locator("#pause").click();
    await page.keyboard.down("ArrowRight");
    await page.waitForTimeout(1500);
    await page.keyboard.up("ArrowRight");
    const framesBefore = await page.evaluate(() => window.liveFrames);
    const flying = await cpuShare(server.pid, 10);
    const framesPerSecond = (await page.evaluate(() => window.liveFrames) - framesBefore) / 10;
    await page.selectOption("#rate", "2");
    await page.waitForTimeout(1000);
    const twiceBefore = await page.evaluate(() => window.liveFrames);
    const twice = await cpuShare(server.pid, 10);
    const twicePerSecond = (await page.evaluate(() => window.liveFrames) - twiceBefore) / 10;
    return {scale, latencies, delays, idle, flying, framesPerSecond, twice, twicePerSecond};
  } finally {
    await page.close();
    server.kill("SIGINT");
  }
}

const browser = await browserLaunch();
try {
  for (const [n, deviceScaleFactor] of [1, 2].entries()) {
    const m = await measure(browser, deviceScaleFactor, 18400 + 10 * n);
    console.log(`${deviceScaleFactor} device pixel${deviceScaleFactor > 1 ? "s" : ""} a point, ` +
                `${VIEWPORT.width} x ${VIEWPORT.height}: the page draws at x${m.scale.toFixed(2)}`);
    console.log(`  input to pixels over ${m.latencies.length} presses: median ${quantile(m.latencies, 0.5).toFixed(1)} ms, ` +
                `99th percentile ${quantile(m.latencies, 0.99).toFixed(1)} ms (goals: under 30 ms, 60 ms)`);
    console.log(`  input to state, paused: median ${quantile(m.delays, 0.5).toFixed(1)} ms, ` +
                `99th percentile ${quantile(m.delays, 0.99).toFixed(1)} ms (goal: within 100 ms)`);
    console.log(`  flying: ${m.framesPerSecond.toFixed(1)} pictures a second reached the page; gaugehost and its runner ` +
                `${percent(m.flying.all)} of a core (goal under 25 %): gaugehost ${percent(m.flying.gaugehost)}, ` +
                `the runner ${percent(m.flying.runner)}`);
    console.log(`  flying at the time rate x2: ${m.twicePerSecond.toFixed(1)} pictures a second; together ` +
                `${percent(m.twice.all)} (goal under 25 %): gaugehost ${percent(m.twice.gaugehost)}, ` +
                `the runner ${percent(m.twice.runner)}`);
    console.log(`  paused: ${percent(m.idle.all)} of a core (goal under 3 %): gaugehost ${percent(m.idle.gaugehost)}, ` +
                `the runner ${percent(m.idle.runner)}`);
  }
} finally {
  await browser.close();
}
