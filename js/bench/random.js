// The benchmark's random numbers, shared by bench.js and small.js so that
// both time the same polynomials.

// uniform: a function returning doubles uniform in [-1, 1) from a seed
// (xorshift64*).
export function uniform(seed) {
  let s = BigInt(seed) | 1n;
  const mask = (1n << 64n) - 1n;
  return () => {
    s ^= s >> 12n; s ^= (s << 25n) & mask; s ^= s >> 27n;
    return Number(((s * 2685821657736338717n) & mask) >> 11n) / 2 ** 52 - 1;
  };
}
