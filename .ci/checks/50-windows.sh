#!/usr/bin/env bash
# CI: the Windows programs.  Cross-builds the console program, vqroots and the tests
# for 64-bit and 32-bit Windows with MinGW-w64 (statically linked, SSE2 on
# 32 bit), runs them under Wine with ctest (solver tests, the console run
# against the golden copy, the manifest and the DLLs the .exe needs), and
# diffs the zeros of a corpus of polynomials, as bit patterns, with the
# Linux build's, and vqroots' output on a file of polynomials with Linux's.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

top=$PWD
out=$top/build-windows
start=$SECONDS
phase() { echo "-- windows: $1 ($((SECONDS - start)) s)"; }

# Debian's packages, without the recommended extras (Mesa, GStreamer, fonts).
# wine32 comes from the i386 architecture, which needs its own package list.
need_packages cmake g++ libgtest-dev googletest libcli11-dev nlohmann-json3-dev python3
need_packages --no-install-recommends \
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  unset VELQUORIN_APT_UPDATED
fi
need_packages --no-install-recommends wine32:i386
phase "packages installed"

# The builds: Linux (for the corpus only: the default build of .ci/run,
# brought up to date here, a no-op after it), then Windows 64 and 32 bit.
# The toolchain files pick the -posix compilers and link with -static.
rm -rf "$out"
cmake -S . -B build >/dev/null
cmake --build build --parallel "$VELQUORIN_JOBS" --target platform_zeros vqroots
wine=$(command -v wine)
# vqroots needs the header-only CLI11 and nlohmann-json: a folder of links
# to just those two, so that the cross build sees no other host header.
mkdir -p "$out/cli-include"
ln -sfn /usr/include/CLI "$out/cli-include/CLI"
ln -sfn /usr/include/nlohmann "$out/cli-include/nlohmann"
for arch in x86_64 i686; do
  cmake -S . -B "$out/$arch" --toolchain "$top/cmake/mingw-w64-$arch.cmake" \
        -DVELQUORIN_WERROR=ON \
        -DVELQUORIN_CLI_INCLUDE="$out/cli-include" \
        -DVELQUORIN_GTEST_SOURCE=/usr/src/googletest \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$wine"
done
# Both builds at once: each spends most of its time on one large file.
pids=()
for arch in x86_64 i686; do
  cmake --build "$out/$arch" --parallel "$VELQUORIN_JOBS" >"$out/build-$arch.log" 2>&1 &
  pids+=($!)
done
failed=0
for k in 0 1; do
  wait "${pids[$k]}" || failed=1
done
cat "$out/build-x86_64.log" "$out/build-i686.log"
((failed == 0)) || { echo "windows: a build failed"; exit 1; }
phase "built"

# Wine, headless, in a prefix of its own; its server runs from before the
# first program until after the last, and is stopped on any exit.
export WINEDEBUG=-all WINEPREFIX=$out/wine/prefix HOME=$out/wine/home TMPDIR=$out/wine/tmp
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install Mono or Gecko
unset DISPLAY
mkdir -p "$WINEPREFIX" "$HOME" "$TMPDIR"
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot --init </dev/null >"$out/wine/wineboot.log" 2>&1
phase "wine prefix ready"

for arch in x86_64 i686; do
  echo "-- windows: ctest, $arch"
  ctest --test-dir "$out/$arch" --output-on-failure --parallel "$(nproc)" </dev/null
done
phase "tests run"

# The corpus: every zero the same bits on Linux and on both Windows builds.
# Windows writes \r\n to a text-mode standard output.
"$top/build/tests/platform_zeros" >"$out/zeros-linux.txt"
for arch in x86_64 i686; do
  wine "$out/$arch/tests/platform_zeros.exe" </dev/null 2>"$out/zeros-$arch.err" |
    tr -d '\r' >"$out/zeros-$arch.txt"
  if [ -s "$out/zeros-$arch.err" ]; then
    echo "windows: the $arch corpus run wrote to standard error:"
    cat "$out/zeros-$arch.err"
    exit 1
  fi
  if ! diff -u "$out/zeros-linux.txt" "$out/zeros-$arch.txt" >"$out/zeros-$arch.diff"; then
    echo "windows: zeros of the $arch build differ from Linux:"
    head -40 "$out/zeros-$arch.diff"
    exit 1
  fi
  echo "windows: $arch zeros equal Linux's: $(tail -1 "$out/zeros-$arch.txt")"
done

# vqroots: the same output, byte for byte, on 300 polynomials in every form
# of number it reads (decimal, hexadecimal, 17 digits), on both builds.
/usr/bin/python3 - "$out/vqroots-in.txt" <<'PY'
import random, sys
rng = random.Random(3)
with open(sys.argv[1], "w") as f:
    for k in range(300):
        n = rng.randint(1, 60)
        fmt = [repr, float.hex, lambda x: "%.17g" % x][k % 3]
        f.write("\n".join(f"{fmt(rng.gauss(0, 1))} {fmt(rng.gauss(0, 1))}" for _ in range(n + 1)) + "\n\n")
PY
"$top/build/src/cli/vqroots" -f csv -j 4 "$out/vqroots-in.txt" >"$out/vqroots-linux.csv"
for arch in x86_64 i686; do
  wine "$out/$arch/src/cli/vqroots.exe" -f csv -j 4 "$out/vqroots-in.txt" </dev/null \
    >"$out/vqroots-$arch.csv" 2>"$out/vqroots-$arch.err" || { cat "$out/vqroots-$arch.err"; exit 1; }
  if ! cmp -s "$out/vqroots-linux.csv" "$out/vqroots-$arch.csv"; then
    echo "windows: vqroots output of the $arch build differs from Linux:"
    diff "$out/vqroots-linux.csv" "$out/vqroots-$arch.csv" | head -20
    exit 1
  fi
  echo "windows: $arch vqroots output equals Linux's: $(($(wc -l <"$out/vqroots-linux.csv") - 1)) zeros"
done

wineserver -k
trap - EXIT
phase "done"
