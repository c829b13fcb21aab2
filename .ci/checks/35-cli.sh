#!/usr/bin/env bash
# CI: vqroots beyond its ctest cases.
#  1. libFuzzer on its readers (fuzz/fuzz_readers.cpp) for a bounded time
#     (VELQUORIN_CLI_FUZZ_SECONDS, 60 by default), one worker per core, under
#     AddressSanitizer and UndefinedBehaviorSanitizer, from fuzz/seeds_readers.
#  2. valgrind memcheck on the program on good and bad inputs: no memory
#     error, no leak, and the exit status each input should give.
#  3. Random runs against every kind of output name (regular files, links,
#     FIFOs, a link to /dev/null, hard links, folders, long names), some
#     failing (bad input, an unwritable second output, the output limit,
#     SIGTERM): nothing replaced by a failed run, the whole text by one that
#     succeeded, no kind of file changed, no temporary left
#     (tests/cli/fuzz_outputs.py; VELQUORIN_CLI_OUTPUT_RUNS, 300 by default,
#     about 5 s).
#  4. A plot opened in headless Chromium: the screenshot has the SVG's size
#     and shows the zeros (tests/cli/check_png.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh
need_packages cmake g++ clang libclang-rt-14-dev libcli11-dev nlohmann-json3-dev libpng-dev valgrind python3 python3-pil
need_packages --no-install-recommends chromium

# 1. Fuzzing.
seconds="${VELQUORIN_CLI_FUZZ_SECONDS:-60}"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELQUORIN_BUILD_TESTS=OFF -DVELQUORIN_BUILD_FUZZ=ON
cmake --build build-fuzz --parallel "$VELQUORIN_JOBS" --target fuzz_readers
run=build-fuzz/run-readers
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp fuzz/seeds_readers/* "$run/corpus/"
workers="$(nproc)"
status=0
(cd "$run" && ../fuzz/fuzz_readers -max_total_time="$seconds" -timeout=10 \
   -rss_limit_mb=2048 -max_len=4096 -jobs="$workers" -workers="$workers" \
   -artifact_prefix=artifacts/ -print_final_stats=1 corpus >fuzz.log 2>&1) || status=$?
execs=$(cat "$run"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
echo "cli fuzz: $workers workers, ${seconds} s each, $execs executions, $(ls "$run/corpus" | wc -l) corpus units"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$run/artifacts")" ]; then
  echo "cli fuzz: FAILED (exit $status)"
  grep -h -B2 -A30 -E "ERROR|runtime error|contract broken" "$run"/fuzz-*.log | head -120 || true
  for f in "$run"/artifacts/*; do
    [ -e "$f" ] || continue
    echo "input $f:"; od -A d -c "$f" | head -40
  done
  exit 1
fi

# 2. valgrind.
vgdir=build-cli-valgrind
cmake -S . -B "$vgdir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQUORIN_BUILD_TESTS=OFF
cmake --build "$vgdir" --parallel "$VELQUORIN_JOBS" --target vqroots
exe=$vgdir/src/cli/vqroots
work=$vgdir/inputs
rm -rf "$work"
mkdir -p "$work"
printf '2\n4 2 4\n\n3\n1 0 0 -8\n' >"$work/banner.txt"
printf '{"coefficients": [[1, 0], [0, -1], [2, 0.5]]}' >"$work/p.json"
printf 're,im\n1,0\n0,0\n-2,0\n' >"$work/p.csv"
printf '2\n4 x 4\n' >"$work/bad.txt"
printf '[1, [2, "a"]]' >"$work/bad.json"
vg=(valgrind -q --error-exitcode=99 --leak-check=full
    --errors-for-leak-kinds=definite,indirect,possible
    --show-leak-kinds=definite,indirect,possible)
# expected status, then the arguments
cases=(
  "0|-p|z^5 - 1"
  "0|-p|(1+2i) z^3 - z + 0.5|-f|json|--sort|modulus|--plot|$work/p.svg|-o|$work/out.json"
  "0|$work/banner.txt|$work/p.json|$work/p.csv|-f|csv|-j|4|--real"
  "1|$work/bad.txt"
  "1|$work/bad.json"
  "1|-p|z^2 +* 3"
  "2|--format|xml|-p|z"
  "0|--density|$work/d.png|--ensemble|littlewood:8|--size|32|-j|3"
  "2|--density|$work/d.png|--ensemble|cubic:3"
  "3|$work/missing.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r -a args <<<"$c"
  want=${args[0]}
  got=0
  "${vg[@]}" "$exe" "${args[@]:1}" </dev/null >"$work/stdout" 2>"$work/stderr" || got=$?
  if [ "$got" -ne "$want" ]; then
    echo "cli valgrind: exit $got, expected $want: vqroots ${args[*]:1}"
    cat "$work/stderr"
    exit 1
  fi
done
echo "cli valgrind: ${#cases[@]} runs clean, each with its exit status"

# 3. Output paths.
/usr/bin/python3 tests/cli/fuzz_outputs.py "$exe" "${VELQUORIN_CLI_OUTPUT_RUNS:-300}" 2026

# 4. The plot in a browser.
shot=$vgdir/shot
rm -rf "$shot"
mkdir -p "$shot/profile"
# A triple zero (a cluster of disks, drawn to scale) and a simple zero 1e-9
# from it (verified, a cross): both colours in one view.
"$exe" -p "z^3 - 3z^2 + 3z - 1" -p "z - 1.000000001" --plot "$shot/plot.svg" >/dev/null
size=$(sed -n 's/^<svg [^>]*width="\([0-9.]*\)" height="\([0-9.]*\)".*/\1 \2/p' "$shot/plot.svg")
read -r w h <<<"$size"
w=${w%.*}
h=${h%.*}
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$PWD/$shot/profile" "${sandbox[@]}" \
  --window-size="$w,$h" --screenshot="$PWD/$shot/plot.png" "file://$PWD/$shot/plot.svg" \
  >"$shot/chromium.log" 2>&1 || { cat "$shot/chromium.log"; exit 1; }
/usr/bin/python3 tests/cli/check_png.py "$shot/plot.png" "$w" "$h"
echo "cli plot: drawn by Chromium, screenshot in $shot/plot.png"
