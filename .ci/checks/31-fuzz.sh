#!/usr/bin/env bash
# libFuzzer for a bounded time, one worker per core, from the checked-in
# seeds: on velquorin() (VELQUORIN_FUZZ_SECONDS, 60 by default), then on
# vq::find_zeros and find_zeros_batch (VELQUORIN_FUZZ_ZEROS_SECONDS, 60 by
# default).  Any crash, sanitizer report, broken contract, or call that takes
# over 10 seconds fails the run; the input that did it is printed and left in
# build-fuzz/run-TARGET/artifacts/.
set -euo pipefail
. .ci/lib.sh
need_packages cmake clang libclang-rt-14-dev

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELQUORIN_BUILD_TESTS=OFF -DVELQUORIN_BUILD_FUZZ=ON
cmake --build build-fuzz --parallel "$VELQUORIN_JOBS" --target fuzz_velquorin fuzz_zeros

# fuzz TARGET SEEDS MAXLEN SECONDS
fuzz() {
  local target=$1 seeds=$2 maxlen=$3 seconds=$4
  local run=build-fuzz/run-$target workers status=0 execs
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  cp "$seeds"/* "$run/corpus/"
  workers="$(nproc)"
  (cd "$run" && ../fuzz/"$target" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -max_len="$maxlen" -jobs="$workers" -workers="$workers" \
     -artifact_prefix=artifacts/ -print_final_stats=1 corpus >fuzz.log 2>&1) || status=$?

  execs=$(cat "$run"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  echo "$target: $workers workers, ${seconds} s each, $execs executions, $(ls "$run/corpus" | wc -l) corpus units"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$run/artifacts")" ]; then
    echo "$target: FAILED (exit $status)"
    grep -h -B2 -A30 -E "ERROR|runtime error|contract broken" "$run"/fuzz-*.log | head -120 || true
    for f in "$run"/artifacts/*; do
      [ -e "$f" ] || continue
      echo "input $f:"; od -A d -t x1 "$f" | head -40
    done
    return 1
  fi
}

status=0
# 2 bytes of degree, 16 per coefficient, up to degree 300.
fuzz fuzz_velquorin fuzz/seeds 4818 "${VELQUORIN_FUZZ_SECONDS:-60}" || status=1
# 3 bytes of header, 16 per coefficient, up to degree 256.
fuzz fuzz_zeros fuzz/seeds-zeros 4115 "${VELQUORIN_FUZZ_ZEROS_SECONDS:-60}" || status=1
exit $status
