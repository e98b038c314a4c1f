// The explorer page's figures in Debian's chromium: a slider's redraw with
// two pins (spectrum and distance views, the CPU as it is and slowed 4x), a
// 100,000-record scenario file from the drop to its plot, and the page's
// transfer gzipped. Each timing is the median of five rounds.
//   make web && node bench/web_page.mjs build/web
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { createRequire } from "node:module";

const here = new URL(".", import.meta.url).pathname;
const { chromium } = createRequire(join(here, "../web/package.json"))("playwright-core");
const pageDir = resolve(process.argv[2] || "build/web");
const url = pathToFileURL(join(pageDir, "index.html")).href;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function open() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

// 60 steps of the R_Rup slider, each the handler, style and layout.
async function redraw(view, rate) {
  const page = await open();
  await page.click("#pin");
  await page.fill("#M", "6.5");
  await page.click("#pin");
  await page.fill("#M", "7");
  await page.click(`#view-${view}`);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  const rounds = [];
  for (let r = 0; r < 5; ++r) {
    rounds.push(await page.evaluate(() => {
      const slider = document.getElementById("R_Rup-slider");
      const times = [];
      for (let i = 0; i < 60; ++i) {
        slider.value = String(40 + (i % 30));
        const t0 = performance.now();
        slider.dispatchEvent(new Event("input", { bubbles: true }));
        document.body.getBoundingClientRect();
        times.push(performance.now() - t0);
      }
      times.sort((a, b) => a - b);
      return [times[30], times[56]];
    }));
  }
  await page.close();
  return [median(rounds.map((r) => r[0])), median(rounds.map((r) => r[1]))];
}

for (const view of ["spectrum", "distance"]) {
  for (const rate of [1, 4]) {
    const [p50, p95] = await redraw(view, rate);
    console.log(`redraw ${view} CPU/${rate}: median ${p50.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms`);
  }
}

const periods = ["0.01", "0.02", "0.03", "0.05", "0.075", "0.1", "0.15", "0.2", "0.25", "0.3", "0.4", "0.5", "0.75", "1", "1.5", "2", "3", "4", "5", "7.5", "10", "-1"];
const lines = ["PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x"];
for (let n = 0; n < 100000; ++n) {
  const g = Math.floor(n / periods.length);
  const r = 5 + (g % 97);
  lines.push(`${periods[n % periods.length]} ${(5 + (g % 31) / 10).toFixed(1)} 1 0 2 45 ${300 + (g % 11) * 50} 0 -999 ${r} ${r - 2} ${r - 3}`);
}
const file = join(mkdtempSync(join(tmpdir(), "orvika-bench-")), "big.txt");
writeFileSync(file, lines.join("\n") + "\n");
const seconds = [];
let longest = 0;
for (let r = 0; r < 5; ++r) {
  const page = await open();
  await page.evaluate(() => {
    window.longest = 0;
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longest = Math.max(window.longest, e.duration); }).observe({ type: "longtask" });
  });
  await page.setInputFiles("#file-input", file);
  await page.waitForFunction(() => document.getElementById("file-status").textContent.startsWith("big.txt"), null, { timeout: 60000 });
  await page.waitForTimeout(200);
  seconds.push(Number(await page.evaluate(() => document.body.dataset.fileSeconds)));
  longest = Math.max(longest, await page.evaluate(() => window.longest));
  await page.close();
}
console.log(`100,000 records, drop to plot: median ${median(seconds).toFixed(2)} s (${seconds.map((s) => s.toFixed(2)).join(", ")}); longest task on the page's thread ${longest.toFixed(0)} ms`);

const html = readFileSync(join(pageDir, "index.html"), "latin1");
const files = ["index.html", ...[...html.matchAll(/(?:src|href)="([^"#:]+\.(?:js|css))"/g)].map((m) => m[1]),
  "orvika-http.js", "orvika-http.wasm"];
let raw = 0;
let gz = 0;
for (const f of files) {
  const bytes = readFileSync(join(pageDir, f));
  raw += bytes.length;
  gz += gzipSync(bytes).length;
}
console.log(`transfer: ${files.length} files, ${raw} bytes, ${gz} gzipped (${readdirSync(pageDir).length} files in the folder)`);
await browser.close();
