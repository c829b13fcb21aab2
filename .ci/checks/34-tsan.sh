#!/usr/bin/env bash
# The tests that run the front end on several threads at once (test_zeros:
# eight threads on one set, and find_zeros_batch), built with clang++'s
# ThreadSanitizer; any report of a data race fails the run.  (test_alloc
# replaces operator new, which ThreadSanitizer's runtime also defines, so it
# is left to the other builds.)
set -euo pipefail
. .ci/lib.sh
need_packages cmake clang libclang-rt-14-dev libgtest-dev

san="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} $san" -DCMAKE_EXE_LINKER_FLAGS="$san" \
      -DVELQUORIN_INSTALL=OFF
cmake --build build-tsan --parallel "$VELQUORIN_JOBS" --target test_zeros
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./build-tsan/tests/test_zeros
