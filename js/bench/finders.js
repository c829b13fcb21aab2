// The finders the benchmark measures, each as a function from coefficients
// (pairs [re, im], highest power first) to zeros as [re, im] pairs, with
// what it applies to.  Imported by the timing worker only, so that a peer
// that never returns can be stopped.
import { roots } from '../src/index.js';

// realOnly: finds real zeros of real polynomials only; maxDegree: the
// largest degree it takes.
export const FINDERS = {
  'velquorin (WebAssembly)': {
    load: async () => (c) => {
      const real = c.every(([, im]) => im === 0);
      const z = roots(real ? c.map(([re]) => re) : c);
      return z.map((w) => (typeof w === 'number' ? [w, 0] : w));
    },
  },
  'durand-kerner': {
    // Lowest power first, real and imaginary parts apart; its defaults.
    load: async () => {
      const dk = (await import('durand-kerner')).default;
      return (c) => {
        const low = c.slice().reverse();
        const [re, im] = dk(low.map(([r]) => r), low.map(([, i]) => i));
        return re.map((r, k) => [r, im[k]]);
      };
    },
  },
  'kld-polynomial': {
    realOnly: true,
    load: async () => {
      const { Polynomial } = await import('kld-polynomial');
      return (c) => new Polynomial(...c.map(([re]) => re)).getRoots().map((r) => [r, 0]);
    },
  },
  'flo-poly': {
    realOnly: true,
    load: async () => {
      const { allRoots } = await import('flo-poly');
      return (c) => allRoots(c.map(([re]) => re)).map((r) => [r, 0]);
    },
  },
  'mathjs': {
    // polynomialRoot takes the constant first, up to the cubic.
    maxDegree: 3,
    load: async () => {
      const { polynomialRoot } = await import('mathjs');
      return (c) => polynomialRoot(...c.slice().reverse().map(([re, im]) => (im === 0 ? re : { re, im })))
        .map((z) => (typeof z === 'number' ? [z, 0] : [z.re, z.im]));
    },
  },
};
