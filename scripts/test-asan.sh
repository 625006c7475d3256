#!/usr/bin/env bash
# Builds every program and test (no benchmarks) with clang, AddressSanitizer
# (leak detection on) and UndefinedBehaviorSanitizer into build-asan/ and runs
# the whole suite there. Any finding ends its test program with an error, so
# the suite fails.
# Usage: bash scripts/test-asan.sh [jobs]   (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-$(nproc)}"
source scripts/sanitizer-env.sh
configure_clang_build build-asan -DVEXA_SANITIZE=ON
cmake --build build-asan -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600
