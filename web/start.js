// Starts the page once the module is ready; without WebAssembly the form
// stays inert and the page says why.
"use strict";

function cannotRun(reason) {
  $("no-wasm").textContent = `The explorer cannot run here: ${reason}. The model runs only as WebAssembly, which this browser lacks or has turned off.`;
  $("no-wasm").hidden = false;
  document.body.dataset.ready = "failed";
}

buildFields($("scenario"));

// On a phone the plot stands over the top of the form: its height, kept in
// --view-height, is the page's scroll padding, so that a field given the
// focus is scrolled out from under the plot rather than left behind it.
new ResizeObserver(([entry]) => document.documentElement.style.setProperty("--view-height",
  `${Math.ceil(entry.borderBoxSize[0].blockSize)}px`)).observe($("view"));

// From disk the module with the WebAssembly inside it; served, the module
// beside its .wasm, which travels smaller.
function start() {
  if (typeof WebAssembly !== "object") return cannotRun("no WebAssembly");
  if (typeof createOrvika !== "function") return cannotRun("its module did not load");
  createOrvika().then((orvika) => {
    explorer(orvika);
    fileReports(orvika);
    $("scenario").inert = false;
    document.body.dataset.ready = "true";
  }, (e) => cannotRun(`the module did not start (${e && e.message ? e.message : e})`));
}

if (typeof WebAssembly !== "object") {
  cannotRun("no WebAssembly");
} else {
  const script = document.createElement("script");
  script.src = location.protocol === "file:" ? "orvika.js" : "orvika-http.js";
  script.onload = start;
  script.onerror = () => cannotRun(`its module (${script.getAttribute("src")}) did not load`);
  document.body.append(script);
}
