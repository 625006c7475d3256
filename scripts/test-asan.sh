#!/usr/bin/env bash
# Builds every program and test (no benchmarks) with clang, AddressSanitizer
# (leak detection on) and UndefinedBehaviorSanitizer into build-asan/ (the
# sources of each library and program a few at a time as one unit, see
# scripts/sanitizer-env.sh) and runs the whole suite there. Any finding ends its test program with an error, so
# the suite fails. The same folder holds the fuzz targets (scripts/fuzz.sh).
# Usage: bash scripts/test-asan.sh [jobs]   (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-$(nproc)}"
source scripts/sanitizer-env.sh
source scripts/stage-time.sh
configure_sanitizer_build
cmake --build build-asan -j "$jobs" --target all_tests
stage_done "sanitizer build"
export QT_QPA_PLATFORM=offscreen
# The checks of the tree (label layout) read the sources, not the programs:
# their verdict is the same in both builds, and they run in the plain suite.
# So do the kill checks (KillCheck.*), which kill the programs at hundreds of
# points: the journal and its recovery run sanitized in the tests of
# vexa/core and of each console program.
# So does the test of the whole-reads check, which compiles its planted
# callers itself; the check on this build's own objects runs here too.
# As in the plain suite, twice as many test programs at once as processors:
# they spend part of their time waiting (files, timers, child programs).
ctest --test-dir build-asan -j "$((2 * jobs))" -LE '^layout$' -E '^(KillCheck[.]|WholeReads[.]CheckRefusesAnUnlistedWholeRead$)' --output-on-failure --timeout 600
stage_done "sanitizer suite"
