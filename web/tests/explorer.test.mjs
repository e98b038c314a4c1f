// The explorer page in a real browser (Debian's chromium, driven by
// playwright-core), held against the native build: the table against the
// native batch API, a dropped scenario file's report and plot against the
// program and orvika-report, and the inputs worked from the keyboard alone.
//
// Environment (ctest sets it): ORVIKA_WEB_PAGE the folder holding index.html,
// ORVIKA_BIN and ORVIKA_REPORT_BIN the native programs, ORVIKA_PRINT_PERIODS
// the native batch helper, ORVIKA_SOURCE the source tree, CHROMIUM the browser.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { bigScenarioFile, pinnedViewSlowed, servedFiles, sliderRound } from "./page_figures.mjs";

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const pageUrl = pathToFileURL(join(env("ORVIKA_WEB_PAGE"), "index.html")).href;
const source = env("ORVIKA_SOURCE");

// The worked example of the model: every input distinct.
const worked = { M: "6.5", style: "1 0", DIP: "45", Z_TOR: "3", R_Rup: "20", R_JB: "15", R_x: "10",
  V_S30: "400", F_VS: "1", Z1: "800" };

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
});
after(async () => {
  await browser?.close();
});

async function openPage(options = {}, on = browser) {
  const page = await on.newPage({ acceptDownloads: true, ...options });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready=true]");
  page.errors = errors;
  return page;
}

// Inputs set as a user would type them; Z1 given unticks its default.
async function setScenario(page, s) {
  for (const id of ["M", "DIP", "Z_TOR", "R_Rup", "R_JB", "R_x", "V_S30"]) {
    await page.fill(`#${id}`, s[id]);
  }
  await page.selectOption("#style", s.style);
  await page.selectOption("#F_VS", s.F_VS);
  await page.setChecked("#Z1_default", s.Z1 === undefined);
  if (s.Z1 !== undefined) await page.fill("#Z1", s.Z1);
}

// The native batch API's rows for the same inputs, keyed by PERIOD.
function nativeSpectrum(s) {
  const [rv, nm] = s.style.split(" ");
  const args = [s.M, rv, nm, s.Z_TOR, s.DIP, s.V_S30, s.F_VS, s.Z1 ?? "-999", s.R_Rup, s.R_JB, s.R_x];
  const text = execFileSync(env("ORVIKA_PRINT_PERIODS"), args, { encoding: "latin1" });
  return text.trimEnd().split("\n").map((line) => {
    const [PERIOD, status, Z1, PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma, message] = line.split("\t");
    return { PERIOD: Number(PERIOD), status: Number(status), Z1: Number(Z1), message,
      values: [PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma].map((t) => (/^-?inf$/.test(t) ? Number(t.replace("inf", "Infinity")) : Number(t))) };
  });
}

// Each table row as its PERIOD and the exact values behind its cells.
async function tableRows(page, table) {
  return page.$$eval(`#${table} tbody tr`, (rows) => rows.map((tr) => ({
    PERIOD: Number(tr.querySelector("th").dataset.value),
    values: [...tr.querySelectorAll("td")].map((td) => Number(td.dataset.value)),
    texts: [...tr.querySelectorAll("td")].map((td) => td.textContent),
  })));
}

function sameFloat(a, b) {
  return Object.is(Math.fround(a), Math.fround(b)) || (Number.isNaN(a) && Number.isNaN(b));
}

async function assertTableIsNative(page, scenario) {
  const native = nativeSpectrum(scenario);
  const shown = [...await tableRows(page, "codes"), ...await tableRows(page, "values")];
  assert.equal(shown.length, 24);
  for (const row of native) {
    const cells = shown.find((r) => sameFloat(r.PERIOD, row.PERIOD));
    assert.ok(cells, `no row for PERIOD ${row.PERIOD}`);
    assert.equal(row.status, 0, row.message);
    row.values.forEach((v, i) => {
      assert.ok(sameFloat(cells.values[i], v), `PERIOD ${row.PERIOD} column ${i}: ${cells.values[i]} != ${v}`);
      assert.equal(cells.texts[i], String(Number(v.toPrecision(6))));
    });
  }
  return native;
}

function runOrvika(scenarioBytes) {
  const dir = mkdtempSync(join(tmpdir(), "orvika-web-"));
  writeFileSync(join(dir, "in.txt"), scenarioBytes);
  const run = spawnSync(env("ORVIKA_BIN"), [], { cwd: dir, input: "in.txt\nout.txt\nq\n", encoding: "latin1" });
  return { ...run, report: readFileSync(join(dir, "out.txt")) };
}

async function dropFile(page, name, bytes) {
  const dataTransfer = await page.evaluateHandle(({ name, data }) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(data)], name));
    return dt;
  }, { name, data: [...bytes] });
  await page.dispatchEvent("main", "drop", { dataTransfer });
  await page.waitForFunction((n) => document.getElementById("file-status").textContent.startsWith(n), name);
}

// The page says when the URL holds the page as it stands.
const linkWritten = (page) => page.waitForSelector("body[data-link=written]", { state: "attached" });
const linkParams = (page) => new URLSearchParams(new URL(page.url()).hash.slice(1));

const isStale = (page) => page.$eval("#chart", (c) => c.classList.contains("stale"));

async function downloadBytes(page, selector) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(selector)]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

describe("one scenario at every period", () => {
  test("the table holds the native batch API's results, bit for bit", async () => {
    const page = await openPage();
    await setScenario(page, worked);
    await assertTableIsNative(page, worked);
    // Z1 left to its default: the default the native code computes is shown.
    const defaulted = { ...worked, Z1: undefined };
    await setScenario(page, defaulted);
    const native = await assertTableIsNative(page, defaulted);
    assert.equal(await page.textContent("#Z1_used"), `${Number(native[0].Z1.toPrecision(6))} m`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the codes -1 and -2 stand in a table of their own and are not drawn", async () => {
    const page = await openPage();
    const codes = await tableRows(page, "codes");
    const periods = await tableRows(page, "values");
    assert.deepEqual(codes.map((r) => r.PERIOD), [-1, -2]);
    assert.equal(periods.length, 22);
    assert.ok(periods.every((r) => r.PERIOD > 0));
    // Two curves of 22 points each: PSA_Ref and PSA.
    const points = await page.$$eval("#chart path.line", (ls) => ls.map((l) => l.getAttribute("d").split("L").length));
    assert.deepEqual(points, [22, 22]);
    await page.close();
  });

  for (const [what, change, message] of [
    ["R_JB above R_Rup", { R_JB: "25" }, "R_JB can not be greater than R_Rup"],
    ["R_Rup below Z_TOR", { Z_TOR: "21" }, "R_Rup can not be less than Z_TOR"],
  ]) {
    test(`a scenario the checks reject (${what}) shows the program's message over the last plot, dimmed`, async () => {
      const page = await openPage();
      const scenario = { ...worked, ...change };
      await setScenario(page, scenario);
      const native = nativeSpectrum(scenario);
      assert.ok(native.every((r) => r.message === message));
      assert.equal(await page.textContent("#message"), message);
      assert.equal(await isStale(page), true);
      assert.equal(await page.isVisible("#chart svg"), true);
      // Put right, the plot is the scenario's again.
      await setScenario(page, worked);
      assert.equal(await page.isVisible("#message"), false);
      assert.equal(await isStale(page), false);
      await page.close();
    });
  }

  test("a value the program's reader refuses is named beside its field", async () => {
    const page = await openPage();
    await page.fill("#M", "1e50");
    assert.equal(await page.textContent("#M-message"), "value (1e50) out of range");
    assert.equal(await page.getAttribute("#M", "aria-invalid"), "true");
    assert.equal(await isStale(page), true);
    await page.fill("#M", "6.5");
    assert.equal(await page.textContent("#M-message"), "");
    assert.equal(await isStale(page), false);
    await page.close();
  });

  test("the model's cosh range strikes the periods it strikes, with the program's words", async () => {
    const page = await openPage();
    const scenario = { ...worked, Z1: "7000" };  // beyond the deep-sediment limit in rows 1 and 3 only
    await setScenario(page, scenario);
    const native = nativeSpectrum(scenario);
    const failed = native.filter((r) => r.status !== 0);
    assert.ok(failed.length > 0 && failed.length < 24);
    // Each period's own report in its row of the table; above the plot the
    // periods once, in the words of the report's first line.
    const rows = await page.$$eval("#values tbody tr, #codes tbody tr", (trs) => trs.map((tr) => ({
      PERIOD: Number(tr.querySelector("th").dataset.value), text: tr.querySelector("td.rejected")?.textContent })));
    for (const r of failed) assert.equal(rows.find((row) => sameFloat(row.PERIOD, r.PERIOD)).text, r.message);
    const summary = await page.textContent("#message");
    assert.equal(summary.split("\n").length, 1, summary);
    assert.ok(summary.startsWith("current: at "), summary);
    assert.ok(summary.includes(failed[0].message.split(":")[0]) && !summary.includes("orvika_wex"), summary);
    assert.equal(await isStale(page), false);
    await page.close();
  });

  test("a pinned scenario stays beside the next; CSV holds both", async () => {
    const page = await openPage();
    await setScenario(page, worked);
    await page.click("#pin");
    const next = { ...worked, M: "7.5" };
    await setScenario(page, next);
    assert.equal(await page.locator("#chart path.line").count(), 4);
    const pinnedCells = await page.$$eval("#values tbody tr", (rows) => rows.map((tr) => Number(tr.lastElementChild.dataset.value)));
    const nativePinned = nativeSpectrum(worked).filter((r) => r.PERIOD > 0);
    nativePinned.forEach((r, i) => assert.ok(sameFloat(pinnedCells[i], r.values[1])));

    const csv = await downloadBytes(page, "#export");
    const lines = csv.bytes.toString("latin1").trimEnd().split("\n");
    // Each column's unit in its header; the codes -1 and -2 in a column of
    // their own, never in the period column.
    assert.equal(lines[0], "scenario,PERIOD (s),code,M,R_Rup (km),R_JB (km),R_x (km),V_S30 (m/s),F_VS,Z1 (m),F_RV,F_NM,Z_TOR (km),DIP (deg)," +
      "PSA_Ref (g),PSA (g),NL0,Tau (ln),Sigma_N0 (ln),Total_Sigma (ln),PSA_low (g),PSA_high (g)");
    assert.equal(lines.length, 1 + 24 + 24);
    const nativeNext = nativeSpectrum(next);
    for (const [name, rows, offset] of [["current", nativeNext, 1], ["pin 1", nativeSpectrum(worked), 25]]) {
      rows.forEach((r, i) => {
        const cells = lines[offset + i].split(",");
        assert.equal(cells[0], name);
        const [period, code] = r.PERIOD > 0 ? [cells[1], cells[2]] : [cells[2], cells[1]];
        assert.ok(sameFloat(Number(period), r.PERIOD));
        assert.equal(code, "", `${name} ${r.PERIOD}`);
        r.values.forEach((v, k) => assert.ok(sameFloat(Number(cells[14 + k]), v), `${name} ${r.PERIOD} ${k}`));
      });
    }
    await page.close();
  });

  test("the keyboard alone reaches and works every input", async () => {
    const page = await openPage();
    // Tab from the top of the page to M, type a magnitude, step it up.
    let guard = 0;
    while ((await page.evaluate(() => document.activeElement.id)) !== "M") {
      await page.keyboard.press("Tab");
      assert.ok(++guard < 10, "M is not reached by Tab");
    }
    await page.keyboard.press("Control+A");
    await page.keyboard.type("6");
    await page.keyboard.press("ArrowUp");
    assert.equal(await page.inputValue("#M"), "6.1");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "style");
    await page.keyboard.press("ArrowDown");  // reverse -> normal
    assert.equal(await page.inputValue("#style"), "0 1");

    const order = [];
    for (let i = 0; i < 12; ++i) {
      await page.keyboard.press("Tab");
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ["DIP", "Z_TOR", "R_Rup", "R_JB", "R_x", "V_S30", "F_VS", "Z1_default", "pin", "export"]) {
      assert.ok(order.includes(id), `${id} is not reached by Tab: ${order}`);
    }
    // Z1: untick its default with the space bar, then type it.
    await page.focus("#Z1_default");
    await page.keyboard.press("Space");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "Z1");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("800");
    await assertTableIsNative(page, { M: "6.1", style: "0 1", DIP: "30", Z_TOR: "2", R_Rup: "15.4",
      R_JB: "10", R_x: "12", V_S30: "760", F_VS: "0", Z1: "800" });

    // Pin with Enter, clear with Space.
    await page.focus("#pin");
    await page.keyboard.press("Enter");
    assert.equal(await page.locator("#chart path.line").count(), 4);
    await page.focus("#unpin");
    await page.keyboard.press("Space");
    assert.equal(await page.locator("#chart path.line").count(), 2);
    await page.close();
  });

  test("at 200 % zoom nothing needs scrolling sideways but the tables", async () => {
    const page = await openPage({ viewport: { width: 640, height: 800 }, deviceScaleFactor: 2 });
    const widths = await page.evaluate(() => ({ page: document.documentElement.scrollWidth, view: innerWidth }));
    assert.ok(widths.page <= widths.view, `page ${widths.page} px wide in a ${widths.view} px view`);
    const plot = await page.$eval("#plot svg", (svg) => svg.getBoundingClientRect().width);
    assert.ok(plot > 500);
    await page.close();
  });
});

describe("served over HTTP", () => {
  test("verify the served page loads the module beside its .wasm and answers as from disk", async () => {
    const { createServer } = await import("node:http");
    const dir = env("ORVIKA_WEB_PAGE");
    const types = { html: "text/html", js: "text/javascript", css: "text/css", wasm: "application/wasm" };
    const server = createServer((req, res) => {
      const name = new URL(req.url, "http://x").pathname.slice(1) || "index.html";
      try {
        const body = readFileSync(join(dir, name.replace(/[^\w.-]/g, "")));
        res.writeHead(200, { "content-type": types[name.split(".").pop()] || "application/octet-stream" });
        res.end(body);
      } catch {
        res.writeHead(404);
        res.end();
      }
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    const page = await browser.newPage({ acceptDownloads: true });
    const asked = [];
    page.on("request", (r) => asked.push(new URL(r.url()).pathname));
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForSelector("body[data-ready=true]");
    assert.ok(asked.includes("/orvika-http.wasm") && !asked.includes("/orvika.js"), asked.join(" "));
    await setScenario(page, worked);
    await assertTableIsNative(page, worked);
    // The file worker finds the .wasm beside the page too.
    await dropFile(page, "scenarios.txt", readFileSync(join(source, "examples/scenarios.txt")));
    const report = await downloadBytes(page, "#download-report");
    assert.ok(report.bytes.equals(readFileSync(join(source, "examples/report.txt"))));
    await page.close();
    server.close();
  });
});

describe("a dropped scenario file", () => {
  test("examples/scenarios.txt: the report downloaded is examples/report.txt, byte for byte", async () => {
    const page = await openPage();
    await dropFile(page, "scenarios.txt", readFileSync(join(source, "examples/scenarios.txt")));
    const report = await downloadBytes(page, "#download-report");
    assert.equal(report.name, "scenarios-report.txt");
    assert.ok(report.bytes.equals(readFileSync(join(source, "examples/report.txt"))));
    assert.equal(await page.isVisible("#file-message"), false);
    await page.close();
  });

  test("its plot is orvika-report plot's, byte for byte, with and without --sigma", async () => {
    const page = await openPage();
    await dropFile(page, "scenarios.txt", readFileSync(join(source, "examples/scenarios.txt")));
    const dir = mkdtempSync(join(tmpdir(), "orvika-web-"));
    const reportPath = join(dir, "scenarios-report.txt");
    writeFileSync(reportPath, readFileSync(join(source, "examples/report.txt")));
    for (const sigma of [true, false]) {
      await page.setChecked("#file-sigma", sigma);
      const svg = await downloadBytes(page, "#download-svg");
      const native = spawnSync(env("ORVIKA_REPORT_BIN"), ["plot", reportPath, ...(sigma ? ["--sigma"] : [])]);
      assert.equal(native.status, 0);
      assert.ok(svg.bytes.equals(native.stdout), `--sigma ${sigma}`);
      const notes = await page.$$eval("#file-notes li", (li) => li.map((l) => l.textContent));
      const nativeNotes = native.stderr.toString("latin1").trimEnd().split("\n")
        .map((n) => n.replace(`orvika-report: ${reportPath}: `, ""));
      assert.deepEqual(notes, nativeNotes);
    }
    const csv = await downloadBytes(page, "#download-csv");
    assert.ok(csv.bytes.equals(readFileSync(join(source, "examples/report.csv"))));
    await page.close();
  });

  // The canvas's texts as they are read: each font's size in CSS px as the
  // canvas is shown (its layout scaled to its box, both ways), and whether
  // every text lies inside the picture and the picture inside the page.
  const fileCanvasText = (page) => page.$eval("#file-canvas", (c) => {
    const shown = c.getBoundingClientRect();
    const layout = [c.width / devicePixelRatio, c.height / devicePixelRatio];
    const scale = Math.min(shown.width / layout[0], shown.height / layout[1]);
    const [left, top, right, bottom] = (c.dataset.texts || "").split(" ").map(Number);
    return {
      smallest: Math.min(...(c.dataset.fonts || "0").split(" ").map(Number)) * scale,
      inside: left >= 0 && top >= 0 && right <= layout[0] && bottom <= layout[1],
      onPage: shown.left >= 0 && shown.right <= document.documentElement.clientWidth,
      width: shown.width, drawn: c.dataset.drawn,
    };
  });
  test("verify the file plot's text is 10 CSS px or more as shown, none cut off, at 1280x800, on a phone and at 200 % zoom, and after a resize", async () => {
    for (const options of [{ viewport: { width: 1280, height: 800 } }, { viewport: { width: 390, height: 844 } },
      { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }]) {
      const what = `${options.viewport.width}x${options.viewport.height}@${options.deviceScaleFactor || 1}`;
      const page = await openPage(options);
      await page.evaluate(() => {
        window.phases = [];
        new MutationObserver(() => window.phases.push(document.body.dataset.file))
          .observe(document.body, { attributes: true, attributeFilter: ["data-file"] });
      });
      await dropFile(page, "scenarios.txt", readFileSync(join(source, "examples/scenarios.txt")));
      await page.waitForSelector("body[data-file=drawn]", { state: "attached" });
      const seen = await fileCanvasText(page);
      assert.ok(seen.smallest >= 10, `${what}: text of ${seen.smallest.toFixed(1)} CSS px`);
      assert.ok(seen.inside && seen.onPage, `${what}: ${JSON.stringify(seen)}`);
      assert.equal(seen.drawn, "band");
      // Narrowed to a phone's width and widened again: drawn again at each
      // width from the groups already read, the report kept.
      for (const width of [390, options.viewport.width]) {
        await page.setViewportSize({ width, height: options.viewport.height });
        await page.waitForFunction(() => {
          const c = document.getElementById("file-canvas");
          const width = Math.min(640, document.getElementById("file-figure").clientWidth);
          return c.dataset.drawn === "band" && Math.abs(c.getBoundingClientRect().width - width) < 1 && Math.abs(c.width / devicePixelRatio - width) < 1;
        });
        const again = await fileCanvasText(page);
        assert.ok(again.smallest >= 10 && again.inside && again.onPage, `${what} at ${width}: ${JSON.stringify(again)}`);
      }
      const phases = await page.evaluate(() => window.phases);
      assert.deepEqual(phases.slice(0, 3), ["reading", "reported", "drawing"]);
      assert.ok(phases.slice(3).every((p) => p === "drawn" || p === "drawing"), phases.join(" "));
      assert.match(await page.textContent("#file-status"), /^scenarios.txt: \d+ result lines\.$/);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  const heading = "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n";
  const good = "0.2 6.5 1 0 3 45 400 1 800 20 15 10\n0.01 7 0 0 2 90 760 0 40 10 8 5\n";
  const stopsAfterTwo = (record) => heading + good + record + good;
  // What the program says (on the console, on standard error or nothing) and
  // how many result lines its report keeps.
  for (const [what, text, stream, kept] of [
    ["a rejected scenario", stopsAfterTwo("1.0 6.5 1 0 3 45 400 1 800 20 25 10\n"), "stdout", 2],
    ["a period not in the table", stopsAfterTwo("0.015 6.5 1 0 3 45 400 1 800 20 15 10\n"), "stdout", 2],
    ["a malformed value", stopsAfterTwo("0.2x 6.5 1 0 3 45 400 1 800 20 15 10\n"), "stderr", 2],
    ["a byte above 127 in a value", stopsAfterTwo("0.2\xe9 6.5 1 0 3 45 400 1 800 20 15 10\n"), "stderr", 2],
    ["the cosh range", stopsAfterTwo("0.2 100 1 0 3 45 400 1 800 20 15 10\n"), "stderr", 2],
    ["a file without a first line", "", "stderr", 0],
    ["a PERIOD outside -2 to 10, which ends the file quietly", stopsAfterTwo("12 6.5 1 0 3 45 400 1 800 20 15 10\n"), "none", 2],
  ]) {
    test(`${what}: the program's message, and the report keeps the lines before it`, async () => {
      const file = Buffer.from(text, "latin1");
      const program = runOrvika(file);
      const page = await openPage();
      await dropFile(page, "stops.txt", file);
      const message = await page.textContent("#file-message");
      if (stream === "stderr") {
        assert.equal(message, program.stderr);
        assert.equal(await page.isVisible("#file-message"), true);
      } else if (stream === "stdout") {
        assert.ok(program.stdout.split("\n").includes(message), `${JSON.stringify(message)} in ${JSON.stringify(program.stdout)}`);
        assert.equal(program.stderr, "");
      } else {
        assert.equal(await page.isVisible("#file-message"), false);
        assert.equal(program.stderr, "");
        assert.equal(program.status, 0);
      }
      if (program.status !== 0) {
        assert.ok((await page.textContent("#file-status")).includes(`exit status ${program.status}`));
      }
      const report = await downloadBytes(page, "#download-report");
      assert.ok(report.bytes.equals(program.report));
      assert.equal(report.bytes.toString("latin1").split("\r\n").length - 1, 2 + kept);
      await page.close();
    });
  }
});

// The shortest decimal that reads back as the same 32-bit float.
function shortestFloat(v) {
  if (Object.is(v, -0)) return "-0";
  for (let p = 1; p < 9; ++p) {
    const text = v.toPrecision(p);
    if (Math.fround(Number(text)) === v) return String(Number(text));
  }
  return String(Number(v.toPrecision(9)));
}

const chartSvg = (page) => page.$eval("#chart svg", (svg) => svg.outerHTML);
const legend = (page) => page.$$eval("#legend li", (li) => li.map((l) => l.textContent.replace("×", "").trim()));

// Selects the field's text and types into it one key at a time.
async function typeInto(page, id, text) {
  await page.focus(`#${id}`);
  await page.keyboard.press("Control+A");
  await page.keyboard.type(text);
}

describe("what is typed", () => {
  const separator = (name, text) => `one value only: ${name} ends a value in a scenario file, so "${text}" is not one number`;
  for (const [id, text, message] of [
    ["M", "7,5", separator("a comma", "7,5")],
    ["R_Rup", "15,4", separator("a comma", "15,4")],
    ["M", "6.5 7", separator("a blank", "6.5 7")],
    ["M", "6.5x", "invalid decimal character x"],
  ]) {
    test(`verify "${text}" in ${id} reaches the program's reader as typed, typed or pasted`, async () => {
      const page = await openPage();
      const before = await chartSvg(page);
      for (const enter of [(t) => page.fill(`#${id}`, t), async (t) => {
        await page.fill(`#${id}`, "");
        await page.focus(`#${id}`);
        await page.keyboard.insertText(t);  // as a paste delivers it
      }]) {
        await enter(text);
        assert.equal(await page.inputValue(`#${id}`), text);
        assert.equal(await page.textContent(`#${id}-message`), message);
        assert.equal(await page.getAttribute(`#${id}`, "aria-invalid"), "true");
        // The last good plot stays, dimmed, unchanged.
        assert.equal(await chartSvg(page), before);
        assert.equal(await isStale(page), true);
      }
      await page.close();
    });
  }
});

describe("the plot", () => {
  // The axis labels of these two scenarios were clipped and ran into the title.
  const faint = { M: "5.5", style: "0 1", DIP: "50", Z_TOR: "5", R_Rup: "50.2", R_JB: "48", R_x: "-40", V_S30: "400", F_VS: "0" };
  const far = { M: "4", style: "1 0", DIP: "30", Z_TOR: "2", R_Rup: "1000", R_JB: "1000", R_x: "1000", V_S30: "760", F_VS: "0" };
  for (const [name, scenario] of [["M 5.5 at 50 km", faint], ["M 4 at 1000 km", far]]) {
    test(`verify the tick labels of ${name} lie inside the picture, clear of the axis title, in one form`, async () => {
      const page = await openPage();
      await setScenario(page, scenario);
      assert.equal(await isStale(page), false);
      const boxes = await page.$eval("#chart svg", (svg) => {
        const r = (e) => { const b = e.getBoundingClientRect(); return { left: b.left, right: b.right, top: b.top, bottom: b.bottom }; };
        return { svg: r(svg), title: r(svg.querySelector(".title-y")), ticks: [...svg.querySelectorAll(".tick-y")].map((t) => ({ ...r(t), text: t.textContent })) };
      });
      assert.ok(boxes.ticks.length >= 2);
      for (const t of boxes.ticks) {
        assert.ok(t.left >= boxes.svg.left && t.right <= boxes.svg.right, `${t.text} at ${t.left}..${t.right}`);
        assert.ok(t.left > boxes.title.right, `${t.text} starts at ${t.left}, the title ends at ${boxes.title.right}`);
      }
      const forms = new Set(boxes.ticks.map((t) => t.text.startsWith("1e")));
      assert.equal(forms.size, 1, boxes.ticks.map((t) => t.text).join(" "));
      await page.close();
    });
  }

  for (const [id, keys] of [["R_Rup", "150"], ["R_x", "-12.5"], ["V_S30", "1e3"]]) {
    test(`verify typing ${keys} into ${id} keeps the plot in its place at every keystroke`, async () => {
      const page = await openPage();
      const box = () => page.$eval("#chart", (c) => { const b = c.getBoundingClientRect(); return [b.top, b.height]; });
      const place = await box();
      const height = await page.evaluate(() => document.documentElement.scrollHeight);
      await page.focus(`#${id}`);
      await page.keyboard.press("Control+A");
      for (let i = 0; i < keys.length; ++i) {
        await page.keyboard.type(keys[i]);
        assert.equal(await page.inputValue(`#${id}`), keys.slice(0, i + 1));
        assert.deepEqual(await box(), place, `after ${keys.slice(0, i + 1)}`);
        assert.ok(await page.isVisible("#chart svg"));
        assert.ok(await page.evaluate(() => document.documentElement.scrollHeight) >= height - 1);
      }
      assert.equal(await isStale(page), false);
      await page.close();
    });
  }

  test("verify held axes stay while the scenario moves, and a linear axis starts at 0", async () => {
    const page = await openPage();
    const ticks = () => page.$$eval("#chart .tick-y", (ts) => ts.map((t) => t.textContent).join(" "));
    const start = await ticks();
    await page.check("#hold");
    await page.fill("#M", "4");
    assert.equal(await ticks(), start);
    await page.uncheck("#hold");
    assert.notEqual(await ticks(), start);
    await page.selectOption("#y-scale", "linear");
    const linear = (await ticks()).split(" ");
    assert.equal(linear[0], "0");
    assert.ok(linear.every((t, i) => i === 0 || Number(t) > Number(linear[i - 1])), linear.join(" "));
    await page.close();
  });

  test("verify the read-out names the values the table holds, by pointer and by keyboard", async () => {
    const page = await openPage();
    const table = await tableRows(page, "values");
    await page.focus("#chart");
    await page.keyboard.press("Home");
    await page.keyboard.press("ArrowRight");
    const text = await page.textContent("#readout");
    assert.ok(text.startsWith(`period ${table[1].PERIOD} s`), text);
    assert.ok(text.includes(`PSA ${table[1].texts[1]} g`), text);
    await page.keyboard.press("Escape");
    assert.equal(await page.isVisible("#readout"), false);
    const svg = await page.$eval("#chart svg", (s) => { const b = s.getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height }; });
    await page.mouse.move(svg.x + svg.w * 0.98, svg.y + svg.h / 2);
    assert.ok((await page.textContent("#readout")).startsWith(`period ${table.at(-1).PERIOD} s`));
    await page.close();
  });
});

describe("pins", () => {
  for (const [what, change] of [
    ["DIP", async (p) => p.fill("#DIP", "50")],
    ["Z1", async (p) => { await p.setChecked("#Z1_default", false); await p.fill("#Z1", "300"); }],
    ["R_JB", async (p) => p.fill("#R_JB", "5")],
    ["R_x", async (p) => p.fill("#R_x", "-5")],
    ["Z_TOR", async (p) => p.fill("#Z_TOR", "1")],
    ["F_VS", async (p) => p.selectOption("#F_VS", "1")],
  ]) {
    test(`verify a pin and a scenario that differ only in ${what} have legends that say so`, async () => {
      const page = await openPage();
      await page.click("#pin");
      await change(page);
      const [current, pin] = await legend(page);
      assert.ok(current.startsWith(`current: ${what === "Z1" ? "Z1 300" : what}`), current);
      assert.ok(pin.startsWith(`pin 1: ${what === "Z1" ? "Z1 default" : what}`), pin);
      assert.notEqual(current.replace("current", ""), pin.replace("pin 1", ""));
      await page.close();
    });
  }

  test("verify eight pins at most, each its own colour, and one removed by its button", async () => {
    const page = await openPage();
    for (let i = 0; i < 8; ++i) {
      await page.fill("#M", String(5 + i * 0.25));
      await page.click("#pin");
    }
    assert.equal(await page.isDisabled("#pin"), true);
    const colours = await page.$$eval("#chart path.line:not([stroke-dasharray])", (ps) => ps.map((p) => p.getAttribute("stroke")));
    assert.equal(new Set(colours).size, 9);
    await page.click('button[aria-label="Remove pin 3"]');
    assert.equal(await page.isDisabled("#pin"), false);
    const texts = await legend(page);
    assert.equal(texts.filter((t) => t.startsWith("pin ")).length, 7);
    assert.ok(!texts.some((t) => t.includes("M 5.5,") || t.endsWith("M 5.5")), texts.join(" | "));
    await page.close();
  });

  test("verify the ratio view divides by the chosen pin's PSA", async () => {
    const page = await openPage();
    await page.click("#pin");
    await page.fill("#M", "6.5");
    await page.selectOption("#ratio", "0");
    await page.click("#export");
    const csv = await downloadBytes(page, "#export");
    const rows = csv.bytes.toString("latin1").trimEnd().split("\n").slice(1).map((l) => l.split(","));
    const psa = (name, period) => Number(rows.find((r) => r[0] === name && r[1] === period)[15]);
    // The pin's own line lies at 1; the current line at the quotient.
    const d = await page.$$eval("#chart path.line", (ps) => ps.map((p) => p.getAttribute("d")));
    assert.equal(d.length, 2);
    const ys = (path) => path.slice(1).split("L").map((pt) => Number(pt.split(" ")[1]));
    assert.equal(new Set(ys(d[1])).size, 1);
    assert.ok(psa("current", "0.2") / psa("pin 1", "0.2") < 1);
    assert.ok((await page.textContent(".title-y")).startsWith("PSA / PSA of pin 1"));
    await page.close();
  });
});

describe("the other views", () => {
  test("verify the distance view's distances follow R_Rup beside a vertical fault, on either side", async () => {
    const page = await openPage();
    await page.click("#view-distance");
    await page.selectOption("#distance-mode", "follow");
    for (const [side, sign] of [["hanging", 1], ["foot", -1]]) {
      await page.selectOption("#distance-side", side);
      const csv = await downloadBytes(page, "#export");
      const rows = csv.bytes.toString("latin1").trimEnd().split("\n").slice(1).map((l) => l.split(",").map((c) => Math.fround(Number(c))));
      assert.ok(rows.length > 30);
      for (const [, PERIOD, , R_Rup, R_JB, R_x, , , , , , Z_TOR] of rows) {
        assert.ok(sameFloat(PERIOD, 0.2));
        assert.equal(R_JB, Math.fround(Math.sqrt(Math.max(0, R_Rup * R_Rup - Z_TOR * Z_TOR))));
        assert.equal(R_x, sign * R_JB);
      }
    }
    await page.close();
  });

  test("verify the distance view follows the geometry by default, from Z_TOR up, and its title says what is drawn", async () => {
    const page = await openPage();
    await page.fill("#Z_TOR", "3");
    await page.click("#view-distance");
    const rowsOf = async () => (await downloadBytes(page, "#export")).bytes.toString("latin1").trimEnd().split("\n").slice(1)
      .map((l) => l.split(",").map((c) => Math.fround(Number(c))));
    let rows = await rowsOf();
    assert.ok(rows.length > 30);
    for (const [, , , R_Rup, R_JB, R_x] of rows) {
      assert.equal(R_JB, Math.fround(Math.sqrt(Math.max(0, R_Rup * R_Rup - 9))));
      assert.equal(R_x, R_JB);
    }
    // The first point is the grid's first at or above Z_TOR (20 to the decade).
    assert.ok(rows[0][3] >= 3 && rows[0][3] < 3 * 10 ** (1 / 20), String(rows[0][3]));
    assert.match(await page.textContent("#chart svg"), /site beside a vertical fault, R_x = R_JB/);
    await page.selectOption("#distance-mode", "held");
    rows = await rowsOf();
    assert.ok(rows.every((r) => r[4] === 10 && r[3] >= 10));
    assert.match(await page.textContent("#chart svg"), /site R_JB 10 km, R_x 12 km as typed/);
    await page.close();
  });

  test("verify a ratio in the distance view compares the same R_Rup, whatever each set's Z_TOR", async () => {
    const page = await openPage();
    await page.click("#view-distance");
    await page.click("#pin");
    await page.fill("#Z_TOR", "6");
    await page.fill("#R_Rup", "20");
    await page.selectOption("#ratio", "0");
    const csv = await downloadBytes(page, "#export");
    const rows = csv.bytes.toString("latin1").trimEnd().split("\n").slice(1).map((l) => l.split(","));
    const psa = (name, r) => Math.fround(Number(rows.find((row) => row[0] === name && Math.fround(Number(row[3])) === r)[14]));
    await page.focus("#chart");
    for (const [key, steps] of [["End", 0], ["Home", 40]]) {
      await page.keyboard.press(key);
      for (let i = 0; i < steps; ++i) await page.keyboard.press("ArrowRight");
      const text = await page.textContent("#readout");
      const at = Math.fround(Number(text.match(/^R_Rup ([\d.e+-]+) km/)[1]));
      const grid = rows.map((r) => Math.fround(Number(r[3]))).reduce((b, r) => (Math.abs(r - at) < Math.abs(b - at) ? r : b));
      const ratio = String(Number((psa("current", grid) / psa("pin 1", grid)).toPrecision(6)));
      assert.ok(text.includes(`ratio to pin 1 ${ratio}`), `${text} (expected ${ratio} at ${grid} km)`);
    }
    await page.close();
  });

  test("verify the one-period view: the chance of exceeding a level from the core, 50 % at the median", async () => {
    const page = await openPage();
    await page.click("#view-period");
    await page.fill("#level", "0.3");
    const csv = await downloadBytes(page, "#export");
    const head = csv.bytes.toString("latin1").split("\n")[0].split(",");
    const rows = csv.bytes.toString("latin1").trimEnd().split("\n").slice(1).map((l) => l.split(",").map(Number));
    const [PSA, sigma, level, p] = ["PSA (g)", "Total_Sigma (ln)", "level (g)", "P_exceed"].map((k) => head.indexOf(k));
    assert.ok([PSA, sigma, level, p].every((k) => k > 0), head.join());
    const native = nativeSpectrum({ ...worked, ...{ M: "7.5", style: "1 0", DIP: "30", Z_TOR: "2", R_Rup: "15.4", R_JB: "10", R_x: "12", V_S30: "760", F_VS: "0", Z1: undefined } })
      .find((r) => sameFloat(r.PERIOD, 0.2));
    assert.ok(sameFloat(rows[0][PSA], native.values[1]));
    // Falling from near 1 to near 0 as the level rises, past 1/2 at the median.
    for (let i = 1; i < rows.length; ++i) assert.ok(rows[i][p] <= rows[i - 1][p] && rows[i][level] > rows[i - 1][level]);
    const below = rows.filter((r) => r[level] < r[PSA]);
    assert.ok(below.every((r) => r[p] > 0.5) && rows.filter((r) => r[level] > r[PSA]).every((r) => r[p] < 0.5));
    assert.ok(rows[0][p] > 0.999 && rows.at(-1)[p] < 1e-3);
    assert.ok(rows.every((r) => Math.abs(r[sigma] - rows[0][sigma]) === 0));
    await page.close();
  });

  test("verify percentiles from the core: the 50th is the median's own line", async () => {
    const page = await openPage();
    await page.selectOption("#percentiles", "16-50-84");
    const thin = await page.$$eval("#chart path.thin", (ps) => ps.map((p) => p.getAttribute("d")));
    const psa = await page.$$eval("#chart path.line:not([stroke-dasharray])", (ps) => ps.map((p) => p.getAttribute("d")));
    assert.equal(thin.length, 3);
    assert.equal(thin[1], psa[0]);
    await page.close();
  });
});

describe("sharing and export", () => {
  test("verify the link follows every edit: a choice at once, typing once it pauses, the last edit never lost", async () => {
    const page = await openPage();
    for (const m of ["6.1", "6.2", "6.3"]) await page.fill("#M", m);
    assert.equal(await page.getAttribute("body", "data-link"), "pending");
    await linkWritten(page);
    assert.equal(linkParams(page).get("M"), "6.3");
    // Each of these is one change, in the URL as soon as it is made.
    await page.selectOption("#y-scale", "linear");
    assert.equal(linkParams(page).get("y"), "linear");
    await page.setChecked("#band", false);
    assert.equal(linkParams(page).get("band"), "0");
    await page.click("#view-distance");
    assert.equal(linkParams(page).get("view"), "distance");
    await page.fill("#M", "6.4");
    await page.fill("#DIP", "50");
    await linkWritten(page);
    assert.equal(linkParams(page).get("M"), "6.4");
    assert.equal(linkParams(page).get("DIP"), "50");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify Copy link writes the link before it is copied", async () => {
    const page = await openPage();
    await page.fill("#M", "6.75");
    assert.equal(await page.getAttribute("body", "data-link"), "pending");
    await page.click("#copy-link");
    assert.equal(await page.getAttribute("body", "data-link"), "written");
    assert.equal(linkParams(page).get("M"), "6.75");
    await page.waitForFunction(() => document.getElementById("link-note").textContent !== "");
    await page.close();
  });

  test("verify a reload straight after an edit keeps the edit", async () => {
    const page = await openPage();
    await page.fill("#M", "6.8");
    await page.fill("#R_Rup", "33");
    assert.equal(await page.getAttribute("body", "data-link"), "pending");
    await page.reload();
    await page.waitForSelector("body[data-ready=true]");
    assert.equal(await page.inputValue("#M"), "6.8");
    assert.equal(await page.inputValue("#R_Rup"), "33");
    assert.equal(linkParams(page).get("M"), "6.8");
    await page.close();
  });

  test("verify a link reopens the same page: inputs as typed, pins, view and options", async () => {
    const page = await openPage();
    await setScenario(page, worked);
    await page.click("#pin");
    await page.fill("#M", "7.25");
    await page.click("#pin");
    await page.fill("#DIP", "60");
    await page.fill("#R_x", "-3");  // as typed, not as the slider would write it
    await page.click("#view-distance");
    await page.selectOption("#distance-mode", "follow");
    await page.selectOption("#y-scale", "linear");
    await page.selectOption("#percentiles", "16-50-84");
    await page.fill("#level", "0.2");
    const state = async (p) => ({
      inputs: await p.$$eval("#scenario input, #scenario select", (es) => es.map((e) => (e.type === "checkbox" ? e.checked : e.value))),
      legend: await legend(p), svg: await chartSvg(p), view: await p.getAttribute("#view-distance", "aria-pressed"),
    });
    const before = await state(page);
    await linkWritten(page);
    const link = page.url();
    const again = await browser.newPage();
    await again.goto(link);
    await again.waitForSelector("body[data-ready=true]");
    assert.deepEqual(await state(again), before);
    assert.equal(before.view, "true");
    await again.close();
    await page.close();
  });

  test("verify the exported SVG is the picture drawn with its legend and the scenario under it, and the PNG is a picture of it", async () => {
    const page = await openPage();
    await page.click("#pin");
    await page.fill("#M", "6");
    const svg = await downloadBytes(page, "#export-svg");
    const seen = await page.evaluate((text) => {
      const s = new XMLSerializer();
      const doc = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      return {
        same: s.serializeToString(doc.querySelector(":scope > svg")) === s.serializeToString(document.querySelector("#chart svg")),
        notes: [...doc.querySelectorAll("text.note")].map((t) => [...t.children].map((span) => span.textContent).join(" ")),
        swatches: [...doc.querySelectorAll("g.notes rect")].map((r) => r.getAttribute("fill")),
        colours: [...document.querySelectorAll("#legend .swatch")].map((e) => e.style.background),
        legend: [...document.querySelectorAll("#legend .text")].map((e) => e.textContent),
        size: [doc.getAttribute("width"), doc.getAttribute("height")].map(Number),
      };
    }, svg.bytes.toString("utf8"));
    assert.ok(seen.same);
    assert.ok(svg.bytes.toString("utf8").startsWith('<svg xmlns="http://www.w3.org/2000/svg"'));
    assert.deepEqual(seen.notes, ["orvika, Spectrum view", ...seen.legend]);
    assert.deepEqual(seen.legend, ["current: M 6", "pin 1: M 7.5",
      "all: reverse, DIP 30°, Z_TOR 2 km, R_Rup 15.4 km, R_JB 10 km, R_x 12 km, V_S30 760 m/s, F_VS 0, Z1 default"]);
    assert.equal(seen.swatches.length, 2);
    assert.equal(seen.size[0], 640);
    assert.ok(seen.size[1] > 420 + 3 * 17, String(seen.size[1]));
    const png = await downloadBytes(page, "#export-png");
    assert.ok(png.bytes.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])));
    assert.deepEqual([png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20)], seen.size.map((v) => 2 * v));
    await page.close();
  });

  test("verify every number of the CSV is the shortest decimal of its float", async () => {
    const page = await openPage();
    const csv = await downloadBytes(page, "#export");
    const rows = csv.bytes.toString("latin1").trimEnd().split("\n").slice(1).map((l) => l.split(",").slice(1));
    assert.equal(rows.length, 24);
    // A row holds a period or a code, never both: the other cell is empty.
    assert.deepEqual(rows.filter((r) => r[0] === "").map((r) => r[1]), ["-1", "-2"]);
    assert.ok(rows.filter((r) => r[1] === "").every((r) => Number(r[0]) > 0));
    const cells = rows.flatMap((r) => r.filter((c, k) => k > 1 || c !== ""));
    assert.equal(cells.length, 24 * 20);
    for (const c of cells) assert.equal(c, shortestFloat(Math.fround(Number(c))));
    await page.close();
  });
});

describe("where the program would not answer", () => {
  test("verify what is not drawn is said and why, and a value outside the model's range is warned of but computed", async () => {
    const page = await openPage();
    const psaCells = () => page.$$eval("#values tbody tr", (rows) => rows.map((tr) => Number(tr.querySelectorAll("td")[1].dataset.value)));
    for (const [V_S30, said] of [["1e-30", /^V_S30 1e-30 m\/s is outside 100 to 2000 m\/s, the range the model is meant for/],
      ["0", /current: PSA is Inf at every point, which a log axis cannot show: not drawn\./]]) {
      const scenario = { ...worked, V_S30 };
      await setScenario(page, scenario);
      const message = await page.textContent("#message");
      assert.match(message, said);
      assert.match(message, /V_S30 .* is outside/);
      assert.notEqual(await page.textContent("#announce"), "The plot shows the scenario.");
      const native = nativeSpectrum(scenario).filter((r) => r.PERIOD > 0);
      (await psaCells()).forEach((v, i) => assert.ok(sameFloat(v, native[i].values[1]), `${V_S30} ${native[i].PERIOD}`));
    }
    await page.fill("#V_S30", "400");
    await page.fill("#M", "nan");
    assert.equal(await page.textContent("#message"), "current: not drawn: missing value (NaN) in M.");
    await page.fill("#M", "6.5");
    assert.equal(await page.isVisible("#message"), false);
    assert.equal(await page.textContent("#announce"), "The plot shows the scenario.");
    await page.close();
  });

  test("verify a rejected scenario shows no Z1 and offers no export", async () => {
    const page = await openPage();
    await page.fill("#R_JB", "25");
    assert.equal(await page.textContent("#message"), "R_JB can not be greater than R_Rup");
    assert.equal(await page.textContent("#Z1_used"), "");
    for (const id of ["export", "export-svg", "export-png"]) assert.equal(await page.isDisabled(`#${id}`), true);
    await page.close();
  });

  test("verify with pins drawn, a field that does not read keeps the last good curve beside them", async () => {
    const page = await openPage();
    await page.click("#pin");
    await page.fill("#M", "6");
    const before = await chartSvg(page);
    await page.fill("#M", "6,");
    assert.equal(await chartSvg(page), before);
    assert.equal(await isStale(page), true);
    await page.click('button[aria-label="Remove pin 1"]');
    assert.equal(await page.locator("#chart path.line").count(), 2);
    await page.close();
  });

  test("verify a model error keeps the pinned curve and says so once", async () => {
    const page = await openPage();
    await page.click("#pin");
    await page.setChecked("#Z1_default", false);
    await page.fill("#Z1", "7000");
    const pinned = await page.$$eval('#chart path.line[stroke="#c2410c"]', (ps) => ps.length);
    assert.equal(pinned, 2);
    const message = await page.textContent("#message");
    assert.equal(message.split("Argument of cosh").length, 2, message);
    await page.close();
  });

  test("verify the codes' values carry no unit", async () => {
    const page = await openPage();
    const head = await page.textContent("#codes thead");
    assert.ok(!head.includes("(g)"), head);
    assert.ok((await page.textContent("#values thead")).includes("(g)"));
    await page.close();
  });

  test("verify without WebAssembly the page says so and the form stays inert", async () => {
    const page = await browser.newPage();
    await page.addInitScript(() => { delete globalThis.WebAssembly; });
    await page.goto(pageUrl);
    await page.waitForSelector("body[data-ready=failed]");
    assert.ok((await page.textContent("#no-wasm")).includes("WebAssembly"));
    assert.equal(await page.isVisible("#no-wasm"), true);
    assert.equal(await page.$eval("#scenario", (f) => f.inert), true);
    await page.close();
  });
});

describe("a big scenario file", () => {
  const big = bigScenarioFile(100000);

  test("verify a big file's report is offered before its plot, Cancel stops the drawing and keeps the report, and thousands of groups are summarised", async () => {
    const page = await openPage();
    // What the page shows at each phase, seen as the phase begins, before
    // the next message from a worker can be taken; at the first drawing,
    // Cancel.
    await page.evaluate(() => {
      window.phases = [];
      new MutationObserver(() => {
        const d = document.body.dataset.file;
        if (window.phases.at(-1)?.phase === d) return;
        window.phases.push({ phase: d, downloads: !document.getElementById("file-downloads").hidden,
          progress: !document.getElementById("file-progress-row").hidden, status: document.getElementById("file-status").textContent,
          drawn: document.getElementById("file-canvas").dataset.drawn || "" });
        if (d === "drawing" && window.phases.filter((p) => p.phase === "drawing").length === 1) document.getElementById("file-cancel").click();
      }).observe(document.body, { attributes: true, attributeFilter: ["data-file"] });
    });
    const dir = mkdtempSync(join(tmpdir(), "orvika-web-"));
    writeFileSync(join(dir, "big.txt"), big);
    await page.setInputFiles("#file-input", join(dir, "big.txt"));
    await page.waitForSelector("body[data-file=cancelled]", { state: "attached", timeout: 60000 });
    const phases = await page.evaluate(() => window.phases);
    assert.deepEqual(phases.map((p) => p.phase), ["reading", "reported", "drawing", "cancelled"]);
    const [, reported, drawing] = phases;
    assert.ok(reported.downloads && reported.progress && reported.drawn !== "band", JSON.stringify(reported));
    assert.ok(drawing.downloads && drawing.progress && drawing.status === "Drawing the plot…", JSON.stringify(drawing));
    assert.equal(await page.textContent("#file-status"), "big.txt: 100000 result lines. The plot was cancelled; the report is kept.");
    assert.equal(await page.getAttribute("#file-canvas", "data-drawn"), "cancelled");
    assert.equal(await page.isVisible("#file-progress-row"), false);
    const report = await downloadBytes(page, "#download-report");
    assert.ok(report.bytes.equals(runOrvika(big).report));
    // Drawn again (the band toggled): 4546 groups, their percentiles drawn.
    await page.setChecked("#file-sigma", false);
    await page.waitForSelector("#file-canvas[data-drawn=lines]");
    assert.equal(await page.getAttribute("#file-canvas", "data-summary"), "percentiles");
    assert.match(await page.getAttribute("#file-canvas", "aria-label"), /^The report's spectra, 4546 scenario groups, summarised: the median and the 5th, 16th, 84th and 95th percentiles/);
    assert.match(await page.textContent("#file-legend"), /^4546 scenario groups, too many to draw each: at each period the median of their PSA/);
    assert.equal(await page.textContent("#file-status"), "big.txt: 100000 result lines.");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify a big file's groups go from the worker that reads them to the one that draws them, never through the page's thread", async () => {
    const page = await browser.newPage();
    page.errors = [];
    page.on("pageerror", (e) => page.errors.push(e.message));
    // Every array of numbers (any typed array but the file's and the
    // report's bytes) and every long list that a message between the page
    // and a worker carries, noted.
    await page.addInitScript(() => {
      window.carried = [];
      const note = (way, data, depth = 0) => {
        if (ArrayBuffer.isView(data) && !(data instanceof Uint8Array)) window.carried.push(`${way}: ${data.constructor.name} of ${data.length}`);
        else if (Array.isArray(data) && data.length > 100) window.carried.push(`${way}: a list of ${data.length}`);
        else if (data && typeof data === "object" && depth < 4) for (const v of Object.values(data)) note(way, v, depth + 1);
      };
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, moved) {
        note("to a worker", message);
        return post.call(this, message, moved);
      };
      const Made = window.Worker;
      window.Worker = class extends Made {
        constructor(...args) {
          super(...args);
          this.addEventListener("message", (e) => note("from a worker", e.data));
        }
      };
    });
    await page.goto(pageUrl);
    await page.waitForSelector("body[data-ready=true]");
    // Cancel, when asked for, clicked as the next drawing begins.
    await page.evaluate(() => {
      window.phases = [];
      window.cancelNext = false;
      new MutationObserver(() => {
        window.phases.push(document.body.dataset.file);
        if (document.body.dataset.file === "drawing" && window.cancelNext) {
          window.cancelNext = false;
          document.getElementById("file-cancel").click();
        }
      }).observe(document.body, { attributes: true, attributeFilter: ["data-file"] });
    });
    const dir = mkdtempSync(join(tmpdir(), "orvika-web-"));
    writeFileSync(join(dir, "big.txt"), big);
    await page.setInputFiles("#file-input", join(dir, "big.txt"));
    await page.waitForSelector("body[data-file=drawn]", { state: "attached", timeout: 60000 });
    assert.equal(await page.getAttribute("#file-canvas", "data-drawn"), "band");
    assert.equal(await page.getAttribute("#file-canvas", "data-summary"), "percentiles");
    // Drawn again without the band, and cancelled and drawn again with it,
    // from the groups the drawing worker holds.
    await page.setChecked("#file-sigma", false);
    await page.waitForSelector("#file-canvas[data-drawn=lines]");
    await page.evaluate(() => { window.cancelNext = true; });
    await page.setChecked("#file-sigma", true);
    await page.waitForSelector("body[data-file=cancelled]", { state: "attached" });
    assert.equal(await page.getAttribute("#file-canvas", "data-drawn"), "cancelled");
    assert.equal(await page.textContent("#file-status"), "big.txt: 100000 result lines. The plot was cancelled; the report is kept.");
    await page.setChecked("#file-sigma", false);
    await page.waitForSelector("#file-canvas[data-drawn=lines]");
    await page.setChecked("#file-sigma", true);
    await page.waitForSelector("#file-canvas[data-drawn=band]");
    assert.deepEqual(await page.evaluate(() => window.carried), []);
    const phases = await page.evaluate(() => window.phases);
    assert.deepEqual(phases.slice(0, 4), ["reading", "reported", "drawing", "drawn"]);
    const report = await downloadBytes(page, "#download-report");
    assert.ok(report.bytes.equals(runOrvika(big).report));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify a file of a few groups draws every curve, not their summary", async () => {
    const page = await openPage();
    const dir = mkdtempSync(join(tmpdir(), "orvika-web-"));
    writeFileSync(join(dir, "small.txt"), bigScenarioFile(22 * 300));
    await page.setInputFiles("#file-input", join(dir, "small.txt"));
    await page.waitForSelector("body[data-file=drawn]", { state: "attached" });
    assert.equal(await page.getAttribute("#file-canvas", "data-summary"), "curves");
    assert.match(await page.getAttribute("#file-canvas", "aria-label"), /^The report's spectra, 300 scenario groups, as orvika-report plot draws them$/);
    await page.close();
  });

  test("verify 100,000 records: progress shown, the program's report byte for byte, the band redrawn", async () => {
    const page = await openPage();
    await page.evaluate(() => {
      window.progressSeen = false;
      new MutationObserver(() => { if (!document.getElementById("file-progress-row").hidden) window.progressSeen = true; })
        .observe(document.getElementById("file-progress-row"), { attributes: true });
    });
    const dir = mkdtempSync(join(tmpdir(), "orvika-web-"));
    writeFileSync(join(dir, "big.txt"), big);
    await page.setInputFiles("#file-input", join(dir, "big.txt"));
    await page.waitForFunction(() => document.getElementById("file-status").textContent.startsWith("big.txt"), null, { timeout: 60000 });
    assert.equal(await page.getAttribute("#file-canvas", "data-drawn"), "band");
    assert.ok(await page.evaluate(() => window.progressSeen));
    assert.equal(await page.textContent("#file-status"), "big.txt: 100000 result lines.");
    const report = await downloadBytes(page, "#download-report");
    const program = runOrvika(big);
    assert.ok(report.bytes.equals(program.report));
    // Its plot, made from 1.8 million numbers read back from the report, is
    // orvika-report's to the byte.
    const dir2 = mkdtempSync(join(tmpdir(), "orvika-web-"));
    writeFileSync(join(dir2, "big-report.txt"), program.report);
    const native = spawnSync(env("ORVIKA_REPORT_BIN"), ["plot", join(dir2, "big-report.txt"), "--sigma"], { maxBuffer: 1 << 30 });
    const svg = await downloadBytes(page, "#download-svg");
    assert.ok(svg.bytes.equals(native.stdout), `${svg.bytes.length} and ${native.stdout.length} bytes`);
    // The band taken off and put back: drawn again off the page's thread.
    await page.setChecked("#file-sigma", false);
    await page.waitForSelector("#file-canvas[data-drawn=lines]");
    await page.setChecked("#file-sigma", true);
    await page.waitForSelector("#file-canvas[data-drawn=band]");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("verify Cancel stops a file and keeps nothing of it", async () => {
    const page = await openPage();
    const dir = mkdtempSync(join(tmpdir(), "orvika-web-"));
    writeFileSync(join(dir, "big.txt"), big);
    await page.setInputFiles("#file-input", join(dir, "big.txt"));
    await page.click("#file-cancel");
    await page.waitForFunction(() => document.getElementById("file-status").textContent.startsWith("big.txt"));
    assert.equal(await page.textContent("#file-status"), "big.txt: cancelled; nothing was kept.");
    assert.equal(await page.isVisible("#file-downloads"), false);
    assert.equal(await page.isVisible("#file-progress-row"), false);
    await page.close();
  });
});

describe("figures", () => {
  // How long a redraw takes is bench/web_page.mjs's (make bench); here, what
  // the slider's steps draw.
  for (const view of ["spectrum", "distance"]) {
    test(`verify a slider's steps in the ${view} view with two pins draw the three sets, the CPU slowed 4x`, async () => {
      const page = await openPage({ viewport: { width: 1280, height: 800 } });
      const cdp = await pinnedViewSlowed(page, view, 4);
      const times = await sliderRound(page);
      assert.equal(times.length, 60);
      assert.equal(await page.locator("#chart path.line").count(), 6);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test("verify the page's transfer stays within 150 KB gzipped", async () => {
    const files = servedFiles(env("ORVIKA_WEB_PAGE"));
    const total = files.reduce((sum, f) => sum + f.gzipped, 0);
    console.log(`page transfer: ${files.length} files, ${total} bytes gzipped`);
    const names = files.map((f) => f.name);
    assert.ok(names.includes("explorer.js") && !names.includes("orvika.js"));
    assert.ok(total <= 150000, `${total} bytes`);
  });

  test("verify the plot stays in view while each field is edited, at 1280x800 and on a phone", async () => {
    for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
      const page = await openPage({ viewport });
      for (const id of ["M", "DIP", "Z_TOR", "R_Rup", "R_JB", "R_x", "V_S30", "Z1_default", "pin"]) {
        await page.focus(`#${id}`);
        const [chart, field] = await Promise.all([`#chart svg`, `#${id}`].map((s) =>
          page.$eval(s, (e) => { const b = e.getBoundingClientRect(); return { top: b.top, bottom: b.bottom }; })));
        assert.ok(chart.top >= -1 && chart.bottom <= viewport.height + 1, `${viewport.width}: the plot at ${chart.top}..${chart.bottom} while ${id} is edited`);
        assert.ok(field.top >= -1 && field.bottom <= viewport.height + 1, `${viewport.width}: ${id} at ${field.top}..${field.bottom}`);
        assert.ok(field.bottom <= chart.top || field.top >= chart.bottom || viewport.width > 1000, `${id} under the plot`);
      }
      await page.close();
    }
  });
});

describe("accessibility", () => {
  // Every drawn text outside the map, as it is read: its font's size times
  // the scale it is shown at (CSS px), and whether it lies inside its
  // picture and the picture inside the page.
  const svgTexts = (page, selector) => page.$eval(selector, (svg) => {
    const box = svg.getBoundingClientRect();
    return [...svg.querySelectorAll("text")].filter((t) => t.textContent.trim() !== "").map((t) => {
      const m = t.getScreenCTM();
      const r = t.getBoundingClientRect();
      return {
        text: t.textContent, px: parseFloat(getComputedStyle(t).fontSize) * Math.hypot(m.a, m.b),
        inside: r.left >= box.left - 1 && r.right <= box.right + 1 && r.top >= box.top - 1 && r.bottom <= box.bottom + 1,
        onPage: box.left >= 0 && box.right <= document.documentElement.clientWidth,
      };
    });
  });
  // A canvas's texts, noted as they are drawn (the canvas's own drawing
  // code left as it is): each one's font size and box in the backing store,
  // the list begun again where the whole canvas is cleared.
  const noteCanvasTexts = () => {
    const C = CanvasRenderingContext2D.prototype;
    const fill = C.fillText, clear = C.clearRect;
    C.clearRect = function (...args) {
      const t = this.getTransform();
      if (args[0] * t.a + t.e <= 0 && (args[0] + args[2]) * t.a + t.e >= this.canvas.width) this.canvas.texts = [];
      return clear.apply(this, args);
    };
    C.fillText = function (text, x, y, ...rest) {
      const t = this.getTransform(), m = this.measureText(text);
      const xs = [], ys = [];
      for (const u of [x - m.actualBoundingBoxLeft, x + m.actualBoundingBoxRight]) {
        for (const v of [y - m.actualBoundingBoxAscent, y + m.actualBoundingBoxDescent]) {
          xs.push(t.a * u + t.c * v + t.e);
          ys.push(t.b * u + t.d * v + t.f);
        }
      }
      (this.canvas.texts ||= []).push({ text: String(text), px: parseFloat(this.font) * Math.hypot(t.a, t.b),
        box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)] });
      return fill.call(this, text, x, y, ...rest);
    };
  };
  const canvasTexts = (page, selector) => page.$eval(selector, (c) => {
    const box = c.getBoundingClientRect();
    const k = Math.min(box.width / c.width, box.height / c.height);
    return (c.texts || []).map((t) => ({
      text: t.text, px: t.px * k,
      inside: t.box[0] >= -0.5 && t.box[1] >= -0.5 && t.box[2] <= c.width + 0.5 && t.box[3] <= c.height + 0.5,
      onPage: box.left >= 0 && box.right <= document.documentElement.clientWidth,
    }));
  });
  const hazardDrawn = async (page) => {
    if (await page.getAttribute("body", "data-hazard") === "drawn") return;
    await page.click("#view-hazard");
    await page.waitForSelector("body[data-hazard=drawn]", { state: "attached" });
  };
  const figures = [
    ["the spectrum view's chart", async () => {}, "#chart svg"],
    ["the distance view's chart", (page) => page.click("#view-distance"), "#chart svg"],
    ["the one-period view's chart", (page) => page.click("#view-period"), "#chart svg"],
    ["the hazard curves", hazardDrawn, "#hazard-curves svg"],
    ["the uniform hazard spectra", hazardDrawn, "#hazard-uhs svg"],
    ["the deaggregation", hazardDrawn, "#hazard-deagg svg"],
    ["the hazard's plan", hazardDrawn, "#hazard-plan svg"],
    ["the field", async (page) => {
      await page.click("#view-fields");
      await page.waitForSelector("body[data-fields=drawn]", { state: "attached" });
    }, "#fields-canvas", canvasTexts],
  ];
  test("verify every text drawn outside the map view reads at 10 CSS px or more, none cut off, at 1280x800, on a phone and at 200 % zoom", async () => {
    for (const options of [{ viewport: { width: 1280, height: 800 } }, { viewport: { width: 390, height: 844 } },
      { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 }]) {
      const page = await browser.newPage(options);
      page.errors = [];
      page.on("pageerror", (e) => page.errors.push(e.message));
      await page.addInitScript(noteCanvasTexts);
      await page.goto(pageUrl);
      await page.waitForSelector("body[data-ready=true]");
      for (const [what, show, selector, texts_ = svgTexts] of figures) {
        await show(page);
        const texts = await texts_(page, selector);
        const where = `${what} at ${options.viewport.width}x${options.viewport.height}@${options.deviceScaleFactor || 1}`;
        assert.ok(texts.length > 0, where);
        for (const t of texts) {
          assert.ok(t.px >= 10, `${where}: "${t.text}" at ${t.px.toFixed(1)} CSS px`);
          assert.ok(t.inside && t.onPage, `${where}: "${t.text}" cut off`);
        }
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test("verify every control has a name (with its unit where it has one) and a target of at least 24 px", async () => {
    for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
      const page = await openPage({ viewport });
      await page.click("#pin");
      const controls = await page.$$eval("input, select, button, [tabindex='0']", (es) => es.filter((e) => e.getClientRects().length > 0).map((e) => {
        const byId = (ids) => ids.split(" ").map((id) => document.getElementById(id)?.textContent || "").join(" ");
        const name = (e.getAttribute("aria-label") || (e.getAttribute("aria-labelledby") && byId(e.getAttribute("aria-labelledby"))) ||
          [...(e.labels || [])].map((l) => l.textContent).join(" ") || (e.tagName === "BUTTON" ? e.textContent : "")).trim();
        const b = e.getBoundingClientRect();
        return { id: e.id || e.outerHTML.slice(0, 60), name, width: b.width, height: b.height, type: e.type };
      }));
      assert.ok(controls.length > 30);
      for (const c of controls) {
        assert.ok(c.name.length > 0, `${c.id} has no name`);
        if (c.type !== "file" && !c.id.startsWith("<div")) assert.ok(c.width >= 24 && c.height >= 24, `${viewport.width}: ${c.id} is ${c.width}x${c.height}`);
      }
      const named = Object.fromEntries(controls.map((c) => [c.id, c.name]));
      for (const [id, unit] of [["R_Rup", "km"], ["V_S30", "m/s"], ["DIP", "degrees"], ["Z1", "m"], ["R_Rup-slider", "km"], ["level", "g"]]) {
        if (named[id] !== undefined) assert.ok(named[id].includes(unit), `${id}: ${named[id]}`);
      }
      await page.close();
    }
  });

  test("verify the live region speaks when the meaning changes, not at every redraw", async () => {
    const page = await openPage();
    await page.evaluate(() => {
      window.spoken = [];
      new MutationObserver(() => window.spoken.push(document.getElementById("announce").textContent))
        .observe(document.getElementById("announce"), { childList: true, characterData: true, subtree: true });
    });
    for (const m of ["7", "7.1", "7.2", "7.3"]) await page.fill("#M", m);
    await page.fill("#M", "7,3");
    await page.fill("#M", "7.3");
    // The observer's records are delivered before the task that made them
    // ends: every edit's are in by now.
    const spoken = await page.evaluate(() => window.spoken);
    assert.deepEqual(spoken, ['M: one value only: a comma ends a value in a scenario file, so "7,3" is not one number', "The plot shows the scenario."]);
    await page.close();
  });
});
