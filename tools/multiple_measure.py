#!/usr/bin/python3
"""multiple_measure: scores the zeros of tools/multiple_solve (vq::find_zeros,
MPSolve at 53 bits) and numpy.roots on a set of tools/multiple_set.py
against the known zeros.

  /usr/bin/python3 tools/multiple_set.py 600 > set.jsonl
  B/multiple_solve < set.jsonl > solved.jsonl
  /usr/bin/python3 tools/multiple_measure.py set.jsonl solved.jsonl

Per finder:
  wrong     polynomials where some distinct zero of multiplicity m is not the
            nearest known zero of exactly m approximations
  centre    over the multiple zeros counted right: the error of the mean of
            their m approximations, relative to max(1, |zero|), largest and
            median
For vq::find_zeros also:
  shared    polynomials where two distinct zeros have approximations in one
            component of the disks
  groups    (when the result carries clusters) the clusters of the multiple
            zeros: how many have a proven disk, clusters whose size or disk
            does not match the known zero, the radius over (n u)^(1/m) and
            over the spread of the cluster's approximations (their largest
            distance from the zero), and the error of the centres
Time: total seconds, vq and MPSolve the fastest of three runs each.
"""
import json
import sys
import time

import numpy as np

UNIT = 2.0 ** -53


def nearest(zs, known):
    """Index of the nearest known zero for each approximation."""
    k = np.array([complex(r, i) for r, i, _ in known])
    return [int(np.argmin(np.abs(k - z))) for z in zs]


def score(zs, known):
    """(wrong, [relative centre errors of the multiple zeros counted right])"""
    lab = nearest(zs, known)
    wrong = False
    errs = []
    for j, (r, i, m) in enumerate(known):
        mine = [z for z, l in zip(zs, lab) if l == j]
        if len(mine) != m:
            wrong = True
        elif m > 1:
            c = sum(mine) / m
            errs.append(abs(c - complex(r, i)) / max(1.0, abs(complex(r, i))))
    return wrong, errs


def components(zs, rad):
    """Component label of each disk (touching: distance <= sum of radii)."""
    n = len(zs)
    lab = list(range(n))

    def root(a):
        while lab[a] != a:
            lab[a] = lab[lab[a]]
            a = lab[a]
        return a
    for a in range(n):
        for b in range(a + 1, n):
            if abs(zs[a] - zs[b]) <= rad[a] + rad[b]:
                lab[root(a)] = root(b)
    return [root(a) for a in range(n)]


def main():
    polys = [json.loads(l) for l in open(sys.argv[1])]
    solved = [json.loads(l) for l in open(sys.argv[2])]
    assert len(polys) == len(solved)
    tally = {}
    shared = 0
    groups = {"seen": 0, "proven": 0, "ratio": [], "spread": [], "centre": [], "mismatch": 0}
    tnp = 0.0
    for p, s in zip(polys, solved):
        known = p["zeros"]
        n = len(p["coeffs"]) - 1
        coeffs = [complex(r, i) for r, i in p["coeffs"]]
        if all(c.imag == 0 for c in coeffs):
            coeffs = [c.real for c in coeffs]
        t0 = time.perf_counter()
        znp = list(np.roots(coeffs))
        tnp += time.perf_counter() - t0
        found = {"numpy": znp, "vq": [complex(r, i) for r, i in s["vq"]]}
        if "mps" in s:
            found["mpsolve"] = [complex(r, i) for r, i in s["mps"]]
        for name, zs in found.items():
            w, e = score(zs, known)
            t = tally.setdefault(name, {"wrong": 0, "errs": [], "wrong_kind": {}})
            t["wrong"] += w
            t["errs"] += e
            if w:
                t["wrong_kind"][p["kind"]] = t["wrong_kind"].get(p["kind"], 0) + 1
        zs = found["vq"]
        lab = nearest(zs, known)
        # (JSON has no infinity: an unbounded radius comes as null.)
        comp = components(zs, [float("inf") if r is None else r for r in s["vq_radius"]])
        owner = {}
        for c, l in zip(comp, lab):
            owner.setdefault(c, set()).add(l)
        if any(len(v) > 1 for v in owner.values()):
            shared += 1
        for g in s.get("vq_groups", []):
            size, cr, ci, radius = g
            radius = float("inf") if radius is None else radius
            c = complex(cr, ci)
            j = int(np.argmin([abs(complex(r, i) - c) for r, i, _ in known]))
            r, i, m = known[j]
            if m < 2:
                continue
            groups["seen"] += 1
            z = complex(r, i)
            if size != m or not (abs(c - z) <= radius):
                groups["mismatch"] += 1
            if radius != float("inf"):
                groups["proven"] += 1
                groups["ratio"].append(radius / (n * UNIT) ** (1.0 / m))
                spread = max(abs(w - z) for w, l in zip(zs, lab) if l == j)
                groups["spread"].append(radius / spread if spread > 0 else float("inf"))
            groups["centre"].append(abs(c - z) / max(1.0, abs(z)))
    print(f"{len(polys)} polynomials")
    for name, t in tally.items():
        e = sorted(t["errs"])
        med = e[len(e) // 2] if e else float("nan")
        print(f"{name:8s} wrong {t['wrong']:4d} {t['wrong_kind']}  centre error: "
              f"largest {max(e) if e else float('nan'):.2e}, median {med:.2e} "
              f"over {len(e)} multiple zeros")
    print(f"vq       shared components: {shared}")
    if groups["seen"]:
        c = sorted(groups["centre"])
        q = sorted(groups["ratio"])
        w = sorted(groups["spread"])
        print(f"vq       clusters of multiple zeros: {groups['seen']}, proven disk "
              f"{groups['proven']}, size or disk wrong {groups['mismatch']}")
        print(f"vq       cluster radius / (n u)^(1/m): median {q[len(q) // 2]:.3g}, "
              f"largest {q[-1]:.3g}; / the spread of its approximations: median "
              f"{w[len(w) // 2]:.3g}, largest {w[-1]:.3g}")
        print(f"vq       cluster centre error: largest {c[-1]:.2e}, median {c[len(c) // 2]:.2e}")
    tvq = sum(s["vq_seconds"] for s in solved)
    print(f"time: vq {tvq:.4f} s, numpy {tnp:.4f} s", end="")
    if "mps_seconds" in solved[0]:
        print(f", mpsolve {sum(s['mps_seconds'] for s in solved):.4f} s")
    else:
        print()


if __name__ == "__main__":
    main()
