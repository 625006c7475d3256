#!/usr/bin/env bash
# The whole-file reads of the program, after one rule: an input is streamed
# through the checked input (CheckedInput::ReadLine, Read, Stream; its change
# check at the end), never copied whole into memory. The reads that hold a
# whole file at once, CheckedInput::ReadAll and WholeInput::Open, OpenNative
# and OpenConsole (vexa/numerics/checked_input.h, vexa/rotor/whole_input.h),
# are kept for small inputs that are taken as a whole or not at all, each
# caller listed below with its reason.
#
# The check stands on what the compiler produced, not on how a call is
# spelled: every object file of the program's own code (platform/src, vexa,
# qor, kaltor, nembo, kiv) in the build folder is read for the references
# (relocations) it makes to those functions, by their mangled names, whatever
# their arguments. A reference from a source not listed for it fails, and so
# does a listed source whose object the build holds and that no longer makes
# it. In a build that compiles each source on its own (the default and the
# sanitizer build) each object is one source; in a unity build (VEXA_UNITY)
# an object is a few sources taken together (its .cxx names them), and a
# reference passes when one of them is listed for it.
#
# Usage: bash scripts/check-whole-reads.sh <build folder> [tree]
#   (tree: the checkout the build was made from, default this one)
set -uo pipefail
build=${1:?usage: check-whole-reads.sh <build folder> [tree]}
tree=${2:-$(cd "$(dirname "$0")/.." && pwd)}
build=$(cd "$build" && pwd) || exit 2
tree=$(cd "$tree" && pwd) || exit 2

# The whole reads by the start of their mangled names (any arguments) and the
# names the messages use.
SYMBOLS='
_ZN12CheckedInput7ReadAll|CheckedInput::ReadAll
_ZN10WholeInput4Open|WholeInput::Open
_ZN10WholeInput10OpenNative|WholeInput::OpenNative
_ZN10WholeInput11OpenConsole|WholeInput::OpenConsole
'

# The sources that define them: their own references are no callers.
DEFINERS='
vexa/numerics/checked_input.cpp|CheckedInput::ReadAll
vexa/rotor/whole_input.cpp|WholeInput::Open
vexa/rotor/whole_input.cpp|WholeInput::OpenNative
vexa/rotor/whole_input.cpp|WholeInput::OpenConsole
'

# "<source>|<function>|<reason>", one caller a line.
READS='
vexa/shell/old_work_text.cpp|CheckedInput::ReadAll|an older working file (a few kB of settings), parsed word by word across its lines and taken only when read whole as it stood
vexa/simfiles/asn_files.cpp|CheckedInput::ReadAll|an assignment file (one line per assigned transition, kB to a few MB): its assignments are taken into the set only from a file found whole, never half of it
vexa/rotor/rotor_file.cpp|WholeInput::Open|the rotor input file (QOR.in, a few kB): its values are taken only from a file found whole
vexa/rotor/rotor_file.cpp|WholeInput::OpenNative|an assignment file of the oldest layout, rescaled and rewritten over itself only from a file found whole
vexa/rotor/kaltor_file.cpp|WholeInput::Open|the Stark input file (KALTOR.in, a few kB): its values are taken only from a file found whole
vexa/ga/ga_file.cpp|WholeInput::Open|a GA input file (Mutra.gai, a few kB): its values are taken only from a file found whole
vexa/ga/ga_chain.cpp|WholeInput::Open|a chain of GA input files (a few kB): taken only from a file found whole
vexa/ga/ga_population.cpp|WholeInput::Open|the GA run-time update file (ten numbers)
vexa/models/quad_exchange.cpp|WholeInput::Open|the quadrupole exchange files (quad_mod.dat and .asn, the assigned lines; quad_mod.out, the calculated components, thousands of lines of a few dozen bytes): their constants and lines are taken into the set only from a file found whole
vexa/models/quad_asn.cpp|WholeInput::Open|a quadrupole assignment file (one line per assigned component): the assignments in memory are replaced only by a file found whole
vexa/models/fg_model.cpp|WholeInput::Open|the exciton input file (FG.in, a few kB): its values are taken only from a file found whole
qor/input_file.cpp|WholeInput::OpenConsole|qor'"'"'s input file (at most 1 MiB, refused by its size before it is read), read whole by the console program and checked again before its outputs are put in place
qor/assignments.cpp|WholeInput::OpenConsole|qor'"'"'s assignment file (at most 128 MiB, refused by its size before it is read), held by the console program for its whole run and checked again before its outputs are put in place
kaltor/run.cpp|WholeInput::OpenConsole|kaltor'"'"'s input file (at most 1 MiB, refused by its size before it is read), read whole by the console program and checked again before its outputs are put in place
kaltor/assignments.cpp|WholeInput::OpenConsole|kaltor'"'"'s assignment file (at most 128 MiB, refused by its size before it is read), held by the console program for its whole run and checked again before its outputs are put in place
nembo/input.cpp|WholeInput::OpenConsole|nembo'"'"'s input file (at most 1 MiB, refused by its size before it is read), read whole by the console program
kiv/run.cpp|WholeInput::OpenConsole|kiv'"'"'s input file (at most 1 MiB, refused by its size before it is read), read whole by the console program
kiv/jobs.cpp|WholeInput::OpenConsole|a kiv job file (a few lines), read whole by the console program
'

FOLDERS='platform/src vexa qor kaltor nembo kiv'

fail=0
complain() {
  echo "$1"
  fail=1
}

home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null)
[ -n "$home" ] || home=$tree

declare -A name_of listed seen present
while IFS='|' read -r m n; do [ -n "$m" ] && name_of[$m]=$n; done <<<"$SYMBOLS"
while IFS='|' read -r s n _; do [ -n "$s" ] && listed["$s|$n"]=1; done <<<"$READS
$DEFINERS"
pattern=$(printf '%s\n' "${!name_of[@]}" | paste -sd'|')

mapfile -t objects < <(for f in $FOLDERS; do
  [ -d "$build/$f" ] && find "$build/$f" -path '*/CMakeFiles/*' -name '*.o'
done | sort)
[ ${#objects[@]} -gt 0 ] || {
  echo "no object files of the program under $build"
  exit 2
}

# The sources of each object (paths from the top of the tree): the includes
# of its .cxx for a unity object, else the source its path names; none for an
# object whose source is gone (left over from an earlier build).
declare -A sources_of
unity=()
for obj in "${objects[@]}"; do
  case "$obj" in
    */Unity/*.cxx.o) [ -f "${obj%.o}" ] && unity+=("${obj%.o}") ;;
    *)
      rel=${obj#"$build"/}
      dir=${rel%%/CMakeFiles/*}
      rel=${rel#*/CMakeFiles/*.dir/}
      rel=$dir/${rel%.o}
      [ -f "$tree/$rel" ] && sources_of[$obj]=$rel
      ;;
  esac
done
if [ ${#unity[@]} -gt 0 ]; then
  while IFS=$'\t' read -r cxx src; do
    sources_of[$cxx.o]+="${sources_of[$cxx.o]:+ }${src#"$home"/}"
  done < <(awk '/^#include "/ { s = $2; gsub(/"/, "", s); print FILENAME "\t" s }' "${unity[@]}")
fi
for obj in "${!sources_of[@]}"; do
  for s in ${sources_of[$obj]}; do present[$s]=1; done
done

# The references of every object to the whole reads, from its relocations
# (readelf names each object before its relocations when given several).
while IFS=$'\t' read -r obj ref; do
  srcs=${sources_of[$obj]:-}
  [ -n "$srcs" ] || continue
  name=${name_of[$ref]}
  ok=0
  for s in $srcs; do
    if [ -n "${listed["$s|$name"]:-}" ]; then
      ok=1
      seen["$s|$name"]=1
    fi
  done
  [ $ok = 1 ] || complain "whole read of an input not listed (stream it through CheckedInput::ReadLine, or list it in READS with its reason): $name in $srcs ($obj)"
done < <(readelf -rW "${objects[@]}" 2>/dev/null |
  awk -v pat="^($pattern)E" -v obj="${objects[0]}" '
    /^File: / { obj = $2; next }
    { for (i = 1; i <= NF; i++) if ($i ~ pat) { m = $i; sub(/E.*/, "", m); key = obj "\t" m; if (!(key in done)) { done[key] = 1; print key } } }')

# Every listed read is still made by its source, where the build holds it.
while IFS='|' read -r s name reason; do
  [ -n "$s" ] || continue
  [ -n "$reason" ] || complain "listed whole read without its reason: $s $name"
  [ -n "${present[$s]:-}" ] || continue
  [ -n "${seen["$s|$name"]:-}" ] || complain "listed whole read not made by its source (update READS): $s $name"
done <<<"$READS"

exit $fail
