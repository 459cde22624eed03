#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program on a demo data root
# under the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
demo="$build/demo"
bash "$top/scripts/demo-root.sh" "$demo" "$build"
exec "$build/q11" --data-root "$demo" "$@"
