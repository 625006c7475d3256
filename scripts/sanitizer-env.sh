# Sanitizer settings shared by scripts/test-asan.sh and scripts/fuzz.sh
# (sourced). Every finding is fatal; leaks are reported at exit. The only
# suppressions are for system libraries, listed with their reasons in
# tests/sanitizer/lsan.supp.
_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$_root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _root
