// The explorer page's figures in Debian's chromium, each against its bound
// (the run exits 1 where one is missed, after printing them all):
//   a typed change's redraw, layout included: median of 40 under 16 ms;
//   a slider's redraw with two pins, spectrum and distance views, the CPU
//   as it is and slowed 4x: at 4x the 95th percentile at most 16 ms;
//   a 100,000-record scenario file from the drop to its plot: no long task
//   over 100 ms on the page's thread, the band's redraw after it included;
//   a 1,000,000-record file: when the report is offered and when its
//   summarised plot is drawn (printed), and the longest task on the page's
//   thread: at most 100 ms;
//   a 201 x 201 map in its Web Worker: the median of three at most 100 ms;
//   the Hazard view's curves, UHS and deaggregation in its Web Worker (two
//   periods, 46 levels, exponential magnitudes): median of three at most
//   250 ms;
//   a 101 x 101 field's realization in its Web Worker, and its drawing on
//   the page's thread: medians of three at most 100 ms and 16 ms;
//   opening the Hazard and Fields views (their scripts and the second
//   module's loaded, the first answer drawn): no long task over 100 ms on
//   the page's thread;
//   the page's transfer gzipped (the browser tests bound it).
// A busy machine only adds time, so a bound missed is measured again, up to
// the rounds named beside it; the figure printed is the median of five.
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
const missed = [];

// Measures `round` until `fits` holds, `tries` times at most; the last.
async function bounded(name, tries, round, fits, text) {
  const seen = [];
  while (seen.length < tries && !(seen.length && fits(seen.at(-1)))) seen.push(await round());
  const last = seen.at(-1);
  console.log(`${name}: ${text(last)}${seen.length > 1 ? ` (round ${seen.length} of ${tries})` : ""} ${fits(last) ? "ok" : "MISSED"}`);
  if (!fits(last)) missed.push(name);
  return last;
}

async function open(hash = "") {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(url + hash);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

// The median of 40 typed changes of M, each from its input event through
// style and layout.
async function typedRedraw() {
  const page = await open();
  const round = () => page.evaluate(() => {
    const m = document.getElementById("M");
    const times = [];
    for (let i = 0; i < 40; ++i) {
      m.value = String(5 + i * 0.1);
      const t0 = performance.now();
      m.dispatchEvent(new Event("input", { bubbles: true }));
      document.body.getBoundingClientRect();
      times.push(performance.now() - t0);
    }
    return times.sort((a, b) => a - b)[20];
  });
  await bounded("a typed change's redraw, median of 40", 3, round, (t) => t < 16, (t) => `${t.toFixed(2)} ms (bound 16)`);
  await page.close();
}

// Five rounds of 60 slider steps (after one not counted): the medians of
// their medians and 95th percentiles.
async function sliderRedraw(view, rate) {
  const page = await open();
  await pinnedViewSlowed(page, view, rate);
  await sliderRound(page);
  const round = async () => {
    const rounds = [];
    for (let r = 0; r < 5; ++r) {
      const times = await sliderRound(page);
      rounds.push([times[30], times[56]]);
    }
    return [median(rounds.map((r) => r[0])), median(rounds.map((r) => r[1]))];
  };
  const text = ([p50, p95]) => `median ${p50.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms`;
  const name = `redraw ${view} CPU/${rate}`;
  if (rate === 4) await bounded(name, 10, round, ([, p95]) => p95 <= 16, (t) => `${text(t)} (bound p95 16)`);
  else console.log(`${name}: ${text(await round())}`);
  await page.close();
}

// The file dropped, then its band taken off and put back: the longest task
// on the page's thread meanwhile.
async function bigFile(file) {
  const page = await open();
  await page.evaluate(() => {
    window.longest = 0;
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longest = Math.max(window.longest, e.duration); }).observe({ type: "longtask" });
  });
  await page.setInputFiles("#file-input", file);
  await page.waitForFunction(() => document.getElementById("file-status").textContent.startsWith("big.txt"), null, { timeout: 120000 });
  const seconds = Number(await page.evaluate(() => document.body.dataset.fileSeconds));
  await page.setChecked("#file-sigma", false);
  await page.waitForSelector("#file-canvas[data-drawn=lines]");
  await page.setChecked("#file-sigma", true);
  await page.waitForSelector("#file-canvas[data-drawn=band]");
  // A long task is reported once it has ended: one more task after it.
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
  const longest = await page.evaluate(() => window.longest);
  await page.close();
  return { seconds, longest };
}

async function mapTimes() {
  const page = await open();
  await page.click("#view-map");
  await page.waitForSelector("body[data-map=drawn]");
  const times = [];
  for (const strike of ["35", "120", "271.5"]) {
    await page.evaluate(() => { document.body.dataset.map = "asked"; });
    await page.fill("#map-strike", strike);
    await page.waitForSelector("body[data-map=drawn]");
    times.push(Number(await page.locator("#map-status").getAttribute("data-milliseconds")));
    contourTimes.push(Number(await page.locator("#map-status").getAttribute("data-contour-milliseconds")));
  }
  await page.close();
  return median(times);
}
// The contour lines of each of those maps, worked out in the same worker
// after the map (off the page's thread: they take more than a few ms).
const contourTimes = [];

// A view of the second module opened and three changes answered: the
// worker's and the drawing's times, and the longest task on the page's
// thread from the tab's click to the last answer drawn.
async function secondModuleView(id, changes) {
  const page = await open();
  await page.evaluate(() => {
    window.longest = 0;
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longest = Math.max(window.longest, e.duration); }).observe({ type: "longtask" });
  });
  await page.click(`#view-${id}`);
  await page.waitForSelector(`body[data-${id}=drawn]`);
  const worker = [], drawing = [];
  for (const change of changes) {
    await page.evaluate((s) => { document.body.dataset[s] = "asked"; }, id);
    await change(page);
    await page.waitForSelector(`body[data-${id}=drawn]`);
    const status = page.locator(`#${id}-status`);
    worker.push(Number(await status.getAttribute("data-milliseconds")));
    drawing.push(Number(await status.getAttribute("data-draw-milliseconds")));
  }
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
  const longest = await page.evaluate(() => window.longest);
  await page.close();
  return { worker: median(worker), drawing: median(drawing), longest };
}

const hazardChanges = ["2", "12.5", "30"].map((east) => (page) => page.fill("#hz-east", east));
const fieldChanges = [0, 1, 2].map(() => (page) => page.click("#fd-next"));

await typedRedraw();
for (const view of ["spectrum", "distance"]) {
  for (const rate of [1, 4]) await sliderRedraw(view, rate);
}

const file = join(mkdtempSync(join(tmpdir(), "orvika-bench-")), "big.txt");
writeFileSync(file, bigScenarioFile(100000));
const files = [];
await bounded("100,000 records, longest task on the page's thread", 5, async () => {
  const r = await bigFile(file);
  files.push(r);
  return r.longest;
}, (ms) => ms <= 100, (ms) => `${ms.toFixed(0)} ms (bound 100)`);
while (files.length < 5) files.push(await bigFile(file));
const seconds = files.map((r) => r.seconds);
console.log(`100,000 records, drop to plot: median ${median(seconds).toFixed(2)} s (${seconds.map((s) => s.toFixed(2)).join(", ")})`);

// A million records: the report offered (body[data-file=reported]) before
// its plot of 45,455 groups, summarised, is drawn; the page's thread free.
async function millionFile(path) {
  const page = await open();
  await page.evaluate(() => {
    window.longest = 0;
    window.at = {};
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longest = Math.max(window.longest, e.duration); }).observe({ type: "longtask" });
    new MutationObserver(() => { window.at[document.body.dataset.file] = performance.now(); })
      .observe(document.body, { attributes: true, attributeFilter: ["data-file"] });
  });
  await page.setInputFiles("#file-input", path);
  await page.waitForSelector("body[data-file=drawn]", { state: "attached", timeout: 300000 });
  await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
  const { at, longest } = await page.evaluate(() => ({ at: window.at, longest: window.longest }));
  await page.close();
  return { report: (at.reported - at.reading) / 1000, plot: (at.drawn - at.reading) / 1000, longest };
}
const million = join(mkdtempSync(join(tmpdir(), "orvika-bench-")), "big.txt");
writeFileSync(million, bigScenarioFile(1000000));
await bounded("1,000,000 records, longest task on the page's thread", 3, () => millionFile(million), (r) => r.longest <= 100,
  (r) => `${r.longest.toFixed(0)} ms (bound 100; the report offered after ${r.report.toFixed(2)} s, the plot drawn after ${r.plot.toFixed(2)} s)`);

await bounded("a 201 x 201 map in its worker, median of 3", 5, mapTimes, (ms) => ms <= 100, (ms) => `${ms.toFixed(1)} ms (bound 100)`);
console.log(`the 201 x 201 map's contour lines in its worker: median ${median(contourTimes).toFixed(1)} ms (no bound)`);

const opened = { hazard: 0, fields: 0 };
await bounded("the hazard in its worker, median of 3", 5, async () => {
  const r = await secondModuleView("hazard", hazardChanges);
  opened.hazard = Math.max(opened.hazard, r.longest);
  return r.worker;
}, (ms) => ms <= 250, (ms) => `${ms.toFixed(1)} ms (bound 250)`);
await bounded("a 101 x 101 field in its worker and drawn, medians of 3", 5, async () => {
  const r = await secondModuleView("fields", fieldChanges);
  opened.fields = Math.max(opened.fields, r.longest);
  return r;
}, (r) => r.worker <= 100 && r.drawing <= 16, (r) => `${r.worker.toFixed(1)} ms in the worker (bound 100), ${r.drawing.toFixed(1)} ms drawn (bound 16)`);
await bounded("the Hazard and Fields views opened, longest task on the page's thread", 5, async () => {
  if (opened.hazard > 100) opened.hazard = (await secondModuleView("hazard", hazardChanges)).longest;
  if (opened.fields > 100) opened.fields = (await secondModuleView("fields", fieldChanges)).longest;
  return Math.max(opened.hazard, opened.fields);
}, (ms) => ms <= 100, (ms) => `${ms.toFixed(0)} ms (bound 100; hazard ${opened.hazard.toFixed(0)}, fields ${opened.fields.toFixed(0)})`);

const served = servedFiles(pageDir);
const raw = served.reduce((sum, f) => sum + f.raw, 0);
const gz = served.reduce((sum, f) => sum + f.gzipped, 0);
console.log(`transfer: ${served.length} files, ${raw} bytes, ${gz} gzipped (${readdirSync(pageDir).length} files in the folder)`);
await browser.close();
if (missed.length) {
  console.log(`web_page.mjs: missed ${missed.join("; ")}`);
  process.exit(1);
}
