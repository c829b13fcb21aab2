#!/usr/bin/env python3
"""Writes the reproducibility corpus (corpus.txt beside this file).

The corpus is checked in; this script only records how it was made.  Each
polynomial is given by the bit patterns of its coefficients, so the file
means the same doubles on every machine.  Families: well conditioned, badly
conditioned, scaled to the limits of the double range, zeros at the origin,
searches that give up, and high degree.

Usage: python3 makecorpus.py > corpus.txt
"""
import cmath
import math
import random
import struct
from fractions import Fraction


def hexbits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def fromzeros(zeros, lead=1 + 0j):
    """Coefficients of lead * prod(z - zk), highest power first, expanded in
    exact rational arithmetic and rounded once to double."""
    c = [(Fraction(lead.real), Fraction(lead.imag))]
    for z in zeros:
        zr, zi = Fraction(z.real), Fraction(z.imag)
        c.append((Fraction(0), Fraction(0)))
        for k in range(len(c) - 1, 0, -1):
            ar, ai = c[k - 1]
            c[k] = (c[k][0] - (zr * ar - zi * ai), c[k][1] - (zr * ai + zi * ar))
    return [complex(float(r), float(i)) for r, i in c]


def gaussian(rng, n, real=False):
    return [complex(rng.gauss(0, 1), 0 if real else rng.gauss(0, 1)) for _ in range(n + 1)]


def spread(rng, n, decades):
    """Coefficients with random signs and moduli 10^u, u uniform in +-decades."""
    out = []
    for _ in range(n + 1):
        mr = 10.0 ** rng.uniform(-decades, decades)
        mi = 10.0 ** rng.uniform(-decades, decades) if rng.random() < 0.5 else 0.0
        out.append(complex(mr * rng.choice((-1, 1)), mi * rng.choice((-1, 1))))
    return out


def chebyshev(n):
    t = [[1], [1, 0]]
    for k in range(2, n + 1):
        c = [0] * (k + 1)
        for j, v in enumerate(t[k - 1]):
            c[j] += 2 * v
        for j, v in enumerate(t[k - 2]):
            c[j + 2] -= v
        t.append(c)
    return [complex(v, 0) for v in t[n]]


def monomial(n, c):
    """z^n + c."""
    return [1 + 0j] + [0j] * (n - 1) + [complex(c)]


def circle(n, radius, phase=0.0):
    return [cmath.rect(radius, 2 * math.pi * k / n + phase) for k in range(n)]


def main():
    rng = random.Random(20261222)
    polys = []

    def add(name, coeffs):
        polys.append((name, coeffs))

    # Small cases of the contract.
    add("constant", [5 + 0j])
    add("linear", [2 + 0j, 4 + 0j])
    add("leading_i", [1j, 1 + 0j])
    add("leading_zero", [0j, 1 + 0j, 2 + 0j])
    add("leading_negzero", [complex(-0.0, -0.0), 1 + 0j, 2 + 0j])
    add("test_polynomial", [4 + 0j, 2 + 0j, 4 + 0j])

    # Well conditioned.
    add("roots_123", fromzeros([1, 2, 3]))
    add("separated_complex", fromzeros([1 + 2j, -3 + 0.5j, 0.25 - 1j, 2 - 2j, -1 - 1j],
                                       0.5 - 2j))
    for n in (5, 10, 20, 40):
        add("gauss_complex_%d" % n, gaussian(rng, n))
    add("gauss_real_30", gaussian(rng, 30, real=True))
    add("two_circles_40", fromzeros(circle(20, 0.5, 0.1) + circle(20, 2, 0.2)))
    add("spiral_24", fromzeros([cmath.rect(0.5 + k / 16, 2.4 * k) for k in range(24)]))

    # Badly conditioned.
    add("wilkinson_10", fromzeros(list(range(1, 11))))
    add("wilkinson_20", fromzeros(list(range(1, 21))))
    add("cluster_3", fromzeros([1, 1.001, 1.002, -2 + 1j, -3j]))
    add("triple_zero", fromzeros([1, 1, 1, -2]))
    add("eightfold_zero", fromzeros([1] * 8))
    add("double_complex", fromzeros([1j, 1j, -1, 3]))
    add("chebyshev_20", chebyshev(20))
    add("chebyshev_40", chebyshev(40))
    add("unity_33", monomial(33, -1))
    add("unity_64", monomial(64, -1))
    add("unity_64_plus", monomial(64, 1))
    add("unity_100", monomial(100, -1))

    # Scaled to the limits of the double range.
    add("lead_1e300", fromzeros([1 + 1j, 0.5 + 1.25j, 1.5j, -0.5 + 1.75j], 1e300))
    add("lead_1e-300", fromzeros([1, 2, 3], 1e-300))
    add("all_1e200", [1e200 + 0j] * 6)
    add("all_1e-300", [1e-300 + 0j] * 6)
    add("zeros_1e-150", fromzeros([1e-150, -3e-150 + 2e-150j]))
    add("zeros_1e-100_lead_1e200", fromzeros([1e-100, 2e-100, 3e-100, 4e-100], 1e200))
    add("near_max", [1.7e308 + 0j, -1.6e308 + 1e308j, 1.5e308 + 0j])
    add("subnormal_coefficients", [5e-324 + 0j, 1e-310 + 0j, -2e-320 + 3e-315j])
    add("tiny_next_to_huge", [1e-308 + 0j, 1e308 + 0j, 1 + 0j])
    add("huge_next_to_tiny", [1e308 + 0j, 1e-308 + 0j, -1e308 + 0j])
    add("spread_1e308", [1e308 + 0j, 1e-308 + 0j, 1 + 1j, -1e-308 + 0j, 1e308 + 0j])
    add("ratio_overflows", [1e-300 + 0j, 0j, 1e300 + 0j])
    # Found by the fuzzer: the Cauchy bound's Newton iteration cycled for ever
    # among subnormals before it stopped where x repeats.
    add("subnormal_bound", [complex(1, 4.450147717014403e-308), 0j, -1 + 1j, 1.8e-322j, 0j])
    # Found by the fuzzer: all coefficients subnormal, x wandered for ever.
    add("subnormal_quadratic", [5e-324 + 0j, 0j, 1.518e-320 + 0j])
    add("subnormal_quartic", [3e-323 + 0j, 0j, 0j, 6e-323 + 0j, 0j])
    add("subnormal_octic", [3e-323 + 0j] + [0j] * 7 + [2.42764e-319j])

    # Not finite: rejected before anything is echoed or stored.
    inf, nan = float("inf"), float("nan")
    add("nan_leading", [complex(nan, 0), 1 + 0j, 2 + 0j])
    add("inf_imaginary_constant", [1 + 0j, 2 + 0j, complex(0, -inf)])
    add("inf_beside_origin_zeros", [1 + 0j, complex(inf, 0), 0j, 0j])

    # Zeros at the origin.
    add("origin_double", [1 + 0j, 0j, 0j])
    add("origin_then_stages", [1 + 0j, 0j, -1 + 0j, 0j])
    add("origin_complex_rest", [1 + 0j, 0j, 1 + 0j, 0j, 0j])
    add("origin_all_five", [complex(-3, 1)] + [0j] * 5)
    add("origin_negzero", [1 + 0j, 2 + 0j, complex(-0.0, 0.0), complex(0.0, -0.0)])
    add("origin_three_gauss_10", gaussian(rng, 10) + [0j] * 3)

    # Searches that give up: coefficients spread over many decades.
    for k in range(6):
        add("spread_100_%d" % k, spread(rng, 12 + k, 100))
    for k in range(4):
        add("spread_300_%d" % k, spread(rng, 8 + 2 * k, 300))

    # High degree.
    add("gauss_complex_100", gaussian(rng, 100))
    add("gauss_complex_200", gaussian(rng, 200))
    add("gauss_complex_300", gaussian(rng, 300))
    add("gauss_real_300", gaussian(rng, 300, real=True))
    add("unity_300", monomial(300, -1))
    add("gauss_complex_1000", gaussian(rng, 1000))
    add("gauss_real_2000", gaussian(rng, 2000, real=True))

    print("# Reproducibility corpus: written by makecorpus.py, do not edit by hand.")
    print("# poly NAME DEGREE, then DEGREE + 1 lines: bit patterns of re and im,")
    print("# index 0 the highest power.")
    for name, c in polys:
        print("poly %s %d" % (name, len(c) - 1))
        for z in c:
            print(hexbits(z.real), hexbits(z.imag))


if __name__ == "__main__":
    main()
