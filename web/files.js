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
    const { task, bytes, title, sigma } = e.data;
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
      // The plot's axes, with the band and without, worked out here too.
      if (!groups.error) groups.axes = { band: fileAxes(orvika, groups.values, true), lines: fileAxes(orvika, groups.values, false) };
      postMessage({ type: "done", groups }, groups.error ? [] : [groups.values.buffer, groups.offsets.buffer]);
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

// One task in a worker of its own, ended when it answers or is cancelled.
function runInWorker(message, onProgress) {
  const worker = startWorker();
  let settle;
  const done = new Promise((resolve, reject) => {
    settle = { resolve, reject };
    worker.onmessage = (e) => {
      if (e.data.type === "progress" || e.data.type === "report") {
        if (onProgress) onProgress(e.data);
        return;
      }
      worker.terminate();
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
  worker.postMessage(message, [message.bytes.buffer]);
  return { done, cancel };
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
//   -> [{period, at: [PSA at each percentile]}], by period.
function percentileCurves(offsets, values, progress) {
  const byPeriod = new Map();
  const groups = offsets.length - 1;
  for (let k = 0; k < groups; ++k) {
    for (let i = offsets[k]; i < offsets[k + 1]; i += 4) {
      if (!(values[i] > 0 && values[i + 1] > 0)) continue;
      if (!byPeriod.has(values[i])) byPeriod.set(values[i], []);
      byPeriod.get(values[i]).push(values[i + 1]);
    }
    if (k % 2000 === 0) progress(k / groups / 2);
  }
  const periods = [...byPeriod.keys()].sort((a, b) => a - b);
  return periods.map((period, j) => {
    const vs = Float64Array.from(byPeriod.get(period)).sort();
    progress(0.5 + j / periods.length / 2);
    return { period, at: filePercentiles.map((p) => vs[Math.max(0, Math.ceil((p / 100) * vs.length) - 1)]) };
  });
}

// Draws the report's spectra into an OffscreenCanvas, in a worker: one path
// per colour for each layer, so that a file of many groups costs a few
// strokes; above fileSummaryAbove groups, their percentile curves (the band
// between the 5th and 95th and between the 16th and 84th shaded, or drawn as
// lines without the band) and the median. The worker tells its progress
// (progress(fraction)); the picture comes back as a bitmap and the page
// only shows it.
function drawFileImage({ axes, offsets, values, sigma, scale }, progress = () => {}) {
  const onAxis = (a) => {
    const lo = Math.log10(a.ticks[0].v);
    const hi = Math.log10(a.ticks[a.ticks.length - 1].v);
    return { ...a, at: (v) => (Math.log10(v) - lo) / (hi - lo) };
  };
  const x = onAxis(axes.x);
  const y = onAxis(axes.y);
  const f = chartFrame(x, y, {});
  const groups = offsets.length - 1;
  const canvas = new OffscreenCanvas(chartBox.width * scale, chartBox.height * scale);
  const g = canvas.getContext("2d");
  g.scale(scale, scale);
  g.fillStyle = "#fff";
  g.fillRect(0, 0, chartBox.width, chartBox.height);
  g.font = "13px system-ui, sans-serif";
  g.fillStyle = "#1a1a1a";
  g.lineWidth = 1;
  for (const [axis, vertical] of [[x, true], [y, false]]) {
    for (const t of axis.ticks) {
      g.strokeStyle = "#dcdcdc";
      g.beginPath();
      if (vertical) { g.moveTo(f.px(t.v), f.top); g.lineTo(f.px(t.v), f.top + f.h); } else { g.moveTo(f.left, f.py(t.v)); g.lineTo(f.left + f.w, f.py(t.v)); }
      g.stroke();
      g.textAlign = vertical ? "center" : "right";
      if (vertical) g.fillText(t.label, f.px(t.v), f.top + f.h + 19);
      else g.fillText(t.label, f.left - 8, f.py(t.v) + 4.5);
    }
  }
  g.strokeStyle = "#777";
  g.strokeRect(f.left, f.top, f.w, f.h);
  g.textAlign = "center";
  g.font = "14px system-ui, sans-serif";
  g.fillText("Period (s)", f.left + f.w / 2, chartBox.height - 10);
  g.save();
  g.translate(16, f.top + f.h / 2);
  g.rotate(-Math.PI / 2);
  g.fillText("Spectral acceleration (g)", 0, 0);
  g.restore();
  g.beginPath();
  g.rect(f.left, f.top, f.w, f.h);
  g.clip();
  g.lineWidth = 1.5;
  if (groups > fileSummaryAbove) {
    const curves = percentileCurves(offsets, values, progress);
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
    return canvas.transferToImageBitmap();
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
    progress((c + 1) / colours);
  }
  return canvas.transferToImageBitmap();
}

// The file plot's size, whatever the explorer's.
const fileBox = { width: 640, height: 420, right: 18, top: 14, bottom: 54 };
let drawSource = "";
let drawTicket = 0;
// The file plot drawn off the page's thread: {done, cancel}; done resolves
// when it is shown (or a later drawing took its place) and rejects when
// cancelled. onProgress(fraction) as the worker draws. The canvas's
// data-drawn is "drawing" until the latest drawing asked for is shown, then
// "band" or "lines" (with the band shaded or not), or "cancelled".
function drawFileCanvas(orvika, canvas, data, sigma, onProgress = () => {}) {
  if (!drawSource) {
    drawSource = URL.createObjectURL(new Blob([
      `"use strict";const chartBox=${JSON.stringify(fileBox)};const titleRoom=${titleRoom};const labelCharWidth=${labelCharWidth};` +
      `const fileColours=${JSON.stringify(fileColours)};const fileSummaryAbove=${fileSummaryAbove};` +
      `const filePercentiles=${JSON.stringify(filePercentiles)};${chartFrame};${percentileCurves};${drawFileImage};` +
      "self.onmessage=(e)=>{const b=drawFileImage(e.data,(progress)=>postMessage({progress}));postMessage({bitmap:b},[b]);};",
    ], { type: "text/javascript" }));
  }
  const scale = window.devicePixelRatio || 1;
  const worker = new Worker(drawSource);
  const ticket = ++drawTicket;
  canvas.dataset.drawn = "drawing";
  let settle;
  const done = new Promise((resolve, reject) => {
    settle = { resolve, reject };
    worker.onmessage = (e) => {
      if (ticket !== drawTicket) { worker.terminate(); return resolve(); }  // a later drawing is on its way
      if (e.data.progress !== undefined) return onProgress(e.data.progress);
      worker.terminate();
      canvas.width = fileBox.width * scale;
      canvas.height = fileBox.height * scale;
      canvas.getContext("bitmaprenderer").transferFromImageBitmap(e.data.bitmap);
      canvas.dataset.drawn = sigma ? "band" : "lines";
      resolve();
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message));
    };
  });
  worker.postMessage({ axes: data.axes[sigma ? "band" : "lines"], offsets: data.offsets, values: data.values, sigma, scale });
  const cancel = () => {
    worker.terminate();
    if (ticket === drawTicket) canvas.dataset.drawn = "cancelled";
    settle.reject(Object.assign(new Error("cancelled"), { cancelled: true }));
  };
  return { done, cancel };
}

function fileReports(orvika) {
  startWorker().terminate();  // makes the source and, soon after, a spare
  let running = null;  // the task Cancel stops: the file's worker, then the drawing
  let result = null;  // {name, stem, report, csv, data, svgs: {true, false}, job, status}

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
    if (!result || !result.data) return;
    if (running) running.cancel();
    const mine = result;
    $("file-progress-row").hidden = false;
    setProgress({ done: 0, total: 1, phase: "plot" });
    const drawing = drawFileCanvas(orvika, $("file-canvas"), result.data, $("file-sigma").checked,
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
    result = { name, stem, report: answer.report, svgs: {}, csv: null, data: null, job, status };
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
    const task = runInWorker({ task: "report", bytes }, (p) => (p.type === "report" ? offerReport(file.name, stem, p) : setProgress(p)));
    running = task;
    let answer;
    try {
      answer = await task.done;
    } catch (e) {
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
    if (running !== task) return;  // another file took its place
    running = null;
    const groups = answer.groups;
    result.data = groups.error ? null : groups;
    if (groups.error) {
      $("file-progress-row").hidden = true;
      $("file-notes").innerHTML = `<li>${escapeHtml(groups.error)}</li>`;
    } else {
      const count = groups.offsets.length - 1;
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
      await redrawCanvas();
      if (result && result.data === groups && result.job.result_lines <= 20000) showNotes();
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
    if (result && result.data && result.job.result_lines <= 20000) showNotes();
  });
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
