#!/usr/bin/env bash
# Configures and builds the program, the tests and the benchmarks in build/
# (or in $Q11_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_BUILD_DIR:-$top/build}
jobs=${Q11_JOBS:-$(nproc)}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${Q11_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j "$jobs"
