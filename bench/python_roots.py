#!/usr/bin/python3
"""Times numpy.roots and velquorin.roots on the same random polynomials of
degree 10, 100 and 1,000, side by side in one run, and prints their ratio
and the largest relative error of each.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_roots.py
    (or, with the package installed: python bench/python_roots.py)

Polynomials: real coefficients drawn from the standard normal distribution
(numpy's default_rng, seed given by --seed), highest power first.

Times: each call repeated, numpy and velquorin alternating, best of the
repeats (--repeats, scaled down with the degree) with time.perf_counter.

Errors: against reference zeros from mpmath at 40 significant digits:
every zero that velquorin returns is refined by Newton's method on the
coefficients taken exactly, until the step is below 1e-34 of its modulus;
the refined zeros must be pairwise apart by more than 1e-20 relative (else
two starts went to one zero and the script stops), so they are all the n
zeros.  A tool's error is, for each reference zero w, the distance to the
nearest zero the tool returned divided by |w|; the table gives the largest.
"""

import argparse
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import mpmath
import numpy as np

import velquorin

REF_DPS = 40
NEWTON_TOL = mpmath.mpf("1e-34")
NEWTON_MAX = 20


def reference(coeffs, starts):
    """The zeros refined in mpmath from the given starts (see the module
    docstring): the mpmath values and their nearest complex doubles."""
    with mpmath.workdps(REF_DPS):
        c = [mpmath.mpf(float(a)) for a in coeffs]  # doubles, exact
        dc = [a * (len(c) - 1 - k) for k, a in enumerate(c[:-1])]
        out = []
        for z0 in starts:
            z = mpmath.mpc(z0.real, z0.imag)
            for _ in range(NEWTON_MAX):
                step = mpmath.polyval(c, z) / mpmath.polyval(dc, z)
                z -= step
                if abs(step) <= NEWTON_TOL * abs(z):
                    break
            else:
                sys.exit("reference: Newton did not converge from %r" % (z0,))
            out.append(z)
        zs = np.array([complex(z) for z in out])
    d = np.abs(zs[:, None] - zs[None, :]) + np.diag(np.full(len(zs), np.inf))
    if not (d.min(axis=1) > 1e-20 * np.abs(zs)).all():
        sys.exit("reference: two starts converged to one zero")
    return out, zs


def largest_error(got, ref):
    """max over the reference zeros w of |z - w| / |w|, z the nearest zero
    of got (found in doubles, the distance taken in mpmath)."""
    ref_mp, ref_d = ref
    got = np.asarray(got, dtype=complex)
    nearest = np.abs(ref_d[:, None] - got[None, :]).argmin(axis=1)
    worst = mpmath.mpf(0)
    with mpmath.workdps(REF_DPS):
        for w, k in zip(ref_mp, nearest):
            z = mpmath.mpc(got[k].real, got[k].imag)
            worst = max(worst, abs(z - w) / abs(w))
    return float(worst)


def best_time(f, p, repeats):
    best = np.inf
    for _ in range(repeats):
        t = time.perf_counter()
        f(p)
        best = min(best, time.perf_counter() - t)
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--degrees", type=int, nargs="+", default=[10, 100, 1000])
    ap.add_argument("--count", type=int, default=3,
                    help="polynomials per degree (default 3)")
    ap.add_argument("--repeats", type=int, default=200,
                    help="timed calls at degree 10; fewer at higher degrees (default 200)")
    ap.add_argument("--seed", type=int, default=2026)
    ap.add_argument("--markdown", action="store_true", help="print a Markdown table")
    ap.add_argument("--batch", type=int, default=0, metavar="THREADS",
                    help="instead: time 2000 polynomials of degree 50 one by one, "
                         "through roots_batch and through a Python thread pool, "
                         "on THREADS threads")
    args = ap.parse_args()
    if args.batch:
        return batch(args.batch, args.seed)

    rng = np.random.default_rng(args.seed)
    rows = []
    for n in args.degrees:
        repeats = max(2, args.repeats * 10 // n)
        t_np = t_vq = 0.0
        e_np = e_vq = 0.0
        for _ in range(args.count):
            p = rng.standard_normal(n + 1)
            # Alternate the two, so that both see the same machine load.
            a = b = np.inf
            for _ in range(repeats):
                a = min(a, best_time(np.roots, p, 1))
                b = min(b, best_time(velquorin.roots, p, 1))
            t_np += a
            t_vq += b
            ours = velquorin.roots(p)
            ref = reference(p, ours.astype(complex))
            e_np = max(e_np, largest_error(np.roots(p), ref))
            e_vq = max(e_vq, largest_error(ours, ref))
        rows.append((n, t_np / args.count, t_vq / args.count, e_np, e_vq))

    head = ("degree", "numpy.roots", "velquorin.roots", "ratio", "numpy err", "velquorin err")
    if args.markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "---:|" * len(head))
        fmt = "| {} | {} | {} | {:.1f}x | {:.1e} | {:.1e} |"
    else:
        print("%-7s %12s %16s %7s %10s %14s" % head)
        fmt = "{:<7} {:>12} {:>16} {:>6.1f}x {:>10.1e} {:>14.1e}"
    for n, a, b, ea, eb in rows:
        print(fmt.format(n, seconds(a), seconds(b), a / b, ea, eb))
    if args.markdown:
        print()
    print("(best of repeated calls, mean over %d polynomials per degree; errors: largest "
          "|z - w| / |w| against mpmath at %d digits; numpy %s, velquorin %s, %d cores, "
          "OPENBLAS_NUM_THREADS=%s)" % (args.count, REF_DPS, np.__version__,
                                        velquorin.__version__, os.cpu_count(),
                                        os.environ.get("OPENBLAS_NUM_THREADS", "unset")))


def batch(threads, seed):
    """Wall times of one batch solved four ways; the thread pools gain only
    if the GIL is released while solving."""
    polys = list(np.random.default_rng(seed).standard_normal((2000, 51)))
    want = [velquorin.roots(p) for p in polys]

    def pool_map(ps):
        with ThreadPoolExecutor(max_workers=threads) as pool:
            return list(pool.map(velquorin.roots, ps))
    ways = [
        ("one by one", lambda ps: [velquorin.roots(p) for p in ps]),
        ("roots_batch(threads=1)", lambda ps: velquorin.roots_batch(ps, threads=1)),
        ("roots_batch(threads=%d)" % threads, lambda ps: velquorin.roots_batch(ps, threads=threads)),
        ("ThreadPoolExecutor(%d)" % threads, pool_map),
    ]
    best = {name: np.inf for name, _ in ways}
    for _ in range(3):  # alternating, best of three
        for name, f in ways:
            t = time.perf_counter()
            got = f(polys)
            best[name] = min(best[name], time.perf_counter() - t)
            if not all(np.array_equal(g, w) for g, w in zip(got, want)):
                sys.exit("%s: results differ from one-by-one calls" % name)
    for name, _ in ways:
        print("%-26s %10s  %5.1fx" % (name, seconds(best[name]), best["one by one"] / best[name]))


def seconds(t):
    if t >= 1:
        return "%.2f s" % t
    if t >= 1e-3:
        return "%.2f ms" % (t * 1e3)
    return "%.1f us" % (t * 1e6)


if __name__ == "__main__":
    main()
