// Remakes examples/web-map.png: the map view around the default rupture,
// the pointer over a site on its hanging wall.
//   node web/tests/take_map_screenshot.mjs build/web examples/web-map.png
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pageDir, out] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium" });
const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));
await page.goto(pathToFileURL(join(resolve(pageDir), "index.html")).href);
await page.waitForSelector("body[data-ready=true]");
await page.click("#view-map");
await page.waitForSelector("body[data-map=drawn]");
const box = await page.locator("#map-canvas").boundingBox();
await page.mouse.move(box.x + box.width * 0.62, box.y + box.height * 0.55);
await page.locator("#explorer").screenshot({ path: out });
if (errors.length) console.error(errors.join("\n"));
console.log(await page.locator("#map-status").textContent());
await browser.close();
