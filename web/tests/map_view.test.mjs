// The map view in a real browser (Debian's chromium, driven by
// playwright-core), held against the native map: every site's distances and
// results bit for bit in its Web Worker, the read-out and the
// click to a site's spectrum, the URL, and a rupture that is not one.
//
// Environment (ctest sets it): ORVIKA_WEB_PAGE the folder holding index.html,
// ORVIKA_PRINT_MAP the native map helper, CHROMIUM the browser.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const pageUrl = pathToFileURL(join(env("ORVIKA_WEB_PAGE"), "index.html")).href;

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
});
after(async () => {
  await browser?.close();
});

async function openMapAt(viewport, deviceScaleFactor = 1, hash = "") {
  const page = await browser.newPage({ viewport, deviceScaleFactor, acceptDownloads: true });
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  await page.goto(pageUrl + hash);
  await page.waitForSelector("body[data-ready=true]");
  if (!hash) await page.click("#view-map");
  await page.waitForSelector("body[data-map=drawn]");
  return page;
}

async function openMap(hash = "") {
  return openMapAt({ width: 1280, height: 1000 }, 1, hash);
}

// Waits for the map asked for after a change.
async function redrawn(page, change) {
  await page.evaluate(() => { document.body.dataset.map = "asked"; });
  await change();
  await page.waitForSelector("body[data-map=drawn], body[data-map=refused]");
}

async function mapCsv(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export")]);
  const lines = readFileSync(await download.path(), "latin1").trimEnd().split("\n");
  return { head: lines[0].split(","), rows: lines.slice(1).map((l) => l.split(",")) };
}

// The native map for the page's fields as they stand.
async function nativeMap(page) {
  const v = await page.evaluate(() => Object.fromEntries(
    ["map-east", "map-north", "map-strike", "map-length", "map-width", "map-reach", "map-sites", "DIP", "Z_TOR",
      "M", "style", "V_S30", "F_VS", "period"].map((id) => [id, document.getElementById(id).value])));
  const [rv, nm] = v.style.split(" ");
  const r = v["map-reach"];
  const args = [v["map-east"], v["map-north"], v["map-strike"], v.DIP, v.Z_TOR, v["map-length"], v["map-width"],
    v.period, v.M, rv, nm, v.F_VS, "-999", v.V_S30, `-${r}`, r, v["map-sites"], `-${r}`, r, v["map-sites"]];
  return execFileSync(env("ORVIKA_PRINT_MAP"), args, { encoding: "latin1", maxBuffer: 1 << 28 })
    .trimEnd().split("\n").map((line) => line.split("\t"));
}

const float = (text) => Math.fround(Number(text));

describe("the map view", () => {
  // The map's time in its worker is bench/web_page.mjs's (make bench).
  test("verify every site is the native map's, bit for bit, and the map's time in its worker is given", async () => {
    const page = await openMap();
    for (const strike of ["35", "120", "271.5"]) {
      await redrawn(page, () => page.fill("#map-strike", strike));
      const milliseconds = Number(await page.locator("#map-status").getAttribute("data-milliseconds"));
      assert.ok(milliseconds >= 0, `${milliseconds} ms`);
      assert.match(await page.locator("#map-status").textContent(), /^40,401 sites in [\d.]+ ms \(Web Worker\)/);
      const csv = await mapCsv(page);
      const native = await nativeMap(page);
      assert.equal(csv.rows.length, 201 * 201);
      // One PSA column, each with its unit, then the period, scenario and
      // rupture the map was made for.
      assert.deepEqual(csv.head, ["east (km)", "north (km)", "R_Rup (km)", "R_JB (km)", "R_x (km)", "PSA_Ref (g)", "PSA (g)", "Total_Sigma (ln)", "status",
        "PERIOD (s)", "M", "F_RV", "F_NM", "V_S30 (m/s)", "F_VS", "Z1 (m)", "rupture east (km)", "rupture north (km)", "strike (deg)",
        "length (km)", "width (km)", "DIP (deg)", "Z_TOR (km)"]);
      const fixed = ["0.2", "7.5", "1", "0", "760", "0", "default", "-20", "-25", strike, "60", "25", "30", "2"];
      assert.deepEqual(await page.evaluate(() => ["M", "V_S30", "DIP", "Z_TOR"].map((id) => document.getElementById(id).value)), ["7.5", "760", "30", "2"]);
      csv.rows.forEach((row, k) => {
        for (let c = 0; c < 6; ++c) {
          if (float(row[c + 2]) !== float(native[k][c])) {
            assert.fail(`strike ${strike}, site ${k}, ${csv.head[c + 2]}: page ${row[c + 2]}, native ${native[k][c]}`);
          }
        }
        assert.equal(row[8], native[k][6]);
        if (row.slice(9).join() !== fixed.join()) assert.fail(`strike ${strike}, site ${k}: ${row.slice(9).join()}`);
      });
    }
    assert.deepEqual(page.errors, []);
  });

  test("verify the quantities coloured: a percentile and the chance of exceeding a level", async () => {
    const page = await openMap();
    await redrawn(page, () => page.selectOption("#map-quantity", "exceedance"));
    await redrawn(page, () => page.fill("#level", "0.3"));
    let csv = await mapCsv(page);
    assert.deepEqual(csv.head.slice(8, 11), ["level (g)", "P_exceed", "status"]);
    // A probability, above one half exactly where the median is above the level.
    for (const row of csv.rows) {
      assert.equal(row[8], "0.3");
      assert.ok(Number(row[9]) >= 0 && Number(row[9]) <= 1);
      if (float(row[6]) !== Math.fround(0.3)) assert.equal(Number(row[9]) > 0.5, float(row[6]) > Math.fround(0.3), row.join());
    }
    await redrawn(page, () => page.selectOption("#map-quantity", "quantile"));
    await redrawn(page, () => page.fill("#p", "50"));
    csv = await mapCsv(page);
    // The 50th percentile is the median itself.
    assert.deepEqual(csv.head.slice(8, 10), ["PSA_p50 (g)", "status"]);
    for (const row of csv.rows) assert.equal(row[8], row[6]);
    assert.match(await page.locator("#map-legend").textContent(), /the 50th percentile of PSA at 0\.2 s/);
    assert.match(await page.getAttribute("#map-canvas", "aria-label"), /^map of the 50th percentile of PSA, [\d.e-]+ to [\d.e-]+ g$/);
  });

  test("verify the map's SVG and PNG are the map drawn, with its legend and the scenario and rupture under it", async () => {
    const page = await openMap();
    await redrawn(page, () => page.fill("#map-strike", "120"));
    const bytes = async (id) => {
      const [download] = await Promise.all([page.waitForEvent("download"), page.click(id)]);
      return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
    };
    const svg = await bytes("#export-svg");
    assert.equal(svg.name, "orvika-map.svg");
    const seen = await page.evaluate((text) => {
      const doc = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      return { image: doc.querySelector("image.map").getAttribute("href"), canvas: document.getElementById("map-canvas").toDataURL("image/png"),
        notes: [...doc.querySelectorAll("text.note")].map((t) => [...t.children].map((s) => s.textContent).join(" ")),
        size: [doc.getAttribute("width"), doc.getAttribute("height")].map(Number) };
    }, svg.bytes.toString("utf8"));
    assert.equal(seen.image, seen.canvas);
    const legend = (await page.locator("#map-legend").textContent()).split(". ")[0] + ".";
    assert.deepEqual(seen.notes, ["orvika, Map view", legend,
      "rupture: top edge from east -20 km, north -25 km, strike 120°, length 60 km, width 25 km; red line: its top edge (trace), dashed: its surface projection",
      "star: its epicentre, the middle of the rupture on the surface; thin lines: contours at the colour bar's values"]);
    assert.match(legend, /^PSA at 0\.2 s; M 7\.5 reverse, DIP 30°, Z_TOR 2 km, V_S30 760 m\/s\.$/);
    assert.equal(seen.size[0], 690);
    assert.ok(seen.size[1] > 560 + 3 * 17, String(seen.size[1]));
    const png = await bytes("#export-png");
    assert.equal(png.name, "orvika-map.png");
    assert.ok(png.bytes.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])));
    assert.equal(png.bytes.readUInt32BE(16), 2 * 690);
    assert.ok(png.bytes.readUInt32BE(20) > 2 * (560 + 3 * 17), String(png.bytes.readUInt32BE(20)));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify the colour bar spans the values drawn, R_x's is centred on 0, and the exceedance bar names its level", async () => {
    const page = await openMap();
    const shown = (v) => String(Number(v.toPrecision(6)));
    const extent = (rows, k) => {
      const vs = rows.filter((r) => r[8] === "0").map((r) => float(r[k]));
      return [Math.min(...vs), Math.max(...vs)];
    };
    let [low, high] = extent((await mapCsv(page)).rows, 6);
    assert.equal(await page.getAttribute("#map-canvas", "aria-label"), `map of PSA, ${shown(low)} to ${shown(high)} g`);
    await redrawn(page, () => page.selectOption("#map-quantity", "R_x"));
    [low, high] = extent((await mapCsv(page)).rows, 4);
    const reach = Math.max(-low, high);
    assert.equal(await page.getAttribute("#map-canvas", "aria-label"), `map of R_x, ${shown(-reach)} to ${shown(reach)} km`);
    await redrawn(page, () => page.selectOption("#map-quantity", "exceedance"));
    await redrawn(page, () => page.fill("#level", "0.3"));
    assert.equal(await page.getAttribute("#map-canvas", "data-bar"), "P(PSA > 0.3 g)");
    assert.deepEqual(page.errors, []);
  });

  test("verify on a phone every tab, option and field of the map view can be reached and is not covered", async () => {
    const page = await browser.newPage({ viewport: { width: 390, height: 844 } });
    await page.goto(pageUrl);
    await page.waitForSelector("body[data-ready=true]");
    const right = await page.$eval("#view-tabs", (t) => Math.max(...[...t.children].map((b) => b.getBoundingClientRect().right)));
    assert.ok(right <= 390, `the tabs end at ${right} px`);
    await page.click("#view-map");
    await page.waitForSelector("body[data-map=drawn]");
    for (const id of ["M", "DIP", "Z_TOR", "V_S30", "pin", "export", "percentiles", "level", "map-strike"]) {
      await page.locator(`#${id}`).scrollIntoViewIfNeeded();
      const hit = await page.$eval(`#${id}`, (e) => {
        const b = e.getBoundingClientRect();
        const top = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
        return e === top || e.contains(top);
      });
      assert.ok(hit, `#${id} is covered`);
    }
    await page.close();
  });

  test("verify at 1280x800 the map starts above the fold, and the distance fields it ignores are dimmed", async () => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(pageUrl);
    await page.waitForSelector("body[data-ready=true]");
    await page.click("#view-map");
    await page.waitForSelector("body[data-map=drawn]");
    const box = await page.locator("#map-canvas").boundingBox();
    assert.ok(box.y + box.height / 2 < 800, `the map at ${box.y}..${box.y + box.height}`);
    const opacity = (id) => page.$eval(`#${id}`, (e) => Number(getComputedStyle(e.closest(".field")).opacity));
    for (const id of ["R_Rup", "R_JB", "R_x"]) assert.ok((await opacity(id)) < 1, id);
    assert.equal(await opacity("M"), 1);
    await page.click("#view-spectrum");
    for (const id of ["R_Rup", "R_JB", "R_x"]) assert.equal(await opacity(id), 1, id);
    await page.close();
  });

  test("verify the read-out names a site and a click opens its spectrum with its distances", async () => {
    const page = await openMap();
    const box = await page.locator("#map-canvas").boundingBox();
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.45);
    const text = await page.locator("#map-readout").textContent();
    const [, R_Rup, R_JB, R_x] = text.match(/R_Rup ([-\d.e]+) km, R_JB ([-\d.e]+) km, R_x ([-\d.e]+) km/);
    const psa = text.match(/PSA ([-\d.e]+) g/)[1];
    await page.mouse.click(box.x + box.width * 0.6, box.y + box.height * 0.45);
    assert.equal(await page.locator("#view-spectrum").getAttribute("aria-pressed"), "true");
    for (const [id, shown] of [["R_Rup", R_Rup], ["R_JB", R_JB], ["R_x", R_x]]) {
      assert.equal(Number(Number(await page.inputValue(`#${id}`)).toPrecision(6)), Number(shown), id);
    }
    // The spectrum's 0.2 s row is the map's site.
    const row = await page.$$eval("#values tbody tr", (rows) => rows.map((tr) => ({
      PERIOD: Number(tr.querySelector("th").dataset.value),
      PSA: Number(tr.querySelectorAll("td")[1].dataset.value),
    })).find((r) => Math.abs(r.PERIOD - 0.2) < 1e-6));
    assert.equal(Number(row.PSA.toPrecision(6)), Number(psa));
    assert.deepEqual(page.errors, []);
  });

  test("verify the keyboard walks the sites from the centre and Enter opens one's spectrum", async () => {
    const page = await openMap();
    await page.focus("#map-canvas");
    for (let k = 0; k < 3; ++k) await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Shift+ArrowUp");
    // 201 sites from -100 to 100 km: the centre, 3 steps east, 20 north.
    assert.match(await page.locator("#map-readout").textContent(), /^east 3 km, north 20 km/);
    await page.keyboard.press("Escape");
    assert.match(await page.locator("#map-readout").textContent(), /^Point at a site/);
    await page.keyboard.press("ArrowLeft");
    assert.match(await page.locator("#map-readout").textContent(), /^east -1 km, north 0 km/);
    await page.keyboard.press("Enter");
    assert.equal(await page.locator("#view-spectrum").getAttribute("aria-pressed"), "true");
    assert.deepEqual(page.errors, []);
  });

  test("verify the map walked or answered after M stops reading keeps its own scenario and legend", async () => {
    const page = await openMap();
    const legend = await page.locator("#map-legend").textContent();
    await page.focus("#map-canvas");
    await page.keyboard.press("ArrowRight");
    await page.fill("#M", "abc");
    await page.focus("#map-canvas");
    await page.keyboard.press("ArrowRight");
    // Leaving the map put the cursor away: the walk starts again from the centre.
    assert.match(await page.locator("#map-readout").textContent(), /^east 1 km, north 0 km/);
    assert.equal(await page.locator("#map-legend").textContent(), legend);
    // A map asked for, and M made unreadable before its answer comes.
    await redrawn(page, () => page.evaluate(() => {
      const set = (id, text) => { const e = document.getElementById(id); e.value = text; e.dispatchEvent(new Event("input", { bubbles: true })); };
      set("M", "7.5");
      set("map-strike", "80");
      set("M", "abc");
    }));
    assert.match(await page.locator("#map-legend").textContent(), /M 7\.5 /);
    assert.deepEqual(page.errors, []);
  });

  test("verify the read-out under the pointer follows the map when the period, colour or DIP changes", async () => {
    const page = await openMap();
    const box = await page.locator("#map-canvas").boundingBox();
    // A site over the hanging wall, whose distances the dip moves.
    const at = [box.x + box.width * 0.47, box.y + box.height * 0.5];
    await page.mouse.move(...at);
    const readout = () => page.locator("#map-readout").textContent();
    // The read-out the pointer gives on the map as it now stands.
    const fresh = async () => {
      await page.mouse.move(1, 1);
      await page.mouse.move(...at);
      return readout();
    };
    let before = await readout();
    for (const change of [() => page.selectOption("#period", { label: "1 s" }), () => page.selectOption("#map-quantity", "Total_Sigma"),
      () => page.fill("#DIP", "60")]) {
      await redrawn(page, change);
      const after = await readout();
      assert.notEqual(after, before);
      assert.equal(after, await fresh());
      before = after;
    }
    assert.deepEqual(page.errors, []);
  });

  test("verify the map's rupture and choices are in the link, and come back from it", async () => {
    const page = await openMap();
    await redrawn(page, () => page.fill("#map-strike", "50"));
    await redrawn(page, () => page.selectOption("#map-sites", "101"));
    await redrawn(page, () => page.selectOption("#map-quantity", "R_JB"));
    // The page says when the URL holds what it shows.
    await page.waitForSelector("body[data-link=written]", { state: "attached" });
    const hash = new URL(page.url()).hash;
    assert.match(hash, /map\.mc=101/);
    assert.match(hash, /map\.mq=R_JB/);
    assert.match(hash, /map\.ms=50/);
    assert.match(hash, /view=map/);
    const again = await openMap(hash);
    assert.equal(await again.inputValue("#map-strike"), "50");
    assert.equal(await again.inputValue("#map-sites"), "101");
    assert.equal(await again.inputValue("#map-quantity"), "R_JB");
    const csv = await mapCsv(again);
    assert.equal(csv.rows.length, 101 * 101);
    // Over the surface projection R_JB is 0.
    assert.ok(csv.rows.some((r) => r[3] === "0"));
  });

  test("verify a rupture that is not one is named, a field that does not read, and the distance fields left to the spectrum", async () => {
    const page = await openMap();
    await redrawn(page, () => page.fill("#map-width", "-5"));
    assert.match(await page.locator("#map-status").textContent(), /Not a rupture: length and width must be 0 or more/);
    await page.fill("#map-width", "2x");
    assert.match(await page.locator("#map-width-message").textContent(), /invalid decimal character x/);
    assert.equal(await page.getAttribute("#map-width", "aria-invalid"), "true");
    // The geometry reads as orvika-sites reads --rupture: a plain decimal,
    // not the scenario file's D and Q exponents.
    for (const [text, message] of [["1d3", "invalid decimal character d"], ["1.2.3", '"1.2.3" is not a decimal number'],
      ["1e", '"1e" is not a decimal number'], ["1e999", "value (1e999) out of range"], ["", "no value given"],
      ["2 5", 'one value only: a blank ends a value in a scenario file, so "2 5" is not one number']]) {
      await page.fill("#map-width", text);
      assert.equal(await page.locator("#map-width-message").textContent(), message);
      assert.equal(await page.locator("#map-status").textContent(), `width: ${message}`);
    }
    await redrawn(page, () => page.fill("#map-width", "25"));
    assert.match(await page.locator("#map-status").textContent(), /40,401 sites in/);
    // The distance fields are the spectrum's: the map works out its own.
    await redrawn(page, () => page.fill("#R_JB", "30"));
    assert.equal(await page.locator("#message").isVisible(), false);
    await page.click("#view-spectrum");
    assert.match(await page.locator("#message").textContent(), /R_JB can not be greater than R_Rup/);
  });

  test("verify a distance field that does not read holds up neither the map nor the Hazard and Fields views, stays named beside it, and cannot be pinned", async () => {
    const page = await openMap();
    await page.fill("#R_Rup", "1e39");
    assert.equal(await page.locator("#R_Rup-message").textContent(), "value (1e39) out of range");
    await redrawn(page, () => page.fill("#M", "6.8"));
    assert.match(await page.locator("#map-status").textContent(), /^40,401 sites in/);
    assert.match(await page.locator("#map-legend").textContent(), /; M 6\.8 /);
    assert.equal(await page.isDisabled("#pin"), true);
    for (const view of ["hazard", "fields"]) {
      await page.evaluate((v) => { document.body.dataset[v] = "asked"; }, view);
      await page.click(`#view-${view}`);
      await page.waitForSelector(`body[data-${view}=drawn], body[data-${view}=refused], body[data-${view}=failed]`);
      assert.equal(await page.evaluate((v) => document.body.dataset[v], view), "drawn", await page.locator(`#${view}-status`).textContent());
    }
    // The spectrum needs the field: it waits for it, dimmed, as before.
    await page.click("#view-spectrum");
    assert.equal(await page.locator("#chart").evaluate((e) => e.classList.contains("stale")), true);
    assert.equal(await page.locator("#R_Rup").getAttribute("aria-invalid"), "true");
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The box of what the canvas changed in `act` (the middle of it in layout
// px) and the colour that was at its middle before.
async function drawnChange(page, act) {
  await page.evaluate(() => {
    const c = document.getElementById("map-canvas");
    window.mapBefore = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  });
  await act();
  return page.evaluate(() => {
    const c = document.getElementById("map-canvas"), before = window.mapBefore;
    const now = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity];
    for (let p = 0; p < now.length / 4; ++p) {
      if ([0, 1, 2, 3].every((i) => now[4 * p + i] === before[4 * p + i])) continue;
      const x = p % c.width, y = Math.floor(p / c.width);
      [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
    }
    const r = c.width / Number(c.dataset.layout), mx = Math.floor((x0 + x1 + 1) / 2), my = Math.floor((y0 + y1 + 1) / 2);
    return { x: (x0 + x1 + 1) / 2 / r, y: (y0 + y1 + 1) / 2 / r, before: Array.from(before.slice(4 * (my * c.width + mx), 4 * (my * c.width + mx) + 4)) };
  });
}

// What the map's canvas drew as text: each label's font size and box in the
// canvas's layout px, the layout's width and the width it is shown at, its
// layout's box and where the colour bar is (beside or under the map).
async function canvasLabels(page) {
  await page.waitForFunction(() => {
    const c = document.getElementById("map-canvas");
    return document.body.dataset.map === "drawn" && Number(c.dataset.layout) === Math.max(240, Math.min(690, Math.floor(c.parentElement.clientWidth)));
  });
  return page.evaluate(() => {
    const c = document.getElementById("map-canvas");
    const box = { top: c.mapBox.margin, side: c.mapBox.height - 2 * c.mapBox.margin, ...c.mapBox };
    return { labels: c.mapLabels, layout: Number(c.dataset.layout), shown: c.getBoundingClientRect().width,
      width: c.width / devicePixelRatio, height: c.height / devicePixelRatio, box, barAt: c.dataset.barAt, title: c.dataset.bar };
  });
}

function writeSites(name, text) {
  const path = join(mkdtempSync(join(tmpdir(), "orvika-map-sites-")), name);
  writeFileSync(path, text);
  return path;
}

// The native map at a sites file's sites (or on a lon/lat grid) for the
// page's fields as they stand.
async function nativeArgs(page) {
  const v = await page.evaluate(() => Object.fromEntries(
    ["map-east", "map-north", "map-lon", "map-lat", "map-strike", "map-length", "map-width", "DIP", "Z_TOR",
      "M", "style", "V_S30", "F_VS", "period"].map((id) => [id, document.getElementById(id).value])));
  const [rv, nm] = v.style.split(" ");
  return { v, tail: [v["map-strike"], v.DIP, v.Z_TOR, v["map-length"], v["map-width"], v.period, v.M, rv, nm, v.F_VS, "-999", v.V_S30] };
}
const native = (args) => execFileSync(env("ORVIKA_PRINT_MAP"), args, { encoding: "latin1", maxBuffer: 1 << 28 })
  .trimEnd().split("\n").map((line) => line.split("\t"));

function sameAsNative(csv, rows, first) {
  assert.equal(csv.rows.length, rows.length);
  csv.rows.forEach((row, k) => {
    for (let c = 0; c < 6; ++c) {
      if (float(row[first + c]) !== float(rows[k][c])) assert.fail(`site ${k}, ${csv.head[first + c]}: page ${row[first + c]}, native ${rows[k][c]}`);
    }
    assert.equal(row[first + 6], rows[k][6], `site ${k}'s status`);
  });
}

describe("the map's canvas, marks and places", () => {
  test("verify every text on the map's canvas is at least 10 CSS px as shown and inside it, and on a phone the bar goes under a map as wide as the screen, at 1280x800, on a phone and at 200 % zoom", async () => {
    for (const [viewport, scale] of [[{ width: 1280, height: 800 }, 1], [{ width: 390, height: 844 }, 1], [{ width: 640, height: 400 }, 2]]) {
      const page = await openMapAt(viewport, scale);
      for (const quantity of ["PSA", "R_x", "exceedance"]) {
        await redrawn(page, () => page.selectOption("#map-quantity", quantity));
        const seen = await canvasLabels(page);
        const where = `${viewport.width}x${viewport.height}@${scale}, ${quantity}`;
        assert.ok(seen.layout <= viewport.width, `${where}: laid out at ${seen.layout} px`);
        assert.ok(Math.abs(seen.shown - seen.layout) < 1, `${where}: shown at ${seen.shown} px, laid out at ${seen.layout}`);
        assert.ok(seen.labels.length >= 12, `${where}: ${seen.labels.length} labels`);
        for (const l of seen.labels) {
          const size = (l.size * seen.shown) / seen.layout;
          assert.ok(size >= 10, `${where}: "${l.text}" at ${size.toFixed(1)} CSS px`);
          assert.ok(l.left >= 0 && l.top >= 0 && l.right <= seen.width + 0.5 && l.bottom <= seen.height + 0.5,
            `${where}: "${l.text}" clipped at ${[l.left, l.top, l.right, l.bottom].map((x) => x.toFixed(0))} in ${seen.width}x${seen.height}`);
        }
        // The map's square and the colour bar: on a phone the bar under a
        // square nearly as wide as the screen, else beside it as it always was.
        const { top, side } = seen.box, foot = top + side;
        const shownSide = (side * seen.shown) / seen.layout;
        if (viewport.width === 390) {
          assert.equal(seen.barAt, "under", where);
          assert.ok(shownSide >= 290, `${where}: the map ${shownSide.toFixed(1)} CSS px wide`);
        } else {
          assert.equal(seen.barAt, "beside", where);
          assert.ok(seen.box.bar > seen.box.margin + side, `${where}: the bar at ${seen.box.bar} px`);
        }
        if (viewport.width === 1280) assert.deepEqual([seen.width, seen.height, top, side, seen.box.bar], [690, 560, 46, 468, 580], where);
        const bar = seen.labels.filter((l) => (seen.barAt === "under" ? l.top > foot + 40 : l.left >= seen.box.bar));
        assert.ok(bar.some((l) => l.text === seen.title), `${where}: the bar's title among ${JSON.stringify(bar.map((l) => l.text))}`);
        assert.ok(bar.length >= 3, `${where}: ${bar.length} texts by the bar`);
        for (const [k, a] of bar.entries()) {
          for (const b of bar.slice(k + 1)) {
            assert.ok(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top, `${where}: "${a.text}" runs into "${b.text}"`);
          }
        }
        // The map's square: as many px a km east as north.
        const frame = await page.evaluate(() => {
          const c = document.getElementById("map-canvas");
          const ticks = c.mapLabels.filter((l) => /^-?\d+$/.test(l.text));
          return ticks.map((l) => [l.text, (l.left + l.right) / 2, (l.top + l.bottom) / 2]);
        });
        const east = frame.filter((t) => t[2] > foot + 8 && t[2] < foot + 24).map((t) => [Number(t[0]), t[1]]);
        const north = frame.filter((t) => t[1] < 46 && t[2] < foot + 8).map((t) => [Number(t[0]), t[2]]);
        const pxPerKm = (ts) => (ts.at(-1)[1] - ts[0][1]) / (ts.at(-1)[0] - ts[0][0]);
        assert.ok(Math.abs(pxPerKm(east) + pxPerKm(north)) < 0.02 * pxPerKm(east), `${where}: ${pxPerKm(east)} px a km east, ${-pxPerKm(north)} north; ${JSON.stringify(frame)}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("verify on a phone and at 1280x800 the site under the pointer is the one there, the cursor's ring is round it, and the exports keep their full size", async () => {
    for (const viewport of [{ width: 390, height: 844 }, { width: 1280, height: 800 }]) {
      const page = await openMapAt(viewport, 2);
      await redrawn(page, () => page.selectOption("#map-sites", "101"));
      const box = await page.locator("#map-canvas").boundingBox();
      const layout = await canvasLabels(page);
      const where = `${viewport.width}x${viewport.height}, the bar ${layout.barAt}`;
      const foot = layout.box.top + layout.box.side;
      // The ticks east (under the map's foot) and north (left of it): "50"
      // and "50" are the site (50, 50) km.
      const eastTick = (text) => layout.labels.find((l) => l.text === text && l.top > foot && l.top < foot + 16);
      const northTick = (text) => layout.labels.find((l) => l.text === text && l.right < layout.box.margin);
      const at = (e, n) => [(eastTick(e).left + eastTick(e).right) / 2, (northTick(n).top + northTick(n).bottom) / 2 - 0.5];
      const k = box.width / layout.layout;
      const [x, y] = at("50", "50");
      await page.mouse.move(box.x + x * k, box.y + y * k);
      assert.match(await page.locator("#map-readout").textContent(), /^east 50 km, north 50 km/, where);
      await page.mouse.move(box.x + 46 * k + 0.3, box.y + foot * k - 0.3);
      assert.match(await page.locator("#map-readout").textContent(), /^east -100 km, north -100 km/, where);
      // The keyboard's cursor one step east of the centre, (2, 0) km: its ring round that site.
      await page.focus("#map-canvas");
      const ring = await drawnChange(page, () => page.keyboard.press("ArrowRight"));
      assert.match(await page.locator("#map-readout").textContent(), /^east 2 km, north 0 km/, where);
      const [x0] = at("0", "0"), [x100, y0] = at("100", "0");
      const want = [x0 + ((x100 - x0) * 2) / 100, y0];
      assert.ok(Math.hypot(ring.x - want[0], ring.y - want[1]) < 1.5, `${where}: the ring round ${ring.x}, ${ring.y}, the site at ${want}`);
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export-png")]);
      const png = readFileSync(await download.path());
      assert.equal(png.readUInt32BE(16), 2 * 690);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("verify the epicentre, the middle of the rupture on the surface, is marked on the map, in its legend and in its exports", async () => {
    const page = await openMap();
    await redrawn(page, () => page.fill("#map-strike", "120"));
    // The first end (-20, -25) km, 60 km along a strike of 120 degrees, and
    // 25 km down a dip of 30 degrees: the middle is half of each.
    const s = (120 * Math.PI) / 180, across = 25 * Math.cos(Math.PI / 6);
    const e = -20 + 30 * Math.sin(s) + (across / 2) * Math.cos(s), n = -25 + 30 * Math.cos(s) - (across / 2) * Math.sin(s);
    const pixel = await page.evaluate(([e, n]) => {
      const c = document.getElementById("map-canvas");
      const side = 560 - 2 * 46, k = side / 200;
      const x = 46 + (e + 100) * k, y = 560 - 46 - (n + 100) * k;
      return Array.from(c.getContext("2d").getImageData(Math.round(x * devicePixelRatio), Math.round(y * devicePixelRatio), 1, 1).data);
    }, [e, n]);
    assert.deepEqual(pixel, [255, 255, 255, 255]);
    assert.match(await page.locator("#map-legend").textContent(), /★ epicentre \(the middle of the rupture, on the surface\)/);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export-svg")]);
    const svg = readFileSync(await download.path(), "utf8");
    assert.match(svg, /star: its epicentre, the middle of the rupture on the surface/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify the contour lines lie where the map's values cross the bar's ticks, can be hidden, and are kept in the link", async () => {
    const page = await openMap();
    const check = page.locator("#map-contours");
    assert.equal(await check.isChecked(), true);
    assert.equal(await page.locator("label[for=map-contours]").textContent(), "contour lines");
    for (const b of [await check.boundingBox(), await page.locator("label[for=map-contours]").boundingBox()]) assert.ok(b.height >= 24 && b.width >= 24, JSON.stringify(b));
    const csv = await mapCsv(page);
    const psa = csv.rows.map((r) => float(r[6]));
    const contours = await page.evaluate(() => document.getElementById("map-canvas").mapContours.map((c) => ({ level: c.level, segments: Array.from(c.segments) })));
    assert.deepEqual(contours.map((c) => c.level), [0.1, 0.2, 0.5, 1, 2]);
    const nx = 201;
    for (const { level, segments } of contours) {
      assert.ok(segments.length > 40, `${level}: ${segments.length / 4} segments`);
      for (let k = 0; k < segments.length; k += 2) {
        // Each end on a cell's edge, between two sites on either side of the level.
        const [i, j] = [segments[k], segments[k + 1]];
        if (Number.isInteger(i) && Number.isInteger(j)) continue;  // at a site: on two edges
        const a = Number.isInteger(i) ? [i, Math.floor(j)] : [Math.floor(i), j];
        const b = Number.isInteger(i) ? [i, Math.ceil(j)] : [Math.ceil(i), j];
        const [va, vb] = [psa[a[1] * nx + a[0]], psa[b[1] * nx + b[0]]];
        assert.ok(Math.min(va, vb) <= level && level <= Math.max(va, vb), `${level} at ${i}, ${j}: ${va} and ${vb}`);
        const t = Number.isInteger(i) ? j - a[1] : i - a[0];
        const want = (Math.log10(level) - Math.log10(va)) / (Math.log10(vb) - Math.log10(va));
        if (va !== vb) assert.ok(Math.abs(t - want) < 1e-4, `${level} at ${i}, ${j}: ${t}, not ${want}`);
      }
    }
    const drawn = await page.evaluate(() => document.getElementById("map-canvas").toDataURL());
    await check.uncheck();
    assert.notEqual(await page.evaluate(() => document.getElementById("map-canvas").toDataURL()), drawn);
    assert.doesNotMatch(await page.locator("#map-legend").textContent(), /contours/);
    await page.waitForSelector("body[data-link=written]", { state: "attached" });
    const hash = new URL(page.url()).hash;
    assert.match(hash, /map\.mo=0/);
    const again = await openMap(hash);
    assert.equal(await again.locator("#map-contours").isChecked(), false);
    assert.deepEqual(page.errors, []);
    await page.close();
    await again.close();
  });

  test("verify a rupture placed by lon and lat gives the native geographic map bit for bit, axes in degrees, out-of-range places refused, and the link keeps it", async () => {
    const page = await openMap();
    await redrawn(page, () => page.selectOption("#map-place", "ll"));
    assert.ok(await page.$eval("#map-east", (e) => e.closest(".field").classList.contains("unused")));
    await redrawn(page, () => page.fill("#map-lon", "138.25"));
    await redrawn(page, () => page.selectOption("#map-sites", "51"));
    const csv = await mapCsv(page);
    assert.deepEqual(csv.head.slice(0, 2), ["lon (deg)", "lat (deg)"]);
    assert.deepEqual(csv.head.slice(16, 18), ["rupture lon (deg)", "rupture lat (deg)"]);
    const { tail } = await nativeArgs(page);
    const lon = csv.rows.map((r) => r[0]), lat = csv.rows.map((r) => r[1]);
    const rows = native(["--geographic", "138.25", "34.2", ...tail, lon[0], lon[50], "51", lat[0], lat[51 * 50], "51"]);
    sameAsNative(csv, rows, 2);
    assert.ok(Math.abs(Number(lon[25]) - 138.25) < 1e-9, lon[25]);
    assert.ok(Number(lat[0]) < 34.2 - 0.89 && Number(lat[0]) > 34.2 - 0.91, lat[0]);
    assert.ok((await page.evaluate(() => document.getElementById("map-canvas").mapLabels.map((l) => l.text))).includes("lat (°)"));
    await page.fill("#map-lat", "91");
    assert.equal(await page.locator("#map-lat-message").textContent(), "lat must lie in -90 to 90 degrees");
    assert.equal(await page.getAttribute("#map-lat", "aria-invalid"), "true");
    await page.fill("#map-lat", "-33.5");
    await page.fill("#map-lon", "-180.5");
    assert.equal(await page.locator("#map-lon-message").textContent(), "lon must lie in -180 to 180 degrees");
    assert.match(await page.locator("#map-status").textContent(), /^lon: lon must lie in -180 to 180 degrees/);
    await redrawn(page, () => page.fill("#map-lon", "-70.25"));
    await page.waitForSelector("body[data-link=written]", { state: "attached" });
    const hash = new URL(page.url()).hash;
    assert.match(hash, /map\.mp=ll/);
    assert.match(hash, /map\.mla=-33\.5/);
    const again = await openMap(hash);
    assert.equal(await again.inputValue("#map-lon"), "-70.25");
    const back = await mapCsv(again);
    assert.equal(back.rows[0][16], "-70.25");
    assert.equal(back.rows[0][17], "-33.5");
    assert.deepEqual(page.errors, []);
    await page.close();
    await again.close();
  });

  // The geometry is read as orvika-sites and the Python package read a
  // rupture: the double nearest each decimal, not the program's float.
  test("verify a rupture of decimal geometry gives the native map of those doubles bit for bit, by east and north and by lon and lat, and the CSV records the decimals", async () => {
    const page = await openMap();
    await redrawn(page, () => page.selectOption("#map-sites", "51"));
    const typed = { "map-east": "0.1", "map-north": "-25.3", "map-strike": "35.7", "map-length": "60.1", "map-width": "25.3" };
    for (const [id, text] of Object.entries(typed)) await redrawn(page, () => page.fill(`#${id}`, text));
    const { v, tail } = await nativeArgs(page);
    const grid = ["-100", "100", "51", "-100", "100", "51"];
    const csv = await mapCsv(page);
    sameAsNative(csv, native([v["map-east"], v["map-north"], ...tail, ...grid]), 2);
    assert.deepEqual(csv.rows[0].slice(16, 21), Object.values(typed));
    // The same decimals read as floats make another map: the comparison
    // above tells the two apart.
    const asFloat = (t) => String(Math.fround(Number(t)));
    const floats = native([asFloat("0.1"), asFloat("-25.3"), asFloat("35.7"), tail[1], tail[2], asFloat("60.1"), asFloat("25.3"), ...tail.slice(5), ...grid]);
    assert.ok(csv.rows.some((row, k) => row.slice(2, 8).some((x, c) => float(x) !== float(floats[k][c]))), "the float rupture's map is the same");

    await redrawn(page, () => page.selectOption("#map-place", "ll"));
    await redrawn(page, () => page.fill("#map-lon", "-118.5"));
    await redrawn(page, () => page.fill("#map-lat", "34.2"));
    const geo = await mapCsv(page);
    const lon = geo.rows.map((r) => r[0]), lat = geo.rows.map((r) => r[1]);
    const axes = [lon[0], lon[50], "51", lat[0], lat[51 * 50], "51"];
    sameAsNative(geo, native(["--geographic", "-118.5", "34.2", ...tail, ...axes]), 2);
    assert.deepEqual(geo.rows[0].slice(16, 21), ["-118.5", "34.2", "35.7", "60.1", "25.3"]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify a sites file's map is the native map at each site with its own V_S30, F_VS and Z1, read out by site, and Clear sites goes back to the grid", async () => {
    const page = await openMapAt({ width: 390, height: 844 });
    const lines = ["east,north,V_S30,F_VS,Z1", "# a comment line"];
    for (let k = 0; k < 40; ++k) {
      lines.push(`${(k * 7.3) % 90 - 45},${(k * 13.1) % 80 - 40},${[180, 250.5, 400, 760, 1100][k % 5]},${k % 2},${[-999, 50, 300.25][k % 3]}`);
    }
    const file = writeSites("forty.csv", lines.join("\r\n") + "\r\n");
    await redrawn(page, () => page.setInputFiles("#map-sites-file", file));
    assert.match(await page.locator("#map-status").textContent(), /^40 sites of forty\.csv in [\d.]+ ms/);
    const csv = await mapCsv(page);
    assert.deepEqual(csv.head.slice(0, 4), ["site", "line", "east (km)", "north (km)"]);
    assert.deepEqual(csv.rows[0].slice(0, 2), ["1", "3"]);
    assert.deepEqual(csv.rows[1].slice(15, 18), ["250.5", "1", "50"]);
    const { tail, v } = await nativeArgs(page);
    sameAsNative(csv, native(["--sites", file, v["map-east"], v["map-north"], ...tail]), 4);
    // Each site's own ground moves the motion: the sites differ in V_S30 only where their PSA does.
    assert.ok(new Set(csv.rows.map((r) => r[8])).size > 20);
    await page.focus("#map-canvas");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowRight");
    assert.match(await page.locator("#map-readout").textContent(), /^site 2 of forty\.csv \(line 4\): east -37\.7 km, north -26\.9 km/);
    assert.match(await page.locator("#map-readout").textContent(), /V_S30 250\.5 m\/s, F_VS 1, Z1 50 m/);
    // On the phone's map, the bar under it: the cursor's ring, put back
    // at the first site, is round its marker, and the pointer there names it.
    assert.equal(await page.getAttribute("#map-canvas", "data-bar-at"), "under");
    await page.keyboard.press("Escape");
    const ring = await drawnChange(page, () => page.keyboard.press("ArrowRight"));
    const site = /^site 1 of forty\.csv \(line 3\): east -45 km, north -40 km/;
    assert.match(await page.locator("#map-readout").textContent(), site);
    assert.notDeepEqual(ring.before.slice(0, 3), [244, 244, 244], "no marker at the ring's centre");
    const box = await page.locator("#map-canvas").boundingBox(), k = box.width / Number(await page.getAttribute("#map-canvas", "data-layout"));
    await page.mouse.move(box.x + ring.x * k, box.y + ring.y * k);
    assert.match(await page.locator("#map-readout").textContent(), site);
    await redrawn(page, () => page.click("#map-sites-clear"));
    assert.match(await page.locator("#map-status").textContent(), /^40,401 sites in/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify a sites file that does not read is named by line and column beside the input, lon/lat sites need a lon/lat rupture, and they match the native map", async () => {
    const page = await openMap();
    // A spreadsheet's "CSV UTF-8" starts with a byte order mark: the header still names the columns.
    const marked = writeSites("marked.csv", "\ufeffeast,north,V_S30\r\n1,2,300\r\n3,4,760\r\n");
    await redrawn(page, () => page.setInputFiles("#map-sites-file", marked));
    assert.equal(await page.locator("#map-sites-file-message").textContent(), "");
    assert.match(await page.locator("#map-status").textContent(), /^2 sites of marked\.csv in/);
    const csvMarked = await mapCsv(page);
    assert.deepEqual(csvMarked.rows.map((r) => [r[2], r[3], r[15]]), [["1", "2", "300"], ["3", "4", "760"]]);
    await redrawn(page, () => page.setInputFiles("#map-sites-file", writeSites("bad.csv", "east,north,V_S30\n1,2,760\n3,4,76x\n")));
    assert.equal(await page.locator("#map-sites-file-message").textContent(), "bad.csv: line 3, column 3 (V_S30): '76x' is not a finite number");
    assert.equal(await page.getAttribute("#map-sites-file", "aria-invalid"), "true");
    const file = writeSites("lonlat.txt", "lon lat\n138.1 36.05\n138.3 35.9\n137.95 36.2\n");
    await redrawn(page, () => page.setInputFiles("#map-sites-file", file));
    assert.equal(await page.locator("#map-sites-file-message").textContent(), "lonlat.txt: the sites are lon and lat: place the rupture by lon and lat");
    await redrawn(page, () => page.selectOption("#map-place", "ll"));
    await redrawn(page, () => page.fill("#map-lon", "138"));
    await redrawn(page, () => page.fill("#map-lat", "36"));
    assert.equal(await page.locator("#map-sites-file-message").textContent(), "");
    const csv = await mapCsv(page);
    assert.deepEqual(csv.rows.map((r) => r.slice(2, 4)), [["138.1", "36.05"], ["138.3", "35.9"], ["137.95", "36.2"]]);
    const { tail, v } = await nativeArgs(page);
    sameAsNative(csv, native(["--sites", file, "0", "0", ...tail, "138", "36"]), 4);
    assert.equal(csv.rows[0][15], "760");
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
