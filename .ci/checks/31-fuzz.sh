#!/usr/bin/env bash
# libFuzzer on velquorin() for a bounded time (VELQUORIN_FUZZ_SECONDS, 120 by
# default), one worker per core, from the checked-in seeds.  Any crash,
# sanitizer report, broken contract, or call that takes over 10 seconds
# fails the run; the input that did it is printed and left in
# build-fuzz/run/artifacts/.
set -euo pipefail
. .ci/lib.sh
need_packages cmake clang libclang-rt-14-dev

seconds="${VELQUORIN_FUZZ_SECONDS:-120}"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELQUORIN_BUILD_TESTS=OFF -DVELQUORIN_BUILD_FUZZ=ON
cmake --build build-fuzz --parallel --target fuzz_velquorin

run=build-fuzz/run
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp fuzz/seeds/* "$run/corpus/"
workers="$(nproc)"
status=0
(cd "$run" && ../fuzz/fuzz_velquorin -max_total_time="$seconds" -timeout=10 \
   -rss_limit_mb=2048 -max_len=4818 -jobs="$workers" -workers="$workers" \
   -artifact_prefix=artifacts/ -print_final_stats=1 corpus >fuzz.log 2>&1) || status=$?

execs=$(cat "$run"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
echo "fuzz: $workers workers, ${seconds} s each, $execs executions, $(ls "$run/corpus" | wc -l) corpus units"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$run/artifacts")" ]; then
  echo "fuzz: FAILED (exit $status)"
  grep -h -B2 -A30 -E "ERROR|runtime error|contract broken" "$run"/fuzz-*.log | head -120 || true
  for f in "$run"/artifacts/*; do
    [ -e "$f" ] || continue
    echo "input $f:"; od -A d -t x1 "$f" | head -40
  done
  exit 1
fi
