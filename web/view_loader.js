// The views that draw their own figures (the map; and, with the second
// WebAssembly module orvika-views.js, the hazard, the fields and the
// conditional spectrum), registered here as tabs whose code (and module)
// load only when first opened, so the first view's transfer stays small. The module runs only in Web Workers: this
// thread loads its script, for the factory's source, and never starts it.
//   lazyView(id, name, scripts, flags) registers the tab; the scripts, loaded
//     in their order, call defineView(id, methods), which gives the tab its real
//     setup, chart and the rest (and restores the link's part kept so far);
//     scenarios, readout and xText stay the empty ones here.
//   viewsScript() -> a promise that the module's factory is defined.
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

const viewsScript = () => loadScript("orvika-views.js");

let viewsFactorySource = null;
function viewsWorkerSource(body) {
  if (!viewsFactorySource) viewsFactorySource = `"use strict";var _scriptDir=undefined;var createOrvikaViews=${createOrvikaViews.toString()};`;
  return `${viewsFactorySource}(${body.toString()})();`;
}

// What an own-drawing view gives the page's chart: nothing to draw.
const noChart = () => ({ titles: { x: "", y: "" }, xScale: "linear", series: [], yValues: [], marks: [] });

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
        this.loading = scripts.reduce((p, s) => p.then(() => loadScript(s)), Promise.resolve()).catch((e) => {
          this.panel.textContent = `This view cannot start: ${e.message}.`;
          document.body.dataset[id] = "failed";
        });
      }
      return noChart();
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

// The map needs only the first module; the hazard and the fields the second,
// and the map's rupture fields, which they share.
lazyView("map", "Map", ["map_canvas.js", "map_view.js"], { usesPeriod: true, noRatio: true, ownDrawing: true, ownDistances: true });
lazyView("hazard", "Hazard", ["orvika-views.js", "map_canvas.js", "map_view.js", "hazard_plots.js", "hazard_view.js"], { usesPeriod: false, noRatio: true, ownDrawing: true, ownDistances: true });
lazyView("fields", "Fields", ["orvika-views.js", "map_canvas.js", "map_view.js", "fields_view.js"], { usesPeriod: true, noRatio: true, ownDrawing: true, ownDistances: true });

// The spectrum view's conditional spectrum, for the scenario as typed at a
// chosen T* and epsilon: exp(mean ln PSA(T)) with the band of one standard
// deviation either side, worked out in a Web Worker by the second module
// (loaded when first ticked); the chart draws it once the answer for what
// it shows has come. body[data-conditional] is "computing" while one is
// asked for, "drawn" once a chart holds it.
function conditionalWorker() {
  const ready = createOrvikaViews();
  self.onmessage = async (e) => {
    const orvika = await ready;
    const { record, periods, T, epsilon } = e.data.request;
    postMessage({ key: e.data.key, cs: orvika.conditionalSpectrum(record, periods, T, epsilon) });
  };
}

(function conditionalSpectrum() {
  const spectrum = views.find((v) => v.id === "spectrum");
  const { setup, state, restore, chart } = spectrum;
  let worker = null, asked = null, answer = null;
  function ask(ctx, key, request) {
    if (asked === key) return;
    asked = key;
    document.body.dataset.conditional = "computing";
    viewsScript().then(() => {
      if (!worker) {
        worker = new Worker(URL.createObjectURL(new Blob([viewsWorkerSource(conditionalWorker)], { type: "text/javascript" })));
        worker.onmessage = (e) => {
          if (e.data.key !== asked) return;  // a newer one is on its way
          answer = e.data;
          ctx.changed();
        };
      }
      worker.postMessage({ key, request });
    }, (e) => setText($("cs-message"), `not drawn: ${e.message}`));
  }
  Object.assign(spectrum, {
    setup(panel, ctx) {
      setup.call(this, panel, ctx);
      panel.innerHTML = '<span class="check"><input id="cs-on" type="checkbox"><label for="cs-on">conditional spectrum</label></span> ' +
        '<label for="cs-period">T*</label> <select id="cs-period">' + Array.from(ctx.periods).filter((p) => p > 0)
        .map((p) => `<option value="${exactFloat(p)}">${shown(p)} s</option>`).join("") + '</select> ' +
        '<label for="cs-epsilon">ε</label> <input id="cs-epsilon" class="short" type="text" value="1" aria-describedby="cs-message"><span id="cs-message" class="field-message"></span>';
      $("cs-period").value = "1";
      $("cs-on").addEventListener("change", () => ctx.changed());
      $("cs-period").addEventListener("change", () => ctx.changed());
      $("cs-epsilon").addEventListener("input", () => ctx.changed({ typing: true }));
    },
    state: () => [...state(), ...($("cs-on").checked ? [["cs", `${$("cs-period").value} ${$("cs-epsilon").value}`]] : [])],
    restore(params) {
      restore.call(this, params);
      const [T, e] = (params.get("cs") || "").split(" ");
      $("cs-on").checked = Boolean(T);
      if (T) { $("cs-period").value = T; $("cs-epsilon").value = e || "1"; }
    },
    chart(ctx, sets) {
      this.ctx = ctx;
      const out = chart.call(this, ctx, sets);
      const current = sets.find((s) => s.pinIndex === -1);
      const read = ctx.orvika.readNumber($("cs-epsilon").value);
      setText($("cs-message"), read.error || "");
      if (!$("cs-on").checked || !current || read.error || ctx.ratio) return out;
      const periods = Float32Array.from(ctx.periods).filter((p) => p > 0);
      const request = { record: Float32Array.from(recordFields, (k) => current.scenario[k]), periods, T: Math.fround(Number($("cs-period").value)), epsilon: read.value };
      const key = JSON.stringify([Array.from(request.record), request.T, request.epsilon]);
      if (!answer || answer.key !== key) {
        ask(ctx, key, request);
        return out;
      }
      const { cs } = answer;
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
