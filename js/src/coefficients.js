// Coefficients as users write them, turned into the pairs of doubles the
// module reads; the errors for what is not a coefficient.

// A TypeError naming the argument and what was wrong with it.
function notCoefficients(name, what) {
  return new TypeError(`velquorin: ${name}: ${what}`);
}

// One coefficient: a number, a [re, im] pair or an {re, im} object (im may
// be left out: 0).  Returns [re, im], or throws a TypeError that says which
// entry is wrong.
function part(c, k, name) {
  if (typeof c === 'number') return [c, 0];
  if (Array.isArray(c)) {
    if (c.length === 2 && typeof c[0] === 'number' && typeof c[1] === 'number')
      return [c[0], c[1]];
  } else if (c !== null && typeof c === 'object' && typeof c.re === 'number' &&
             (c.im === undefined || typeof c.im === 'number')) {
    return [c.re, c.im === undefined ? 0 : c.im];
  }
  throw notCoefficients(name, `coefficient ${k} is not a number, a [re, im] pair of ` +
    'numbers or an {re, im} object');
}

// countOf: the number of coefficients of an array or typed array of them,
// or the TypeError toPairs throws for what is neither.
export function countOf(coefficients, name) {
  if (ArrayBuffer.isView(coefficients) && !(coefficients instanceof DataView)) {
    if (typeof coefficients[0] === 'bigint')
      throw notCoefficients(name, 'a BigInt array: give numbers');
    return coefficients.length;
  }
  if (!Array.isArray(coefficients))
    throw notCoefficients(name, 'expected an array of coefficients, highest power first');
  return coefficients.length;
}

// writePairs: the countOf(coefficients) coefficients as pairs (real part
// first) into out[at], out[at + 1], ... (every double written); returns
// whether every one was a plain number.  Throws a TypeError for an entry
// that is not a coefficient.
export function writePairs(coefficients, name, out, at) {
  const n = coefficients.length;
  if (!Array.isArray(coefficients)) {
    for (let k = 0; k < n; k++) {
      out[at + 2 * k] = coefficients[k];
      out[at + 2 * k + 1] = 0;
    }
    return true;
  }
  let real = true;
  for (let k = 0; k < n; k++) {
    const c = coefficients[k];
    if (typeof c === 'number') {
      out[at + 2 * k] = c;
      out[at + 2 * k + 1] = 0;
      continue;
    }
    const [re, im] = part(c, k, name);
    out[at + 2 * k] = re;
    out[at + 2 * k + 1] = im;
    real = false;
  }
  return real;
}

// toPairs: coefficients, highest power first, as a Float64Array of pairs
// (real part first) and whether every one was a plain number.
//   [in] coefficients  an array or typed array of coefficients
//   [in] name          the argument's name for messages
export function toPairs(coefficients, name) {
  const pairs = new Float64Array(2 * countOf(coefficients, name));
  const real = writePairs(coefficients, name, pairs, 0);
  return { pairs, real };
}

// fromPairs: pairs back as coefficients: numbers when asked to and every
// imaginary part is 0, else [re, im] pairs.
// (n pairs from pairs[at]: by default all of them.)
export function fromPairs(pairs, numbers, at = 0, n = pairs.length / 2) {
  const out = new Array(n);
  let real = numbers;
  for (let k = 0; real && k < n; k++) real = pairs[at + 2 * k + 1] === 0;
  for (let k = 0; k < n; k++)
    out[k] = real ? pairs[at + 2 * k] : [pairs[at + 2 * k], pairs[at + 2 * k + 1]];
  return out;
}
