#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test without a
# display; then the whole suite again in the sanitizer build (build-asan/,
# scripts/test-asan.sh) and a fuzz smoke of 30 s per reader of outside files
# (build-fuzz/, scripts/fuzz.sh). Any failure or finding fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build -j "$(nproc)" --output-on-failure --timeout 600
bash scripts/test-asan.sh
bash scripts/fuzz.sh 30 "$(nproc)"
