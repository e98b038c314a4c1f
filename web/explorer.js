// The explorer page: reads the inputs with the program's own number reader,
// evaluates the scenario at every period with the batch API, and draws the
// spectrum and its table on every change; a dropped scenario file goes
// through the driver's job on one file pair and the report tool's plot.
// All numbers come from the WebAssembly module (orvika.js); this file only
// lays them out.
"use strict";

const inputIds = ["M", "DIP", "Z_TOR", "R_Rup", "R_JB", "R_x", "V_S30", "Z1"];
const resultNames = ["PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma"];
const styleNames = { "1 0": "reverse", "0 1": "normal", "0 0": "strike-slip" };
const curveColour = "#1f5fa8";
const pinnedColour = "#c2410c";

const $ = (id) => document.getElementById(id);

// --- numbers as text -------------------------------------------------------

// What the table shows: six significant digits, and the report's words for
// the values that are not finite.
function shown(v) {
  if (Number.isNaN(v)) return "NaN";
  if (!Number.isFinite(v)) return v > 0 ? "Inf" : "-Inf";
  return String(Number(v.toPrecision(6)));
}

// The shortest decimal that reads back as the same 32-bit float, for CSV.
function exactFloat(v) {
  if (Number.isNaN(v)) return "nan";
  if (!Number.isFinite(v)) return v > 0 ? "inf" : "-inf";
  for (let p = 1; p < 9; ++p) {
    const text = v.toPrecision(p);
    if (Math.fround(Number(text)) === v) return String(Number(text));
  }
  return String(Number(v.toPrecision(9)));
}

function csvCell(v) {
  return typeof v === "number" ? exactFloat(v) : v;
}

// --- the scenario ----------------------------------------------------------

// The inputs as the program would read them from a scenario file, or the
// first one it could not read.
function readScenario(orvika) {
  const scenario = {};
  for (const id of inputIds) {
    if (id === "Z1" && $("Z1_default").checked) {
      scenario.Z1 = -999;
      continue;
    }
    const input = $(id);
    const read = input.validity.badInput ? { error: "not a number" } : orvika.readNumber(input.value);
    input.setAttribute("aria-invalid", read.error ? "true" : "false");
    if (read.error) return { error: `${id}: ${read.error}`, input };
    scenario[id] = read.value;
  }
  const [rv, nm] = $("style").value.split(" ").map(Number);
  scenario.F_RV = rv;
  scenario.F_NM = nm;
  scenario.F_VS = Number($("F_VS").value);
  return { scenario };
}

function label(s) {
  const style = styleNames[`${s.F_RV} ${s.F_NM}`];
  return `M ${shown(s.M)}, R_Rup ${shown(s.R_Rup)} km, V_S30 ${shown(s.V_S30)} m/s, ${style}`;
}

// --- the plot --------------------------------------------------------------

const plotBox = { width: 560, height: 420, left: 64, right: 16, top: 14, bottom: 52 };

function decadeLabel(k) {
  if (k >= 0 && k <= 6) return String(10 ** k);
  if (k < 0 && k >= -6) return (10 ** k).toFixed(-k);
  return `1e${k}`;
}

function positive(v) {
  return Number.isFinite(v) && v > 0;
}

// Whole decades that hold every value drawn. A 32-bit period such as 0.01
// lies a hair off its decade; it still counts as on it.
function decades(values, fallback) {
  const drawn = values.filter(positive);
  if (drawn.length === 0) return fallback;
  const slack = 1e-6;
  const low = Math.floor(Math.log10(Math.min(...drawn)) + slack);
  let high = Math.ceil(Math.log10(Math.max(...drawn)) - slack);
  if (high <= low) high = low + 1;
  return { low, high };
}

// Runs of consecutive points whose chosen values can all stand on a log
// axis: a curve breaks where a value cannot, rather than bridging the gap.
function runs(points, keys) {
  const out = [];
  let run = [];
  for (const p of points) {
    if (keys.every((k) => positive(p[k]))) {
      run.push(p);
    } else if (run.length > 0) {
      out.push(run);
      run = [];
    }
  }
  if (run.length > 0) out.push(run);
  return out;
}

// The plot in two layers: the frame (grid, ticks, axis titles), made anew
// only when the decades change, and the curves, made on every change.
function drawSpectrum(figure, sets) {
  const b = plotBox;
  const w = b.width - b.left - b.right;
  const h = b.height - b.top - b.bottom;
  const periods = sets.flatMap((s) => s.points.map((p) => p.PERIOD));
  const values = sets.flatMap((s) => s.points.flatMap((p) => [p.PSA, p.PSA_Ref, p.PSA_low, p.PSA_high]));
  const x = decades(periods, { low: -2, high: 1 });
  const y = decades(values, { low: -3, high: 0 });
  const px = (v) => b.left + ((Math.log10(v) - x.low) / (x.high - x.low)) * w;
  const py = (v) => b.top + ((y.high - Math.log10(v)) / (y.high - y.low)) * h;
  const xy = (p, k) => `${px(p.PERIOD).toFixed(2)},${py(p[k]).toFixed(2)}`;

  const frameKey = `${x.low} ${x.high} ${y.low} ${y.high}`;
  if (figure.dataset.frame !== frameKey) {
    const parts = [];
    for (let k = x.low; k <= x.high; ++k) {
      const gx = px(10 ** k).toFixed(2);
      parts.push(`<line class="grid" x1="${gx}" y1="${b.top}" x2="${gx}" y2="${b.top + h}"/>`,
        `<text class="tick" x="${gx}" y="${b.top + h + 20}" text-anchor="middle">${decadeLabel(k)}</text>`);
    }
    for (let k = y.low; k <= y.high; ++k) {
      const gy = py(10 ** k).toFixed(2);
      parts.push(`<line class="grid" x1="${b.left}" y1="${gy}" x2="${b.left + w}" y2="${gy}"/>`,
        `<text class="tick" x="${b.left - 8}" y="${gy}" dy="0.35em" text-anchor="end">${decadeLabel(k)}</text>`);
    }
    parts.push(`<rect class="frame" x="${b.left}" y="${b.top}" width="${w}" height="${h}"/>`,
      `<text class="axis" x="${b.left + w / 2}" y="${b.height - 8}" text-anchor="middle">Period (s)</text>`,
      `<text class="axis" transform="translate(18 ${b.top + h / 2}) rotate(-90)" text-anchor="middle">Spectral acceleration (g)</text>`);
    figure.innerHTML = `<svg viewBox="0 0 ${b.width} ${b.height}" role="img">${parts.join("")}<g class="curves"></g></svg>` +
      '<figcaption><ul class="legend"></ul></figcaption>';
    figure.dataset.frame = frameKey;
  }

  const curves = [];
  for (const set of sets) {
    for (const run of runs(set.points, ["PSA_low", "PSA_high"])) {
      const upper = run.map((p) => xy(p, "PSA_high"));
      const lower = run.map((p) => xy(p, "PSA_low")).reverse();
      curves.push(`<polygon class="band" fill="${set.colour}" points="${upper.concat(lower).join(" ")}"/>`);
    }
    for (const [key, dashes] of [["PSA_Ref", ' stroke-dasharray="7 4"'], ["PSA", ""]]) {
      for (const run of runs(set.points, [key])) {
        const d = run.map((p) => xy(p, key)).join(" ");
        curves.push(`<polyline class="curve" stroke="${set.colour}"${dashes} points="${d}"/>`);
      }
    }
  }
  figure.querySelector(".curves").innerHTML = curves.join("");
  const summary = sets.map((s) => `${s.name}: ${s.label}`).join("; ");
  figure.querySelector("svg").setAttribute("aria-label", `Response spectrum, ${summary}`);
  const legend = legendHtml(sets);
  const list = figure.querySelector(".legend");
  if (list.dataset.html !== legend) {
    list.innerHTML = legend;
    list.dataset.html = legend;
  }
}

function legendHtml(sets) {
  return sets.map((s) => `<li><span class="swatch" style="background:${s.colour}"></span>${s.name}: ${s.label}</li>`).join("");
}

// --- the tables ------------------------------------------------------------

// The program's six results; the band's edges are in the CSV.
const columns = [
  ["PSA_Ref", "g"], ["PSA", "g"], ["NL0", ""], ["Tau", "ln"], ["Sigma_N0", "ln"], ["Total_Sigma", "ln"],
];

function headRow(first, pinned) {
  const cells = [`<th scope="col">${first}</th>`];
  for (const [name, unit] of columns) {
    cells.push(`<th scope="col">${name}${unit ? `<br><span class="unit">(${unit})</span>` : ""}</th>`);
  }
  if (pinned) cells.push('<th scope="col">PSA pinned<br><span class="unit">(g)</span></th>');
  return `<tr>${cells.join("")}</tr>`;
}

// A row's values in column order (the pinned PSA last, null where the
// pinned scenario has none), or null for a row the program rejects.
function rowValues(row, pinnedRow) {
  if (!row.ok) return null;
  const values = columns.map(([key]) => row[key]);
  if (pinnedRow) values.push(pinnedRow.ok ? pinnedRow.PSA : null);
  return values;
}

function cellHtml(v) {
  return v === null ? "<td>—</td>" : `<td data-value="${v}">${shown(v)}</td>`;
}

// The rows are built anew only when their shape changes (a pin, a rejected
// row); a change of value rewrites the cells' text alone, which keeps a
// redraw well inside a frame.
function fillTable(table, rows, pinnedRows, name) {
  const body = table.tBodies[0];
  const values = rows.map((row, i) => rowValues(row, pinnedRows && pinnedRows[i]));
  const shape = rows.map((row, i) => (values[i] ? values[i].map((v) => v === null) : row.message)).join("|");
  if (body.dataset.shape === shape) {
    values.forEach((vs, i) => vs && vs.forEach((v, k) => {
      const td = body.rows[i].cells[k + 1];
      td.firstChild.nodeValue = shown(v);
      td.dataset.value = v;
    }));
    return;
  }
  const span = columns.length + (pinnedRows ? 1 : 0);
  body.innerHTML = rows.map((row, i) => {
    const head = `<th scope="row" data-value="${row.PERIOD}">${name(row.PERIOD)}</th>`;
    const cells = values[i] ? values[i].map(cellHtml).join("")
      : `<td class="rejected" colspan="${span}">${escapeHtml(row.message)}</td>`;
    return `<tr>${head}${cells}</tr>`;
  }).join("");
  body.dataset.shape = shape;
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// --- the page --------------------------------------------------------------

function explorer(orvika) {
  let pinned = null;
  let current = null;
  let shownPin;  // the pin the table headings were made for

  function split(rows) {
    const isCode = (r) => r.PERIOD === -1 || r.PERIOD === -2;
    return { codes: rows.filter(isCode), periods: rows.filter((r) => !isCode(r)) };
  }

  // The plot and the tables give way to a message when there is nothing to draw.
  function showView(visible) {
    $("plot").hidden = !visible;
    $("plot-caption").hidden = !visible;
    document.querySelector(".tables").hidden = !visible;
  }

  function update() {
    const read = readScenario(orvika);
    const message = $("message");
    if (read.error) {
      current = null;
      message.textContent = read.error;
      message.hidden = false;
      showView(false);
      return;
    }
    const rows = orvika.spectrum(read.scenario);
    const { codes, periods } = split(rows);
    const failed = rows.filter((r) => !r.ok);
    current = { scenario: read.scenario, rows, codes, periods, label: label(read.scenario) };
    $("Z1_used").textContent = $("Z1_default").checked ? `${shown(rows[0].Z1)} m` : "";

    // A rejected scenario is rejected at every period alike: the program's
    // message stands in place of the plot. A model error (the cosh range)
    // can strike some periods only; their rows say so.
    const messages = [...new Set(failed.map((r) => r.message))];
    message.textContent = messages.join("\n");
    message.hidden = messages.length === 0;
    const allRejected = failed.length === rows.length;
    showView(!allRejected);
    if (allRejected) return;

    const sets = [{ name: "current", label: current.label, colour: curveColour, points: periods.filter((r) => r.ok) }];
    if (pinned) sets.push({ name: "pinned", label: pinned.label, colour: pinnedColour, points: pinned.periods.filter((r) => r.ok) });
    drawSpectrum($("plot"), sets);

    if (shownPin !== pinned) {
      $("values").tHead.innerHTML = headRow('PERIOD<br><span class="unit">(s)</span>', pinned);
      $("codes").tHead.innerHTML = headRow("Code", pinned);
      shownPin = pinned;
    }
    fillTable($("values"), periods, pinned && pinned.periods, shown);
    fillTable($("codes"), codes, pinned && pinned.codes, (p) => `code ${shown(p)}`);
  }

  function exportCsv() {
    const head = ["scenario", "PERIOD", "M", "R_Rup", "R_JB", "R_x", "V_S30", "F_VS", "Z1", "F_RV", "F_NM",
      "Z_TOR", "DIP", ...resultNames, "PSA_low", "PSA_high"];
    const lines = [head.join(",")];
    for (const [name, set] of [["current", current], ["pinned", pinned]]) {
      if (!set) continue;
      for (const row of set.rows.filter((r) => r.ok)) {
        const s = { ...set.scenario, PERIOD: row.PERIOD, Z1: row.Z1 };
        const values = head.slice(1, 13).map((k) => s[k]).concat(resultNames.map((k) => row[k]));
        lines.push([name, ...values.map(csvCell), String(row.PSA_low), String(row.PSA_high)].join(","));
      }
    }
    download(lines.join("\n") + "\n", "orvika-spectrum.csv", "text/csv");
  }

  $("scenario").addEventListener("input", update);
  $("Z1_default").addEventListener("change", () => {
    $("Z1").disabled = $("Z1_default").checked;
  });
  $("pin").addEventListener("click", () => {
    if (!current) return;
    pinned = current;
    $("unpin").disabled = false;
    update();
  });
  $("unpin").addEventListener("click", () => {
    pinned = null;
    $("unpin").disabled = true;
    $("pin").focus();
    update();
  });
  $("export").addEventListener("click", exportCsv);
  update();
}

// --- a scenario file -------------------------------------------------------

// A JavaScript string of one byte per code unit (how the module passes
// bytes) as the bytes themselves.
function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

function download(content, name, type) {
  const url = URL.createObjectURL(new Blob([content], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

function fileReports(orvika) {
  let objectUrls = [];

  function offer(id, content, name, type) {
    const url = URL.createObjectURL(new Blob([content], { type }));
    objectUrls.push(url);
    $(id).href = url;
    $(id).download = name;
  }

  async function take(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const job = orvika.reportForScenarioFile(bytes);
    const stem = file.name.replace(/\.[^.]*$/, "") || "scenarios";
    objectUrls.forEach((u) => URL.revokeObjectURL(u));
    objectUrls = [];

    const lines = job.result_lines === 1 ? "1 result line" : `${job.result_lines} result lines`;
    const status = {
      finished: `${file.name}: ${lines}.`,
      rejected: `${file.name}: the program stops at a rejected scenario (exit status ${job.exit_status}); the report keeps the ${lines} before it.`,
      run_time_error: `${file.name}: the program stops with a run-time error (exit status ${job.exit_status}); the report keeps the ${lines} before it.`,
    }[job.status];
    $("file-status").textContent = status;
    $("file-message").textContent = job.message;
    $("file-message").hidden = job.message === "";

    offer("download-report", bytesOf(job.report), `${stem}-report.txt`, "text/plain");
    $("file-report").textContent = job.report;
    $("file-report-details").hidden = false;
    $("file-downloads").hidden = false;

    // The title goes in as UTF-8 bytes and the SVG comes back as bytes.
    const title = String.fromCharCode(...new TextEncoder().encode(`${stem}-report.txt`));
    const draw = () => {
      const views = orvika.reportViews(job.report, title, $("file-sigma").checked);
      if (views.error) {
        $("file-plot").textContent = views.error;
        return;
      }
      const svgBytes = bytesOf(views.svg);
      $("file-plot").innerHTML = new TextDecoder().decode(svgBytes);
      const svg = $("file-plot").querySelector("svg");
      if (svg) {
        svg.setAttribute("role", "img");
        svg.setAttribute("aria-label", `The report's spectra as orvika-report plot draws them`);
      }
      $("file-notes").innerHTML = views.notes.map((n) => `<li>${escapeHtml(n)}</li>`).join("");
      offer("download-csv", views.csv, `${stem}-report.csv`, "text/csv");
      offer("download-svg", svgBytes, `${stem}-report.svg`, "image/svg+xml");
    };
    $("file-sigma").onchange = draw;
    draw();
  }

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

createOrvika().then((orvika) => {
  explorer(orvika);
  fileReports(orvika);
  document.body.dataset.ready = "true";
});
