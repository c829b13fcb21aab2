// Compiled by tsc --noEmit --strict (CI): the declarations in index.d.ts
// take the package's documented uses and refuse wrong ones.
import {
  DEFAULT_MAX_SWEEPS, findZeros, parse, readPolynomials, region, roots,
  type InputError, type Pair, type Result,
} from '../../src/index.js';

const z: number[] | Pair[] = roots([1, 0, -1]);
const r: Result = findZeros([[1, 0], { re: 0, im: -1 }, 2], {
  maxSweeps: DEFAULT_MAX_SWEEPS, region: region.disk([0.5, 0], 1), order: 'modulus',
});
const first: 'verified' | 'unverified' = r.status;
const radius: number = r.radius[0];
const kind: 'real' | 'nonreal' | 'undecided' = r.real[0];
findZeros(new Float64Array([1, -1]), { region: 'unit-disk' });
findZeros([1, -1], { region: region.halfPlane('upper', 0.5) });
const c: number[] | Pair[] = parse('z^2 - 1');
const polys: { coefficients: number[] | Pair[]; line: number }[] =
  readPolynomials('z^2 - 1', { layout: 'expr' });
try {
  parse('z^');
} catch (e) {
  const where: number = (e as InputError).column;
  void where;
}
// @ts-expect-error: an order that is none of the three
findZeros([1, -1], { order: 'size' });
// @ts-expect-error: a region shape that does not exist
findZeros([1, -1], { region: 'circle' });
// @ts-expect-error: strings are not coefficients
roots(['1', '0']);
void [z, first, radius, kind, c, polys];
