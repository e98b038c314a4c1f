// The views that need the second WebAssembly module (orvika-views.js: the
// hazard, the fields and the conditional spectrum), registered here as tabs
// whose code and module load only when first opened, so the first view's
// transfer stays as it was.
//   lazyView(id, name, scripts, flags) registers the tab; the scripts, once
//     loaded, calls defineView(id, methods), which gives the tab its real
//     setup, chart and the rest (and restores the link's part kept so far).
//   viewsModule() -> a promise of the second module on this thread.
//   viewsWorkerSource(body) -> a worker's source with the module's factory
//     and `body` (a function) called in it.
"use strict";

const loadedScripts = new Map();
function loadScript(src) {
  if (!loadedScripts.has(src)) {
    loadedScripts.set(src, new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} did not load`));
      document.body.append(script);
    }));
  }
  return loadedScripts.get(src);
}

let viewsModulePromise = null;
function viewsModule() {
  if (!viewsModulePromise) viewsModulePromise = loadScript("orvika-views.js").then(() => createOrvikaViews());
  return viewsModulePromise;
}

function viewsWorkerSource(body) {
  return `"use strict";var _scriptDir=undefined;var createOrvikaViews=${createOrvikaViews.toString()};(${body.toString()})();`;
}

const lazyViews = {};
function lazyView(id, name, scripts, flags) {
  const view = {
    id, name, ...flags,
    caption: "Loading this view…",
    setup(panel, ctx) { this.panel = panel; this.ctx = ctx; },
    state() { return this.kept || []; },
    restore(params) { this.kept = [...params]; },
    scenarios: () => [],
    chart() {
      if (!this.loading) {
        this.loading = Promise.all([viewsModule(), scripts.reduce((p, s) => p.then(() => loadScript(s)), Promise.resolve())]).catch((e) => {
          this.panel.textContent = `This view cannot start: ${e.message}.`;
          document.body.dataset[id] = "failed";
        });
      }
      return { titles: { x: "", y: "" }, xScale: "linear", series: [], yValues: [], marks: [] };
    },
    readout: () => [],
    xText: () => "",
  };
  lazyViews[id] = view;
  registerView(view);
}

function defineView(id, methods) {
  const view = lazyViews[id];
  const kept = new URLSearchParams(view.kept || []);
  Object.assign(view, methods);
  view.setup(view.panel, view.ctx);
  view.restore(kept);
  view.ctx.changed();
}

lazyView("hazard", "Hazard", ["hazard_plots.js", "hazard_view.js"], { usesPeriod: false, noRatio: true, ownDrawing: true, ownDistances: true });
lazyView("fields", "Fields", ["fields_view.js"], { usesPeriod: true, noRatio: true, ownDrawing: true, ownDistances: true });

// The spectrum view's conditional spectrum, for the scenario as typed at a
// chosen T* and epsilon: exp(mean ln PSA(T)) with the band of one standard
// deviation either side, from the second module (loaded when first ticked).
// body[data-conditional] is "drawn" once a chart holds it.
(function conditionalSpectrum() {
  const spectrum = views.find((v) => v.id === "spectrum");
  const { setup, state, restore, chart } = spectrum;
  let module = null;
  Object.assign(spectrum, {
    setup(panel, ctx) {
      setup.call(this, panel, ctx);
      panel.innerHTML = '<span class="check"><input id="cs-on" type="checkbox"><label for="cs-on">conditional spectrum</label></span> ' +
        '<label for="cs-period">T*</label> <select id="cs-period">' + Array.from(ctx.periods).filter((p) => p > 0)
        .map((p) => `<option value="${exactFloat(p)}">${shown(p)} s</option>`).join("") + '</select> ' +
        '<label for="cs-epsilon">ε</label> <input id="cs-epsilon" class="short" type="text" value="1" aria-describedby="cs-message"><span id="cs-message" class="field-message"></span>';
      $("cs-period").value = "1";
      $("cs-on").addEventListener("change", () => {
        if ($("cs-on").checked && !module) viewsModule().then((m) => { module = m; ctx.changed(); });
        ctx.changed();
      });
      $("cs-period").addEventListener("change", () => ctx.changed());
      $("cs-epsilon").addEventListener("input", () => ctx.changed({ typing: true }));
    },
    state: () => [...state(), ...($("cs-on").checked ? [["cs", `${$("cs-period").value} ${$("cs-epsilon").value}`]] : [])],
    restore(params) {
      restore.call(this, params);
      const [T, e] = (params.get("cs") || "").split(" ");
      $("cs-on").checked = Boolean(T);
      if (T) { $("cs-period").value = T; $("cs-epsilon").value = e || "1"; }
      if (T && !module) viewsModule().then((m) => { module = m; this.ctx.changed(); });
    },
    chart(ctx, sets) {
      this.ctx = ctx;
      const out = chart.call(this, ctx, sets);
      const current = sets.find((s) => s.pinIndex === -1);
      const read = ctx.orvika.readNumber($("cs-epsilon").value);
      setText($("cs-message"), read.error || "");
      if (!$("cs-on").checked || !module || !current || read.error || ctx.ratio) return out;
      const periods = Float32Array.from(ctx.periods).filter((p) => p > 0);
      const record = Float32Array.from(recordFields, (k) => current.scenario[k]);
      const cs = module.conditionalSpectrum(record, periods, Math.fround(Number($("cs-period").value)), read.value);
      if (cs.error) { setText($("cs-message"), cs.error); return out; }
      const x = Array.from(periods, (p) => Number(exactFloat(p)));
      const points = x.map((t, i) => ({ x: t, y: Math.exp(cs.mean_ln_PSA[i]), low: Math.exp(cs.mean_ln_PSA[i] - cs.sd_ln_PSA[i]), high: Math.exp(cs.mean_ln_PSA[i] + cs.sd_ln_PSA[i]) }));
      out.series.push({ kind: "band", colour: "#e07b00", points }, { kind: "line", colour: "#e07b00", dash: "2 2", points });
      points.forEach((p) => out.yValues.push(p.low, p.high));
      this.conditional = { periods: x, ...cs };
      document.body.dataset.conditional = "drawn";
      return out;
    },
  });
})();
