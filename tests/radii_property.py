#!/usr/bin/python3
"""What the radii of vq::find_zeros promise, on polynomials no one chose.

Each polynomial is built from random zeros in exact rational arithmetic
(fractions.Fraction), a0 (z - r_1) ... (z - r_n), and its coefficients are
then rounded to doubles.  The reference zeros are those of the rounded
polynomial, found at 200 digits with mpmath, and the results of zeros_print
(vq::find_zeros) are checked against them:

  - every reference zero lies in the union of the disks;
  - each connected component of the union, made of m disks, holds exactly m
    reference zeros (components are computed here, exactly, in rationals);
  - cluster[k] is the size of the component of disk k (pairs of disks
    within 2^-40 of touching may count either way: the front end joins
    disks that rounding could keep apart);
  - the status is verified exactly when every cluster is 1 and every radius
    finite, and every zero and radius is a number (radius >= 0 or +inf);
  - each cluster disk (result::clusters) holds exactly its size of
    reference zeros.

Reference zeros: simultaneous Aberth iterations at 200 digits, started from
the exact zeros r_k moved by a thousandth (never from the front end's results),
then verified on their own: a0 prod (z - z_k) must reproduce every rounded
coefficient to within 10^-170 of its natural scale |a0| e_k(|z_1|, ...,
|z_n|), e_k the elementary symmetric sums.  A set that fails is recomputed by
mpmath.polyroots, and the run fails if that does not verify either.  Every
CROSS-th polynomial (degree <= 20) is also solved by mpmath.polyroots from
scratch and the two sets are compared.

About one polynomial in five is solved with max_sweeps 0, 1, 2 or 5: the
radii must hold for unpolished points too.

Usage: radii_property.py ZEROS_PRINT [--count N] [--max-degree D]
                         [--seed S] [--jobs J]
Prints the numbers of polynomials and zeros checked; exit status 1 on any
broken promise, with the polynomial printed.
"""
import argparse
import multiprocessing
import random
import subprocess
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpc, mpf

DPS = 200
VERIFY_DIGITS = 170
CROSS = 25
LOOSE = Fraction(1) + Fraction(1, 2**40)
TIGHT = Fraction(1) - Fraction(1, 2**40)


# ---------------------------------------------------------------------------
# Random zeros, as pairs of Fractions (re, im), and the exact product.
# ---------------------------------------------------------------------------

def frac(rng, scale=1):
    """A random rational in [-scale, scale) whose denominator has a factor
    3 or 5, so that products of such numbers are rarely doubles (and
    multiple zeros split when the coefficients are rounded)."""
    d = rng.choice((3 * 2**20, 5 * 2**18, 15 * 2**16, 7 * 3 * 2**14))
    return Fraction(rng.randrange(-d, d), d) * scale


def pow10(rng, lo, hi):
    return Fraction(10) ** rng.randint(lo, hi)


def fam_square(rng, n):
    return [(frac(rng), frac(rng)) for _ in range(n)]


def fam_moduli(rng, n):
    out = []
    for _ in range(n):
        s = pow10(rng, -5, 5)
        out.append((frac(rng, s), frac(rng, s)))
    return out


def fam_real(rng, n):
    return [(frac(rng, pow10(rng, -2, 2)), Fraction(0)) for _ in range(n)]


def fam_conjugate(rng, n):
    out = []
    while len(out) < n:
        re, im = frac(rng), frac(rng)
        if len(out) + 2 <= n:
            out += [(re, im), (re, -im)]
        else:
            out.append((re, Fraction(0)))
    return out


def fam_multiple(rng, n):
    out = []
    while len(out) < n:
        z = (frac(rng), frac(rng))
        out += [z] * min(rng.randint(1, 4), n - len(out))
    return out


def fam_cluster(rng, n):
    out = []
    while len(out) < n:
        cr, ci = frac(rng), frac(rng)
        width = Fraction(1, 10 ** rng.randint(3, 9))
        for _ in range(min(rng.randint(1, 6), n - len(out))):
            out.append((cr + frac(rng, width), ci + frac(rng, width)))
    return out


def fam_circle(rng, n):
    # Rational points on a circle of radius rho, from Pythagorean triples
    # (t^2 - 1, 2t) / (t^2 + 1).
    rho = pow10(rng, -3, 3) * (1 + frac(rng, Fraction(1, 2)))
    out = []
    for _ in range(n):
        t = frac(rng, 4)
        d = t * t + 1
        x, y = (t * t - 1) / d, 2 * t / d
        if rng.random() < 0.5:
            x = -x
        out.append((rho * x, rho * y))
    return out


FAMILIES = [
    ("square", fam_square),
    ("moduli 1e-5..1e5", fam_moduli),
    ("real", fam_real),
    ("conjugate pairs", fam_conjugate),
    ("multiple", fam_multiple),
    ("cluster", fam_cluster),
    ("circle", fam_circle),
]


def expand(lead, zeros):
    """Coefficients of lead * prod (z - r), highest power first, exact."""
    c = [lead]
    for (rr, ri) in zeros:
        nxt = list(c) + [(Fraction(0), Fraction(0))]
        for k in range(1, len(nxt)):
            pr, pi = c[k - 1]
            # nxt[k] -= r * c[k - 1]
            nr, ni = nxt[k]
            nxt[k] = (nr - (rr * pr - ri * pi), ni - (rr * pi + ri * pr))
        c = nxt
    return c


def tofloat(x):
    """x rounded to the nearest double; +-inf past the range."""
    try:
        return float(x)
    except OverflowError:
        return float("inf") if x > 0 else float("-inf")


def polynomial(rng, index, maxdeg):
    """(family, exact zeros, rounded coefficients, max_sweeps).  When a
    coefficient overflows or the leading one rounds to 0, the zeros are drawn
    again with a leading coefficient of 1, and after that at half the degree
    (wide moduli at high degree do not fit into doubles)."""
    name, fam = FAMILIES[index % len(FAMILIES)]
    n = rng.randint(1, maxdeg)
    lead = (frac(rng, pow10(rng, -100, 100)), Fraction(0))
    if name not in ("real", "conjugate pairs") and rng.random() < 0.5:
        lead = (lead[0], frac(rng, abs(lead[0])))
    for attempt in range(12):
        zeros = fam(rng, n)
        if rng.random() < 0.2:
            k = rng.randint(1, min(3, n))
            zeros[:k] = [(Fraction(0), Fraction(0))] * k
        coeffs = [complex(tofloat(a), tofloat(b)) for (a, b) in expand(lead, zeros)]
        if coeffs[0] != 0 and all(abs(c.real) < float("inf") and abs(c.imag) < float("inf")
                                  for c in coeffs):
            break
        lead = (Fraction(1), Fraction(0))
        if attempt > 0:
            n = max(1, n // 2)
    sweeps = 100 if rng.random() < 0.8 else rng.choice((0, 1, 2, 5))
    return name, zeros, coeffs, sweeps


# ---------------------------------------------------------------------------
# Reference zeros of the rounded polynomial.
# ---------------------------------------------------------------------------

def horner(a, z):
    p = a[0]
    d = mpc(0)
    for c in a[1:]:
        d = d * z + p
        p = p * z + c
    return p, d


def aberth(a, z, steps=400):
    """Aberth's simultaneous iteration from the points z until the largest
    relative correction is below 10^-(DPS - 20), or stops shrinking tenfold
    once below 10^-100 (the rounding of a cluster), or after steps sweeps."""
    n = len(z)
    tol = mpf(10) ** -(DPS - 20)
    stall = mpf(10) ** -100
    last = None
    for _ in range(steps):
        big = mpf(0)
        for i in range(n):
            p, d = horner(a, z[i])
            if p == 0:
                continue
            s = mpc(0)
            for j in range(n):
                if j != i:
                    s += 1 / (z[i] - z[j])
            if d == 0:
                w = p  # any move off a critical point
            else:
                nw = p / d
                w = nw / (1 - nw * s)
            z[i] -= w
            big = max(big, abs(w) / max(abs(z[i]), tol))
        if big <= tol or (last is not None and big <= stall and big * 10 > last):
            break
        last = big
    return z


def verified(a, z):
    """a[0] prod (x - z_k) reproduces every coefficient of a to within
    10^-VERIFY_DIGITS of |a0| e_k(|z|)."""
    c = [a[0]]
    e = [abs(a[0])]
    for zk in z:
        c = [c[0]] + [c[k] - zk * c[k - 1] for k in range(1, len(c))] + [-zk * c[-1]]
        m = abs(zk)
        e = [e[0]] + [e[k] + m * e[k - 1] for k in range(1, len(e))] + [m * e[-1]]
    tol = mpf(10) ** -VERIFY_DIGITS
    return all(abs(c[k] - a[k]) <= tol * e[k] for k in range(len(a)))


def reference(coeffs, zeros, seed):
    """The zeros of the rounded polynomial and how they were found.  Its
    trailing zero coefficients (exact zeros at the origin, or coefficients
    that underflowed) give exact zeros 0; the Aberth starts for the rest are
    the largest exact zeros, each moved by a thousandth of its modulus
    (more than a multiple zero spreads when its coefficients are rounded)."""
    mp.dps = DPS
    m = 0
    while m < len(coeffs) - 1 and coeffs[len(coeffs) - 1 - m] == 0:
        m += 1
    a = [mpc(c.real, c.imag) for c in coeffs[: len(coeffs) - m]]
    origin = [mpc(0)] * m
    if len(a) == 1:
        return origin, "aberth"
    rng = random.Random(seed)
    exact = [mpc(mpf(rr.numerator) / rr.denominator, mpf(ri.numerator) / ri.denominator)
             for (rr, ri) in zeros]
    exact.sort(key=lambda z: -abs(z))
    start = []
    for z in exact[: len(a) - 1]:
        h = max(abs(z), mpf(10) ** -30) * mpf(10) ** -3
        start.append(z + mpc(rng.uniform(-1, 1), rng.uniform(-1, 1)) * h)
    z = aberth(a, start)
    if verified(a, z):
        return origin + z, "aberth"
    try:
        z = mpmath.polyroots(a, maxsteps=2000, extraprec=4 * DPS)
    except mpmath.libmp.NoConvergence:
        return None, "none"
    return (origin + list(z), "polyroots") if verified(a, z) else (None, "none")


# ---------------------------------------------------------------------------
# The promise.
# ---------------------------------------------------------------------------

def components(zr, zi, rad, factor):
    """Component size of each disk: disks i, j joined when |c_i - c_j| <=
    (r_i + r_j) factor, exactly (inf radius joins everything)."""
    n = len(zr)
    parent = list(range(n))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    fx = [Fraction(x) for x in zr]
    fy = [Fraction(y) for y in zi]
    fr = [None if r == float("inf") else Fraction(r) for r in rad]
    for i in range(n):
        for j in range(i + 1, n):
            if fr[i] is None or fr[j] is None:
                meet = True
            else:
                dx, dy = fx[i] - fx[j], fy[i] - fy[j]
                s = (fr[i] + fr[j]) * factor
                meet = dx * dx + dy * dy <= s * s
            if meet:
                parent[root(j)] = root(i)
    roots = [root(i) for i in range(n)]
    return roots, [roots.count(r) for r in roots]


def check(coeffs, result, ref):
    """The broken promises, as a list of messages (empty when all hold)."""
    st, zeros, clusters = result
    n = len(coeffs) - 1
    bad = []
    if st not in (0, 1) or len(zeros) != n:
        return ["status %d with %d zeros for degree %d" % (st, len(zeros), n)]
    zr = [z[0] for z in zeros]
    zi = [z[1] for z in zeros]
    rad = [z[2] for z in zeros]
    cl = [z[3] for z in zeros]
    for k in range(n):
        if not (rad[k] >= 0) or zr[k] != zr[k] or zi[k] != zi[k] or abs(zr[k]) == float("inf"):
            bad.append("zero %d: %r" % (k, zeros[k]))
    if bad:
        return bad
    allone = all(c == 1 for c in cl) and all(r < float("inf") for r in rad)
    if (st == 0) != allone:
        bad.append("status %d but clusters %s" % (st, cl))
    roots, exact = components(zr, zi, rad, 1)
    _, tight = components(zr, zi, rad, TIGHT)
    _, loose = components(zr, zi, rad, LOOSE)
    for k in range(n):
        if not tight[k] <= cl[k] <= loose[k]:
            bad.append("cluster[%d] = %d, component of %d disks" % (k, cl[k], exact[k]))
    mp.dps = DPS
    slack = mpf(10) ** -(DPS // 2)
    held = {}
    for z in ref:
        home = None
        for k in range(n):
            if rad[k] == float("inf") or abs(z - mpc(zr[k], zi[k])) <= mpf(rad[k]) + slack * abs(z):
                home = roots[k]
                break
        if home is None:
            bad.append("reference zero %s lies in no disk" % mpmath.nstr(z, 20))
        else:
            held[home] = held.get(home, 0) + 1
    for k in range(n):
        if roots[k] == k and held.get(k, 0) != exact[k]:
            bad.append("component of disk %d: %d disks, %d reference zeros"
                       % (k, exact[k], held.get(k, 0)))
    # Each cluster disk holds exactly its size of reference zeros (those
    # within the slack of its circle may count either way).
    for size, cr, ci, r in clusters:
        c = mpc(cr, ci)
        d = [abs(z - c) for z in ref]
        inside = sum(1 for x in d if x <= mpf(r) - slack * max(abs(c), 1))
        near = sum(1 for x in d if x <= mpf(r) + slack * max(abs(c), 1))
        if not inside <= size <= near:
            bad.append("cluster disk at %s radius %r: size %d, %d to %d reference zeros"
                       % (mpmath.nstr(c, 20), r, size, inside, near))
    return bad


def crosscheck(coeffs, ref):
    """mpmath.polyroots from scratch finds the same zeros."""
    mp.dps = DPS
    a = [mpc(c.real, c.imag) for c in coeffs]
    try:
        other = mpmath.polyroots(a, maxsteps=2000, extraprec=4 * DPS)
    except mpmath.libmp.NoConvergence:
        return "polyroots did not converge"
    left = list(ref)
    for z in other:
        k = min(range(len(left)), key=lambda j: abs(left[j] - z))
        if abs(left[k] - z) > mpf(10) ** -40 * max(abs(z), 1):
            return "polyroots zero %s not in the reference" % mpmath.nstr(z, 20)
        left.pop(k)
    return None


def work(job):
    index, seed, coeffs, zeros, result = job
    ref, how = reference(coeffs, zeros, seed)
    if ref is None:
        return index, ["no verified reference zeros"], how, None
    bad = check(coeffs, result, ref)
    cross = None
    if index % CROSS == 0 and len(coeffs) - 1 <= 20:
        cross = crosscheck(coeffs, ref) or "ok"
    return index, bad, how, cross


def run_front_end(exe, polys):
    lines = []
    for (_, _, coeffs, sweeps) in polys:
        parts = [str(sweeps), str(len(coeffs))]
        for c in coeffs:
            parts += [c.real.hex(), c.imag.hex()]
        lines.append(" ".join(parts))
    out = subprocess.run([exe], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True).stdout.split("\n")
    results, pos = [], 0
    for _ in polys:
        st, count = (int(t) for t in out[pos].split())
        pos += 1
        zs = []
        for _ in range(count):
            re, im, r, c = out[pos].split()
            zs.append((float.fromhex(re), float.fromhex(im), float.fromhex(r), int(c)))
            pos += 1
        word, k = out[pos].split()
        assert word == "clusters", out[pos]
        pos += 1
        cs = []
        for _ in range(int(k)):
            size, re, im, r = out[pos].split()
            cs.append((int(size), float.fromhex(re), float.fromhex(im), float.fromhex(r)))
            pos += 1
        results.append((st, zs, cs))
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("zeros_print")
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--max-degree", type=int, default=60)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=1)
    args = ap.parse_args()

    rng = random.Random(args.seed)
    polys = [polynomial(rng, i, args.max_degree) for i in range(args.count)]
    results = run_front_end(args.zeros_print, polys)
    jobs = [(i, args.seed * 1000003 + i, p[2], p[1], r)
            for i, (p, r) in enumerate(zip(polys, results))]
    if args.jobs > 1:
        with multiprocessing.Pool(args.jobs) as pool:
            done = pool.map(work, jobs, chunksize=4)
    else:
        done = [work(j) for j in jobs]

    failed = 0
    nzeros = 0
    unverified = 0
    how = {}
    cross = {"ok": 0, "bad": 0}
    for (index, bad, h, cr) in done:
        name, _, coeffs, sweeps = polys[index]
        nzeros += len(coeffs) - 1
        how[h] = how.get(h, 0) + 1
        unverified += results[index][0] == 1
        if cr is not None:
            cross["ok" if cr == "ok" else "bad"] += 1
            if cr != "ok":
                bad = bad + ["cross-check: " + cr]
        if bad:
            failed += 1
            print("FAILED polynomial %d (%s, degree %d, max_sweeps %d):"
                  % (index, name, len(coeffs) - 1, sweeps))
            for msg in bad[:10]:
                print("  " + msg)
            print("  coefficients: " + " ".join("%s,%s" % (c.real.hex(), c.imag.hex())
                                                  for c in coeffs))
    nclusters = sum(len(r[2]) for r in results)
    print("radii property: %d polynomials (degree 1 to %d, seed %d), %d zeros, "
          "%d unverified results, %d cluster disks; reference zeros by %s; %d polyroots "
          "cross-checks agreed, %d did not; %d polynomials failed"
          % (len(polys), args.max_degree, args.seed, nzeros, unverified, nclusters,
             ", ".join("%s %d" % kv for kv in sorted(how.items())),
             cross["ok"], cross["bad"], failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
