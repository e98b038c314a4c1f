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

async function openPage(options = {}) {
  const page = await browser.newPage({ acceptDownloads: true, ...options });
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
      values: [PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma].map(Number) };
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
    assert.equal(lines[0], "scenario,PERIOD,M,R_Rup,R_JB,R_x,V_S30,F_VS,Z1,F_RV,F_NM,Z_TOR,DIP,PSA_Ref,PSA,NL0,Tau,Sigma_N0,Total_Sigma,PSA_low,PSA_high");
    assert.equal(lines.length, 1 + 24 + 24);
    const nativeNext = nativeSpectrum(next);
    for (const [name, rows, offset] of [["current", nativeNext, 1], ["pin 1", nativeSpectrum(worked), 25]]) {
      rows.forEach((r, i) => {
        const cells = lines[offset + i].split(",");
        assert.equal(cells[0], name);
        assert.ok(sameFloat(Number(cells[1]), r.PERIOD));
        r.values.forEach((v, k) => assert.ok(sameFloat(Number(cells[13 + k]), v), `${name} ${r.PERIOD} ${k}`));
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

  test("a change of input redraws within one frame", async () => {
    const page = await openPage();
    // The median of 40 changes, layout included. A busy machine only adds
    // time, so a round that misses is measured again, up to three rounds.
    const medianRedraw = () => page.evaluate(() => {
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
    const rounds = [];
    while (rounds.length < 3 && !(rounds.at(-1) < 16)) rounds.push(await medianRedraw());
    assert.ok(rounds.at(-1) < 16, `median redraw ${rounds.map((t) => t.toFixed(2)).join(", ")} ms`);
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
