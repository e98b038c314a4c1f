// Starts the page once the module is ready; without WebAssembly the form
// stays inert and the page says why.
"use strict";

function cannotRun(reason) {
  $("no-wasm").textContent = `The explorer cannot run here: ${reason}. The model runs only as WebAssembly, which this browser lacks or has turned off.`;
  $("no-wasm").hidden = false;
  document.body.dataset.ready = "failed";
}

buildFields($("scenario"));

if (typeof WebAssembly !== "object" || typeof createOrvika !== "function") {
  cannotRun(typeof createOrvika !== "function" ? "its module (orvika.js) did not load" : "no WebAssembly");
} else {
  createOrvika().then((orvika) => {
    explorer(orvika);
    fileReports(orvika);
    $("scenario").inert = false;
    document.body.dataset.ready = "true";
  }, (e) => cannotRun(`the module did not start (${e && e.message ? e.message : e})`));
}
