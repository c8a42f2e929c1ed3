// Makes docs/live-view.png, the README's picture of the live view: the
// default panel filling the window in a right turn, flown from paused by
// a key (its notice in the corner), the altimeter knob's press as the
// last, the map's tooltip showing.
//   node scripts/live-picture.mjs [build/linux64/gaugehost]
import path from "node:path";
import {fileURLToPath} from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const {browserLaunch, liveStart} = await import(path.join(root, "tests/live/live_server.mjs"));
const {server, url} = await liveStart(process.argv[2] || path.join(root, "build/linux64/gaugehost"), ["--port", "18500"]);
const browser = await browserLaunch();
try {
  const page = await browser.newPage({viewport: {width: 1400, height: 760}});
  await page.goto(url);
  await page.waitForFunction(() => window.liveState && window.liveFrames > 0);
  const box = await page.locator("#panel").boundingBox();
  const k = box.width / (await page.evaluate(() => window.liveState.screen[0]));
  const at = async (name, dx, dy) => {
    const g = await page.evaluate(gauge => window.liveState.gauges.find(g => g.name === gauge), name);
    return {x: box.x + (g.x + dx * g.width / g.design_width) * k, y: box.y + (g.y + dy * g.height / g.design_height) * k};
  };
  const knob = await at("Altimetro", 50, 270);
  await page.mouse.move(knob.x, knob.y);
  await page.mouse.down();
  await page.waitForTimeout(600);
  await page.mouse.up();
  await page.keyboard.down("ArrowRight");
  await page.waitForTimeout(1300);
  await page.keyboard.up("ArrowRight");
  await page.keyboard.down("ArrowDown");
  await page.waitForTimeout(900);
  await page.keyboard.up("ArrowDown");
  await page.waitForTimeout(2500);
  const map = await at("FlightMap", 80, 300);
  await page.mouse.move(map.x, map.y);
  await page.waitForTimeout(900);
  await page.screenshot({path: path.join(root, "docs/live-view.png")});
} finally {
  await browser.close();
  server.kill("SIGINT");
}
