// parse and readPolynomials: vqroots' readers through the module, and the
// place of each error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse, readPolynomials } from '../src/index.js';
import { uniform } from './helpers.js';

test('expressions as vqroots -p reads them', () => {
  // [expression, coefficients]
  const cases = [
    ['z^2 - 1', [1, 0, -1]],
    ['x**3 + 2x', [1, 0, 2, 0]],
    ['(1+2i) z^3 - z + 0.5', [[1, 2], [0, 0], [-1, 0], [0.5, 0]]],
    ['i z - i', [[0, 1], [0, -1]]],
    ['z + z + 1', [2, 1]],
    ['0x1.8p1 z - 0x.8', [3, -0.5]],
    ['4.9e-324 z + 1', [5e-324, 1]],
    ['2.4703282292062328e-324 z + 1', [5e-324, 1]],
    ['1.7976931348623157e308 z', [1.7976931348623157e308, 0]],
  ];
  for (const [text, want] of cases) assert.deepEqual(parse(text), want, text);
});

test('decimal numbers are read to the nearest double, as JavaScript reads them', () => {
  // The module's strtod path against Number(): random digits and exponents
  // over the whole range, subnormals and underflow to 0 among them.
  const next = uniform(2026);
  for (let k = 0; k < 500; k++) {
    const digits = String(Math.floor((next() + 1) * 1e17)).padStart(17, '1');
    const exponent = Math.floor((next() + 1) * 315) - 330; // -330 to 299
    const s = `${digits[0]}.${digits.slice(1)}e${exponent}`;
    assert.equal(parse(`z + ${s}`)[1], Number(s), s);
  }
});

test('errors name the place in the text', () => {
  // [expression, column, message part]
  const cases = [
    ['z^2 + * 3', 7, "found '*'"],
    ['', 1, 'empty expression'],
    ['1e999 z + 1', 1, 'beyond the largest double'],
    ['nan z + 1', 1, 'infinite or NaN'],
    ['0 z^2 + 1', 1, 'z^2, is zero'],
    ['z^2 + y', 7, "'y'"],
    ['é + z', 1, "'\\xC3"],
    ['z + é', 5, "'\\xC3"],
  ];
  for (const [text, column, part] of cases)
    assert.throws(() => parse(text), (e) => e instanceof SyntaxError && e.line === 1 &&
      e.column === column && e.message.startsWith(`input:1:${column}: `) &&
      e.message.includes(part), text);
});

test('the layouts of a file, chosen as vqroots chooses them', () => {
  // [text, layout, polynomials as [line, coefficients]]
  const cases = [
    ['2\n4 2 4\n', 'auto', [[1, [4, 2, 4]]]],
    ['1 0\n0 -1\n\n2\n1 0 -1\n', 'auto', [[1, [[1, 0], [0, -1]]], [4, [1, 0, -1]]]],
    ['re,im\n1,0\n0,-2\n', 'auto', [[2, [[1, 0], [0, -2]]]]],
    ['z^2 - 1\n# a comment\n\nz + 2i\n', 'expr', [[1, [1, 0, -1]], [4, [[1, 0], [0, 2]]]]],
    ['{"coefficients": [[1, 0], [0, -1]], "degree": 1}', 'auto', [[1, [[1, 0], [0, -1]]]]],
    ['[1, -3, 2]', 'auto', [[1, [1, -3, 2]]]],
    ['[{"coefficients": [1, 1]}, {"coefficients": [2, 0, 1]}]', 'json',
      [[1, [1, 1]], [1, [2, 0, 1]]]],
    ['1\n2\n3\n', 'csv', [[1, [1, 2, 3]]]],
    ['dri\n0\n3\n-6\n11\n-6\n1\n', 'pol', [[1, [1, -6, 11, -6]]]],
  ];
  for (const [text, layout, want] of cases) {
    const got = readPolynomials(text, { layout }).map((p) => [p.line, p.coefficients]);
    assert.deepEqual(got, want, JSON.stringify(text));
  }
});

test('a bad file throws at its place', () => {
  // [text, layout, line, column, message part]
  const cases = [
    ['z^2 - 1\nz^ + 1\n', 'expr', 2, 4, 'whole number'],
    ['2\n4 x 4\n', 'banner', 2, 3, "'x'"],
    ['{"coefficients": [1, 2', 'json', 1, 23, 'not JSON'],
    ['{"coefficients": [0, 2]}', 'json', 1, 1, 'leading coefficient is zero'],
    ['{"coefficients": [1, 2], "degree": 2}', 'json', 1, 1, '"degree" is 2'],
    ['[1, "2"]', 'json', 1, 1, 'coefficient 1'],
  ];
  for (const [text, layout, line, column, part] of cases)
    assert.throws(() => readPolynomials(text, { layout }), (e) => e instanceof SyntaxError &&
      e.line === line && e.column === column && e.message.includes(part), JSON.stringify(text));
  assert.throws(() => readPolynomials('1', { layout: 'xml' }), RangeError);
  assert.throws(() => readPolynomials(42), TypeError);
});
