// The timing worker of bench.js: one finder on some polynomials.  In:
// {finder, polys}; out: {times (median seconds per call), zeros} or
// {error}.  Each polynomial: one call not counted, then calls repeated for
// at least 0.2 s (at least 3), unless the first took over 2 s: then that
// one alone.
import { parentPort, workerData } from 'node:worker_threads';
import { FINDERS } from './finders.js';

const { finder, polys } = workerData;
try {
  const solve = await FINDERS[finder].load();
  const times = [], zeros = [];
  for (const c of polys) {
    let t0 = performance.now();
    zeros.push(solve(c));
    const first = (performance.now() - t0) / 1000;
    if (first > 2) {
      times.push(first);
      continue;
    }
    const runs = [];
    const start = performance.now();
    while (runs.length < 3 || performance.now() - start < 200) {
      t0 = performance.now();
      solve(c);
      runs.push((performance.now() - t0) / 1000);
    }
    runs.sort((a, b) => a - b);
    times.push(runs[runs.length >> 1]);
  }
  parentPort.postMessage({ times, zeros });
} catch (e) {
  parentPort.postMessage({ error: String(e && e.message || e) });
}
