// What the tests share: polynomials with known zeros and the matching of
// found zeros to them.

// Coefficients (pairs, highest power first) of prod (z - r) over the given
// zeros (pairs); exact when every partial product is.
export function fromZeros(zeros) {
  let c = [[1, 0]];
  for (const [zr, zi] of zeros) {
    const n = c.map(() => [0, 0]).concat([[0, 0]]);
    c.forEach(([a, b], k) => {
      n[k][0] += a; n[k][1] += b;
      n[k + 1][0] -= a * zr - b * zi; n[k + 1][1] -= a * zi + b * zr;
    });
    c = n;
  }
  return c;
}

// As pairs: a zero given as a number or a pair.
export const pair = (z) => (typeof z === 'number' ? [z, 0] : z);

// The largest distance from each expected zero to the found zero matched to
// it (each found zero used once, nearest first), and that the counts agree.
export function largestDistance(found, expected) {
  if (found.length !== expected.length)
    throw new Error(`${found.length} zeros found, ${expected.length} expected`);
  const left = found.map(pair);
  let worst = 0;
  for (const e of expected.map(pair)) {
    let best = -1, bestD = Infinity;
    left.forEach((f, k) => {
      const d = Math.hypot(f[0] - e[0], f[1] - e[1]);
      if (d < bestD) { bestD = d; best = k; }
    });
    left.splice(best, 1);
    worst = Math.max(worst, bestD);
  }
  return worst;
}

// A generator of doubles uniform in [-1, 1) from a seed (xorshift64*),
// the same sequence on every engine.
export function uniform(seed) {
  let s = BigInt(seed) | 1n;
  const mask = (1n << 64n) - 1n;
  return () => {
    s ^= s >> 12n; s ^= (s << 25n) & mask; s ^= s >> 27n;
    const r = (s * 2685821657736338717n) & mask;
    return Number(r >> 11n) / 2 ** 52 - 1;
  };
}
