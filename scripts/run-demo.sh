#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program on a demo data root
# under the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
demo="$build/demo"
mkdir -p "$demo"
cp -n "$top"/data/*.Traslate_Q11 "$demo/" 2>/dev/null || true
if [ -d "$top/data/demo" ]; then
  # Everything but the converted bank rows, which the seeding reads in place.
  for entry in "$top/data/demo"/*; do
    [ "$(basename "$entry")" = bank ] && continue
    cp -rn "$entry" "$demo/"
  done
fi
# First start of the demo root: the demo bank and the demo patient's diet.
"$build/q11-demo-seed" "$demo" "$top/data/demo/bank"
exec "$build/q11" --data-root "$demo" "$@"
