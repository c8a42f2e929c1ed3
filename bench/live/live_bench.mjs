// The live view's figures, measured as a user meets them:
//   - input to pixels: a press in the page until the picture that shows it
//     is on screen, timed by the page itself (median and 99th percentile);
//   - server cost: the CPU gaugehost's own process (the loop and the
//     server) spends while flying at 30 pictures a second, at ×1 and at
//     ×2, and while paused with nothing changing; the module's runner is
//     shown apart, and beside it the two together.
//
//   node bench/live/live_bench.mjs [build/linux64/gaugehost] [presses] [scale]
//
// (presses 0 for a scale other than 1: they aim as the page shows scale 1)
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const {browserLaunch, liveStart} = await import(path.join(root, "tests/live/live_server.mjs"));
const gaugehost = process.argv[2] || path.join(root, "build/linux64/gaugehost");
const presses = Number(process.argv[3] || 200);
const scale = process.argv[4] || "1";
const TICKS = 100;  // clock ticks a second in /proc on Linux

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
  return {gaugehost: (cpuSeconds(pid) - before) / wall, runner: runner / wall};
}
const percent = x => (100 * x).toFixed(1) + " %";
function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

const {server, url} = await liveStart(gaugehost, ["--port", "18400", "--scale", scale]);
const browser = await browserLaunch();
try {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.liveState && window.liveFrames > 0);

  // Paused, nothing changing: the loop should only wait.
  await page.waitForTimeout(1000);
  const idle = await cpuShare(server.pid, 10);

  // Presses on the fuel selector, each turning it a step, so each one
  // changes the picture; paused, so the press is all that changes it.
  const selector = await page.evaluate(() => window.liveState.gauges.find(g => g.name === "Fuel_Selector"));
  const box = await page.locator("#panel").boundingBox();
  const x = box.x + selector.x + selector.width / 2, y = box.y + selector.y + selector.height / 2;
  await page.evaluate(() => { window.liveLatencies.length = 0; });
  for (let i = 0; i < presses; ++i) {
    await page.mouse.click(x, y);
    await page.waitForFunction(n => window.liveLatencies.length > n, i, {timeout: 5000});
    // A person's presses are tens of milliseconds apart at the least, and
    // not in step with the browser's frames.
    await page.waitForTimeout(40 + (i * 37) % 110);
  }
  const latencies = await page.evaluate(() => window.liveLatencies.slice());

  // Flying at x1: 30 ticks and up to 30 pictures a second, in a turn.
  await page.locator("#pause").click();
  await page.keyboard.down("ArrowRight");
  await page.waitForTimeout(1500);
  await page.keyboard.up("ArrowRight");
  const framesBefore = await page.evaluate(() => window.liveFrames);
  const flying = await cpuShare(server.pid, 10);
  const framesPerSecond = (await page.evaluate(() => window.liveFrames) - framesBefore) / 10;
  // And at ×2: twice the ticks, the same pictures.
  await page.selectOption("#rate", "2");
  await page.waitForTimeout(1000);
  const twiceBefore = await page.evaluate(() => window.liveFrames);
  const twice = await cpuShare(server.pid, 10);
  const twicePerSecond = (await page.evaluate(() => window.liveFrames) - twiceBefore) / 10;

  // Presses aim at the panel as the page shows it at scale 1; give 0 for
  // another scale.
  if (latencies.length)
    console.log(`input to pixels over ${latencies.length} presses: median ${quantile(latencies, 0.5).toFixed(1)} ms, ` +
                `99th percentile ${quantile(latencies, 0.99).toFixed(1)} ms (goals: 30 ms, 60 ms)`);
  console.log(`flying: ${framesPerSecond.toFixed(1)} pictures a second reached the page; gaugehost ${percent(flying.gaugehost)} ` +
              `of a core (goal under 25 %), the module's runner ${percent(flying.runner)}`);
  console.log(`flying at ×2: ${twicePerSecond.toFixed(1)} pictures a second; gaugehost ${percent(twice.gaugehost)}, ` +
              `the runner ${percent(twice.runner)}, together ${percent(twice.gaugehost + twice.runner)} of a core ` +
              `(goal under 25 %)`);
  console.log(`paused: gaugehost ${percent(idle.gaugehost)} of a core (goal under 3 %), the runner ${percent(idle.runner)}`);
} finally {
  await browser.close();
  server.kill("SIGINT");
}
