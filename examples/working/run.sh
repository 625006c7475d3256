#!/usr/bin/env bash
# Opens the example working set in vexa: writes its channel files (once) and
# starts the program on Example.VXW. On the first start the reduced views are
# built into the sub-folder DARURAR on the view thread.
#   bash examples/working/run.sh [build folder]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
if [ ! -f "$here/spectrum.bin" ]; then
  python3 "$here/make_example.py" "$here"
fi
exec "$build/bin/vexa" "$here/Example.VXW"
