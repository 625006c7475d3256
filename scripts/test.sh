#!/usr/bin/env bash
# Installs what is missing, builds the programs, every test program and the
# benchmarks (built, never run; each is one source, so each compiles on its
# own) into build/ and runs every test without a display; then the
# real-X tests (owned windows, modal dialogs, dialogs that scroll) under Xvfb with a window manager (scripts/test-x11.sh); then
# the whole suite again in the sanitizer build (build-asan/, scripts/test-asan.sh;
# every source of the program is compiled on its own in the plain build, the
# target source_objects, so a missing include fails) and a
# fuzz smoke of every target of tests/fuzz, 3 s each, as many at once as
# there are processors (scripts/fuzz.sh). Any failure or finding fails the
# script. Each stage ends with a line of its time, the processor time it used
# and the load average.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-time.sh
bash scripts/setup.sh
stage_done setup
bash scripts/build.sh all_tests benchmarks
stage_done "plain build"
# Many tests spend part of their time waiting (files, timers, child programs,
# the start of a process): twice as many at once as processors keeps them busy.
QT_QPA_PLATFORM=offscreen ctest --test-dir build -j "$((2 * $(nproc)))" --output-on-failure --timeout 600
stage_done "plain suite"
# Dialogs, panels and message boxes under a real X server and a window
# manager (Xvfb, openbox): the stacking and focus that offscreen cannot show.
bash scripts/test-x11.sh
stage_done "real-X stage"
bash scripts/test-asan.sh
bash scripts/fuzz.sh 3 "$(nproc)"
stage_total
