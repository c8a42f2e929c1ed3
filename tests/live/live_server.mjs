// Starting `gaugehost live` and the system's Chromium, for the browser
// tests, the live view's benchmark and the README's picture; and a raw
// request to a server, for the tests of what it refuses.
import {spawn} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {chromium} from "playwright-core";

// The server's process and the URL it prints once it serves. `gaugehost`
// is the program, or the program and what comes before "live" (Wine and
// gaugehost.exe).
export async function liveStart(gaugehost, args = []) {
  const [program, ...before] = [gaugehost].flat();
  const server = spawn(program, [...before, "live", ...args], {stdio: ["ignore", "pipe", "pipe"]});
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
    // Not a reason for the tests' process to stay once they are done.
    setTimeout(() => reject(new Error("gaugehost live did not start: " + said)), 60000).unref();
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

// One raw request, so every header and the path are as given.
export function request(url, {method = "GET", path: target = "/", headers = {}, body} = {}) {
  const {hostname, port} = new URL(url);
  return new Promise((resolve, reject) => {
    const sent = http.request({hostname, port, method, path: target, headers, setHost: !("Host" in headers)}, response => {
      let text = "";
      response.on("data", chunk => { text += chunk; });
      response.on("end", () => resolve({status: response.statusCode, text}));
    });
    sent.on("error", reject);
    if (body !== undefined) sent.write(body);
    sent.end();
  });
}
