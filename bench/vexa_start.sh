#!/usr/bin/env bash
# vexa's start without a display (Qt's offscreen platform, as
# scripts/run-example.sh runs it) on the example working set with its three
# channels made long: each a random walk of `Mpoints` million floats (default
# 20), so that the start is the view build of three large channels (no view
# files yet), the picture of the window and the residual of simulation set A
# over every raw point. One start is timed (wall clock, from the process's
# start to its end); the working set is made once in `folder` (kept there for
# the next start, by any build) and copied for each start, views removed.
#
#   bench/vexa_start.sh <vexa> [Mpoints] [folder]
#
# The qor and bench_views beside <vexa> make the working set (the band of set
# A and the channel files). For two builds in turn, use bench/runs.py:
#   bench/runs.py -n 6 --figure '^vexa start' -- taskset -c 6 bench/vexa_start.sh OLD/bin/vexa 20 DIR :: \
#     taskset -c 6 bench/vexa_start.sh build/bin/vexa 20 DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
vexa="$(cd "$(dirname "${1:?usage: vexa_start.sh <vexa> [Mpoints] [folder]}")" && pwd)/$(basename "$1")"
mpts="${2:-20}"
base="${3:-${TMPDIR:-/tmp}}"
bin="$(dirname "$vexa")"
set_dir="$base/vexa_start_set_$mpts"
if [ ! -f "$set_dir/ready" ]; then
  rm -rf "$set_dir"
  mkdir -p "$set_dir"
  cp -r "$root/examples/working/." "$set_dir/"
  (cd "$set_dir" && "$bin/qor" Band.in </dev/null >qor.console 2>&1)
  python3 "$set_dir/make_example.py" "$set_dir" >/dev/null
  # Three random walks of the length asked for, written by the view
  # benchmark (its channel files are kept in the folder it is given).
  "$bin/bench_views" "$mpts" 3 1 "$set_dir/walks" >/dev/null
  for pair in 0:power.bin 1:etalon.bin 2:spectrum.bin; do
    mv "$set_dir/walks/chan${pair%%:*}.bin" "$set_dir/${pair#*:}"
  done
  rm -rf "$set_dir/walks" "$set_dir/DARURAR"
  touch "$set_dir/ready"
fi
run="$base/vexa_start_run_$$"
rm -rf "$run"
cp -r "$set_dir" "$run"
cd "$run"
load=$(cut -d' ' -f1-3 /proc/loadavg)
start=$(date +%s.%N)
status=0
QT_QPA_PLATFORM=offscreen "$vexa" "$run/Example.VXW" </dev/null >vexa.console 2>vexa.stderr || status=$?
end=$(date +%s.%N)
views=$(ls DARURAR 2>/dev/null | wc -l)
cd "$base"
rm -rf "$run"
echo "channels 3 x $mpts M points, load $load before, exit $status, $views view files"
echo "vexa start $(echo "$end - $start" | bc -l | xargs printf '%.3f') s"
