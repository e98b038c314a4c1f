// The explorer: the scenario as typed, up to eight pinned beside it, drawn
// by the chosen view on every change. The last good picture stays (dimmed)
// while a field does not read or the checks refuse the scenario, with the
// reason beside the field. The page's state lives in the URL's fragment.
"use strict";

const maxPins = 8;
const currentColour = "#1f5fa8";
const pinColours = ["#c2410c", "#15803d", "#7e22ce", "#a16207", "#0e7490", "#be185d", "#4d7c0f", "#57534e"];
const styleNames = { "1 0": "reverse", "0 1": "normal", "0 0": "strike-slip" };

// The inputs a legend may name, with their units.
const legendInputs = [["M", ""], ["style", ""], ["DIP", "°"], ["Z_TOR", " km"], ["R_Rup", " km"], ["R_JB", " km"],
  ["R_x", " km"], ["V_S30", " m/s"], ["F_VS", ""], ["Z1", " m"]];

function inputWords(scenario) {
  const words = {};
  for (const [k, unit] of legendInputs) {
    if (k === "style") words[k] = styleNames[`${scenario.F_RV} ${scenario.F_NM}`];
    else if (k === "Z1") words[k] = scenario.Z1 <= -999 ? "Z1 default" : `Z1 ${shown(scenario.Z1)}${unit}`;
    else words[k] = `${k} ${shown(scenario[k])}${unit}`;
  }
  return words;
}

// Each set's legend text: every input in which the sets differ; the inputs
// they share, once, beside them.
function legendTexts(sets) {
  const words = sets.map((s) => inputWords(s.scenario));
  const keys = legendInputs.map(([k]) => k);
  const differ = keys.filter((k) => words.some((w) => w[k] !== words[0][k]));
  const common = keys.filter((k) => !differ.includes(k)).map((k) => words[0][k]);
  const own = words.map((w) => (differ.length ? differ.map((k) => w[k]).join(", ") : sets.length > 1 ? "the same inputs" : common.join(", ")));
  return { own, common: sets.length > 1 && common.length ? common.join(", ") : "" };
}

// The spectrum view's two tables: periods, and the codes -1 and -2.
const columns = [["PSA_Ref", "g"], ["PSA", "g"], ["NL0", ""], ["Tau", "ln"], ["Sigma_N0", "ln"], ["Total_Sigma", "ln"]];

function headRow(first, pins, units) {
  const unit = (u) => (u && units ? `<br><span class="unit">(${u})</span>` : "");
  const cells = [`<th scope="col">${first}</th>`, ...columns.map(([n, u]) => `<th scope="col">${n}${unit(u)}</th>`)];
  pins.forEach((p) => cells.push(`<th scope="col">PSA ${p.name}${unit("g")}</th>`));
  return `<tr>${cells.join("")}</tr>`;
}

function cellHtml(v) {
  return v === null ? "<td>—</td>" : `<td data-value="${v}">${shown(v)}</td>`;
}

// Rows are built anew only when their shape changes (a pin, a rejected
// row); otherwise only the cells' text changes, which keeps a redraw short.
function fillTable(table, rows, pinRows, name) {
  const body = table.tBodies[0];
  const values = rows.map((row, i) => (row.ok ? columns.map(([k]) => row[k]).concat(pinRows.map((p) => (p[i] && p[i].ok ? p[i].PSA : null))) : null));
  const shape = rows.map((row, i) => (values[i] ? values[i].map((v) => v === null).join() : row.message)).join("|") + `#${pinRows.length}`;
  if (body.dataset.shape === shape) {
    values.forEach((vs, i) => vs && vs.forEach((v, k) => {
      if (v === null) return;
      const td = body.rows[i].cells[k + 1];
      td.firstChild.nodeValue = shown(v);
      td.dataset.value = v;
    }));
    return;
  }
  const span = columns.length + pinRows.length;
  body.innerHTML = rows.map((row, i) => {
    const head = `<th scope="row" data-value="${row.x}">${name(row.x)}</th>`;
    const cells = values[i] ? values[i].map(cellHtml).join("") : `<td class="rejected" colspan="${span}">${escapeHtml(row.message)}</td>`;
    return `<tr>${head}${cells}</tr>`;
  }).join("");
  body.dataset.shape = shape;
}

function spectrumTables(ctx, sets) {
  const current = sets.find((s) => s.pinIndex < 0);
  const pins = sets.filter((s) => s.pinIndex >= 0);
  if (!current) return;
  const key = pins.map((p) => p.name).join();
  if ($("values").dataset.head !== key) {
    $("values").tHead.innerHTML = headRow('PERIOD<br><span class="unit">(s)</span>', pins, true);
    $("codes").tHead.innerHTML = headRow("Code", pins, false);
    $("values").dataset.head = key;
  }
  const isCode = (r) => r.x === -1 || r.x === -2;
  const part = (rows, code) => rows.filter((r) => isCode(r) === code);
  for (const r of current.rows) if (!r.ok && r.message === undefined) r.message = scenarioMessage(ctx.orvika, r.scenario);
  fillTable($("values"), part(current.rows, false), pins.map((p) => part(p.rows, false)), shown);
  fillTable($("codes"), part(current.rows, true), pins.map((p) => part(p.rows, true)), (p) => `code ${shown(p)}`);
}

function explorer(orvika) {
  const periods = orvika.tablePeriods();
  const options = { view: "spectrum", yScale: "log", band: true, percentiles: "none", p: 90, level: 0, ratio: -1, hold: false, period: Math.fround(0.2) };
  let pins = [];
  let held = null;      // the axes kept while "hold the axes" is ticked
  let drawn = null;     // what the chart shows: {svg, sets, frame, view}
  let announced = "";
  let cursorIndex = -1;
  let lastGood = null;  // the last scenario that read and passed the checks
  let chartWidth = $("chart").clientWidth;
  const ctx = { orvika, options, periods, ratio: null, changed: () => update() };
  const view = () => views.find((v) => v.id === options.view);

  wireFields(orvika, (how) => update(how));
  $("period").innerHTML = Array.from(periods).filter((p) => p > 0)
    .map((p) => `<option value="${exactFloat(p)}">${shown(p)} s</option>`).join("");
  $("period").value = exactFloat(options.period);

  // The view tabs and each view's own controls.
  $("view-tabs").innerHTML = views.map((v) => `<button type="button" id="view-${v.id}" aria-pressed="false">${v.name}</button>`).join("");
  const panels = {};
  for (const v of views) {
    const panel = document.createElement("div");
    panel.id = `panel-${v.id}`;
    panel.hidden = true;
    $("view-panel").append(panel);
    v.setup(panel, ctx);
    panels[v.id] = panel;
    $(`view-${v.id}`).addEventListener("click", () => {
      options.view = v.id;
      held = null;
      update();
    });
  }

  function readOptions() {
    const errors = {};
    options.yScale = $("y-scale").value;
    options.band = $("band").checked;
    options.percentiles = $("percentiles").value;
    options.hold = $("hold").checked;
    options.period = Math.fround(Number($("period").value));
    options.ratio = Number($("ratio").value);
    for (const id of ["p", "level"]) {
      const text = $(id).value;
      const read = text.trim() === "" ? { value: id === "level" ? 0 : NaN } : orvika.readNumber(text);
      if (read.error) errors[id] = read.error;
      else if (id === "p" && options.percentiles === "chosen" && !(read.value > 0 && read.value < 100)) errors[id] = "a percentile lies between 0 and 100";
      else if (id === "level" && read.value < 0) errors[id] = "a level is not below 0";
      options[id] = read.error ? options[id] : read.value;
      setAttribute($(id), "aria-invalid", errors[id] ? "true" : "false");
      setText($(`${id}-message`), errors[id] || "");
    }
  }

  function showViewControls() {
    const v = view();
    for (const w of views) {
      setProperty(panels[w.id], "hidden", w !== v);
      setAttribute($(`view-${w.id}`), "aria-pressed", String(w === v));
    }
    setProperty($("period-option"), "hidden", !v.usesPeriod);
    setProperty($("ratio-option"), "hidden", Boolean(v.noRatio) || pins.length === 0);
    setProperty($("tables"), "hidden", !v.table);
    setText($("plot-caption"), v.caption || "");
    setProperty($("band"), "disabled", Boolean(v.noRatio));
    if ($("view").classList.contains("own-drawing") !== Boolean(v.ownDrawing)) $("view").classList.toggle("own-drawing");
  }

  function syncRatioChoices() {
    const choices = ['<option value="-1">none</option>', ...pins.map((p, i) => `<option value="${i}">pin ${i + 1}</option>`)].join("");
    if ($("ratio").dataset.choices !== choices) {
      const keep = $("ratio").value;
      $("ratio").innerHTML = choices;
      $("ratio").dataset.choices = choices;
      $("ratio").value = Number(keep) < pins.length ? keep : "-1";
    }
  }

  // The sets to draw: the scenario as typed (when it reads) and the pins.
  function setsToDraw(current) {
    const sets = [];
    if (current) sets.push({ name: "current", colour: currentColour, scenario: current, pinIndex: -1 });
    pins.forEach((p, i) => sets.push({ name: `pin ${i + 1}`, colour: p.colour, scenario: p.scenario, pinIndex: i, pin: p }));
    return sets;
  }

  // A pin's rows are kept for the view and options they were made for: a
  // slider moves the scenario as typed, not the pins.
  function evaluateSets(sets) {
    const v = view();
    const key = [options.view, options.period, ...v.state().flat()].join("|");
    const todo = sets.filter((s) => !(s.pin && s.pin.cache && s.pin.cache.key === key));
    const plans = todo.map((s) => v.scenarios(s.scenario, ctx));
    const rows = evaluateScenarios(orvika, plans.flat().map((p) => p.scenario));
    let at = 0;
    todo.forEach((s, i) => {
      s.rows = plans[i].map((p) => { const r = rows[at++]; r.x = p.x; return r; });
      if (s.pin) s.pin.cache = { key, rows: s.rows };
    });
    for (const s of sets) if (!todo.includes(s)) s.rows = s.pin.cache.rows;
  }

  function axes(chart, sets) {
    const xs = sets.flatMap((s) => s.rows.map((r) => r.x)).filter((x) => x > 0 || chart.xScale === "linear");
    const key = `${options.view} ${chart.xScale} ${options.yScale} ${options.ratio}`;
    if (options.hold && held && held.key === key) return held;
    const x = axisFor(orvika, chart.xScale, xs, [1, 10]);
    const yValues = options.yScale === "linear" ? chart.yValues.concat([0]) : chart.yValues;
    const y = axisFor(orvika, options.yScale, yValues, chart.yFallback || [1e-3, 1]);
    held = { key, x, y };
    return held;
  }

  // While a slider is dragged the tables follow at most every 150 ms (and
  // once more when it stops): the plot keeps up with the pointer, and a
  // table of 24 rows relaid at every step would not.
  let tableTimer = 0;
  let tableJob = null;
  function fillTables(job, dragging) {
    tableJob = job;
    if (!dragging) {
      clearTimeout(tableTimer);
      tableTimer = 0;
      job();
      return;
    }
    if (!tableTimer) tableTimer = setTimeout(() => { tableTimer = 0; tableJob(); }, 150);
  }

  // The legend's items are made anew when the sets change; a changed input
  // only rewrites their texts.
  function showLegend(sets, legend) {
    const texts = sets.map((s, i) => `${s.name}: ${legend.own[i]}`);
    if (legend.common) texts.push(`all: ${legend.common}`);
    const shape = sets.map((s) => `${s.name} ${s.colour}`).join() + (legend.common ? "+" : "");
    const list = $("legend");
    if (list.dataset.shape !== shape) {
      const items = sets.map((s) => `<li><span class="swatch" style="background:${s.colour}"></span><span class="text"></span>` +
        (s.pinIndex >= 0 ? ` <button type="button" class="remove" data-pin="${s.pinIndex}" aria-label="Remove ${s.name}">×</button>` : "") + "</li>");
      if (legend.common) items.push('<li class="common"><span class="text"></span></li>');
      list.innerHTML = items.join("");
      list.dataset.shape = shape;
    }
    list.querySelectorAll(".text").forEach((span, i) => setText(span, texts[i]));
  }

  function draw(sets, dragging) {
    const v = view();
    evaluateSets(sets);
    sizeChart(chartWidth);
    ctx.ratio = null;
    const chart = v.chart(ctx, sets);
    const legend = legendTexts(sets);
    const label = `${v.name} view: ${sets.map((s, i) => `${s.name}, ${legend.own[i]}`).join("; ")}`;
    // A view may draw a picture of its own (chart.svg), which is then shown
    // and exported as it stands, without axes or read-out.
    let frame = null;
    if (chart.svg === undefined) {
      const { x, y } = axes(chart, sets);
      frame = chartFrame(x, y, chart.titles);
    }
    const parts = frame ? chartParts(frame, chart.series, chart.marks, label) : { label, whole: chart.svg };
    showChart($("chart"), parts, drawn && drawn.parts);
    drawn = { parts, sets, frame, view: v, legend };
    showLegend(sets, legend);
    if (v.table) fillTables(() => v.table(ctx, sets), dragging);
    if (cursorIndex >= 0) showCursor(cursorIndex);
  }

  // A set whose scenario the checks refuse is refused at every period: the
  // program's message for it. The model's cosh range can strike some
  // periods only: they are named once.
  // A view that works out each site's distances itself (the map) leaves the
  // three distance fields out of the checks.
  function refusal(scenario, ownDistances = false) {
    const probe = { ...scenario, PERIOD: periods[2], ...(ownDistances ? { R_Rup: Math.max(scenario.Z_TOR, 1), R_JB: 0, R_x: 0 } : {}) };
    const [row] = evaluateScenarios(orvika, [probe]);
    return row.status >= 3 && row.status <= 5 ? scenarioMessage(orvika, probe) : "";
  }

  function modelStops(set) {
    const failed = set.rows.filter((r) => r.status === 6);
    if (failed.length === 0) return "";
    const words = scenarioMessage(orvika, failed[0].scenario).split(":")[0];
    const where = failed.length === set.rows.length ? "every point" : `${failed.length} of ${set.rows.length} points (${failed.slice(0, 6).map((r) => shown(r.x)).join(", ")}${failed.length > 6 ? ", …" : ""})`;
    return `${set.name}: at ${where} the program would stop with a run-time error, ${words}${set.pinIndex < 0 && view().table ? "; the table gives each one's report" : ""}.`;
  }

  function announce(text) {
    if (text !== announced) {
      announced = text;
      $("announce").textContent = text;
    }
  }

  function update(how = {}) {
    readOptions();
    syncRatioChoices();
    showViewControls();
    const { scenario, errors } = readScenario(orvika);
    showFieldState(scenario, errors);
    const fieldErrors = Object.entries(errors);
    let problem = fieldErrors.length ? `${fieldErrors[0][0]}: ${fieldErrors[0][1]}` : "";
    let rejected = "";
    if (!problem) rejected = refusal(scenario, Boolean(view().ownDistances));
    const current = problem || rejected ? null : scenario;
    ctx.scenario = current;
    setText($("Z1_used"), current && $("Z1_default").checked ? `${shown(evaluateScenarios(orvika, [{ ...current, PERIOD: periods[2] }])[0].Z1)} m` : "");
    setProperty($("pin"), "disabled", !current || pins.length >= maxPins);
    setText($("pin-note"), pins.length >= maxPins ? `${maxPins} pins at most: remove one to pin another.` : "");

    // While the scenario does not read, its last good form stays drawn
    // (dimmed) beside the pins, which may still change.
    const stale = Boolean(problem || rejected);
    if (current) lastGood = current;
    if (lastGood || pins.length > 0) draw(setsToDraw(current || lastGood), how.dragging);
    const messages = [];
    if (rejected) messages.push(rejected);
    if (drawn) for (const s of drawn.sets) if (!stale || s.pinIndex >= 0) { const m = modelStops(s); if (m) messages.push(m); }
    setText($("message"), messages.join("\n"));
    setProperty($("message"), "hidden", messages.length === 0);
    $("chart").classList.toggle("stale", stale);
    $("tables").classList.toggle("stale", stale);
    // A view that draws its own figure exports its own CSV, and no chart.
    const own = view().ownDrawing;
    for (const id of ["export", "export-svg", "export-png"]) {
      setProperty($(id), "disabled", !drawn || stale || Boolean(own && !(id === "export" && view().exportCsv)));
    }
    announce(problem || rejected || (messages.length ? messages.join(" ") : "The plot shows the scenario."));
    saveState();
  }

  // --- the read-out ---------------------------------------------------------

  function pointRows(set) {
    return drawn.view.readoutRows ? drawn.view.readoutRows(set.rows) : set.rows;
  }

  function showCursor(index) {
    if (!drawn || !drawn.frame || drawn.sets.length === 0) return;
    const first = pointRows(drawn.sets[0]);
    if (first.length === 0) return;
    cursorIndex = Math.max(0, Math.min(first.length - 1, index));
    const f = drawn.frame;
    const x = first[cursorIndex].x;
    const lines = [drawn.view.xText(x)];
    let marks = "";
    for (const set of drawn.sets) {
      const rows = pointRows(set);
      const row = rows.reduce((best, r) => (Math.abs(r.x - x) < Math.abs(best.x - x) ? r : best), rows[0]);
      if (!row) continue;
      lines.push(...drawn.view.readout(ctx, set, row));
      const y = row.y !== undefined ? row.y : row.PSA;
      if (row.ok && drawable(y, f.y.scale) && !(options.ratio >= 0 && !drawn.view.noRatio)) {
        marks += `<circle cx="${f2(f.px(row.x))}" cy="${f2(f.py(y))}" r="4.5" fill="none" stroke="${set.colour}" stroke-width="2"/>`;
      }
    }
    const gx = f2(f.px(x));
    $("cursor").setAttribute("viewBox", `0 0 ${chartBox.width} ${chartBox.height}`);
    $("cursor").style.aspectRatio = `${chartBox.width} / ${chartBox.height}`;
    $("cursor").innerHTML = `<line x1="${gx}" y1="${f.top}" x2="${gx}" y2="${f.top + f.h}" stroke="#333" stroke-dasharray="4 3"/>${marks}`;
    $("readout").innerHTML = lines.map((l) => `<div>${escapeHtml(l)}</div>`).join("");
    $("readout").hidden = false;
  }

  function hideCursor() {
    cursorIndex = -1;
    $("cursor").innerHTML = "";
    $("readout").hidden = true;
  }

  function nearestIndex(clientX) {
    const svg = $("chart").querySelector("svg");
    if (!svg || !drawn || !drawn.frame || drawn.sets.length === 0) return -1;
    const box = svg.getBoundingClientRect();
    const sx = ((clientX - box.left) / box.width) * chartBox.width;
    const rows = pointRows(drawn.sets[0]);
    let best = -1;
    let distance = Infinity;
    rows.forEach((r, i) => {
      const d = Math.abs(drawn.frame.px(r.x) - sx);
      if (d < distance) { distance = d; best = i; }
    });
    return best;
  }

  $("chart").addEventListener("pointermove", (e) => showCursor(nearestIndex(e.clientX)));
  $("chart").addEventListener("pointerdown", (e) => showCursor(nearestIndex(e.clientX)));
  $("chart").addEventListener("pointerleave", (e) => { if (e.pointerType === "mouse") hideCursor(); });
  $("chart").addEventListener("keydown", (e) => {
    const steps = { ArrowLeft: -1, ArrowRight: 1, Home: -Infinity, End: Infinity };
    if (e.key === "Escape") return hideCursor();
    if (!(e.key in steps)) return;
    e.preventDefault();
    const from = cursorIndex < 0 ? 0 : cursorIndex;
    showCursor(Number.isFinite(steps[e.key]) ? from + steps[e.key] : steps[e.key] < 0 ? 0 : 1e9);
  });
  $("chart").addEventListener("blur", hideCursor);

  // --- pins -----------------------------------------------------------------

  $("pin").addEventListener("click", () => {
    const { scenario, errors } = readScenario(orvika);
    if (Object.keys(errors).length || refusal(scenario) || pins.length >= maxPins) return;
    const used = new Set(pins.map((p) => p.colour));
    pins.push({ texts: inputTexts(), scenario, colour: pinColours.find((c) => !used.has(c)) });
    $("unpin").disabled = false;
    update();
  });
  $("unpin").addEventListener("click", () => {
    pins = [];
    $("unpin").disabled = true;
    $("pin").focus();
    update();
  });
  $("legend").addEventListener("click", (e) => {
    const button = e.target.closest("button.remove");
    if (!button) return;
    const i = Number(button.dataset.pin);
    pins.splice(i, 1);
    if (options.ratio === i) $("ratio").value = "-1";
    else if (options.ratio > i) $("ratio").value = String(options.ratio - 1);
    $("ratio").dataset.choices = "";
    $("unpin").disabled = pins.length === 0;
    update();
    $("pin").focus();
  });

  // --- export ---------------------------------------------------------------

  const stem = () => `orvika-${options.view}`;

  function exportCsv() {
    const extra = drawn.view.id === "period" ? ["level", "P_exceed"] : percentilesOf(options).map((p) => `PSA_p${Number((p * 100).toPrecision(6))}`);
    const head = ["scenario", "PERIOD", "M", "R_Rup", "R_JB", "R_x", "V_S30", "F_VS", "Z1", "F_RV", "F_NM", "Z_TOR", "DIP", ...resultNames, "PSA_low", "PSA_high", ...extra];
    const lines = [head.join(",")];
    for (const set of drawn.sets) {
      for (const row of set.rows.filter((r) => r.ok)) {
        const s = { ...row.scenario, Z1: row.Z1 };
        const values = head.slice(1, 13).map((k) => s[k]).concat(resultNames.map((k) => row[k]), [row.PSA_low, row.PSA_high]);
        const more = drawn.view.id === "period" ? [Math.fround(row.x), row.y]
          : percentilesOf(options).map((p) => orvika.motionQuantile(row.PSA, row.Total_Sigma, p));
        lines.push([set.name, ...values.concat(more).map(exactFloat)].join(","));
      }
    }
    download(lines.join("\n") + "\n", `${stem()}.csv`, "text/csv");
  }

  function exportPng() {
    const image = new Image();
    const url = URL.createObjectURL(new Blob([chartText(drawn.parts)], { type: "image/svg+xml" }));
    image.onload = () => {
      const canvas = document.createElement("canvas");
      canvas.width = chartBox.width * 2;
      canvas.height = chartBox.height * 2;
      const g = canvas.getContext("2d");
      g.scale(2, 2);
      g.drawImage(image, 0, 0, chartBox.width, chartBox.height);
      URL.revokeObjectURL(url);
      canvas.toBlob((blob) => download(blob, `${stem()}.png`), "image/png");
    };
    image.src = url;
  }

  $("export").addEventListener("click", () => (view().exportCsv ? view().exportCsv() : drawn && exportCsv()));
  $("export-svg").addEventListener("click", () => drawn && download(chartText(drawn.parts), `${stem()}.svg`, "image/svg+xml"));
  $("export-png").addEventListener("click", () => drawn && exportPng());

  // --- the URL --------------------------------------------------------------

  const pinSeparator = "~";
  function textsToPin(texts) {
    return [...scenarioInputs.map((s) => texts[s.id]), texts.Z1_default ? "d" : "v"].join(pinSeparator);
  }
  function pinToTexts(text) {
    const parts = text.split(pinSeparator);
    if (parts.length !== scenarioInputs.length + 1) return null;
    const texts = {};
    scenarioInputs.forEach((s, i) => { texts[s.id] = parts[i]; });
    texts.Z1_default = parts[scenarioInputs.length] === "d";
    return texts;
  }

  function stateText() {
    const p = new URLSearchParams();
    const texts = inputTexts();
    for (const s of scenarioInputs) p.set(s.id, texts[s.id]);
    p.set("Z1d", texts.Z1_default ? "1" : "0");
    p.set("view", options.view);
    p.set("y", options.yScale);
    p.set("band", options.band ? "1" : "0");
    p.set("pct", options.percentiles);
    p.set("p", $("p").value);
    p.set("level", $("level").value);
    p.set("T", $("period").value);
    if (options.ratio >= 0) p.set("ratio", String(options.ratio));
    if (options.hold) p.set("hold", "1");
    for (const v of views) for (const [k, t] of v.state()) p.set(`${v.id}.${k}`, t);
    for (const pin of pins) p.append("pin", textsToPin(pin.texts));
    return p.toString();
  }

  // The browser takes milliseconds to replace a URL, too long for every
  // step of a slider: the URL follows once the edits pause.
  let saved = "";
  let saveTimer = 0;
  function writeState() {
    saveTimer = 0;
    const text = stateText();
    if (text === saved) return;
    saved = text;
    history.replaceState(null, "", `#${text}`);
  }
  function saveState() {
    if (!saveTimer) saveTimer = setTimeout(writeState, 200);
  }
  window.addEventListener("pagehide", () => { if (saveTimer) writeState(); });

  // Puts back what a link holds; each pin is read as it was typed.
  function restoreState(hash) {
    const p = new URLSearchParams(hash.replace(/^#/, ""));
    if ([...p.keys()].length === 0) return;
    const texts = {};
    for (const s of scenarioInputs) if (p.has(s.id)) texts[s.id] = p.get(s.id);
    if (p.has("Z1d")) texts.Z1_default = p.get("Z1d") === "1";
    setInputTexts(texts);
    if (views.some((v) => v.id === p.get("view"))) options.view = p.get("view");
    const set = (id, key) => { if (p.has(key)) $(id).value = p.get(key); };
    set("y-scale", "y"); set("percentiles", "pct"); set("p", "p"); set("level", "level"); set("period", "T");
    if (p.has("band")) $("band").checked = p.get("band") === "1";
    $("hold").checked = p.get("hold") === "1";
    for (const v of views) {
      const own = new URLSearchParams();
      for (const [k, t] of p) if (k.startsWith(`${v.id}.`)) own.set(k.slice(v.id.length + 1), t);
      v.restore(own);
    }
    pins = [];
    const current = inputTexts();
    for (const text of p.getAll("pin").slice(0, maxPins)) {
      const texts = pinToTexts(text);
      if (!texts) continue;
      setInputTexts(texts);
      const { scenario, errors } = readScenario(orvika);
      if (Object.keys(errors).length === 0 && !refusal(scenario)) pins.push({ texts, scenario, colour: pinColours[pins.length] });
    }
    setInputTexts(current);
    $("unpin").disabled = pins.length === 0;
    syncRatioChoices();
    if (p.has("ratio")) $("ratio").value = p.get("ratio");
    held = null;
  }

  window.addEventListener("hashchange", () => {
    if (location.hash.slice(1) === saved) return;
    restoreState(location.hash);
    update();
  });

  // A slider's own handler has written its field and drawn already.
  const edited = (e) => { if (!e.target.classList.contains("slider")) update(); };
  $("scenario").addEventListener("input", edited);
  $("scenario").addEventListener("change", edited);
  $("plot-options").addEventListener("input", () => update());
  $("plot-options").addEventListener("change", (e) => {
    if (e.target.id === "hold" && !e.target.checked) held = null;
    update();
  });
  // A phone turned, a window resized: the picture takes the size it fits.
  // The width is read then only (reading it in a redraw would force a
  // layout in the middle of one).
  let resizing = 0;
  window.addEventListener("resize", () => {
    if (!resizing) resizing = requestAnimationFrame(() => { resizing = 0; chartWidth = $("chart").clientWidth; update(); });
  });
  restoreState(location.hash);
  update();
}
