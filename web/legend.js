// The plot's legend: each set's colour and the inputs in which the sets
// differ, the inputs they share once beside them, and a remove button on
// each pin's item.
//   legendTexts(sets) -> { own: [text per set], common: text or "" }
//   showLegend(sets, legend) writes the list #legend.
"use strict";

const styleNames = { "1 0": "reverse", "0 1": "normal", "0 0": "strike-slip" };

// The inputs a legend may name, with their units.
const legendInputs = [["M", ""], ["style", ""], ["DIP", "°"], ["Z_TOR", " km"], ["R_Rup", " km"], ["R_JB", " km"],
  ["R_x", " km"], ["V_S30", " m/s"], ["F_VS", ""], ["Z1", " m"]];

function inputWords(scenario) {
  const words = {};
  for (const [k, unit] of legendInputs) {
    if (k === "style") words[k] = styleNames[`${scenario.F_RV} ${scenario.F_NM}`];
    else if (k === "Z1") words[k] = scenario.Z1 <= -999 ? "Z1 default" : `Z1 ${shown(scenario.Z1)}${unit}`;
    else words[k] = `${k} ${shown(scenario[k])}${unit}`;
  }
  return words;
}

function legendTexts(sets) {
  const words = sets.map((s) => inputWords(s.scenario));
  const keys = legendInputs.map(([k]) => k);
  const differ = keys.filter((k) => words.some((w) => w[k] !== words[0][k]));
  const common = keys.filter((k) => !differ.includes(k)).map((k) => words[0][k]);
  const own = words.map((w) => (differ.length ? differ.map((k) => w[k]).join(", ") : sets.length > 1 ? "the same inputs" : common.join(", ")));
  return { own, common: sets.length > 1 && common.length ? common.join(", ") : "" };
}

// The items are made anew when the sets change; a changed input only
// rewrites their texts.
function showLegend(sets, legend) {
  const texts = sets.map((s, i) => `${s.name}: ${legend.own[i]}`);
  if (legend.common) texts.push(`all: ${legend.common}`);
  const shape = sets.map((s) => `${s.name} ${s.colour}`).join() + (legend.common ? "+" : "");
  const list = $("legend");
  if (list.dataset.shape !== shape) {
    const items = sets.map((s) => `<li><span class="swatch" style="background:${s.colour}"></span><span class="text"></span>` +
      (s.pinIndex >= 0 ? ` <button type="button" class="remove" data-pin="${s.pinIndex}" aria-label="Remove ${s.name}">×</button>` : "") + "</li>");
    if (legend.common) items.push('<li class="common"><span class="text"></span></li>');
    list.innerHTML = items.join("");
    list.dataset.shape = shape;
  }
  list.querySelectorAll(".text").forEach((span, i) => setText(span, texts[i]));
}
