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
