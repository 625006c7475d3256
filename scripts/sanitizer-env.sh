# Sanitizer settings and the clang configure step shared by
# scripts/test-asan.sh and scripts/fuzz.sh (sourced). Every finding is fatal;
# leaks are reported at exit. The only suppressions are for system libraries,
# listed with their reasons in tests/sanitizer/lsan.supp.
_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Stack use after return is not looked for by default: its fake stacks made
# the sanitizer suite a fifth longer, past what a CI run on 2 cores may take;
# VEXA_ASAN_MORE="detect_stack_use_after_return=1" turns it on for a run.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:strict_init_order=1${VEXA_ASAN_MORE:+:$VEXA_ASAN_MORE}"
export LSAN_OPTIONS="suppressions=$_root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _root

# configure_sanitizer_build: configures build-asan/ once, the one clang build
# that serves both the sanitizer suite and the fuzz targets: every program,
# library and test with AddressSanitizer and UndefinedBehaviorSanitizer, the
# code instrumented for libFuzzer, no benchmarks. -O1 with line tables: cheap
# to build, readable reports; the checks are the same at every optimisation
# level. The test programs' own sources at -O0 (the code under test keeps
# -O1): instrumented test code builds in half the time at -O0, and its speed
# matters little. The sources of each library and program compile a few at a
# time as one unit (VEXA_UNITY), as in the plain build: compiled source by
# source, the sanitizer build took twice the time, most of it parsing the
# test framework's headers again for every test source. Each source of the
# program is compiled on its own in the plain build (the target
# source_objects), so a source that uses a name without including its header
# fails there. A build-asan/ configured before without VEXA_UNITY is switched
# to it.
configure_sanitizer_build() {
  if [ -f build-asan/CMakeCache.txt ]; then
    grep -q '^VEXA_UNITY:BOOL=ON$' build-asan/CMakeCache.txt || cmake -S . -B build-asan -DVEXA_UNITY=ON >/dev/null
    return 0
  fi
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  CC=clang CXX=clang++ cmake -S . -B build-asan "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DVEXA_SANITIZE=ON -DVEXA_FUZZ=ON -DVEXA_BENCH=OFF -DVEXA_UNITY=ON \
    -DVEXA_TEST_COMPILE_OPTIONS=-O0 -DVEXA_TEST_PER_PROGRAM=ON >/dev/null
}
