// The page: sends what is typed to the worker, shows its progress, and the
// zeros it finds in the plot and the table.
import { Plot } from './plot.js';
import { ZeroTable } from './table.js';

const $ = (id) => document.getElementById(id);
const plot = new Plot($('plot'));
const table = new ZeroTable($('table'));
let worker = null;
let job = 0; // the id of the request whose answer is awaited
let timer = null;
let asked = null; // the region of the awaited request

// A worker of its own for each page; a new one after Stop.
function startWorker() {
  worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = (e) => answer(e.data);
  worker.onerror = (e) => {
    finish();
    $('status').textContent = `the worker failed: ${e.message || 'it could not be loaded'}`;
  };
}

// The region the controls describe, as velquorin.region makes it, or null
// for the whole plane; a message for numbers that are none.
function regionOf() {
  const shape = $('shape').value;
  const num = (id) => {
    const v = Number($(id).value.trim() === '' ? NaN : $(id).value);
    if (Number.isNaN(v)) throw new Error(`the region's ${$(id).getAttribute('aria-label')} is not a number`);
    return v;
  };
  switch (shape) {
  case 'unit-disk': return { shape: 'disk', centre: [0, 0], radius: 1 };
  case 'disk': return { shape: 'disk', centre: [num('dre'), num('dim')], radius: num('dr') };
  case 'rectangle':
    return { shape: 'rectangle', reMin: num('x0'), reMax: num('x1'), imMin: num('y0'), imMax: num('y1') };
  case 'half-plane': {
    const c = num('hc'), I = Infinity;
    return { shape: 'rectangle', ...{
      right: { reMin: c, reMax: I, imMin: -I, imMax: I }, left: { reMin: -I, reMax: c, imMin: -I, imMax: I },
      upper: { reMin: -I, reMax: I, imMin: c, imMax: I }, lower: { reMin: -I, reMax: I, imMin: -I, imMax: c },
    }[$('side').value] };
  }
  case 'real-axis': return { shape: 'real-axis' };
  default: return null;
  }
}

function showShapeInputs() {
  for (const span of document.querySelectorAll('[data-shape]'))
    span.hidden = span.dataset.shape !== $('shape').value;
}

function solve() {
  hideError();
  let region;
  try {
    region = regionOf();
  } catch (e) {
    $('status').textContent = e.message;
    return;
  }
  if (!worker) startWorker();
  job++;
  const started = performance.now();
  let stage = 'reading';
  const tick = () => {
    $('status').textContent = `${stage}… ${((performance.now() - started) / 1000).toFixed(1)} s`;
  };
  clearInterval(timer);
  timer = setInterval(tick, 100);
  tick();
  $('cancel').hidden = false;
  $('solve').disabled = true;
  answer.stage = (s) => { stage = s; tick(); };
  asked = region;
  worker.postMessage({ id: job, text: $('text').value, layout: $('layout').value, region });
}

function finish() {
  clearInterval(timer);
  $('cancel').hidden = true;
  $('solve').disabled = false;
}

// The worker's messages for the awaited request; others are stale.
function answer(m) {
  if (m.id !== job) return;
  if (m.stage === 'reading') answer.stage('reading');
  else if (m.stage === 'solving') answer.stage(`solving degree ${m.degree.toLocaleString('en')}`);
  else if (m.error) { finish(); $('status').textContent = ''; showError(m.error); }
  else if (m.done) { finish(); show(m.done); }
}

// show: the zeros of a finished request in the plot, the table and the
// summary.
function show({ coefficients, all, inRegion, ms }) {
  const kept = new Map(); // "re,im" of the zeros the region kept -> placement
  if (inRegion) inRegion.zeros.forEach(([re, im], k) => kept.set(`${re},${im}`, inRegion.inRegion[k]));
  const rows = all.zeros.map(([re, im], k) => ({
    index: k + 1, re, im, radius: all.radius[k], cluster: all.cluster[k], real: all.real[k],
    region: inRegion ? kept.get(`${re},${im}`) || 'outside' : 'plane',
    kept: inRegion !== null && kept.has(`${re},${im}`),
  }));
  plot.show(rows, asked);
  table.show(rows);
  const n = coefficients.length - 1;
  const clusters = rows.filter((z) => z.cluster > 1).length;
  let text = `Degree ${n.toLocaleString('en')}: ${all.status}` +
    (clusters ? ` (${clusters} zeros in clusters of overlapping disks)` : ' (each zero alone in its disk)') +
    `, in ${ms < 10 ? ms.toFixed(1) : Math.round(ms)} ms.`;
  if (inRegion) {
    const lo = inRegion.regionInside, hi = lo + inRegion.regionUndecided;
    text += lo === hi ? ` The region holds ${lo} of them.` :
      ` The region holds from ${lo} to ${hi} of them (${inRegion.regionUndecided} undecided).`;
  }
  $('summary').textContent = text;
  $('status').textContent = 'done';
}

// An error at its place: the message, the line with a caret under the
// column, and the text selected there.
function showError({ message, line, column }) {
  const box = $('error');
  box.hidden = false;
  box.textContent = message.replace(/^input:\d+:\d+: /, line ? `line ${line}, column ${column}: ` : '');
  if (line > 0) {
    const text = $('text').value, lines = text.split('\n');
    const pre = document.createElement('pre');
    pre.textContent = `${lines[line - 1]}\n${' '.repeat(Math.max(column - 1, 0))}^`;
    box.append(pre);
    const at = lines.slice(0, line - 1).reduce((s, l) => s + l.length + 1, 0) + column - 1;
    $('text').focus();
    $('text').setSelectionRange(at, Math.min(at + 1, text.length));
  }
}

function hideError() {
  $('error').hidden = true;
  $('error').textContent = '';
}

// A random polynomial for the examples: coefficients uniform in [-1, 1],
// as a JSON list.
function randomPolynomial(degree, complex) {
  const c = [];
  for (let k = 0; k <= degree; k++) {
    const re = Math.random() * 2 - 1;
    c.push(complex ? [re, Math.random() * 2 - 1] : re);
  }
  return JSON.stringify(c);
}

async function copy(text, what) {
  try {
    await navigator.clipboard.writeText(text);
    $('copied').textContent = `${what} copied`;
  } catch {
    // No clipboard (a page not served from localhost or https): a download.
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: what === 'CSV' ? 'text/csv' : 'application/json' }));
    a.download = what === 'CSV' ? 'zeros.csv' : 'zeros.json';
    a.click();
    URL.revokeObjectURL(a.href);
    $('copied').textContent = `${what} downloaded`;
  }
}

$('solve').addEventListener('click', solve);
$('text').addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) solve();
});
$('cancel').addEventListener('click', () => {
  worker.terminate();
  worker = null;
  job++;
  finish();
  $('status').textContent = 'stopped';
});
$('example').addEventListener('change', () => {
  const v = $('example').value;
  if (!v) return;
  const m = /^random-(real|complex)-(\d+)$/.exec(v);
  $('text').value = m ? randomPolynomial(Number(m[2]), m[1] === 'complex') : v;
  $('example').value = '';
  solve();
});
$('shape').addEventListener('change', showShapeInputs);
$('copy-csv').addEventListener('click', () => copy(table.csv(), 'CSV'));
$('copy-json').addEventListener('click', () => copy(table.json(), 'JSON'));
showShapeInputs();
solve();

// For the browser test: the plot and the table.
window.velquorinPage = { plot, table };
