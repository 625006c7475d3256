#!/usr/bin/env bash
# Runs the main job on the bundled examples, in a copy under build/example-run:
#   1. qor predicts and fits the example asymmetric rotor (examples/qor);
#   2. kaltor predicts and fits the example Stark spectrum (examples/kaltor);
#   3. vexa opens the example working set (examples/working), builds its reduced
#      views and shows the spectrum. Without a display vexa runs on the offscreen
#      platform for VEXA_OFFSCREEN_SECONDS (default 20) and is then ended.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
run="$root/build/example-run"
rm -rf "$run"
mkdir -p "$run"
cp -r "$root/examples/qor" "$root/examples/kaltor" "$root/examples/working" "$run/"

echo "== qor on examples/qor/Example.in"
(cd "$run/qor" && "$bin/qor" Example.in </dev/null >qor.console 2>&1) || {
  echo "qor failed, see $run/qor/qor.console"; exit 1; }
grep -E "RMS|rms|FIT|CYCLE" "$run/qor/ExampleOut.log" | tail -5 || true
echo "   outputs: $(cd "$run/qor" && ls ExampleOut.*)"

echo "== kaltor on examples/kaltor/kaltor.in"
(cd "$run/kaltor" && "$bin/kaltor" kaltor.in </dev/null >kaltor.console 2>&1) || {
  echo "kaltor failed, see $run/kaltor/kaltor.console"; exit 1; }
echo "   outputs: $(cd "$run/kaltor" && ls KALTOR*)"

echo "== vexa on examples/working/Example.VXW"
python3 "$run/working/make_example.py" "$run/working"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  secs="${VEXA_OFFSCREEN_SECONDS:-20}"
  echo "   no display: vexa runs on the offscreen platform for ${secs} s (nothing is shown)"
  status=0
  (cd "$run/working" && QT_QPA_PLATFORM=offscreen timeout "$secs" "$bin/vexa" "$run/working/Example.VXW") || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then echo "vexa failed ($status)"; exit 1; fi
  ls "$run/working/DARURAR" >/dev/null 2>&1 && echo "   reduced views built: $(ls "$run/working/DARURAR" | wc -l) files in $run/working/DARURAR"
else
  cd "$run/working" && exec "$bin/vexa" "$run/working/Example.VXW"
fi

# kiv fits CH3F's C-F bond and HCF angle (examples/kiv). The outside Z-matrix
# program wq95 is not part of the system: the stand-in built with the tests is
# put on PATH for this run only.
echo "== kiv on examples/kiv/kiv.in (outside program: the test stand-in wq95)"
cp -r "$root/examples/kiv" "$run/"
(cd "$run/kiv" && PATH="$root/build/tests/kiv/wq-standin:$PATH" "$bin/kiv" kiv.in </dev/null >kiv.console 2>&1) || {
  echo "kiv failed, see $run/kiv/kiv.console"; exit 1; }
cat "$run/kiv/kiv.out"
