// The hazard view's pictures and CSV files, from one answer of its worker
// (run: the request beside the module's hazard() result). Each picture is
// laid out at the width it is shown at (`width`, CSS px), so that its text
// keeps its size.
//   hazardCurvesSvg(orvika, run, width)  the curves, log-log, the
//                                 probability in T years on a second axis
//   uniformHazardSvg(orvika, run, width) the UHS of each return period
//   deaggregationSvg(run, width)  the M-R heat map (summed over epsilon)
//   deaggregationWords(run)       the mean M, R and epsilon, and the mode
//   hazardPlan(request)           a plan of the fault and the site: {svg, at}
//   curvesCsv, uhsCsv, deaggregationCsv(run)  each with its units in its head
// Every number is the module's; this file only lays them out.
"use strict";

const hazardColours = ["#1f5fa8", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#17becf", "#e377c2"];
const hazardNumber = (v) => (Number.isNaN(v) ? "nan" : String(v));

// One chart's SVG text with its own clip id, so that several on the page
// each clip to their own area.
function hazardChart(orvika, id, width, titles, series, xs, ys, extra = "") {
  const x = axisFor(orvika, "log", xs, [0.01, 1]);
  const y = axisFor(orvika, "log", ys, [1e-6, 1]);
  const frame = chartFrame(x, y, titles, chartSize(width));
  const parts = chartParts(frame, series, [], titles.label);
  return chartText(parts).replaceAll("orvika-plot-area", `${id}-area`).replace("</svg>", `${extra(frame)}</svg>`);
}

function hazardCurvesSvg(orvika, run, width) {
  const { levels, periods, investigation_time: T } = run.request;
  const L = levels.length;
  const series = periods.map((p, i) => ({ kind: "line", colour: hazardColours[i % 8], points: levels.map((y, k) => ({ x: y, y: run.rate[i * L + k] })) }));
  const ys = Array.from(run.rate).filter((r) => r > 1e-9);
  const key = periods.map((p, i) => `<tspan fill="${hazardColours[i % 8]}">■ ${shown(p)} s</tspan>`).join(" ");
  // The second axis: where the rate gives these probabilities in T years.
  const second = (f) => {
    const marks = [0.5, 0.1, 0.05, 0.02, 0.01, 0.002, 0.001].map((p) => [p, -Math.log1p(-p) / T])
      .filter(([, r]) => f.y.at(r) >= 0 && f.y.at(r) <= 1);
    return marks.map(([p, r]) => `<text x="${f.left + f.w - 4}" y="${f2(f.py(r) - 3)}" text-anchor="end" fill="#666">${p} in ${shown(T)} yr</text>` +
      `<path d="M${f.left + f.w - 10} ${f2(f.py(r))}H${f.left + f.w}" stroke="#666"/>`).join("") +
      `<text x="${f.left + 8}" y="${f.top + 16}">${key}</text>`;
  };
  return hazardChart(orvika, "hazard-curves", width, { x: "Level of PSA (g)", y: "Annual rate of exceedance (1/yr)", label: `hazard curves at ${periods.map(shown).join(", ")} s` },
    series, levels, ys, second);
}

function uniformHazardSvg(orvika, run, width) {
  const { periods, return_periods: R } = run.request;
  const order = periods.map((p, i) => i).sort((a, b) => periods[a] - periods[b]);
  const series = R.map((r, j) => ({ kind: "line", colour: hazardColours[j], points: order.map((i) => ({ x: Number(exactFloat(periods[i])), y: run.uhs[j * periods.length + i] })) }))
    .flatMap((s) => [s, { ...s, kind: "markers" }]);
  const key = R.map((r, j) => `<tspan fill="${hazardColours[j]}">■ ${shown(r)} yr</tspan>`).join(" ");
  return hazardChart(orvika, "hazard-uhs", width, { x: "Period (s)", y: "PSA (g)", label: `uniform hazard spectra at ${R.map(shown).join(", ")} years` },
    series, periods.map((p) => Number(exactFloat(p))), Array.from(run.uhs), (f) => `<text x="${f.left + 8}" y="${f.top + 16}">${key}</text>`);
}

// The M-R share of each bin, summed over the epsilon bins.
function deaggregationMR(run) {
  const g = run.deaggregation, [nM, nR, nE] = g.shape;
  const mr = new Float64Array(nM * nR);
  for (let i = 0; i < nM; ++i) for (let j = 0; j < nR; ++j) for (let k = 0; k < nE; ++k) mr[i * nR + j] += g.rate[(i * nR + j) * nE + k];
  return mr;
}

// 420 x 330 at most, narrower where it is shown narrower.
function deaggregationSvg(run, width = 420) {
  const g = run.deaggregation;
  const d = run.request.deaggregation;
  const W = Math.round(Math.min(420, Math.max(260, width || 420)));
  const left = 70, top = 16, w = W - 100, h = Math.round(w * 250 / 320), H = h + 80;
  const head = `<svg xmlns="http://www.w3.org/2000/svg" class="chart" viewBox="0 0 ${W} ${H}" width="${W}" height="${H}" role="img" aria-label="deaggregation at ${shown(d.period)} s"><style>${chartStyle}</style><rect width="100%" height="100%" fill="#fff"/>`;
  if (!(g.total > 0)) {
    return `${head}<text x="10" y="${Math.round(H / 2)}">The curve at ${shown(d.period)} s does not reach</text>` +
      `<text x="10" y="${Math.round(H / 2) + 18}">1/${shown(d.return_period)} a year.</text></svg>`;
  }
  const [nM, nR] = g.shape, mr = deaggregationMR(run);
  const cw = w / nR, ch = h / nM;
  const most = Math.max(...mr);
  const cells = [];
  for (let i = 0; i < nM; ++i) {
    for (let j = 0; j < nR; ++j) {
      const share = mr[i * nR + j] / g.total;
      const [r, gr, b] = mr[i * nR + j] > 0 ? rampColour(mr[i * nR + j] / most) : [245, 245, 245];
      cells.push(`<rect x="${f2(left + j * cw)}" y="${f2(top + (nM - 1 - i) * ch)}" width="${f2(cw)}" height="${f2(ch)}" fill="rgb(${r},${gr},${b})"><title>${(share * 100).toFixed(2)} %</title></rect>`);
    }
  }
  const edge = (list, i, n) => (i === 0 ? "" : i === n ? "" : shown(list[i]));
  const xs = d.distance.map((_, j) => `<text x="${f2(left + j * cw)}" y="${top + h + 14}" text-anchor="middle">${edge(d.distance, j, nR)}</text>`).join("");
  const ys = d.magnitude.map((_, i) => `<text x="${left - 4}" y="${f2(top + h - i * ch + 4)}" text-anchor="end">${edge(d.magnitude, i, nM)}</text>`).join("");
  return `${head}${cells.join("")}${xs}${ys}<text class="title" x="${Math.min(left + w / 2, W - 130)}" y="${top + h + 34}" text-anchor="middle">R_Rup (km), bins open at the ends</text>` +
    `<text class="title" transform="translate(14 ${top + h / 2}) rotate(-90)" text-anchor="middle">M</text></svg>`;
}

function deaggregationWords(run) {
  const g = run.deaggregation, d = run.request.deaggregation;
  if (!(g.total > 0)) return `No deaggregation: the curve at ${shown(d.period)} s does not reach 1/${shown(d.return_period)} a year.`;
  const [i, j, k] = g.modal;
  return `Deaggregation at ${shown(d.period)} s, ${shown(d.return_period)} years (level ${shown(g.level)} g, rate ${shown(g.total)}/yr): ` +
    `mean M ${shown(g.mean_M)}, mean R_Rup ${shown(g.mean_R)} km, mean ε ${shown(g.mean_epsilon)}; ` +
    `the mode in M bin ${i + 1}, R bin ${j + 1}, ε bin ${k + 1}.`;
}

// The fault's surface projection and the site on a square plan; at(u, v)
// turns a click's place (0 to 1 across and down) into east and north.
function hazardPlan(request) {
  const f = request.fault, site = request.site;
  const s = (f.strike * Math.PI) / 180, across = f.width * Math.cos((f.DIP * Math.PI) / 180);
  const corners = [[0, 0], [1, 0], [1, 1], [0, 1]].map(([a, b]) =>
    [f.east + a * f.length * Math.sin(s) + b * across * Math.cos(s), f.north + a * f.length * Math.cos(s) - b * across * Math.sin(s)]);
  const all = corners.concat([[site.east, site.north]]);
  const e0 = Math.min(...all.map((p) => p[0])), e1 = Math.max(...all.map((p) => p[0]));
  const n0 = Math.min(...all.map((p) => p[1])), n1 = Math.max(...all.map((p) => p[1]));
  const half = Math.max(e1 - e0, n1 - n0) / 2 + 20, ce = (e0 + e1) / 2, cn = (n0 + n1) / 2;
  const px = (e) => 100 + ((e - ce) / half) * 100, py = (n) => 100 - ((n - cn) / half) * 100;
  const poly = corners.map(([e, n]) => `${f2(px(e))},${f2(py(n))}`).join(" ");
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200" role="img" aria-label="plan: click to place the site">` +
    `<rect width="200" height="200" fill="#fff" stroke="#777"/><polygon points="${poly}" fill="#d6272822" stroke="#555" stroke-dasharray="4 3"/>` +
    `<path d="M${f2(px(corners[0][0]))} ${f2(py(corners[0][1]))}L${f2(px(corners[1][0]))} ${f2(py(corners[1][1]))}" stroke="#d62728" stroke-width="3"/>` +
    `<path d="M${f2(px(site.east))} ${f2(py(site.north) - 9)}l6 9l-6 9l-6-9z" fill="#1f5fa8"/>` +
    `<text x="6" y="194" font-size="11">site ${shown(site.east)}, ${shown(site.north)} km; click to move it</text></svg>`;
  return { svg, at: (u, v) => [ce + (u * 200 - 100) / 100 * half, cn - (v * 200 - 100) / 100 * half] };
}

function curvesCsv(run) {
  const { levels, periods, investigation_time: T } = run.request;
  const head = ["level (g)", ...periods.flatMap((p) => [`rate at ${exactFloat(p)} s (1/yr)`, `poe in ${T} yr at ${exactFloat(p)} s`])];
  const lines = [head.join(",")];
  levels.forEach((y, k) => lines.push([y, ...periods.flatMap((p, i) => [run.rate[i * levels.length + k], run.poe[i * levels.length + k]])].map(hazardNumber).join(",")));
  return lines.join("\n") + "\n";
}

function uhsCsv(run) {
  const { periods, return_periods: R } = run.request;
  const lines = [["PERIOD (s)", ...R.map((r) => `PSA at ${r} yr (g)`)].join(",")];
  periods.forEach((p, i) => lines.push([exactFloat(p), ...R.map((r, j) => hazardNumber(run.uhs[j * periods.length + i]))].join(",")));
  return lines.join("\n") + "\n";
}

function deaggregationCsv(run) {
  const g = run.deaggregation, d = run.request.deaggregation, [nM, nR, nE] = g.shape;
  const lo = (list, i) => (i === 0 ? "-inf" : String(list[i])), hi = (list, i, n) => (i === n - 1 ? "inf" : String(list[i + 1]));
  const lines = ["M_low,M_high,R_Rup_low (km),R_Rup_high (km),epsilon_low,epsilon_high,rate (1/yr)"];
  for (let i = 0; i < nM; ++i) for (let j = 0; j < nR; ++j) for (let k = 0; k < nE; ++k) {
    lines.push([lo(d.magnitude, i), hi(d.magnitude, i, nM), lo(d.distance, j), hi(d.distance, j, nR), lo(d.epsilon, k), hi(d.epsilon, k, nE),
      hazardNumber(g.rate[(i * nR + j) * nE + k])].join(","));
  }
  return lines.join("\n") + "\n";
}
