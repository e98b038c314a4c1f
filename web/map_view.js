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

// A perceptually even ramp, dark blue to yellow, by stops.
const mapRamp = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
function rampColour(t) {
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  const x = t * (mapRamp.length - 1);
  const k = Math.min(mapRamp.length - 2, Math.floor(x));
  const f = x - k;
  return mapRamp[k].map((c, i) => Math.round(c + (mapRamp[k + 1][i] - c) * f));
}

// The canvas: the square map with its axes, then the colour bar beside it.
const mapBox = { width: 690, height: 560, margin: 46, bar: 580 };

registerView({
  id: "map",
  name: "Map",
  usesPeriod: true,
  noRatio: true,
  ownDrawing: true,
  ownDistances: true,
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
        ctx.changed();
      });
      slider.addEventListener("input", () => {
        text.value = slider.value;
        ctx.changed();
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
  // coloured and its status, each float as the shortest decimal of it.
  exportCsv() {
    const m = this.map;
    if (!m) return;
    const values = this.values();
    const nx = m.east.length;
    const lines = [`east,north,R_Rup,R_JB,R_x,PSA_Ref,PSA,Total_Sigma,${m.quantity},status`];
    for (let k = 0; k < values.length; ++k) {
      const floats = [m.R_Rup[k], m.R_JB[k], m.R_x[k], m.PSA_Ref[k], m.PSA[k], m.Total_Sigma[k], values[k]].map(exactFloat);
      lines.push([String(m.east[k % nx]), String(m.north[Math.floor(k / nx)]), ...floats, String(m.status[k])].join(","));
    }
    download(lines.join("\n") + "\n", "orvika-map.csv", "text/csv");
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
    this.pending = { id: this.asked, key, rupture, quantity, p, level, period: ctx.options.period };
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
    if (this.cursor >= 0) this.showSite(this.cursor);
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
    const m = this.map;
    const [, text, unit, scale] = mapQuantities.find(([v]) => v === m.quantity);
    const values = this.values();
    let low = Infinity, high = -Infinity;
    for (const v of values) {
      if (!Number.isFinite(v) || (scale === "log" && !(v > 0))) continue;
      if (v < low) low = v;
      if (v > high) high = v;
    }
    if (m.quantity === "exceedance") [low, high] = [0, 1];
    if (!(high >= low)) [low, high] = scale === "log" ? [0.001, 1] : [0, 1];
    if (scale === "log") {
      low = 10 ** Math.floor(Math.log10(low) + 1e-9);
      high = 10 ** Math.ceil(Math.log10(high) - 1e-9);
      if (high <= low) high = low * 10;
    } else if (high === low) high = low + 1;
    const at = (v) => (scale === "log" ? Math.log10(v / low) / Math.log10(high / low) : (v - low) / (high - low));
    m.range = { low, high, scale, at };

    const nx = m.east.length, ny = m.north.length;
    const image = new ImageData(nx, ny);
    for (let j = 0; j < ny; ++j) {
      for (let i = 0; i < nx; ++i) {
        const v = values[j * nx + i];
        const o = ((ny - 1 - j) * nx + i) * 4;  // north up
        const ok = Number.isFinite(v) && !(scale === "log" && !(v > 0));
        const [r, g, b] = ok ? rampColour(at(v)) : [200, 200, 200];
        image.data[o] = r; image.data[o + 1] = g; image.data[o + 2] = b; image.data[o + 3] = 255;
      }
    }
    const canvas = $("map-canvas");
    const scaleBy = window.devicePixelRatio || 1;
    canvas.width = mapBox.width * scaleBy;
    canvas.height = mapBox.height * scaleBy;
    canvas.style.width = `${mapBox.width}px`;
    const g = canvas.getContext("2d");
    g.setTransform(scaleBy, 0, 0, scaleBy, 0, 0);
    g.clearRect(0, 0, mapBox.width, mapBox.height);
    const frame = this.frame();
    const cells = document.createElement("canvas");
    cells.width = nx;
    cells.height = ny;
    cells.getContext("2d").putImageData(image, 0, 0);
    g.imageSmoothingEnabled = false;
    // Each site's cell centred on it.
    const half = (a) => (a.length > 1 ? (a[a.length - 1] - a[0]) / (a.length - 1) / 2 : 1);
    const x0 = frame.px(m.east[0] - half(m.east)), x1 = frame.px(m.east[nx - 1] + half(m.east));
    const y0 = frame.py(m.north[ny - 1] + half(m.north)), y1 = frame.py(m.north[0] - half(m.north));
    g.drawImage(cells, x0, y0, x1 - x0, y1 - y0);
    this.drawRupture(g, frame);
    this.drawAxes(g, frame);
    if (this.cursor >= 0 && this.cursor < nx * ny) {
      const x = frame.px(m.east[this.cursor % nx]), y = frame.py(m.north[Math.floor(this.cursor / nx)]);
      g.strokeStyle = "#000";
      g.lineWidth = 2;
      g.beginPath();
      g.arc(x, y, 6, 0, 2 * Math.PI);
      g.stroke();
    }
    this.drawBar(g, text, unit);
    const style = { "1 0": "reverse", "0 1": "normal", "0 0": "strike-slip" }[`${this.ctx.scenario.F_RV} ${this.ctx.scenario.F_NM}`] || "";
    const what = m.quantity === "quantile" ? `the ${shown(m.p)}th percentile of PSA` : m.quantity === "exceedance" ? `P(PSA > ${shown(m.level)} g)` : m.quantity;
    $("map-legend").innerHTML = escapeHtml(`${what} at ${shown(m.period)} s; M ${shown(this.ctx.scenario.M)} ${style}, DIP ${shown(m.rupture.DIP)}°, Z_TOR ${shown(m.rupture.Z_TOR)} km, ` +
      `V_S30 ${shown(this.ctx.scenario.V_S30)} m/s. `) + '<span class="map-key trace"></span> top edge (trace) <span class="map-key projection"></span> surface projection';
    $("map-canvas").setAttribute("aria-label", `map of ${what}, ${shown(low)} to ${shown(high)}${unit ? " " + unit : ""}`);
  },

  // km to pixels: north up, the same scale both ways.
  frame() {
    const m = this.map;
    const e0 = m.east[0], e1 = m.east[m.east.length - 1], n0 = m.north[0], n1 = m.north[m.north.length - 1];
    const side = mapBox.height - 2 * mapBox.margin;
    const span = Math.max(e1 - e0, n1 - n0) || 1;
    const k = side / span;
    return {
      px: (e) => mapBox.margin + (e - e0) * k,
      py: (n) => mapBox.height - mapBox.margin - (n - n0) * k,
      east: (x) => e0 + (x - mapBox.margin) / k,
      north: (y) => n0 + (mapBox.height - mapBox.margin - y) / k,
      e0, e1, n0, n1,
    };
  },

  drawRupture(g, f) {
    const r = this.map.rupture;
    const s = (r.strike * Math.PI) / 180;
    const along = [r.length * Math.sin(s), r.length * Math.cos(s)];
    const across = r.width * Math.cos((r.DIP * Math.PI) / 180);
    const down = [across * Math.cos(s), -across * Math.sin(s)];
    const p = (a, b) => [f.px(r.east + a * along[0] + b * down[0]), f.py(r.north + a * along[1] + b * down[1])];
    g.save();
    g.setLineDash([5, 4]);
    g.strokeStyle = "#ffffff";
    g.lineWidth = 1.5;
    g.beginPath();
    [[0, 0], [1, 0], [1, 1], [0, 1]].forEach(([a, b], i) => (i ? g.lineTo(...p(a, b)) : g.moveTo(...p(a, b))));
    g.closePath();
    g.stroke();
    g.setLineDash([]);
    g.strokeStyle = "#d62728";
    g.lineWidth = 3;
    g.beginPath();
    g.moveTo(...p(0, 0));
    g.lineTo(...p(1, 0));
    g.stroke();
    g.restore();
  },

  drawAxes(g, f) {
    g.save();
    g.fillStyle = "#222";
    g.strokeStyle = "#222";
    g.font = "12px sans-serif";
    const step = niceStep((f.e1 - f.e0) / 5);
    g.textAlign = "center";
    for (let e = Math.ceil(f.e0 / step) * step; e <= f.e1 + 1e-9; e += step) {
      g.fillText(shown(e), f.px(e), mapBox.height - mapBox.margin + 16);
      g.beginPath(); g.moveTo(f.px(e), mapBox.height - mapBox.margin); g.lineTo(f.px(e), mapBox.height - mapBox.margin + 4); g.stroke();
    }
    g.textAlign = "right";
    for (let n = Math.ceil(f.n0 / step) * step; n <= f.n1 + 1e-9; n += step) {
      g.fillText(shown(n), mapBox.margin - 6, f.py(n) + 4);
      g.beginPath(); g.moveTo(mapBox.margin - 4, f.py(n)); g.lineTo(mapBox.margin, f.py(n)); g.stroke();
    }
    g.textAlign = "center";
    g.fillText("east (km)", mapBox.height / 2, mapBox.height - 8);
    g.translate(12, mapBox.height / 2);
    g.rotate(-Math.PI / 2);
    g.fillText("north (km)", 0, 0);
    g.restore();
  },

  drawBar(g, text, unit) {
    const { low, high, scale, at } = this.map.range;
    const h = mapBox.height - 2 * mapBox.margin, top = mapBox.margin, w = 18, left = mapBox.bar;
    const ramp = g.createLinearGradient(0, top + h, 0, top);
    for (let i = 0; i <= 10; ++i) ramp.addColorStop(i / 10, `rgb(${rampColour(i / 10).join(",")})`);
    g.save();
    g.fillStyle = ramp;
    g.fillRect(left, top, w, h);
    g.strokeStyle = "#222";
    g.lineWidth = 1;
    g.strokeRect(left, top, w, h);
    const ticks = [];
    if (scale === "log") for (let v = low; v <= high * 1.0001; v *= 10) ticks.push(v);
    else { const step = niceStep((high - low) / 5); for (let v = Math.ceil(low / step) * step; v <= high + 1e-9; v += step) ticks.push(v); }
    g.fillStyle = "#222";
    g.font = "12px sans-serif";
    g.textAlign = "left";
    for (const v of ticks) {
      const y = top + h * (1 - at(v));
      g.beginPath(); g.moveTo(left + w, y); g.lineTo(left + w + 4, y); g.stroke();
      g.fillText(shown(v), left + w + 7, y + 4);
    }
    g.translate(left + w + 78, top + h / 2);
    g.rotate(-Math.PI / 2);
    g.textAlign = "center";
    g.fillText(`${text}${unit ? ` (${unit})` : ""}`, 0, 0);
    g.restore();
  },

  // The grid site under a pointer event, or -1.
  siteAt(e) {
    if (!this.map) return -1;
    const box = $("map-canvas").getBoundingClientRect();
    const f = this.frame();
    const x = ((e.clientX - box.left) / box.width) * mapBox.width, y = ((e.clientY - box.top) / box.height) * mapBox.height;
    const east = f.east(x), north = f.north(y);
    const m = this.map, nx = m.east.length, ny = m.north.length;
    const i = Math.round(((east - m.east[0]) / (m.east[nx - 1] - m.east[0] || 1)) * (nx - 1));
    const j = Math.round(((north - m.north[0]) / (m.north[ny - 1] - m.north[0] || 1)) * (ny - 1));
    return i >= 0 && i < nx && j >= 0 && j < ny ? j * nx + i : -1;
  },

  showSite(k) {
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

function niceStep(rough) {
  const p = 10 ** Math.floor(Math.log10(rough));
  const f = rough / p;
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}
