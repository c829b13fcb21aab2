#!/usr/bin/python3
"""Checks vqroots' disks against mpmath on a sample of zeros: for each file
(banner layout, integer coefficients, as tools/digits_families.cpp writes
them), runs `vqroots --exact --digits D -f json`, takes up to K simple zeros
spread over the list, polishes each by Newton's iteration in mpmath at a
precision well past what the coefficients and the digits need (starting
from the printed centre), and reports any zero farther from the printed
centre than its radius plus one unit of the last printed digit.

    /usr/bin/python3 tools/digits_check.py VQROOTS D K FILE...

Prints one line per file: name, zeros checked, worst distance over the
allowance (below 1 means every checked zero lies in its disk), and "ok" or
"FAIL".  Needs python3-mpmath.
"""
import json
import subprocess
import sys

from mpmath import mp, mpc, mpf, fabs


def check(vq, digits, k, path):
    words = open(path).read().split()
    n = int(words[0])
    coeffs = [int(w) for w in words[1:]]  # highest power first
    bits = max(abs(c).bit_length() for c in coeffs)
    out = subprocess.run([vq, "--exact", "--digits", str(digits), "--layout", "banner",
                          "-f", "json", path], capture_output=True, text=True, check=True)
    zeros = json.loads(out.stdout)[0]["zeros"]
    simple = [z for z in zeros if z["kind"] == "simple"]
    step = max(1, len(simple) // k)
    sample = simple[::step][:k]
    # Working precision: the coefficients' bits (cancellation in evaluating
    # them), the degree's worth for the powers, the digits, and a margin.
    mp.dps = int(bits * 0.302) + n // 3 + digits + 60
    dcoeffs = [c * (n - j) for j, c in enumerate(coeffs[:-1])]
    worst = mpf(0)
    for z in sample:
        c = mpc(mpf(z["re"]), mpf(z["im"]))
        x = c
        for _ in range(200):
            step_ = mp.polyval(coeffs, x) / mp.polyval(dcoeffs, x)
            x -= step_
            if fabs(step_) <= fabs(x) * mpf(10) ** (-(digits + 30)):
                break
        allow = mpf(z["radius"]) + fabs(c) * mpf(10) ** (1 - digits)
        dist = fabs(x - c)
        # An exact zero (radius 0, printed in full) must be met exactly.
        worst = max(worst, dist / allow if allow else (mpf(0) if dist == 0 else mp.inf))
    return len(sample), worst


def main():
    vq, digits, k = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    bad = 0
    for path in sys.argv[4:]:
        count, worst = check(vq, digits, k, path)
        ok = worst <= 1
        bad += not ok
        print("%s %d %.3g %s" % (path.split("/")[-1], count, float(worst), "ok" if ok else "FAIL"))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
