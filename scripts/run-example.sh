#!/usr/bin/env bash
# Runs the main job on the bundled examples, in a fresh copy under
# build/example-run (nothing is written into examples/):
#   1. qor predicts the example asymmetric rotor and fits it to its assignments;
#   2. kaltor predicts the example Stark spectrum and fits it;
#   nembo computes the example exciton dimer (before vexa, which stays open);
#   3. vexa opens the example working set (qor first predicts the band its
#      simulation set A shows over the spectrum, make_example.py makes the
#      channel files) and builds its reduced views: first on the offscreen
#      platform, where it writes a picture of its window (menu, toolbar, the
#      main plot and status bar) and the residual of set A against the
#      spectrum and exits by itself (the picture, when it differs, is copied
#      to docs/vexa-window.png, which README.md shows); then, with a display,
#      once more in a window that stays open for you.
# For each program it prints what was computed, the fit result (for vexa: the
# moments of simulation minus data) and the folder of the output files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
run="$root/build/example-run"
for p in qor kaltor vexa; do
  [ -x "$bin/$p" ] || { echo "$bin/$p is missing: run scripts/build.sh first"; exit 1; }
done
rm -rf "$run"
mkdir -p "$run"
cp -r "$root/examples/qor" "$root/examples/kaltor" "$root/examples/working" "$run/"

echo "== qor on examples/qor/Example.in"
(cd "$run/qor" && "$bin/qor" Example.in </dev/null >qor.console 2>&1) || {
  echo "qor failed, see $run/qor/qor.console"; exit 1; }
python3 "$root/scripts/run-summary.py" qor "$run/qor" ExampleOut

echo "== kaltor on examples/kaltor/kaltor.in"
(cd "$run/kaltor" && "$bin/kaltor" kaltor.in </dev/null >kaltor.console 2>&1) || {
  echo "kaltor failed, see $run/kaltor/kaltor.console"; exit 1; }
python3 "$root/scripts/run-summary.py" kaltor "$run/kaltor" kaltor.in

# kiv fits CH3F's C-F bond and HCF angle (examples/kiv). The outside Z-matrix
# program wq95 is not part of the system: the stand-in built with the tests is
# put on PATH for this run only. (Before vexa, which stays open with a display.)
echo "== kiv on examples/kiv/kiv.in (outside program: the test stand-in wq95)"
standin="$root/build/tests/kiv/wq-standin"
[ -x "$bin/kiv" ] && [ -x "$standin/wq95" ] || { echo "kiv or its stand-in is missing: run scripts/build.sh first"; exit 1; }
cp -r "$root/examples/kiv" "$run/"
(cd "$run/kiv" && PATH="$standin:$PATH" "$bin/kiv" kiv.in </dev/null >kiv.console 2>&1) || {
  echo "kiv failed, see $run/kiv/kiv.console"; exit 1; }
python3 "$root/scripts/run-summary.py" kiv "$run/kiv" kiv.out

echo "== nembo on examples/nembo/FG.in (batch run, as vexa starts it)"
[ -x "$bin/nembo" ] || { echo "$bin/nembo is missing: run scripts/build.sh first"; exit 1; }
cp -r "$root/examples/nembo" "$run/"
(cd "$run/nembo" && "$bin/nembo" FG.in R </dev/null >nembo.console 2>&1) || {
  echo "nembo failed, see $run/nembo/nembo.console"; exit 1; }
python3 "$root/scripts/run-summary.py" nembo "$run/nembo" Dimer

echo "== vexa on examples/working/Example.VXW"
(cd "$run/working" && "$bin/qor" Band.in </dev/null >qor.console 2>&1) || {
  echo "qor failed, see $run/working/qor.console"; exit 1; }
channels=$(python3 "$run/working/make_example.py" "$run/working") || {
  echo "make_example.py failed"; exit 1; }
lines=$(sed -n 's/^NUMBER OF CALCULATED LINES *= *//p' "$run/working/Band.log" | tail -1)
# First without a display, whether there is one or not: the picture of the
# window and the residual of simulation set A against its channel.
status=0
(cd "$run/working" && QT_QPA_PLATFORM=offscreen "$bin/vexa" "$run/working/Example.VXW" </dev/null \
  >vexa.console 2>vexa.stderr) || status=$?
if [ "$status" -ne 0 ]; then echo "vexa failed ($status), see $run/working/vexa.console and vexa.stderr"; exit 1; fi
views=$(ls "$run/working/DARURAR" 2>/dev/null | wc -l)
echo "   computed: Band.VXS from Band.in with qor ($lines lines, simulation set A); $channels;"\
  "their reduced views ($views view files in DARURAR)"
sed -n 's/^vexa: residual of /   fit: residual of /p' "$run/working/vexa.console"
picture=$(sed -n 's/^vexa: picture of the window: //p' "$run/working/vexa.console")
echo "   outputs in $run/working: $(basename "$picture") (picture of the window), DARURAR"
# The README shows the window as docs/vexa-window.png: a copy of this picture,
# committed so that the link holds on a fresh clone, and renewed here when the
# window drawn now differs (put in place by a rename, never left half copied).
shown="$root/docs/vexa-window.png"
if [ -s "$picture" ] && ! cmp -s "$picture" "$shown"; then
  if cp "$picture" "$shown.tmp" 2>/dev/null && mv -f "$shown.tmp" "$shown"; then
    echo "   the picture of the window renewed in docs/vexa-window.png (shown by README.md)"
  else
    rm -f "$shown.tmp"
    echo "   docs/vexa-window.png could not be renewed (the picture stays in $run/working)"
  fi
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "   the window opens on the example (it stays open until you close it)"
  cd "$run/working" && exec "$bin/vexa" "$run/working/Example.VXW"
fi
