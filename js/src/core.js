// The WebAssembly module and the copying of numbers in and out of its
// memory.  Everything here trusts its arguments: index.js checks them.
import factory from '../dist/velquorin_wasm.js';
import { fromPairs } from './coefficients.js';

const wasm = await factory();

// The module's memory as doubles, bytes and 32-bit integers.  Memory grows
// during calls, which replaces its buffer: take the views anew after each.
const f64 = () => wasm.HEAPF64;
const i32 = () => wasm.HEAP32;
const i8 = () => wasm.HEAP8;

// Status codes of vq::status, and the names this package gives them.
export const STATUS = ['verified', 'unverified', 'leading_zero', 'not_finite', 'bad_region'];
export const REALNESS = ['undecided', 'real', 'nonreal'];

// scratch: room for bytes bytes of input in the module's memory, as a byte
// offset; throws a RangeError when the memory is exhausted.
function scratch(bytes) {
  const at = wasm._vqjs_scratch(bytes);
  if (at === 0) throw new RangeError('velquorin: out of memory');
  return at;
}

// Calls that write the module's input so far; a caller that fills the input
// in place (roots, through a caller's array whose getters may call in
// again) checks that no other call came between.
let inputs = 0;

// input: room for count pairs of doubles in the module's memory, as the
// doubles' view and the index of the first; valid until the next call into
// the module (the memory may grow).  Throws a RangeError when the memory is
// exhausted.
export function input(count) {
  inputs++;
  const at = scratch(count * 16);
  return { view: f64(), base: at >> 3, stamp: inputs };
}

// inputIntact: whether no call has written the module's input since the
// input() that gave stamp.
export const inputIntact = (stamp) => stamp === inputs;

// zerosOfInput: vq::find_zeros with the default options on the count pairs
// of the input, for roots: the status code and, for a status with zeros,
// the zeros (numbers when numbers is true and every imaginary part is 0,
// else pairs, as fromPairs gives them) read straight out of the module's
// memory; nothing else is read.
export function zerosOfInput(count, maxSweeps, numbers) {
  inputs++;
  const st = wasm._vqjs_find_zeros(count, maxSweeps, 0, 0, 0, 0, 0, 0);
  if (st < 0) throw new RangeError('velquorin: out of memory');
  return { status: st, zeros: fromPairs(f64(), numbers, wasm._vqjs_zeros() >> 3, wasm._vqjs_count()) };
}

// resultOfInput: vq::find_zeros on the count pairs of the input with the
// options as numbers (see binding.cpp), for findZeros: the status code and,
// for a status with zeros, the result read straight out of the module's
// memory into the arrays returned (zeros as pairs, realness and placement as
// REALNESS's and PLACEMENT's names); no typed array is copied in between.
export const PLACEMENT = ['undecided', 'inside'];
export function resultOfInput(count, maxSweeps, order, shape, p) {
  inputs++;
  const st = wasm._vqjs_find_zeros(count, maxSweeps, order, shape, p[0], p[1], p[2], p[3]);
  if (st < 0) throw new RangeError('velquorin: out of memory');
  const n = wasm._vqjs_count(), d = f64(), w = i32(), b = i8();
  const z = wasm._vqjs_zeros() >> 3, r = wasm._vqjs_radius() >> 3;
  const c = wasm._vqjs_cluster() >> 2, re = wasm._vqjs_real(), ir = wasm._vqjs_in_region();
  const radius = new Array(n), cluster = new Array(n), real = new Array(n), inRegion = new Array(n);
  for (let k = 0; k < n; k++) {
    radius[k] = d[r + k];
    cluster[k] = w[c + k];
    real[k] = REALNESS[b[re + k]];
    inRegion[k] = PLACEMENT[b[ir + k]];
  }
  return {
    status: st,
    zeros: fromPairs(d, false, z, n),
    radius,
    cluster,
    real,
    inRegion,
    regionInside: wasm._vqjs_counts(0),
    regionUndecided: wasm._vqjs_counts(1),
    solverFound: wasm._vqjs_counts(2),
    sweeps: wasm._vqjs_counts(3),
  };
}

const encoder = new TextEncoder();

// read: the polynomials of text as vqroots reads them in a layout code (see
// binding.cpp).  Returns {polys: [{pairs, line}]} or {error, line, column}
// (column in bytes of UTF-8, from 1).
export function read(text, layout) {
  const bytes = encoder.encode(text);
  inputs++;
  const at = scratch(bytes.length);
  wasm.HEAPU8.set(bytes, at);
  const count = wasm._vqjs_parse(bytes.length, layout);
  if (count < 0) throw new RangeError('velquorin: out of memory');
  if (count === 0) {
    return {
      error: wasm.UTF8ToString(wasm._vqjs_error()),
      line: wasm._vqjs_error_line(),
      column: wasm._vqjs_error_column(),
    };
  }
  const polys = [];
  for (let k = 0; k < count; k++) {
    const p = wasm._vqjs_poly(k) >> 3, size = wasm._vqjs_poly_size(k);
    polys.push({ pairs: f64().slice(p, p + 2 * size), line: wasm._vqjs_poly_line(k) });
  }
  return { polys };
}
