// findZeros: the disks hold the known zeros, clusters, regions, order, and
// the errors for bad input and options.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findZeros, parse, region, roots } from '../src/index.js';
import { fromZeros, largestDistance, uniform } from './helpers.js';

// Whether every expected zero lies in some disk of the result.
function covered(r, expected) {
  return expected.every(([er, ei]) => r.zeros.some(([zr, zi], k) =>
    Math.hypot(zr - er, zi - ei) <= r.radius[k]));
}

test('the disks hold the zeros and each verified one holds one', () => {
  // Zeros on a grid of quarters: the products are exact in double.
  const zeros = [[0.5, 0], [-1.25, 0.75], [-1.25, -0.75], [2, 0], [0, 1.5], [0.25, -2]];
  const r = findZeros(fromZeros(zeros));
  assert.equal(r.status, 'verified');
  assert.deepEqual(r.cluster, [1, 1, 1, 1, 1, 1]);
  assert.ok(covered(r, zeros));
  assert.ok(r.radius.every((x) => x > 0 && x < 1e-13));
  assert.ok(largestDistance(r.zeros, zeros) <= 1e-15);
});

test('real coefficients: conjugate pairs to the bit, real zeros proven real', () => {
  const next = uniform(12);
  const c = Array.from({ length: 42 }, next); // odd degree: a real zero at least
  const r = findZeros(c);
  for (let k = 0; k < r.zeros.length; k++) {
    const [re, im] = r.zeros[k];
    if (r.real[k] === 'real') {
      assert.equal(im, 0);
    } else {
      assert.ok(r.zeros.some(([a, b]) => a === re && b === -im), 'conjugate of zero ' + k);
    }
  }
  assert.ok(r.real.includes('real') && r.real.includes('nonreal'));
});

test('a triple zero is one cluster of three disks that holds it', () => {
  const r = findZeros([1, -3, 3, -1]);
  assert.equal(r.status, 'unverified');
  assert.deepEqual(r.cluster, [3, 3, 3]);
  assert.ok(covered(r, [[1, 0]]));
});

test('a region keeps the zeros that may lie in it, with a proven count', () => {
  const zeros = [[0.5, 0], [0, -0.25], [2, 0], [-3, 1]];
  const r = findZeros(fromZeros(zeros), { region: 'unit-disk', order: 'modulus' });
  assert.equal(r.regionInside, 2);
  assert.equal(r.regionUndecided, 0);
  assert.deepEqual(r.inRegion, ['inside', 'inside']);
  assert.ok(largestDistance(r.zeros, [[0, -0.25], [0.5, 0]]) <= 1e-15);
  assert.ok(Math.hypot(...r.zeros[0]) < Math.hypot(...r.zeros[1]), 'order by modulus');
  // The same through the other shapes: [region, inside, undecided].  With
  // complex coefficients no zero off the origin is proven real.
  const shapes = [
    [region.disk([2, 0], 0.5), 1, 0], [region.halfPlane('left', -1), 1, 0],
    [region.rectangle(-1, 3, -0.5, 0.5), 3, 0], [region.realAxis(), 0, 2],
  ];
  for (const [where, inside, undecided] of shapes) {
    const q = findZeros(fromZeros(zeros), { region: where });
    assert.deepEqual([q.regionInside, q.regionUndecided], [inside, undecided],
      JSON.stringify(where));
  }
});

test('order real-imag sorts by real part, then imaginary part', () => {
  const r = findZeros([1, 0, 0, 0, -1], { order: 'real-imag' });
  const keys = r.zeros.map(([re, im]) => [Math.round(re), Math.round(im)]);
  assert.deepEqual(keys, [[-1, 0], [0, -1], [0, 1], [1, 0]]);
});

test('bad input and options throw, with the statuses of find_zeros', () => {
  // [coefficients, options, error class, message part, status]
  const cases = [
    [[0, 1], undefined, RangeError,
      'leading_zero: no coefficients, or the first one is 0 + 0i', 'leading_zero'],
    [[], undefined, RangeError, 'leading_zero', 'leading_zero'],
    [[1, -Infinity], undefined, RangeError,
      'not_finite: a coefficient has an infinite or NaN part', 'not_finite'],
    [[1, 1], { region: region.disk(0, -1) }, RangeError, 'bad_region', 'bad_region'],
    [[1, 1], { region: region.rectangle(1, 0, 0, 1) }, RangeError, 'bad_region', 'bad_region'],
    [[1, 1], { region: 'circle' }, TypeError, 'region', undefined],
    [[1, 1], { region: { shape: 'disk', centre: 0 } }, TypeError, 'radius', undefined],
    [[1, 1], { maxSweep: 5 }, TypeError, 'unknown option "maxSweep"', undefined],
    [[1, 1], { maxSweeps: -1 }, RangeError, 'maxSweeps', undefined],
    [[1, 1], { maxSweeps: 2.5 }, RangeError, 'maxSweeps', undefined],
    [[1, 1], { order: 'size' }, RangeError, 'order "size"', undefined],
    [[1, 1], 'fast', TypeError, 'options', undefined],
    [{ length: 2 }, undefined, TypeError, 'expected an array', undefined],
  ];
  for (const [c, options, kind, part, status] of cases)
    assert.throws(() => findZeros(c, options),
      (e) => e instanceof kind && e.message.includes(part) && e.status === status,
      `${JSON.stringify(c)} ${JSON.stringify(options)}`);
});

test('a coefficient or an option whose reading calls into the module again', () => {
  // findZeros writes the coefficients straight into the module's input and
  // reads its options after them: a getter of either that solves or parses
  // meanwhile must not change the result.
  const plain = [[1, 0], [-6, 0], [11, 0], [-6, 0]];
  const disk = () => region.disk([2, 0], 0.5);
  const want = findZeros(plain, { region: disk() });
  for (const inner of [() => roots([1, 0, 0, 0, 0, -1]), () => parse('z^9 + 3 z - 1'),
    () => findZeros(new Array(40).fill(1))]) {
    const c = plain.map(([re, im], k) => (k === 2 ? { get re() { inner(); return re; }, im } : [re, im]));
    assert.deepEqual(findZeros(c, { region: disk() }), want);
    assert.deepEqual(findZeros(plain, { get region() { inner(); return disk(); } }), want);
  }
});

test('a constant has no zeros and is verified', () => {
  const r = findZeros([3]);
  assert.equal(r.status, 'verified');
  assert.deepEqual(r.zeros, []);
});
