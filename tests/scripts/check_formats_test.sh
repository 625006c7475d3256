#!/usr/bin/env bash
# The number-format check on a scratch copy of the tree: the copy passes, and
# each kind of number written into a file outside the line printer makes the
# check fail and name the place: a fixed-decimal fprintf, a whole number, an
# exponent form, a line built by snprintf and then written, a string stream,
# a wide statement written over two lines, a listed exemption made a second
# time and one gone from its source; a new source that prints numbers into a
# file without being listed, a listed source gone from the tree; printf's
# exact columns (FileColumnsPrintf) outside the writers of files for a program
# that reads fixed columns.
# Calls of the printer, messages, %% and prints to the console pass.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-formats.sh vexa_formats_test

copy_tree vexa qor kaltor kiv nembo

expect_pass

outside='number formatted outside the line printer in a writer of a text file'
unlisted='source prints numbers into a file without being listed'

plant qor/output.cpp 'static void Row(FILE *fp, double v) { std::fprintf(fp, "%15.6lf\n", v); }'
expect_refusal "a fixed-decimal fprintf in a writer" "$outside" "qor/output.cpp:$at:"

plant kaltor/output.cpp 'static void Key(FILE *fp, int j) { fprintf(fp, "%2i%2i\n", j, j + 1); }'
expect_refusal "whole numbers" "$outside" "kaltor/output.cpp:$at:"

plant vexa/models/fg_model.cpp 'static void Itn(FILE *fp, double v) { fprintf(fp, "%15.6e", v); }'
expect_refusal "an exponent form" "$outside" "vexa/models/fg_model.cpp:$at:"

plant kaltor/fit.cpp \
  'static void Tail(FILE *fo, const char *head, double f) {' \
  '    char tail[80];' \
  '    snprintf(tail, sizeof tail, "%17.4f\n", f);' \
  '    fputs(head, fo);' \
  '    fputs(tail, fo);' \
  '}'
expect_refusal "a line built by snprintf and then written" "$outside" "kaltor/fit.cpp:$((at + 2)):"

plant kiv/fit.cpp 'static std::string Col(double v) { std::ostringstream o; o << v; return o.str(); }'
expect_refusal "a string stream" "$outside" "kiv/fit.cpp:$at:"

plant vexa/rotor/kaltor_file.cpp \
  'static void Field(wchar_t *buf, double v) {' \
  '  swprintf(buf, 40,' \
  '           L"  %-18.6le\n", v);' \
  '}'
expect_refusal "a wide statement written over two lines" "$outside" "vexa/rotor/kaltor_file.cpp:$((at + 1)):"

change kaltor/input.cpp 's|^\( *\)snprintf(msg, sizeof msg, "the %s in the input file is longer than %i characters", what, KT_NAME_MAX);|&\n\1snprintf(msg, sizeof msg, "the %s in the input file is longer than %i characters", what, KT_NAME_MAX);|'
expect_refusal "a listed exemption made a second time" "$outside" "kaltor/input.cpp:"

change kaltor/fit.cpp 's|snprintf(msg, sizeof msg, "STOP the fit needs more accepted lines (%i) than fitted parameters (%i)", nacc, nfit);|msg[0] = 0;|'
expect_refusal "a listed exemption gone from its source" 'listed exemption not in the source (update EXEMPT): kaltor/fit.cpp'

plant vexa/opseq/peak_table.cpp \
  '// A table of peaks.' \
  '#include <cstdio>' \
  'void PeakTable(FILE *fp, long n, double f) { std::fprintf(fp, "%ld %-16.8lf\n", n, f); }'
expect_refusal "a new source printing numbers into a file" "$unlisted" "vexa/opseq/peak_table.cpp:3:"

plant vexa/opseq/peak_count.cpp \
  '// A count of peaks.' \
  '#include <cstdio>' \
  'void PeakCount(FILE *fp, long n) { fwprintf(fp, L"%ld\n", n); }'
expect_refusal "a new source printing whole numbers into a file" "$unlisted" "vexa/opseq/peak_count.cpp:3:"

move vexa/models/fg_model.cpp vexa/models/fg_model_file.cpp
expect_refusal "a listed source gone from the tree" 'listed source not in the tree (update WRITERS): vexa/models/fg_model.cpp'

plant qor/output.cpp \
  'static void Row(FILE *fp, double v, long n) { FilePrintf(fp, "%15.6lf%5ld\n", v, n); }' \
  'static std::string Line(double v) { std::string s; LinePrintf(&s, "%12.6e", v); return s; }' \
  'static void Note(double v) { QorConsole("VALUE [%lf] TAKEN\n", v); }' \
  'static void Say(double v) { std::fprintf(stdout, "%lf\n", v); std::fprintf(stderr, "%d%%\n", 5); }' \
  'static void Pct(FILE *fp) { std::fprintf(fp, "100%%\n"); }'
expect_accept "the printer, a message, the console and %%"

plant vexa/simfiles/pub_table.cpp 'static void Qn(FILE *fp, short j, short k) { FileColumnsPrintf(fp, "%3hd%3hd\n", j, k); }'
expect_refusal "printf's exact columns in a writer of this system's own files" \
  "printf's exact columns (numbers that touch) in a writer not listed in COLUMNS" "vexa/simfiles/pub_table.cpp:$at:"

plant vexa/simulation/ht_units.cpp 'static void More(FILE *fp, double v) { std::fprintf(fp, "%lf\n", v); }'
expect_refusal "a vexa writer's own fprintf" "$outside" "vexa/simulation/ht_units.cpp:$at:"

exit $fail
