#!/usr/bin/python3
"""multiple_set: a seeded set of polynomials with multiple zeros, each the
product of exact factors (z - r)^m whose coefficients are all exact doubles,
written one JSON object per line:

  {"kind": ..., "coeffs": [[re, im], ...], "zeros": [[re, im, m], ...]}

coeffs highest power first; zeros the distinct zeros with multiplicities.

  /usr/bin/python3 tools/multiple_set.py [COUNT] [SEED] > set.jsonl
  /usr/bin/python3 tools/multiple_set.py --two-values > two.jsonl

--two-values writes instead every (z - a)^i (z - b)^j with a < b from
+-1/2, +-1, +-3/2, +-2 and 1 <= i, j <= 7 (kind "two values"), exact ones
only.

Kinds, drawn in turn:
  real      integer and half-integer real zeros, 1 to 5 of them multiple
            (multiplicities 2 to 8), with or without simple ones
  pairs     real coefficients: Gaussian-integer conjugate pairs and real
            zeros, some multiple
  complex   Gaussian-integer zeros without their conjugates
  rotated   a real set turned by i (z -> i z on the zeros): complex
            coefficients, the same structure
A draw whose coefficients are not all exact doubles (a part needing more
than 53 bits) is drawn again; degrees stay at most MAXDEGREE.
"""
import json
import random
import sys
from fractions import Fraction

MAXDEGREE = 50
MAXMULT = 8


def exact_double(q):
    """Whether the rational q is exactly a double (no range check needed
    for these sizes)."""
    if q == 0:
        return True
    d = q.denominator
    if d & (d - 1):
        return False
    n = abs(q.numerator)
    while n % 2 == 0:
        n //= 2
    return n < 2 ** 53


def product(zeros):
    """Coefficients of prod (z - r)^m, highest power first, exactly."""
    c = [(Fraction(1), Fraction(0))]
    for re, im, m in zeros:
        for _ in range(m):
            n = [(Fraction(0), Fraction(0))] * (len(c) + 1)
            for k, (cr, ci) in enumerate(c):
                ar, ai = n[k]
                n[k] = (ar + cr, ai + ci)
                br, bi = n[k + 1]
                n[k + 1] = (br - (cr * re - ci * im), bi - (cr * im + ci * re))
            c = n
    return c


def realzero(rng):
    """An integer or half-integer in [-4, 4], not 0; half the time one of
    +-1/2, +-1 (which keep the coefficients exact up to higher degrees)."""
    if rng.random() < 0.5:
        return Fraction(rng.choice([-2, -1, 1, 2]), 2)
    while True:
        v = Fraction(rng.randint(-8, 8), 2)
        if v != 0:
            return v


def multiplicities(rng, count, multiple):
    """count multiplicities, the first `multiple` of them 2..MAXMULT, the
    others 1."""
    return [rng.randint(2, MAXMULT) if t < multiple else 1 for t in range(count)]


def draw(rng, kind):
    """The distinct zeros (re, im, m) of one draw of the kind."""
    if kind in ("real", "rotated"):
        count = rng.randint(1, 8)
        values = set()
        while len(values) < count:
            values.add(realzero(rng))
        values = sorted(values)
        rng.shuffle(values)
        mult = multiplicities(rng, count, rng.randint(1, min(count, 5)))
        zeros = [(v, Fraction(0), m) for v, m in zip(values, mult)]
        if kind == "rotated":
            zeros = [(-im, re, m) for re, im, m in zeros]  # i (re + i im)
        return zeros
    if kind == "pairs":
        zeros = []
        used = set()
        for t in range(rng.randint(1, 3)):
            while True:
                a, b = rng.randint(-2, 2), rng.randint(1, 2)
                if (a, b) not in used:
                    break
            used.add((a, b))
            m = rng.randint(1, MAXMULT // 2) if t == 0 else rng.randint(1, 3)
            if t == 0 and m == 1:
                m = 2
            zeros += [(Fraction(a), Fraction(b), m), (Fraction(a), Fraction(-b), m)]
        for _ in range(rng.randint(0, 2)):
            v = realzero(rng)
            if all(z[0] != v or z[1] != 0 for z in zeros):
                zeros.append((v, Fraction(0), rng.randint(1, 4)))
        return zeros
    # complex: Gaussian integers, no conjugate pairs forced
    count = rng.randint(1, 5)
    values = set()
    while len(values) < count:
        values.add((rng.randint(-2, 2), rng.randint(-2, 2)))
    values = [v for v in values if v != (0, 0)] or [(1, 1)]
    mult = multiplicities(rng, len(values), rng.randint(1, len(values)))
    return [(Fraction(a), Fraction(b), m) for (a, b), m in zip(values, mult)]


def twovalues():
    """Every product of two real factors of the --two-values table."""
    values = [Fraction(k, 2) for k in (-4, -3, -2, -1, 1, 2, 3, 4)]
    for x in range(len(values)):
        for y in range(x + 1, len(values)):
            for i in range(1, MAXMULT):
                for j in range(1, MAXMULT):
                    zeros = [(values[x], Fraction(0), i), (values[y], Fraction(0), j)]
                    coeffs = product(zeros)
                    if all(exact_double(re) and exact_double(im) for re, im in coeffs):
                        print(json.dumps({
                            "kind": "two values",
                            "coeffs": [[float(re), float(im)] for re, im in coeffs],
                            "zeros": [[float(re), float(im), m] for re, im, m in zeros],
                        }))


def main():
    if sys.argv[1:] == ["--two-values"]:
        twovalues()
        return
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 600
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261224
    rng = random.Random(seed)
    kinds = ["real", "pairs", "complex", "rotated"]
    made = 0
    while made < count:
        kind = kinds[made % len(kinds)]
        zeros = draw(rng, kind)
        if sum(m for _, _, m in zeros) > MAXDEGREE:
            continue
        coeffs = product(zeros)
        if not all(exact_double(re) and exact_double(im) for re, im in coeffs):
            continue
        print(json.dumps({
            "kind": kind,
            "coeffs": [[float(re), float(im)] for re, im in coeffs],
            "zeros": [[float(re), float(im), m] for re, im, m in zeros],
        }))
        made += 1


if __name__ == "__main__":
    main()
