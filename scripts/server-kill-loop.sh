#!/usr/bin/env bash
# Kills the data server (SIGKILL) in the middle of clients' batches, ROUNDS
# times per store (100), on the embedded store and on PostgreSQL (a private
# cluster the test program starts), and checks after every kill that no
# acknowledged record is lost and no batch is half stored. Prints one
# "KILL LOOP" line of figures per store. Needs test_sync and q11-server built:
#   cmake --build build -j4 --target test_sync
# Usage: scripts/server-kill-loop.sh [ROUNDS] [BUILD_FOLDER]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-100}
build=${2:-$top/build}
cd "$build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
Q11_KILL_ROUNDS=$rounds QT_QPA_PLATFORM=offscreen ./tests/test_sync \
    --gtest_filter='BothStores/ServerKillLoopTest.*' >"$log" 2>&1 || status=$?
grep -E '^KILL LOOP|Failure|^\[  (PASSED|FAILED|SKIPPED) ' "$log" || true
[ "$status" -eq 0 ] || tail -n 40 "$log"
exit "$status"
