// The chart's exports: CSV (every set's rows, inputs and results, each
// float as the shortest decimal of it, each column's unit in its header),
// SVG (the picture drawn, with its legend and the scenario's inputs under
// it) and PNG (that at twice the size). A view that draws its own figure
// exports its own files (exportCsv, exportSvg, exportPng).
//   wireExports(app) wires #export, #export-svg and #export-png to
//   app.drawn ({parts, sets, view, legend}) and app.options.
//   figureNotes(lines, width, top) -> {svg, height}: text lines under a
//   picture, wrapped at their commas to its width; wrapNote(text, width)
//   -> the lines of one.
"use strict";

// Each input and result with its unit; the flags, M and NL0 have none.
const csvUnits = { PERIOD: "s", R_Rup: "km", R_JB: "km", R_x: "km", V_S30: "m/s", Z1: "m", Z_TOR: "km", DIP: "deg",
  PSA_Ref: "g", PSA: "g", Tau: "ln", Sigma_N0: "ln", Total_Sigma: "ln", PSA_low: "g", PSA_high: "g", level: "g" };
const withUnit = (k) => (csvUnits[k] ? `${k} (${csvUnits[k]})` : k);

// The spectrum's CSV keeps the codes -1 and -2 out of the period column, in
// a column of their own: a spreadsheet must not read -1 as a period. Their
// values have no unit, whatever the header says of the periods' rows.
function chartCsv(orvika, drawn, options) {
  const period = drawn.view.id === "period";
  const codes = drawn.view.id === "spectrum";
  const inputs = ["PERIOD", "M", "R_Rup", "R_JB", "R_x", "V_S30", "F_VS", "Z1", "F_RV", "F_NM", "Z_TOR", "DIP"];
  const extra = period ? ["level", "P_exceed"] : percentilesOf(options).map((p) => `PSA_p${Number((p * 100).toPrecision(6))}`);
  const names = [...inputs, ...resultNames, "PSA_low", "PSA_high", ...extra];
  const head = ["scenario", ...names.map((k) => (k.startsWith("PSA_p") ? `${k} (g)` : withUnit(k)))];
  if (codes) head.splice(2, 0, "code");
  const lines = [head.join(",")];
  for (const set of drawn.sets) {
    for (const row of set.rows.filter((r) => r.ok)) {
      const s = { ...row.scenario, Z1: row.Z1 };
      const values = inputs.map((k) => s[k]).concat(resultNames.map((k) => row[k]), [row.PSA_low, row.PSA_high]);
      const more = period ? [Math.fround(row.x), row.y]
        : percentilesOf(options).map((p) => orvika.motionQuantile(row.PSA, row.Total_Sigma, p));
      const cells = values.concat(more).map(exactFloat);
      if (codes) cells.splice(0, 1, ...(s.PERIOD > 0 ? [cells[0], ""] : ["", cells[0]]));
      lines.push([set.name, ...cells].join(","));
    }
  }
  return lines.join("\n") + "\n";
}

// Lines of text under a picture: each broken after a comma where it would
// run past the width (at ~7 px a character of 13 px text).
function wrapNote(text, width) {
  const chars = Math.max(30, Math.floor((width - 36) / 7));
  const parts = [];
  for (const word of text.split(/(?<=[,;]) /)) {
    if (parts.length && parts.at(-1).length + 1 + word.length <= chars) parts[parts.length - 1] += ` ${word}`;
    else parts.push(word);
  }
  return parts;
}

function figureNotes(lines, width, top) {
  let y = top;
  const out = lines.map(({ text, colour }) => {
    const parts = wrapNote(text, width);
    const swatch = colour ? `<rect x="10" y="${y - 10}" width="12" height="12" fill="${colour}"/>` : "";
    const spans = parts.map((p, i) => `<tspan x="28" dy="${i ? 17 : 0}">${escapeHtml(p)}</tspan>`).join("");
    const item = `${swatch}<text class="note" x="28" y="${y}">${spans}</text>`;
    y += 17 * parts.length + 4;
    return item;
  });
  return { svg: out.join(""), height: y - top + 10 };
}

// The picture drawn, then the view's name and each set's legend item (its
// colour and the scenario's inputs), then the inputs the sets share.
function chartExport(app) {
  const { parts, sets, legend, view } = app.drawn;
  const chart = chartText(parts);
  const size = chart.match(/^<svg [^>]*width="(\d+)" height="(\d+)"/);
  const [width, height] = [Number(size[1]), Number(size[2])];
  const period = view.usesPeriod ? `, period ${shown(app.options.period)} s` : "";
  const lines = [{ text: `orvika, ${view.name} view${period}` }, ...sets.map((s, i) => ({ text: `${s.name}: ${legend.own[i]}`, colour: s.colour }))];
  if (legend.common) lines.push({ text: `all: ${legend.common}` });
  const notes = figureNotes(lines, width, height + 18);
  const total = height + notes.height;
  return {
    width, height: total,
    svg: `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${total}" viewBox="0 0 ${width} ${total}">` +
      `<style>.note{font:13px system-ui,sans-serif;fill:#1a1a1a}</style><rect width="100%" height="100%" fill="#fff"/>` +
      `${chart}<g class="notes">${notes.svg}</g></svg>`,
  };
}

// An SVG text as a PNG at twice its size.
function svgToPng(svg, width, height, name) {
  const image = new Image();
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
  image.onload = () => {
    const canvas = document.createElement("canvas");
    canvas.width = width * 2;
    canvas.height = height * 2;
    const g = canvas.getContext("2d");
    g.scale(2, 2);
    g.drawImage(image, 0, 0, width, height);
    URL.revokeObjectURL(url);
    canvas.toBlob((blob) => download(blob, name), "image/png");
  };
  image.src = url;
}

function wireExports(app) {
  const stem = () => `orvika-${app.options.view}`;
  $("export").addEventListener("click", () => {
    if (app.view().exportCsv) app.view().exportCsv();
    else if (app.drawn) download(chartCsv(app.orvika, app.drawn, app.options), `${stem()}.csv`, "text/csv");
  });
  $("export-svg").addEventListener("click", () => {
    if (app.view().exportSvg) app.view().exportSvg();
    else if (app.drawn) download(chartExport(app).svg, `${stem()}.svg`, "image/svg+xml");
  });
  $("export-png").addEventListener("click", () => {
    if (app.view().exportPng) app.view().exportPng();
    else if (app.drawn) {
      const e = chartExport(app);
      svgToPng(e.svg, e.width, e.height, `${stem()}.png`);
    }
  });
}
