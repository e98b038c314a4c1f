// The map view: a rupture and a grid of sites around it, coloured by the
// chosen quantity at the chosen period. The scenario's own fields give M,
// the fault style, DIP, Z_TOR, V_S30, F_VS and Z1; the view's fields give the
// rupture's place, strike and size and the grid. Each map is computed in a
// Web Worker by the library's own ground_motion_grid, so the page's values
// are the native map's. A click on a site puts its three distances into the
// scenario's fields and opens the spectrum view.
"use strict";

// The worker's own code, run from a blob that holds the module's factory
// too (a page opened from disk cannot load a worker by URL). It keeps one
// module for its life and answers each map with the time it took.
function mapWorker() {
  const ready = createOrvika();
  self.onmessage = async (e) => {
    const orvika = await ready;
    const { id, rupture, scenario, grid } = e.data;
    const problem = orvika.ruptureProblem(rupture);
    if (problem) {
      postMessage({ id, problem });
      return;
    }
    const started = performance.now();
    const map = orvika.groundMotionMap(rupture, scenario, grid);
    const milliseconds = performance.now() - started;
    const buffers = Object.values(map).filter((v) => v && v.buffer).map((v) => v.buffer);
    postMessage({ id, map, milliseconds }, buffers);
  };
}

const mapFields = [
  { id: "map-east", key: "me", name: "east", what: "first end of the top edge, east", unit: "km", value: "-20", slider: [-100, 100, 1] },
  { id: "map-north", key: "mn", name: "north", what: "first end of the top edge, north", unit: "km", value: "-25", slider: [-100, 100, 1] },
  { id: "map-strike", key: "ms", name: "strike", what: "clockwise from north, the hanging wall on its right", unit: "degrees", value: "35", slider: [0, 360, 1] },
  { id: "map-length", key: "ml", name: "length", what: "along the strike", unit: "km", value: "60", slider: [0, 300, 1] },
  { id: "map-width", key: "mw", name: "width", what: "down the dip", unit: "km", value: "25", slider: [0, 100, 1] },
  { id: "map-reach", key: "mr", name: "reach", what: "the map from -reach to +reach, east and north", unit: "km", value: "100", slider: [10, 500, 10] },
];

// What the map can show: [value, text, unit, scale].
const mapQuantities = [
  ["PSA", "median PSA at the site", "g", "log"],
  ["PSA_Ref", "median PSA on reference rock", "g", "log"],
  ["quantile", "PSA at the percentile p (the p field)", "g", "log"],
  ["exceedance", "P(PSA > level) (the level field)", "", "linear"],
  ["Total_Sigma", "total standard deviation of ln PSA", "", "linear"],
  ["R_Rup", "R_Rup, distance to the rupture", "km", "linear"],
  ["R_JB", "R_JB, distance to its surface projection", "km", "linear"],
  ["R_x", "R_x, across the strike", "km", "linear"],
];

defineView("map", {
  caption: "",
  setup(panel, ctx) {
    const field = (f) => `<div class="field"><label for="${f.id}"><var>${f.name}</var> ${f.what} <span class="unit">${f.unit}</span></label>` +
      `<input id="${f.id}" type="text" inputmode="decimal" spellcheck="false" autocomplete="off" value="${f.value}" aria-describedby="${f.id}-message">` +
      `<input id="${f.id}-slider" class="slider" type="range" min="${f.slider[0]}" max="${f.slider[1]}" step="${f.slider[2]}" tabindex="-1" aria-label="${f.name} (${f.unit}) slider">` +
      `<span id="${f.id}-message" class="field-message"></span></div>`;
    const figure = document.createElement("div");
    figure.id = "map-figure";
    $("plot").append(figure);
    panel.innerHTML = `<fieldset class="map-fields"><legend>Rupture and map</legend>${mapFields.map(field).join("")}` +
      '<div class="field"><label for="map-sites">sites on each side</label><select id="map-sites">' +
      ["51", "101", "201", "301"].map((n) => `<option value="${n}"${n === "201" ? " selected" : ""}>${n}</option>`).join("") + "</select></div>" +
      '<div class="field"><label for="map-quantity">colour by</label><select id="map-quantity">' +
      mapQuantities.map(([v, t]) => `<option value="${v}">${t}</option>`).join("") + "</select></div></fieldset>";
    figure.innerHTML = '<div class="map-area"><canvas id="map-canvas" tabindex="0" role="img" aria-label="the map"></canvas>' +
      '</div>' +
      '<p id="map-legend" class="map-legend"></p><div id="map-readout" class="readout map-readout" role="status"></div>' +
      '<p id="map-status" class="map-status" role="status"></p>';
    this.ctx = ctx;
    this.worker = null;
    this.asked = 0;
    this.map = null;
    for (const f of mapFields) {
      const text = $(f.id), slider = $(`${f.id}-slider`);
      slider.value = text.value;
      text.addEventListener("input", () => {
        const read = ctx.orvika.readNumber(text.value);
        if (!read.error) slider.value = String(read.value);
        ctx.changed({ typing: true });
      });
      slider.addEventListener("input", () => {
        text.value = slider.value;
        ctx.changed({ dragging: true });
      });
    }
    for (const id of ["map-sites", "map-quantity"]) $(id).addEventListener("change", () => ctx.changed());
    const canvas = $("map-canvas");
    canvas.addEventListener("pointermove", (e) => this.showSite(this.siteAt(e)));
    canvas.addEventListener("pointerleave", () => this.showSite(this.cursor));
    this.showSite(-1);
    canvas.addEventListener("click", (e) => this.open(this.siteAt(e)));
    // From the keyboard: the arrows walk a cursor over the sites (a tenth of
    // the map with Shift), Enter opens the site's spectrum, Escape leaves.
    canvas.addEventListener("keydown", (e) => {
      if (!this.map) return;
      const nx = this.map.east.length, ny = this.map.north.length;
      const step = e.shiftKey ? Math.max(1, Math.round(nx / 10)) : 1;
      const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
      if (e.key === "Enter" && this.cursor >= 0) return this.open(this.cursor);
      if (e.key === "Escape") { this.cursor = -1; this.draw(); return this.showSite(-1); }
      if (!(e.key in moves)) return;
      e.preventDefault();
      const at = this.cursor >= 0 ? this.cursor : Math.floor(ny / 2) * nx + Math.floor(nx / 2);
      const i = Math.min(nx - 1, Math.max(0, (at % nx) + moves[e.key][0]));
      const j = Math.min(ny - 1, Math.max(0, Math.floor(at / nx) + moves[e.key][1]));
      this.cursor = j * nx + i;
      this.draw();
      this.showSite(this.cursor);
    });
    canvas.addEventListener("blur", () => { if (this.cursor >= 0) { this.cursor = -1; this.draw(); } });
    this.cursor = -1;
  },
  state() {
    return mapFields.map((f) => [f.key, $(f.id).value]).concat([["mq", $("map-quantity").value], ["mc", $("map-sites").value]]);
  },
  restore(params) {
    for (const f of mapFields) if (params.has(f.key)) $(f.id).value = params.get(f.key);
    if (params.has("mq")) $("map-quantity").value = params.get("mq");
    if (params.has("mc")) $("map-sites").value = params.get("mc");
    for (const f of mapFields) {
      const read = this.ctx.orvika.readNumber($(f.id).value);
      if (!read.error) $(`${f.id}-slider`).value = String(read.value);
    }
  },
  scenarios: () => [],
  chart(ctx) {
    this.request(ctx);
    return { titles: { x: "", y: "" }, xScale: "linear", series: [], yValues: [], marks: [] };
  },
  readout: () => [],
  xText: () => "",

  // Every site of the map drawn: its place, distances, results, the value
  // coloured (where it is not one of those) and its status, each float as
  // the shortest decimal of it; then the period, the scenario and the
  // rupture the map was made for, the same on every row.
  exportCsv() {
    const m = this.map;
    if (!m) return;
    const values = this.values();
    const nx = m.east.length;
    const extra = m.quantity === "quantile" ? [`PSA_p${shown(m.p)} (g)`] : m.quantity === "exceedance" ? ["level (g)", "P_exceed"] : [];
    const own = m.quantity === "exceedance" ? (k) => [exactFloat(m.level), exactFloat(values[k])] : extra.length ? (k) => [exactFloat(values[k])] : () => [];
    const s = m.scenario, r = m.rupture;
    const fixed = [m.period, s.M, s.F_RV, s.F_NM, s.V_S30, s.F_VS].map(exactFloat)
      .concat([s.Z1 <= -999 ? "default" : exactFloat(s.Z1)], [r.east, r.north, r.strike, r.length, r.width].map(String), [r.DIP, r.Z_TOR].map(exactFloat)).join(",");
    const lines = [["east (km)", "north (km)", "R_Rup (km)", "R_JB (km)", "R_x (km)", "PSA_Ref (g)", "PSA (g)", "Total_Sigma (ln)", ...extra, "status",
      "PERIOD (s)", "M", "F_RV", "F_NM", "V_S30 (m/s)", "F_VS", "Z1 (m)", "rupture east (km)", "rupture north (km)", "strike (deg)",
      "length (km)", "width (km)", "DIP (deg)", "Z_TOR (km)"].join(",")];
    for (let k = 0; k < values.length; ++k) {
      const floats = [m.R_Rup[k], m.R_JB[k], m.R_x[k], m.PSA_Ref[k], m.PSA[k], m.Total_Sigma[k]].map(exactFloat);
      lines.push([String(m.east[k % nx]), String(m.north[Math.floor(k / nx)]), ...floats, ...own(k), String(m.status[k]), fixed].join(","));
    }
    download(lines.join("\n") + "\n", "orvika-map.csv", "text/csv");
  },

  // The map's picture as drawn, with its legend and the rupture's place
  // under it: as an SVG (the canvas an image in it) and a PNG at twice the
  // size.
  notes() {
    const m = this.map, r = m.rupture;
    return [{ text: "orvika, Map view" }, { text: m.legendText },
      { text: `rupture: top edge from east ${shown(r.east)} km, north ${shown(r.north)} km, strike ${shown(r.strike)}°, length ${shown(r.length)} km, ` +
        `width ${shown(r.width)} km; red line: its top edge (trace), dashed: its surface projection` }];
  },
  exportSvg() {
    if (!this.map) return;
    const { width, height } = mapBox;
    const notes = figureNotes(this.notes(), width, height + 18);
    const total = height + notes.height;
    const png = $("map-canvas").toDataURL("image/png");
    download(`<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${total}" viewBox="0 0 ${width} ${total}">` +
      `<style>.note{font:13px system-ui,sans-serif;fill:#1a1a1a}</style><rect width="100%" height="100%" fill="#fff"/>` +
      `<image class="map" href="${png}" width="${width}" height="${height}"/><g class="notes">${notes.svg}</g></svg>`, "orvika-map.svg", "image/svg+xml");
  },
  exportPng() {
    if (!this.map) return;
    const { width, height } = mapBox;
    const lines = this.notes().flatMap((l) => wrapNote(l.text, width).map((t, i) => ({ t, gap: i === 0 })));
    const total = height + 18 + lines.length * 17 + 10;
    const canvas = document.createElement("canvas");
    canvas.width = width * 2;
    canvas.height = total * 2;
    const g = canvas.getContext("2d");
    g.scale(2, 2);
    g.fillStyle = "#fff";
    g.fillRect(0, 0, width, total);
    g.drawImage($("map-canvas"), 0, 0, width, height);
    g.fillStyle = "#1a1a1a";
    g.font = "13px system-ui, sans-serif";
    lines.forEach((l, i) => g.fillText(l.t, 28, height + 18 + i * 17));
    canvas.toBlob((blob) => download(blob, "orvika-map.png"), "image/png");
  },

  // The fields as read, or the first one that does not read.
  fields() {
    const values = {};
    for (const f of mapFields) {
      const read = this.ctx.orvika.readNumber($(f.id).value);
      $(f.id).setAttribute("aria-invalid", read.error ? "true" : "false");
      $(`${f.id}-message`).textContent = read.error || "";
      if (read.error) return { error: `${f.name}: ${read.error}` };
      values[f.name] = read.value;
    }
    if (!(values.reach > 0)) return { error: "reach: the map needs a reach above 0 km" };
    return { values };
  },

  request(ctx) {
    const scenario = ctx.scenario;
    const read = this.fields();
    if (!scenario || read.error) {
      $("map-status").textContent = read.error || "The scenario does not read: the map waits for it.";
      return;
    }
    const v = read.values;
    const rupture = { east: v.east, north: v.north, strike: v.strike, DIP: scenario.DIP, Z_TOR: scenario.Z_TOR, length: v.length, width: v.width };
    const count = Number($("map-sites").value);
    const grid = { eastFrom: -v.reach, eastTo: v.reach, eastCount: count, northFrom: -v.reach, northTo: v.reach, northCount: count };
    const quantity = $("map-quantity").value;
    const p = ctx.options.p > 0 && ctx.options.p < 100 ? ctx.options.p : 84;
    const level = ctx.options.level > 0 ? ctx.options.level : Math.fround(0.2);
    const asked = { PERIOD: ctx.options.period, M: scenario.M, F_RV: scenario.F_RV, F_NM: scenario.F_NM, F_VS: scenario.F_VS, Z1: scenario.Z1, V_S30: scenario.V_S30 };
    if (quantity === "quantile") asked.quantile = p / 100;
    if (quantity === "exceedance") asked.level = level;
    const key = JSON.stringify([rupture, asked, grid, quantity]);
    if (this.map && this.map.key === key) {
      // The map drawn is the one asked for (a field put back as it was).
      this.pending = null;
      $("map-status").textContent = this.map.statusText;
      document.body.dataset.map = "drawn";
      return;
    }
    if (!this.worker) {
      const source = URL.createObjectURL(new Blob([
        `${moduleForWorkers()}(${mapWorker.toString()})();`,
      ], { type: "text/javascript" }));
      this.worker = new Worker(source);
      this.worker.onmessage = (e) => this.receive(e.data);
      this.worker.onerror = (e) => {
        $("map-status").textContent = `The map's worker failed: ${e.message || "no reason given"}.`;
        document.body.dataset.map = "failed";
        this.worker = null;
        this.pending = null;
      };
    }
    this.asked += 1;
    // The map keeps the scenario it was made for: its legend and read-out
    // describe it, whatever the fields hold when it arrives.
    this.pending = { id: this.asked, key, rupture, quantity, p, level, period: ctx.options.period, scenario: { ...scenario } };
    $("map-status").textContent = "Computing the map…";
    document.body.dataset.map = "computing";
    this.worker.postMessage({ id: this.asked, rupture, scenario: asked, grid });
  },

  receive(answer) {
    if (!this.pending || answer.id !== this.pending.id) return;  // a newer map is on its way
    const asked = this.pending;
    this.pending = null;
    if (answer.problem) {
      $("map-status").textContent = `Not a rupture: ${answer.problem}.`;
      document.body.dataset.map = "refused";
      return;
    }
    this.map = { ...asked, ...answer.map, milliseconds: answer.milliseconds };
    if (this.cursor >= this.map.R_Rup.length) this.cursor = -1;
    this.draw();
    // The site read out (by the keyboard's cursor or the pointer) is read
    // again from the new map.
    this.showSite(this.cursor >= 0 ? this.cursor : this.shownSite);
    const sites = this.map.east.length * this.map.north.length;
    this.map.statusText = `${sites.toLocaleString("en")} sites in ${answer.milliseconds.toFixed(1)} ms (Web Worker)` +
      (answer.map.message ? `; where the program would not take a site: ${answer.map.message}` : "");
    $("map-status").textContent = this.map.statusText;
    $("map-status").dataset.milliseconds = String(answer.milliseconds);
    document.body.dataset.map = "drawn";
  },

  values() {
    const m = this.map;
    return m.quantity === "quantile" ? m.quantile : m.quantity === "exceedance" ? m.exceedance : m[m.quantity];
  },

  draw() {
    drawMap(this.map, this.values(), this.cursor, this.map.scenario);
  },

  siteAt(e) {
    return this.map ? mapSiteAt(this.map, $("map-canvas").getBoundingClientRect(), e) : -1;
  },

  showSite(k) {
    this.shownSite = k;
    if (k < 0 || !this.map || k >= this.map.R_Rup.length) {
      $("map-readout").textContent = "Point at a site, or use the arrow keys on the map, to read it; click it or press Enter to open its spectrum.";
      return;
    }
    const m = this.map, nx = m.east.length;
    const v = this.values()[k];
    const [, text, unit] = mapQuantities.find(([q]) => q === m.quantity);
    $("map-readout").innerHTML = [
      `east ${shown(m.east[k % nx])} km, north ${shown(m.north[Math.floor(k / nx)])} km`,
      `R_Rup ${shown(m.R_Rup[k])} km, R_JB ${shown(m.R_JB[k])} km, R_x ${shown(m.R_x[k])} km`,
      m.status[k] === 0 ? `PSA ${shown(m.PSA[k])} g, PSA_Ref ${shown(m.PSA_Ref[k])} g, Total_Sigma ${shown(m.Total_Sigma[k])}` : "the program would not take this site",
      `${text}: ${shown(v)}${unit ? " " + unit : ""}`,
      "click: this site's spectrum",
    ].map((l) => `<div>${escapeHtml(l)}</div>`).join("");
  },

  open(k) {
    if (k < 0) return;
    const m = this.map;
    for (const [id, a] of [["R_Rup", m.R_Rup], ["R_JB", m.R_JB], ["R_x", m.R_x]]) {
      // The field's text must read back as the map's float through the
      // program's reader, which the shortest decimal may miss by a hair.
      const short = exactFloat(a[k]);
      const read = this.ctx.orvika.readNumber(short);
      $(id).value = !read.error && read.value === a[k] ? short : String(Number(a[k].toPrecision(9)));
      $(id).dispatchEvent(new Event("input", { bubbles: true }));
    }
    $("view-spectrum").click();
  },
});
