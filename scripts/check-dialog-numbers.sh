#!/usr/bin/env bash
# Numbers in dialog fields, after one rule: a dialog reads a number from a
# field only through the field helpers (vexa/resources/dialog_fields.h), which
# give back the exact value a field was shown with while its text is
# unchanged. A procedure that takes a field's text itself and scans a number
# from it reads the rounded display back over its member (a line centre
# 4141.663458 became 4141.66346, an amplitude of 1.234567e-7 became 0, on any
# click that read the dialog).
#
# The check stands on what the compiler made of the program (the target
# source_objects; scripts/program-objects.sh), function by function (the
# objects hold a section for each function): outside the platform layer,
# which implements these calls, and the helpers' own source,
#   - a function whose code takes a control's text itself (GetDlgItemText,
#     GetWindowText) must be listed in TEXTS with its reason, one a line as
#     "<source>|<function>|<reason>" (<function> as c++filt names it): a
#     text that is no number (a file name, a word the user answers with);
#   - a function that takes a control's text itself and also scans a number
#     (the C library's wcstod, swscanf and their kin, the standard library's
#     stod and stream extractions, DlgParseDouble or DlgParseInteger on a
#     raw text) is refused, listed or not; so is any use of GetDlgItemInt;
#   - a statement of a source that sends WM_GETTEXT or EM_GETLINE (the text
#     taken by message) is refused.
# A listed function that no longer takes a text, and an entry without a
# reason, fail too.
# Usage: bash scripts/check-dialog-numbers.sh [tree] [build folder, or a
#   listing of objects as scripts/program-objects.sh makes it]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/source-statements.sh" || exit 2
source "$here/program-objects.sh" || exit 2
tree=$(cd "${1:-$here/..}" && pwd) || exit 2
objects=${2:-$tree/build}
cd "$tree" || exit 2

HELPERS=vexa/resources/dialog_fields.cpp

TEXTS='
vexa/shell/message_windows.cpp|EditPostKillTakeWord(PlatformWindow*)|the input box answers with a word kept as text (cut to its 499 characters): the program shows the answer it holds as that same text, so an answer left alone comes back whole
'

# Calls that take a control's text, and calls that scan a number from a text
# (extended regular expressions over the whole demangled name).
TEXT_CALLS='^(GetDlgItemText|GetWindowText)\('
NUMBER_FIELD_CALLS='^GetDlgItemInt\('
SCANS='^((__isoc(99|23)_)?v?s?w?scanf|wcsto(d|f|ld|l|ll|ul|ull|imax|umax)|__wcsto[a-z]*_internal|strto(d|f|ld|l|ll|ul|ull|imax|umax)|ato(f|i|l|ll)|_wto(f|i|l|i64))$|^std::(__cxx11::)?(sto(i|l|ll|ul|ull|f|d|ld)|from_chars)\(|^__gnu_cxx::__stoa<|^std::basic_istream<[^>]*>::(operator>>\((double|float|long double|short|int|long|long long|unsigned [a-z ]*)&\)|_M_extract<)|^std::num_get<|^DlgParse(Double|Integer)\('

listing=$(given_listing "$tree" "$objects") || { echo "$listing"; exit 2; }
bad=0

# "<source>\t<function, mangled>\t<symbol, mangled>" of each reference made
# from a function's code, for the objects outside the platform layer and the
# helpers.
objs=$(printf '%s\n' "$listing" | awk -F'|' -v helpers="$HELPERS" '$1 == "O" && $2 !~ /^platform\// && $2 != helpers { print $3 "\t" $2 }')
# (The lists go to awk as files, never as one argument: the system limits an
# argument to 128 KiB.)
refs=$(printf '%s\n' "$objs" | cut -f1 | xargs -r -d '\n' objdump -r 2>/dev/null | awk '
    NR == FNR { t = index($0, "\t"); if (t) src[substr($0, 1, t - 1)] = substr($0, t + 1); next }
    /^[^ ].*:[ \t]+file format / { obj = $0; sub(/:[ \t]+file format .*$/, "", obj); fn = ""; next }
    /^RELOCATION RECORDS FOR \[/ {
      sec = $0; sub(/^RELOCATION RECORDS FOR \[/, "", sec); sub(/\]:$/, "", sec)
      fn = ""
      if (sec == ".text") fn = "(code outside any function section)"
      else if (sec ~ /^[.]text[.]/) { fn = sec; sub(/^[.]text[.]/, "", fn) }
      next
    }
    fn != "" && NF == 3 && $1 != "OFFSET" {
      v = $3; sub(/[-+]0x[0-9a-f]+$/, "", v); sub(/^[.]text[.]/, "", v)
      print src[obj] "\t" fn "\t" v
    }' <(printf '%s\n' "$objs") - | sort -u)

# The names demangled, and each function classified: T takes a text, I
# uses GetDlgItemInt, S scans a number.
names=$(printf '%s\n' "$refs" | awk -F'\t' 'NF == 3 { print $2; print $3 }' | sort -u)
functions=$(paste <(printf '%s\n' "$names") <(printf '%s\n' "$names" | c++filt) | awk -F'\t' \
  -v text_calls="$TEXT_CALLS" -v field_calls="$NUMBER_FIELD_CALLS" -v scans="$SCANS" '
    NR == FNR { name[$1] = $2; next }
    NF == 3 {
      key = $1 "\t" name[$2]
      sym = name[$3]
      if (sym ~ text_calls) kind[key] = kind[key] "T"
      if (sym ~ field_calls) kind[key] = kind[key] "I"
      if (sym ~ scans) kind[key] = kind[key] "S"
    }
    END { for (k in kind) print k "\t" kind[k] }' - <(printf '%s\n' "$refs") | sort)

declare -A listed found
while IFS='|' read -r f fn reason; do
  [ -n "$f" ] || continue
  listed["$f|$fn"]=1
  [ -n "$reason" ] || { echo "listed function without a reason: $f: $fn"; bad=1; }
done <<<"$TEXTS"

while IFS=$'\t' read -r f fn kind; do
  [ -n "$f" ] || continue
  if [[ $kind == *I* ]]; then
    echo "number read from a field's text outside the helpers (read it with DlgReadLong, DlgReadInt or DlgReadShort): $f: $fn: GetDlgItemInt"
    bad=1
  fi
  [[ $kind == *T* ]] || continue
  found["$f|$fn"]=1
  if [[ $kind == *S* ]]; then
    echo "number read from a field's text outside the helpers (read it with DlgReadDouble, DlgReadFloat or the integer reads, which keep the value shown): $f: $fn"
    bad=1
  elif [ -z "${listed["$f|$fn"]:-}" ]; then
    echo "field's text taken outside the helpers (read numbers with DlgReadDouble and the other reads, words and names with DlgReadWord or DlgReadText, or list the function in TEXTS with its reason): $f: $fn"
    bad=1
  fi
done <<<"$functions"

for k in "${!listed[@]}"; do
  f=${k%%|*}
  # A listed function of a source the build holds that no longer takes a text.
  if printf '%s\n' "$listing" | awk -F'|' -v f="$f" '$1 == "O" && $2 == f { found = 1 } END { exit !found }' &&
    [ -z "${found[$k]:-}" ]; then
    echo "listed function no longer takes a field's text itself (update TEXTS): $f: ${k#*|}"
    bad=1
  fi
done

# The text taken by message: no object shows the message a call sends.
files=$(program_sources "$tree" | awk -F'|' -v helpers="$HELPERS" '$2 !~ /^platform\// && $2 != helpers { print $2 }' |
  xargs -r -d '\n' grep -lE '\b(WM_GETTEXT|EM_GETLINE)\b' 2>/dev/null)
if [ -n "$files" ]; then
  # shellcheck disable=SC2086
  while IFS='|' read -r f line text; do
    echo "field's text taken by message outside the helpers (read numbers with DlgReadDouble and the other reads, words and names with DlgReadWord or DlgReadText): $f:$line: $text"
    bad=1
  done < <(statements $files | grep -E '\b(WM_GETTEXT|EM_GETLINE)\b')
fi
exit $bad
