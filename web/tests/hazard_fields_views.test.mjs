// The Hazard and Fields views and the Spectrum view's conditional spectrum
// in a real browser (Debian's chromium, driven by playwright-core), at a
// desktop's size and a phone's, held against the native library
// (tests/print_views, the same calculations natively): the hazard's curves,
// UHS and deaggregation as exported, and a field's every site, bit for bit.
// Each waits on what the page says it has done (body[data-hazard],
// body[data-fields], body[data-conditional]), never on the clock.
//
// Environment (ctest sets it): ORVIKA_WEB_PAGE the folder holding index.html,
// ORVIKA_PRINT_VIEWS the native helper, CHROMIUM the browser.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const pageUrl = pathToFileURL(join(env("ORVIKA_WEB_PAGE"), "index.html")).href;
const sizes = [{ width: 1280, height: 1000 }, { width: 390, height: 844 }];

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
});
after(async () => {
  await browser?.close();
});

async function openView(viewport, id, signal) {
  const page = await browser.newPage({ acceptDownloads: true, viewport });
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready=true]");
  await page.click(`#view-${id}`);
  await page.waitForSelector(`body[data-${signal}=drawn]`);
  return page;
}

// Waits for the answer to a change.
async function redrawn(page, signal, change) {
  await page.evaluate((s) => { document.body.dataset[s] = "asked"; }, signal);
  await change();
  await page.waitForSelector(`body[data-${signal}=drawn], body[data-${signal}=refused]`);
}

// The page's request as print_views's arguments.
function argumentsOf(request, prefix = "") {
  return Object.entries(request).flatMap(([k, v]) => {
    const key = prefix + k;
    if (Array.isArray(v)) return [`${key}=${v.map(String).join(",")}`];
    if (v && typeof v === "object") return argumentsOf(v, `${key}.`);
    if (typeof v === "boolean") return [`${key}=${v ? 1 : 0}`];
    return [`${key}=${v === Infinity ? "inf" : String(v)}`];
  });
}

const native = (what, request) => execFileSync(env("ORVIKA_PRINT_VIEWS"), [what, ...argumentsOf(request)], { encoding: "latin1", maxBuffer: 1 << 26 })
  .trimEnd().split("\n");

async function csv(page, button) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
  const lines = readFileSync(await download.path(), "latin1").trimEnd().split("\n");
  return { head: lines[0].split(","), rows: lines.slice(1).map((l) => l.split(",")) };
}

const same = (text, value, what) => assert.ok(Object.is(Number(text === "nan" ? NaN : text), value) || (Number.isNaN(value) && text === "nan"), `${what}: page ${text}, native ${value}`);

describe("the hazard view", () => {
  test("verify the curves, UHS and deaggregation are the native library's, exported with units, on a desktop and a phone", async () => {
    for (const viewport of sizes) {
      const page = await openView(viewport, "hazard", "hazard");
      for (const change of [null, async () => { await page.fill("#hz-east", "12.5"); }, async () => { await page.fill("#hz-truncation", "3"); }]) {
        if (change) await redrawn(page, "hazard", change);
        const request = await page.evaluate(() => hazardRequest);
        const values = native("hazard", request).map(Number);
        const P = request.periods.length, L = request.levels.length, R = request.return_periods.length;
        const curves = await csv(page, "#hazard-csv-curves");
        assert.equal(curves.head[0], "level (g)");
        assert.match(curves.head[1], /^rate at 0\.2 s \(1\/yr\)$/);
        assert.equal(curves.rows.length, L);
        for (let k = 0; k < L; ++k) for (let i = 0; i < P; ++i) same(curves.rows[k][1 + 2 * i], values[i * L + k], `rate ${i} ${k}`);
        const uhs = await csv(page, "#hazard-csv-uhs");
        assert.deepEqual(uhs.head, ["PERIOD (s)", ...request.return_periods.map((r) => `PSA at ${r} yr (g)`)]);
        for (let j = 0; j < R; ++j) for (let i = 0; i < P; ++i) same(uhs.rows[i][1 + j], values[P * L + j * P + i], `UHS ${j} ${i}`);
        const d = await page.evaluate(() => views.find((v) => v.id === "hazard").run.deaggregation);
        const at = P * L + R * P;
        assert.deepEqual([d.level, d.total, d.mean_M, d.mean_R, d.mean_epsilon], values.slice(at, at + 5));
        const bins = await csv(page, "#hazard-csv-deagg");
        assert.equal(bins.head.at(-1), "rate (1/yr)");
        bins.rows.forEach((row, n) => same(row.at(-1), values[at + 5 + n], `bin ${n}`));
        // The bins hold the whole rate at the level.
        const sum = bins.rows.reduce((s, row) => s + Number(row.at(-1)), 0);
        assert.ok(Math.abs(sum - d.total) <= 1e-12 * d.total, `${sum} against ${d.total}`);
        assert.match(await page.textContent("#hazard-means"), /mean M [\d.]+, mean R_Rup [\d.]+ km, mean ε -?[\d.]+/);
      }
      // A click on the plan moves the site, and the curves follow it.
      const before = await page.evaluate(() => hazardRequest.site.east);
      await redrawn(page, "hazard", () => page.click("#hazard-plan svg", { position: { x: 20, y: 20 } }));
      assert.notEqual(await page.evaluate(() => hazardRequest.site.east), before);
      // A distribution the library refuses is named.
      await redrawn(page, "hazard", () => page.fill("#hz-bin", "0.3"));
      assert.match(await page.textContent("#hazard-status"), /^Not computed: magnitudes: .*bin/);
      // Its own fields read as the rupture's do: a decimal past a double is refused.
      await redrawn(page, "hazard", () => page.fill("#hz-east", "1e999"));
      assert.equal(await page.textContent("#hz-east-message"), "value (1e999) out of range");
      assert.equal(await page.textContent("#hazard-status"), "East: value (1e999) out of range.");
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });
});

describe("the fields view", () => {
  test("verify each realization is the native one to the bit, Next draws the next, and the seed and realization are in the link", async () => {
    for (const viewport of sizes) {
      const page = await openView(viewport, "fields", "fields");
      const drawn = [];
      for (const change of [null, () => page.click("#fd-next"), () => page.fill("#fd-seed", "18446744073709551")]) {
        if (change) await redrawn(page, "fields", change);
        const request = await page.evaluate(() => fieldsRequest);
        const lines = native("field", request);
        const field = await page.evaluate(() => {
          const f = views.find((v) => v.id === "fields").field;
          return { eta: f.eta, epsilon: Array.from(f.epsilon), PSA: Array.from(f.PSA) };
        });
        assert.equal(field.eta, Math.fround(Number(lines[0])));
        assert.equal(field.PSA.length, lines.length - 1);
        lines.slice(1).forEach((line, k) => {
          const [e, p] = line.split("\t").map((t) => Math.fround(Number(t)));
          assert.ok(Object.is(field.epsilon[k], e) && Object.is(field.PSA[k], p), `site ${k}: page ${field.epsilon[k]} ${field.PSA[k]}, native ${line}`);
        });
        drawn.push(field.PSA[0]);
      }
      assert.equal(await page.inputValue("#fd-realization"), "1");
      assert.notEqual(drawn[0], drawn[1]);
      const exported = await csv(page, "#export");
      assert.deepEqual(exported.head, ["east (km)", "north (km)", "median PSA (g)", "Total_Sigma", "eta", "epsilon", "PSA (g)", "status"]);
      await page.waitForSelector("body[data-link=written]");
      const hash = await page.evaluate(() => location.hash);
      assert.match(hash, /fields\.seed=18446744073709551/);
      assert.match(hash, /fields\.r=1/);
      await redrawn(page, "fields", () => page.fill("#fd-seed", "-1"));
      assert.match(await page.textContent("#fields-status"), /^Seed: a whole number/);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });
});

// The Map view's rupture typed as decimals reaches both views as the doubles
// nearest them, as orvika-sites and the Python package read a rupture; the
// native side is given the typed text.
describe("a rupture of decimal geometry", () => {
  const typed = { east: "0.1", north: "-25.3", strike: "35.7", length: "60.1", width: "25.3" };
  async function typedOnMap(id, signal) {
    const page = await openView(sizes[0], "map", "map");
    for (const [name, text] of Object.entries({ ...typed, reach: "100.5" })) {
      await page.evaluate(() => { document.body.dataset.map = "asked"; });
      await page.fill(`#map-${name}`, text);
      await page.waitForSelector("body[data-map=drawn]");
    }
    await page.evaluate((s) => { document.body.dataset[s] = "asked"; }, signal);
    await page.click(`#view-${id}`);
    await page.waitForSelector(`body[data-${signal}=drawn]`);
    return page;
  }
  const doubles = Object.fromEntries(Object.entries(typed).map(([k, t]) => [k, Number(t)]));

  test("verify the hazard's curves and UHS are the native library's on the doubles of the typed decimals", async () => {
    const page = await typedOnMap("hazard", "hazard");
    const request = await page.evaluate(() => hazardRequest);
    for (const [k, v] of Object.entries(doubles)) assert.ok(Object.is(request.fault[k], v), `fault.${k}: ${request.fault[k]}, typed ${typed[k]}`);
    const values = native("hazard", { ...request, fault: { ...request.fault, ...typed } }).map(Number);
    const P = request.periods.length, L = request.levels.length, R = request.return_periods.length;
    const curves = await csv(page, "#hazard-csv-curves");
    for (let k = 0; k < L; ++k) for (let i = 0; i < P; ++i) same(curves.rows[k][1 + 2 * i], values[i * L + k], `rate ${i} ${k}`);
    const uhs = await csv(page, "#hazard-csv-uhs");
    for (let j = 0; j < R; ++j) for (let i = 0; i < P; ++i) same(uhs.rows[i][1 + j], values[P * L + j * P + i], `UHS ${j} ${i}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify a field is the native one to the bit on the doubles of the typed decimals and reach", async () => {
    const page = await typedOnMap("fields", "fields");
    const request = await page.evaluate(() => fieldsRequest);
    for (const [k, v] of Object.entries(doubles)) assert.ok(Object.is(request.rupture[k], v), `rupture.${k}: ${request.rupture[k]}, typed ${typed[k]}`);
    assert.deepEqual([request.grid.eastFrom, request.grid.northTo], [-100.5, 100.5]);
    const lines = native("field", { ...request, rupture: { ...request.rupture, ...typed } });
    const field = await page.evaluate(() => {
      const f = views.find((v) => v.id === "fields").field;
      return { epsilon: Array.from(f.epsilon), PSA: Array.from(f.PSA) };
    });
    assert.equal(field.PSA.length, lines.length - 1);
    lines.slice(1).forEach((line, k) => {
      const [e, p] = line.split("\t").map((t) => Math.fround(Number(t)));
      assert.ok(Object.is(field.epsilon[k], e) && Object.is(field.PSA[k], p), `site ${k}: page ${field.epsilon[k]} ${field.PSA[k]}, native ${line}`);
    });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe("the conditional spectrum", () => {
  test("verify the spectrum view draws it, the target at T* with no spread", async () => {
    for (const viewport of sizes) {
      const page = await browser.newPage({ viewport });
      await page.goto(pageUrl);
      await page.waitForSelector("body[data-ready=true]");
      await page.selectOption("#cs-period", "0.5");
      await page.fill("#cs-epsilon", "1.5");
      await page.check("#cs-on");
      await page.waitForSelector("body[data-conditional=drawn]");
      const { cs, row } = await page.evaluate(() => {
        const view = views.find((v) => v.id === "spectrum");
        const s = view.conditional;
        const i = s.periods.indexOf(0.5);
        const current = evaluateScenarios(view.ctx.orvika, [{ ...view.ctx.scenario, PERIOD: Math.fround(0.5) }])[0];
        return { cs: { mean: s.mean_ln_PSA[i], sd: s.sd_ln_PSA[i], rho: s.rho[i], n: s.periods.length, spectral: Array.from(view.ctx.periods).filter((p) => p > 0).length }, row: { PSA: current.PSA, sigma: current.Total_Sigma } };
      });
      assert.equal(cs.sd, 0);
      assert.equal(cs.rho, 1);
      const target = Math.log(row.PSA) + 1.5 * row.sigma;
      assert.ok(Math.abs(cs.mean - target) <= 1e-12 * Math.abs(target), `${cs.mean} against ${target}`);
      assert.equal(cs.n, cs.spectral);
      assert.equal(await page.locator('#chart path[stroke="#e07b00"]').count() > 0, true);
      await page.close();
    }
  });
});
