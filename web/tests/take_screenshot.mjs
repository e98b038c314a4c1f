// Remakes examples/web-explorer.png: the example's first earthquake pinned
// beside a smaller one on soft soil.
//   node web/tests/take_screenshot.mjs build/web examples/web-explorer.png
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pageDir, out] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
await page.goto(pathToFileURL(join(resolve(pageDir), "index.html")).href);
await page.waitForSelector("body[data-ready=true]");
await page.click("#pin");
for (const [id, value] of [["M", "6.5"], ["DIP", "90"], ["Z_TOR", "0"], ["R_Rup", "30"], ["R_JB", "30"],
  ["R_x", "30"], ["V_S30", "270"]]) {
  await page.fill(`#${id}`, value);
}
await page.selectOption("#style", "0 0");
await page.selectOption("#F_VS", "1");
await page.focus("#V_S30");
await page.locator("#explorer").screenshot({ path: out });
await browser.close();
