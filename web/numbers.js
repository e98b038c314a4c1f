// Numbers as the page writes them, and the scenarios as the module takes
// them. Every value comes from the WebAssembly module; this file only lays
// them out or packs them.
"use strict";

// The record's 12 values in file order, as evaluate() takes them.
const recordFields = ["PERIOD", "M", "F_RV", "F_NM", "Z_TOR", "DIP", "V_S30", "F_VS", "Z1", "R_Rup", "R_JB", "R_x"];
// evaluate()'s 10 values per scenario.
const outcomeFields = ["status", "Z1", "PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma", "PSA_low", "PSA_high"];
const resultNames = ["PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma"];

// What the page shows: six significant digits, and the report's words for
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
  if (Object.is(v, -0)) return "-0";
  for (let p = 1; p < 9; ++p) {
    const text = v.toPrecision(p);
    if (Math.fround(Number(text)) === v) return String(Number(text));
  }
  return String(Number(v.toPrecision(9)));
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// Scenarios (objects with the 12 fields) through the record step: one
// outcome object per scenario, its inputs beside it.
function evaluateScenarios(orvika, scenarios) {
  const flat = new Float32Array(scenarios.length * recordFields.length);
  scenarios.forEach((s, i) => recordFields.forEach((k, f) => { flat[i * 12 + f] = s[k]; }));
  const out = orvika.evaluate(flat);
  return scenarios.map((s, i) => {
    const row = { scenario: s };
    outcomeFields.forEach((k, f) => { row[k] = out[i * 10 + f]; });
    row.ok = row.status === 0;
    return row;
  });
}

// The program's words for a scenario it does not accept.
function scenarioMessage(orvika, scenario) {
  return orvika.message(Float32Array.from(recordFields, (k) => scenario[k]));
}

function download(content, name, type) {
  const url = URL.createObjectURL(content instanceof Blob ? content : new Blob([content], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// DOM writes only where something changes: an unchanged write still costs a
// style pass, and a slider's step should pay for what it moves only.
function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

function setProperty(element, name, value) {
  if (element[name] !== value) element[name] = value;
}

function setAttribute(element, name, value) {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

// The start of a worker's source that has the module: its factory, made to
// find a separate .wasm beside the page (a worker from a blob has no folder
// of its own; the file built with the WebAssembly inside needs none).
function moduleForWorkers() {
  const folder = new URL(".", location.href).href;
  return `"use strict";var _scriptDir=undefined;var createOrvika=((factory) => (options) => factory(Object.assign(` +
    `{ locateFile: (name) => ${JSON.stringify(folder)} + name }, options || {})))(${createOrvika.toString()});`;
}
