// The views of the explorer. A view is one object registered here:
//   id, name          its key in the URL and its tab's text
//   usesPeriod        whether it is drawn at the one chosen period
//   setup(panel, ctx) builds its own controls into panel; ctx.changed()
//                     after each change
//   state()           its part of the URL, [[key, text]]
//   restore(params)   takes that part back from URLSearchParams
//   scenarios(s, ctx) the scenarios to evaluate for one drawn set's
//                     scenario s: [{x, scenario}]
//   chart(ctx, sets)  from each set's evaluated rows ({x, ...outcome}) to
//                     {titles, xScale, series, yValues, marks}; see
//                     motionChart for the usual one. A view that draws a
//                     picture of its own returns {svg}: one SVG document,
//                     shown and exported as it stands
//   noRatio           true where a ratio to a pin means nothing
//   readout(ctx, set, row)  the lines the read-out shows for one point
//   xText(x)          the read-out's first line for the point at x
//   readoutRows(rows) optional: the rows the read-out walks (all by default)
//   table(ctx, sets)  optional: the view's tables
//   caption           what the plot shows, in words
// ctx holds orvika (the module), options (the shared plot options), the
// scenario as read (ctx.scenario) and the periods of the table.
"use strict";

const views = [];
const band = "the band is the motion exceeded with the probabilities of one standard deviation of ln PSA either side of the median (15.9 % and 84.1 %)";
function registerView(view) {
  views.push(view);
}

// The chosen percentiles, as probabilities of not being exceeded.
function percentilesOf(options) {
  if (options.percentiles === "16-50-84") return [0.16, 0.5, 0.84];
  if (options.percentiles === "chosen" && options.p > 0 && options.p < 100) return [options.p / 100];
  return [];
}

// PSA (solid), PSA_Ref (dashed), the band and percentiles of each set;
// divided by a pin's PSA at the same x when the ratio view is on.
function motionChart(ctx, sets, { xTitle, xScale, markers }) {
  const o = ctx.options;
  const ratioTo = o.ratio >= 0 ? sets.find((s) => s.pinIndex === o.ratio) : undefined;
  // The pin's row at each x, for the ratio and its read-out.
  ctx.ratio = ratioTo ? { name: ratioTo.name, at: new Map(ratioTo.rows.map((r) => [r.x, r])) } : null;
  const series = [];
  const yValues = [];
  const over = (rows, key) => rows.map((r) => {
    let y = r.ok ? r[key] : NaN;
    if (ratioTo) {
      const ref = ctx.ratio.at.get(r.x);
      y = ref && ref.ok ? y / ref.PSA : NaN;
    }
    yValues.push(y);
    return { x: r.x, y };
  });
  for (const set of sets) {
    if (ratioTo) {
      series.push({ kind: "line", colour: set.colour, points: over(set.rows, "PSA") });
      continue;
    }
    if (o.band) {
      const points = set.rows.map((r) => ({ x: r.x, low: r.ok ? r.PSA_low : NaN, high: r.ok ? r.PSA_high : NaN }));
      points.forEach((p) => yValues.push(p.low, p.high));
      series.push({ kind: "band", colour: set.colour, points });
    }
    for (const p of percentilesOf(o)) {
      const points = set.rows.map((r) => ({ x: r.x, y: r.ok ? ctx.orvika.motionQuantile(r.PSA, r.Total_Sigma, p) : NaN }));
      points.forEach((q) => yValues.push(q.y));
      series.push({ kind: "thin", colour: set.colour, dash: "2 3", points });
    }
    series.push({ kind: "line", colour: set.colour, dash: "7 4", points: over(set.rows, "PSA_Ref") });
    series.push({ kind: "line", colour: set.colour, points: over(set.rows, "PSA") });
    if (markers) series.push({ kind: "markers", colour: set.colour, points: over(set.rows, "PSA") });
  }
  const yTitle = ratioTo ? `PSA / PSA of ${ratioTo.name}` : "Spectral acceleration (g)";
  return { titles: { x: xTitle, y: yTitle }, xScale, series, yValues, marks: [] };
}

function motionReadout(ctx, set, row) {
  if (!row.ok) return [`${set.name}: not accepted`];
  const o = ctx.options;
  const parts = [`PSA ${shown(row.PSA)} g`, `PSA_Ref ${shown(row.PSA_Ref)} g`,
    `band ${shown(row.PSA_low)} to ${shown(row.PSA_high)} g`];
  for (const p of percentilesOf(o)) parts.push(`${Number((p * 100).toPrecision(6))}th ${shown(ctx.orvika.motionQuantile(row.PSA, row.Total_Sigma, p))} g`);
  if (o.level > 0) parts.push(`P(PSA > ${shown(o.level)} g) ${shown(ctx.orvika.exceedanceProbability(row.PSA, row.Total_Sigma, o.level))}`);
  const ref = ctx.ratio && ctx.ratio.at.get(row.x);
  if (ref && ref.ok) parts.push(`ratio to ${ctx.ratio.name} ${shown(row.PSA / ref.PSA)}`);
  return [`${set.name}: ${parts.join(", ")}`];
}

// Log-spaced values from a to b, n of them.
function logSpaced(a, b, n) {
  const out = [];
  for (let i = 0; i < n; ++i) out.push(a * (b / a) ** (i / (n - 1)));
  return out;
}

// --- the spectrum: one scenario at every period of the table ---------------

registerView({
  id: "spectrum",
  name: "Spectrum",
  caption: `PSA solid, PSA_Ref dashed, dots at the table's periods; ${band}.`,
  usesPeriod: false,
  setup() {},
  state: () => [],
  restore() {},
  // Every row of the table, the codes -1 and -2 among them: the tables show
  // them, the plot leaves them out.
  // x is the period as the report prints it (0.01, not the float a hair
  // below it), so the axis takes the decades the report tool takes.
  scenarios: (s, ctx) => Array.from(ctx.periods, (PERIOD) => ({ x: Number(exactFloat(PERIOD)), scenario: { ...s, PERIOD } })),
  chart(ctx, sets) {
    const drawn = sets.map((set) => ({ ...set, rows: set.rows.filter((r) => r.x > 0) }));
    return motionChart(ctx, drawn, { xTitle: "Period (s)", xScale: "log", markers: true });
  },
  readout: motionReadout,
  xText: (x) => `period ${shown(x)} s`,
  readoutRows: (rows) => rows.filter((r) => r.x > 0),
  table: (ctx, sets) => spectrumTables(ctx, sets),
});

// --- against distance --------------------------------------------------------

// By default the site follows the geometry (R_JB and R_x from R_Rup and
// Z_TOR): distances held as typed put R_JB above R_Rup near the fault.
let distanceMode = "follow";
let distanceSide = "hanging";

registerView({
  id: "distance",
  name: "Distance",
  caption: `PSA solid, PSA_Ref dashed against R_Rup at the chosen period, the typed R_Rup marked; ${band}.`,
  usesPeriod: true,
  setup(panel, ctx) {
    panel.innerHTML =
      '<label for="distance-mode">R_JB and R_x</label> <select id="distance-mode">' +
      '<option value="follow">following R_Rup (site beside a vertical fault)</option>' +
      '<option value="held">held as typed</option></select> ' +
      '<label for="distance-side">side</label> <select id="distance-side">' +
      '<option value="hanging">R_x = R_JB</option><option value="foot">R_x = -R_JB</option></select>';
    const sync = () => {
      $("distance-mode").value = distanceMode;
      $("distance-side").value = distanceSide;
      $("distance-side").disabled = distanceMode !== "follow";
    };
    $("distance-mode").addEventListener("change", (e) => { distanceMode = e.target.value; sync(); ctx.changed(); });
    $("distance-side").addEventListener("change", (e) => { distanceSide = e.target.value; ctx.changed(); });
    this.sync = sync;
    sync();
  },
  state: () => [["dist", distanceMode], ["side", distanceSide]],
  restore(params) {
    if (["held", "follow"].includes(params.get("dist"))) distanceMode = params.get("dist");
    if (["hanging", "foot"].includes(params.get("side"))) distanceSide = params.get("side");
    if (this.sync) this.sync();
  },
  // R_Rup from 0.1 to 1000 km, 20 to the decade, the same for every set so
  // that a ratio compares like with like; the points the checks would refuse
  // (an R_Rup below Z_TOR and, held, below R_JB) are left out, so that the
  // axis starts where the curve does. Held: the
  // other distances as typed. Following: the site beside a vertical fault,
  // R_JB = sqrt(R_Rup^2 - Z_TOR^2) and R_x = R_JB or -R_JB, each rounded to a
  // float as a file would hold it.
  scenarios(s, ctx) {
    const lowest = distanceMode === "follow" ? s.Z_TOR : Math.max(s.Z_TOR, s.R_JB);
    return logSpaced(0.1, 1000, 81).filter((r) => Math.fround(r) >= lowest).map((r) => {
      const R_Rup = Math.fround(r);
      const scenario = { ...s, PERIOD: ctx.options.period, R_Rup };
      if (distanceMode === "follow") {
        const jb = Math.fround(Math.sqrt(Math.max(0, R_Rup * R_Rup - s.Z_TOR * s.Z_TOR)));
        scenario.R_JB = jb;
        scenario.R_x = distanceSide === "hanging" ? jb : -jb;
      }
      return { x: R_Rup, scenario };
    });
  },
  chart(ctx, sets) {
    const s = sets[0] ? sets[0].scenario : {};
    const site = distanceMode === "follow" ? `beside a vertical fault, R_x = ${distanceSide === "hanging" ? "" : "-"}R_JB`
      : `R_JB ${shown(s.R_JB)} km, R_x ${shown(s.R_x)} km as typed`;
    const chart = motionChart(ctx, sets, { xTitle: `R_Rup (km), period ${shown(ctx.options.period)} s; site ${site}`, xScale: "log", markers: false });
    chart.marks = ctx.scenario && Number.isFinite(ctx.scenario.R_Rup) ? [ctx.scenario.R_Rup] : [];
    return chart;
  },
  readout: motionReadout,
  xText: (x) => `R_Rup ${shown(x)} km`,
});

// --- against magnitude ------------------------------------------------------

registerView({
  id: "magnitude",
  name: "Magnitude",
  caption: `PSA solid, PSA_Ref dashed against M at the chosen period, the typed M marked; ${band}.`,
  usesPeriod: true,
  setup() {},
  state: () => [],
  restore() {},
  scenarios: (s, ctx) => Array.from({ length: 111 }, (_, i) => {
    const M = Math.fround(3 + i * 0.05);
    return { x: M, scenario: { ...s, PERIOD: ctx.options.period, M } };
  }),
  chart(ctx, sets) {
    const chart = motionChart(ctx, sets, { xTitle: `M, period ${shown(ctx.options.period)} s`, xScale: "linear", markers: false });
    chart.marks = ctx.scenario && Number.isFinite(ctx.scenario.M) ? [ctx.scenario.M] : [];
    return chart;
  },
  readout: motionReadout,
  xText: (x) => `M ${shown(x)}`,
});

// --- one period: the chance of exceeding each level --------------------------

registerView({
  id: "period",
  name: "One period",
  caption: "The probability that PSA exceeds each level at the chosen period, for the log-normal spread of Total_Sigma; dots at the 16th, 50th and 84th percentiles (and the chosen one), the level typed marked.",
  usesPeriod: true,
  noRatio: true,
  setup() {},
  state: () => [],
  restore() {},
  scenarios: (s, ctx) => [{ x: ctx.options.period, scenario: { ...s, PERIOD: ctx.options.period } }],
  // P(PSA > level) from the core's exceedance probability, over levels from
  // 3.5 standard deviations below the lowest median to 3.5 above the
  // highest; the percentiles and the chosen level marked.
  chart(ctx, sets) {
    const ok = sets.map((s) => s.rows[0]).filter((r) => r && r.ok && r.PSA > 0 && r.Total_Sigma > 0);
    const low = Math.min(...ok.map((r) => r.PSA * Math.exp(-3.5 * r.Total_Sigma)));
    const high = Math.max(...ok.map((r) => r.PSA * Math.exp(3.5 * r.Total_Sigma)));
    const levels = ok.length ? logSpaced(low, high, 121) : [];
    const series = [];
    const yValues = [];
    for (const set of sets) {
      const r = set.rows[0];
      if (!r || !r.ok) continue;
      const points = levels.map((level) => ({ x: level, y: ctx.orvika.exceedanceProbability(r.PSA, r.Total_Sigma, Math.fround(level)) }));
      points.forEach((p) => yValues.push(p.y));
      set.rows = points.map((p) => ({ ...r, x: p.x, y: p.y }));
      series.push({ kind: "line", colour: set.colour, points });
      const q = [0.16, 0.5, 0.84, ...percentilesOf(ctx.options)].map((p) => ({ x: ctx.orvika.motionQuantile(r.PSA, r.Total_Sigma, p), y: 1 - p }));
      series.push({ kind: "markers", colour: set.colour, points: q });
    }
    if (yValues.length === 0) yValues.push(1);
    return {
      titles: { x: `Level of PSA (g), period ${shown(ctx.options.period)} s`, y: "Probability of exceeding the level" },
      xScale: "log", series, yValues, marks: ctx.options.level > 0 ? [ctx.options.level] : [],
      yFallback: [1e-4, 1],
    };
  },
  readout(ctx, set, row) {
    return [`${set.name}: P(PSA > ${shown(row.x)} g) ${shown(row.y)}; median ${shown(row.PSA)} g, Total_Sigma ${shown(row.Total_Sigma)}`];
  },
  xText: (x) => `level ${shown(x)} g`,
});
