#!/usr/bin/env bash
# Configures build/ and builds the five programs (vexa, qor, kaltor, kiv,
# nembo) and the stand-in of kiv's outside program that scripts/run-example.sh
# uses. Other targets on request, into the same folder:
#   bash scripts/build.sh all_tests    # every test program (scripts/test.sh), and
#                                      # every source of the program compiled on
#                                      # its own (source_objects, CMakeLists.txt)
#   bash scripts/build.sh benchmarks   # every benchmark
#   bash scripts/build.sh all          # everything
# Optimised (-O2) without debug information; the sources of each library and
# program compile a few at a time as one unit (VEXA_UNITY); the test programs'
# own sources at -O0 (the code they test keeps -O2): they build in three
# quarters of the time, and their own speed matters little. Each test program
# is one CTest test that runs all its cases in one process (a case alone:
# build/bin/<program> --gtest_filter=<Suite.Case>): a process per case made
# the suite half again as long, most of it process and Qt start-up.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(vexa qor kaltor kiv nembo wq95)
gen=()
# Ninja when a new folder is configured (an existing folder keeps its generator).
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null; then gen=(-G Ninja); fi
cmake -S . -B build "${gen[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DVEXA_UNITY=ON -DVEXA_TEST_COMPILE_OPTIONS=-O0 -DVEXA_TEST_PER_PROGRAM=ON >/dev/null
cmake --build build -j "$(nproc)" --target "${targets[@]}"
