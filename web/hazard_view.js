// The hazard view: the Map view's rupture as a fault, a magnitude
// distribution on it, and one site (typed, or clicked on the small plan
// beside the curves). Its Web Worker runs the second module's hazard(): the
// library's floating ruptures, hazard curves, uniform hazard spectra and
// deaggregation on one thread, so the page's numbers are the native
// library's. Drawn: the curves of the chosen periods (the annual rate, and
// the probability in T years on a second axis), the UHS of up to three
// return periods, and the deaggregation at one period as an M-R heat map
// with the mean M, R and epsilon. Each exports as CSV (hazard_plots.js).
// body[data-hazard] says "computing", "drawn", "refused" or "failed";
// #hazard-status's data-milliseconds, how long the worker took;
// hazardRequest holds the last request sent, as the worker got it.
"use strict";

let hazardRequest = null;

function hazardWorker() {
  const ready = createOrvikaViews();
  self.onmessage = async (e) => {
    const orvika = await ready;
    const started = performance.now();
    const result = orvika.hazard(e.data.request);
    postMessage({ id: e.data.id, result, milliseconds: performance.now() - started });
  };
}

// [id, link key, label, unit, default]
const hazardFields = [
  ["hz-m-min", "mmin", "m_min", "", "5"], ["hz-m-max", "mmax", "m_max", "", "7"], ["hz-b", "b", "b", "", "1"],
  ["hz-M", "m", "M", "", "6.5"], ["hz-mean", "mean", "mean M", "", "6.5"], ["hz-sigma", "sd", "sigma of M", "", "0.25"],
  ["hz-bin", "bin", "bin width", "", "0.1"], ["hz-rate", "rate", "rate", "", "0.05"],
  ["hz-east", "se", "site east", "km", "0"], ["hz-north", "sn", "site north", "km", "0"],
  ["hz-truncation", "tr", "truncation (blank: none)", "σ", ""], ["hz-years", "T", "T", "years", "50"],
  ["hz-periods", "p", "periods", "s", "0.2 1"], ["hz-returns", "rp", "return periods (up to 3)", "years", "475 2475"],
  ["hz-deagg-period", "dp", "deaggregation period", "s", "0.2"], ["hz-deagg-return", "dr", "at return period", "years", "475"],
  ["hz-table", "tab", "table: M rate, …", "", "6 0.01, 6.5 0.005, 7 0.001"],
];
// Which fields each distribution uses.
const hazardKinds = {
  single: ["hz-M"], exponential: ["hz-m-min", "hz-m-max", "hz-b", "hz-bin"],
  normal: ["hz-mean", "hz-sigma", "hz-m-min", "hz-m-max", "hz-bin"], tabulated: ["hz-table"],
};
// Every level from 1e-4 g to 10^0.5 g, ten to the decade.
const hazardLevels = Array.from({ length: 46 }, (_, k) => 10 ** (-4 + k / 10));

defineView("hazard", {
  caption: "",
  setup(panel, ctx) {
    this.ctx = ctx;
    const field = ([id, , label, unit, value]) => `<div class="field" id="${id}-box"><label for="${id}">${label}` +
      `${unit ? ` <span class="unit">${unit}</span>` : ""}</label><input id="${id}" type="text" spellcheck="false" autocomplete="off" ` +
      `value="${value}" aria-describedby="${id}-message"><span id="${id}-message" class="field-message"></span></div>`;
    panel.innerHTML = '<fieldset class="map-fields"><legend>Fault (the Map view\'s rupture), magnitudes and site</legend>' +
      '<div class="field"><label for="hz-kind">magnitudes</label><select id="hz-kind">' +
      '<option value="exponential">truncated exponential</option><option value="normal">truncated normal</option>' +
      '<option value="single">one magnitude</option><option value="tabulated">tabulated</option></select></div>' +
      '<div class="field"><label for="hz-by">rates from</label><select id="hz-by"><option value="rate">the rate (events/yr)</option>' +
      '<option value="slip">the slip rate (mm/yr)</option></select></div>' + hazardFields.map(field).join("") + "</fieldset>";
    const figure = document.createElement("div");
    figure.id = "hazard-figure";
    figure.className = "view-figure";
    figure.innerHTML = '<p id="hazard-status" class="map-status" role="status"></p>' +
      '<div class="hazard-row"><div id="hazard-curves" class="hazard-plot"></div><div id="hazard-plan" class="hazard-plan"></div></div>' +
      '<div class="hazard-row"><div id="hazard-uhs" class="hazard-plot"></div><div id="hazard-deagg" class="hazard-plot"></div></div>' +
      '<p id="hazard-means" class="map-status"></p><p class="buttons"><button type="button" id="hazard-csv-curves">Curves CSV</button> ' +
      '<button type="button" id="hazard-csv-uhs">UHS CSV</button> <button type="button" id="hazard-csv-deagg">Deaggregation CSV</button></p>';
    $("plot").append(figure);
    for (const [id] of hazardFields) $(id).addEventListener("input", () => ctx.changed({ typing: true }));
    for (const id of ["hz-kind", "hz-by"]) $(id).addEventListener("change", () => ctx.changed());
    $("hazard-csv-curves").addEventListener("click", () => this.exportCsv());
    $("hazard-csv-uhs").addEventListener("click", () => this.run && download(uhsCsv(this.run), "orvika-uhs.csv", "text/csv"));
    $("hazard-csv-deagg").addEventListener("click", () => this.run && download(deaggregationCsv(this.run), "orvika-deaggregation.csv", "text/csv"));
    // A click on the plan puts the site there, to the nearest 0.1 km.
    $("hazard-plan").addEventListener("click", (e) => {
      const svg = $("hazard-plan").firstElementChild;
      if (!svg || !this.plan) return;
      const box = svg.getBoundingClientRect();
      const [east, north] = this.plan.at((e.clientX - box.left) / box.width, (e.clientY - box.top) / box.height);
      $("hz-east").value = String(Math.round(east * 10) / 10);
      $("hz-north").value = String(Math.round(north * 10) / 10);
      ctx.changed();
    });
    this.asked = 0;
  },
  state() {
    return [["kind", $("hz-kind").value], ["by", $("hz-by").value], ...hazardFields.map(([id, key]) => [key, $(id).value])];
  },
  restore(params) {
    if (params.has("kind")) $("hz-kind").value = params.get("kind");
    if (params.has("by")) $("hz-by").value = params.get("by");
    for (const [id, key] of hazardFields) if (params.has(key)) $(id).value = params.get(key);
  },
  chart(ctx) {
    const kind = hazardKinds[$("hz-kind").value];
    for (const id of new Set(Object.values(hazardKinds).flat())) setProperty($(`${id}-box`), "hidden", !kind.includes(id));
    setText($("hz-rate").previousElementSibling, $("hz-by").value === "slip" ? "slip rate (mm/yr)" : "rate of M ≥ m_min (events/yr)");
    this.request(ctx);
    return noChart();
  },
  exportCsv() {
    if (this.run) download(curvesCsv(this.run), "orvika-hazard-curves.csv", "text/csv");
  },

  // The request from the fields, or the first that does not read.
  read(ctx) {
    // The hazard's inputs are doubles: the decimal as typed, correctly
    // rounded, by the reader of the Map view's rupture.
    const decimal = (text) => ctx.orvika.readDecimal(text);
    const numberOf = (id) => {
      const read = decimal($(id).value);
      setAttribute($(id), "aria-invalid", read.error ? "true" : "false");
      setText($(`${id}-message`), read.error || "");
      if (read.error) throw new Error(`${id.slice(3)}: ${read.error}`);
      return read.value;
    };
    const listOf = (id, most) => {
      const words = $(id).value.trim().split(/[\s,;]+/).filter(Boolean);
      const values = words.map(decimal);
      const bad = values.find((v) => v.error) || (words.length === 0 && { error: "give at least one" }) ||
        (words.length > most && { error: `at most ${most}` });
      setText($(`${id}-message`), bad ? bad.error : "");
      if (bad) throw new Error(`${id.slice(3)}: ${bad.error}`);
      return values.map((v) => v.value);
    };
    const s = ctx.scenario;
    if (!s) throw new Error("the scenario does not read: the hazard waits for it");
    const map = ["map-east", "map-north", "map-strike", "map-length", "map-width"].map((id) => ctx.orvika.readDecimal($(id).value));
    if (map.some((r) => r.error)) throw new Error("the Map view's rupture does not read");
    const kind = $("hz-kind").value;
    const magnitudes = { kind, [$("hz-by").value === "slip" ? "slip_rate" : "rate"]: numberOf("hz-rate") };
    if ($("hz-by").value === "slip") magnitudes.rate = 1;
    for (const id of hazardKinds[kind].filter((i) => i !== "hz-table")) magnitudes[{ "hz-M": "M", "hz-m-min": "m_min", "hz-m-max": "m_max", "hz-b": "b", "hz-mean": "mean", "hz-sigma": "sigma", "hz-bin": "bin_width" }[id]] = numberOf(id);
    if (kind === "tabulated") {
      const pairs = listOf("hz-table", 200);
      if (pairs.length % 2) throw new Error("table: a rate for each magnitude");
      magnitudes.table_M = pairs.filter((_, i) => i % 2 === 0);
      magnitudes.table_rate = pairs.filter((_, i) => i % 2 === 1);
    }
    const isPeriod = (p) => ctx.periods.includes(Math.fround(p)) && p > 0;
    const periods = listOf("hz-periods", 8).map(Math.fround);
    if (!periods.every(isPeriod)) throw new Error("periods: each one a period of the table, in s");
    const deaggPeriod = Math.fround(numberOf("hz-deagg-period"));
    if (!isPeriod(deaggPeriod)) throw new Error("deaggregation period: a period of the table, in s");
    const truncation = $("hz-truncation").value.trim() === "" ? Infinity : numberOf("hz-truncation");
    const Ms = kind === "single" ? [magnitudes.M] : kind === "tabulated" ? magnitudes.table_M : [magnitudes.m_min, magnitudes.m_max];
    const lo = Math.floor(Math.min(...Ms) * 2) / 2, hi = Math.ceil(Math.max(...Ms) * 2) / 2;
    const request = {
      fault: { east: map[0].value, north: map[1].value, strike: map[2].value, DIP: s.DIP, Z_TOR: s.Z_TOR, length: map[3].value, width: map[4].value },
      F_RV: s.F_RV, F_NM: s.F_NM, magnitudes,
      site: { east: numberOf("hz-east"), north: numberOf("hz-north"), V_S30: s.V_S30, F_VS: s.F_VS, Z1: s.Z1 },
      periods, levels: hazardLevels, truncation, investigation_time: numberOf("hz-years"), return_periods: listOf("hz-returns", 3),
      deaggregation: {
        period: deaggPeriod, return_period: numberOf("hz-deagg-return"),
        magnitude: Array.from({ length: Math.max(1, (hi - lo) * 4) + 1 }, (_, i) => lo + i / 4),
        distance: [0, 5, 10, 15, 20, 30, 40, 50, 75, 100, 150, 200, 300],
        epsilon: [-3, -2, -1, 0, 1, 2, 3],
      },
    };
    return { request };
  },

  request(ctx) {
    let read;
    try {
      read = this.read(ctx);
    } catch (e) {
      setText($("hazard-status"), e.message.charAt(0).toUpperCase() + e.message.slice(1) + ".");
      document.body.dataset.hazard = "refused";
      return;
    }
    const key = JSON.stringify(read);
    if (this.run && this.run.key === key) {
      if (this.widths().join() !== this.run.widths.join()) this.draw();  // resized
      setText($("hazard-status"), this.run.statusText);
      document.body.dataset.hazard = "drawn";
      return;
    }
    if (this.pending && this.pending.key === key) return;
    if (!this.worker) {
      this.worker = new Worker(URL.createObjectURL(new Blob([viewsWorkerSource(hazardWorker)], { type: "text/javascript" })));
      this.worker.onmessage = (e) => this.receive(e.data);
      this.worker.onerror = (e) => {
        setText($("hazard-status"), `The hazard's worker failed: ${e.message || "no reason given"}.`);
        document.body.dataset.hazard = "failed";
        this.worker = null;
        this.pending = null;
      };
    }
    this.asked += 1;
    this.pending = { id: this.asked, key, ...read };
    hazardRequest = read.request;
    setText($("hazard-status"), "Computing the hazard…");
    document.body.dataset.hazard = "computing";
    this.worker.postMessage({ id: this.asked, request: read.request });
  },

  receive(answer) {
    if (!this.pending || answer.id !== this.pending.id) return;  // a newer one is on its way
    const asked = this.pending;
    this.pending = null;
    const r = answer.result;
    if (r.error) {
      setText($("hazard-status"), `Not computed: ${r.error}.`);
      document.body.dataset.hazard = "refused";
      return;
    }
    this.run = { ...asked, ...r };
    this.run.statusText = `${r.ruptures.toLocaleString("en")} floating ruptures, ${asked.request.periods.length} periods × ` +
      `${asked.request.levels.length} levels in ${answer.milliseconds.toFixed(1)} ms (Web Worker)`;
    this.draw();
    setText($("hazard-status"), this.run.statusText);
    setAttribute($("hazard-status"), "data-milliseconds", answer.milliseconds.toFixed(2));
    document.body.dataset.hazard = "drawn";
  },

  // The widths the plots are shown at, which they are laid out at.
  widths: () => ["hazard-curves", "hazard-uhs", "hazard-deagg"].map((id) => $(id).clientWidth),

  draw() {
    const run = this.run, o = this.ctx.orvika;
    // The plan first: it takes its room beside the curves.
    this.plan = hazardPlan(run.request);
    $("hazard-plan").innerHTML = this.plan.svg;
    const [curves, uhs, deagg] = run.widths = this.widths();
    $("hazard-curves").innerHTML = hazardCurvesSvg(o, run, curves);
    $("hazard-uhs").innerHTML = uniformHazardSvg(o, run, uhs);
    $("hazard-deagg").innerHTML = deaggregationSvg(run, deagg);
    $("hazard-means").textContent = deaggregationWords(run);
  },
});
