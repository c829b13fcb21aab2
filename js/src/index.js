// velquorin for JavaScript: every zero of a polynomial with complex
// coefficients, each in a proven disk, from the C++ front end vq::find_zeros
// compiled to WebAssembly; and vqroots' readers for polynomials as text.
// Coefficients are highest power first everywhere: [1, 0, -1] is z^2 - 1.
import { input, inputIntact, read, resultOfInput, zerosOfInput, STATUS } from './core.js';
import { countOf, fromPairs, toPairs, writePairs } from './coefficients.js';
import { readJson } from './json.js';

// What each status of vq::find_zeros without zeros means (as zeros.h says).
const STATUS_MESSAGE = {
  leading_zero: 'no coefficients, or the first one is 0 + 0i',
  not_finite: 'a coefficient has an infinite or NaN part',
  bad_region: 'the region is not one (a NaN or infinite centre, a negative or NaN ' +
    'radius, a bound that is NaN or a lower bound above the upper one)',
};

// The RangeError for a status without zeros; its status property is the
// status's name.
function statusError(status) {
  const e = new RangeError(`velquorin: ${status}: ${STATUS_MESSAGE[status]}`);
  e.status = status;
  return e;
}

export const DEFAULT_MAX_SWEEPS = 100;
const ORDERS = { 'none': 0, 'real-imag': 1, 'modulus': 2 };
const SHAPES = { 'plane': 0, 'real-axis': 1, 'disk': 2, 'rectangle': 3 };

// Regions for findZeros's region option, as plain objects.
export const region = {
  plane: () => ({ shape: 'plane' }),
  realAxis: () => ({ shape: 'real-axis' }),
  disk: (centre, radius) => ({ shape: 'disk', centre, radius }),
  unitDisk: () => ({ shape: 'disk', centre: 0, radius: 1 }),
  rectangle: (reMin, reMax, imMin, imMax) => ({ shape: 'rectangle', reMin, reMax, imMin, imMax }),
  // The closed half-plane on one side ('upper': Im z >= c, 'lower': Im z <= c,
  // 'right': Re z >= c, 'left': Re z <= c).
  halfPlane: (side, c = 0) => {
    const bounds = {
      upper: [-Infinity, Infinity, c, Infinity], lower: [-Infinity, Infinity, -Infinity, c],
      right: [c, Infinity, -Infinity, Infinity], left: [-Infinity, c, -Infinity, Infinity],
    }[side];
    if (!bounds) throw new RangeError(`velquorin: halfPlane: side ${JSON.stringify(side)} ` +
      "is none of 'upper', 'lower', 'right', 'left'");
    return region.rectangle(...bounds);
  },
};

// The region option as the module's shape code and four numbers; a value
// that makes no region (NaN, a negative radius) is passed on, and
// find_zeros answers bad_region.
function regionCode(where) {
  if (where === undefined) return [0, [0, 0, 0, 0]];
  const r = typeof where === 'string' ? { 'plane': region.plane(), 'real-axis': region.realAxis(),
    'unit-disk': region.unitDisk() }[where] : where;
  if (r === null || typeof r !== 'object' || !(r.shape in SHAPES))
    throw new TypeError("velquorin: region: expected 'plane', 'real-axis', 'unit-disk' or " +
      'an object made by velquorin.region');
  const num = (v, what) => {
    if (typeof v !== 'number') throw new TypeError(`velquorin: region: ${what} must be a number`);
    return v;
  };
  if (r.shape === 'disk') {
    const { pairs } = toPairs([r.centre], 'region centre');
    return [2, [pairs[0], pairs[1], num(r.radius, 'radius'), 0]];
  }
  if (r.shape === 'rectangle')
    return [3, [num(r.reMin, 'reMin'), num(r.reMax, 'reMax'), num(r.imMin, 'imMin'),
      num(r.imMax, 'imMax')]];
  return [SHAPES[r.shape], [0, 0, 0, 0]];
}

// The options of findZeros as the module's numbers; a TypeError or
// RangeError for a name or value it does not take.
function optionCodes(options) {
  if (options === undefined) options = {};
  if (options === null || typeof options !== 'object')
    throw new TypeError('velquorin: options: expected an object');
  for (const key of Object.keys(options))
    if (!['maxSweeps', 'region', 'order'].includes(key))
      throw new TypeError(`velquorin: options: unknown option ${JSON.stringify(key)} ` +
        '(maxSweeps, region and order are known)');
  const sweeps = options.maxSweeps === undefined ? DEFAULT_MAX_SWEEPS : options.maxSweeps;
  if (!Number.isInteger(sweeps) || sweeps < 0 || sweeps > 0x7fffffff)
    throw new RangeError('velquorin: maxSweeps must be an integer from 0 to 2^31 - 1');
  const order = options.order === undefined ? 'none' : options.order;
  if (!(order in ORDERS))
    throw new RangeError(`velquorin: order ${JSON.stringify(order)} is none of ` +
      "'none', 'real-imag', 'modulus'");
  const [shape, p] = regionCode(options.region);
  return [sweeps, ORDERS[order], shape, p];
}

// findZeros: every zero of coefficients[0] z^n + ... + coefficients[n],
// each with a radius that bounds its error, as vq::find_zeros gives them.
//   coefficients  numbers, [re, im] pairs or {re, im} objects, highest
//                 power first; a typed array of numbers too
//   options       { maxSweeps = 100, region = 'plane', order = 'none' }
// Returns { status, zeros, radius, cluster, real, inRegion, regionInside,
// regionUndecided, solverFound, sweeps } (see index.d.ts).  Throws a
// TypeError for what is not coefficients or options, a RangeError for a
// leading coefficient 0 + 0i or none at all, a coefficient that is infinite
// or NaN, and a region that is none (its status property says which).
export function findZeros(coefficients, options) {
  // The coefficients go straight into the module's input, as in roots; the
  // options are read after them (their getters too may call into the
  // module), and should anything have called in meanwhile the input is
  // written again from a copy.
  const count = countOf(coefficients, 'findZeros');
  let { view, base, stamp } = input(count);
  writePairs(coefficients, 'findZeros', view, base);
  const [sweeps, order, shape, p] = optionCodes(options);
  if (!inputIntact(stamp)) {
    const copy = toPairs(coefficients, 'findZeros');
    ({ view, base } = input(count));
    view.set(copy.pairs, base);
  }
  const r = resultOfInput(count, sweeps, order, shape, p);
  const status = STATUS[r.status];
  if (status !== 'verified' && status !== 'unverified') throw statusError(status);
  r.status = status;
  return r;
}

// roots: the zeros of a polynomial, as numpy.roots gives them: leading
// zero coefficients are dropped, each trailing one gives a zero 0, no
// coefficient or only zeros give no zeros.  Numbers when every coefficient
// is a number and every zero is real (imaginary part exactly 0), else
// [re, im] pairs.  Throws as findZeros does (a RangeError for an infinite or
// NaN coefficient).
export function roots(coefficients) {
  // The coefficients are written straight into the module's input; should
  // reading them have called into the module (a getter of an entry), they
  // are written again from a copy of their own.
  const count = countOf(coefficients, 'roots');
  let { view, base, stamp } = input(count);
  let real = writePairs(coefficients, 'roots', view, base);
  if (!inputIntact(stamp)) {
    const copy = toPairs(coefficients, 'roots');
    ({ view, base } = input(count));
    view.set(copy.pairs, base);
    real = copy.real;
  }
  const end = base + 2 * count;
  let first = base;
  while (first < end && view[first] === 0 && view[first + 1] === 0) first += 2;
  for (let k = first; k < end; k++)
    if (!Number.isFinite(view[k])) throw statusError('not_finite');
  if (first === end) return [];
  if (first > base) view.copyWithin(base, first, end);
  const r = zerosOfInput((end - first) / 2, DEFAULT_MAX_SWEEPS, real);
  const status = STATUS[r.status];
  if (status !== 'verified' && status !== 'unverified') throw statusError(status);
  return r.zeros;
}

const LAYOUTS = { 'auto': 0, 'banner': 1, 'pairs': 2, 'csv': 3, 'expr': 4, 'json': -1, 'pol': 6 };

// A SyntaxError at a place in the text: "input:LINE:COLUMN: what", with
// line and column (from 1, in characters) as properties.
function inputError(text, line, byteColumn, what) {
  const lineText = text.split('\n')[line - 1] || '';
  const bytes = new TextEncoder().encode(lineText).subarray(0, Math.max(byteColumn - 1, 0));
  const column = new TextDecoder().decode(bytes).length + 1;
  const e = new SyntaxError(`input:${line}:${column}: ${what}`);
  e.line = line;
  e.column = column;
  return e;
}

// readPolynomials: every polynomial in text, as vqroots reads a file.
//   text     the whole text
//   options  { layout = 'auto' }: 'expr' (one expression per line, as
//            vqroots -p reads them), 'banner', 'pairs', 'csv', 'json', 'pol'
//            (an MPSolve .pol file, read as vqroots reads it), or
//            'auto' (JSON when the text starts with [ or {, CSV when a line
//            holds a comma, else the banner layout or pairs)
// Returns [{ coefficients, line }]: numbers when every imaginary part is 0,
// else [re, im] pairs, and the line the polynomial starts on.  Throws a
// SyntaxError at the first fault (message "input:LINE:COLUMN: what", and
// line and column properties), a TypeError for text that is not a string.
export function readPolynomials(text, options = {}) {
  if (typeof text !== 'string') throw new TypeError('velquorin: readPolynomials: expected a string');
  const layout = options.layout === undefined ? 'auto' : options.layout;
  if (!(layout in LAYOUTS))
    throw new RangeError(`velquorin: layout ${JSON.stringify(layout)} is none of ` +
      Object.keys(LAYOUTS).map((k) => `'${k}'`).join(', '));
  const json = layout === 'json' || (layout === 'auto' && /^\s*[[{]/.test(text));
  if (json) {
    const r = readJson(text);
    if (r.error) throw inputError(text, r.line, r.column, r.error);
    return r.polys.map((p) => ({
      coefficients: fromPairs(toPairs(p.coefficients, 'readPolynomials').pairs, true), line: 1,
    }));
  }
  const r = read(text, LAYOUTS[layout]);
  if (r.error) throw inputError(text, r.line, r.column, r.error);
  return r.polys.map((p) => ({ coefficients: fromPairs(p.pairs, true), line: p.line }));
}

// parse: the coefficients of one expression as vqroots -p reads it, e.g.
// "(1+2i) z^3 - z + 0.5": numbers when every imaginary part is 0, else
// [re, im] pairs.  Throws a SyntaxError as readPolynomials does.
export function parse(expression) {
  if (typeof expression !== 'string') throw new TypeError('velquorin: parse: expected a string');
  const r = read(expression, 5);
  if (r.error) throw inputError(expression, r.line, r.column, r.error);
  return fromPairs(r.polys[0].pairs, true);
}
