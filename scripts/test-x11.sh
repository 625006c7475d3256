#!/usr/bin/env bash
# Runs the GUI's owned-window test (build/bin/test_platform_x11) under a real
# X server with a window manager: Xvfb on a free display with a 1280 x 800
# screen, and openbox on it; the test checks the X server's own stacking and
# active window. Both are stopped afterwards, also when the test fails or the
# script is interrupted. Needs scripts/setup.sh (Xvfb, openbox) and
# scripts/build.sh all_tests. Works as root and as a normal user: what the
# server and the window manager write goes into a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
test_bin=build/bin/test_platform_x11
[ -x "$test_bin" ] || { echo "test-x11: $test_bin is missing (scripts/build.sh all_tests)" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexa-x11.XXXXXX")
xvfb_pid=""
wm_pid=""
stop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number once it listens.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
if ! read -r -t 20 display <"$scratch/display" || [ -z "$display" ]; then
  echo "test-x11: Xvfb did not start" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

# The window manager, with its own settings and caches in the scratch folder.
# It runs its start-up command once it manages the screen; a window mapped
# before that may be left unmanaged or without the focus, so the test waits.
HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  openbox --sm-disable --startup "touch $(printf %q "$scratch/wm-ready")" >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 200); do
  [ -e "$scratch/wm-ready" ] && break
  sleep 0.1
done
if [ ! -e "$scratch/wm-ready" ]; then
  echo "test-x11: openbox did not start" >&2
  cat "$scratch/openbox.log" >&2
  exit 1
fi

# The test waits for the window manager itself (its check window on the root).
status=0
HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=xcb \
  timeout 120 "$test_bin" || status=$?
if [ "$status" -ne 0 ]; then
  echo "test-x11: failed ($status); openbox said:" >&2
  cat "$scratch/openbox.log" >&2
fi
exit "$status"
