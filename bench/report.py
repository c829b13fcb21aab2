#!/usr/bin/env python3
"""Turns the output of compare, bench_kernels and bench_solver into the
Markdown tables and the gnuplot plots of docs/, and, with --readme, a short
summary table into the README between its performance markers.

    report.py --compare TSV --kernels JSON --solver JSON --machine TXT
              --docs DIR [--readme README.md] [--no-plots]

Standard library only; the plots need gnuplot.
"""
import argparse
import collections
import json
import math
import os
import re
import statistics
import subprocess
import sys

FAMILY_ORDER = ["random_complex", "random_real", "unity", "chebyshev", "wilkinson",
                "multiple", "clustered", "scaled", "spread"]
FAMILY_TEXT = {
    "random_complex": "random complex, degree 10–1000",
    "random_real": "random real, degree 10–1000",
    "unity": "z^n − 1, n = 10–1000",
    "chebyshev": "Chebyshev T_n, n = 10–60",
    "wilkinson": "(z−1)(z−2)…(z−n), n = 10–30",
    "multiple": "multiple zeros (multiplicity 2–8)",
    "clustered": "clusters, radius 1e-3 to 1e-10",
    "scaled": "random complex × 1e±200",
    "spread": "zeros over 10^-3 … 10^3",
}
BEGIN = "<!-- performance:begin (written by bench/report.sh) -->"
END = "<!-- performance:end -->"


def load_compare(path):
    rows = []
    with open(path) as f:
        head = f.readline().rstrip("\n").split("\t")
        for line in f:
            r = dict(zip(head, line.rstrip("\n").split("\t")))
            for k in ("degree", "real", "count"):
                r[k] = int(r[k])
            for k in ("seconds", "relerr", "backerr"):
                r[k] = float(r[k])
            if r["count"] == 0:  # no zeros delivered: no error to speak of
                r["relerr"] = r["backerr"] = float("inf")
            rows.append(r)
    return rows


def solvers_of(rows):
    """The finders in compare's order: the order of the first real polynomial."""
    seen = []
    first = next((r["name"] for r in rows if r["real"]), None)
    for r in [r for r in rows if r["name"] == first] + rows:
        if r["solver"] not in seen:
            seen.append(r["solver"])
    return seen


def fmt_e(x):
    if x is None:
        return "—"
    if math.isinf(x) or math.isnan(x):
        return "fail"
    if x == 0:
        return "0"
    return "%.0e" % x


def fmt_ratio(x):
    if x is None or math.isnan(x):
        return "—"
    if x >= 10:
        return "%.0f" % x
    return "%.1f" % x


def fmt_time(s):
    if s is None or math.isnan(s):
        return "—"
    if s < 1e-3:
        return "%.1f µs" % (s * 1e6) if s < 1e-4 else "%.0f µs" % (s * 1e6)
    if s < 1:
        return "%.1f ms" % (s * 1e3) if s < 1e-2 else "%.0f ms" % (s * 1e3)
    return "%.1f s" % s


def table(header, body):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
    out += ["| " + " | ".join(row) + " |" for row in body]
    return "\n".join(out)


def index(rows):
    by = collections.defaultdict(dict)
    for r in rows:
        by[r["name"]][r["solver"]] = r
    return by


def family_tables(rows, solvers):
    by = index(rows)
    fams = [f for f in FAMILY_ORDER if any(r["family"] == f for r in rows)]
    ratio_body, err_body, back_body, miss_body = [], [], [], []
    for fam in fams:
        names = sorted({r["name"] for r in rows if r["family"] == fam})
        label = "%s (%d)" % (FAMILY_TEXT.get(fam, fam), len(names))
        rr, er, br, mr = [label], [label], [label], [label]
        for s in solvers:
            ratios, errs, backs, missing, total = [], [], [], 0, 0
            for n in names:
                r = by[n].get(s)
                if r is None:
                    continue
                total += 1
                v = by[n]["velquorin"]
                if r["count"] < r["degree"]:
                    missing += 1
                if (r["count"] > 0 and v["count"] == v["degree"] and not math.isnan(r["seconds"])
                        and v["seconds"] > 0):
                    ratios.append(r["seconds"] / v["seconds"])
                errs.append(r["relerr"])
                backs.append(r["backerr"])
            if total == 0:
                for row in (rr, er, br, mr):
                    row.append("—")
                continue
            rr.append(fmt_ratio(statistics.median(ratios)) if ratios else "—")
            er.append("%s (%s)" % (fmt_e(statistics.median(errs)), fmt_e(max(errs))))
            br.append("%s (%s)" % (fmt_e(statistics.median(backs)), fmt_e(max(backs))))
            mr.append("%d / %d" % (missing, total))
        ratio_body.append(rr)
        err_body.append(er)
        back_body.append(br)
        miss_body.append(mr)
    head = ["family (polynomials)"] + solvers
    return (table(head, ratio_body), table(head, err_body), table(head, back_body),
            table(head, miss_body))


def by_degree(rows, family, solver):
    """degree -> (median seconds, median relerr, median backerr, incomplete, polys)
    over the family; incomplete counts the polynomials with missing zeros."""
    acc = collections.defaultdict(lambda: ([], [], [], [0]))
    for r in rows:
        if r["family"] == family and r["solver"] == solver:
            t, e, b, miss = acc[r["degree"]]
            if not math.isnan(r["seconds"]):
                t.append(r["seconds"])
            e.append(r["relerr"])
            b.append(r["backerr"])
            miss[0] += r["count"] < r["degree"]
    out = {}
    for d, (t, e, b, miss) in sorted(acc.items()):
        out[d] = (statistics.median(t) if t else float("nan"), statistics.median(e),
                  statistics.median(b), miss[0], len(e))
    return out


def fit_exponent(series, lo=50):
    """Slope of log time against log degree over the degrees >= lo at which
    every polynomial was solved completely; with the degrees used."""
    pts = [(d, v[0]) for d, v in series.items()
           if d >= lo and v[3] == 0 and v[0] > 0 and not math.isnan(v[0])]
    if len(pts) < 2:
        return None, None
    xs = [math.log(d) for d, _ in pts]
    ys = [math.log(t) for _, t in pts]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    slope = (sum((x - mx) * (y - my) for x, y in zip(xs, ys)) /
             sum((x - mx) ** 2 for x in xs))
    return slope, (pts[0][0], pts[-1][0])


def degree_tables(rows, solvers):
    parts = []
    for fam in ("random_complex", "random_real"):
        ss = [s for s in solvers if any(r["family"] == fam and r["solver"] == s for r in rows)]
        if "velquorin" not in ss:
            continue
        series = {s: by_degree(rows, fam, s) for s in ss}
        degrees = sorted(series["velquorin"])
        body = []
        for d in degrees:
            v = series["velquorin"][d]
            row = [str(d)]
            for s in ss:
                if d not in series[s]:
                    row.append("—")
                    continue
                t, e, _, miss, total = series[s][d]
                cell = "%s · %s" % (fmt_time(t), fmt_e(e))
                if s != "velquorin" and v[3] == 0 and not math.isnan(t):
                    cell = "%s (%s×) · %s" % (fmt_time(t), fmt_ratio(t / v[0]), fmt_e(e))
                if miss:
                    cell += " · **%d of %d incomplete**" % (miss, total)
                row.append(cell)
            body.append(row)
        fits = []
        for s in ss:
            k, span = fit_exponent(series[s])
            fits.append("%.2f (%d–%d)" % (k, span[0], span[1]) if k is not None else "—")
        body.append(["growth exponent"] + fits)
        parts.append((fam, ss, table(["degree"] + ss, body), series))
    return parts


def plot(parts, docs, build):
    """Writes docs/time_vs_degree.{png,svg} and docs/error_vs_degree.{png,svg}."""
    cx = dict((p[0], p) for p in parts)
    datafile = os.path.join(build, "by_degree.dat")
    lines = []
    blocks = []  # (title, dash, solver index)
    for fam, ss, _, series in parts:
        for s in ss:
            if fam == "random_real" and s != "GSL":
                continue
            lines.append("# %s %s" % (fam, s))
            for d, (t, e, b, miss, _) in sorted(series[s].items()):
                if not miss:  # incomplete runs are left out of the plots
                    lines.append("%d %.6e %.6e %.6e" % (d, t, e, b))
            lines.append("")
            lines.append("")
            title = s if fam == "random_complex" else s + " (random real)"
            blocks.append((title, s))
    with open(datafile, "w") as f:
        f.write("\n".join(lines) + "\n")
    colours = {"velquorin": "#000000", "find_zeros": "#7f7f7f", "Eigen": "#1f77b4", "GSL": "#ff7f0e", "MPSolve": "#2ca02c",
               "PARI": "#d62728", "Arb": "#9467bd"}
    def plotcmd(col):
        items = []
        for i, (title, s) in enumerate(blocks):
            c = colours.get(s, "#8c564b")
            items.append("'%s' index %d using 1:%d with linespoints lw 2 pt %d ps 1.2 lc rgb '%s' "
                         "title '%s' noenhanced" % (datafile, i, col, 5 + 2 * (i % 4), c, title))
        return "plot " + ", \\\n     ".join(items)
    for term, ext, size in (("pngcairo font 'Sans,11'", "png", "900,620"),
                            ("svg font 'Sans,12' dynamic", "svg", "900,620")):
        script = """
set terminal %s size %s
set logscale xy
set grid xtics ytics mxtics mytics lc rgb '#dddddd'
set key outside right top
set xlabel 'degree'
set xrange [8:1250]
set xtics (10, 20, 50, 100, 200, 500, 1000)
set format y '10^{%%L}'
set output '%s'
set title "Median time per polynomial, random complex coefficients\\n(points where a finder missed zeros are left out)"
set ylabel 'seconds per call'
%s
set output '%s'
set title "Median of the largest relative error of the zeros, random complex coefficients\\n(points where a finder missed zeros are left out)"
set ylabel 'largest relative error'
%s
""" % (term, size, os.path.join(docs, "time_vs_degree." + ext), plotcmd(2),
       os.path.join(docs, "error_vs_degree." + ext), plotcmd(3))
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def kernel_table(path):
    with open(path) as f:
        data = json.load(f)
    per = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        per[b["name"]] = b["per_coef"] * 1e9  # ns
    add = [v for k, v in per.items() if k.startswith("addchain/")]
    cycle = min(add) / 3.0 if add else None  # ns per cycle; add latency 3 cycles
    limit = [v for k, v in per.items() if k.startswith("madchain/")]
    body = []
    for k in sorted(per, key=lambda k: (k.split("/")[0], int(k.split("/")[1]))):
        ns = per[k]
        cyc = "%.1f" % (ns / cycle) if cycle else "—"
        body.append([k, "%.2f" % ns, cyc])
    text = table(["kernel / length", "ns per coefficient", "cycles per coefficient"], body)
    return text, cycle, (min(limit) if limit else None)


def solver_table(path):
    with open(path) as f:
        data = json.load(f)
    body = []
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        us = b["real_time"] if b["time_unit"] == "us" else b["real_time"] / 1e3
        body.append([b["name"], "%.1f" % us, "%.2f" % (b["per_zero"] * 1e6),
                     "%.2f" % (b["per_zero_deg"] * 1e9), "%d" % b["found"]])
    return table(["benchmark/degree", "µs per call", "µs per zero", "ns per zero per degree",
                  "zeros found"], body)


def readme_summary(parts, machine):
    """The README's short table: median time and largest relative error at
    degrees 100 and 1,000 on random complex polynomials, one row a finder."""
    degrees = (100, 1000)
    for fam, ss, _, series in parts:
        if fam != "random_complex":
            continue
        body = []
        for s in ss:
            row = ["`find_zeros`" if s == "find_zeros" else s]
            for d in degrees:
                v = series[s].get(d)
                if v is None:
                    row.append("—")
                    continue
                t, e, _, miss, total = v
                cell = "%s · %s" % (fmt_time(t), fmt_e(e))
                if miss:
                    cell = "%d of %d incomplete" % (miss, total)
                row.append(cell)
            body.append(row)
        head = ["finder (one thread)"] + ["degree %d: time · error" % d for d in degrees]
        date = machine.split(" on ")[0].replace("Measured ", "")
        return ("Random complex polynomials, median time per call and median largest "
                "relative error of the zeros (measured %s; how: "
                "[docs/benchmarks.md](docs/benchmarks.md)):\n\n%s" % (date, table(head, body)))
    return ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--compare", required=True)
    ap.add_argument("--kernels", required=True)
    ap.add_argument("--solver", required=True)
    ap.add_argument("--machine", required=True)
    ap.add_argument("--docs", required=True)
    ap.add_argument("--readme")
    ap.add_argument("--no-plots", action="store_true")
    a = ap.parse_args()
    build = os.path.dirname(os.path.abspath(a.compare))
    rows = load_compare(a.compare)
    solvers = solvers_of(rows)
    ratio, err, back, miss = family_tables(rows, solvers)
    parts = degree_tables(rows, solvers)
    ktab, cycle, limit = kernel_table(a.kernels)
    stab = solver_table(a.solver)
    with open(a.machine) as f:
        machine = f.read().strip()
    os.makedirs(a.docs, exist_ok=True)
    if not a.no_plots:
        plot(parts, a.docs, build)

    summary = []
    summary.append("Median over each family of the ratio of a finder's time to velquorin's on "
                   "the same polynomial (velquorin = 1; above 1 is slower), over the "
                   "polynomials on which both delivered zeros and velquorin found all of them:"
                   "\n\n" + ratio)
    summary.append("Largest relative error of the zeros of a polynomial against its reference "
                   "zeros, median over the family (worst in brackets):\n\n" + err)
    summary.append("Largest backward error |p(z)| / Σ|a_k||z|^(n−k) of the zeros of a "
                   "polynomial, median over the family (worst in brackets):\n\n" + back)
    summary.append("Polynomials on which the finder delivered fewer zeros than the degree "
                   "(a crash or hang of the finder counts here too):\n\n" + miss)
    for fam, ss, tab, _ in parts:
        summary.append("By degree, %s coefficients: median time per call (in brackets "
                       "as a multiple of velquorin's, where velquorin found every zero) and "
                       "median largest relative error; **incomplete** counts the polynomials "
                       "on which the finder delivered fewer zeros than the degree. Last row: "
                       "the slope of log time against log degree, fitted over the degrees "
                       "from 50 up at which the finder solved every polynomial completely "
                       "(range in brackets):\n\n%s" % (fam.replace("_", " "), tab))
    kern = ("Kernels, per coefficient. A Horner step is a chain of a multiply, an add "
            "and an add, each waiting for the one before; at the 3-cycle latency of a "
            "double add or multiply on this processor that is at least **9 cycles per "
            "coefficient**. `madchain` runs that chain alone (no memory), `addchain` one "
            "dependent add per step, which gives the clock: %s ns per cycle.\n\n%s"
            % ("%.3f" % cycle if cycle else "—", ktab))
    if cycle and limit:
        kern += ("\n\nMeasured floor (`madchain`): %.2f ns = %.1f cycles per coefficient."
                 % (limit, limit / cycle))
    doc = ["# Performance and accuracy", "", machine, "",
           "How the figures are measured: [benchmarks.md](benchmarks.md).", ""]
    doc += [s + "\n" for s in summary]
    doc += ["![time against degree](time_vs_degree.png)", "",
            "![error against degree](error_vs_degree.png)", "", kern, "",
            "velquorin alone (bench_solver):", "", stab, ""]
    with open(os.path.join(a.docs, "performance.md"), "w") as f:
        f.write("\n".join(doc))

    if a.readme:
        with open(a.readme) as f:
            text = f.read()
        i, j = text.find(BEGIN), text.find(END)
        if i < 0 or j < i:
            sys.exit("%s: performance markers not found" % a.readme)
        body = [readme_summary(parts, machine), ""]
        text = text[:i + len(BEGIN)] + "\n" + "\n".join(body) + text[j:]
        with open(a.readme, "w") as f:
            f.write(text)

if __name__ == "__main__":
    main()
