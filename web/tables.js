// The spectrum view's two tables, #values (the periods) and #codes (the
// codes -1 and -2), with a column of PSA for each pin.
//   spectrumTables(ctx, sets) fills both from the sets' rows.
//   tableFiller() -> fill(job, dragging): runs job at once, or while a
//   slider is dragged at most every 150 ms and once more when it stops.
"use strict";

const tableColumns = [["PSA_Ref", "g"], ["PSA", "g"], ["NL0", ""], ["Tau", "ln"], ["Sigma_N0", "ln"], ["Total_Sigma", "ln"]];

function headRow(first, pins, units) {
  const unit = (u) => (u && units ? `<br><span class="unit">(${u})</span>` : "");
  const cells = [`<th scope="col">${first}</th>`, ...tableColumns.map(([n, u]) => `<th scope="col">${n}${unit(u)}</th>`)];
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
  const values = rows.map((row, i) => (row.ok ? tableColumns.map(([k]) => row[k]).concat(pinRows.map((p) => (p[i] && p[i].ok ? p[i].PSA : null))) : null));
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
  const span = tableColumns.length + pinRows.length;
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

// The plot keeps up with the pointer; a table of 24 rows relaid at every
// step of a slider would not.
function tableFiller() {
  let timer = 0;
  let latest = null;
  return (job, dragging) => {
    latest = job;
    if (!dragging) {
      clearTimeout(timer);
      timer = 0;
      job();
      return;
    }
    if (!timer) timer = setTimeout(() => { timer = 0; latest(); }, 150);
  };
}
