#!/usr/bin/env bash
# Builds every program and test (no benchmarks) with clang, AddressSanitizer
# (leak detection on) and UndefinedBehaviorSanitizer into build-asan/ and runs
# the whole suite there. Any finding ends its test program with an error, so
# the suite fails. -O1 with line tables keeps the build cheap and the reports
# readable; the checks are the same at every optimisation level.
# Usage: bash scripts/test-asan.sh [jobs]   (default: all processors)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-$(nproc)}"
source scripts/sanitizer-env.sh
if [ ! -f build-asan/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF >/dev/null
fi
cmake --build build-asan -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600
