#!/usr/bin/python3
"""Checks reference zeros against zeros known in closed form.

    check_refs.py REFS EXACT

For every polynomial of EXACT (written by make_corpus.py) that REFS also
holds, matches each exact zero to the nearest reference zero and reports the
largest relative distance.  Fails (exit 1) when one exceeds 1e-25 or when a
polynomial of EXACT is missing from REFS.  Needs mpmath (python3-mpmath).
"""
import sys

import mpmath

mpmath.mp.dps = 40


def blocks(path):
    out = {}
    with open(path) as f:
        lines = [l.split() for l in f if l.strip() and not l.startswith("#")]
    i = 0
    while i < len(lines):
        tag, name, _family, degree, _real = lines[i]
        assert tag == "poly", lines[i]
        n = int(degree)
        out[name] = [mpmath.mpc(a, b) for a, b in lines[i + 1:i + 1 + n]]
        i += 1 + n
    return out


def main():
    refs, exact = blocks(sys.argv[1]), blocks(sys.argv[2])
    bad = 0
    for name, zs in exact.items():
        if name not in refs:
            print("%s: not in %s" % (name, sys.argv[1]))
            bad += 1
            continue
        worst = max(min(abs(z - r) for r in refs[name]) / abs(z) for z in zs)
        ok = worst <= 1e-25
        bad += not ok
        print("%-16s %4d zeros, largest relative distance %.1e%s"
              % (name, len(zs), worst, "" if ok else "  TOO LARGE"))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
