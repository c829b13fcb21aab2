#!/usr/bin/env bash
# Regenerates the performance report from a fresh build:
#   docs/performance.md, docs/time_vs_degree.{png,svg},
#   docs/error_vs_degree.{png,svg}, and the short summary table of the README
#   (between its performance markers).
#
#   bench/report.sh            the full run (about 15 to 20 minutes)
#   bench/report.sh --quick D  small sizes only, everything written to D and
#                              the README left alone (what CI runs)
#
# Needs cmake, g++, libbenchmark-dev and python3; the other root finders are
# used where installed (see bench/CMakeLists.txt), the plots need gnuplot.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
docs=docs
if [ "${1:-}" = "--quick" ]; then
  quick=1
  docs=${2:?usage: bench/report.sh [--quick DIR]}
fi
build=build-report
[ "$quick" = 1 ] && build=build-report-quick
rm -rf "$build"
mkdir -p "$docs"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELQUORIN_BUILD_TESTS=OFF \
  -DVELQUORIN_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "${VELQUORIN_JOBS:-$(nproc)}" --target compare bench_solver bench_kernels speed

{
  printf 'Measured %s on %s' "$(date -u '+%Y-%m-%d %H:%M UTC')" \
    "$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -1)"
  printf ' (x86 family %s model %s), %s cores,' \
    "$(sed -n 's/^cpu family[^:]*: //p' /proc/cpuinfo | head -1)" \
    "$(sed -n 's/^model[^:]*: //p' /proc/cpuinfo | head -1)" "$(nproc)"
  printf ' load average %s at the start (the machine was shared);' \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
  printf ' Linux %s, %s, CMake Release build.' "$(uname -r)" "$(g++ --version | head -1)"
  printf ' Peers as packaged by Debian:'
  sep=' '
  for pkg in libeigen3-dev libgsl-dev libmps-dev libpari-dev libflint-arb-dev; do
    v=$(dpkg-query -W -f='${Version}' "$pkg" 2>/dev/null || true)
    [ -n "$v" ] && printf '%s%s %s' "$sep" "$pkg" "$v" && sep=', '
  done
  printf '.\n'
} > "$build/machine.txt"

if [ "$quick" = 1 ]; then
  small='--benchmark_filter=/(10|20|100)$ --benchmark_min_time=0.001'
  compare_args=(--max-degree 20 --rounds 1 --target-ms 0)
else
  small=''
  compare_args=(--rounds 5 --target-ms 20 --max-seconds 4 --give-up 30)
fi
# shellcheck disable=SC2086
"$build/bench/bench_kernels" $small --benchmark_out="$build/kernels.json" --benchmark_out_format=json
# shellcheck disable=SC2086
"$build/bench/bench_solver" $small --benchmark_out="$build/solver.json" --benchmark_out_format=json
"$build/bench/compare" --corpus bench/corpus/corpus.txt --refs bench/corpus/refs.txt \
  --out "$build/compare.tsv" "${compare_args[@]}"

args=(--compare "$build/compare.tsv" --kernels "$build/kernels.json"
      --solver "$build/solver.json" --machine "$build/machine.txt" --docs "$docs")
[ "$quick" = 0 ] && args+=(--readme README.md)
if ! command -v gnuplot >/dev/null; then
  echo "gnuplot not found: no plots"
  args+=(--no-plots)
fi
python3 bench/report.py "${args[@]}"
echo "report written to $docs/"
