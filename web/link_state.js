// The page's state in the URL's fragment, so that a link reopens the page
// as it stands: the fields as typed, the pins, the view and its own fields,
// and the plot options.
//   linkState(app) -> { save(how), restore(hash) } and wires #copy-link.
//   save(how) after every change: a discrete one (a choice, a tick, a
//   button, an arrow key) is written at once; typing or a slider's drag
//   (how.typing, how.dragging) once it pauses, the next edit putting the
//   write off again. A write pending when the page is hidden or left, or
//   when the link is copied, is made first.
//   restore(hash) puts back what a link holds (app.update() draws it);
//   start() -> the link to restore when the page opens: the URL's, or the
//   write a reload was too quick for.
// body[data-link] is "pending" while a write waits and "written" once the
// URL holds the page as it stands.
"use strict";

// The browser takes milliseconds to replace a URL (and throttles a page
// that replaces it hundreds of times), too long for every step of a slider.
const linkPause = 250;
const keptKey = "orvika-link";

function stateText(app) {
  const { options } = app;
  const p = new URLSearchParams();
  const texts = inputTexts();
  for (const s of scenarioInputs) p.set(s.id, texts[s.id]);
  p.set("Z1d", texts.Z1_default ? "1" : "0");
  p.set("view", options.view);
  p.set("y", options.yScale);
  p.set("band", options.band ? "1" : "0");
  p.set("pct", options.percentiles);
  p.set("p", $("p").value);
  p.set("level", $("level").value);
  p.set("T", $("period").value);
  if (options.ratio >= 0) p.set("ratio", String(options.ratio));
  if (options.hold) p.set("hold", "1");
  for (const v of views) for (const [k, t] of v.state()) p.set(`${v.id}.${k}`, t);
  for (const pin of app.pins) p.append("pin", pinText(pin.texts));
  return p.toString();
}

function linkState(app) {
  let saved = "";
  let timer = 0;
  const signal = (word) => { if (document.body.dataset.link !== word) document.body.dataset.link = word; };

  function write() {
    clearTimeout(timer);
    timer = 0;
    const text = stateText(app);
    if (text !== saved) {
      saved = text;
      history.replaceState(null, "", `#${text}`);
    }
    signal("written");
  }

  function save(how = {}) {
    if (!(how.typing || how.dragging)) return write();
    clearTimeout(timer);
    timer = setTimeout(write, linkPause);
    signal("pending");
  }

  function restore(hash) {
    const p = new URLSearchParams(hash.replace(/^#/, ""));
    if ([...p.keys()].length === 0) return;
    const texts = {};
    for (const s of scenarioInputs) if (p.has(s.id)) texts[s.id] = p.get(s.id);
    if (p.has("Z1d")) texts.Z1_default = p.get("Z1d") === "1";
    setInputTexts(texts);
    if (views.some((v) => v.id === p.get("view"))) app.options.view = p.get("view");
    const set = (id, key) => { if (p.has(key)) $(id).value = p.get(key); };
    set("y-scale", "y"); set("percentiles", "pct"); set("p", "p"); set("level", "level"); set("period", "T");
    if (p.has("band")) $("band").checked = p.get("band") === "1";
    $("hold").checked = p.get("hold") === "1";
    for (const v of views) {
      const own = new URLSearchParams();
      for (const [k, t] of p) if (k.startsWith(`${v.id}.`)) own.set(k.slice(v.id.length + 1), t);
      v.restore(own);
    }
    // Each pin is read as it was typed, through the fields.
    app.pins = [];
    const current = inputTexts();
    for (const text of p.getAll("pin").slice(0, maxPins)) {
      const pinned = pinTexts(text);
      if (!pinned) continue;
      setInputTexts(pinned);
      const { scenario, errors } = readScenario(app.orvika);
      if (Object.keys(errors).length === 0 && !app.refusal(scenario)) app.pins.push(makePin(pinned, scenario, app.pins));
    }
    setInputTexts(current);
    $("unpin").disabled = app.pins.length === 0;
    app.syncRatioChoices();
    if (p.has("ratio")) $("ratio").value = p.get("ratio");
    app.held = null;
  }

  // A reload reloads the URL as it was when it was asked for, before the
  // page hears it is going: the write made then is kept for this tab too,
  // with the link it follows, and taken back by start() where the page
  // comes back on that very link.
  function flush() {
    if (!timer) return;
    const from = saved;
    write();
    try {
      sessionStorage.setItem(keptKey, JSON.stringify({ from, to: saved }));
    } catch {
      // No storage for this page: the URL alone keeps the state.
    }
  }

  // The link to put back when the page starts.
  function start() {
    let kept = null;
    try {
      kept = JSON.parse(sessionStorage.getItem(keptKey));
      sessionStorage.removeItem(keptKey);
    } catch {
      kept = null;
    }
    const now = location.hash.replace(/^#/, "");
    if (!kept || kept.from !== now || typeof kept.to !== "string") return now;
    history.replaceState(null, "", `#${kept.to}`);
    return kept.to;
  }

  window.addEventListener("pagehide", flush);
  document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") flush(); });
  window.addEventListener("hashchange", () => {
    if (location.hash.slice(1) === saved) return;
    restore(location.hash);
    app.update();
  });
  $("copy-link").addEventListener("click", () => {
    write();
    const done = (text) => { $("link-note").textContent = text; };
    const failed = () => done("The address bar holds the link; copy it from there.");
    if (!navigator.clipboard) return failed();
    navigator.clipboard.writeText(location.href).then(() => done("The link is copied."), failed);
  });

  return { save, restore, start };
}
