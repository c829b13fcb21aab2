#!/usr/bin/python3
"""Writes the benchmark corpus of bench/compare and the zeros that are known
exactly.

    make_corpus.py CORPUS EXACT

CORPUS gets every polynomial, EXACT the zeros of the families whose zeros are
known in closed form (roots of unity, products of linear factors with integer
coefficients that doubles hold exactly).  The other reference zeros come from
bench/refzeros (multiprecision, guaranteed digits), and merge_refs.py joins
the two.  Every random draw comes from a generator seeded with the name of its
polynomial, so the corpus is the same on every run.

File format, both files: a block per polynomial,
    poly NAME FAMILY DEGREE REAL        (REAL 1 when every coefficient is real)
followed by DEGREE + 1 lines "re im" (coefficients, highest power first) or,
in EXACT, DEGREE lines "re im" (zeros).  Coefficients are written as the
shortest decimals that read back to the same doubles.
Needs mpmath (Debian: python3-mpmath).
"""
import random
import sys

import mpmath

mpmath.mp.dps = 60

DEGREES = [10, 20, 50, 100, 200, 500, 1000]
COUNT = {10: 8, 20: 8, 50: 8, 100: 8, 200: 4, 500: 3, 1000: 2}


def rng(name):
    return random.Random(name)  # str seeds hash with SHA-512: stable


def from_zeros(zeros):
    """Coefficients (highest first) of prod (z - w), at mp precision."""
    c = [mpmath.mpc(1)]
    for w in zeros:
        nxt = c + [mpmath.mpc(0)]
        for k in range(1, len(nxt)):
            nxt[k] -= w * c[k - 1]
        c = nxt
    return c


def from_int_zeros(zeros):
    """Exact Gaussian-integer coefficients of prod (z - w), w = (re, im)."""
    c = [(1, 0)]
    for wr, wi in zeros:
        nxt = c + [(0, 0)]
        for k in range(1, len(nxt)):
            ar, ai = c[k - 1]
            nxt[k] = (nxt[k][0] - (wr * ar - wi * ai), nxt[k][1] - (wr * ai + wi * ar))
        c = nxt
    return c


def exact_in_double(c):
    return all(abs(x) <= 2 ** 53 for re, im in c for x in (re, im))


def to_pairs(c):
    return [(float(mpmath.re(x)), float(mpmath.im(x))) for x in c]


def fmt(x):
    return repr(float(x)) if x != 0 else "0"


def fmt_mp(x):
    return mpmath.nstr(x, 30, min_fixed=1, max_fixed=0) if x != 0 else "0"


class Writer:
    def __init__(self, corpus, exact):
        self.corpus = corpus
        self.exact = exact

    def poly(self, name, family, coeffs, zeros=None):
        n = len(coeffs) - 1
        real = int(all(im == 0 for _, im in coeffs))
        head = "poly %s %s %d %d\n" % (name, family, n, real)
        self.corpus.write(head)
        for re, im in coeffs:
            self.corpus.write("%s %s\n" % (fmt(re), fmt(im)))
        if zeros is not None:
            self.exact.write(head)
            for w in zeros:
                w = mpmath.mpc(w)
                self.exact.write("%s %s\n" % (fmt_mp(w.real), fmt_mp(w.imag)))


def gaussian_poly(name, n, real, scale=1.0):
    r = rng(name)
    out = []
    for _ in range(n + 1):
        re = r.gauss(0.0, 1.0) * scale
        im = 0.0 if real else r.gauss(0.0, 1.0) * scale
        out.append((re, im))
    return out


def main():
    corpus_path, exact_path = sys.argv[1], sys.argv[2]
    with open(corpus_path, "w") as corpus, open(exact_path, "w") as exact:
        w = Writer(corpus, exact)

        for fam, real in (("random_complex", False), ("random_real", True)):
            for n in DEGREES:
                for k in range(COUNT[n]):
                    name = "%s_%d_%d" % (fam, n, k)
                    w.poly(name, fam, gaussian_poly(name, n, real))

        # z^n - 1: exact coefficients, zeros exp(2 pi i k / n).
        for n in DEGREES:
            c = [(1.0, 0.0)] + [(0.0, 0.0)] * (n - 1) + [(-1.0, 0.0)]
            zs = [mpmath.expjpi(mpmath.mpf(2 * k) / n) for k in range(n)]
            w.poly("unity_%d" % n, "unity", c, zs)

        # Chebyshev T_n in the monomial basis; exact while the integer
        # coefficients fit a double, rounded beyond.
        for n in (10, 20, 30, 40, 60):
            t0, t1 = [1], [1, 0]  # highest power first
            for _ in range(n - 1):
                t2 = [2 * a for a in t1] + [0]
                for k in range(len(t0)):
                    t2[k + 2] -= t0[k]
                t0, t1 = t1, t2
            c = [(float(a), 0.0) for a in t1]
            exact = all(abs(a) <= 2 ** 53 for a in t1)
            zs = [mpmath.cos((2 * k - 1) * mpmath.pi / (2 * n)) for k in range(1, n + 1)]
            w.poly("chebyshev_%d" % n, "chebyshev", c, zs if exact else None)

        # Wilkinson-type: (z - 1)(z - 2)...(z - n).
        for n in (10, 15, 20, 25, 30):
            ic = from_int_zeros([(k, 0) for k in range(1, n + 1)])
            c = [(float(a), float(b)) for a, b in ic]
            zs = list(range(1, n + 1)) if exact_in_double(ic) else None
            w.poly("wilkinson_%d" % n, "wilkinson", c, zs)

        # Multiple zeros at Gaussian integers: exact coefficients.
        multiple = [
            [((1, 0), 2), ((-2, 0), 2), ((0, 1), 2), ((1, -1), 2), ((3, 0), 2)],
            [((1, 0), 3), ((-1, 0), 3), ((0, 2), 3)],
            [((1, 1), 4), ((-1, 0), 4)],
            [((2, 0), 5), ((0, -1), 3), ((-1, 1), 2)],
            [((1, 0), 6), ((-1, 0), 6)],
            [((1, 0), 8)],
            [((1, 0), 4), ((2, 0), 4), ((3, 0), 4), ((4, 0), 4)],
        ]
        for k, factors in enumerate(multiple):
            iz = [w_ for w_, m in factors for _ in range(m)]
            ic = from_int_zeros(iz)
            assert exact_in_double(ic)
            c = [(float(a), float(b)) for a, b in ic]
            w.poly("multiple_%d" % k, "multiple", c, [mpmath.mpc(a, b) for a, b in iz])

        # Clusters of m zeros on a circle of radius r about a random centre,
        # the remaining zeros Gaussian.
        for k, (n, m, r) in enumerate([(20, 3, 1e-3), (20, 4, 1e-5), (30, 5, 1e-6),
                                       (30, 3, 1e-8), (50, 6, 1e-4), (50, 2, 1e-10)]):
            name = "clustered_%d" % k
            g = rng(name)
            centre = mpmath.mpc(g.gauss(0, 1), g.gauss(0, 1))
            phase = g.random()
            zs = [centre + r * mpmath.expjpi(2 * (j + phase) / m) for j in range(m)]
            zs += [mpmath.mpc(g.gauss(0, 1), g.gauss(0, 1)) for _ in range(n - m)]
            w.poly(name, "clustered", to_pairs(from_zeros(zs)))

        # Random complex coefficients times 1e200 and 1e-200.
        for n in (20, 50, 100):
            for tag, s in (("big", 1e200), ("small", 1e-200)):
                for k in range(2):
                    name = "scaled_%s_%d_%d" % (tag, n, k)
                    w.poly(name, "scaled", gaussian_poly(name, n, False, s))

        # Zeros with moduli spread log-uniformly over 10^-3 .. 10^3.
        for n in (10, 20, 30, 40):
            for k in range(2):
                name = "spread_%d_%d" % (n, k)
                g = rng(name)
                zs = [mpmath.mpf(10) ** (6 * g.random() - 3) * mpmath.expjpi(2 * g.random())
                      for _ in range(n)]
                w.poly(name, "spread", to_pairs(from_zeros(zs)))


if __name__ == "__main__":
    main()
