// Degree 10 beside durand-kerner: the package's roots and durand-kerner's
// function on the benchmark's random polynomials of degree 10 (bench.js's
// seeds: three real, three complex), in one process taking turns.
//
//   cd js/bench && npm install && node small.js [--turns T]
//
// Each turn times, for each kind, roots on every polynomial (plain numbers
// for the real ones, [re, im] pairs for the complex ones) and then
// durand-kerner (its defaults) on the same polynomials given as it takes
// them, lowest power first, real and imaginary parts apart; a time is the
// median over a polynomial's runs of 20 calls (runs repeated for at least
// 0.2 s, after 200 calls not counted), and a turn's figure the median over
// the three polynomials.  Prints one line a turn (T, default 5) and the
// load average before and after.
import { cpus, loadavg } from 'node:os';
import { roots } from '../src/index.js';
import { uniform } from './random.js';

const arg = (name, fallback) => {
  const k = process.argv.indexOf(name);
  return k > 0 ? process.argv[k + 1] : fallback;
};
const TURNS = Number(arg('--turns', 5));
const DEGREE = 10;
const dk = (await import('durand-kerner')).default;

const cells = {};
for (const kind of ['real', 'complex']) {
  cells[kind] = [];
  for (let k = 0; k < 3; k++) {
    const next = uniform(1000 * DEGREE + 10 * k + (kind === 'real' ? 1 : 2));
    const c = Array.from({ length: DEGREE + 1 }, () => [next(), kind === 'real' ? 0 : next()]);
    const low = c.slice().reverse();
    cells[kind].push({
      ours: kind === 'real' ? c.map(([re]) => re) : c,
      re: low.map(([re]) => re),
      im: low.map(([, im]) => im),
    });
  }
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
// Microseconds per call of f, as described above.
function time(f) {
  for (let i = 0; i < 200; i++) f();
  const runs = [];
  const start = performance.now();
  while (runs.length < 3 || performance.now() - start < 200) {
    const t0 = performance.now();
    for (let i = 0; i < 20; i++) f();
    runs.push((performance.now() - t0) / 20);
  }
  return median(runs) * 1000;
}

const load = (l) => l.map((x) => x.toFixed(1)).join(' ');
console.log(`load average (1, 5, 15 min) ${load(loadavg())} (${cpus().length} processors)`);
for (let t = 0; t < TURNS; t++) {
  const line = [];
  for (const kind of ['real', 'complex']) {
    const ours = median(cells[kind].map((p) => time(() => roots(p.ours))));
    const theirs = median(cells[kind].map((p) => time(() => dk(p.re, p.im))));
    line.push(`${kind}: roots ${ours.toFixed(2)} µs, durand-kerner ${theirs.toFixed(2)} µs`);
  }
  console.log(line.join('; '));
}
console.log(`load average (1, 5, 15 min) ${load(loadavg())}`);
