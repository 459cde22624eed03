#!/usr/bin/env bash
# Kills the data server (SIGKILL) in the middle of clients' batches, ROUNDS
# times per store (100), on the embedded store and on PostgreSQL (a private
# cluster the test program starts), and checks after every kill that no
# acknowledged record is lost and no batch is half stored. Then, as many
# rounds per store, two computers change different items of the same
# RECORDS records (150) and the server is killed during the pass that merges
# them; after settling passes every change of the last round must be on both
# computers. Prints one "KILL LOOP" and one "MERGE KILL LOOP" line of figures
# per store. Needs test_sync and q11-server built:
#   cmake --build build -j4 --target test_sync q11-server
# Usage: scripts/server-kill-loop.sh [ROUNDS] [BUILD_FOLDER] [RECORDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-100}
build=${2:-$top/build}
records=${3:-150}
cd "$build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
Q11_KILL_ROUNDS=$rounds Q11_KILL_MERGE_RECORDS=$records QT_QPA_PLATFORM=offscreen ./tests/test_sync \
    --gtest_filter='BothStores/ServerKillLoopTest.*' >"$log" 2>&1 || status=$?
grep -E '^(MERGE )?KILL LOOP|Failure|^\[  (PASSED|FAILED|SKIPPED) ' "$log" || true
[ "$status" -eq 0 ] || tail -n 40 "$log"
exit "$status"
