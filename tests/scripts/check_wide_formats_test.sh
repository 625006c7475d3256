#!/usr/bin/env bash
# The wide-format check on a scratch copy of the tree and the program's
# objects of the build given (default build/), the changed sources compiled
# again into the scratch folder: the copy passes, and wide texts formatted
# past TStrPrintf, planted side by side, are refused, each named at its
# place: swprintf and std::swprintf, vswprintf in a wrapper, a macro that
# expands to swprintf, a pointer to swprintf, an inline formatter in a
# header; a listed file that no longer formats is named too. A text
# formatted through TStrPrintf passes.
# Usage: bash tests/scripts/check_wide_formats_test.sh [build folder]
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-wide-formats.sh vexa_wide_formats_test

copy_tree vexa qor kaltor nembo kiv platform
use_objects "${1:-$src/build}"

expect_pass

plain='wide text formatted past TStrPrintf (format it with TStrPrintf or TStrVPrintf, or list the file in ALLOWED with its reason)'
named() { echo "$plain: $1:$2:"; }

# A listed file that no longer formats: the grown buffer made another way.
edit vexa/opseq/opseq_args.cpp 's|int n = std::vswprintf(&out\[0\], out.size(), fmt, cp);|int n = TStrVPrintf(\&out[0], out.size(), fmt, cp) ? (int)wcslen(out.c_str()) : -1;|'

add vexa/numerics/wide_peek.h \
  '// A planted inline formatter.' \
  '#pragma once' \
  '#include <cwchar>' \
  'inline void WidePeek(wchar_t *t, double v) { swprintf(t, 8, L"%lf", v); }'
peek=4

g=vexa/display/gui/residuals.cpp
add $g '#include <cstdarg>' '#include <cwchar>' '#include "vexa/numerics/wide_peek.h"' '#include "vexa/core/text.h"'
add $g 'void PlantedPlain(wchar_t *t, double v) { swprintf(t, 8, L"%lf", v); }'
plain_at=$at
add $g 'void PlantedStd(wchar_t *t, double v) { std::swprintf(t, 8, L"%lf", v); }'
std_at=$at
add $g 'void PlantedWrapper(wchar_t *t, const wchar_t *fmt, ...) {' '  va_list ap;' '  va_start(ap, fmt);' \
  '  vswprintf(t, 8, fmt, ap);' '  va_end(ap);' '}'
wrapper=$((at + 3))
add $g '#define PLANTED_FORMAT(t, v) swprintf((t), 8, L"%lf", (v))' 'void PlantedMacro(wchar_t *t, double v) { PLANTED_FORMAT(t, v); }'
macro=$((at + 1))
add $g 'void PlantedPointer(wchar_t *t, double v) {' '  int (*f)(wchar_t *, size_t, const wchar_t *, ...) = swprintf;' '  f(t, 8, L"%lf", v);' '}'
pointer=$((at + 1))
add $g 'void PlantedUsePeek(wchar_t *t) { WidePeek(t, 1e300); }'
add $g 'void PlantedSound(wchar_t *t, double v) { TStrPrintf(t, 8, L"%lf", v); }'
sound=$at

run_check
expect_named "swprintf" "$(named $g $plain_at)"
expect_named "std::swprintf" "$(named $g $std_at)"
expect_named "vswprintf in a wrapper" "$(named $g $wrapper)"
expect_named "a macro that expands to swprintf" "$(named $g $macro)"
expect_named "a pointer to swprintf" "$(named $g $pointer)"
expect_named "an inline formatter in a header" "$(named vexa/numerics/wide_peek.h $peek)"
expect_named "a listed file that no longer formats" 'listed file no longer formats wide text itself (update ALLOWED): vexa/opseq/opseq_args.cpp'
expect_unnamed "a text formatted through TStrPrintf" "$g:$sound:"

exit $fail
