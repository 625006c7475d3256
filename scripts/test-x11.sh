#!/usr/bin/env bash
# Runs the GUI's tests that need a real X server with a window manager
# (build/bin/test_platform_x11: owned windows, clicks behind modal windows,
# dialogs fitted on the screen; build/bin/test_resources_x11: the program's
# own dialogs fitted on the screen; build/bin/test_app_x11: the example
# working set started as a user starts it, the window fitted by the window
# manager while the views are built, one view geometry for every channel and
# a channel changed while it is shown) on Xvfb with openbox, all on a screen
# 1280 x 800, those that fit dialogs on the screen again on one 1366 x 768
# (the two widths the program's widest dialogs scroll at), and those whose
# names end in "AtThisScreen" (the status bar's notices and the active channel
# with the example shown) again on one 1024 x 768. The tests check the X server's own stacking, active
# window and geometry. Xvfb and openbox are stopped after each screen, also
# when a test fails or the script is interrupted. Needs scripts/setup.sh
# (Xvfb, openbox) and scripts/build.sh all_tests. Works as root and as a
# normal user: what the server and the window manager write goes into a
# scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
test_bins=(build/bin/test_platform_x11 build/bin/test_resources_x11 build/bin/test_app_x11)
for bin in "${test_bins[@]}"; do
  [ -x "$bin" ] || { echo "test-x11: $bin is missing (scripts/build.sh all_tests)" >&2; exit 1; }
done

scratch=""
xvfb_pid=""
wm_pid=""
stop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$scratch" ] && rm -rf "$scratch"
  wm_pid=""
  xvfb_pid=""
  scratch=""
}
trap stop EXIT
trap 'exit 130' INT TERM

# run_on_screen WIDTHxHEIGHT FILTER: starts Xvfb with a screen of that size
# and openbox on it, runs the tests of every test program that FILTER (a
# GoogleTest filter) selects there, and stops both again.
run_on_screen() {
  local size=$1 filter=$2
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexa-x11.XXXXXX")
  # Xvfb picks a free display itself and writes its number once it listens.
  mkfifo "$scratch/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local display=""
  if ! read -r -t 20 display <"$scratch/display" || [ -z "$display" ]; then
    echo "test-x11: Xvfb did not start ($size)" >&2
    cat "$scratch/xvfb.log" >&2
    return 1
  fi

  # The window manager, with its own settings and caches in the scratch
  # folder. It runs its start-up command once it manages the screen; a window
  # mapped before that may be left unmanaged or without the focus, so the
  # test waits.
  DISPLAY=":$display" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
    openbox --sm-disable --startup "touch $(printf %q "$scratch/wm-ready")" >"$scratch/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 200); do
    [ -e "$scratch/wm-ready" ] && break
    sleep 0.1
  done
  if [ ! -e "$scratch/wm-ready" ]; then
    echo "test-x11: openbox did not start ($size)" >&2
    cat "$scratch/openbox.log" >&2
    return 1
  fi

  # The tests wait for the window manager themselves (its check window on the root).
  local status=0 bin
  for bin in "${test_bins[@]}"; do
    echo "test-x11: $bin on a $size screen"
    DISPLAY=":$display" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch" \
      QT_QPA_PLATFORM=xcb timeout 120 "$bin" --gtest_filter="$filter" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "test-x11: $bin failed ($status) on a $size screen; openbox said:" >&2
      cat "$scratch/openbox.log" >&2
      break
    fi
  done
  stop
  return "$status"
}

# Everything on the first screen; on the others only what depends on the
# screen's size: the dialogs fitted on it, the notices and the active channel.
status=0
run_on_screen 1280x800 '*' || status=$?
[ "$status" -ne 0 ] || run_on_screen 1366x768 '*Fit*' || status=$?
[ "$status" -ne 0 ] || run_on_screen 1024x768 '*AtThisScreen*' || status=$?
exit "$status"
