// The map view: a rupture and a grid of sites around it (or the sites of a
// sites file), coloured by the chosen quantity at the chosen period, with
// contour lines. The scenario's own fields give M, the fault style, DIP,
// Z_TOR, V_S30, F_VS and Z1; the view's fields give the rupture's place (east
// and north in km, or lon and lat in degrees), strike and size and the grid.
// The view's fields read as the doubles nearest their decimals (readDecimal),
// as orvika-sites and the Python package read a rupture, so that a typed
// rupture gives the same map in each; DIP and Z_TOR stay the scenario's floats.
// Each map is computed in a Web Worker by the library's own
// ground_motion_grid (a geographic or sites map by the second module's
// geographicMap and sitesMap, through the core's projection and sites
// reader), so the page's values are the native map's. A click on a site puts
// its three distances into the scenario's fields and opens the spectrum view.
"use strict";

// The workers' own code, run from a blob that holds the module's factory
// too (a page opened from disk cannot load a worker by URL). Each keeps one
// module for its life and answers each map with the time it took, and the
// contour lines of the quantity coloured (mapWorkerHelpers, from
// map_canvas.js, are in the blob beside it). The grid's worker runs the
// first module; the geographic and sites maps' worker the second.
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
    postMessage(...withContours({ id, map, milliseconds }, e.data));
  };
}

function mapPlaceWorker() {
  const ready = createOrvikaViews();
  self.onmessage = async (e) => {
    const orvika = await ready;
    const { id, kind, rupture, place, scenario, grid, text } = e.data;
    const problem = orvika.ruptureProblem(rupture);
    if (problem) {
      postMessage({ id, problem });
      return;
    }
    const started = performance.now();
    const map = kind === "sites" ? orvika.sitesMap(text, rupture, place, scenario) : orvika.geographicMap(rupture, place, scenario, grid);
    const milliseconds = performance.now() - started;
    if (map.error) {
      postMessage({ id, sitesError: map });
      return;
    }
    postMessage(...withContours({ id, map, milliseconds }, e.data));
  };
}

// The answer with the contours of a grid's values at its colour bar's
// ticks inside the bar, and the buffers to hand over.
function withContours(answer, { quantity, scale, kind }) {
  const map = answer.map;
  if (kind !== "sites") {
    const values = quantity === "quantile" ? map.quantile : quantity === "exceedance" ? map.exceedance : map[quantity];
    const started = performance.now();
    const range = mapRange(values, quantity, scale);
    const levels = barTicks(range).filter((v) => v > range.low && v < range.high);
    map.contours = mapContours(values, map.east.length, map.north.length, levels, scale);
    answer.contourMilliseconds = performance.now() - started;
  }
  const buffers = Object.values(map).filter((v) => v && v.buffer).map((v) => v.buffer)
    .concat((map.contours || []).map((c) => c.segments.buffer));
  return [answer, buffers];
}

const mapWorkerHelpers = () => [withContours, mapRange, niceStep, barTicks, mapContours].map(String).join("\n");

const mapFields = [
  { id: "map-east", key: "me", name: "east", what: "first end of the top edge, east", unit: "km", value: "-20", slider: [-100, 100, 1] },
  { id: "map-north", key: "mn", name: "north", what: "first end of the top edge, north", unit: "km", value: "-25", slider: [-100, 100, 1] },
  { id: "map-strike", key: "ms", name: "strike", what: "clockwise from north, the hanging wall on its right", unit: "degrees", value: "35", slider: [0, 360, 1] },
  { id: "map-length", key: "ml", name: "length", what: "along the strike", unit: "km", value: "60", slider: [0, 300, 1] },
  { id: "map-width", key: "mw", name: "width", what: "down the dip", unit: "km", value: "25", slider: [0, 100, 1] },
  { id: "map-reach", key: "mr", name: "reach", what: "the map from -reach to +reach, east and north", unit: "km", value: "100", slider: [10, 500, 10] },
];
// The rupture's first end by longitude and latitude, for a geographic map.
const placeFields = [
  { id: "map-lon", key: "mlo", name: "lon", what: "first end of the top edge, longitude", unit: "degrees", value: "-118.5", slider: [-180, 180, 0.1], range: [-180, 180] },
  { id: "map-lat", key: "mla", name: "lat", what: "first end of the top edge, latitude", unit: "degrees", value: "34.2", slider: [-90, 90, 0.1], range: [-90, 90] },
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


// A file's bytes as a string of one code unit a byte, as the glue takes text.
function byteText(buffer) {
  const bytes = new Uint8Array(buffer);
  let out = "";
  for (let k = 0; k < bytes.length; k += 0x8000) out += String.fromCharCode.apply(null, bytes.subarray(k, k + 0x8000));
  return out;
}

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
    panel.innerHTML = `<fieldset class="map-fields"><legend>Rupture and map</legend>` +
      '<div class="field"><label for="map-place">place the rupture by</label><select id="map-place">' +
      '<option value="en">east and north (km)</option><option value="ll">lon and lat (degrees)</option></select></div>' +
      `${[...mapFields.slice(0, 2), ...placeFields, ...mapFields.slice(2)].map(field).join("")}` +
      '<div class="field"><label for="map-sites">sites on each side</label><select id="map-sites">' +
      ["51", "101", "201", "301"].map((n) => `<option value="${n}"${n === "201" ? " selected" : ""}>${n}</option>`).join("") + "</select></div>" +
      '<div class="field"><label for="map-quantity">colour by</label><select id="map-quantity">' +
      mapQuantities.map(([v, t]) => `<option value="${v}">${t}</option>`).join("") + "</select></div>" +
      '<div class="field map-check"><input id="map-contours" type="checkbox" checked><label for="map-contours">contour lines</label></div>' +
      '<div class="field map-sites-file"><label for="map-sites-file">sites file: a CSV of east, north (or lon, lat), V_S30, F_VS, Z1</label>' +
      '<input id="map-sites-file" type="file" accept=".csv,.txt,text/csv,text/plain" aria-describedby="map-sites-file-message">' +
      '<button type="button" id="map-sites-clear" disabled>Clear sites</button>' +
      '<span id="map-sites-file-message" class="field-message" role="status"></span></div></fieldset>';
    figure.innerHTML = '<div class="map-area"><canvas id="map-canvas" tabindex="0" role="img" aria-label="the map"></canvas>' +
      '</div>' +
      '<p id="map-legend" class="map-legend"></p><div id="map-readout" class="readout map-readout" role="status"></div>' +
      '<p id="map-status" class="map-status" role="status"></p>';
    this.ctx = ctx;
    this.worker = null;
    this.placeWorker = null;
    this.asked = 0;
    this.map = null;
    this.sites = null;
    for (const f of [...mapFields, ...placeFields]) {
      const text = $(f.id), slider = $(`${f.id}-slider`);
      slider.value = text.value;
      text.addEventListener("input", () => {
        const read = ctx.orvika.readDecimal(text.value);
        if (!read.error) slider.value = String(read.value);
        ctx.changed({ typing: true });
      });
      slider.addEventListener("input", () => {
        text.value = slider.value;
        ctx.changed({ dragging: true });
      });
    }
    for (const id of ["map-sites", "map-quantity", "map-place"]) $(id).addEventListener("change", () => ctx.changed());
    $("map-contours").addEventListener("change", () => {
      if (this.map) this.draw();
      ctx.changed();
    });
    $("map-sites-file").addEventListener("change", async (e) => {
      const file = e.target.files[0];
      if (!file) return;
      this.sites = { name: file.name, text: byteText(await file.arrayBuffer()), serial: this.asked + 1 };
      $("map-sites-clear").disabled = false;
      setText($("map-sites-file-message"), "");
      ctx.changed();
    });
    $("map-sites-clear").addEventListener("click", () => {
      this.sites = null;
      $("map-sites-file").value = "";
      $("map-sites-clear").disabled = true;
      setText($("map-sites-file-message"), "");
      $("map-sites-file").removeAttribute("aria-invalid");
      ctx.changed();
    });
    const canvas = $("map-canvas");
    canvas.addEventListener("pointermove", (e) => this.showSite(this.siteAt(e)));
    canvas.addEventListener("pointerleave", () => this.showSite(this.cursor));
    this.showSite(-1);
    canvas.addEventListener("click", (e) => this.open(this.siteAt(e)));
    // From the keyboard: the arrows walk a cursor over the sites (a tenth of
    // the map with Shift; a sites file's sites in their order), Enter opens
    // the site's spectrum, Escape leaves.
    canvas.addEventListener("keydown", (e) => {
      if (!this.map) return;
      if (e.key === "Enter" && this.cursor >= 0) return this.open(this.cursor);
      if (e.key === "Escape") { this.cursor = -1; this.draw(); return this.showSite(-1); }
      const m = this.map;
      if (m.sites) {
        const by = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1 }[e.key];
        if (!by) return;
        e.preventDefault();
        const n = m.sites.x.length;
        this.cursor = this.cursor < 0 ? 0 : Math.min(n - 1, Math.max(0, this.cursor + by * (e.shiftKey ? 10 : 1)));
      } else {
        const nx = m.east.length, ny = m.north.length;
        const step = e.shiftKey ? Math.max(1, Math.round(nx / 10)) : 1;
        const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
        if (!(e.key in moves)) return;
        e.preventDefault();
        const at = this.cursor >= 0 ? this.cursor : Math.floor(ny / 2) * nx + Math.floor(nx / 2);
        const i = Math.min(nx - 1, Math.max(0, (at % nx) + moves[e.key][0]));
        const j = Math.min(ny - 1, Math.max(0, Math.floor(at / nx) + moves[e.key][1]));
        this.cursor = j * nx + i;
      }
      this.draw();
      this.showSite(this.cursor);
    });
    canvas.addEventListener("blur", () => { if (this.cursor >= 0) { this.cursor = -1; this.draw(); } });
    this.cursor = -1;
    // The canvas is laid out at the width it is shown at: drawn again when
    // its box, or the screen's pixels, change.
    const area = canvas.parentElement;
    const fit = () => {
      if (!this.map || !this.map.layout || area.clientWidth === 0) return;
      if (mapLayout(area.clientWidth).width !== this.map.layout.width || this.map.pixelRatio !== (window.devicePixelRatio || 1)) this.draw();
    };
    new ResizeObserver(fit).observe(area);
    window.addEventListener("resize", fit);
  },
  state() {
    return mapFields.map((f) => [f.key, $(f.id).value]).concat([["mq", $("map-quantity").value], ["mc", $("map-sites").value],
      ["mo", $("map-contours").checked ? "1" : "0"], ["mp", $("map-place").value]],
    $("map-place").value === "ll" ? placeFields.map((f) => [f.key, $(f.id).value]) : []);
  },
  restore(params) {
    for (const f of [...mapFields, ...placeFields]) if (params.has(f.key)) $(f.id).value = params.get(f.key);
    if (params.has("mq")) $("map-quantity").value = params.get("mq");
    if (params.has("mc")) $("map-sites").value = params.get("mc");
    if (params.has("mo")) $("map-contours").checked = params.get("mo") !== "0";
    if (["en", "ll"].includes(params.get("mp"))) $("map-place").value = params.get("mp");
    for (const f of [...mapFields, ...placeFields]) {
      const read = this.ctx.orvika.readDecimal($(f.id).value);
      if (!read.error) $(`${f.id}-slider`).value = String(read.value);
    }
  },
  chart(ctx) {
    this.request(ctx);
    return noChart();
  },

  // Every site of the map drawn: its place, distances, results, the value
  // coloured (where it is not one of those) and its status, each float as
  // the shortest decimal of it; then the period, the scenario (a sites
  // file's site's own V_S30, F_VS and Z1) and the rupture the map was made
  // for. A sites file's rows name the site and its line first.
  exportCsv() {
    const m = this.map;
    if (!m) return;
    const values = this.values();
    const nx = m.east.length;
    const extra = m.quantity === "quantile" ? [`PSA_p${shown(m.p)} (g)`] : m.quantity === "exceedance" ? ["level (g)", "P_exceed"] : [];
    const own = m.quantity === "exceedance" ? (k) => [exactFloat(m.level), exactFloat(values[k])] : extra.length ? (k) => [exactFloat(values[k])] : () => [];
    const s = m.scenario, r = m.rupture, geo = m.geographic;
    const z1 = (z) => (z <= -999 ? "default" : exactFloat(z));
    const ground = (k) => (m.sites ? [exactFloat(m.sites.V_S30[k]), exactFloat(m.sites.F_VS[k]), z1(m.sites.Z1[k])] : [exactFloat(s.V_S30), exactFloat(s.F_VS), z1(s.Z1)]);
    const before = [m.period, s.M, s.F_RV, s.F_NM].map(exactFloat).join(",");
    const after = (geo ? [m.place.lon, m.place.lat] : [r.east, r.north]).map(String).concat([r.strike, r.length, r.width].map(String), [r.DIP, r.Z_TOR].map(exactFloat)).join(",");
    const where = geo ? ["lon (deg)", "lat (deg)"] : ["east (km)", "north (km)"];
    const lines = [[...(m.sites ? ["site", "line"] : []), ...where, "R_Rup (km)", "R_JB (km)", "R_x (km)", "PSA_Ref (g)", "PSA (g)", "Total_Sigma (ln)", ...extra, "status",
      "PERIOD (s)", "M", "F_RV", "F_NM", "V_S30 (m/s)", "F_VS", "Z1 (m)", ...(geo ? ["rupture lon (deg)", "rupture lat (deg)"] : ["rupture east (km)", "rupture north (km)"]), "strike (deg)",
      "length (km)", "width (km)", "DIP (deg)", "Z_TOR (km)"].join(",")];
    for (let k = 0; k < values.length; ++k) {
      const floats = [m.R_Rup[k], m.R_JB[k], m.R_x[k], m.PSA_Ref[k], m.PSA[k], m.Total_Sigma[k]].map(exactFloat);
      const place = m.sites ? [String(k + 1), String(m.sites.lines[k]), String(m.sites.x[k]), String(m.sites.y[k])] : [String(m.east[k % nx]), String(m.north[Math.floor(k / nx)])];
      lines.push([...place, ...floats, ...own(k), String(m.status[k]), before, ...ground(k), after].join(","));
    }
    download(lines.join("\n") + "\n", "orvika-map.csv", "text/csv");
  },

  // The map's picture at its full size, with its legend and the rupture's
  // place under it: as an SVG (the picture an image in it) and a PNG at
  // twice the size.
  notes() {
    const m = this.map, r = m.rupture;
    const from = m.geographic ? `lon ${shown(m.place.lon)}°, lat ${shown(m.place.lat)}°` : `east ${shown(r.east)} km, north ${shown(r.north)} km`;
    const keys = ["star: its epicentre, the middle of the rupture on the surface"];
    if (this.contoursShown()) keys.push(`thin lines: contours at the colour bar's values`);
    if (m.sites) keys.push(`dots: the ${m.sites.count.toLocaleString("en")} sites of ${m.sites.name}`);
    return [{ text: "orvika, Map view" }, { text: m.legendText },
      { text: `rupture: top edge from ${from}, strike ${shown(r.strike)}°, length ${shown(r.length)} km, ` +
        `width ${shown(r.width)} km; red line: its top edge (trace), dashed: its surface projection` }, { text: `${keys.join("; ")}` }];
  },
  contoursShown() {
    return $("map-contours").checked && Boolean(this.map && this.map.contours) && !this.map.sites;
  },
  picture(scale) {
    const box = mapLayout(mapBox.width);
    const canvas = document.createElement("canvas");
    canvas.width = box.width * scale;
    canvas.height = box.height * scale;
    const g = canvas.getContext("2d");
    g.setTransform(scale, 0, 0, scale, 0, 0);
    paintMap(g, box, this.map, this.values(), this.cursor, { contours: this.contoursShown() });
    return { canvas, box };
  },
  exportSvg() {
    if (!this.map) return;
    const { canvas, box: { width, height } } = this.picture(1);
    const notes = figureNotes(this.notes(), width, height + 18);
    const total = height + notes.height;
    download(`<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${total}" viewBox="0 0 ${width} ${total}">` +
      `<style>.note{font:13px system-ui,sans-serif;fill:#1a1a1a}</style><rect width="100%" height="100%" fill="#fff"/>` +
      `<image class="map" href="${canvas.toDataURL("image/png")}" width="${width}" height="${height}"/><g class="notes">${notes.svg}</g></svg>`, "orvika-map.svg", "image/svg+xml");
  },
  exportPng() {
    if (!this.map) return;
    const { canvas: map, box: { width, height } } = this.picture(2);
    const lines = this.notes().flatMap((l) => wrapNote(l.text, width).map((t, i) => ({ t, gap: i === 0 })));
    const total = height + 18 + lines.length * 17 + 10;
    const canvas = document.createElement("canvas");
    canvas.width = width * 2;
    canvas.height = total * 2;
    const g = canvas.getContext("2d");
    g.scale(2, 2);
    g.fillStyle = "#fff";
    g.fillRect(0, 0, width, total);
    g.drawImage(map, 0, 0, width, height);
    g.fillStyle = "#1a1a1a";
    g.font = "13px system-ui, sans-serif";
    lines.forEach((l, i) => g.fillText(l.t, 28, height + 18 + i * 17));
    canvas.toBlob((blob) => download(blob, "orvika-map.png"), "image/png");
  },

  // The fields as read, or the first one that does not read; the place's
  // fields not in use dimmed and not read.
  fields() {
    const values = {};
    const geographic = $("map-place").value === "ll";
    for (const f of [...mapFields, ...placeFields]) {
      const used = placeFields.includes(f) ? geographic : !(geographic && (f.name === "east" || f.name === "north"));
      const box = $(f.id).closest(".field");
      if (box.classList.contains("unused") === used) box.classList.toggle("unused");
      if (!used) {
        $(f.id).setAttribute("aria-invalid", "false");
        $(`${f.id}-message`).textContent = "";
        continue;
      }
      const read = this.ctx.orvika.readDecimal($(f.id).value);
      let error = read.error;
      if (!error && f.range && !(read.value >= f.range[0] && read.value <= f.range[1])) error = `${f.name} must lie in ${f.range[0]} to ${f.range[1]} degrees`;
      $(f.id).setAttribute("aria-invalid", error ? "true" : "false");
      $(`${f.id}-message`).textContent = error || "";
      if (error) return { error: `${f.name}: ${error}` };
      values[f.name] = read.value;
    }
    if (!(values.reach > 0)) return { error: "reach: the map needs a reach above 0 km" };
    return { values, geographic };
  },

  request(ctx) {
    const scenario = ctx.scenario;
    const read = this.fields();
    if (!scenario || read.error) {
      $("map-status").textContent = read.error || "The scenario does not read: the map waits for it.";
      return;
    }
    const v = read.values, geographic = read.geographic;
    const rupture = { east: geographic ? 0 : v.east, north: geographic ? 0 : v.north, strike: v.strike, DIP: scenario.DIP, Z_TOR: scenario.Z_TOR, length: v.length, width: v.width };
    const place = { geographic, lon: geographic ? v.lon : 0, lat: geographic ? v.lat : 0 };
    const count = Number($("map-sites").value);
    const kind = this.sites ? "sites" : geographic ? "geographic" : "grid";
    const grid = geographic ? { reach: v.reach, count } : { eastFrom: -v.reach, eastTo: v.reach, eastCount: count, northFrom: -v.reach, northTo: v.reach, northCount: count };
    const quantity = $("map-quantity").value;
    const scale = mapQuantities.find(([q]) => q === quantity)[3];
    const p = ctx.options.p > 0 && ctx.options.p < 100 ? ctx.options.p : 84;
    const level = ctx.options.level > 0 ? ctx.options.level : Math.fround(0.2);
    const asked = { PERIOD: ctx.options.period, M: scenario.M, F_RV: scenario.F_RV, F_NM: scenario.F_NM, F_VS: scenario.F_VS, Z1: scenario.Z1, V_S30: scenario.V_S30 };
    if (quantity === "quantile") asked.quantile = p / 100;
    if (quantity === "exceedance") asked.level = level;
    const key = JSON.stringify([kind, rupture, place, asked, kind === "sites" ? this.sites.serial : grid, quantity]);
    if (this.map && this.map.key === key) {
      // The map drawn is the one asked for (a field put back as it was).
      this.pending = null;
      $("map-status").textContent = this.map.statusText;
      document.body.dataset.map = "drawn";
      return;
    }
    this.asked += 1;
    // The map keeps the scenario it was made for: its legend and read-out
    // describe it, whatever the fields hold when it arrives.
    this.pending = { id: this.asked, key, kind, rupture, place, quantity, p, level, period: ctx.options.period, scenario: { ...scenario }, sitesFile: this.sites };
    $("map-status").textContent = kind === "sites" ? "Computing the map at the file's sites…" : "Computing the map…";
    document.body.dataset.map = "computing";
    const message = { id: this.asked, kind, rupture, place, scenario: asked, grid, quantity, scale, text: kind === "sites" ? this.sites.text : undefined };
    if (kind === "grid") this.gridWorker().postMessage(message);
    else {
      const id = this.asked;
      viewsScript().then(() => this.viewsWorker().postMessage(message), (e) => {
        if (!this.pending || this.pending.id !== id) return;
        $("map-status").textContent = `This map cannot be made: ${e.message}.`;
        document.body.dataset.map = "failed";
      });
    }
  },

  started(source) {
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    worker.onmessage = (e) => this.receive(e.data);
    worker.onerror = (e) => {
      $("map-status").textContent = `The map's worker failed: ${e.message || "no reason given"}.`;
      document.body.dataset.map = "failed";
      if (this.worker === worker) this.worker = null;
      if (this.placeWorker === worker) this.placeWorker = null;
      this.pending = null;
    };
    return worker;
  },
  gridWorker() {
    if (!this.worker) this.worker = this.started(`${moduleForWorkers()}(${mapWorker.toString()})();\n${mapWorkerHelpers()}`);
    return this.worker;
  },
  viewsWorker() {
    if (!this.placeWorker) this.placeWorker = this.started(`${viewsWorkerSource(mapPlaceWorker)}\n${mapWorkerHelpers()}`);
    return this.placeWorker;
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
    if (answer.sitesError) {
      const { error } = answer.sitesError;
      setText($("map-sites-file-message"), `${asked.sitesFile.name}: ${error}`);
      $("map-sites-file").setAttribute("aria-invalid", "true");
      $("map-status").textContent = "The sites file does not read: choose another, or Clear sites for the grid.";
      document.body.dataset.map = "refused";
      return;
    }
    const map = answer.map;
    this.map = { ...asked, ...map, milliseconds: answer.milliseconds, sitesFile: undefined };
    if (asked.kind === "sites") {
      $("map-sites-file").setAttribute("aria-invalid", "false");
      setText($("map-sites-file-message"), "");
      const sites = { x: map.x, y: map.y, lines: map.lines, V_S30: map.V_S30, F_VS: map.F_VS, Z1: map.Z1, count: map.x.length, name: asked.sitesFile.name };
      Object.assign(this.map, { sites, east: [], north: [], bounds: siteBounds(sites, map.outline || rupturePoints(asked.rupture)) });
    }
    if (this.cursor >= this.map.R_Rup.length) this.cursor = -1;
    this.draw();
    // The site read out (by the keyboard's cursor or the pointer) is read
    // again from the new map.
    this.showSite(this.cursor >= 0 ? this.cursor : this.shownSite);
    const sites = this.map.R_Rup.length;
    this.map.statusText = `${sites.toLocaleString("en")} ${asked.kind === "sites" ? `sites of ${asked.sitesFile.name}` : "sites"} in ${answer.milliseconds.toFixed(1)} ms (Web Worker)` +
      (map.message ? `; where the program would not take a site: ${map.message}` : "");
    $("map-status").textContent = this.map.statusText;
    $("map-status").dataset.milliseconds = String(answer.milliseconds);
    if (answer.contourMilliseconds !== undefined) $("map-status").dataset.contourMilliseconds = String(answer.contourMilliseconds);
    document.body.dataset.map = "drawn";
  },

  values() {
    const m = this.map;
    return m.quantity === "quantile" ? m.quantile : m.quantity === "exceedance" ? m.exceedance : m[m.quantity];
  },

  draw() {
    this.map.pixelRatio = window.devicePixelRatio || 1;
    drawMap(this.map, this.values(), this.cursor, this.map.scenario, { contours: this.contoursShown() });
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
    const [x, y] = m.sites ? [m.sites.x[k], m.sites.y[k]] : [m.east[k % nx], m.north[Math.floor(k / nx)]];
    const where = m.geographic ? `lon ${shown(x)}°, lat ${shown(y)}°` : `east ${shown(x)} km, north ${shown(y)} km`;
    const site = m.sites ? [`site ${k + 1} of ${m.sites.name} (line ${m.sites.lines[k]}): ${where}`,
      `V_S30 ${shown(m.sites.V_S30[k])} m/s, F_VS ${shown(m.sites.F_VS[k])}, Z1 ${m.sites.Z1[k] <= -999 ? "default" : `${shown(m.sites.Z1[k])} m`}`] : [where];
    $("map-readout").innerHTML = [
      ...site,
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

// A sites map's frame: every site and the rupture, with a little room.
function siteBounds(sites, outline) {
  let [e0, e1, n0, n1] = [Infinity, -Infinity, Infinity, -Infinity];
  const take = (x, y) => { e0 = Math.min(e0, x); e1 = Math.max(e1, x); n0 = Math.min(n0, y); n1 = Math.max(n1, y); };
  for (let k = 0; k < sites.x.length; ++k) take(sites.x[k], sites.y[k]);
  for (const [x, y] of outline.corners) take(x, y);
  const pad = Math.max(e1 - e0, n1 - n0) * 0.05 || 1;
  return [e0 - pad, e1 + pad, n0 - pad, n1 + pad];
}
