#!/usr/bin/env bash
# The zero finder and vq::find_zeros must give the same bits from every
# build: Debug and Release, g++ and clang++, and without the FMA clones and
# AVX kernels; and for every thread count.  Builds only the fingerprint
# program in each and compares its line with that of the default build on
# one thread.
set -euo pipefail
. .ci/lib.sh
need_packages cmake g++ clang libgtest-dev

want=$(./build/tests/zeros_digest)
echo "default build: $want"
status=0
for t in 2 3 8 0; do
  got=$(./build/tests/zeros_digest "$t")
  echo "default build, threads $t: $got"
  if [ "$got" != "$want" ]; then
    echo "threads $t differ from one thread" >&2
    status=1
  fi
done
# The three builds at once: each waits mostly on a chain of one large file
# per library, so side by side they take little more than the longest.
builds=(
  "build-zeros-debug -DCMAKE_BUILD_TYPE=Debug"
  "build-zeros-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++"
  "build-zeros-noclones -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-DVQ_NO_CLONES"
)
pids=()
for b in "${builds[@]}"; do
  read -r -a a <<<"$b"
  mkdir -p "${a[0]}"
  { cmake -S . -B "${a[0]}" -DVELQUORIN_WERROR=ON "${a[@]:1}" &&
    cmake --build "${a[0]}" --parallel "$VELQUORIN_JOBS" --target zeros_digest; } \
    >"${a[0]}/ci.log" 2>&1 &
  pids+=($!)
done
for k in "${!builds[@]}"; do
  read -r -a a <<<"${builds[$k]}"
  dir=${a[0]}
  if ! wait "${pids[$k]}"; then
    cat "$dir/ci.log"
    echo "$dir: the build failed" >&2
    status=1
    continue
  fi
  got=$("$dir"/tests/zeros_digest)
  echo "$dir: $got"
  if [ "$got" != "$want" ]; then
    echo "$dir differs from the default build" >&2
    status=1
  fi
done
exit $status
