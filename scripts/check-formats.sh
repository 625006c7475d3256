#!/usr/bin/env bash
# The numbers of the text files the programs write, after one rule: every
# number conversion (floating or whole, "%15.6lf", "%12.6e", "%5ld") that
# goes into a file goes through the line printer (vexa/core/line_print.h:
# FilePrintf, LinePrintf and their wide and va_list forms, TStrFilePrintf, and
# the texts built on them: RotorFormat, FgFmt, the listing's FgDetail and
# the logs' QorLog, QorBoth and KivPrintBoth). The printer writes each column
# in its printf form and keeps two numbers from running into each other; a
# line built by snprintf, swprintf or a string stream and then written, or a
# fprintf of its own, runs a wide number into the next one
# ("1.1432543e-01109634009422.5238").
#
# WRITERS lists every source that writes text files with numbers, with those
# files, as "<source>|<files>". In such a source no statement may hold a
# number conversion in a string, nor a string stream, other than in a call of
# the printer, unless the statement is a message or trace (a call of one of
# REPORTING), a read (a scanf) or listed in EXEMPT with its reason, as
# "<source>|<reason>|<statement>" (white space folded, comments left out; a
# statement written over several lines is one).
# COLUMNS lists the writers of files for another program that reads fixed
# columns, with that program, as "<source>|<program>": they alone may call
# FileColumnsPrintf, printf exactly, whose numbers touch where they fill
# their columns (that program's format).
# TRACES lists the sources that print numbers only into the debug log, with
# why, as "<source>|<reason>": traces are outside the rule.
# The check fails on a number conversion outside the printer in a writer that
# EXEMPT does not hold (or holds fewer times than the source makes it), on a
# listed exemption the source no longer makes, on a source that prints
# numbers into a file (a fprintf, fwprintf or vfprintf of a stream other than
# stdout and stderr) without being listed, on a listed source that does not
# exist and on an entry without a reason.
# Usage: bash scripts/check-formats.sh [tree]   (default: this checkout)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/source-statements.sh" || exit 2
cd "${1:-$(dirname "$0")/..}" || exit 2

WRITERS='
qor/output.cpp|the transition table "<base>.asc"
qor/hamiltonian.cpp|matrix rows of the run log
qor/scan.cpp|the scan table "QorScan.txt"
qor/run.cpp|the run log
qor/qor_io.cpp|the run log (QorLog, QorBoth)
kaltor/output.cpp|the line lists "<base>.a" and "<base>NF.a"
kaltor/fit.cpp|the line list "<base>d.a" and the fit log "<base>.log"
kaltor/input.cpp|the next input file "<base>.in"
kiv/fit.cpp|the report "kiv.out"
kiv/run.cpp|the report "kiv.out"
kiv/scan.cpp|the scan rows of the report "kiv.out"
kiv/jobs.cpp|the job "t1.job" of the outside Z-matrix program
kiv/text.cpp|the report "kiv.out" (KivPrintBoth)
vexa/rotor/rotor_file_impl.h|the rotor input file ("QOR.in", saved ones, qor'"'"'s next input)
vexa/rotor/kaltor_file.cpp|the Stark input file ("KALTOR.in" and saved ones)
vexa/models/fg_printers.cpp|the exciton listing and its line table
vexa/models/fg_model.cpp|the exciton input file "FG.in"
vexa/models/fg_engine_impl.h|the exciton listing (FgDetail)
vexa/fitting/nlf_file.cpp|the fit parameter file ".NLF"
vexa/simfiles/asn_files.cpp|assignment files
vexa/simfiles/cd_error.cpp|the pair file "Out.cd"
vexa/simfiles/gaussian_frq.cpp|the frequency table "_Gaussian.txt"
vexa/ga/ga_file.cpp|GA input files
vexa/ga/ga_population.cpp|the GA run-time update file
vexa/opseq/ascii_out.cpp|the ASCII output of a channel
vexa/opseq/pulse_height.cpp|the pulse-height (noise) table
vexa/opseq/smooth_ops.cpp|the glitch list
vexa/opseq/array_ops.cpp|the Allan variance tables
vexa/opseq/comb_ops.cpp|the X:Y file of the comb integration
vexa/opseq/saturation.cpp|the saturation grid tables and the fit log
vexa/numerics/ascii_files.cpp|the sorted ASCII table
vexa/calibration/marker_files.cpp|"FrqItn.dat"
vexa/calibration/wavemeter_repair.cpp|the repaired wavemeter file
vexa/models/quad_asn.cpp|quadrupole assignment files ("quad_mod.asn")
vexa/models/quad_exchange.cpp|the quadrupole input file ("Quad.in", "quad_mod.dat")
vexa/shell/working_file.cpp|the working file ".VXW"
vexa/calibration/gui/aom_dialog.cpp|the test dump "AomRmp_Test.dat" of the ramp
vexa/calibration/peak_find.cpp|the file "Cutoff.txt" of the peak search
vexa/instruments/vaisala_log.cpp|the weather-station table "_Vaisala.txt"
vexa/models/quad_lsfit.cpp|the quadrupole fit log "Quad.log"
vexa/numerics/linear_fit.cpp|the linear fit log "LLsf.log"
vexa/numerics/splines.cpp|the knot file of the double spline
vexa/rotor/gui/comb_diff_dialog.cpp|the intensity-ratio table "ItnRatio.dat"
vexa/simfiles/comb_diff.cpp|the list ".acd" of the applied fix sets
vexa/simfiles/pub_table.cpp|the publication table ".aso"
vexa/simfiles/vxs_header.cpp|the text dump of a simulation file'"'"'s header
vexa/simulation/ht_units.cpp|the pressure scan "HITRAN_AvsP.txt"
vexa/calibration/jump_points.cpp|the list of jump points
vexa/shell/masscomp_work_file.cpp|the marker file of the older working file
vexa/display/view_record.cpp|the record of the channel files a reduced view was made from
'

COLUMNS='
vexa/simfiles/asn_files.cpp|Pickett'"'"'s fitting program, which reads the 8-quantum-number line files (".lin") in 3-character columns
'

TRACES='
vexa/rotor/backend.cpp|trace lines of the debug log
vexa/rotor/w36_barrier.cpp|the barrier search'"'"'s lines in the debug log
vexa/rotor/w36_kernel.cpp|the barrier kernel'"'"'s lines in the debug log
'

EXEMPT='
vexa/fitting/nlf_file.cpp|the names of the rows %A, %B and %C, not formats|{L"SLP", e, &Lsf.Slp_Stat[s], &Sim.Dsp_Slope[s], &Lsf.Slp_SD[s], false}, {L"OFS", e, &Lsf.Ofs_Stat[s], &Sim.Dsp_OffSet[s], &Lsf.Ofs_SD[s], false}, {L"SCL", e, &Lsf.Scl_Stat[s], &Sim.Dsp_Scalar[s], &Lsf.Scl_SD[s], true}, {L"SINEAMP0", e, &Lsf.SineAmp_Stat[s], &Sim.Dsp_SineAmp[s][0], &Lsf.SineAmp_SD[s], false}, {L"SINEPER0", e, &Lsf.SinePer_Stat[s], &Sim.Dsp_SinePeriod_Beg[s][0], &Lsf.SinePer_SD[s], false}, {L"SINEPHA0", e, &Lsf.SinePha_Stat[s], &Sim.Dsp_SinePhase[s][0], &Lsf.SinePha_SD[s], true}, {L"SINEAMP1", e, nullptr, &Sim.Dsp_SineAmp[s][1], nullptr, false}, {L"SINEPER1", e, nullptr, &Sim.Dsp_SinePeriod_Beg[s][1], nullptr, false}, {L"SINEPHA1", e, nullptr, &Sim.Dsp_SinePhase[s][1], nullptr, true}, {L"T1", f, &Lsf.RTemp_Stat[s][0], &Sim.FI_RTemp[s][0], &Lsf.RTemp_SD[s][0], false}, {L"TS", e, &Lsf.RTemp_Stat[s][3], &Sim.FI_RTemp[s][3], &Lsf.RTemp_SD[s][3], false}, {L"WT", e, &Lsf.RTemp_Stat[s][2], &Sim.FI_RTemp[s][2], &Lsf.RTemp_SD[s][2], true}, {L"%A", f, &Lsf.TDM_Stat[s][0], &Sim.FI_TDM_Pc[s][0], &Lsf.TDM_SD[s][0], false}, {L"%B", f, &Lsf.TDM_Stat[s][1], &Sim.FI_TDM_Pc[s][1], &Lsf.TDM_SD[s][1], false}, {L"%C", f, &Lsf.TDM_Stat[s][2], &Sim.FI_TDM_Pc[s][2], &Lsf.TDM_SD[s][2], true}, };
vexa/fitting/nlf_file.cpp|the names of the rows %A, %B and %C, not formats|const TCHAR *const kKeyNames[kKeyRows] = {L"SLP", L"OFS", L"SCL", L"SINEAMP0", L"SINEPER0", L"SINEPHA0", L"SINEAMP1", L"SINEPER1", L"SINEPHA1", L"T1", L"TS", L"WT", L"%A", L"%B", L"%C"};
vexa/opseq/ascii_out.cpp|the prefix of a scratch file'"'"'s name|TStrPrintf(prefix, 40, L"_simtmp%ld_", (long)s);
vexa/opseq/array_ops.cpp|the name of a numbered file|if (!TStrPrintf(numbered, MAX_PATH, L"%ls%03ld", name, k) || !OsiFileExists(numbered)) break;
vexa/numerics/ascii_files.cpp|a scan format of the column reader|for (short c = 1; c < col; c++) f += "%*lf";
vexa/numerics/ascii_files.cpp|a scan format of the column reader|got = ReadColumn<LONG>(fp, n, col, io_lptpt, LReAlloc1Dim, "%d", L"io_lptpt", L"LONG INT TYPE", msg_stat);
vexa/numerics/ascii_files.cpp|a scan format of the column reader|got = ReadColumn<float>(fp, n, col, io_fptpt, FReAlloc1Dim, "%f", L"io_fptpt", L"FLOAT TYPE", msg_stat);
vexa/numerics/ascii_files.cpp|a scan format of the column reader|got = ReadColumn<double>(fp, n, col, io_dptpt, DReAlloc1Dim, "%lf", L"io_dptpt", L"DOUBLE TYPE", msg_stat);
vexa/numerics/ascii_files.cpp|a scan format of the column reader|std::string fx = ColumnFormat(x_col < 1 ? 1 : x_col, "%f"), fy = ColumnFormat(y_col < 1 ? 1 : y_col, "%f");
vexa/calibration/jump_points.cpp|the format of the message ShellMessage and CalMsg show|const TCHAR *fmt = L"JUMP POINTS WRITTEN=[%lu]\n INTV SHIFT=[%ld]/2 & CONSEC PT MIN=[%ld]\n ASCII FILE " L"WRITTEN=[%ls]\n";
vexa/rotor/rotor_file_impl.h|formats of the value lines, handed to RotorFormat|const char *f3 = console ? " %-18hd %-18hd %hd\n" : " %-18hd%-18hd%hd\n";
vexa/rotor/rotor_file_impl.h|formats of the value lines, handed to RotorFormat|const char *f3e = console ? " %-18hd %-18hd %hd\n\n" : " %-18hd%-18hd%hd\n\n";
vexa/rotor/rotor_file_impl.h|formats of the value lines, handed to RotorFormat|const char *f2 = " %-18hd%hd\n";
vexa/rotor/rotor_file_impl.h|formats of the value lines, handed to RotorFormat|const char *f2e = console ? " %-18hd %hd\n\n" : " %-18hd%hd\n\n";
vexa/rotor/rotor_file_impl.h|formats of the value lines, handed to RotorFormat|const char *f2s = console ? " %-18hd %hd\n" : " %-18hd%hd\n";
vexa/rotor/rotor_file_impl.h|formats of the value lines, handed to RotorFormat|const char *v3 = " %-19.10le %-19.10le %.10le\n";
vexa/rotor/rotor_file_impl.h|formats of the value lines, handed to RotorFormat|const char *v2 = " %-19.10le %.10le\n";
kaltor/fit.cpp|formats of the result table'"'"'s rows, handed to FilePrintf|const char *LABELS[14] = {"A%10.3f", "B%10.3f", "C%10.3f", "DK%9.3f", "DJK%8.3f", "DJ%9.3f", "dK%9.3f", "dJ%9.3f", "PX%9.3f", "PY%9.3f", "PZ%9.3f", "uA%9.3f", "uB%9.3f", "uC%9.3f"};
kaltor/fit.cpp|the text of a fault|snprintf(msg, sizeof msg, "STOP the fit needs more accepted lines (%i) than fitted parameters (%i)", nacc, nfit);
kaltor/input.cpp|the text of a refusal|snprintf(msg, sizeof msg, "the %s in the input file is longer than %i characters", what, KT_NAME_MAX);
kaltor/input.cpp|the text of a refusal|snprintf(msg, sizeof msg, "max J must not be above %ld and the basis set size not above %ld", KT_J_MAX_LIMIT, KT_BASIS_LIMIT);
kaltor/input.cpp|the text of a refusal|snprintf(msg, sizeof msg, "the output file name must not be longer than %i characters when fitting", KT_OUTNAME_NEXT_MAX);
'

# Calls that make a statement a message, a trace or a line for the console,
# never a line of a file.
REPORTING='CalMsg|CalTrace|Ask|DlgShowDouble|DlgShowDoubleAs|ShellMessage|ShellStatus|DebugArea|DebugPrint|DebugTrace|RotorMessage|RotorAsk3|CalAskYesNoCancel|OpsAskYesNoCancel|OpsMsgWindow|OsiMessage|KivError|QorConsole|FgMsg|printf|puts|input_error|run_time_error|output_error|Refuse|RefuseAt|Warn|RowFault|Corrupt|AskYesNoCancel'

# The line printer and the texts built on it.
PRINTER='FilePrintf|FileColumnsPrintf|VFilePrintf|VFileWPrintf|LinePrintf|VLinePrintf|LineWPrintf|VLineWPrintf|TStrFilePrintf|RotorFormat|FgFmt|FgDetail|QorLog|QorBoth|KivPrintBoth'

# The number conversions of printf (whole and floating, any flags, width,
# precision and length).
NUMCONV='%[-+ #0'"'"'I]*([0-9]+|[*])?([.]([0-9]+|[*])?)?(hh|h|ll|l|L|j|z|Z|t|q)?[diouxXfFeEgGaA]'

# An awk function: whether a string of the statement t holds a number
# conversion ("%%" passed over).
NUMLIT_AWK='
    function number_literal(t,    lit) {
      while (match(t, /"([^"\\]|\\.)*"/)) {
        lit = substr(t, RSTART, RLENGTH)
        t = substr(t, RSTART + RLENGTH)
        gsub(/%%/, "", lit)
        if (lit ~ numconv) return 1
      }
      return 0
    }'

# The statements of the sources ("<source>|<line>|<text>") that hold a number
# conversion in a string, or a string stream, outside a call of the printer;
# reads (scanf) and messages (REPORTING) are passed over.
number_formats() {
  awk -v reporting="$REPORTING" -v printer="$PRINTER" -v numconv="$NUMCONV" "$NUMLIT_AWK"'
    {
      t = $0
      sub(/^[^|]*[|][0-9]+[|]/, "", t)
      if (t ~ /scanf[ (]/) next
      if (t ~ ("(^|[^A-Za-z_0-9])(" reporting ")[ ]*[(]")) next
      if (t ~ ("(^|[^A-Za-z_0-9])(" printer ")[ ]*[(]")) next
      if (t ~ /f(w)?printf[ ]*[(] *(stdout|stderr)/) next
      if (t ~ /(^|[^A-Za-z_0-9])(std::)?w?(o|i)?stringstream([^A-Za-z_0-9]|$)/) { print; next }
      if (number_literal(t)) print
    }'
}

# The statements that print into a stream other than stdout and stderr with
# a number conversion in their format.
file_prints() {
  awk -v numconv="$NUMCONV" "$NUMLIT_AWK"'
    {
      t = $0
      sub(/^[^|]*[|][0-9]+[|]/, "", t)
      if (t !~ /(^|[^A-Za-z_0-9])v?f(w)?printf[ ]*[(]/) next
      if (t ~ /f(w)?printf[ ]*[(] *(stdout|stderr)/) next
      if (number_literal(t)) print
    }'
}

bad=0
writers=$(printf '%s\n' "$WRITERS" | grep -v '^$')
columns=$(printf '%s\n' "$COLUMNS" | grep -v '^$')
traces=$(printf '%s\n' "$TRACES" | grep -v '^$')
exempt=$(printf '%s\n' "$EXEMPT" | grep -v '^$')
report=""
say() { report+="$1"$'\n'; bad=1; }

# Entries: their sources exist, each has its reason.
while IFS='|' read -r src what; do
  [ -z "$src" ] && continue
  [ -f "$src" ] || say "listed source not in the tree (update WRITERS): $src"
  [ -n "$what" ] || say "WRITERS entry without its files: $src"
done <<<"$writers"
while IFS='|' read -r src who; do
  [ -z "$src" ] && continue
  [ -n "$who" ] || say "COLUMNS entry without the program that reads the columns: $src"
  grep -q "^$src|" <<<"$writers" || say "COLUMNS entry of a source not in WRITERS: $src"
done <<<"$columns"
while IFS='|' read -r src why; do
  [ -z "$src" ] && continue
  [ -f "$src" ] || say "listed source not in the tree (update TRACES): $src"
  [ -n "$why" ] || say "TRACES entry without a reason: $src"
  if grep -q "^$src|" <<<"$writers"; then say "source listed in WRITERS and TRACES: $src"; fi
done <<<"$traces"
while IFS= read -r e; do
  [ -z "$e" ] && continue
  src=${e%%|*}
  rest=${e#*|}
  [ -n "${rest%%|*}" ] || say "EXEMPT entry without a reason: $src"
  grep -q "^$src|" <<<"$writers" || say "EXEMPT entry of a source not in WRITERS: $src"
done <<<"$exempt"

# The writers: every number conversion goes through the printer.
all_writers=$(cut -d'|' -f1 <<<"$writers" | while read -r f; do [ -f "$f" ] && echo "$f"; done)
found=""
[ -n "$all_writers" ] && found=$(statements $all_writers | number_formats)
out=$(compare_listed "$found" "$exempt" \
  'number formatted outside the line printer in a writer of a text file (write it with FilePrintf or LinePrintf, or list the statement in EXEMPT with its reason)' \
  'listed exemption not in the source (update EXEMPT)') || bad=1
[ -n "$out" ] && report+="$out"$'\n'

# The statements of every source but those listed in $1 (one a line).
unlisted_statements() {
  statements $all | awk -F'|' -v listed="$1" '
    BEGIN { n = split(listed, l, "\n"); for (i = 1; i <= n; i++) skip[l[i]] = 1 }
    !($1 in skip)'
}

# Says each statement ("<source>|<line>|<text>") of $2 with the text $1.
say_each() {
  local h f rest
  while IFS= read -r h; do
    [ -z "$h" ] && continue
    f=${h%%|*}
    rest=${h#*|}
    say "$1: $f:${rest%%|*}: ${rest#*|}"
  done <<<"$2"
}

all=$(find vexa qor kaltor kiv nembo \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort)

# Printf's exact columns only in the writers of files for a program that
# reads fixed columns (and in the printer, which makes them).
allowed=$( (cut -d'|' -f1 <<<"$columns"; echo vexa/core/line_print.cpp; echo vexa/core/line_print.h) | grep -v '^$')
say_each "printf's exact columns (numbers that touch) in a writer not listed in COLUMNS (write with FilePrintf, or list the source with the program that reads its columns)" \
  "$(unlisted_statements "$allowed" | awk '/(^|[^A-Za-z_0-9])FileColumnsPrintf[ ]*[(]/')"

# Every other source that prints numbers into a file is listed.
listed=$( (cut -d'|' -f1 <<<"$writers"; cut -d'|' -f1 <<<"$traces") | grep -v '^$')
say_each "source prints numbers into a file without being listed (list it in WRITERS and write them with FilePrintf, or in TRACES with why they are traces)" \
  "$(unlisted_statements "$listed" | file_prints | awk -F'|' '!seen[$1]++')"

printf '%s' "$report"
exit $bad
