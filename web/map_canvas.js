// The map view's picture on its canvas: the sites' cells (or, for a sites
// file, a marker at each site) coloured by a value, north up and the same
// scale in km both ways, the rupture's top edge, surface projection and
// epicentre over them, contour lines, the axes in km (or degrees) and a
// colour bar.
//   drawMap(map, values, cursor, scenario, options) draws `values` (one a
//   site, east fastest) on #map-canvas, laid out at the width it is shown
//   at (its box's, up to 690 px; the colour bar under the map on a narrow
//   one, beside it else), a ring at the site `cursor` (-1: none), and
//   writes #map-legend and the canvas's label; it keeps the colour range in
//   map.range and the layout in map.layout. options.contours: draw them.
//   paintMap(g, box, map, values, cursor, options) the picture alone, on a
//   context whose units are the box's px (the exports' full size).
//   mapSiteAt(map, box, event) -> the site under a pointer, or -1.
//   drawCells(g, frame, east, north, values, colour) a grid's cells (the
//   Fields view's too).
//   mapRange, barTicks, mapContours: pure, run in the map's worker too.
// `map` is the worker's answer: the axes east and north (km; lon and lat,
// degrees, for a geographic map, with `aspect` the km of a degree of lon
// over those of a degree of lat), the rupture, the quantity and period.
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

// The canvas at full size (the exports'): the square map with its axes,
// then the colour bar beside it. A narrower canvas keeps the margins and
// the bar's room, and the map's square shrinks; one with no room for a
// square of 300 px and the bar beside it (a phone's) has the bar under the
// map instead (box.under), so that the map takes the width. A box's map is
// box.side px square from box.top down (by default, inside its margins).
const mapBox = { width: 690, height: 560, margin: 46, bar: 580 };
const mapFont = 12;  // px of every text on the canvas, as laid out
const barUnder = 48;  // px from the map's foot to the bar under it

function mapLayout(width) {
  const w = Math.max(240, Math.min(mapBox.width, Math.floor(width)));
  const beside = mapBox.margin + (mapBox.width - mapBox.bar) + 20;
  if (w - beside < 300) {
    // The east axis, then the bar, its ticks and its title.
    const top = 12, side = w - mapBox.margin - 12;
    return { width: w, height: top + side + barUnder + 54, margin: mapBox.margin, top, side, under: true };
  }
  const side = Math.min(mapBox.height - 2 * mapBox.margin, w - beside);
  return { width: w, height: side + 2 * mapBox.margin, margin: mapBox.margin, bar: w - (mapBox.width - mapBox.bar) };
}

// The map's square in a box: its top, side and foot in px.
function mapSquare(box) {
  const top = box.top ?? box.margin, side = box.side ?? box.height - 2 * box.margin;
  return { top, side, foot: top + side };
}

// The colour range of `values`: the values drawn, not whole decades; a
// signed quantity's centred on 0, a probability's 0 to 1.
function mapRange(values, quantity, scale) {
  let low = Infinity, high = -Infinity;
  for (const v of values) {
    if (!Number.isFinite(v) || (scale === "log" && !(v > 0))) continue;
    if (v < low) low = v;
    if (v > high) high = v;
  }
  if (quantity === "exceedance") [low, high] = [0, 1];
  if (!(high >= low)) [low, high] = scale === "log" ? [0.001, 1] : [0, 1];
  if (quantity === "R_x") {
    high = Math.max(Math.abs(low), Math.abs(high)) || 1;
    low = -high;
  }
  if (scale === "log" && high <= low) [low, high] = [low / 1.1, high * 1.1];
  else if (high === low) high = low + 1;
  return { low, high, scale };
}

function niceStep(rough) {
  const p = 10 ** Math.floor(Math.log10(rough));
  const f = rough / p;
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}

// The bar's ticks: on a log bar 1, 2 and 5 times a power of ten within it
// (and its ends where those are fewer than three), else a 1-2-5 step.
function barTicks({ low, high, scale }) {
  const ticks = [];
  if (scale === "log") {
    for (let k = Math.floor(Math.log10(low)); k <= Math.ceil(Math.log10(high)); ++k) {
      for (const f of [1, 2, 5]) { const v = f * 10 ** k; if (v >= low && v <= high) ticks.push(Number(v.toPrecision(3))); }
    }
    if (ticks.length < 3) ticks.push(low, high);
  } else {
    const step = niceStep((high - low) / 5);
    for (let v = Math.ceil(low / step) * step; v <= high + 1e-9; v += step) ticks.push(Number(v.toPrecision(12)));
  }
  return ticks;
}

// Iso-lines of a grid's values (nx by ny, east fastest) at each level, by
// marching squares over its cells, in the scale of the bar (log10 of the
// values on a log bar). Each level's segments as x0 y0 x1 y1 in grid
// units (column i, row j). A cell with a corner that is not drawn (not
// finite, or not above 0 on a log bar) has no line.
function mapContours(values, nx, ny, levels, scale) {
  const log = scale === "log";
  const v = new Float64Array(nx * ny);
  for (let k = 0; k < v.length; ++k) {
    const x = values[k];
    v[k] = Number.isFinite(x) && !(log && !(x > 0)) ? (log ? Math.log10(x) : x) : NaN;
  }
  return levels.map((level) => {
    const c = log ? Math.log10(level) : level;
    const out = [];
    // Where the edge from a to b crosses c, as a fraction of it.
    const t = (a, b) => (c - a) / (b - a);
    for (let j = 0; j + 1 < ny; ++j) {
      for (let i = 0; i + 1 < nx; ++i) {
        const a = v[j * nx + i], b = v[j * nx + i + 1], d = v[(j + 1) * nx + i], e = v[(j + 1) * nx + i + 1];
        if (!(a === a && b === b && d === d && e === e)) continue;
        const index = (a >= c) | ((b >= c) << 1) | ((e >= c) << 2) | ((d >= c) << 3);
        if (index === 0 || index === 15) continue;
        // The crossings on the cell's four edges: bottom (a-b), right
        // (b-e), top (d-e), left (a-d).
        const bottom = () => [i + t(a, b), j], right = () => [i + 1, j + t(b, e)];
        const top = () => [i + t(d, e), j + 1], left = () => [i, j + t(a, d)];
        const pairs = {
          1: [[left, bottom]], 2: [[bottom, right]], 3: [[left, right]], 4: [[right, top]],
          5: [[left, top], [bottom, right]], 6: [[bottom, top]], 7: [[left, top]], 8: [[top, left]],
          9: [[top, bottom]], 10: [[top, right], [left, bottom]], 11: [[top, right]], 12: [[right, left]],
          13: [[right, bottom]], 14: [[bottom, left]],
        }[index];
        for (const [p, q] of pairs) out.push(...p(), ...q());
      }
    }
    return { level, segments: Float32Array.from(out) };
  });
}

// The rupture's corners and epicentre in the plane (km): the top edge from
// its first end along the strike, the bottom edge down the dip, and the
// epicentre at the middle of the plane along the strike and down the dip,
// projected to the surface (the rupture holds no hypocentre of its own).
function rupturePoints(r) {
  const s = (r.strike * Math.PI) / 180;
  const along = [r.length * Math.sin(s), r.length * Math.cos(s)];
  const across = r.width * Math.cos((r.DIP * Math.PI) / 180);
  const down = [across * Math.cos(s), -across * Math.sin(s)];
  const p = (a, b) => [r.east + a * along[0] + b * down[0], r.north + a * along[1] + b * down[1]];
  return { corners: [p(0, 0), p(1, 0), p(1, 1), p(0, 1)], epicentre: p(0.5, 0.5) };
}

// A text drawn on the canvas, its box (in the canvas's layout px) and font
// size kept in g.labels where the caller keeps them.
function labelText(g, text, x, y) {
  g.fillText(text, x, y);
  if (!g.labels) return;
  const w = g.measureText(text).width, size = parseFloat(g.font);
  const x0 = g.textAlign === "center" ? x - w / 2 : g.textAlign === "right" ? x - w : x;
  const t = g.getTransform(), k = g.labelScale;
  const corners = [[x0, y - 0.8 * size], [x0 + w, y - 0.8 * size], [x0, y + 0.25 * size], [x0 + w, y + 0.25 * size]]
    .map(([a, b]) => [(t.a * a + t.c * b + t.e) / k, (t.b * a + t.d * b + t.f) / k]);
  const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1]);
  g.labels.push({ text, size: (size * Math.hypot(t.a, t.b)) / k, left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) });
}

// A grid's values (east fastest) as cells coloured by colour(v) -> [r, g, b],
// north up, each cell centred on its site.
function drawCells(g, frame, east, north, values, colour) {
  const nx = east.length, ny = north.length;
  const image = new ImageData(nx, ny);
  for (let j = 0; j < ny; ++j) {
    for (let i = 0; i < nx; ++i) {
      const [r, gr, b] = colour(values[j * nx + i]);
      const o = ((ny - 1 - j) * nx + i) * 4;
      image.data[o] = r; image.data[o + 1] = gr; image.data[o + 2] = b; image.data[o + 3] = 255;
    }
  }
  const cells = document.createElement("canvas");
  cells.width = nx;
  cells.height = ny;
  cells.getContext("2d").putImageData(image, 0, 0);
  g.imageSmoothingEnabled = false;
  const half = (a) => (a.length > 1 ? (a[a.length - 1] - a[0]) / (a.length - 1) / 2 : 1);
  const x0 = frame.px(east[0] - half(east)), x1 = frame.px(east[nx - 1] + half(east));
  const y0 = frame.py(north[ny - 1] + half(north)), y1 = frame.py(north[0] - half(north));
  g.drawImage(cells, x0, y0, x1 - x0, y1 - y0);
}

function drawMap(m, values, cursor, scenario, options = {}) {
  const [, text, unit, scale] = mapQuantities.find(([v]) => v === m.quantity);
  const range = mapRange(values, m.quantity, scale);
  const { low, high } = range;
  m.range = range;

  const canvas = $("map-canvas");
  const box = mapLayout(canvas.parentElement.clientWidth || mapBox.width);
  m.layout = box;
  const scaleBy = window.devicePixelRatio || 1;
  canvas.width = Math.round(box.width * scaleBy);
  canvas.height = Math.round(box.height * scaleBy);
  canvas.style.width = `${box.width}px`;
  const g = canvas.getContext("2d");
  g.setTransform(scaleBy, 0, 0, scaleBy, 0, 0);
  g.labels = [];
  g.labelScale = scaleBy;
  paintMap(g, box, m, values, cursor, options);
  canvas.mapLabels = g.labels;
  canvas.mapContours = options.contours && m.contours && !m.sites ? m.contours : null;
  canvas.dataset.layout = String(box.width);
  canvas.dataset.barAt = box.under ? "under" : "beside";
  canvas.mapBox = box;

  const style = { "1 0": "reverse", "0 1": "normal", "0 0": "strike-slip" }[`${scenario.F_RV} ${scenario.F_NM}`] || "";
  const what = m.quantity === "quantile" ? `the ${shown(m.p)}th percentile of PSA` : m.quantity === "exceedance" ? `P(PSA > ${shown(m.level)} g)` : m.quantity;
  const title = mapTitle(m, text);
  canvas.dataset.bar = `${title}${unit ? ` (${unit})` : ""}`;
  const ground = m.sites ? `V_S30 of each site (${m.sites.count.toLocaleString("en")} sites from ${m.sites.name})` : `V_S30 ${shown(scenario.V_S30)} m/s`;
  m.legendText = `${what} at ${shown(m.period)} s; M ${shown(scenario.M)} ${style}, DIP ${shown(m.rupture.DIP)}°, Z_TOR ${shown(m.rupture.Z_TOR)} km, ${ground}.`;
  $("map-legend").innerHTML = escapeHtml(`${m.legendText} `) + '<span class="map-key trace"></span> top edge (trace) <span class="map-key projection"></span> surface projection ' +
    '<span class="map-key epicentre" aria-hidden="true">★</span> epicentre (the middle of the rupture, on the surface)' +
    (options.contours && m.contours ? ' <span class="map-key contour"></span> contours at the bar\'s ticks' : "");
  canvas.setAttribute("aria-label", `map of ${what}, ${shown(low)} to ${shown(high)}${unit ? " " + unit : ""}`);
}

function mapTitle(m, text) {
  return m.quantity === "quantile" ? `PSA at the ${shown(m.p)}th percentile` : m.quantity === "exceedance" ? `P(PSA > ${shown(m.level)} g)` : text;
}

function paintMap(g, box, m, values, cursor, options = {}) {
  const [, text, unit] = mapQuantities.find(([v]) => v === m.quantity);
  const range = m.range;
  const { scale } = range;
  const at = (v) => (scale === "log" ? Math.log10(v / range.low) / Math.log10(range.high / range.low) : (v - range.low) / (range.high - range.low));
  const ramp = m.quantity === "R_x" ? signedRamp : mapRamp;
  const drawn = (v) => Number.isFinite(v) && !(scale === "log" && !(v > 0));
  const colour = (v) => (drawn(v) ? rampColour(at(v), ramp) : [200, 200, 200]);
  g.clearRect(0, 0, box.width, box.height);
  g.font = `${mapFont}px sans-serif`;
  const frame = mapFrame(m, box);
  const nx = m.east.length, ny = m.north.length;
  if (m.sites) {
    g.fillStyle = "#f4f4f4";
    g.fillRect(frame.px(frame.e0), frame.py(frame.n1), frame.px(frame.e1) - frame.px(frame.e0), frame.py(frame.n0) - frame.py(frame.n1));
    g.strokeStyle = "#333";
    g.lineWidth = 0.8;
    for (let k = 0; k < values.length; ++k) {
      g.fillStyle = `rgb(${colour(values[k]).join(",")})`;
      g.beginPath();
      g.arc(frame.px(m.sites.x[k]), frame.py(m.sites.y[k]), 4.5, 0, 2 * Math.PI);
      g.fill();
      g.stroke();
    }
  } else {
    drawCells(g, frame, m.east, m.north, values, colour);
    if (options.contours && m.contours) drawContours(g, frame, m);
  }
  drawOutline(g, frame, m.outline || rupturePoints(m.rupture), m.sites ? "#666" : "#fff");
  drawAxes(g, frame, box);
  if (cursor >= 0 && cursor < values.length) {
    const [ce, cn] = m.sites ? [m.sites.x[cursor], m.sites.y[cursor]] : [m.east[cursor % nx], m.north[Math.floor(cursor / nx)]];
    g.strokeStyle = "#000";
    g.lineWidth = 2;
    g.beginPath();
    g.arc(frame.px(ce), frame.py(cn), 7, 0, 2 * Math.PI);
    g.stroke();
  }
  drawBar(g, { ...range, at, ramp }, mapTitle(m, text), unit, box);
}

// km (or degrees) to pixels: north up, the same scale in km both ways; a
// sites map's frame holds every site and the rupture.
function mapFrame(m, box = mapBox) {
  let e0 = m.east[0], e1 = m.east[m.east.length - 1], n0 = m.north[0], n1 = m.north[m.north.length - 1];
  if (m.bounds) [e0, e1, n0, n1] = m.bounds;
  const aspect = m.aspect || 1;
  const { side, foot } = mapSquare(box);
  const span = Math.max((e1 - e0) * aspect, n1 - n0) || 1;
  const k = side / span;
  return {
    px: (e) => box.margin + (e - e0) * k * aspect,
    py: (n) => foot - (n - n0) * k,
    east: (x) => e0 + (x - box.margin) / (k * aspect),
    north: (y) => n0 + (foot - y) / k,
    e0, e1, n0, n1, geographic: Boolean(m.geographic),
  };
}

function drawRupture(g, f, r) {
  drawOutline(g, f, rupturePoints(r));
}

// The surface projection dashed, the top edge red, the epicentre a star.
function drawOutline(g, f, { corners, epicentre }, dashes = "#fff") {
  const p = ([e, n]) => [f.px(e), f.py(n)];
  g.save();
  g.setLineDash([5, 4]);
  g.strokeStyle = dashes;
  g.lineWidth = 1.5;
  g.beginPath();
  corners.forEach((c, i) => (i ? g.lineTo(...p(c)) : g.moveTo(...p(c))));
  g.closePath();
  g.stroke();
  g.setLineDash([]);
  g.strokeStyle = "#d62728";
  g.lineWidth = 3;
  g.beginPath();
  g.moveTo(...p(corners[0]));
  g.lineTo(...p(corners[1]));
  g.stroke();
  if (epicentre) {
    const [x, y] = p(epicentre);
    g.beginPath();
    for (let k = 0; k < 10; ++k) {
      const r = k % 2 ? 3.6 : 9, a = -Math.PI / 2 + (k * Math.PI) / 5;
      g[k ? "lineTo" : "moveTo"](x + r * Math.cos(a), y + r * Math.sin(a));
    }
    g.closePath();
    g.fillStyle = "#fff";
    g.strokeStyle = "#000";
    g.lineWidth = 1.5;
    g.fill();
    g.stroke();
  }
  g.restore();
}

// Each level's line, thin and dark, with its value at one place on it
// (the middle of its segments, kept inside the map).
function drawContours(g, f, m) {
  const nx = m.east.length, ny = m.north.length;
  const de = nx > 1 ? (m.east[nx - 1] - m.east[0]) / (nx - 1) : 0, dn = ny > 1 ? (m.north[ny - 1] - m.north[0]) / (ny - 1) : 0;
  const x = (i) => f.px(m.east[0] + i * de), y = (j) => f.py(m.north[0] + j * dn);
  g.save();
  g.strokeStyle = "rgba(20,20,20,0.8)";
  g.lineWidth = 1;
  for (const { segments } of m.contours) {
    g.beginPath();
    for (let k = 0; k + 3 < segments.length; k += 4) {
      g.moveTo(x(segments[k]), y(segments[k + 1]));
      g.lineTo(x(segments[k + 2]), y(segments[k + 3]));
    }
    g.stroke();
  }
  g.font = `${mapFont}px sans-serif`;
  g.textAlign = "center";
  g.lineWidth = 3;
  g.strokeStyle = "#fff";
  g.fillStyle = "#111";
  const [left, right, top, bottom] = [x(0), x(nx - 1), y(ny - 1), y(0)];
  for (const { level, segments } of m.contours) {
    const count = segments.length / 4;
    if (count < 8) continue;
    const k = 4 * Math.floor(count / 2);
    const text = shown(level), w = g.measureText(text).width;
    const lx = Math.min(right - w / 2 - 2, Math.max(left + w / 2 + 2, x((segments[k] + segments[k + 2]) / 2)));
    const ly = Math.min(bottom - 4, Math.max(top + mapFont, y((segments[k + 1] + segments[k + 3]) / 2) + 4));
    g.strokeText(text, lx, ly);
    labelText(g, text, lx, ly);
  }
  g.restore();
}

function axisTicks(from, to) {
  const step = niceStep((to - from) / 5 || 1);
  const out = [];
  for (let v = Math.ceil(from / step) * step; v <= to + 1e-9 * Math.max(1, Math.abs(to)); v += step) out.push(Number(v.toPrecision(12)));
  return out;
}

function drawAxes(g, f, box = mapBox) {
  g.save();
  g.fillStyle = "#222";
  g.strokeStyle = "#222";
  g.font = `${mapFont}px sans-serif`;
  const { top, side, foot: bottom } = mapSquare(box), left = box.margin;
  const xs = f.geographic ? axisTicks(f.e0, f.e1) : axisTicks(f.e0, f.e1);
  const ys = f.geographic ? axisTicks(f.n0, f.n1) : (() => {
    const step = niceStep((f.e1 - f.e0) / 5 || 1);
    const out = [];
    for (let n = Math.ceil(f.n0 / step) * step; n <= f.n1 + 1e-9; n += step) out.push(Number(n.toPrecision(12)));
    return out;
  })();
  g.textAlign = "center";
  // On a narrow map every other east label, so that they do not run together.
  const every = xs.length > 1 && f.px(xs[1]) - f.px(xs[0]) < 40 ? 2 : 1;
  xs.forEach((e, i) => {
    // The last kept inside a canvas whose map runs to near its edge.
    const half = g.measureText(shown(e)).width / 2;
    if (i % every === 0) labelText(g, shown(e), Math.min(box.width - half - 1, f.px(e)), bottom + 16);
    g.beginPath(); g.moveTo(f.px(e), bottom); g.lineTo(f.px(e), bottom + 4); g.stroke();
  });
  g.textAlign = "right";
  const yEvery = ys.length > 1 && f.py(ys[0]) - f.py(ys[1]) < 18 ? 2 : 1;
  ys.forEach((n, i) => {
    if (i % yEvery === 0) labelText(g, shown(n), left - 6, f.py(n) + 4);
    g.beginPath(); g.moveTo(left - 4, f.py(n)); g.lineTo(left, f.py(n)); g.stroke();
  });
  g.textAlign = "center";
  labelText(g, f.geographic ? "lon (°)" : "east (km)", left + side / 2, bottom + box.margin - 8);
  g.translate(12, top + side / 2);
  g.rotate(-Math.PI / 2);
  labelText(g, f.geographic ? "lat (°)" : "north (km)", 0, 0);
  g.restore();
}

// The bar's colours along `gradient` (low to high) in its framed box.
function paintRamp(g, colours, gradient, left, top, w, h) {
  for (let i = 0; i <= 10; ++i) gradient.addColorStop(i / 10, `rgb(${rampColour(i / 10, colours).join(",")})`);
  g.fillStyle = gradient;
  g.fillRect(left, top, w, h);
  g.strokeStyle = "#222";
  g.lineWidth = 1;
  g.strokeRect(left, top, w, h);
}

function drawBar(g, range, text, unit, box = mapBox) {
  if (box.under) return drawBarUnder(g, range, text, unit, box);
  const { low, high, scale, at, ramp: colours } = range;
  const h = box.height - 2 * box.margin, top = box.margin, w = 18, left = box.bar;
  g.save();
  paintRamp(g, colours, g.createLinearGradient(0, top + h, 0, top), left, top, w, h);
  const ticks = barTicks({ low, high, scale });
  g.fillStyle = "#222";
  g.font = `${mapFont}px sans-serif`;
  g.textAlign = "left";
  let last = Infinity;
  for (const v of ticks) {
    const y = top + h * (1 - at(v));
    g.beginPath(); g.moveTo(left + w, y); g.lineTo(left + w + 4, y); g.stroke();
    // A label too near the one below it is left out, its tick kept.
    if (last - y < mapFont) continue;
    labelText(g, shown(v), left + w + 7, y + 4);
    last = y;
  }
  g.translate(left + w + 78, top + h / 2);
  g.rotate(-Math.PI / 2);
  g.textAlign = "center";
  const title = `${text}${unit ? ` (${unit})` : ""}`;
  // A title longer than the bar is told in a smaller hand, never below 11 px.
  const size = Math.max(11, Math.min(mapFont, Math.floor((mapFont * h) / (g.measureText(title).width || 1))));
  g.font = `${size}px sans-serif`;
  labelText(g, title, 0, 0);
  g.restore();
}

// The bar across the foot of the box, as wide as the map, low values at
// the left; its ticks' values and then its title below it.
function drawBarUnder(g, range, text, unit, box) {
  const { low, high, scale, at, ramp: colours } = range;
  const { side, foot } = mapSquare(box);
  const left = box.margin, top = foot + barUnder, h = 14;
  g.save();
  paintRamp(g, colours, g.createLinearGradient(left, 0, left + side, 0), left, top, side, h);
  g.fillStyle = "#222";
  g.font = `${mapFont}px sans-serif`;
  g.textAlign = "center";
  let last = -Infinity;
  for (const v of barTicks({ low, high, scale })) {
    const x = left + side * at(v);
    g.beginPath(); g.moveTo(x, top + h); g.lineTo(x, top + h + 4); g.stroke();
    // A label that would run into the one before it (or off the canvas) is
    // left out, its tick kept.
    const label = shown(v), half = g.measureText(label).width / 2;
    const cx = Math.min(box.width - half - 1, Math.max(half + 1, x));
    if (cx - half < last + 6) continue;
    labelText(g, label, cx, top + h + 16);
    last = cx + half;
  }
  const title = `${text}${unit ? ` (${unit})` : ""}`;
  const size = Math.max(11, Math.min(mapFont, Math.floor((mapFont * (box.width - 4)) / (g.measureText(title).width || 1))));
  g.font = `${size}px sans-serif`;
  const half = g.measureText(title).width / 2;
  labelText(g, title, Math.min(box.width - half - 1, Math.max(half + 1, left + side / 2)), top + h + 34);
  g.restore();
}

// The site under a pointer event on the canvas (its box given), or -1: the
// grid's cell there, or the sites file's nearest site within 10 px.
function mapSiteAt(m, box, e) {
  const layout = m.layout || mapBox;
  const f = mapFrame(m, layout);
  const x = ((e.clientX - box.left) / box.width) * layout.width, y = ((e.clientY - box.top) / box.height) * layout.height;
  if (m.sites) {
    let best = -1, distance = 10;
    for (let k = 0; k < m.sites.x.length; ++k) {
      const d = Math.hypot(f.px(m.sites.x[k]) - x, f.py(m.sites.y[k]) - y);
      if (d <= distance) { distance = d; best = k; }
    }
    return best;
  }
  const east = f.east(x), north = f.north(y);
  const nx = m.east.length, ny = m.north.length;
  const i = Math.round(((east - m.east[0]) / (m.east[nx - 1] - m.east[0] || 1)) * (nx - 1));
  const j = Math.round(((north - m.north[0]) / (m.north[ny - 1] - m.north[0] || 1)) * (ny - 1));
  return i >= 0 && i < nx && j >= 0 && j < ny ? j * nx + i : -1;
}
