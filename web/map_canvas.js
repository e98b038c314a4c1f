// The map view's picture on its canvas: the sites' cells coloured by a
// value, north up and the same scale both ways, the rupture's top edge and
// surface projection over them, the axes in km and a colour bar.
//   drawMap(map, values, cursor, scenario) draws `values` (one a site, east
//   fastest) on #map-canvas, a ring at the site `cursor` (-1: none), and
//   writes #map-legend and the canvas's label; it keeps the colour range in
//   map.range.
//   mapSiteAt(map, box, event) -> the site under a pointer, or -1.
// `map` is the worker's answer: east and north (km), the rupture, the
// quantity and period asked for.
"use strict";

// A perceptually even ramp, dark blue to yellow, by stops; for a signed
// quantity (R_x) a diverging one, white at 0.
const mapRamp = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
const signedRamp = [[33, 102, 172], [146, 197, 222], [247, 247, 247], [244, 165, 130], [178, 24, 43]];
function rampColour(t, ramp = mapRamp) {
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  const x = t * (ramp.length - 1);
  const k = Math.min(ramp.length - 2, Math.floor(x));
  const f = x - k;
  return ramp[k].map((c, i) => Math.round(c + (ramp[k + 1][i] - c) * f));
}

// The canvas: the square map with its axes, then the colour bar beside it.
const mapBox = { width: 690, height: 560, margin: 46, bar: 580 };

function drawMap(m, values, cursor, scenario) {
  const [, text, unit, scale] = mapQuantities.find(([v]) => v === m.quantity);
  let low = Infinity, high = -Infinity;
  for (const v of values) {
    if (!Number.isFinite(v) || (scale === "log" && !(v > 0))) continue;
    if (v < low) low = v;
    if (v > high) high = v;
  }
  if (m.quantity === "exceedance") [low, high] = [0, 1];
  if (!(high >= low)) [low, high] = scale === "log" ? [0.001, 1] : [0, 1];
  // The bar spans the values drawn, not whole decades; a signed quantity's
  // is centred on 0.
  const signed = m.quantity === "R_x";
  if (signed) {
    high = Math.max(Math.abs(low), Math.abs(high)) || 1;
    low = -high;
  }
  if (scale === "log" && high <= low) [low, high] = [low / 1.1, high * 1.1];
  else if (high === low) high = low + 1;
  const at = (v) => (scale === "log" ? Math.log10(v / low) / Math.log10(high / low) : (v - low) / (high - low));
  const ramp = signed ? signedRamp : mapRamp;
  m.range = { low, high, scale, at, ramp };

  const nx = m.east.length, ny = m.north.length;
  const image = new ImageData(nx, ny);
  for (let j = 0; j < ny; ++j) {
    for (let i = 0; i < nx; ++i) {
      const v = values[j * nx + i];
      const o = ((ny - 1 - j) * nx + i) * 4;  // north up
      const ok = Number.isFinite(v) && !(scale === "log" && !(v > 0));
      const [r, g, b] = ok ? rampColour(at(v), ramp) : [200, 200, 200];
      image.data[o] = r; image.data[o + 1] = g; image.data[o + 2] = b; image.data[o + 3] = 255;
    }
  }
  const canvas = $("map-canvas");
  const scaleBy = window.devicePixelRatio || 1;
  canvas.width = mapBox.width * scaleBy;
  canvas.height = mapBox.height * scaleBy;
  canvas.style.width = `${mapBox.width}px`;
  const g = canvas.getContext("2d");
  g.setTransform(scaleBy, 0, 0, scaleBy, 0, 0);
  g.clearRect(0, 0, mapBox.width, mapBox.height);
  const frame = mapFrame(m);
  const cells = document.createElement("canvas");
  cells.width = nx;
  cells.height = ny;
  cells.getContext("2d").putImageData(image, 0, 0);
  g.imageSmoothingEnabled = false;
  // Each site's cell centred on it.
  const half = (a) => (a.length > 1 ? (a[a.length - 1] - a[0]) / (a.length - 1) / 2 : 1);
  const x0 = frame.px(m.east[0] - half(m.east)), x1 = frame.px(m.east[nx - 1] + half(m.east));
  const y0 = frame.py(m.north[ny - 1] + half(m.north)), y1 = frame.py(m.north[0] - half(m.north));
  g.drawImage(cells, x0, y0, x1 - x0, y1 - y0);
  drawRupture(g, frame, m.rupture);
  drawAxes(g, frame);
  if (cursor >= 0 && cursor < nx * ny) {
    const x = frame.px(m.east[cursor % nx]), y = frame.py(m.north[Math.floor(cursor / nx)]);
    g.strokeStyle = "#000";
    g.lineWidth = 2;
    g.beginPath();
    g.arc(x, y, 6, 0, 2 * Math.PI);
    g.stroke();
  }
  const style = { "1 0": "reverse", "0 1": "normal", "0 0": "strike-slip" }[`${scenario.F_RV} ${scenario.F_NM}`] || "";
  const what = m.quantity === "quantile" ? `the ${shown(m.p)}th percentile of PSA` : m.quantity === "exceedance" ? `P(PSA > ${shown(m.level)} g)` : m.quantity;
  const title = m.quantity === "quantile" ? `PSA at the ${shown(m.p)}th percentile` : m.quantity === "exceedance" ? what : text;
  drawBar(g, m.range, title, unit);
  canvas.dataset.bar = `${title}${unit ? ` (${unit})` : ""}`;
  m.legendText = `${what} at ${shown(m.period)} s; M ${shown(scenario.M)} ${style}, DIP ${shown(m.rupture.DIP)}°, Z_TOR ${shown(m.rupture.Z_TOR)} km, ` +
    `V_S30 ${shown(scenario.V_S30)} m/s.`;
  $("map-legend").innerHTML = escapeHtml(`${m.legendText} `) + '<span class="map-key trace"></span> top edge (trace) <span class="map-key projection"></span> surface projection';
  $("map-canvas").setAttribute("aria-label", `map of ${what}, ${shown(low)} to ${shown(high)}${unit ? " " + unit : ""}`);
}

// km to pixels: north up, the same scale both ways.
function mapFrame(m) {
  const e0 = m.east[0], e1 = m.east[m.east.length - 1], n0 = m.north[0], n1 = m.north[m.north.length - 1];
  const side = mapBox.height - 2 * mapBox.margin;
  const span = Math.max(e1 - e0, n1 - n0) || 1;
  const k = side / span;
  return {
    px: (e) => mapBox.margin + (e - e0) * k,
    py: (n) => mapBox.height - mapBox.margin - (n - n0) * k,
    east: (x) => e0 + (x - mapBox.margin) / k,
    north: (y) => n0 + (mapBox.height - mapBox.margin - y) / k,
    e0, e1, n0, n1,
  };
}

function drawRupture(g, f, r) {
  const s = (r.strike * Math.PI) / 180;
  const along = [r.length * Math.sin(s), r.length * Math.cos(s)];
  const across = r.width * Math.cos((r.DIP * Math.PI) / 180);
  const down = [across * Math.cos(s), -across * Math.sin(s)];
  const p = (a, b) => [f.px(r.east + a * along[0] + b * down[0]), f.py(r.north + a * along[1] + b * down[1])];
  g.save();
  g.setLineDash([5, 4]);
  g.strokeStyle = "#ffffff";
  g.lineWidth = 1.5;
  g.beginPath();
  [[0, 0], [1, 0], [1, 1], [0, 1]].forEach(([a, b], i) => (i ? g.lineTo(...p(a, b)) : g.moveTo(...p(a, b))));
  g.closePath();
  g.stroke();
  g.setLineDash([]);
  g.strokeStyle = "#d62728";
  g.lineWidth = 3;
  g.beginPath();
  g.moveTo(...p(0, 0));
  g.lineTo(...p(1, 0));
  g.stroke();
  g.restore();
}

function drawAxes(g, f) {
  g.save();
  g.fillStyle = "#222";
  g.strokeStyle = "#222";
  g.font = "12px sans-serif";
  const step = niceStep((f.e1 - f.e0) / 5);
  g.textAlign = "center";
  for (let e = Math.ceil(f.e0 / step) * step; e <= f.e1 + 1e-9; e += step) {
    g.fillText(shown(e), f.px(e), mapBox.height - mapBox.margin + 16);
    g.beginPath(); g.moveTo(f.px(e), mapBox.height - mapBox.margin); g.lineTo(f.px(e), mapBox.height - mapBox.margin + 4); g.stroke();
  }
  g.textAlign = "right";
  for (let n = Math.ceil(f.n0 / step) * step; n <= f.n1 + 1e-9; n += step) {
    g.fillText(shown(n), mapBox.margin - 6, f.py(n) + 4);
    g.beginPath(); g.moveTo(mapBox.margin - 4, f.py(n)); g.lineTo(mapBox.margin, f.py(n)); g.stroke();
  }
  g.textAlign = "center";
  g.fillText("east (km)", mapBox.height / 2, mapBox.height - 8);
  g.translate(12, mapBox.height / 2);
  g.rotate(-Math.PI / 2);
  g.fillText("north (km)", 0, 0);
  g.restore();
}

function drawBar(g, range, text, unit) {
  const { low, high, scale, at, ramp: colours } = range;
  const h = mapBox.height - 2 * mapBox.margin, top = mapBox.margin, w = 18, left = mapBox.bar;
  const ramp = g.createLinearGradient(0, top + h, 0, top);
  for (let i = 0; i <= 10; ++i) ramp.addColorStop(i / 10, `rgb(${rampColour(i / 10, colours).join(",")})`);
  g.save();
  g.fillStyle = ramp;
  g.fillRect(left, top, w, h);
  g.strokeStyle = "#222";
  g.lineWidth = 1;
  g.strokeRect(left, top, w, h);
  const ticks = [];
  if (scale === "log") {
    // 1, 2 and 5 times a power of ten within the bar, and its ends.
    for (let k = Math.floor(Math.log10(low)); k <= Math.ceil(Math.log10(high)); ++k) {
      for (const f of [1, 2, 5]) { const v = f * 10 ** k; if (v >= low && v <= high) ticks.push(Number(v.toPrecision(3))); }
    }
    if (ticks.length < 3) ticks.push(low, high);
  }
  else { const step = niceStep((high - low) / 5); for (let v = Math.ceil(low / step) * step; v <= high + 1e-9; v += step) ticks.push(v); }
  g.fillStyle = "#222";
  g.font = "12px sans-serif";
  g.textAlign = "left";
  for (const v of ticks) {
    const y = top + h * (1 - at(v));
    g.beginPath(); g.moveTo(left + w, y); g.lineTo(left + w + 4, y); g.stroke();
    g.fillText(shown(v), left + w + 7, y + 4);
  }
  g.translate(left + w + 78, top + h / 2);
  g.rotate(-Math.PI / 2);
  g.textAlign = "center";
  g.fillText(`${text}${unit ? ` (${unit})` : ""}`, 0, 0);
  g.restore();
}

// The grid site under a pointer event on the canvas (its box given), or -1.
function mapSiteAt(m, box, e) {
  const f = mapFrame(m);
  const x = ((e.clientX - box.left) / box.width) * mapBox.width, y = ((e.clientY - box.top) / box.height) * mapBox.height;
  const east = f.east(x), north = f.north(y);
  const nx = m.east.length, ny = m.north.length;
  const i = Math.round(((east - m.east[0]) / (m.east[nx - 1] - m.east[0] || 1)) * (nx - 1));
  const j = Math.round(((north - m.north[0]) / (m.north[ny - 1] - m.north[0] || 1)) * (ny - 1));
  return i >= 0 && i < nx && j >= 0 && j < ny ? j * nx + i : -1;
}

function niceStep(rough) {
  const p = 10 ** Math.floor(Math.log10(rough));
  const f = rough / p;
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}
