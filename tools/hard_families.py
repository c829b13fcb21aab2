#!/usr/bin/python3
"""Writes the hard families measured by tools/hard_measure.cpp, one
polynomial per line:

    name degree re_0 im_0 re_1 im_1 ... re_n im_n

coefficients in C hexadecimal floating point, index 0 the highest power.
Every polynomial is built exactly, in integers or fractions, and each
coefficient is rounded once to the nearest double (after an exact scaling
by a power of 2 where the exact coefficients leave the range of doubles;
the scale is then part of the name).  Needs only Python's standard library.

    /usr/bin/python3 tools/hard_families.py > build/hard_families.txt
"""
import sys
from fractions import Fraction
from math import comb, factorial


def mandelbrot(k):
    """p_1 = 1, p_(j+1) = z p_j^2 + 1: degree 2^k - 1 (lists, lowest first)."""
    p = [1]
    for _ in range(k):
        sq = [0] * (2 * len(p) - 1)
        for i, a in enumerate(p):
            for j, b in enumerate(p):
                sq[i + j] += a * b
        p = [1] + sq
    return p


def chebyshev(n):
    t0, t1 = [1], [0, 1]
    for _ in range(n - 1):
        t2 = [0] + [2 * a for a in t1]
        for i, a in enumerate(t0):
            t2[i] -= a
        t0, t1 = t1, t2
    return t1


def legendre(n):
    """P_n = 2^-n sum_k (-1)^k C(n, k) C(2n - 2k, n) z^(n - 2k)."""
    c = [Fraction(0)] * (n + 1)
    for k in range(n // 2 + 1):
        c[n - 2 * k] = Fraction((-1) ** k * comb(n, k) * comb(2 * n - 2 * k, n), 2 ** n)
    return c


def hermite(n):
    """Physicists' H_n: H_(j+1) = 2z H_j - 2j H_(j-1)."""
    h0, h1 = [1], [0, 2]
    for j in range(1, n):
        h2 = [0] + [2 * a for a in h1]
        for i, a in enumerate(h0):
            h2[i] -= 2 * j * a
        h0, h1 = h1, h2
    return h1


def laguerre(n):
    """L_n = sum_k (-1)^k C(n, k) z^k / k!."""
    return [Fraction((-1) ** k * comb(n, k), factorial(k)) for k in range(n + 1)]


def laguerre_w(n, s):
    """L_n(2^s w): the zeros of L_n divided by 2^s, so that the coefficients
    of degree 320 fit in doubles (those of L_320 reach 1/320! ~ 1e-665)."""
    return [x * Fraction(2) ** (s * k) for k, x in enumerate(laguerre(n))]


def wilkinson(n):
    c = [1]
    for k in range(1, n + 1):
        c = [a - k * b for a, b in zip([0] + c, c + [0])]
    return c


def partitions(n):
    p = [1] + [0] * n
    for part in range(1, n + 1):
        for s in range(part, n + 1):
            p[s] += p[s - part]
    return p


def expsum(n):
    return [Fraction(1, factorial(k)) for k in range(n + 1)]


def kameny(k, m, c):
    """(c z^k - 3)^2 + z^m, m > 2k."""
    p = [Fraction(0)] * (m + 1)
    p[0] += 9
    p[k] -= 6 * c
    p[2 * k] += c * c
    p[m] += 1
    return p


def mignotte(n, a):
    p = [0] * (n + 1)
    p[n] = 1
    p[2] -= 2 * a * a
    p[1] += 4 * a
    p[0] -= 2
    return p


def cluster(m):
    """prod_(k=1..m) (z - (1 + k 1e-8)) (z - 3)."""
    p = [Fraction(1)]
    for r in [Fraction(1) + Fraction(k, 10 ** 8) for k in range(1, m + 1)] + [Fraction(3)]:
        q = [Fraction(0)] * (len(p) + 1)
        for i, a in enumerate(p):
            q[i + 1] += a
            q[i] -= r * a
        p = q
    return p


def spike():
    p = [Fraction(0)] * 201
    p[200], p[14], p[5], p[0] = Fraction(1), Fraction(1e300), Fraction(1), Fraction(1)
    return p


def spread():
    p = [Fraction(1, 10 ** 300)]
    for k in range(-300, 301, 100):
        r = Fraction(10) ** k
        q = [Fraction(0)] * (len(p) + 1)
        for i, a in enumerate(p):
            q[i + 1] += a
            q[i] -= r * a
        p = q
    return p


LIMIT = Fraction(2) ** 1000


def rounded(low_first):
    """The exact coefficients (lowest power first) scaled by 2^s, s a
    multiple of 64 that brings the largest into [2^-1000, 2^1000], and
    rounded to double, highest power first; returns (s, doubles)."""
    c = [Fraction(x) for x in low_first]
    big = max(abs(x) for x in c)
    s = 0
    while big * Fraction(2) ** s > LIMIT:
        s -= 64
    while big * Fraction(2) ** s < 1 / LIMIT:
        s += 64
    scale = Fraction(2) ** s
    return s, [float(x * scale) for x in reversed(c)]


def emit(name, low_first):
    """Rounds the exact coefficients (lowest power first) and writes them,
    scaled by 2^s first when the largest leaves [2^-1000, 2^1000]."""
    s, vals = rounded(low_first)
    if s:
        name = "%s*2^%d" % (name, s)
    out = [name, str(len(vals) - 1)]
    for v in vals:
        out += [v.hex(), "0x0p+0"]
    sys.stdout.write(" ".join(out) + "\n")


if __name__ == "__main__":
    for k in range(6, 11):
        emit("mandelbrot%d" % (2 ** k - 1), mandelbrot(k))
    for n in (160, 320):
        emit("chebyshev%d" % n, chebyshev(n))
        emit("legendre%d" % n, legendre(n))
        emit("hermite%d" % n, hermite(n))
        if n == 160:
            emit("laguerre%d" % n, laguerre(n))
        else:
            emit("laguerre%d(z=2^10w)" % n, laguerre_w(n, 10))
    emit("wilkinson160", wilkinson(160))
    emit("partitions800", partitions(800))
    for n in (50, 100, 160):
        emit("expsum%d" % n, expsum(n))
    for e in (12, 40, 100, 140):
        for k, m in ((3, 7), (6, 14)):
            emit("kameny%d_c1e%d" % (m, e), kameny(k, m, Fraction(10) ** e))
    for n in (20, 40):
        for a in (4, 10):
            emit("mignotte%d_a%d" % (n, a), mignotte(n, a))
    emit("cluster1e-8x6", cluster(6))
    emit("spike200", spike())
    emit("spread600", spread())
