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
  const send = (message, transfer = []) => postMessage(message, transfer);
  self.onmessage = async (e) => {
    const orvika = await ready;
    const { task, bytes, title, sigma } = e.data;
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    const asBytes = (s) => {
      const out = new Uint8Array(s.length);
      for (let i = 0; i < s.length; ++i) out[i] = s.charCodeAt(i);
      return out;
    };
    if (task === "svg") {
      const views = orvika.reportViews(text, title, sigma, true);
      const svg = views.svg === undefined ? new Uint8Array(0) : asBytes(views.svg);
      send({ type: "svg", svg, notes: views.notes || [], error: views.error }, [svg.buffer]);
      return;
    }
    const job = orvika.reportForScenarioFile(text, (done, total) => send({ type: "progress", done, total }));
    send({ type: "progress", done: bytes.length, total: bytes.length, phase: "plot" });
    const report = asBytes(job.report);
    const views = orvika.reportViews(job.report, "", false, false);
    const csv = views.csv === undefined ? new Uint8Array(0) : asBytes(views.csv);
    // The groups packed in one array: per group its offset into values.
    const groups = views.groups || [];
    const offsets = new Uint32Array(groups.length + 1);
    groups.forEach((g, i) => { offsets[i + 1] = offsets[i] + g.values.length; });
    const values = new Float64Array(offsets[groups.length]);
    groups.forEach((g, i) => values.set(g.values, offsets[i]));
    const labels = groups.slice(0, 12).map((g) => g.label);
    send({
      type: "done", report, csv, offsets, values, labels, error: views.error,
      job: { status: job.status, message: job.message, exit_status: job.exit_status, result_lines: job.result_lines },
    }, [report.buffer, csv.buffer, offsets.buffer, values.buffer]);
  };
}

let workerSource = "";
function startWorker() {
  if (!workerSource) {
    // The factory's closure names the script's folder; a blob has none.
    workerSource = URL.createObjectURL(new Blob([
      `"use strict";var _scriptDir=undefined;var createOrvika=${createOrvika.toString()};(${fileWorker.toString()})();`,
    ], { type: "text/javascript" }));
  }
  return new Worker(workerSource);
}

// One task in a worker of its own, ended when it answers or is cancelled.
function runInWorker(message, onProgress) {
  const worker = startWorker();
  let settle;
  const done = new Promise((resolve, reject) => {
    settle = { resolve, reject };
    worker.onmessage = (e) => {
      if (e.data.type === "progress") {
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

// The report's spectra on the canvas: the axes as orvika-report settles
// them, one path per group for PSA, one for PSA_Ref, and the band.
function drawFileCanvas(orvika, canvas, data, sigma) {
  const { offsets, values } = data;
  const groups = offsets.length - 1;
  const range = (k) => {
    let lo = Infinity;
    let hi = -Infinity;
    for (let i = k; i < values.length; i += 4) {
      const v = values[i];
      if (v > 0 && v < lo) lo = v;
      if (v > hi) hi = v;
    }
    return [lo, hi];
  };
  const [p0, p1] = range(0);
  let [y0, y1] = range(1);
  const [r0, r1] = range(2);
  y0 = Math.min(y0, r0);
  y1 = Math.max(y1, r1);
  if (sigma) {
    for (let i = 0; i < values.length; i += 4) {
      const s = Math.exp(values[i + 3]);
      if (values[i + 1] > 0 && Number.isFinite(s)) {
        y0 = Math.min(y0, values[i + 1] / s);
        y1 = Math.max(y1, values[i + 1] * s);
      }
    }
  }
  const x = Number.isFinite(p0) ? logAxis(orvika, p0, p1) : logAxis(orvika, 0.01, 10);
  const y = Number.isFinite(y0) ? logAxis(orvika, y0, y1) : logAxis(orvika, 0.001, 1);
  const f = chartFrame(x, y, { x: "Period (s)", y: "Spectral acceleration (g)" });
  const scale = window.devicePixelRatio || 1;
  canvas.width = chartBox.width * scale;
  canvas.height = chartBox.height * scale;
  const g = canvas.getContext("2d");
  g.setTransform(scale, 0, 0, scale, 0, 0);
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
  g.fillText("Period (s)", f.left + f.w / 2, chartBox.height - 10);
  g.save();
  g.translate(16, f.top + f.h / 2);
  g.rotate(-Math.PI / 2);
  g.fillText("Spectral acceleration (g)", 0, 0);
  g.restore();
  g.save();
  g.beginPath();
  g.rect(f.left, f.top, f.w, f.h);
  g.clip();
  g.lineWidth = 1.5;
  for (let k = 0; k < groups; ++k) {
    const colour = fileColours[k % fileColours.length];
    const from = offsets[k];
    const to = offsets[k + 1];
    if (sigma) {
      g.globalAlpha = 0.12;
      g.fillStyle = colour;
      g.beginPath();
      const up = [];
      for (let i = from; i < to; i += 4) {
        const s = Math.exp(values[i + 3]);
        if (values[i] > 0 && values[i + 1] > 0 && Number.isFinite(s)) up.push([f.px(values[i]), f.py(values[i + 1] * s), f.py(values[i + 1] / s)]);
      }
      up.forEach(([px, py], j) => (j ? g.lineTo(px, py) : g.moveTo(px, py)));
      for (let j = up.length - 1; j >= 0; --j) g.lineTo(up[j][0], up[j][2]);
      g.fill();
      g.globalAlpha = 1;
    }
    g.strokeStyle = colour;
    for (const [column, dash] of [[1, []], [2, [7, 4]]]) {
      g.setLineDash(dash);
      g.beginPath();
      let open = false;
      for (let i = from; i < to; i += 4) {
        const px = values[i];
        const v = values[i + column];
        if (px > 0 && v > 0) {
          if (open) g.lineTo(f.px(px), f.py(v)); else g.moveTo(f.px(px), f.py(v));
          open = true;
        } else {
          open = false;
        }
      }
      g.stroke();
    }
  }
  g.restore();
  g.setLineDash([]);
}

function fileReports(orvika) {
  let running = null;
  let result = null;  // {name, stem, report, csv, data, svgs: {true, false}}

  const setProgress = (p) => {
    $("file-progress").value = p.total ? p.done / p.total : 0;
    $("file-status").textContent = p.phase === "plot" ? `${result ? "" : ""}Making the CSV and the plot…` : `Reading… ${Math.floor((p.total ? p.done / p.total : 0) * 100)} %`;
  };

  function redrawCanvas() {
    if (!result || !result.data) return;
    drawFileCanvas(orvika, $("file-canvas"), result.data, $("file-sigma").checked);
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
    const started = performance.now();
    running = runInWorker({ task: "report", bytes }, setProgress);
    let answer;
    try {
      answer = await running.done;
    } catch (e) {
      $("file-progress-row").hidden = true;
      $("file-status").textContent = e.cancelled ? `${file.name}: cancelled; nothing was kept.` : `${file.name}: ${e.message}`;
      return;
    } finally {
      running = null;
    }
    $("file-progress-row").hidden = true;
    const job = answer.job;
    result = { name: file.name, stem, report: answer.report, csv: answer.csv, svgs: {}, data: answer.error ? null : answer,
      seconds: (performance.now() - started) / 1000 };
    const lines = job.result_lines === 1 ? "1 result line" : `${job.result_lines} result lines`;
    $("file-status").textContent = {
      finished: `${file.name}: ${lines}.`,
      rejected: `${file.name}: the program stops at a rejected scenario (exit status ${job.exit_status}); the report keeps the ${lines} before it.`,
      run_time_error: `${file.name}: the program stops with a run-time error (exit status ${job.exit_status}); the report keeps the ${lines} before it.`,
    }[job.status];
    document.body.dataset.fileSeconds = String(result.seconds);
    $("file-message").textContent = job.message;
    $("file-message").hidden = job.message === "";
    // The first lines of the report on the page; all of them in the download.
    const preview = answer.report.subarray(0, 200 * 127);
    $("file-report").textContent = new TextDecoder("latin1").decode(preview) + (preview.length < answer.report.length ? "…\n(the rest is in the download)" : "");
    $("file-report-details").hidden = false;
    $("file-downloads").hidden = false;
    if (answer.error) {
      $("file-notes").innerHTML = `<li>${escapeHtml(answer.error)}</li>`;
      return;
    }
    const groups = answer.offsets.length - 1;
    $("file-figure").hidden = false;
    $("file-canvas").setAttribute("aria-label", `The report's spectra, ${groups} scenario group${groups === 1 ? "" : "s"}, as orvika-report plot draws them`);
    $("file-legend").innerHTML = answer.labels.map((l, i) => `<li><span class="swatch" style="background:${fileColours[i % fileColours.length]}"></span>${escapeHtml(l)}</li>`).join("") +
      (groups > answer.labels.length ? `<li>and ${groups - answer.labels.length} more groups</li>` : "");
    redrawCanvas();
    if (job.result_lines <= 20000) showNotes();
  }

  const offer = (id, make, name, type) => $(id).addEventListener("click", async () => {
    if (!result) return;
    const content = await make();
    download(new Blob([content], { type }), name());
  });
  offer("download-report", () => result.report, () => `${result.stem}-report.txt`, "text/plain");
  offer("download-csv", () => result.csv, () => `${result.stem}-report.csv`, "text/csv");
  offer("download-svg", async () => (await svgFor($("file-sigma").checked)).svg, () => `${result.stem}-report.svg`, "image/svg+xml");
  $("file-sigma").addEventListener("change", () => {
    redrawCanvas();
    if (result && result.data && Number(result.data.job.result_lines) <= 20000) showNotes();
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
