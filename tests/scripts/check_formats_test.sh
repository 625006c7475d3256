#!/usr/bin/env bash
# The number-format check on a scratch copy of the tree: the copy passes, and
# each kind of floating value formatted outside NumText in a writer of a
# file the programs read back makes the check fail and name the place: a
# fixed-decimal printf, a short exponent and a %g form, a form handed to a
# text builder of its own, a statement written over two lines, a listed
# exemption made a second time and one gone from its source; a new source
# that prints floating values into a file without being listed, and a listed
# source gone from the tree. Forms handed to NumText, messages, %% and the
# exact hexadecimal form pass, and so do prints to stdout.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/tests/scripts/check_refusals.sh" check-formats.sh vexa_formats_test

copy_tree vexa qor kaltor kiv nembo

expect_pass

outside='floating value formatted outside NumText in a writer of a file the programs read back'
unlisted='source prints floating values into a file without being listed'

plant vexa/fitting/nlf_file.cpp 'static void Row(FILE *fp, double v) { std::fprintf(fp, "%15.6lf\n", v); }'
expect_refusal "a fixed-decimal printf in a writer" "$outside" "vexa/fitting/nlf_file.cpp:$at:"

plant vexa/simfiles/asn_files.cpp 'static void Unc(FILE *fp, float u) { std::fprintf(fp, " %.8e", (double)u); }'
expect_refusal "a short exponent form" "$outside" "vexa/simfiles/asn_files.cpp:$at:"

plant kaltor/output.cpp 'static void Itn(FILE *fp, double v) { fprintf(fp, "%.9g ", v); }'
expect_refusal "a %g form" "$outside" "kaltor/output.cpp:$at:"

plant vexa/rotor/rotor_file_impl.h 'inline std::string QorOriText(double v) { return RotorFormat("  %.15le\n", v); }'
expect_refusal "a form handed to a text builder" "$outside" "vexa/rotor/rotor_file_impl.h:$at:"

plant vexa/ga/ga_file.cpp \
  'static BOOL Origin(FILE *fp, const GADEF *g) {' \
  '  return TStrFilePrintf(fp,' \
  '                        L"  %-18.6le\n", g->Origin);' \
  '}'
expect_refusal "a statement written over two lines" "$outside" "vexa/ga/ga_file.cpp:$((at + 1)):"

change kaltor/fit.cpp 's|^\( *\)fprintf(lg, "OMC = %f\\n\\n", omc);|&\n\1fprintf(lg, "OMC = %f\\n\\n", omc);|'
expect_refusal "a listed exemption made a second time" "$outside" "kaltor/fit.cpp:"

change kaltor/fit.cpp 's|fprintf(lg, "OMC = %f\\n\\n", omc);|fputs("OMC\\n", lg);|'
expect_refusal "a listed exemption gone from its source" 'listed exemption not in the source (update EXEMPT): kaltor/fit.cpp'

plant vexa/opseq/peak_table.cpp \
  '// A table of peaks.' \
  '#include <cstdio>' \
  'void PeakTable(FILE *fp, double f, float v) { std::fprintf(fp, "%-16.8lf %.6f\n", f, (double)v); }'
expect_refusal "a new source printing floating values into a file" "$unlisted" "vexa/opseq/peak_table.cpp:3:"

move vexa/models/quad_asn.cpp vexa/models/quad_asn_file.cpp
expect_refusal "a listed source gone from the tree" 'listed source not in the tree (update READBACK): vexa/models/quad_asn.cpp'

plant vexa/fitting/nlf_file.cpp \
  'static std::string Col(double v) { return NumText(v > 1.0 ? "%15.6lf" : "%.8e", v) + NumText("%10.6lf", (float)v); }' \
  'static std::wstring ColW(double v) { return NumTextW(std::abs(v) > 1.0 ? "%-15.8le" : "%.6f", v); }' \
  'static void Note(double v) { ShellMessage(L"Info", L"VALUE [%lf] TAKEN", v); }' \
  'static void Key(FILE *fp, double v) { std::fprintf(fp, "%%A %s %a\n", NumText("%.6f", v).c_str(), v); }'
expect_accept "forms handed to NumText, a message, %% and the hexadecimal form"

plant vexa/opseq/peak_table.cpp \
  '// Peaks on the console.' \
  '#include <cstdio>' \
  'void PeakLine(double f) { std::fprintf(stdout, "%-16.8lf\n", f); std::printf("%lf\n", f); }'
expect_accept "prints to the console"

exit $fail
