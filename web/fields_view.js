// The fields view: one realization at a time of the ground-motion field
// around the Map view's rupture, at the chosen period, on a square grid of
// the Map view's reach. The seed field and the realization's number say
// which; Next draws the one after. Its Web Worker runs the second module's
// groundMotionField (the library's factorisation of the grid, kept while
// the grid, period and clustering stay, and its draw of that realization),
// so the page's field is the native one to the bit.
// body[data-fields] says "computing", "drawn", "refused" or "failed";
// #fields-status's data-milliseconds and data-draw-milliseconds, how long
// the worker and the drawing on this thread took; fieldsRequest holds the
// last request sent, as the worker got it.
"use strict";

let fieldsRequest = null;

// The canvas laid out as the map's is, at the width it is shown at (CSS
// px), so that its text keeps its size.
const fieldsBox = () => mapLayout($("fields-figure").clientWidth || mapBox.width);

function fieldsWorker() {
  const ready = createOrvikaViews();
  self.onmessage = async (e) => {
    const orvika = await ready;
    const started = performance.now();
    const field = orvika.groundMotionField(e.data.request);
    const buffers = Object.values(field).filter((v) => v && v.buffer).map((v) => v.buffer);
    postMessage({ id: e.data.id, field, milliseconds: performance.now() - started }, buffers);
  };
}

defineView("fields", {
  caption: "",
  setup(panel, ctx) {
    this.ctx = ctx;
    panel.innerHTML = '<fieldset class="map-fields"><legend>One realization of the field (the Map view\'s rupture and reach)</legend>' +
      '<div class="field"><label for="fd-seed">seed</label><input id="fd-seed" type="text" inputmode="numeric" value="1" aria-describedby="fd-seed-message">' +
      '<span id="fd-seed-message" class="field-message"></span></div>' +
      '<div class="field"><label for="fd-realization">realization</label><input id="fd-realization" type="text" inputmode="numeric" value="0" aria-describedby="fd-realization-message">' +
      '<span id="fd-realization-message" class="field-message"></span></div>' +
      '<div class="field"><button type="button" id="fd-next">Next</button></div>' +
      '<div class="field"><label for="fd-sites">sites on each side</label><select id="fd-sites">' +
      ["51", "101", "151"].map((n) => `<option value="${n}"${n === "101" ? " selected" : ""}>${n}</option>`).join("") + "</select></div>" +
      '<div class="field"><label for="fd-truncation">truncation (blank: none) <span class="unit">σ</span></label><input id="fd-truncation" type="text" value="" aria-describedby="fd-truncation-message">' +
      '<span id="fd-truncation-message" class="field-message"></span></div>' +
      '<div class="field check"><input id="fd-clustered" type="checkbox"><label for="fd-clustered">V_S30 clustered</label></div></fieldset>';
    const figure = document.createElement("div");
    figure.id = "fields-figure";
    figure.className = "view-figure";
    figure.innerHTML = '<canvas id="fields-canvas" role="img" aria-label="the field"></canvas>' +
      '<p id="fields-legend" class="map-legend"></p><p id="fields-status" class="map-status" role="status"></p>';
    $("plot").append(figure);
    for (const id of ["fd-seed", "fd-realization", "fd-truncation"]) $(id).addEventListener("input", () => ctx.changed({ typing: true }));
    for (const id of ["fd-sites", "fd-clustered"]) $(id).addEventListener("change", () => ctx.changed());
    $("fd-next").addEventListener("click", () => {
      const r = $("fd-realization").value.trim();
      if (/^\d+$/.test(r)) $("fd-realization").value = String(BigInt(r) + 1n);
      ctx.changed();
    });
    this.asked = 0;
  },
  state() {
    return [["seed", $("fd-seed").value], ["r", $("fd-realization").value], ["n", $("fd-sites").value],
      ["tr", $("fd-truncation").value], ["vc", $("fd-clustered").checked ? "1" : "0"]];
  },
  restore(params) {
    if (params.has("seed")) $("fd-seed").value = params.get("seed");
    if (params.has("r")) $("fd-realization").value = params.get("r");
    if (params.has("n")) $("fd-sites").value = params.get("n");
    if (params.has("tr")) $("fd-truncation").value = params.get("tr");
    if (params.has("vc")) $("fd-clustered").checked = params.get("vc") === "1";
  },
  chart(ctx) {
    this.request(ctx);
    return noChart();
  },

  // Every site of the realization: its place, median, Total_Sigma, epsilon
  // and PSA, each float as the shortest decimal of it.
  exportCsv() {
    const f = this.field;
    if (!f) return;
    const nx = f.east.length;
    const lines = [`east (km),north (km),median PSA (g),Total_Sigma,eta,epsilon,PSA (g),status`];
    for (let k = 0; k < f.PSA.length; ++k) {
      lines.push([String(f.east[k % nx]), String(f.north[Math.floor(k / nx)]), ...[f.median[k], f.Total_Sigma[k], f.eta, f.epsilon[k], f.PSA[k]].map(exactFloat),
        String(f.status[k])].join(","));
    }
    download(lines.join("\n") + "\n", `orvika-field-${f.seed}-${f.realization}.csv`, "text/csv");
  },

  read(ctx) {
    const whole = (id) => {
      const text = $(id).value.trim();
      const ok = /^\d+$/.test(text) && BigInt(text) < 2n ** 63n;
      setText($(`${id}-message`), ok ? "" : "a whole number from 0 to 2^63 - 1");
      setAttribute($(id), "aria-invalid", ok ? "false" : "true");
      if (!ok) throw new Error(`${id.slice(3)}: a whole number from 0 to 2^63 - 1`);
      return String(BigInt(text));
    };
    const s = ctx.scenario;
    if (!s) throw new Error("the scenario does not read: the field waits for it");
    const map = ["map-east", "map-north", "map-strike", "map-length", "map-width", "map-reach"].map((id) => ctx.orvika.readDecimal($(id).value));
    if (map.some((r) => r.error) || !(map[5].value > 0)) throw new Error("the Map view's rupture or reach does not read");
    let truncation = 0;
    if ($("fd-truncation").value.trim() !== "") {
      const read = ctx.orvika.readNumber($("fd-truncation").value);
      setText($("fd-truncation-message"), read.error || "");
      if (read.error) throw new Error(`truncation: ${read.error}`);
      truncation = read.value;
    }
    const count = Number($("fd-sites").value), reach = map[5].value;
    return {
      rupture: { east: map[0].value, north: map[1].value, strike: map[2].value, DIP: s.DIP, Z_TOR: s.Z_TOR, length: map[3].value, width: map[4].value },
      scenario: { PERIOD: ctx.options.period, M: s.M, F_RV: s.F_RV, F_NM: s.F_NM, F_VS: s.F_VS, Z1: s.Z1, V_S30: s.V_S30 },
      grid: { eastFrom: -reach, eastTo: reach, eastCount: count, northFrom: -reach, northTo: reach, northCount: count },
      vs30_clustered: $("fd-clustered").checked, seed: whole("fd-seed"), realization: whole("fd-realization"), truncation,
    };
  },

  request(ctx) {
    let request;
    try {
      request = this.read(ctx);
    } catch (e) {
      setText($("fields-status"), e.message.charAt(0).toUpperCase() + e.message.slice(1) + ".");
      document.body.dataset.fields = "refused";
      return;
    }
    const key = JSON.stringify(request);
    if (this.field && this.field.key === key) {
      if (fieldsBox().width !== this.field.width) this.draw();  // resized
      setText($("fields-status"), this.field.statusText);
      document.body.dataset.fields = "drawn";
      return;
    }
    if (this.pending && this.pending.key === key) return;
    if (!this.worker) {
      this.worker = new Worker(URL.createObjectURL(new Blob([viewsWorkerSource(fieldsWorker)], { type: "text/javascript" })));
      this.worker.onmessage = (e) => this.receive(e.data);
      this.worker.onerror = (e) => {
        setText($("fields-status"), `The field's worker failed: ${e.message || "no reason given"}.`);
        document.body.dataset.fields = "failed";
        this.worker = null;
        this.pending = null;
      };
    }
    this.asked += 1;
    this.pending = { id: this.asked, key, request };
    fieldsRequest = request;
    setText($("fields-status"), "Drawing the field…");
    document.body.dataset.fields = "computing";
    this.worker.postMessage({ id: this.asked, request });
  },

  receive(answer) {
    if (!this.pending || answer.id !== this.pending.id) return;
    const { key, request } = this.pending;
    this.pending = null;
    if (answer.field.error) {
      setText($("fields-status"), `Not drawn: ${answer.field.error}.`);
      document.body.dataset.fields = "refused";
      return;
    }
    this.field = { ...answer.field, key, request, seed: request.seed, realization: request.realization };
    this.field.statusText = `Realization ${request.realization} of seed ${request.seed}: ${answer.field.PSA.length.toLocaleString("en")} sites, ` +
      `η ${shown(answer.field.eta)}, in ${answer.milliseconds.toFixed(1)} ms (Web Worker)`;
    const started = performance.now();
    this.draw();
    setText($("fields-status"), this.field.statusText);
    setAttribute($("fields-status"), "data-milliseconds", answer.milliseconds.toFixed(2));
    setAttribute($("fields-status"), "data-draw-milliseconds", (performance.now() - started).toFixed(2));
    document.body.dataset.fields = "drawn";
  },

  // The cells coloured by PSA on a log scale, with the map view's frame,
  // rupture, axes and colour bar.
  draw() {
    const m = this.field;
    let low = Infinity, high = -Infinity;
    for (const v of m.PSA) if (v > 0 && Number.isFinite(v)) { low = Math.min(low, v); high = Math.max(high, v); }
    if (!(high >= low)) [low, high] = [0.001, 1];
    low = 10 ** Math.floor(Math.log10(low) + 1e-9);
    high = Math.max(low * 10, 10 ** Math.ceil(Math.log10(high) - 1e-9));
    const at = (v) => Math.log10(v / low) / Math.log10(high / low);
    const canvas = $("fields-canvas");
    const box = fieldsBox(), scale = window.devicePixelRatio || 1;
    m.width = box.width;
    canvas.width = Math.round(box.width * scale);
    canvas.height = Math.round(box.height * scale);
    canvas.style.width = `${box.width}px`;
    canvas.dataset.layout = `${box.width} ${box.height}`;
    const g = canvas.getContext("2d");
    g.setTransform(scale, 0, 0, scale, 0, 0);
    g.clearRect(0, 0, box.width, box.height);
    this.drawIn(g, box, m, low, high, at);
    const s = m.request.scenario;
    const what = `PSA at ${shown(s.PERIOD)} s, realization ${m.realization} of seed ${m.seed}`;
    $("fields-legend").textContent = `${what}; M ${shown(s.M)}, V_S30 ${shown(s.V_S30)} m/s; between-event η ${shown(m.eta)}.`;
    canvas.setAttribute("aria-label", `map of ${what}, ${shown(low)} to ${shown(high)} g`);
  },

  drawIn(g, box, m, low, high, at) {
    const frame = mapFrame(m, box);
    drawCells(g, frame, m.east, m.north, m.PSA, (v) => (v > 0 ? rampColour(at(v)) : [200, 200, 200]));
    drawRupture(g, frame, m.request.rupture);
    drawAxes(g, frame, box);
    drawBar(g, { low, high, scale: "log", at }, "PSA of this realization", "g", box);
  },
});
