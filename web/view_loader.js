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
