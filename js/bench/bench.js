// The Node benchmark: the package's roots beside the JavaScript root
// finders, and beside the native front end, on random polynomials (real and
// complex parts uniform in [-1, 1]) of degree 10, 100 and 1,000.
//
//   cd js/bench && npm install
//   node bench.js [--native DIR] [--native-plain DIR2] [--rounds R] [--count N]
//                 [--timeout S] [--peers all|none]
//
// DIR: a native build of the project (default ../../build), whose front end
// is timed by native_time.cpp, compiled here with g++ (DIR2: a second one,
// without the FMA clones).  R rounds (default 3) time the native builds and
// the package taking turns; the peers are timed
// once.  N polynomials (default 3) of each degree and kind.  Times are the
// median per call; errors the largest relative error of a zero against
// references from mpmath (reference.py: every zero polished by Newton's
// method at 40 digits).  S: the seconds a finder may take on one cell
// (default 120) before it is stopped; --peers none times velquorin alone.
// Prints a Markdown table, with the load average at the start and the end.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { findZeros } from '../src/index.js';
import { FINDERS } from './finders.js';
import { uniform } from './random.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const arg = (name, fallback) => {
  const k = process.argv.indexOf(name);
  return k > 0 ? process.argv[k + 1] : fallback;
};
const NATIVE = resolve(arg('--native', join(here, '../../build')));
// Optional: a second native build without the FMA clones (as CI's
// build-zeros-noclones), timed in the same turns.
const PLAIN = arg('--native-plain', null);
const ROUNDS = Number(arg('--rounds', 3));
const COUNT = Number(arg('--count', 3));
const DEGREES = [10, 100, 1000];
const TIMEOUT = Number(arg('--timeout', 120)); // seconds for one finder on one cell
const PEERS = arg('--peers', 'all');
if (!['all', 'none'].includes(PEERS)) throw new RangeError('--peers: all or none');

const loadBegin = loadavg();
// The cells: {degree, kind, polys (pairs, highest power first)}.
const cells = [];
for (const degree of DEGREES) {
  for (const kind of ['real', 'complex']) {
    const polys = [];
    for (let k = 0; k < COUNT; k++) {
      const next = uniform(1000 * degree + 10 * k + (kind === 'real' ? 1 : 2));
      polys.push(Array.from({ length: degree + 1 }, () => [next(), kind === 'real' ? 0 : next()]));
    }
    cells.push({ degree, kind, polys });
  }
}

// References: the package's zeros polished in mpmath; each must stay in its
// disk (a verified disk holds exactly one zero, so Newton's method from
// inside it finds that one).  Also which are real.
process.stderr.write('references (mpmath) ...\n');
for (const cell of cells) {
  const found = cell.polys.map((c) => findZeros(c));
  const input = cell.polys.map((c, k) => ({ coefficients: c, start: found[k].zeros }));
  const run = spawnSync('/usr/bin/python3', [join(here, 'reference.py')],
    { input: JSON.stringify(input), maxBuffer: 1 << 28, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`reference.py failed: ${run.stderr}`);
  cell.references = JSON.parse(run.stdout).map((r) => r.zeros);
  cell.realReferences = cell.references.map((zs, k) => zs.filter((_, j) => found[k].real[j] === 'real'));
  found.forEach((r, k) => r.zeros.forEach(([re, im], j) => {
    const [fr, fi] = cell.references[k][j];
    if (r.cluster[j] === 1 && Math.hypot(fr - re, fi - im) > r.radius[j] * (1 + 1e-9) + 1e-300)
      process.stderr.write(`degree ${cell.degree} ${cell.kind}: reference ${j} outside its disk\n`);
  }));
}

// The largest relative error of found zeros against references, matching
// each reference to the nearest found zero not yet taken; for real-only
// finders against the real references, with the count of those found
// (within 1e-6 relative) and of the found zeros matched to none.
function compare(found, references) {
  const left = found.slice();
  let worst = 0, matched = 0;
  for (const [er, ei] of references) {
    let best = -1, bestD = Infinity;
    left.forEach(([fr, fi], k) => {
      const d = Math.hypot(fr - er, fi - ei);
      if (d < bestD) { bestD = d; best = k; }
    });
    if (best < 0) continue;
    const rel = bestD / Math.hypot(er, ei);
    if (rel <= 1e-6) matched++;
    worst = Math.max(worst, rel);
    left.splice(best, 1);
  }
  return { worst, matched, extra: left.length };
}

// Runs one finder on one cell in a worker, stopped after TIMEOUT seconds.
function timeCell(finder, polys) {
  return new Promise((done) => {
    const w = new Worker(join(here, 'time_worker.js'), { workerData: { finder, polys } });
    const timer = setTimeout(() => { w.terminate(); done({ error: `over ${TIMEOUT} s` }); }, TIMEOUT * 1000);
    w.once('message', (m) => { clearTimeout(timer); w.terminate(); done(m); });
    w.once('error', (e) => { clearTimeout(timer); done({ error: String(e.message) }); });
  });
}

// The native front end: native_time built against the native build.
const work = mkdtempSync(join(tmpdir(), 'velquorin-bench-'));
// native_time built against the build in dir, as the file out.
function buildNativeTime(dir, out) {
  execFileSync('g++', ['-O2', '-std=c++17', '-ffp-contract=off',
    `-I${join(here, '../../src/zeros/include')}`, `-I${join(dir, 'include')}`,
    join(here, 'native_time.cpp'), join(dir, 'src/zeros/libzeros.a'),
    join(dir, 'src/zerofinder/libzerofinder.a'), '-pthread', '-o', out]);
  return out;
}
const nativeTime = buildNativeTime(NATIVE, join(work, 'native_time'));
const plainTime = PLAIN && buildNativeTime(resolve(PLAIN), join(work, 'native_time_plain'));
const hex = (x) => {
  // C99 hexadecimal of a double, exact.
  if (x === 0) return Object.is(x, -0) ? '-0x0p+0' : '0x0p+0';
  const b = new DataView(new ArrayBuffer(8));
  b.setFloat64(0, x);
  const bits = b.getBigUint64(0), e = Number((bits >> 52n) & 0x7ffn), m = bits & ((1n << 52n) - 1n);
  const sign = bits >> 63n ? '-' : '';
  return e === 0 ? `${sign}0x0.${m.toString(16).padStart(13, '0')}p-1022`
    : `${sign}0x1.${m.toString(16).padStart(13, '0')}p${e - 1023}`;
};
for (const cell of cells) {
  cell.file = join(work, `d${cell.degree}${cell.kind}.txt`);
  writeFileSync(cell.file, cell.polys.map((c) => `${c.length}\n` +
    c.map(([re, im]) => `${hex(re)} ${hex(im)}\n`).join('')).join(''));
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
const results = {}; // finder -> cell index -> {times, zeros} or {error}
const ours = 'velquorin (WebAssembly)', native = 'velquorin (native, g++)';
const plain = 'velquorin (native, no FMA clones)';
results[native] = {};
if (plainTime) results[plain] = {};
results[ours] = {};
for (let round = 0; round < ROUNDS; round++) {
  for (const [i, cell] of cells.entries()) {
    process.stderr.write(`round ${round + 1}: degree ${cell.degree} ${cell.kind}\n`);
    const t = execFileSync(nativeTime, [cell.file], { encoding: 'utf8' }).trim().split('\n').map(Number);
    const w = await timeCell(ours, cell.polys);
    const turns = [[native, { times: t }], [ours, w]];
    if (plainTime) {
      turns.push([plain, { times: execFileSync(plainTime, [cell.file], { encoding: 'utf8' })
        .trim().split('\n').map(Number) }]);
    }
    for (const [name, r] of turns) {
      const acc = results[name][i] || (results[name][i] = { rounds: [] });
      if (r.error) acc.error = r.error;
      else acc.rounds.push(median(r.times));
      if (r.zeros) acc.zeros = r.zeros;
    }
  }
}
const loadStart = loadavg();
for (const name of Object.keys(FINDERS).filter((n) => n !== ours && PEERS === 'all')) {
  results[name] = {};
  for (const [i, cell] of cells.entries()) {
    const f = FINDERS[name];
    if ((f.realOnly && cell.kind !== 'real') || (f.maxDegree && cell.degree > f.maxDegree)) continue;
    process.stderr.write(`${name}: degree ${cell.degree} ${cell.kind}\n`);
    const r = await timeCell(name, cell.polys);
    results[name][i] = r.error ? { error: r.error } : { rounds: [median(r.times)], zeros: r.zeros };
  }
}
rmSync(work, { recursive: true, force: true });

// The table.
const ms = (s) => (s < 1e-3 ? `${(s * 1e6).toPrecision(3)} µs` : s < 1 ? `${(s * 1e3).toPrecision(3)} ms`
  : `${s.toPrecision(3)} s`);
const header = cells.map((c) => `${c.degree} ${c.kind}`);
console.log(`| finder | ${header.join(' | ')} |`);
console.log(`|---|${header.map(() => '---|').join('')}`);
for (const [name, byCell] of Object.entries(results)) {
  const row = cells.map((cell, i) => {
    const r = byCell[i];
    if (!r) return '—';
    if (r.error) return r.error;
    let text = ms(median(r.rounds));
    if (r.zeros) {
      const real = FINDERS[name]?.realOnly;
      if (r.zeros.some((z) => z.some((w) => !w.every(Number.isFinite))))
        return `${text} · returns NaN or infinite zeros`;
      const cmp = r.zeros.map((z, k) => compare(z, real ? cell.realReferences[k] : cell.references[k]));
      const worst = Math.max(...cmp.map((c) => c.worst));
      text += ` · ${cmp.every((c) => c.matched === 0) ? 'none right' : worst === 0 ? '0' : worst.toExponential(0)}`;
      const want = cell.polys.reduce((s, _, k) => s + (real ? cell.realReferences[k] : cell.references[k]).length, 0);
      const got = cmp.reduce((s, c) => s + c.matched, 0), extra = cmp.reduce((s, c) => s + c.extra, 0);
      if (got < want || real) text += ` (${got} of ${want}${real ? ' real' : ''}${extra ? `, ${extra} others` : ''})`;
    }
    return text;
  });
  console.log(`| ${name} | ${row.join(' | ')} |`);
}
const load = (l) => l.map((x) => x.toFixed(1)).join(' ');
console.log(`\nLoad average (1, 5, 15 min): ${load(loadBegin)} at the start, ${load(loadStart)} ` +
  `after velquorin's rounds, ${load(loadavg())} at the end (${cpus().length} processors).`);
const ratio = (i) => median(results[ours][i].rounds) / median(results[native][i].rounds);
console.log('\nWebAssembly time / native time: ' + cells.map((c, i) =>
  `${c.degree} ${c.kind} ${ratio(i).toFixed(2)}`).join(', '));
if (plainTime) {
  const r2 = (i) => median(results[ours][i].rounds) / median(results[plain][i].rounds);
  console.log('WebAssembly time / native time without the FMA clones: ' + cells.map((c, i) =>
    `${c.degree} ${c.kind} ${r2(i).toFixed(2)}`).join(', '));
}
