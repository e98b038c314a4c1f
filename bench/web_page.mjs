// The explorer page's figures in Debian's chromium: a slider's redraw with
// two pins (spectrum and distance views, the CPU as it is and slowed 4x), a
// 100,000-record scenario file from the drop to its plot, and the page's
// transfer gzipped. Each timing is the median of five rounds.
//   make web && node bench/web_page.mjs build/web
import { mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";
import { bigScenarioFile, pinnedViewSlowed, servedFiles, sliderRound } from "../web/tests/page_figures.mjs";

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

// Five rounds of 60 slider steps (after one not counted): the medians of
// their medians and 95th percentiles.
async function redraw(view, rate) {
  const page = await open();
  await pinnedViewSlowed(page, view, rate);
  await sliderRound(page);
  const rounds = [];
  for (let r = 0; r < 5; ++r) {
    const times = await sliderRound(page);
    rounds.push([times[30], times[56]]);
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

const file = join(mkdtempSync(join(tmpdir(), "orvika-bench-")), "big.txt");
writeFileSync(file, bigScenarioFile(100000));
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

const files = servedFiles(pageDir);
const raw = files.reduce((sum, f) => sum + f.raw, 0);
const gz = files.reduce((sum, f) => sum + f.gzipped, 0);
console.log(`transfer: ${files.length} files, ${raw} bytes, ${gz} gzipped (${readdirSync(pageDir).length} files in the folder)`);
await browser.close();
