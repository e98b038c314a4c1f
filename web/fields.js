// The scenario's inputs: a text field for each value, read by the program's
// own number reader exactly as typed, with a slider beside each continuous
// one (log scale for the distances, V_S30 and Z1) that writes a short
// decimal into the field. Arrow keys in a field step it as the slider does.
"use strict";

// slider: [min, max, scale, step]; a log slider steps 20 to the decade and
// writes three significant digits.
const scenarioInputs = [
  { id: "M", group: "Earthquake", name: "magnitude", unit: "", value: "7.5", slider: [3, 8.5, "linear", 0.1] },
  { id: "style", group: "Earthquake", name: "fault style", select: [["1 0", "reverse (F_RV 1, F_NM 0)"], ["0 1", "normal (F_RV 0, F_NM 1)"], ["0 0", "strike-slip (F_RV 0, F_NM 0)"]] },
  { id: "DIP", group: "Earthquake", name: "dip", unit: "degrees", value: "30", slider: [5, 90, "linear", 1] },
  { id: "Z_TOR", group: "Earthquake", name: "depth to top of rupture", unit: "km", value: "2", slider: [0, 20, "linear", 0.1] },
  { id: "R_Rup", group: "Distances", name: "closest distance to the rupture", unit: "km", value: "15.4", slider: [0.1, 1000, "log"] },
  { id: "R_JB", group: "Distances", name: "horizontal distance to its surface projection", unit: "km", value: "10", slider: [0.1, 1000, "log"] },
  { id: "R_x", group: "Distances", name: "site coordinate across the strike, negative on the footwall", unit: "km", value: "12", slider: [-200, 200, "linear", 0.5] },
  { id: "V_S30", group: "Site", name: "shear-wave velocity over the top 30 m", unit: "m/s", value: "760", slider: [100, 2000, "log"] },
  { id: "F_VS", group: "Site", name: "velocity flag", select: [["0", "0"], ["1", "1"]] },
  { id: "Z1", group: "Site", name: "depth to the 1.0 km/s horizon", unit: "m", value: "100", slider: [1, 10000, "log"] },
];
const numberInputs = scenarioInputs.filter((s) => s.slider).map((s) => s.id);
const stepsPerDecade = 20;

const $ = (id) => document.getElementById(id);

function sliderSteps(entry) {
  const [min, max, scale, step] = entry.slider;
  return scale === "log" ? Math.round(Math.log10(max / min) * stepsPerDecade) : Math.round((max - min) / step);
}

// The slider's position for a value and the text for a position.
function sliderPosition(entry, v) {
  const [min, max, scale, step] = entry.slider;
  const t = scale === "log" ? Math.log10(Math.max(v, min) / min) * stepsPerDecade : (v - min) / step;
  return Math.min(sliderSteps(entry), Math.max(0, Math.round(t)));
}

function stepText(entry, v) {
  const [, , scale, step] = entry.slider;
  if (scale === "log") return String(Number(v.toPrecision(3)));
  const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
  return String(Number(v.toFixed(decimals)));
}

function sliderText(entry, position) {
  const [min, , scale, step] = entry.slider;
  return stepText(entry, scale === "log" ? min * 10 ** (position / stepsPerDecade) : min + position * step);
}

// The value one step up or down from v, where the slider would go.
function steppedText(entry, v, direction) {
  const [min, max, scale, step] = entry.slider;
  const next = scale === "log" ? v * 10 ** (direction / stepsPerDecade) : v + direction * step;
  return stepText(entry, Math.min(max, Math.max(scale === "log" ? min : -Infinity, next)));
}

function fieldHtml(entry) {
  const unit = entry.unit ? ` (${entry.unit})` : "";
  const label = `<label for="${entry.id}"><var>${entry.id}</var> ${entry.name}${entry.unit ? ` <span class="unit">${entry.unit}</span>` : ""}</label>`;
  if (entry.select) {
    const options = entry.select.map(([v, t]) => `<option value="${v}">${t}</option>`).join("");
    return `<div class="field">${label}<select id="${entry.id}">${options}</select></div>`;
  }
  // The slider repeats the field for a pointer; the field itself steps with
  // the arrow keys, so the slider stays out of the tab order.
  const field = `<div class="field">${label}<input id="${entry.id}" type="text" inputmode="decimal" spellcheck="false" ` +
    `autocomplete="off" value="${entry.value}" aria-describedby="${entry.id}-message">` +
    `<input id="${entry.id}-slider" class="slider" type="range" min="0" max="${sliderSteps(entry)}" step="1" tabindex="-1" ` +
    `aria-label="${entry.id} ${entry.name}${unit}, ${entry.slider[2]} slider">` +
    `<span id="${entry.id}-message" class="field-message"></span></div>`;
  if (entry.id !== "Z1") return field;
  return field + '<div class="field check"><input id="Z1_default" type="checkbox" checked>' +
    '<label for="Z1_default">default <var>Z1</var> from <var>V_S30</var> (-999): <output id="Z1_used" for="Z1_default V_S30"></output></label></div>';
}

// Builds the fieldsets into the form, before its buttons.
function buildFields(form) {
  const groups = [...new Set(scenarioInputs.map((s) => s.group))];
  const html = groups.map((g) => `<fieldset><legend>${g}</legend>${scenarioInputs.filter((s) => s.group === g).map(fieldHtml).join("")}</fieldset>`);
  form.insertAdjacentHTML("afterbegin", html.join(""));
  $("Z1").disabled = true;
  $("Z1-slider").disabled = true;
}

// The field's text through the program's reader: {value} or {error}.
function readField(orvika, id) {
  return orvika.readNumber($(id).value);
}

// Every input as typed (the URL and the pins keep these texts).
function inputTexts() {
  const texts = {};
  for (const s of scenarioInputs) texts[s.id] = $(s.id).value;
  texts.Z1_default = $("Z1_default").checked;
  return texts;
}

function setInputTexts(texts) {
  for (const s of scenarioInputs) if (texts[s.id] !== undefined) $(s.id).value = texts[s.id];
  if (texts.Z1_default !== undefined) $("Z1_default").checked = texts.Z1_default;
  $("Z1").disabled = $("Z1_default").checked;
  $("Z1-slider").disabled = $("Z1_default").checked;
}

// The scenario as the program would take it from a file, without PERIOD;
// errors: each field's message, by id.
function readScenario(orvika) {
  const scenario = {};
  const errors = {};
  for (const id of numberInputs) {
    if (id === "Z1" && $("Z1_default").checked) {
      scenario.Z1 = -999;
      continue;
    }
    const read = readField(orvika, id);
    if (read.error) errors[id] = read.error;
    else scenario[id] = read.value;
  }
  const [rv, nm] = $("style").value.split(" ").map(Number);
  scenario.F_RV = rv;
  scenario.F_NM = nm;
  scenario.F_VS = Number($("F_VS").value);
  return { scenario, errors };
}

// The range each slider spans is the range the model is meant for: a value
// outside it is still computed as the program computes it, with a warning.
// A view that works out the distances itself (the map) is warned of the others only.
function outsideRange(scenario, ownDistances) {
  const skipped = (id) => (id === "Z1" && scenario.Z1 === -999) || (ownDistances && id.startsWith("R_"));
  return numberInputs.filter((id) => !skipped(id)).flatMap((id) => {
    const { slider: [min, max], unit } = scenarioInputs.find((s) => s.id === id);
    const v = scenario[id];
    if (!(v < min || v > max)) return [];  // NaN is the record step's to name
    const u = unit ? ` ${unit}` : "";
    return [`${id} ${shown(v)}${u} is outside ${min} to ${max}${u}, the range the model is meant for: these are the program's results for it all the same.`];
  });
}

// Each field's message beside it and its invalid state; the sliders follow
// the values that read.
function showFieldState(scenario, errors) {
  for (const id of numberInputs) {
    const error = errors[id] || "";
    setAttribute($(id), "aria-invalid", error ? "true" : "false");
    setText($(`${id}-message`), error);
    const slider = $(`${id}-slider`);
    if (!error && document.activeElement !== slider && !(id === "Z1" && $("Z1_default").checked)) {
      setProperty(slider, "value", String(sliderPosition(scenarioInputs.find((s) => s.id === id), scenario[id])));
    }
  }
}

// Wires the sliders and arrow keys; `changed` runs after every edit, told
// {dragging} for a slider's step and {typing} for an arrow key's.
function wireFields(orvika, changed) {
  for (const id of numberInputs) {
    const entry = scenarioInputs.find((s) => s.id === id);
    const input = $(id);
    $(`${id}-slider`).addEventListener("input", (e) => {
      input.value = sliderText(entry, Number(e.target.value));
      changed({ dragging: true });
    });
    input.addEventListener("keydown", (e) => {
      if (e.key !== "ArrowUp" && e.key !== "ArrowDown") return;
      const read = readField(orvika, id);
      if (read.error) return;
      e.preventDefault();
      input.value = steppedText(entry, read.value, e.key === "ArrowUp" ? 1 : -1);
      changed({ typing: true });
    });
  }
  $("Z1_default").addEventListener("change", () => {
    $("Z1").disabled = $("Z1_default").checked;
    $("Z1-slider").disabled = $("Z1_default").checked;
  });
}
