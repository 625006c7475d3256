#!/usr/bin/env bash
# Wide texts formatted into a buffer, after one rule: through TStrPrintf or
# TStrVPrintf (vexa/core/text.h), which end a text that overflows its
# buffer. The C library's swprintf and vswprintf report such a text as an
# error and may leave the buffer unended, so that its next reader reads past
# its end (a damaged FTMW step of 1e300 in a "%lf" message did so).
#
# The check stands on what the compiler made of the program, not on how a
# call is spelled: the objects of its sources compiled on their own (the
# target source_objects; scripts/program-objects.sh) may reference
# swprintf or vswprintf (or their checking forms) only in a file that
# ALLOWED lists with its reason, one a line as "<file>|<reason>". A macro,
# a pointer to the function or an inline function of a header lands on the
# line it was written on; what the system's own headers write (std::to_wstring)
# is not the program's.
# Usage: bash scripts/check-wide-formats.sh [tree] [build folder, or a
#   listing of objects as scripts/program-objects.sh makes it]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/program-objects.sh" || exit 2
tree=$(cd "${1:-$here/..}" && pwd) || exit 2
objects=${2:-$tree/build}
cd "$tree" || exit 2

ALLOWED='
vexa/core/text.cpp|the formatters themselves: a text that overflows its buffer is ended inside it
vexa/core/line_print.cpp|the line printer'"'"'s conversions: a buffer grown until the whole text fits, only the count swprintf returns taken
vexa/opseq/opseq_args.cpp|a buffer grown until the whole text fits, the count checked each time
platform/src/gui/dialogs.cpp|an int printed into 32 characters, which it never fills (the platform layer lies below vexa/core)
'

listing=$(given_listing "$tree" "$objects") || { echo "$listing"; exit 2; }
refs=$(program_refs '^(__)?v?swprintf(_chk)?$' "$listing")

bad=0
declare -A allowed used
while IFS='|' read -r f reason; do
  [ -n "$f" ] || continue
  allowed[$f]=1
  [ -n "$reason" ] || { echo "listed file without a reason: $f"; bad=1; }
done <<<"$ALLOWED"
while IFS='|' read -r file line sym source; do
  [ -n "$file" ] || continue
  # Written in the system's own headers (std::to_wstring grows its buffer
  # until the text fits): not the program's code.
  case $file in /*) continue ;; esac
  if [ -n "${allowed[$file]:-}" ]; then
    used[$file]=1
    continue
  fi
  echo "wide text formatted past TStrPrintf (format it with TStrPrintf or TStrVPrintf, or list the file in ALLOWED with its reason): $file:$line: $sym"
  bad=1
done < <(printf '%s\n' "$refs" | sort -u)
for f in "${!allowed[@]}"; do
  # A listed file that the build holds and that no longer formats so.
  if printf '%s\n' "$listing" | awk -F'|' -v f="$f" '$1 == "O" && $2 == f { found = 1 } END { exit !found }' &&
    [ -z "${used[$f]:-}" ]; then
    echo "listed file no longer formats wide text itself (update ALLOWED): $f"
    bad=1
  fi
done
exit $bad
