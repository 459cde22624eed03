#!/usr/bin/env bash
# Installs what is needed and builds as scripts/test.sh does, then runs the
# whole suite three times with three times as many tests at once as there are
# cores, so that the suite itself loads the machine. Stops at the first run
# that fails and says which one it was.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_BUILD_DIR:-$top/build}
runs=${Q11_STRESS_RUNS:-3}
jobs=$((3 * $(nproc)))
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
cd "$build"
for run in $(seq 1 "$runs"); do
  echo "== stress run $run of $runs (ctest -j $jobs)"
  if ! QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300; then
    echo "== stress run $run of $runs failed" >&2
    exit 1
  fi
done
echo "== all $runs stress runs passed"
