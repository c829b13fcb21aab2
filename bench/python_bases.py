#!/usr/bin/env python3
"""numpy.polynomial's chebroots and legroots against velquorin.polynomial's
(exact and double routes) on T_n, P_n and a random Chebyshev series, n =
20, 100, 500: the largest error of the zeros against references computed
with mpmath, and the time.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bases.py [--degrees 20 100 500]

References: the zeros of T_n are cos((2k - 1) pi / 2n), evaluated by mpmath
at 40 digits; those of P_n are numpy's Gauss-Legendre nodes refined by
Newton's method on mpmath's own P_n at 40 digits until the step is below
1e-30 (the nodes are simple and at least 1/n^2 apart, so Newton from a
node correct to 1e-14 lands on the right zero); those of the random series
are numpy's zeros refined by Newton's method on the series evaluated by
Clenshaw's recurrence in mpmath at 40 digits.  Times: best of `repeat`
calls, the variants taking turns in one run (the machine is shared, so
the times are noisy).
"""

import argparse
import time

import mpmath
import numpy as np
from numpy.polynomial import chebyshev, legendre

import velquorin
from velquorin import polynomial as vp


def clenshaw(c, x):
    """The Chebyshev series c (mpmath numbers, lowest first) at x."""
    b1 = b2 = 0
    for a in reversed(c[1:]):
        b1, b2 = a + 2 * x * b1 - b2, b1
    return c[0] + x * b1 - b2


def refined(c, start):
    """The zeros of the Chebyshev series c (doubles taken exactly), by
    Newton's method in mpmath at 40 digits from numpy's zeros `start`."""
    with mpmath.workdps(40):
        cm = [mpmath.mpf(float(a)) for a in c]
        dc = list(chebyshev.chebder(np.array(cm, dtype=object)))
        out = []
        for x in start:
            x = mpmath.mpc(complex(x))
            for _ in range(60):
                step = clenshaw(cm, x) / clenshaw(dc, x)
                x -= step
                if abs(step) < mpmath.mpf(10) ** -30 * max(1, abs(x)):
                    break
            out.append(complex(x))
        return np.sort_complex(np.array(out))


def reference(kind, n):
    with mpmath.workdps(40):
        if kind == "chebyshev":
            w = [mpmath.cos((2 * k - 1) * mpmath.pi / (2 * n)) for k in range(1, n + 1)]
        else:
            w = []
            for x in legendre.leggauss(n)[0]:
                x = mpmath.mpf(float(x))
                for _ in range(50):
                    p = mpmath.legendre(n, x)
                    # P_n'(x) = n (x P_n - P_{n-1}) / (x^2 - 1)
                    dp = n * (x * p - mpmath.legendre(n - 1, x)) / (x * x - 1)
                    step = p / dp
                    x -= step
                    if abs(step) < mpmath.mpf(10) ** -30:
                        break
                w.append(x)
        return np.array(sorted(float(v) for v in w))


def best_time(f, repeat):
    best, out = float("inf"), None
    for _ in range(repeat):
        t = time.perf_counter()
        out = f()
        best = min(best, time.perf_counter() - t)
    return best, out


def error(z, want):
    z = np.asarray(z)
    if z.shape != want.shape:
        return float("inf")
    z = list(np.asarray(z, dtype=complex))
    worst = 0.0
    for w in want:  # nearest partner, each used once
        k = int(np.argmin([abs(x - w) for x in z]))
        worst = max(worst, abs(z.pop(k) - w))
    return worst


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--degrees", type=int, nargs="+", default=[20, 100, 500])
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    print("| series | n | numpy time | numpy err | exact time | exact err | double time | double err |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for kind, np_roots, vq_roots in (("chebyshev", chebyshev.chebroots, vp.chebroots),
                                     ("legendre", legendre.legroots, vp.legroots)):
        for n in args.degrees:
            c = np.zeros(n + 1)
            c[-1] = 1
            want = reference(kind, n)
            rep = args.repeat if n < 500 else 1
            cells = []
            for f in (lambda: np_roots(c), lambda: vq_roots(c, exact=True),
                      lambda: vq_roots(c, exact=False)):
                t, z = best_time(f, rep)
                cells += ["%.3g s" % t, "%.1e" % error(z, want)]
            print("| %s | %d | %s |" % ("T_n" if kind == "chebyshev" else "P_n", n, " | ".join(cells)))
    # A random Chebyshev series: its monomial coefficients are not doubles,
    # so rounding them loses accuracy from low degrees on.
    for n in args.degrees:
        c = np.random.default_rng(n).standard_normal(n + 1)
        want = refined(c, chebyshev.chebroots(c))
        rep = args.repeat if n < 500 else 1
        cells = []
        for f in (lambda: chebyshev.chebroots(c), lambda: vp.chebroots(c, exact=True),
                  lambda: vp.chebroots(c, exact=False)):
            t, z = best_time(f, rep)
            cells += ["%.3g s" % t, "%.1e" % error(z, want)]
        print("| random chebyshev | %d | %s |" % (n, " | ".join(cells)))
    print()
    print("(numpy %s, velquorin %s; errors: largest |z - w| against mpmath at 40 digits)"
          % (np.__version__, velquorin.__version__))


if __name__ == "__main__":
    main()
