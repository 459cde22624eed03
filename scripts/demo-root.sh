#!/usr/bin/env bash
# Prepares a demo data root in the folder given (created when missing): the
# shipped dictionaries and the demo files of data/demo, without replacing
# what is already there. The program creates the data file on its first start.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
demo=${1:?usage: demo-root.sh <folder>}
mkdir -p "$demo"
cp -n "$top"/data/*.Traslate_Q11 "$demo/" 2>/dev/null || true
if [ -d "$top/data/demo" ]; then
  cp -rn "$top/data/demo/." "$demo/"
fi
