#!/usr/bin/env bash
# The precise component must give the same strings and bits from every
# build: Debug and Release, g++ and clang++.  Builds only its fingerprint
# program (in the build directories of 60-zeros-bits.sh where they exist)
# and compares its line with that of the default build.  Skipped, saying so,
# where the component is not built.
set -euo pipefail
. .ci/lib.sh
need_packages cmake g++ clang libgtest-dev libflint-arb-dev libflint-dev libmpfr-dev libgmp-dev

if [ ! -x build/tests/precise_digest ]; then
  echo "precise-bits: no precise component in the default build; skipped"
  exit 0
fi
want=$(./build/tests/precise_digest)
echo "default build: $want"
status=0
check() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DVELQUORIN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" --parallel "$VELQUORIN_JOBS" --target precise_digest >/dev/null
  local got
  got=$("$dir"/tests/precise_digest)
  echo "$dir: $got"
  if [ "$got" != "$want" ]; then
    echo "$dir differs from the default build" >&2
    status=1
  fi
}
check build-zeros-debug -DCMAKE_BUILD_TYPE=Debug
check build-zeros-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++
exit $status
