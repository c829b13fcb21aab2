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

// toPairs: coefficients, highest power first, as a Float64Array of pairs
// (real part first) and whether every one was a plain number.
//   [in] coefficients  an array or typed array of coefficients
//   [in] name          the argument's name for messages
export function toPairs(coefficients, name) {
  if (ArrayBuffer.isView(coefficients) && !(coefficients instanceof DataView)) {
    if (typeof coefficients[0] === 'bigint')
      throw notCoefficients(name, 'a BigInt array: give numbers');
    return { pairs: interleave(coefficients), real: true };
  }
  if (!Array.isArray(coefficients))
    throw notCoefficients(name, 'expected an array of coefficients, highest power first');
  const pairs = new Float64Array(2 * coefficients.length);
  let real = true;
  for (let k = 0; k < coefficients.length; k++) {
    const c = coefficients[k];
    // (A number is written in place: the imaginary parts start at 0.)
    if (typeof c === 'number') {
      pairs[2 * k] = c;
      continue;
    }
    const [re, im] = part(c, k, name);
    pairs[2 * k] = re;
    pairs[2 * k + 1] = im;
    real = false;
  }
  return { pairs, real };
}

// Real parts into pairs with imaginary parts 0.
function interleave(values) {
  const pairs = new Float64Array(2 * values.length);
  for (let k = 0; k < values.length; k++) pairs[2 * k] = values[k];
  return pairs;
}

// fromPairs: pairs back as coefficients: numbers when asked to and every
// imaginary part is 0, else [re, im] pairs.
export function fromPairs(pairs, numbers) {
  const n = pairs.length / 2, out = new Array(n);
  let real = numbers;
  for (let k = 1; real && k < pairs.length; k += 2) real = pairs[k] === 0;
  for (let k = 0; k < n; k++)
    out[k] = real ? pairs[2 * k] : [pairs[2 * k], pairs[2 * k + 1]];
  return out;
}
