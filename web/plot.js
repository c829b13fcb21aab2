// The plot of the complex plane: every zero as a dot and its disk to scale,
// the zeros of clusters marked, the region shaded; zoom with the wheel or a
// pinch, pan by dragging.

const COLOURS = {
  grid: '#e3e6ea', axis: '#9aa3ad', text: '#4a5560', zero: '#1b5fab',
  disk: '#1b5fab', cluster: '#d2691e', region: 'rgba(46, 160, 67, 0.14)',
  regionEdge: 'rgba(46, 160, 67, 0.8)', kept: '#2ea043',
};
// Zooming stops where a pixel would be below this many units around the
// centre's magnitude, that is where doubles no longer tell pixels apart.
const FINEST = 8 * Number.EPSILON;
// The grid labels' font size and the least gap between two of them, in CSS
// pixels.
const LABEL_PX = 11;
const LABEL_GAP = 6;

export class Plot {
  // canvas: the element to draw on; onChange: called after a zoom or pan.
  constructor(canvas, onChange = () => {}) {
    this.canvas = canvas;
    this.onChange = onChange;
    this.zeros = [];
    this.view = { cx: 0, cy: 0, scale: 100 }; // scale: pixels per unit
    this.disksDrawn = 0; // disks of a pixel or more in the last drawing
    this.pointers = new Map();
    canvas.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
    canvas.addEventListener('pointerdown', (e) => this.down(e));
    canvas.addEventListener('pointermove', (e) => this.move(e));
    canvas.addEventListener('pointerup', (e) => this.up(e));
    canvas.addEventListener('pointercancel', (e) => this.up(e));
    canvas.addEventListener('dblclick', () => this.fit());
    new ResizeObserver(() => this.draw()).observe(canvas);
  }

  // show: the zeros to draw ({re, im, radius, cluster, kept}) and the
  // region ({shape, ...} as velquorin.region makes, or null); fits the view.
  show(zeros, region) {
    this.zeros = zeros;
    this.region = region;
    this.fit();
  }

  // fit: a view that holds every zero with a margin.
  fit() {
    const { width, height } = this.size();
    let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    for (const z of this.zeros) {
      if (!Number.isFinite(z.re) || !Number.isFinite(z.im)) continue;
      x0 = Math.min(x0, z.re); x1 = Math.max(x1, z.re);
      y0 = Math.min(y0, z.im); y1 = Math.max(y1, z.im);
    }
    if (x0 > x1) { x0 = -1; x1 = 1; y0 = -1; y1 = 1; }
    // One zero, or zeros that coincide: a span of their magnitude, or 2.
    const span = 1.2 * (Math.max(x1 - x0, y1 - y0) ||
      Math.max(Math.abs(x0), Math.abs(y0)) || 2);
    this.view = { cx: (x0 + x1) / 2, cy: (y0 + y1) / 2, scale: Math.min(width, height) / span };
    this.draw();
  }

  size() {
    const r = this.canvas.getBoundingClientRect();
    return { width: Math.max(r.width, 1), height: Math.max(r.height, 1) };
  }

  // Screen position (CSS pixels in the canvas) of a point, and back.
  toScreen(re, im) {
    const { width, height } = this.size(), v = this.view;
    return [width / 2 + (re - v.cx) * v.scale, height / 2 - (im - v.cy) * v.scale];
  }
  toPlane(x, y) {
    const { width, height } = this.size(), v = this.view;
    return [v.cx + (x - width / 2) / v.scale, v.cy - (y - height / 2) / v.scale];
  }

  // zoomAt: the view scaled by factor about the screen point (x, y), within
  // the finest pixel doubles can tell apart.
  zoomAt(x, y, factor) {
    const [px, py] = this.toPlane(x, y);
    const v = this.view;
    const magnitude = Math.max(Math.abs(px), Math.abs(py), 1e-300);
    const scale = Math.min(v.scale * factor, 1 / (FINEST * magnitude), 1e300);
    v.cx = px - (px - v.cx) * (v.scale / scale);
    v.cy = py - (py - v.cy) * (v.scale / scale);
    v.scale = scale;
    this.draw();
    this.onChange();
  }

  wheel(e) {
    e.preventDefault();
    const r = this.canvas.getBoundingClientRect();
    // deltaY in pixels, lines (about 16 pixels) or pages.
    const pixels = e.deltaY * [1, 16, r.height][e.deltaMode || 0];
    this.zoomAt(e.clientX - r.left, e.clientY - r.top, Math.exp(-pixels * 0.002));
  }

  down(e) {
    this.canvas.setPointerCapture(e.pointerId);
    this.pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
  }

  // One pointer pans; two pinch (zoom about their midpoint by the change of
  // their distance, and pan with the midpoint).
  move(e) {
    const last = this.pointers.get(e.pointerId);
    if (!last) return;
    const before = [...this.pointers.values()].map((p) => ({ ...p }));
    last.x = e.clientX; last.y = e.clientY;
    const after = [...this.pointers.values()];
    if (after.length === 1) {
      this.view.cx -= (after[0].x - before[0].x) / this.view.scale;
      this.view.cy += (after[0].y - before[0].y) / this.view.scale;
      this.draw();
      this.onChange();
    } else if (after.length === 2) {
      const mid = (p) => [(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2];
      const dist = (p) => Math.hypot(p[0].x - p[1].x, p[0].y - p[1].y) || 1;
      const [mx0, my0] = mid(before), [mx1, my1] = mid(after);
      this.view.cx -= (mx1 - mx0) / this.view.scale;
      this.view.cy += (my1 - my0) / this.view.scale;
      const r = this.canvas.getBoundingClientRect();
      this.zoomAt(mx1 - r.left, my1 - r.top, dist(after) / dist(before));
    }
  }

  up(e) {
    this.pointers.delete(e.pointerId);
  }

  draw() {
    const { width, height } = this.size();
    const ratio = window.devicePixelRatio || 1;
    if (this.canvas.width !== Math.round(width * ratio)) this.canvas.width = Math.round(width * ratio);
    if (this.canvas.height !== Math.round(height * ratio)) this.canvas.height = Math.round(height * ratio);
    const g = this.canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, width, height);
    this.drawGrid(g, width, height);
    if (this.region) this.drawRegion(g, width, height);
    this.disksDrawn = 0;
    for (const z of this.zeros) {
      const [x, y] = this.toScreen(z.re, z.im);
      const r = z.radius * this.view.scale;
      if (x < -r - 4 || x > width + r + 4 || y < -r - 4 || y > height + r + 4) continue;
      const colour = z.cluster > 1 ? COLOURS.cluster : COLOURS.disk;
      if (r >= 1 && Number.isFinite(r)) {
        g.beginPath();
        g.arc(x, y, Math.min(r, 1e6), 0, 2 * Math.PI);
        g.fillStyle = z.cluster > 1 ? 'rgba(210, 105, 30, 0.12)' : 'rgba(27, 95, 171, 0.12)';
        g.fill();
        g.lineWidth = 1.5;
        g.strokeStyle = colour;
        g.stroke();
        this.disksDrawn++;
      }
      g.beginPath();
      g.arc(x, y, z.cluster > 1 ? 3.5 : 2.5, 0, 2 * Math.PI);
      g.fillStyle = z.kept ? COLOURS.kept : colour;
      g.fill();
    }
  }

  // Grid lines at a round spacing of about 80 pixels, labelled: a line's
  // label to its right (the real part, along the bottom) or above it (the
  // imaginary part, along the left), moved to the line's other side where it
  // would leave the canvas, and left out where it would cover a label
  // already drawn.  this.labels: the boxes of the labels drawn, in CSS
  // pixels ({text, left, top, right, bottom}).
  drawGrid(g, width, height) {
    const step = 10 ** Math.floor(Math.log10(80 / this.view.scale));
    const spacing = [1, 2, 5, 10].map((m) => m * step).find((s) => s * this.view.scale >= 80) || step;
    const [x0, y1] = this.toPlane(0, 0), [x1, y0] = this.toPlane(width, height);
    g.font = `${LABEL_PX}px system-ui, sans-serif`;
    g.fillStyle = COLOURS.text;
    g.lineWidth = 1;
    const digits = Math.max(0, Math.min(20, -Math.floor(Math.log10(spacing)) + 1));
    const label = (v) => {
      const s = Math.abs(v) < spacing / 2 ? '0' : v.toPrecision(Math.max(1, Math.min(21,
        Math.floor(Math.log10(Math.abs(v) + spacing)) + digits)));
      return String(Number(s));
    };
    this.labels = [];
    // Draws text with its baseline's left end at (left, base) unless its box
    // leaves the canvas or meets a label's box already drawn.
    const put = (text, left, base) => {
      const box = { text, left, top: base - LABEL_PX, right: left + g.measureText(text).width, bottom: base + 3 };
      if (box.left < 0 || box.right > width || box.top < 0 || box.bottom > height) return;
      if (this.labels.some((b) => box.left < b.right + LABEL_GAP && b.left < box.right + LABEL_GAP &&
        box.top < b.bottom && b.top < box.bottom)) return;
      this.labels.push(box);
      g.fillText(text, left, base);
    };
    for (let k = Math.ceil(x0 / spacing); k * spacing <= x1 && k - Math.ceil(x0 / spacing) < 200; k++) {
      const [x] = this.toScreen(k * spacing, 0);
      g.strokeStyle = k === 0 ? COLOURS.axis : COLOURS.grid;
      g.beginPath(); g.moveTo(x, 0); g.lineTo(x, height); g.stroke();
      const text = label(k * spacing), w = g.measureText(text).width;
      put(text, x + 3 + w + 3 <= width ? x + 3 : x - 3 - w, height - 4);
    }
    for (let k = Math.ceil(y0 / spacing); k * spacing <= y1 && k - Math.ceil(y0 / spacing) < 200; k++) {
      const [, y] = this.toScreen(0, k * spacing);
      g.strokeStyle = k === 0 ? COLOURS.axis : COLOURS.grid;
      g.beginPath(); g.moveTo(0, y); g.lineTo(width, y); g.stroke();
      put(label(k * spacing) + 'i', 3, y - 3 - LABEL_PX >= 0 ? y - 3 : y + 3 + LABEL_PX);
    }
  }

  drawRegion(g, width, height) {
    const r = this.region;
    g.fillStyle = COLOURS.region;
    g.strokeStyle = COLOURS.regionEdge;
    g.lineWidth = 1.5;
    g.beginPath();
    if (r.shape === 'disk') {
      const c = Array.isArray(r.centre) ? r.centre : [r.centre, 0];
      const [x, y] = this.toScreen(c[0], c[1]);
      g.arc(x, y, Math.min(r.radius * this.view.scale, 1e7), 0, 2 * Math.PI);
    } else if (r.shape === 'rectangle') {
      const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
      const [xa, ya] = this.toScreen(r.reMin, r.imMax), [xb, yb] = this.toScreen(r.reMax, r.imMin);
      const left = clamp(xa, -10, width + 10), right = clamp(xb, -10, width + 10);
      const top = clamp(ya, -10, height + 10), bottom = clamp(yb, -10, height + 10);
      g.rect(left, top, right - left, bottom - top);
    } else if (r.shape === 'real-axis') {
      const [, y] = this.toScreen(0, 0);
      g.rect(-10, y - 2, width + 20, 4);
    }
    g.fill();
    g.stroke();
  }
}
