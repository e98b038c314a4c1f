// One chart as an SVG text: axes (log axes settled by the report tool's own
// decade code in the module, each axis's labels in one form, linear ones at steps of 1, 2 or 5), a minor
// grid, and for each drawn set its band, lines and point markers. The text
// drawn on the page is the text exported, so what is saved is what is seen.
"use strict";

// The picture's size in its own units, which are CSS px where it is shown
// narrower than 640 px (a phone, a zoomed page): it is laid out at the size
// it is shown at, so that its text is the size its style gives. Wider, it
// keeps 640 x 420 and grows.
const chartBox = { width: 640, height: 420, right: 18, top: 14, bottom: 54 };
// A chart's box for a place `cssWidth` wide (0: not shown yet) and at most
// `tallest` high: 640 x 420 at 640, squarer as it narrows (420 x 330 at
// 420), and no narrower than 280.
function chartSize(cssWidth, tallest = Infinity) {
  const width = cssWidth > 0 ? Math.round(Math.min(640, Math.max(280, cssWidth))) : 640;
  const height = Math.round(width * 420 / 640 + (640 - width) * 0.2);
  return { ...chartBox, width, height: Math.max(120, Math.min(height, Math.floor(tallest))) };
}
function sizeChart(cssWidth, tallest) {
  const { width, height } = chartSize(cssWidth, tallest);
  chartBox.width = width;
  chartBox.height = height;
}
// Room for the rotated axis title left of the tick labels, and a tick
// label's width per character at the labels' size (digits are ~0.55 em).
const titleRoom = 34;
const labelCharWidth = 7.6;
const chartStyle =
  ".chart .grid{stroke:#dcdcdc}.chart .minor{stroke:#f0f0f0}.chart .box{fill:none;stroke:#777}" +
  ".chart text{font:13px system-ui,sans-serif;fill:#1a1a1a}.chart .title{font-size:14px}" +
  ".chart .line{fill:none;stroke-width:2}.chart .thin{fill:none;stroke-width:1.25}" +
  ".chart .band{stroke:none;opacity:.15}.chart .marker{stroke:none}.chart .mark{stroke:#555;stroke-dasharray:3 3}";

const drawable = (v, scale) => Number.isFinite(v) && (scale === "linear" || v > 0);

// A log axis over [min, max] (positive): whole decades as orvika-report
// draws them, with labels thinned to at most eight.
function logAxis(orvika, min, max) {
  const { low, high } = orvika.decadeRange(min, max);
  const every = Math.ceil((high - low + 1) / 8);
  const ticks = [];
  const minor = [];
  for (let k = low; k <= high; ++k) {
    const v = orvika.powerOfTen(k);
    ticks.push({ v, label: (k - low) % every === 0 ? orvika.axisDecadeLabel(k, low, high) : "" });
    if (k < high && high - low <= 12) for (let m = 2; m <= 9; ++m) minor.push(m * v);
  }
  const a = Math.log10(ticks[0].v);
  const b = Math.log10(ticks[ticks.length - 1].v);
  return { scale: "log", low, high, ticks, minor, at: (v) => (Math.log10(v) - a) / (b - a) };
}

// A linear axis over [min, max] at a step of 1, 2 or 5 times a power of ten.
function linearAxis(min, max) {
  if (!(max > min)) {
    const pad = Math.abs(min) > 0 ? Math.abs(min) / 2 : 1;
    [min, max] = [min - pad, max + pad];
  }
  const raw = (max - min) / 5;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((m) => m * magnitude).find((s) => s >= raw);
  const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
  const first = Math.floor(min / step + 1e-9);
  const last = Math.ceil(max / step - 1e-9);
  const ticks = [];
  const minor = [];
  for (let i = first; i <= last; ++i) {
    ticks.push({ v: i * step, label: String(Number((i * step).toFixed(decimals)) + 0) });
    if (i < last) for (let m = 1; m < 5; ++m) minor.push((i + m / 5) * step);
  }
  const a = first * step;
  const b = last * step;
  return { scale: "linear", low: a, high: b, ticks, minor, at: (v) => (v - a) / (b - a) };
}

function axisFor(orvika, scale, values, fallback) {
  const usable = values.filter((v) => drawable(v, scale));
  if (usable.length === 0) usable.push(...fallback);
  let min = Infinity;
  let max = -Infinity;
  for (const v of usable) {
    if (v < min) min = v;
    if (v > max) max = v;
  }
  return scale === "log" ? logAxis(orvika, min, max) : linearAxis(min, max);
}

// Where the plotting area lies for these axes in a picture of `box`'s size
// (the page's chart's by default): the left margin grows with the longest y
// label, so that no label runs off the picture or into the axis title.
function chartFrame(x, y, titles, box = chartBox) {
  const longest = Math.max(1, ...y.ticks.map((t) => t.label.length));
  const left = Math.ceil(titleRoom + longest * labelCharWidth + 10);
  const b = { ...box };
  // An x title too long for the picture takes two lines, the margin below
  // growing by one.
  const xTitle = titleLines(titles.x || "", b.width - 12);
  b.bottom += (xTitle.length - 1) * titleLine;
  const w = b.width - left - b.right;
  const h = b.height - b.top - b.bottom;
  return {
    x, y, titles, xTitle, box: b, left, top: b.top, w, h,
    px: (v) => left + x.at(v) * w,
    py: (v) => b.top + (1 - y.at(v)) * h,
  };
}

const f2 = (v) => (Math.round(v * 100) / 100).toString();

// A title in one line, or where it would be wider than `room` (a title's
// characters are ~0.52 em of 14 px), in two, broken after the "; " or else
// the ", " nearest its middle.
const titleLine = 17;
function titleLines(text, room) {
  if (text.length * 7.3 <= room) return [text];
  for (const mark of ["; ", ", "]) {
    let best = -1;
    for (let at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + 1)) {
      if (best < 0 || Math.abs(at - text.length / 2) < Math.abs(best - text.length / 2)) best = at;
    }
    if (best >= 0) return [text.slice(0, best + 1), text.slice(best + 2)];
  }
  return [text];
}

function frameSvg(f) {
  const out = [];
  const bottom = f.top + f.h;
  const right = f.left + f.w;
  for (const v of f.x.minor) out.push(`<line class="minor" x1="${f2(f.px(v))}" y1="${f.top}" x2="${f2(f.px(v))}" y2="${bottom}"/>`);
  for (const v of f.y.minor) out.push(`<line class="minor" x1="${f.left}" y1="${f2(f.py(v))}" x2="${right}" y2="${f2(f.py(v))}"/>`);
  for (const t of f.x.ticks) {
    const gx = f2(f.px(t.v));
    out.push(`<line class="grid" x1="${gx}" y1="${f.top}" x2="${gx}" y2="${bottom}"/>`);
    if (t.label) out.push(`<text class="tick-x" x="${gx}" y="${bottom + 19}" text-anchor="middle">${t.label}</text>`);
  }
  // In a short picture a label closer than 16 px to the last one drawn is
  // left out, its grid line kept.
  let lastLabel = Infinity;
  for (const t of f.y.ticks) {
    const gy = f2(f.py(t.v));
    out.push(`<line class="grid" x1="${f.left}" y1="${gy}" x2="${right}" y2="${gy}"/>`);
    if (!t.label || Math.abs(lastLabel - f.py(t.v)) < 16) continue;
    lastLabel = f.py(t.v);
    out.push(`<text class="tick-y" x="${f.left - 8}" y="${f2(f.py(t.v) + 4.5)}" text-anchor="end">${t.label}</text>`);
  }
  out.push(`<rect class="box" x="${f.left}" y="${f.top}" width="${f.w}" height="${f.h}"/>`,
    `<text class="title title-x" x="${f2(f.left + f.w / 2)}" y="${f.box.height - 10 - (f.xTitle.length - 1) * titleLine}" text-anchor="middle">` +
      f.xTitle.map((line, i) => (i ? `<tspan x="${f2(f.left + f.w / 2)}" dy="${titleLine}">${escapeHtml(` ${line}`)}</tspan>` : escapeHtml(line))).join("") + "</text>",
    `<text class="title title-y" transform="translate(16 ${f2(f.top + f.h / 2)}) rotate(-90)" text-anchor="middle">${escapeHtml(f.titles.y)}</text>`,
    `<clipPath id="orvika-plot-area"><rect x="${f.left}" y="${f.top}" width="${f.w}" height="${f.h}"/></clipPath>`);
  return out.join("");
}

// Runs of consecutive points whose values can all stand on the axes: a
// curve breaks where a value cannot, rather than bridging the gap.
function runs(points, ok) {
  const out = [];
  let run = [];
  for (const p of points) {
    if (ok(p)) {
      run.push(p);
    } else if (run.length > 0) {
      out.push(run);
      run = [];
    }
  }
  if (run.length > 0) out.push(run);
  return out;
}

// A series: {colour, kind: "line" | "thin" | "band" | "markers", dash,
// points: [{x, y}] or, for a band, [{x, low, high}]}. Each drawn element is
// {head, d}: the path's fixed attributes and its shape, so that a redraw of
// the same elements only moves their shapes.
function seriesElements(f, s) {
  const xs = f.x.scale;
  const ys = f.y.scale;
  const at = (x, y) => `${f2(f.px(x))} ${f2(f.py(y))}`;
  if (s.kind === "band") {
    return runs(s.points, (p) => drawable(p.x, xs) && drawable(p.low, ys) && drawable(p.high, ys)).map((run) => {
      const upper = run.map((p) => at(p.x, p.high));
      const lower = run.map((p) => at(p.x, p.low)).reverse();
      return { head: `<path class="band" fill="${s.colour}"`, d: `M${upper.concat(lower).join("L")}Z` };
    });
  }
  const ok = (p) => drawable(p.x, xs) && drawable(p.y, ys);
  if (s.kind === "markers") {
    const d = s.points.filter(ok).map((p) => `M${at(p.x, p.y)}m-2.75 0a2.75 2.75 0 1 0 5.5 0a2.75 2.75 0 1 0-5.5 0`).join("");
    return d ? [{ head: `<path class="marker" fill="${s.colour}"`, d }] : [];
  }
  const dash = s.dash ? ` stroke-dasharray="${s.dash}"` : "";
  return runs(s.points, ok).map((run) =>
    ({ head: `<path class="${s.kind}" stroke="${s.colour}"${dash}`, d: `M${run.map((p) => at(p.x, p.y)).join("L")}` }));
}

// A vertical mark at x (a typed input, a chosen level) across the plot.
function markElements(f, x) {
  if (!drawable(x, f.x.scale) || f.x.at(x) < 0 || f.x.at(x) > 1) return [];
  return [{ head: '<path class="mark"', d: `M${f2(f.px(x))} ${f.top}V${f.top + f.h}` }];
}

// The frame's text, kept for the axes it was made for: dragging a slider
// seldom moves an axis.
let lastFrame = { key: "", text: "" };
function frameText(f) {
  const key = [f.box.width, f.box.height, f.x.scale, f.x.low, f.x.high, f.y.scale, f.y.low, f.y.high, f.left, f.titles.x, f.titles.y].join("|");
  if (lastFrame.key !== key) {
    lastFrame = { key, text: `<style>${chartStyle}</style><rect width="100%" height="100%" fill="#fff"/>${frameSvg(f)}` };
  }
  return lastFrame.text;
}

// The whole picture as its parts: the frame (grid, ticks, titles), which
// changes only with the axes, and the data over it. The SVG document is
// their concatenation (chartText).
function chartParts(f, series, marks, label) {
  return {
    label,
    open: `<svg xmlns="http://www.w3.org/2000/svg" class="chart" viewBox="0 0 ${f.box.width} ${f.box.height}" ` +
      `width="${f.box.width}" height="${f.box.height}" role="img" aria-label="${escapeHtml(label)}">`,
    frame: frameText(f),
    data: [...marks.flatMap((x) => markElements(f, x)), ...series.flatMap((s) => seriesElements(f, s))],
  };
}

const dataText = (data) => data.map((e) => `${e.head} d="${e.d}"/>`).join("");
const dataShape = (data) => data.map((e) => e.head).join("");

function chartText(parts) {
  if (parts.whole !== undefined) return parts.whole;
  return `${parts.open}${parts.frame}<g class="data" clip-path="url(#orvika-plot-area)">${dataText(parts.data)}</g></svg>`;
}

// Shows the parts in `box`, replacing only what changed: a slider's step
// usually rewrites the data alone.
function showChart(box, parts, before) {
  if (parts.whole !== undefined || (before && before.whole !== undefined)) {
    if (!before || before.whole !== parts.whole) box.innerHTML = chartText(parts);
    return;
  }
  if (!before || before.frame !== parts.frame) {
    box.innerHTML = chartText(parts);
    return;
  }
  const svg = box.firstElementChild;
  if (before.label !== parts.label) svg.setAttribute("aria-label", parts.label);
  const g = svg.lastElementChild;
  if (dataShape(before.data) !== dataShape(parts.data)) {
    g.innerHTML = dataText(parts.data);
    return;
  }
  parts.data.forEach((e, i) => { if (before.data[i].d !== e.d) g.children[i].setAttribute("d", e.d); });
}
