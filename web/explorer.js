// The explorer: the scenario as typed, up to eight pinned beside it, drawn
// by the chosen view on every change. The last good picture stays (dimmed)
// while a field does not read or the checks refuse the scenario, with the
// reason beside the field.
//   explorer(orvika) wires the page's form, views and options and draws.
// The pieces it joins, each in a file of its own, share `app`: the module,
// the plot options, the views' context (ctx), the pins, what is drawn, and
// update(how), which every change calls (how.dragging while a slider moves,
// how.typing while a field is typed into). The link (link_state.js), pins
// (pins.js), read-out (readout.js), tables (tables.js), legend (legend.js),
// exports (exports.js) and each view (views.js, map_view.js).
"use strict";

const currentColour = "#1f5fa8";

// The record step's status numbers by name, from the module itself.
function statusNumbers(orvika) {
  const s = Object.fromEntries(orvika.statusNames().map((name, number) => [name, number]));
  const refused = new Set([s.fault_flags_above_one, s.r_jb_above_r_rup, s.r_rup_below_z_tor]);
  return { refused: (status) => refused.has(status), modelStop: s.cosh_out_of_range, missing: s.missing_input };
}

function readOptions(orvika, options) {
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

function explorer(orvika) {
  const periods = orvika.tablePeriods();
  const statuses = statusNumbers(orvika);
  const options = { view: "spectrum", yScale: "log", band: true, percentiles: "none", p: 90, level: 0, ratio: -1, hold: false, period: Math.fround(0.2) };
  const app = { orvika, options, periods, pins: [], held: null, drawn: null };
  app.ctx = { orvika, options, periods, ratio: null, changed: (how) => update(how) };
  app.view = () => views.find((v) => v.id === options.view);
  app.update = (how) => update(how);
  let announced = "";
  let lastGood = null;  // the last scenario that read and passed the checks
  // The room the chart is shown in: its width, and its style's height bound.
  const chartRoom = () => [$("chart").clientWidth, parseFloat(getComputedStyle($("chart")).maxHeight) || Infinity];
  let [chartWidth, chartTallest] = chartRoom();
  const ctx = app.ctx;
  const view = app.view;
  const fillTables = tableFiller();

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
      app.held = null;
      update();
    });
  }

  function showViewControls() {
    const v = view();
    for (const w of views) {
      setProperty(panels[w.id], "hidden", w !== v);
      setAttribute($(`view-${w.id}`), "aria-pressed", String(w === v));
    }
    setProperty($("period-option"), "hidden", !v.usesPeriod);
    setProperty($("ratio-option"), "hidden", Boolean(v.noRatio) || app.pins.length === 0);
    setProperty($("tables"), "hidden", !v.table);
    setText($("plot-caption"), v.caption || "");
    setProperty($("band"), "disabled", Boolean(v.noRatio));
    if ($("view").classList.contains("own-drawing") !== Boolean(v.ownDrawing)) $("view").classList.toggle("own-drawing");
    setAttribute($("view"), "data-view", v.id);
    for (const id of ["R_Rup", "R_JB", "R_x"]) {
      const field = $(id).closest(".field");
      if (field.classList.contains("unused") !== Boolean(v.ownDistances)) field.classList.toggle("unused");
      setProperty(field, "title", v.ownDistances ? "The map works out each site's distances itself" : "");
    }
  }

  app.syncRatioChoices = () => {
    const choices = ['<option value="-1">none</option>', ...app.pins.map((p, i) => `<option value="${i}">pin ${i + 1}</option>`)].join("");
    if ($("ratio").dataset.choices !== choices) {
      const keep = $("ratio").value;
      $("ratio").innerHTML = choices;
      $("ratio").dataset.choices = choices;
      $("ratio").value = Number(keep) < app.pins.length ? keep : "-1";
    }
  };

  // The sets to draw: the scenario as typed (when it reads) and the pins.
  function setsToDraw(current) {
    const sets = [];
    if (current) sets.push({ name: "current", colour: currentColour, scenario: current, pinIndex: -1 });
    app.pins.forEach((p, i) => sets.push({ name: `pin ${i + 1}`, colour: p.colour, scenario: p.scenario, pinIndex: i, pin: p }));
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
    if (options.hold && app.held && app.held.key === key) return app.held;
    const x = axisFor(orvika, chart.xScale, xs, [1, 10]);
    const yValues = options.yScale === "linear" ? chart.yValues.concat([0]) : chart.yValues;
    const y = axisFor(orvika, options.yScale, yValues, chart.yFallback || [1e-3, 1]);
    app.held = { key, x, y };
    return app.held;
  }

  function draw(sets, dragging) {
    const v = view();
    evaluateSets(sets);
    sizeChart(chartWidth, chartTallest);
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
    showChart($("chart"), parts, app.drawn && app.drawn.parts);
    app.drawn = { parts, sets, frame, view: v, legend };
    showLegend(sets, legend);
    if (v.table) fillTables(() => v.table(ctx, sets), dragging);
    readout.redraw();
  }

  // A set whose scenario the checks refuse is refused at every period: the
  // program's message for it. The model's cosh range can strike some
  // periods only: they are named once.
  // A view that works out each site's distances itself (the map) leaves the
  // three distance fields out of the checks.
  app.refusal = (scenario, ownDistances = false) => {
    const probe = { ...scenario, PERIOD: periods[2], ...(ownDistances ? { R_Rup: Math.max(scenario.Z_TOR, 1), R_JB: 0, R_x: 0 } : {}) };
    const [row] = evaluateScenarios(orvika, [probe]);
    return statuses.refused(row.status) ? scenarioMessage(orvika, probe) : "";
  };

  function modelStops(set) {
    const failed = set.rows.filter((r) => r.status === statuses.modelStop);
    if (failed.length === 0) return "";
    const words = scenarioMessage(orvika, failed[0].scenario).split(":")[0];
    const where = failed.length === set.rows.length ? "every point" : `${failed.length} of ${set.rows.length} points (${failed.slice(0, 6).map((r) => shown(r.x)).join(", ")}${failed.length > 6 ? ", …" : ""})`;
    return `${set.name}: at ${where} the program would stop with a run-time error, ${words}${set.pinIndex < 0 && view().table ? "; the table gives each one's report" : ""}.`;
  }

  // What a set has where the plot cannot show it: no curve vanishes unsaid.
  function notDrawn(set) {
    if (!set.rows) return "";
    const all = view().readoutRows ? view().readoutRows(set.rows) : set.rows;
    // A NaN input: the program's words for the first point it leaves out.
    const missing = all.find((r) => r.status === statuses.missing);
    if (missing) return `${set.name}: not drawn: ${scenarioMessage(orvika, missing.scenario)}.`;
    const rows = all.filter((r) => r.ok);
    const log = view().id === "period" || options.yScale === "log";
    const lost = rows.filter((r) => !(Number.isFinite(r.PSA) && (!log || r.PSA > 0)));
    if (lost.length === 0) return "";
    const kinds = [...new Set(lost.map((r) => shown(r.PSA)))].join(" or ");
    const where = lost.length === rows.length ? "every point" : `${lost.length} of ${rows.length} points`;
    return `${set.name}: PSA is ${kinds} at ${where}, which ${log ? "a log" : "the"} axis cannot show: not drawn.`;
  }

  function announce(text) {
    if (text !== announced) {
      announced = text;
      $("announce").textContent = text;
    }
  }

  function update(how = {}) {
    readOptions(orvika, options);
    app.syncRatioChoices();
    showViewControls();
    const { scenario, errors } = readScenario(orvika);
    showFieldState(scenario, errors);
    // A view that works out each site's distances itself is not held up by
    // a distance field that does not read: the field still says why, and
    // the scenario cannot be pinned until it reads.
    const ignored = (id) => Boolean(view().ownDistances) && id.startsWith("R_");
    const fieldErrors = Object.entries(errors).filter(([id]) => !ignored(id));
    const problem = fieldErrors.length ? `${fieldErrors[0][0]}: ${fieldErrors[0][1]}` : "";
    const rejected = problem ? "" : app.refusal(scenario, Boolean(view().ownDistances));
    const current = problem || rejected ? null : scenario;
    ctx.scenario = current;
    const z1 = current && { ...current, PERIOD: periods[2], R_Rup: Math.max(current.Z_TOR, 1), R_JB: 0, R_x: 0 };
    setText($("Z1_used"), current && $("Z1_default").checked ? `${shown(evaluateScenarios(orvika, [z1])[0].Z1)} m` : "");
    setProperty($("pin"), "disabled", !current || Object.keys(errors).length > 0 || app.pins.length >= maxPins);
    setText($("pin-note"), app.pins.length >= maxPins ? `${maxPins} pins at most: remove one to pin another.` : "");

    // While the scenario does not read, its last good form stays drawn
    // (dimmed) beside the pins, which may still change.
    const stale = Boolean(problem || rejected);
    if (current && Object.keys(errors).length === 0) lastGood = current;
    if (lastGood || app.pins.length > 0) draw(setsToDraw(current || lastGood), how.dragging);
    const messages = [];
    if (rejected) messages.push(rejected);
    if (current) messages.push(...outsideRange(current, Boolean(view().ownDistances)));
    if (app.drawn) {
      for (const s of app.drawn.sets) if (!stale || s.pinIndex >= 0) messages.push(modelStops(s), notDrawn(s));
    }
    messages.splice(0, messages.length, ...messages.filter(Boolean));
    setText($("message"), messages.join("\n"));
    setProperty($("message"), "hidden", messages.length === 0);
    $("chart").classList.toggle("stale", stale);
    $("tables").classList.toggle("stale", stale);
    // A view that draws its own figure exports its own files, and no chart.
    const own = view().ownDrawing;
    for (const [id, hook] of [["export", "exportCsv"], ["export-svg", "exportSvg"], ["export-png", "exportPng"]]) {
      setProperty($(id), "disabled", !app.drawn || stale || Boolean(own && !view()[hook]));
    }
    announce(problem || rejected || (messages.length ? messages.join(" ") : "The plot shows the scenario."));
    link.save(how);
  }

  const readout = plotReadout(app);
  const link = linkState(app);
  wirePins(app);
  wireExports(app);

  // A slider's own handler has written its field and drawn already. Typing
  // is one edit after another; a choice, a tick or a field left is one.
  const typing = (e) => e.type === "input" && e.target.type === "text";
  const edited = (e) => { if (!e.target.classList.contains("slider")) update({ typing: typing(e) }); };
  $("scenario").addEventListener("input", edited);
  $("scenario").addEventListener("change", edited);
  $("plot-options").addEventListener("input", (e) => update({ typing: typing(e) }));
  $("plot-options").addEventListener("change", (e) => {
    if (e.target.id === "hold" && !e.target.checked) app.held = null;
    update();
  });
  // A phone turned, a window resized: the picture takes the size it fits.
  // The width is read then only (reading it in a redraw would force a
  // layout in the middle of one).
  let resizing = 0;
  window.addEventListener("resize", () => {
    if (!resizing) resizing = requestAnimationFrame(() => { resizing = 0; [chartWidth, chartTallest] = chartRoom(); update(); });
  });
  link.restore(link.start());
  update();
}
