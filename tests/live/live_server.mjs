// Starting `gaugehost live` and the system's Chromium, for the browser
// tests, the live view's benchmark and the README's picture.
import {spawn} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {chromium} from "playwright-core";

// The server's process and the URL it prints once it serves.
export async function liveStart(gaugehost, args = []) {
  const server = spawn(gaugehost, ["live", ...args], {stdio: ["ignore", "pipe", "pipe"]});
  let said = "";
  server.stderr.on("data", chunk => { said += chunk; });
  const url = await new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", chunk => {
      out += chunk;
      const found = out.match(/open (http:\/\/\S+)/);
      if (found) resolve(found[1]);
    });
    server.on("exit", code => reject(new Error("gaugehost live exited " + code + ": " + said)));
    setTimeout(() => reject(new Error("gaugehost live did not start: " + said)), 60000);
  });
  return {server, url, said: () => said};
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter))
    for (const name of ["chromium", "chromium-browser"])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error("no chromium on PATH: set CHROMIUM");
}

// Headless, and quiet: without these flags Chromium reaches for the
// network at every start. Playwright never downloads a browser here.
export function browserLaunch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}
