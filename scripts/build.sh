#!/usr/bin/env bash
# Configures and builds the program, the tests and the benchmarks in build/
# (or in $Q11_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_BUILD_DIR:-$top/build}
jobs=${Q11_JOBS:-$(nproc)}
# The configure step's routine lines are left out; its warnings and errors are shown.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${Q11_BUILD_TYPE:-RelWithDebInfo} 2>&1 \
  | { grep -iE -A4 "warning|error|could not" || true; }
cmake --build "$build" -j "$jobs"
