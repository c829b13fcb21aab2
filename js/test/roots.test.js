// roots: numpy.roots's rules for the input and the form of the output, and
// the zeros against closed forms.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findZeros, parse, roots } from '../src/index.js';
import { fromZeros, largestDistance } from './helpers.js';

test('the input rules of numpy.roots and the form of the zeros', () => {
  // [name, coefficients, expected zeros (numbers or pairs), numbers expected]
  const cases = [
    ['z^2 - 1', [1, 0, -1], [-1, 1], true],
    ['z^2 + 1: real input, nonreal zeros as pairs', [1, 0, 1], [[0, 1], [0, -1]], false],
    ['leading zeros dropped', [0, 0, 1, -3, 2], [1, 2], true],
    ['trailing zeros give zeros 0', [1, -1, 0, 0], [0, 0, 1], true],
    ['complex input stays pairs', [[1, 0], [-2, 0]], [[2, 0]], false],
    ['{re, im} objects', [{ re: 1 }, { re: 0, im: -1 }], [[0, 1]], false],
    ['a Float64Array', new Float64Array([1, -5, 6]), [2, 3], true],
    ['a constant has no zeros', [5], [], true],
    ['only zeros', [0, 0, 0], [], true],
    ['nothing', [], [], true],
  ];
  for (const [name, c, want, numbers] of cases) {
    const got = roots(c);
    assert.ok(got.every((z) => (typeof z === 'number') === numbers), name);
    assert.ok(largestDistance(got, want) <= 1e-15, name);
  }
});

test('zeros of closed forms', () => {
  // z^n - 1 for n = 7 and 64: the roots of unity.
  for (const n of [7, 64]) {
    const c = new Array(n + 1).fill(0);
    c[0] = 1; c[n] = -1;
    const want = Array.from({ length: n }, (_, k) =>
      [Math.cos(2 * Math.PI * k / n), Math.sin(2 * Math.PI * k / n)]);
    assert.ok(largestDistance(roots(c), want) <= 4e-16 * 4, `z^${n} - 1`);
  }
  // (z - 1)(z - 2)...(z - 10): integer coefficients, exact in double.
  const wilkinson = Array.from({ length: 10 }, (_, k) => [k + 1, 0]);
  const c = fromZeros(wilkinson).map(([re]) => re);
  assert.ok(largestDistance(roots(c), wilkinson) <= 1e-9);
});

test('a coefficient whose reading calls into the module again', () => {
  // roots writes the coefficients straight into the module's input: a
  // getter that solves or parses meanwhile must not change the answer.
  const plain = [[1, 0], [-6, 0], [11, 0], [-6, 0]];
  const want = roots(plain);
  for (const inner of [() => roots([1, 0, 0, 0, 0, -1]), () => parse('z^9 + 3 z - 1'),
    () => findZeros(new Array(40).fill(1))]) {
    const c = plain.map(([re, im], k) => (k === 2 ? { get re() { inner(); return re; }, im } : [re, im]));
    assert.deepEqual(roots(c), want);
  }
});

test('bad input throws', () => {
  // [coefficients, error class, message part]
  const cases = [
    [[1, NaN], RangeError, 'not_finite'],
    [[1, [0, Infinity]], RangeError, 'not_finite'],
    [[0, NaN], RangeError, 'not_finite'],
    [[1, 'a'], TypeError, 'coefficient 1'],
    [[1, [1, 2, 3]], TypeError, 'coefficient 1'],
    [[1, null], TypeError, 'coefficient 1'],
    ['1 0 -1', TypeError, 'expected an array'],
    [new BigInt64Array(2), TypeError, 'BigInt'],
  ];
  for (const [c, kind, part] of cases)
    assert.throws(() => roots(c), (e) => e instanceof kind && e.message.includes(part),
      JSON.stringify(c, (k, v) => (typeof v === 'bigint' ? String(v) : v)));
});
