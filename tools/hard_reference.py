#!/usr/bin/python3
"""Writes tests/hard_reference.inc: polynomials whose zeros or coefficients
reach the ends of the range of doubles, with their zeros to 80 digits,
each part written as a sum hi + lo of two doubles.

The coefficients are built exactly (integers or fractions), rounded once to
double, and the doubles are taken exactly; the zeros are those of the
polynomial with exactly these coefficients.  They are found by simultaneous
iteration in mpmath from the circles of the Newton polygon and then
certified: each lies in a disk n |p(z)| / |a_0 prod (z - z_j)| of at most
1e-60 of its modulus, and the disks are pairwise disjoint, so each holds
exactly one zero.  Needs python3-mpmath (Debian).  Run from the repository
root:  /usr/bin/python3 tools/hard_reference.py
"""
import os
import sys
from fractions import Fraction

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hard_families as fam  # noqa: E402

mp.mp.dps = 80


def frompolyzeros(lead, zs):
    """lead * prod (z - r), exactly, highest power first; zs are pairs of
    Fractions (re, im)."""
    c = [(Fraction(lead), Fraction(0))]
    for (rr, ri) in zs:
        n = c + [(Fraction(0), Fraction(0))]
        for k in range(len(c)):
            ar, ai = c[k]
            n[k + 1] = (n[k + 1][0] - (ar * rr - ai * ri),
                        n[k + 1][1] - (ar * ri + ai * rr))
        c = n
    return [complex(float(a), float(b)) for a, b in c]


def spike():
    """z^200 + 1e300 z^14 + z^5 + 1: 14 zeros near 3.6e-22, 186 near 41."""
    c = [0.0] * 201
    c[0] = 1.0
    c[200 - 14] = 1e300
    c[200 - 5] = 1.0
    c[200] = 1.0
    return [complex(x, 0.0) for x in c]


def monomial(n, lead, const):
    c = [0.0] * (n + 1)
    c[0] = lead
    c[n] = -const
    return [complex(x, 0.0) for x in c]


def spread(rotate):
    """1e-300 prod (z - 10^k w^k), k = -300, -200, ..., 300: zeros over 600
    orders of magnitude, coefficients from 1e-300 to 1e300; w = 1 or i."""
    zs = []
    for j, k in enumerate(range(-300, 301, 100)):
        r = Fraction(10) ** k
        zs.append([(r, Fraction(0)), (Fraction(0), r), (-r, Fraction(0)),
                   (Fraction(0), -r)][j % 4] if rotate else (r, Fraction(0)))
    return frompolyzeros(Fraction(1, 10 ** 300), zs)


def extremes(top):
    """(z - 1)(z + 2)(z - 3i)(z - 1/2 - i/4)(z + 5) scaled so that its largest
    coefficient is near the largest double (top) or its smallest near the
    smallest normal one."""
    zs = [(Fraction(1), Fraction(0)), (Fraction(-2), Fraction(0)),
          (Fraction(0), Fraction(3)), (Fraction(1, 2), Fraction(1, 4)),
          (Fraction(-5), Fraction(0))]
    c = frompolyzeros(1, zs)
    big = max(max(abs(x.real), abs(x.imag)) for x in c)
    small = min(v for x in c for v in (abs(x.real), abs(x.imag)) if v != 0)
    if top:
        s = 0.999 * 1.7976931348623157e308 / big
    else:
        s = 2.2250738585072014e-308 / small
    return frompolyzeros(Fraction(s), zs)


def horner(cs, z):
    p = mp.mpc(0)
    d = mp.mpc(0)
    for a in cs:
        d = d * z + p
        p = p * z + a
    return p, d


def newtonstarts(cs):
    """Points on the circles of the Newton polygon of log|c_k|."""
    n = len(cs) - 1
    lg = [mp.log(abs(cs[n - k])) if cs[n - k] != 0 else None for k in range(n + 1)]
    hull = []
    for k in range(n + 1):
        if lg[k] is None:
            continue
        while len(hull) >= 2:
            a, b = hull[-2], hull[-1]
            if (b - a) * (lg[k] - lg[a]) - (k - a) * (lg[b] - lg[a]) >= 0:
                hull.pop()
            else:
                break
        hull.append(k)
    pts = []
    for k0, k1 in zip(hull, hull[1:]):
        m = k1 - k0
        rho = mp.exp((lg[k0] - lg[k1]) / m)
        for t in range(m):
            pts.append(rho * mp.expjpi(2 * mp.mpf(t) / m + mp.mpf(k0) / n + 0.13))
    return pts


def zeros(coeffs):
    cs = [mp.mpc(mp.mpf(z.real), mp.mpf(z.imag)) for z in coeffs]
    n = len(cs) - 1
    z = newtonstarts(cs)
    eps = mp.mpf(10) ** (-mp.mp.dps + 10)
    for sweep in range(2000):
        moved = False
        for i in range(n):
            p, d = horner(cs, z[i])
            if p == 0:
                continue
            nq = p / d
            s = mp.fsum(1 / (z[i] - z[j]) for j in range(n) if j != i)
            c = nq / (1 - nq * s)
            z[i] -= c
            if abs(c) > eps * abs(z[i]):
                moved = True
        if not moved:
            break
    # Certification: disjoint inclusion disks, each small.
    rad = []
    for i in range(n):
        p, _ = horner(cs, z[i])
        den = abs(cs[0])
        for j in range(n):
            if j != i:
                den *= abs(z[i] - z[j])
        rad.append(n * abs(p) / den)
        assert rad[-1] <= mp.mpf(10) ** -60 * abs(z[i]), (i, rad[-1], z[i])
    order = sorted(range(n), key=lambda i: z[i].real)
    for a in range(n):
        for b in range(a + 1, n):
            i, j = order[a], order[b]
            if z[j].real - z[i].real > rad[i] + max(rad):
                break
            assert abs(z[i] - z[j]) > rad[i] + rad[j], (i, j)
    return z


def main():
    CASES = [
        ("spike200", spike()),
        ("unit5_tiny", monomial(5, 1.0, 2.0 ** -1074)),
        ("unit30_tiny", monomial(30, 1.0, 1e-300)),
        ("unit7_huge", monomial(7, 1.0, 1.7976931348623157e308)),
        ("zeros_1e300", monomial(2, 1e-300, 1e300)),
        ("zeros_1em300", monomial(2, 1e300, 1e-300)),
        ("spread600", spread(False)),
        ("spread600_rotated", spread(True)),
        ("coeffs_max", extremes(True)),
        ("coeffs_min", extremes(False)),
    ]

    def family(low_first):
        return [complex(x, 0.0) for x in fam.rounded(low_first)[1]]


    # Close pairs and clusters, with references as above.
    CASES += [
        ("kameny7_c1e12", family(fam.kameny(3, 7, Fraction(10) ** 12))),
        ("kameny14_c1e100", family(fam.kameny(6, 14, Fraction(10) ** 100))),
        ("mignotte20_a4", family(fam.mignotte(20, 4))),
        ("mignotte40_a4", family(fam.mignotte(40, 4))),
        ("mignotte40_a10", family(fam.mignotte(40, 10))),
        ("cluster1em8x6", family(fam.cluster(6))),
    ]

    # Coefficients only: the backward error of the zeros needs no reference.
    COEFFS = [
        ("mandelbrot255", family(fam.mandelbrot(8))),
        ("chebyshev160", family(fam.chebyshev(160))),
        ("hermite160", family(fam.hermite(160))),
        ("wilkinson160", family(fam.wilkinson(160))),
        ("expsum100", family(fam.expsum(100))),
    ]

    with open("tests/hard_reference.inc", "w") as f:
        f.write("// Generated by tools/hard_reference.py (mpmath, 80 digits); do not edit.\n")
        f.write("// Each case: the coefficients (index 0 the highest power), then the zeros\n")
        f.write("// of the polynomial with exactly these coefficients as hi + lo: the hi\n")
        f.write("// parts, then the lo parts.\n")
        for name, c in CASES:
            r = zeros(c)
            f.write("static const HardCase hard_%s = {\n    \"%s\",\n    {\n" % (name, name))
            for z in c:
                f.write("        {%s, %s},\n" % (z.real.hex(), z.imag.hex()))
            for part in (0, 1):
                f.write("    },\n    {\n")
                for z in r:
                    hr, hi = float(z.real), float(z.imag)
                    if part:
                        hr, hi = float(z.real - hr), float(z.imag - hi)
                    f.write("        {%s, %s},\n" % (hr.hex(), hi.hex()))
            f.write("    },\n};\n")
        for name, c in COEFFS:
            f.write("static const poly hardcoef_%s = {\n" % name)
            for z in c:
                f.write("    {%s, %s},\n" % (z.real.hex(), z.imag.hex()))
            f.write("};\n")


if __name__ == "__main__":
    main()
