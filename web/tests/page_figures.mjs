// What the page's figures are measured on, for the tests and bench/WEB.md
// alike: a scenario file of many records, a round of slider steps, and the
// files a served page transfers.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

// `count` records, 22 to a scenario (the table's periods and the code -1),
// magnitudes, distances and velocities cycling.
export function bigScenarioFile(count = 100000) {
  const periods = ["0.01", "0.02", "0.03", "0.05", "0.075", "0.1", "0.15", "0.2", "0.25", "0.3", "0.4", "0.5", "0.75",
    "1", "1.5", "2", "3", "4", "5", "7.5", "10", "-1"];
  const lines = ["PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x"];
  for (let n = 0; n < count; ++n) {
    const g = Math.floor(n / periods.length);
    const r = 5 + (g % 97);
    lines.push(`${periods[n % periods.length]} ${(5 + (g % 31) / 10).toFixed(1)} 1 0 2 45 ${300 + (g % 11) * 50} 0 -999 ${r} ${r - 2} ${r - 3}`);
  }
  return Buffer.from(lines.join("\n") + "\n", "latin1");
}

// The redraw figures' page: two scenarios pinned, the current one beside
// them, in `view`, the CPU slowed `rate` times. The CDP session, to undo it.
export async function pinnedViewSlowed(page, view, rate) {
  await page.click("#pin");
  await page.fill("#M", "6.5");
  await page.click("#pin");
  await page.fill("#M", "7");
  await page.click(`#view-${view}`);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  return cdp;
}

// 60 steps of the R_Rup slider, each timed from its input event through
// style and layout; the times sorted.
export function sliderRound(page) {
  return page.evaluate(() => {
    const slider = document.getElementById("R_Rup-slider");
    const times = [];
    for (let i = 0; i < 60; ++i) {
      slider.value = String(40 + (i % 30));
      const t0 = performance.now();
      slider.dispatchEvent(new Event("input", { bubbles: true }));
      document.body.getBoundingClientRect();
      times.push(performance.now() - t0);
    }
    return times.sort((a, b) => a - b);
  });
}

// The files a served page loads (its scripts and styles, and the module
// beside its .wasm), with their sizes raw and gzipped.
export function servedFiles(dir) {
  const html = readFileSync(join(dir, "index.html"), "latin1");
  const names = ["index.html", ...[...html.matchAll(/(?:src|href)="([^"#:]+\.(?:js|css))"/g)].map((m) => m[1]),
    "orvika-http.js", "orvika-http.wasm"];
  return names.map((name) => {
    const bytes = readFileSync(join(dir, name));
    return { name, raw: bytes.length, gzipped: gzipSync(bytes).length };
  });
}
