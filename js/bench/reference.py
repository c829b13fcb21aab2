#!/usr/bin/python3
"""reference.py: reference zeros for the Node benchmark, independent of the
finders it measures.

Reads JSON on standard input: [{"coefficients": [[re, im], ...], "start":
[[re, im], ...]}] (coefficients highest power first; start: approximations
of every zero) and writes the same list of {"zeros": [[re, im], ...]} to
standard output: each start polished by Newton's method in mpmath at 40
digits until the step is below 1e-30 of the zero, then rounded to double.
A start whose Newton iteration does not settle in 60 steps is an error:
the reference would not be one."""
import json
import sys

import mpmath

mpmath.mp.dps = 40


def polish(coefficients, z):
    for _ in range(60):
        p, dp = mpmath.polyval(coefficients, z, derivative=True)
        if dp == 0:
            raise ValueError("zero derivative at %s" % z)
        step = p / dp
        z -= step
        if abs(step) <= mpmath.mpf(10) ** -30 * max(abs(z), mpmath.mpf(10) ** -300):
            return z
    raise ValueError("Newton's method did not settle at %s" % z)


def main():
    out = []
    for poly in json.load(sys.stdin):
        c = [mpmath.mpc(re, im) for re, im in poly["coefficients"]]
        zeros = [polish(c, mpmath.mpc(re, im)) for re, im in poly["start"]]
        out.append({"zeros": [[float(z.real), float(z.imag)] for z in zeros]})
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
