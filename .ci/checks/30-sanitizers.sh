#!/usr/bin/env bash
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (with the conversion checks that g++ leaves out
# of "undefined"); any report ends its test with a failure.
set -euo pipefail
. .ci/lib.sh
need_packages cmake g++ libgtest-dev

# g++ 12's null-pointer check misfires on members of a thread_local object
# declared extern (it reports the workspace's address as null at -O2, where
# clang++ and -O0 see nothing); address checking still catches a real null
# access, so that one check is left out.
san="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize=null -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} $san" \
      -DCMAKE_EXE_LINKER_FLAGS="$san"
cmake --build build-sanitize --parallel "$VELQUORIN_JOBS"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)"
