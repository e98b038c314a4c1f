// A scenario file: read and evaluated in a Web Worker by the driver's job on
// one file pair, with a progress bar and Cancel; the report tool's CSV and
// SVG made there too. The worker is ended after each file, which gives its
// memory back. The page draws the report's spectra on a canvas, one path
// per scenario group, so that a file of any size stays light to show.
"use strict";

// The worker's own code; it runs in a worker made from a blob that holds
// the module's factory and this function, so that the page needs no second
// download and works from disk, where a worker cannot be loaded by URL.
function fileWorker() {
  const ready = createOrvika();
  const asBytes = (s) => {
    const out = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) out[i] = s.charCodeAt(i);
    return out;
  };
  self.onmessage = async (e) => {
    const orvika = await ready;
    const { task, bytes, title, sigma, plot } = e.data;
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    if (task === "svg") {
      const made = orvika.reportSvg(text, title, sigma);
      const svg = asBytes(made.svg || "");
      postMessage({ type: "done", svg, notes: made.notes || [], error: made.error }, [svg.buffer]);
    } else if (task === "csv") {
      const made = orvika.reportCsv(text);
      const csv = asBytes(made.csv || "");
      postMessage({ type: "done", csv, error: made.error }, [csv.buffer]);
    } else {
      const job = orvika.reportForScenarioFile(text, (done, total) => postMessage({ type: "progress", done, total }));
      text = "";
      // The report first, as soon as it is made; then its groups, to draw.
      const report = asBytes(job.report);
      postMessage({
        type: "report", report,
        job: { status: job.status, message: job.message, exit_status: job.exit_status, result_lines: job.result_lines },
      }, [report.buffer]);
      postMessage({ type: "progress", done: 0, total: 1, phase: "plot" });
      const groups = orvika.reportGroups(job.report, fileColours.length);
      if (groups.error) return postMessage({ type: "done", groups: { error: groups.error } });
      // The plot's axes, with the band and without, worked out here too.
      // The groups go straight to the worker that draws them (plot, a
      // port to it), moved, not copied; the page gets only what it shows.
      groups.axes = { band: fileAxes(orvika, groups.values, true), lines: fileAxes(orvika, groups.values, false) };
      const count = groups.offsets.length - 1;
      plot.postMessage({ groups: { values: groups.values, offsets: groups.offsets, axes: groups.axes } }, [groups.values.buffer, groups.offsets.buffer]);
      postMessage({ type: "done", groups: { count, labels: count <= fileColours.length ? groups.labels : [] } });
    }
  };
}

// A worker started ahead, so that a file does not wait for the module to
// start; each task takes it and the next one is started after.
let workerSource = "";
let spareWorker = null;
function startWorker() {
  if (!workerSource) {
    // The factory's closure names the script's folder; a blob has none.
    workerSource = URL.createObjectURL(new Blob([
      `${moduleForWorkers()}` +
      `const fileColours=${JSON.stringify(fileColours)};${columnRange};${logAxis};${fileAxes};(${fileWorker.toString()})();`,
    ], { type: "text/javascript" }));
  }
  const worker = spareWorker || new Worker(workerSource);
  spareWorker = null;
  setTimeout(warmWorker, 500);
  return worker;
}

function warmWorker() {
  if (!spareWorker && workerSource) spareWorker = new Worker(workerSource);
}

// One task in a worker of its own, ended when it answers or is cancelled;
// `moved` the objects the message hands over (its bytes' buffer always).
// With `keep`, an answered worker is ended by end() instead: freeing a big
// file's memory stalls the process's other threads for a while (the page's
// among them), so the page ends it when it has nothing else to do.
function runInWorker(message, onProgress, moved = [], keep = false) {
  const worker = startWorker();
  let settle;
  const done = new Promise((resolve, reject) => {
    settle = { resolve, reject };
    worker.onmessage = (e) => {
      if (e.data.type === "progress" || e.data.type === "report") {
        if (onProgress) onProgress(e.data);
        return;
      }
      if (!keep) worker.terminate();
      resolve(e.data);
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message || "the worker failed"));
    };
  });
  const cancel = () => {
    worker.terminate();
    settle.reject(Object.assign(new Error("cancelled"), { cancelled: true }));
  };
  worker.postMessage(message, [message.bytes.buffer, ...moved]);
  return { done, cancel, end: () => worker.terminate() };
}

const fileColours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"];

// The smallest and largest positive value of column k (of 4) in values.
function columnRange(values, k, low = Infinity, high = -Infinity) {
  for (let i = k; i < values.length; i += 4) {
    const v = values[i];
    if (v > 0 && v < low) low = v;
    if (v > 0 && v > high) high = v;
  }
  return [low, high];
}

// The file plot's axes, as orvika-report settles them for these values.
function fileAxes(orvika, values, sigma) {
  const [p0, p1] = columnRange(values, 0);
  let [y0, y1] = columnRange(values, 2, ...columnRange(values, 1));
  if (sigma) {
    for (let i = 0; i < values.length; i += 4) {
      const s = Math.exp(values[i + 3]);
      if (values[i + 1] > 0 && Number.isFinite(s)) {
        y0 = Math.min(y0, values[i + 1] / s);
        y1 = Math.max(y1, values[i + 1] * s);
      }
    }
  }
  const strip = (a) => ({ scale: a.scale, ticks: a.ticks, minor: [] });
  return {
    x: strip(Number.isFinite(p0) ? logAxis(orvika, p0, p1) : logAxis(orvika, 0.01, 10)),
    y: strip(Number.isFinite(y0) ? logAxis(orvika, y0, y1) : logAxis(orvika, 0.001, 1)),
  };
}

// Above this many scenario groups the canvas draws their summary, not every
// curve: overlapping thousands of curves shows nothing a reader can use.
const fileSummaryAbove = 300;
const filePercentiles = [5, 16, 50, 84, 95];

// The summary of many groups' curves: at each period that some group has,
// the nearest-rank percentiles (filePercentiles) of the groups' PSA there.
// pause(fraction) between steps; where it says to stop, null.
//   -> [{period, at: [PSA at each percentile]}], by period.
async function percentileCurves(offsets, values, pause) {
  const byPeriod = new Map();
  const groups = offsets.length - 1;
  for (let k = 0; k < groups; ++k) {
    for (let i = offsets[k]; i < offsets[k + 1]; i += 4) {
      if (!(values[i] > 0 && values[i + 1] > 0)) continue;
      if (!byPeriod.has(values[i])) byPeriod.set(values[i], []);
      byPeriod.get(values[i]).push(values[i + 1]);
    }
    if (k % 2000 === 0 && await pause(k / groups / 2)) return null;
  }
  const periods = [...byPeriod.keys()].sort((a, b) => a - b);
  const curves = [];
  for (const [j, period] of periods.entries()) {
    const vs = Float64Array.from(byPeriod.get(period)).sort();
    if (await pause(0.5 + j / periods.length / 2)) return null;
    curves.push({ period, at: filePercentiles.map((p) => vs[Math.max(0, Math.ceil((p / 100) * vs.length) - 1)]) });
  }
  return curves;
}

// Draws the report's spectra into an OffscreenCanvas of box's size (CSS px,
// the backing store `scale` times as many), in a worker: one path per
// colour for each layer, so that a file of many groups costs a few strokes;
// above fileSummaryAbove groups, their percentile curves (the band between
// the 5th and 95th and between the 16th and 84th shaded, or drawn as lines
// without the band) and the median. It tells its progress
// (progress(fraction)) and, between steps, gives way to the worker's other
// messages, so that a later drawing can take its place: stale() then holds
// and it gives up (null). Else {bitmap, texts}: the picture, and the box
// that every text drawn lies in, to check that none is cut off.
async function drawFileImage({ axes, offsets, values, sigma, scale, box }, progress, stale) {
  const onAxis = (a) => {
    const lo = Math.log10(a.ticks[0].v);
    const hi = Math.log10(a.ticks[a.ticks.length - 1].v);
    return { ...a, at: (v) => (Math.log10(v) - lo) / (hi - lo) };
  };
  // A step's end: every 20 ms or so the worker's messages are taken
  // before the next one (through a channel of its own: a timer's would wait
  // 4 ms each time).
  let resumed = performance.now();
  const pause = async (fraction) => {
    progress(fraction);
    if (performance.now() - resumed < 20) return stale();
    await new Promise((next) => { const c = new MessageChannel(); c.port1.onmessage = next; c.port2.postMessage(0); });
    resumed = performance.now();
    return stale();
  };
  const x = onAxis(axes.x);
  const y = onAxis(axes.y);
  const f = chartFrame(x, y, {}, box);
  const groups = offsets.length - 1;
  const canvas = new OffscreenCanvas(Math.round(box.width * scale), Math.round(box.height * scale));
  const g = canvas.getContext("2d");
  g.scale(scale, scale);
  const texts = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  // A text at (tx, ty), turned a quarter left if `upright`; its extent kept.
  const text = (s, tx, ty, upright = false) => {
    const m = g.measureText(s);
    const [u0, u1, v0, v1] = [-m.actualBoundingBoxLeft, m.actualBoundingBoxRight, -m.actualBoundingBoxAscent, m.actualBoundingBoxDescent];
    const [x0, x1, y0, y1] = upright ? [tx + v0, tx + v1, ty - u1, ty - u0] : [tx + u0, tx + u1, ty + v0, ty + v1];
    texts.left = Math.min(texts.left, x0); texts.right = Math.max(texts.right, x1);
    texts.top = Math.min(texts.top, y0); texts.bottom = Math.max(texts.bottom, y1);
    if (!upright) return g.fillText(s, tx, ty);
    g.save();
    g.translate(tx, ty);
    g.rotate(-Math.PI / 2);
    g.fillText(s, 0, 0);
    g.restore();
  };
  const done = () => ({ bitmap: canvas.transferToImageBitmap(), texts });
  g.fillStyle = "#fff";
  g.fillRect(0, 0, box.width, box.height);
  g.font = `${fileFonts.ticks}px system-ui, sans-serif`;
  g.fillStyle = "#1a1a1a";
  g.lineWidth = 1;
  for (const [axis, vertical] of [[x, true], [y, false]]) {
    for (const t of axis.ticks) {
      g.strokeStyle = "#dcdcdc";
      g.beginPath();
      if (vertical) { g.moveTo(f.px(t.v), f.top); g.lineTo(f.px(t.v), f.top + f.h); } else { g.moveTo(f.left, f.py(t.v)); g.lineTo(f.left + f.w, f.py(t.v)); }
      g.stroke();
      g.textAlign = vertical ? "center" : "right";
      if (!t.label) continue;
      if (vertical) text(t.label, f.px(t.v), f.top + f.h + 19);
      else text(t.label, f.left - 8, f.py(t.v) + 4.5);
    }
  }
  g.strokeStyle = "#777";
  g.strokeRect(f.left, f.top, f.w, f.h);
  g.textAlign = "center";
  g.font = `${fileFonts.titles}px system-ui, sans-serif`;
  text("Period (s)", f.left + f.w / 2, box.height - 10);
  text("Spectral acceleration (g)", 16, f.top + f.h / 2, true);
  g.beginPath();
  g.rect(f.left, f.top, f.w, f.h);
  g.clip();
  g.lineWidth = 1.5;
  if (groups > fileSummaryAbove) {
    const curves = await percentileCurves(offsets, values, pause);
    if (!curves) return null;
    const line = (k) => {
      g.beginPath();
      curves.forEach((c, j) => (j ? g.lineTo(f.px(c.period), f.py(c.at[k])) : g.moveTo(f.px(c.period), f.py(c.at[k]))));
      g.stroke();
    };
    g.strokeStyle = g.fillStyle = fileColours[0];
    if (sigma) {
      for (const [low, high, alpha] of [[0, 4, 0.15], [1, 3, 0.25]]) {
        g.globalAlpha = alpha;
        g.beginPath();
        curves.forEach((c, j) => (j ? g.lineTo(f.px(c.period), f.py(c.at[high])) : g.moveTo(f.px(c.period), f.py(c.at[high]))));
        for (let j = curves.length - 1; j >= 0; --j) g.lineTo(f.px(curves[j].period), f.py(curves[j].at[low]));
        g.closePath();
        g.fill();
      }
      g.globalAlpha = 1;
    } else {
      g.lineWidth = 1;
      for (const k of [0, 1, 3, 4]) { g.setLineDash(k === 1 || k === 3 ? [7, 4] : [2, 3]); line(k); }
      g.setLineDash([]);
      g.lineWidth = 1.5;
    }
    g.lineWidth = 2.5;
    line(2);
    return done();
  }
  const colours = Math.min(groups, fileColours.length);
  for (let c = 0; c < colours; ++c) {
    const colour = fileColours[c];
    if (sigma) {
      g.globalAlpha = 0.12;
      g.fillStyle = colour;
      g.beginPath();
      for (let k = c; k < groups; k += fileColours.length) {
        const up = [];
        for (let i = offsets[k]; i < offsets[k + 1]; i += 4) {
          const s = Math.exp(values[i + 3]);
          if (values[i] > 0 && values[i + 1] > 0 && Number.isFinite(s)) up.push(f.px(values[i]), f.py(values[i + 1] * s), f.py(values[i + 1] / s));
        }
        if (up.length < 6) continue;
        g.moveTo(up[0], up[1]);
        for (let j = 3; j < up.length; j += 3) g.lineTo(up[j], up[j + 1]);
        for (let j = up.length - 3; j >= 0; j -= 3) g.lineTo(up[j], up[j + 2]);
        g.closePath();
      }
      g.fill();
      g.globalAlpha = 1;
    }
    g.strokeStyle = colour;
    for (const [column, dash] of [[1, []], [2, [7, 4]]]) {
      g.setLineDash(dash);
      g.beginPath();
      for (let k = c; k < groups; k += fileColours.length) {
        let open = false;
        for (let i = offsets[k]; i < offsets[k + 1]; i += 4) {
          const period = values[i];
          const v = values[i + column];
          if (period > 0 && v > 0) {
            if (open) g.lineTo(f.px(period), f.py(v)); else g.moveTo(f.px(period), f.py(v));
            open = true;
          } else {
            open = false;
          }
        }
      }
      g.stroke();
    }
    if (await pause((c + 1) / colours)) return null;
  }
  return done();
}

// The file plot's margins, and its fonts' sizes in CSS px: the plot is laid
// out at the size it is shown at, so that they are the sizes read.
const fileBox = { right: 18, top: 14, bottom: 54 };
const fileFonts = { ticks: 13, titles: 14 };
// Its size for a figure `width` CSS px wide: that width up to 640 (narrower
// than 260 it is shrunk), the report tool's proportions, no taller than the
// window leaves room for beside its controls.
function fileLayout(width) {
  const w = Math.round(Math.min(640, Math.max(260, width || 640)));
  const h = Math.round(Math.min(w * 420 / 640, Math.max(200, window.innerHeight - 144)));
  return { ...fileBox, width: w, height: h };
}

// The drawing worker's own code: it holds one file's groups (which come
// through the port of its first message) and draws them on each request, the latest one first; a request
// that a later one overtakes, or one cancelled, is given up.
function filePlotWorker() {
  let latest = 0;
  let give;
  const held = new Promise((resolve) => { give = resolve; });
  self.onmessage = async (e) => {
    const m = e.data;
    if (m.port) {
      m.port.onmessage = (p) => { give(p.data.groups); m.port.close(); };
      return;
    }
    if (m.cancel) {
      if (latest === m.ticket) latest = 0;
      return;
    }
    latest = m.ticket;
    const groups = await held;
    const stale = () => latest !== m.ticket;
    if (stale()) return;
    const drawn = await drawFileImage({ ...groups, ...m.request, axes: groups.axes[m.request.sigma ? "band" : "lines"] },
      (progress) => postMessage({ ticket: m.ticket, progress }), stale);
    if (drawn && !stale()) postMessage({ ticket: m.ticket, ...drawn }, [drawn.bitmap]);
  };
}

let drawSource = "";
let drawTicket = 0;
// One file's plot: a drawing worker that holds its groups, which come to it
// once through `port` (from the worker that reads them: they never pass
// through the page's thread), and draws them as often as asked; end() ends
// it and gives its memory back.
function filePlot(port) {
  if (!drawSource) {
    drawSource = URL.createObjectURL(new Blob([
      `"use strict";const titleRoom=${titleRoom};const labelCharWidth=${labelCharWidth};const titleLine=${titleLine};${titleLines};` +
      `const fileColours=${JSON.stringify(fileColours)};const fileSummaryAbove=${fileSummaryAbove};const fileFonts=${JSON.stringify(fileFonts)};` +
      `const filePercentiles=${JSON.stringify(filePercentiles)};${chartFrame};${percentileCurves};${drawFileImage};(${filePlotWorker})();`,
    ], { type: "text/javascript" }));
  }
  const worker = new Worker(drawSource);
  let waiting = null;  // {ticket, onMessage, reject} of the drawing asked for last
  worker.onmessage = (e) => { if (waiting && e.data.ticket === waiting.ticket) waiting.onMessage(e.data); };
  worker.onerror = (e) => { if (waiting) waiting.reject(new Error(e.message || "the drawing failed")); };
  worker.postMessage({ port }, [port]);
  return {
    ask(ticket, request, onMessage, reject) {
      waiting = { ticket, onMessage, reject };
      worker.postMessage({ ticket, request });
    },
    cancel(ticket) {
      if (waiting && waiting.ticket === ticket) waiting = null;
      worker.postMessage({ ticket, cancel: true });
    },
    end() {
      waiting = null;
      worker.terminate();
    },
  };
}

// The file plot drawn off the page's thread at the size it is shown at:
// {done, cancel}; done resolves when it is shown (or a later drawing took
// its place) and rejects when cancelled. onProgress(fraction) as the worker
// draws. The canvas's data-drawn is "drawing" until the latest drawing
// asked for is shown, then "band" or "lines" (with the band shaded or not),
// or "cancelled"; its data-layout is the size it was laid out at (CSS px),
// data-fonts its texts' sizes there, data-texts the box they lie in.
function drawFileCanvas(canvas, plot, sigma, onProgress = () => {}) {
  const scale = window.devicePixelRatio || 1;
  const box = fileLayout(canvas.parentElement.clientWidth);
  const ticket = ++drawTicket;
  canvas.dataset.drawn = "drawing";
  canvas.dataset.asked = `${box.width} ${box.height} ${scale} ${sigma}`;
  let settle;
  const done = new Promise((resolve, reject) => {
    settle = { resolve, reject };
    plot.ask(ticket, { sigma, scale, box }, (m) => {
      if (ticket !== drawTicket) return resolve();  // a later drawing is on its way
      if (m.progress !== undefined) return onProgress(m.progress);
      canvas.width = m.bitmap.width;
      canvas.height = m.bitmap.height;
      canvas.style.width = `${box.width}px`;
      canvas.getContext("bitmaprenderer").transferFromImageBitmap(m.bitmap);
      canvas.dataset.layout = `${box.width} ${box.height}`;
      canvas.dataset.fonts = `${fileFonts.ticks} ${fileFonts.titles}`;
      canvas.dataset.texts = [m.texts.left, m.texts.top, m.texts.right, m.texts.bottom].map((v) => v.toFixed(1)).join(" ");
      canvas.dataset.drawn = sigma ? "band" : "lines";
      resolve();
    }, reject);
  });
  const cancel = () => {
    plot.cancel(ticket);
    if (ticket === drawTicket) canvas.dataset.drawn = "cancelled";
    settle.reject(Object.assign(new Error("cancelled"), { cancelled: true }));
  };
  return { done, cancel };
}

function fileReports(orvika) {
  startWorker().terminate();  // makes the source and, soon after, a spare
  let running = null;  // the task Cancel stops: the file's worker, then the drawing
  let result = null;  // {name, stem, report, csv, plot, svgs: {true, false}, job, status}

  const setProgress = (p) => {
    $("file-progress").value = p.total ? p.done / p.total : 0;
    $("file-status").textContent = p.phase === "plot" ? "Drawing the plot…" : `Reading… ${Math.floor((p.total ? p.done / p.total : 0) * 100)} %`;
  };
  // body[data-file]: "reading", "reported" (the report offered, the plot to
  // come), "drawing", then "drawn", "cancelled" or "failed".
  const phase = (name) => { document.body.dataset.file = name; };

  // The plot drawn with progress and Cancel; the report stays offered
  // whatever becomes of the drawing.
  async function redrawCanvas() {
    if (!result || !result.plot) return;
    if (running) running.cancel();
    const mine = result;
    $("file-progress-row").hidden = false;
    setProgress({ done: 0, total: 1, phase: "plot" });
    const drawing = drawFileCanvas($("file-canvas"), result.plot, $("file-sigma").checked,
      (fraction) => setProgress({ done: fraction, total: 1, phase: "plot" }));
    running = drawing;
    phase("drawing");
    try {
      await drawing.done;
    } catch (e) {
      if (mine !== result || running !== drawing) return;
      $("file-status").textContent = e.cancelled ? `${mine.status} The plot was cancelled; the report is kept.` : `${mine.status} The plot failed: ${e.message}.`;
      $("file-progress-row").hidden = true;
      running = null;
      phase(e.cancelled ? "cancelled" : "failed");
      return;
    }
    if (running !== drawing) return;  // a later drawing took its place
    running = null;
    $("file-progress-row").hidden = true;
    $("file-status").textContent = mine.status;
    phase("drawn");
  }

  function csvFor() {
    if (!result.csv) result.csv = runInWorker({ task: "csv", bytes: result.report.slice() }).done;
    return result.csv;
  }

  // The report tool's SVG with or without the band: made in a worker when
  // first asked for, with its notes of the values left out.
  function svgFor(sigma) {
    if (!result.svgs[sigma]) {
      const title = String.fromCharCode(...new TextEncoder().encode(`${result.stem}-report.txt`));
      result.svgs[sigma] = runInWorker({ task: "svg", bytes: result.report.slice(), title, sigma }).done;
    }
    return result.svgs[sigma];
  }

  async function showNotes() {
    const mine = result;
    const answer = await svgFor($("file-sigma").checked);
    if (mine !== result) return;
    $("file-notes").innerHTML = answer.notes.map((n) => `<li>${escapeHtml(n)}</li>`).join("");
  }

  // The report, offered as soon as the worker has made it.
  function offerReport(name, stem, answer) {
    const job = answer.job;
    const lines = job.result_lines === 1 ? "1 result line" : `${job.result_lines} result lines`;
    const status = {
      finished: `${name}: ${lines}.`,
      rejected: `${name}: the program stops at a rejected scenario (exit status ${job.exit_status}); the report keeps the ${lines} before it.`,
      run_time_error: `${name}: the program stops with a run-time error (exit status ${job.exit_status}); the report keeps the ${lines} before it.`,
    }[job.status];
    result = { name, stem, report: answer.report, svgs: {}, csv: null, plot: null, job, status };
    $("file-message").textContent = job.message;
    $("file-message").hidden = job.message === "";
    // The first lines of the report on the page; all of them in the download.
    const preview = answer.report.subarray(0, 200 * 127);
    $("file-report").textContent = new TextDecoder("latin1").decode(preview) + (preview.length < answer.report.length ? "…\n(the rest is in the download)" : "");
    $("file-report-details").hidden = false;
    $("file-downloads").hidden = false;
    phase("reported");
  }

  async function take(file) {
    if (running) running.cancel();
    const bytes = new Uint8Array(await file.arrayBuffer());
    const stem = file.name.replace(/\.[^.]*$/, "") || "scenarios";
    if (result && result.plot) result.plot.end();
    result = null;
    $("file-downloads").hidden = true;
    $("file-figure").hidden = true;
    $("file-report-details").hidden = true;
    $("file-message").hidden = true;
    $("file-notes").innerHTML = "";
    $("file-progress-row").hidden = false;
    $("file-status").textContent = `Reading ${file.name}…`;
    phase("reading");
    const started = performance.now();
    // The plot's worker, started now: the groups go to it from the file's.
    const channel = new MessageChannel();
    const plot = filePlot(channel.port2);
    const task = runInWorker({ task: "report", bytes, plot: channel.port1 },
      (p) => (p.type === "report" ? offerReport(file.name, stem, p) : setProgress(p)), [channel.port1], true);
    running = task;
    let answer;
    try {
      answer = await task.done;
    } catch (e) {
      plot.end();
      if (running === task) running = null;
      if (result && result.name === file.name && e.cancelled) {
        $("file-progress-row").hidden = true;
        $("file-status").textContent = `${result.status} The plot was cancelled; the report is kept.`;
        phase("cancelled");
        return;
      }
      $("file-progress-row").hidden = true;
      $("file-status").textContent = e.cancelled ? `${file.name}: cancelled; nothing was kept.` : `${file.name}: ${e.message}`;
      phase(e.cancelled ? "cancelled" : "failed");
      return;
    }
    if (running !== task) {  // another file took its place
      task.end();
      return plot.end();
    }
    running = null;
    const groups = answer.groups;
    if (groups.error) {
      task.end();
      plot.end();
      $("file-progress-row").hidden = true;
      $("file-notes").innerHTML = `<li>${escapeHtml(groups.error)}</li>`;
    } else {
      const count = groups.count;
      result.plot = plot;
      const summary = count > fileSummaryAbove;
      $("file-figure").hidden = false;
      $("file-canvas").dataset.summary = summary ? "percentiles" : "curves";
      $("file-canvas").setAttribute("aria-label", summary
        ? `The report's spectra, ${count} scenario groups, summarised: the median and the 5th, 16th, 84th and 95th percentiles of their PSA at each period`
        : `The report's spectra, ${count} scenario group${count === 1 ? "" : "s"}, as orvika-report plot draws them`);
      $("file-legend").innerHTML = summary
        ? `<li><span class="swatch" style="background:${fileColours[0]}"></span>${count} scenario groups, too many to draw each: at each period the median of their PSA (the line) and ` +
          "its 16th to 84th and 5th to 95th percentiles (the bands, or dashed and dotted lines without them); the SVG download draws every curve</li>"
        : count > fileColours.length
          ? `<li>${count} scenario groups, coloured in turn by ${fileColours.length} colours; the SVG's legend names each</li>`
          : groups.labels.map((l, i) => `<li><span class="swatch" style="background:${fileColours[i]}"></span>${escapeHtml(l)}</li>`).join("");
      const mine = result;
      await redrawCanvas();
      requestIdleCallback(task.end);
      if (result === mine && result.job.result_lines <= 20000) showNotes();
    }
    document.body.dataset.fileSeconds = String((performance.now() - started) / 1000);
    if (document.body.dataset.file !== "cancelled") $("file-status").textContent = result.status;
  }

  const offer = (id, make, name, type) => $(id).addEventListener("click", async () => {
    if (!result) return;
    const content = await make();
    download(new Blob([content], { type }), name());
  });
  offer("download-report", () => result.report, () => `${result.stem}-report.txt`, "text/plain");
  offer("download-csv", async () => (await csvFor()).csv, () => `${result.stem}-report.csv`, "text/csv");
  offer("download-svg", async () => (await svgFor($("file-sigma").checked)).svg, () => `${result.stem}-report.svg`, "image/svg+xml");
  $("file-sigma").addEventListener("change", () => {
    redrawCanvas();
    if (result && result.plot && result.job.result_lines <= 20000) showNotes();
  });
  // The figure's width changed (a window resized, a phone turned): the
  // plot drawn again at its new size, from the groups its worker holds.
  // A drawing cancelled stays so.
  const refit = () => {
    const canvas = $("file-canvas");
    if (!result || !result.plot || !canvas.dataset.asked || !["drawing", "drawn"].includes(document.body.dataset.file)) return;
    const box = fileLayout(canvas.parentElement.clientWidth);
    const [width, height, scale] = canvas.dataset.asked.split(" ").map(Number);
    if (box.width !== width || box.height !== height || (window.devicePixelRatio || 1) !== scale) redrawCanvas();
  };
  new ResizeObserver(refit).observe($("file-figure"));
  window.addEventListener("resize", refit);
  $("file-cancel").addEventListener("click", () => running && running.cancel());

  $("file-input").addEventListener("change", (e) => {
    if (e.target.files.length > 0) take(e.target.files[0]);
  });
  const overlay = $("drop-overlay");
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    overlay.hidden = false;
  });
  document.addEventListener("dragleave", (e) => {
    if (e.relatedTarget === null) overlay.hidden = true;
  });
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    overlay.hidden = true;
    if (e.dataTransfer.files.length > 0) take(e.dataTransfer.files[0]);
  });
}
