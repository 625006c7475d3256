#!/usr/bin/env bash
# Opens the example working set in vexa, in a copy under the build folder
# (nothing is written into examples/): copies Example.VXW to
# <build>/example-working, runs qor there on Band.in for the simulation set A
# (Band.VXS) and writes the channel files (all once, so the work saved there
# is kept) and starts
# the program on it. On the first start the reduced views are built into the
# sub-folder DARURAR on the view thread. Without a display vexa writes a
# picture of its window (Vexa_Window.png) there and exits by itself.
#   bash examples/working/run.sh [build folder]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
work="$build/example-working"
mkdir -p "$work"
[ -f "$work/Example.VXW" ] || cp "$here/Example.VXW" "$work/"
# Simulation set A: the band qor predicts from Band.in (Band.VXS, Band.asc).
if [ ! -f "$work/Band.VXS" ]; then
  cp "$here/Band.in" "$work/"
  (cd "$work" && "$build/bin/qor" Band.in </dev/null >qor.console 2>&1) || {
    echo "qor failed, see $work/qor.console"; exit 1; }
fi
if [ ! -f "$work/spectrum.bin" ]; then
  python3 "$here/make_example.py" "$work"
fi
cd "$work"
exec "$build/bin/vexa" "$work/Example.VXW"
