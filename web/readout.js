// The plot's read-out: a cursor at the point nearest the pointer (or moved
// by the arrow keys, Home and End on the focused plot), each set's values
// there in #readout and a ring on each curve in #cursor.
//   plotReadout(app) wires #chart; -> { redraw() } puts the cursor back
//   after a redraw, where it was.
// app.drawn is what the chart shows ({sets, frame, view}); app.ctx and
// app.options are the views' context and the plot options.
"use strict";

function plotReadout(app) {
  let cursorIndex = -1;
  const pointRows = (set) => (app.drawn.view.readoutRows ? app.drawn.view.readoutRows(set.rows) : set.rows);

  function show(index) {
    const drawn = app.drawn;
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
      lines.push(...drawn.view.readout(app.ctx, set, row));
      const y = row.y !== undefined ? row.y : row.PSA;
      if (row.ok && drawable(y, f.y.scale) && !(app.options.ratio >= 0 && !drawn.view.noRatio)) {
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

  function hide() {
    cursorIndex = -1;
    $("cursor").innerHTML = "";
    $("readout").hidden = true;
  }

  function nearestIndex(clientX) {
    const drawn = app.drawn;
    const svg = $("chart").querySelector("svg");
    if (!svg || !drawn || !drawn.frame || drawn.sets.length === 0) return -1;
    const box = svg.getBoundingClientRect();
    const sx = ((clientX - box.left) / box.width) * chartBox.width;
    let best = -1;
    let distance = Infinity;
    pointRows(drawn.sets[0]).forEach((r, i) => {
      const d = Math.abs(drawn.frame.px(r.x) - sx);
      if (d < distance) { distance = d; best = i; }
    });
    return best;
  }

  $("chart").addEventListener("pointermove", (e) => show(nearestIndex(e.clientX)));
  $("chart").addEventListener("pointerdown", (e) => show(nearestIndex(e.clientX)));
  $("chart").addEventListener("pointerleave", (e) => { if (e.pointerType === "mouse") hide(); });
  $("chart").addEventListener("keydown", (e) => {
    const steps = { ArrowLeft: -1, ArrowRight: 1, Home: -Infinity, End: Infinity };
    if (e.key === "Escape") return hide();
    if (!(e.key in steps)) return;
    e.preventDefault();
    const from = cursorIndex < 0 ? 0 : cursorIndex;
    show(Number.isFinite(steps[e.key]) ? from + steps[e.key] : steps[e.key] < 0 ? 0 : 1e9);
  });
  $("chart").addEventListener("blur", hide);

  return { redraw: () => { if (cursorIndex >= 0) show(cursorIndex); } };
}
