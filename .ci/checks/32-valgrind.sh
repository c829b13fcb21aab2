#!/usr/bin/env bash
# valgrind memcheck on the console program, on the entry's test program and on
# the reproducibility corpus: no memory error and no leak.
set -euo pipefail
. .ci/lib.sh
need_packages cmake g++ libgtest-dev valgrind

cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-valgrind --parallel "$VELQUORIN_JOBS" --target velquorin test_entry velquorin_repro

vg=(valgrind -q --error-exitcode=1 --leak-check=full
    --errors-for-leak-kinds=definite,indirect,possible
    --show-leak-kinds=definite,indirect,possible)
printf 'y\nz\n' | "${vg[@]}" build-valgrind/src/driver/velquorin >build-valgrind/console.out
cmp build-valgrind/console.out tests/golden/console.txt
"${vg[@]}" build-valgrind/tests/test_entry --gtest_brief=1
"${vg[@]}" build-valgrind/tests/velquorin_repro tests/repro/corpus.txt >build-valgrind/repro.out
diff build-valgrind/repro.out tests/repro/expected.txt
echo "valgrind: console program, test_entry and the corpus clean"
