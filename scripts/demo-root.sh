#!/usr/bin/env bash
# Prepares a demo data root in the folder given (created when missing): the
# shipped dictionaries, the demo files of data/demo (without replacing what is
# already there) and, with the build folder given, the first-start seeding:
# the demo bank, the demo patients with their visits and the first patient's
# diet. The program then creates the rest of the data file on its first start.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
demo=${1:?usage: demo-root.sh <folder> [<build folder>]}
build=${2:-}
# A data root's files and folders are their owner's only, as the program makes them.
umask 077
mkdir -p "$demo"
cp -n "$top"/data/*.Traslate_Q11 "$demo/" 2>/dev/null || true
# The body-type pictures of the typology sheet.
mkdir -p "$demo/Ibody"
cp -n "$top"/data/Ibody/*.bmp "$demo/Ibody/" 2>/dev/null || true
if [ -d "$top/data/demo" ]; then
  # Everything but the converted bank rows, which the seeding reads in place.
  for entry in "$top/data/demo"/*; do
    [ -e "$entry" ] || continue
    [ "$(basename "$entry")" = bank ] && continue
    cp -rn "$entry" "$demo/"
  done
fi
if [ -n "$build" ]; then
  # First start of the demo root: the demo bank, patients and diet, and the
  # demo practice's details in the program's settings file (named after the
  # program, q11.INI).
  "$build/q11-demo-seed" "$demo" "$top/data/demo/bank" "$demo/q11.INI"
fi
