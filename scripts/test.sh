#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test with ctest; then the
# developer configuration's own tests in a second build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${Q11_JOBS:-$(nproc)}" --timeout 300
bash "$top/scripts/test-developer.sh"
