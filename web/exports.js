// The chart's exports: CSV (every set's rows, inputs and results, each
// float as the shortest decimal of it), SVG (the picture drawn) and PNG (it
// at twice the size). A view that draws its own figure exports its own CSV.
//   wireExports(app) wires #export, #export-svg and #export-png to
//   app.drawn ({parts, sets, view}) and app.options.
"use strict";

function chartCsv(orvika, drawn, options) {
  const period = drawn.view.id === "period";
  const extra = period ? ["level", "P_exceed"] : percentilesOf(options).map((p) => `PSA_p${Number((p * 100).toPrecision(6))}`);
  const head = ["scenario", "PERIOD", "M", "R_Rup", "R_JB", "R_x", "V_S30", "F_VS", "Z1", "F_RV", "F_NM", "Z_TOR", "DIP", ...resultNames, "PSA_low", "PSA_high", ...extra];
  const lines = [head.join(",")];
  for (const set of drawn.sets) {
    for (const row of set.rows.filter((r) => r.ok)) {
      const s = { ...row.scenario, Z1: row.Z1 };
      const values = head.slice(1, 13).map((k) => s[k]).concat(resultNames.map((k) => row[k]), [row.PSA_low, row.PSA_high]);
      const more = period ? [Math.fround(row.x), row.y]
        : percentilesOf(options).map((p) => orvika.motionQuantile(row.PSA, row.Total_Sigma, p));
      lines.push([set.name, ...values.concat(more).map(exactFloat)].join(","));
    }
  }
  return lines.join("\n") + "\n";
}

function exportPng(parts, name) {
  const image = new Image();
  const url = URL.createObjectURL(new Blob([chartText(parts)], { type: "image/svg+xml" }));
  image.onload = () => {
    const canvas = document.createElement("canvas");
    canvas.width = chartBox.width * 2;
    canvas.height = chartBox.height * 2;
    const g = canvas.getContext("2d");
    g.scale(2, 2);
    g.drawImage(image, 0, 0, chartBox.width, chartBox.height);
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
  $("export-svg").addEventListener("click", () => app.drawn && download(chartText(app.drawn.parts), `${stem()}.svg`, "image/svg+xml"));
  $("export-png").addEventListener("click", () => app.drawn && exportPng(app.drawn.parts, `${stem()}.png`));
}
