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
check() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DVELQUORIN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" --parallel "$VELQUORIN_JOBS" --target zeros_digest >/dev/null
  local got
  got=$("$dir"/tests/zeros_digest)
  echo "$dir: $got"
  if [ "$got" != "$want" ]; then
    echo "$dir differs from the default build" >&2
    status=1
  fi
}
for t in 2 3 8 0; do
  got=$(./build/tests/zeros_digest "$t")
  echo "default build, threads $t: $got"
  if [ "$got" != "$want" ]; then
    echo "threads $t differ from one thread" >&2
    status=1
  fi
done
check build-zeros-debug -DCMAKE_BUILD_TYPE=Debug
check build-zeros-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++
check build-zeros-noclones -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-DVQ_NO_CLONES
exit $status
