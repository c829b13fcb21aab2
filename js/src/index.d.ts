// Types of the velquorin package.  Coefficients are highest power first:
// [1, 0, -1] is z^2 - 1.

/** One coefficient: a real number, a [re, im] pair or an {re, im} object. */
export type Coefficient = number | [number, number] | { re: number; im?: number };

/** Coefficients, highest power first: an array, or a typed array of numbers. */
export type Coefficients =
  | readonly Coefficient[]
  | Float64Array | Float32Array | Int32Array | Uint32Array
  | Int16Array | Uint16Array | Int8Array | Uint8Array | Uint8ClampedArray;

/** A zero as a [re, im] pair. */
export type Pair = [number, number];

/** A closed region of the complex plane, as made by `region`. */
export type Region =
  | { shape: 'plane' }
  | { shape: 'real-axis' }
  | { shape: 'disk'; centre: number | [number, number] | { re: number; im?: number }; radius: number }
  | { shape: 'rectangle'; reMin: number; reMax: number; imMin: number; imMax: number };

export interface Options {
  /** Most Aberth-Ehrlich sweeps of the first stage (default 100). */
  maxSweeps?: number;
  /** Only the zeros that may lie here are returned (default the plane). */
  region?: Region | 'plane' | 'real-axis' | 'unit-disk';
  /** 'none' (as found), 'real-imag' or 'modulus' (then real, then imaginary part). */
  order?: 'none' | 'real-imag' | 'modulus';
}

export interface Result {
  /** 'verified': each zero alone in its disk; 'unverified': some disks overlap. */
  status: 'verified' | 'unverified';
  /** The zeros, a 0 for each trailing zero coefficient first. */
  zeros: Pair[];
  /**
   * |z - zeros[k]| <= radius[k]: the disks hold every zero of the polynomial
   * with the given doubles as coefficients, and a connected component of m
   * disks holds exactly m.  Infinity where no bound could be formed.
   */
  radius: number[];
  /** The number of disks in zero k's component; 1: a verified simple zero. */
  cluster: number[];
  /** What is proven about the imaginary part of each zero. */
  real: ('real' | 'nonreal' | 'undecided')[];
  /** Whether each zero is proven inside the region, or undecided. */
  inRegion: ('inside' | 'undecided')[];
  /** Zeros in the region, with multiplicity: from regionInside to regionInside + regionUndecided. */
  regionInside: number;
  regionUndecided: number;
  /** Zeros the solver core found (0 when the starting points came from the Newton polygon). */
  solverFound: number;
  /** Aberth-Ehrlich sweeps made, all stages. */
  sweeps: number;
}

export const DEFAULT_MAX_SWEEPS: number;

export const region: {
  plane(): Region;
  realAxis(): Region;
  disk(centre: number | [number, number] | { re: number; im?: number }, radius: number): Region;
  unitDisk(): Region;
  rectangle(reMin: number, reMax: number, imMin: number, imMax: number): Region;
  halfPlane(side: 'upper' | 'lower' | 'right' | 'left', c?: number): Region;
};

/**
 * Every zero with a proven radius, as the C++ vq::find_zeros gives them.
 * @throws TypeError for what is not coefficients or options
 * @throws RangeError (with a `status` property: 'leading_zero', 'not_finite'
 *   or 'bad_region') for a leading coefficient 0 + 0i or none, an infinite or
 *   NaN coefficient, or a region that is none
 */
export function findZeros(coefficients: Coefficients, options?: Options): Result;

/**
 * The zeros as numpy.roots gives them: leading zeros dropped, [] for none or
 * only zeros; numbers when every coefficient is a number and every zero is
 * real, else [re, im] pairs.
 */
export function roots(coefficients: Coefficients): number[] | Pair[];

/** The coefficients of one expression as `vqroots -p` reads it. @throws SyntaxError */
export function parse(expression: string): number[] | Pair[];

/** Every polynomial in a text, as vqroots reads a file. @throws SyntaxError */
export function readPolynomials(
  text: string,
  options?: { layout?: 'auto' | 'expr' | 'banner' | 'pairs' | 'csv' | 'json' | 'pol' },
): { coefficients: number[] | Pair[]; line: number }[];

/** The error of bad text: "input:LINE:COLUMN: what". */
export interface InputError extends SyntaxError {
  line: number;
  column: number;
}
