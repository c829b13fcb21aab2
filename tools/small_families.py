#!/usr/bin/python3
"""Writes random small polynomials for tools/small_disks.cpp, one a line in
the format of tools/hard_families.py:

    name degree re_0 im_0 re_1 im_1 ... re_n im_n

(C hexadecimal floating point, index 0 the highest power).  COUNT
polynomials per family (default 2,500), degrees drawn uniformly from 2 to
32, from a fixed seed, so that two builds see the same inputs:

    /usr/bin/python3 tools/small_families.py [COUNT [SEED]] > build/small.txt

Families: uniform complex and real parts in [-1, 1), complex Gaussian, Kac
(real Gaussian), Weyl (complex Gaussian over sqrt(k!)), Littlewood (+-1),
small integers in [-9, 9] (zeros among them, but never the leading one),
complex parts spread over 2^-40 to 2^40, and products of factors z - r over
random zeros with some pairs 1e-6 apart (the products formed in double: the
zeros are those of the rounded coefficients).  Standard library only.
"""
import math
import random
import sys


def line(name, coeffs):
    """coeffs: complex numbers, highest power first."""
    parts = []
    for c in coeffs:
        parts.append(float(c.real).hex())
        parts.append(float(c.imag).hex())
    return "%s %d %s" % (name, len(coeffs) - 1, " ".join(parts))


def product(zeros):
    """Coefficients of prod (z - r), highest power first, in double."""
    p = [complex(1)]
    for r in zeros:
        q = p + [0j]
        for k in range(1, len(q)):
            q[k] -= r * p[k - 1]
        p = q
    return p


def family(name, rng, n):
    g = rng.gauss
    u = lambda: rng.uniform(-1, 1)
    if name == "uniform":
        return [complex(u(), u()) for _ in range(n + 1)]
    if name == "real":
        return [complex(u()) for _ in range(n + 1)]
    if name == "gauss":
        return [complex(g(0, 1), g(0, 1)) for _ in range(n + 1)]
    if name == "kac":
        return [complex(g(0, 1)) for _ in range(n + 1)]
    if name == "weyl":
        # a_k z^k with a_k ~ N / sqrt(k!), k = n - index
        return [complex(g(0, 1), g(0, 1)) / math.sqrt(math.factorial(n - i))
                for i in range(n + 1)]
    if name == "littlewood":
        return [complex(rng.choice((-1, 1))) for _ in range(n + 1)]
    if name == "integers":
        c = [complex(rng.randint(-9, 9)) for _ in range(n + 1)]
        if c[0] == 0:
            c[0] = complex(rng.choice((-1, 1)))
        return c
    if name == "spread":
        return [complex(u() * 2.0 ** rng.randint(-40, 40), u() * 2.0 ** rng.randint(-40, 40))
                for _ in range(n + 1)]
    if name == "nearpairs":
        zs = []
        while len(zs) < n:
            r = complex(u(), u()) * 2
            if len(zs) + 2 <= n and rng.random() < 0.3:
                zs += [r, r + 1e-6 * complex(u(), u())]
            else:
                zs.append(r)
        return product(zs)
    raise ValueError(name)


FAMILIES = ["uniform", "real", "gauss", "kac", "weyl", "littlewood", "integers",
            "spread", "nearpairs"]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2500
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 26
    rng = random.Random(seed)
    out = sys.stdout
    for name in FAMILIES:
        for _ in range(count):
            n = rng.randint(2, 32)
            out.write(line(name, family(name, rng, n)) + "\n")


if __name__ == "__main__":
    main()
