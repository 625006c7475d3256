# Sanitizer settings and the clang configure step shared by
# scripts/test-asan.sh and scripts/fuzz.sh (sourced). Every finding is fatal; leaks are reported at exit. The only
# suppressions are for system libraries, listed with their reasons in
# tests/sanitizer/lsan.supp.
_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$_root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _root

# configure_clang_build <folder> <cmake options...>: configures a clang build
# of the tree in <folder> once (-O1 with line tables: cheap to build, readable
# reports; the checks are the same at every optimisation level).
configure_clang_build() {
  local dir=$1
  shift
  [ -f "$dir/CMakeCache.txt" ] && return 0
  CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DVEXA_BENCH=OFF "$@" >/dev/null
}
