#!/usr/bin/env bash
# Rebuilds the corpus and its reference zeros:
#   corpus.txt  from make_corpus.py (fixed seeds)
#   refs.txt    from refzeros (MPSolve, multiprecision, guaranteed digits),
#               then checked against the zeros known in closed form.
# Needs python3-mpmath and libmps-dev.  Takes about half a minute.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-corpus
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELQUORIN_BUILD_TESTS=OFF \
  -DVELQUORIN_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel --target refzeros
/usr/bin/python3 bench/corpus/make_corpus.py bench/corpus/corpus.txt "$build/exact.txt"
"$build/bench/refzeros" bench/corpus/corpus.txt > bench/corpus/refs.txt 2> "$build/refzeros.log"
/usr/bin/python3 bench/corpus/check_refs.py bench/corpus/refs.txt "$build/exact.txt"
