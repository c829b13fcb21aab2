"""Shared by the tests: matching two lists of zeros as multisets, and
reference zeros from mpmath."""

import mpmath
import numpy as np


def match(got, want):
    """The largest distance, relative to max(1, |w|), between the zeros
    `want` and their partners in `got`, matched greedily nearest first
    (each zero of `got` used once); inf when the lengths differ."""
    got = list(np.asarray(got, dtype=complex))
    want = np.asarray(want, dtype=complex)
    if len(got) != len(want):
        return np.inf
    worst = 0.0
    # Pairs from the closest: a repeated or clustered zero never steals the
    # partner of a better-separated one.
    pairs = sorted((abs(g - w), i, j) for i, w in enumerate(want) for j, g in enumerate(got))
    used_w, used_g = set(), set()
    for d, i, j in pairs:
        if i in used_w or j in used_g:
            continue
        used_w.add(i)
        used_g.add(j)
        worst = max(worst, d / max(1.0, abs(want[i])))
    return worst


def reference_zeros(coeffs, dps=60):
    """The zeros of the polynomial whose coefficients are the given doubles
    taken exactly (highest power first), to about `dps` digits."""
    coeffs = [complex(a) for a in coeffs]
    origin = 0
    while coeffs and coeffs[-1] == 0:  # exact zeros at 0, not iterated
        coeffs.pop()
        origin += 1
    with mpmath.workdps(dps):
        c = [mpmath.mpc(a.real, a.imag) for a in coeffs]
        found = mpmath.polyroots(c, maxsteps=2000, extraprec=4 * dps) if len(c) > 1 else []
        return [mpmath.mpc(0)] * origin + list(found)
