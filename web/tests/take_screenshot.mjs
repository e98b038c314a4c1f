// Remakes the page's screenshots in examples/, one for each view: the
// example's first earthquake pinned beside a smaller one on soft soil, and a
// phone's view of the spectrum.
//   node web/tests/take_screenshot.mjs build/web examples
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pageDir, out] = process.argv.slice(2);
const url = pathToFileURL(join(resolve(pageDir), "index.html")).href;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });

async function scenarioPage(viewport) {
  const page = await browser.newPage({ viewport });
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  await page.click("#pin");
  for (const [id, value] of [["M", "6.5"], ["DIP", "90"], ["Z_TOR", "0"], ["R_Rup", "30"], ["R_JB", "30"],
    ["R_x", "30"], ["V_S30", "270"]]) {
    await page.fill(`#${id}`, value);
  }
  await page.selectOption("#style", "0 0");
  await page.selectOption("#F_VS", "1");
  return page;
}

const page = await scenarioPage({ width: 1280, height: 800 });
const choose = (selector, value) => page.$eval(selector, (e, v) => {
  e.value = v;
  e.dispatchEvent(new Event("change", { bubbles: true }));
}, value);
for (const [view, setup] of [
  ["spectrum", async () => {
    await page.selectOption("#percentiles", "16-50-84");
    const box = await page.$eval("#chart svg", (s) => { const b = s.getBoundingClientRect(); return [b.x, b.y, b.width, b.height]; });
    await page.mouse.move(box[0] + box[2] * 0.62, box[1] + box[3] * 0.5);
  }],
  ["distance", async () => {
    await page.selectOption("#percentiles", "none");
    await page.selectOption("#distance-mode", "follow");
  }],
  ["magnitude", async () => choose("#ratio", "0")],
  ["period", async () => {
    await choose("#ratio", "-1");
    await page.fill("#level", "0.3");
  }],
]) {
  await page.click(`#view-${view}`);
  await setup();
  // The main view's picture is named for what it plots.
  await page.screenshot({ path: join(out, view === "spectrum" ? "web-psa-by-period.png" : `web-${view}.png`) });
}
await page.close();

const phone = await scenarioPage({ width: 390, height: 844 });
await phone.focus("#V_S30");
await phone.screenshot({ path: join(out, "web-phone.png") });
await browser.close();
