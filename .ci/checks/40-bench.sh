#!/usr/bin/env bash
# CI: builds the benchmarks and the comparison with every other root finder
# that Debian packages, and runs each once at small sizes through the report
# script (into build-report-quick/, README and docs/ untouched).  Nothing is
# timed against a limit: this only proves that they still build and run.
set -euo pipefail
. .ci/lib.sh

need_packages cmake g++ python3 libbenchmark-dev \
  libeigen3-dev libgsl-dev libmps-dev libpari-dev libflint-arb-dev

bench/report.sh --quick build-report-quick/docs
test -s build-report-quick/docs/performance.md
# The speed tool of docs/speed.md, once at small sizes (it checks nothing of
# the times; it must run and say every batch polynomial verified).
build-report-quick/bench/speed degrees 10,50,1200 --polys 2 --rounds 1 --threads 2
build-report-quick/bench/speed batch 2000 --threads 2 | tee build-report-quick/batch.txt
grep -q '2000 verified' build-report-quick/batch.txt
