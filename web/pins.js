// The pins: up to eight scenarios kept beside the one typed, each drawn in
// its own colour, as its fields were typed.
//   wirePins(app) wires #pin, #unpin and the legend's remove buttons; each
//   edits app.pins and calls app.update().
//   makePin(texts, scenario, pins) -> a pin in the first colour free.
//   pinText(texts) / pinTexts(text): a pin in a link and back (null where
//   the text is not one).
// app.refusal(scenario) is the checks' words for a scenario they refuse.
"use strict";

const maxPins = 8;
const pinColours = ["#c2410c", "#15803d", "#7e22ce", "#a16207", "#0e7490", "#be185d", "#4d7c0f", "#57534e"];
const pinSeparator = "~";

function makePin(texts, scenario, pins) {
  const used = new Set(pins.map((p) => p.colour));
  return { texts, scenario, colour: pinColours.find((c) => !used.has(c)) };
}

function pinText(texts) {
  return [...scenarioInputs.map((s) => texts[s.id]), texts.Z1_default ? "d" : "v"].join(pinSeparator);
}

function pinTexts(text) {
  const parts = text.split(pinSeparator);
  if (parts.length !== scenarioInputs.length + 1) return null;
  const texts = {};
  scenarioInputs.forEach((s, i) => { texts[s.id] = parts[i]; });
  texts.Z1_default = parts[scenarioInputs.length] === "d";
  return texts;
}

function wirePins(app) {
  $("pin").addEventListener("click", () => {
    const { scenario, errors } = readScenario(app.orvika);
    if (Object.keys(errors).length || app.refusal(scenario) || app.pins.length >= maxPins) return;
    app.pins.push(makePin(inputTexts(), scenario, app.pins));
    $("unpin").disabled = false;
    app.update();
  });
  $("unpin").addEventListener("click", () => {
    app.pins = [];
    $("unpin").disabled = true;
    $("pin").focus();
    app.update();
  });
  $("legend").addEventListener("click", (e) => {
    const button = e.target.closest("button.remove");
    if (!button) return;
    const i = Number(button.dataset.pin);
    app.pins.splice(i, 1);
    if (app.options.ratio === i) $("ratio").value = "-1";
    else if (app.options.ratio > i) $("ratio").value = String(app.options.ratio - 1);
    $("ratio").dataset.choices = "";
    $("unpin").disabled = app.pins.length === 0;
    app.update();
    $("pin").focus();
  });
}
