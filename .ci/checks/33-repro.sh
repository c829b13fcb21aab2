#!/usr/bin/env bash
# The reproducibility corpus built three ways, g++ Release, g++ Debug at -O0
# and clang++ Release; each must give the checked-in bit patterns exactly.
set -euo pipefail
. .ci/lib.sh
need_packages cmake g++ clang libgtest-dev

build() {  # dir compiler build-type
  cmake -S . -B "$1" -DCMAKE_CXX_COMPILER="$2" -DCMAKE_BUILD_TYPE="$3" \
        -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g" >/dev/null
  cmake --build "$1" --parallel "$VELQUORIN_JOBS" --target velquorin_repro >/dev/null
  "$1"/tests/velquorin_repro tests/repro/corpus.txt >"$1"/repro.out
  if diff -q "$1"/repro.out tests/repro/expected.txt >/dev/null; then
    echo "repro: $2 $3: $(grep -c '^poly' "$1"/repro.out) polynomials, every bit as checked in"
  else
    echo "repro: $2 $3: results differ from tests/repro/expected.txt"
    diff "$1"/repro.out tests/repro/expected.txt | head -40
    return 1
  fi
}
build build-repro-gcc-release g++ Release
build build-repro-gcc-debug g++ Debug
build build-repro-clang-release clang++ Release
