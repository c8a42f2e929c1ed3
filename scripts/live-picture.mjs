// Makes docs/live-view.png, the README's picture of the live view: the
// default panel in a right turn, the map's tooltip showing.
//   node scripts/live-picture.mjs [build/linux64/gaugehost]
import path from "node:path";
import {fileURLToPath} from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const {browserLaunch, liveStart} = await import(path.join(root, "tests/live/live_server.mjs"));
const {server, url} = await liveStart(process.argv[2] || path.join(root, "build/linux64/gaugehost"), ["--port", "18500"]);
const browser = await browserLaunch();
try {
  const page = await browser.newPage({viewport: {width: 1500, height: 640}});
  await page.goto(url);
  await page.waitForFunction(() => window.liveState && window.liveFrames > 0);
  await page.locator("#pause").click();
  await page.keyboard.down("ArrowRight");
  await page.waitForTimeout(1300);
  await page.keyboard.up("ArrowRight");
  await page.keyboard.down("ArrowDown");
  await page.waitForTimeout(900);
  await page.keyboard.up("ArrowDown");
  await page.waitForTimeout(3000);
  const map = await page.evaluate(() => window.liveState.gauges.find(g => g.name === "FlightMap"));
  const box = await page.locator("#panel").boundingBox();
  await page.mouse.move(box.x + map.x + 60, box.y + map.y + 230);
  await page.waitForTimeout(900);
  await page.screenshot({path: path.join(root, "docs/live-view.png")});
} finally {
  await browser.close();
  server.kill("SIGINT");
}
