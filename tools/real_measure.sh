#!/usr/bin/env bash
# Builds and runs tools/real_measure.cpp: this tree's vq::find_zeros beside
# the front end of revision $1 (default: the first parent of the commit that
# added real.cpp), both at -O3 -ffp-contract=off as the Release build.  Needs a configured and built
# tree in build/ (cmake -S . -B build && cmake --build build).
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-$(git rev-list HEAD -- src/zeros/real.cpp | tail -n1)^}
out=build/real-measure
rm -rf "$out" && mkdir -p "$out/base/include/velquorin"
for f in zeros.cpp polish.cpp zeros_internal.h; do
  git show "$base:src/zeros/$f" >"$out/base/$f"
done
git show "$base:src/zeros/include/velquorin/zeros.h" >"$out/base/include/velquorin/zeros.h"
cp build/include/velquorin/version.h "$out/base/include/velquorin/"
flags=(-std=c++17 -O3 -DNDEBUG -ffp-contract=off -fno-tree-vectorize -Isrc/zerofinder/include -Isrc/zerofinder)
for f in zeros.cpp polish.cpp; do
  g++ "${flags[@]}" -Dvq=vqbase -I"$out/base/include" -c "$out/base/$f" -o "$out/base_$f.o"
done
g++ "${flags[@]}" -Dvq=vqbase -I"$out/base/include" -c tools/real_measure_base.cpp -o "$out/base_glue.o"
g++ "${flags[@]}" -Isrc/zeros/include -Ibuild/include tools/real_measure.cpp \
  "$out"/base_*.o build/src/zeros/libzeros.a build/src/zerofinder/libzerofinder.a \
  -lpthread -o "$out/real_measure"
echo "baseline: $(git log -1 --format='%h %s' "$base")"
"$out/real_measure"
