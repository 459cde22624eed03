#!/usr/bin/env bash
# Builds the program, its test programs and the server in a second build folder
# (build-asan/, or $Q11_ASAN_BUILD_DIR) with GCC's AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole suite there. Any report (a
# memory error, undefined behaviour, or a leak at exit) fails its test.
# Only leaks inside system libraries are suppressed (scripts/lsan.supp).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_ASAN_BUILD_DIR:-$top/build-asan}
jobs=${Q11_JOBS:-$(nproc)}
# Line tables only (-g1): enough for the reports, and the folder stays small.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DQ11_BUILD_BENCH=OFF 2>&1 \
  | { grep -iE -A4 "warning|error|could not" || true; }
cmake --build "$build" -j "$jobs"
cd "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -j "${Q11_TEST_JOBS:-$jobs}" --timeout 900 "$@"
