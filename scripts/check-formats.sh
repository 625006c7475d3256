#!/usr/bin/env bash
# The numbers of the files the programs read back, after one rule: a writer
# of such a file formats a floating value through NumText (vexa/core/
# number_text.h), which keeps the column's printf form where that holds the
# value exactly and otherwise writes the exponent form that reads back the
# same. A fixed-decimal form of its own ("%15.6lf") loses every value below
# its digits (a catalog intensity of 1e-19 came back from the fit parameter
# file as 0) and rounds the others; a short exponent form ("%.8e") rounds.
#
# READBACK lists every source that writes a file a program of the system
# reads back, with those files, as "<source>|<files>". In such a source no
# statement may hold a floating conversion (%f, %e, %g with any flags, width,
# precision or length; the hexadecimal %a is exact) in a string, other than
# the form handed to NumText (or NumTextW, NumTextAbut, NumTextAbutW), unless
# the statement is a message or trace (a call of one of REPORTING), a read (a
# scanf) or listed in EXEMPT with its reason, as "<source>|<reason>|
# <statement>" (white space folded, comments left out; a statement written
# over several lines is one).
# OTHERS lists every other source that writes floating values into a text
# file (a printf of a stream, not stdout or stderr), with why no program reads
# them back, as "<source>|<reason>": logs, reports, tables for people, the
# inputs of outside programs. A source that writes so without being listed
# must be placed under the rule.
# The check fails on a floating conversion outside NumText in a READBACK
# source that EXEMPT does not hold (or holds fewer times than the source
# makes it), on a listed exemption the source no longer makes, on a source
# that writes floating values into a file and is listed nowhere, on a listed
# source that does not exist and on an entry without a reason.
# Usage: bash scripts/check-formats.sh [tree]   (default: this checkout)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/source-statements.sh" || exit 2
cd "${1:-$(dirname "$0")/..}" || exit 2

READBACK='
vexa/fitting/nlf_file.cpp|the fit parameter file ".NLF"
vexa/simfiles/asn_files.cpp|assignment files, read by vexa, qor and kaltor
vexa/simfiles/cd_error.cpp|the pair file "Out.cd", read back by the analysis that writes it
vexa/simfiles/gaussian_frq.cpp|the frequency table "_Gaussian.txt", imported as a line list
vexa/rotor/rotor_file_impl.h|the rotor input file ("QOR.in" and saved ones), written by vexa and qor, read by both
vexa/rotor/kaltor_file.cpp|the Stark input file ("KALTOR.in" and saved ones), read by vexa and kaltor
kaltor/output.cpp|the line lists "<base>.a" and "<base>NF.a", read by vexa and by the fit
kaltor/fit.cpp|the line list "<base>d.a" and the fit log "<base>.log", whose result table vexa reads
kaltor/input.cpp|the next input file, read by vexa and kaltor
qor/output.cpp|the transition table "<base>.asc", imported as a line list
vexa/ga/ga_file.cpp|GA input files, read by vexa and the optimizer
vexa/ga/ga_population.cpp|the GA run-time update file, read back by vexa and the optimizer
vexa/opseq/ascii_out.cpp|the ASCII output of a channel (the GA experimental data file), read by the GA scoring and the ASCII import
vexa/opseq/pulse_height.cpp|the pulse-height (noise) table, read back by the signal-to-noise step
vexa/opseq/smooth_ops.cpp|the glitch list, read back by the deglitching
vexa/opseq/array_ops.cpp|the Allan variance tables, shown by the child plot
vexa/opseq/comb_ops.cpp|the X:Y file of the comb integration
vexa/numerics/ascii_files.cpp|the sorted ASCII table
vexa/calibration/marker_files.cpp|"FrqItn.dat", imported as a line list
vexa/calibration/wavemeter_repair.cpp|the repaired wavemeter file, read by the linearization
vexa/models/quad_asn.cpp|quadrupole assignment files ("quad_mod.asn")
vexa/models/quad_exchange.cpp|the quadrupole input file ("Quad.in", "quad_mod.dat"), read back by vexa and by hexo
vexa/models/fg_model.cpp|the exciton input file "FG.in", read by vexa and nembo
vexa/models/fg_printers.cpp|the exciton listing and its line table, whose spectra the line-list import reads
vexa/opseq/saturation.cpp|the saturation grid tables, read back by the correction and the child plot
vexa/shell/working_file.cpp|the working file ".VXW"
'

EXEMPT='
vexa/simfiles/gaussian_frq.cpp|the force constant, mass and displacement length, for the reader of the table; the import takes the frequency and intensity before them|for (int m = 0; m < n; m++) std::fprintf(out, "%s %s %10.4lf %10.4lf %10.4lf\n", NumText("%10.4lf", frq[m]).c_str(), NumText("%10.4lf", ir[m]).c_str(), frc[m], mass[m], std::sqrt(sums[m]));
vexa/rotor/rotor_file_impl.h|the text of a refusal|if (r.hi == HUGE_VAL) why = RotorFormat("%s [%s] MUST BE %s %g", r.name.c_str(), tok[i].c_str(), r.above_lo ? "ABOVE" : "AT LEAST", r.lo);
vexa/rotor/rotor_file_impl.h|the text of a refusal|else why = RotorFormat("%s [%s] OUT OF RANGE [%g TO %g]", r.name.c_str(), tok[i].c_str(), r.lo, r.hi);
vexa/rotor/rotor_file_impl.h|the text of a refusal|if (s.err.empty()) s.err = RotorFormat("EXCITED %s [%g] MUST BE ABOVE 0", QorSlotName[k], t->RC_Prm[1][k]);
vexa/rotor/rotor_file_impl.h|the text of a refusal|if (s.err.empty()) s.err = RotorFormat(s.ranges ? "STATUS VALUE [%g] OUT OF RANGE [0 TO 1]" : "STATUS VALUE [%g] IS NO WHOLE NUMBER IN RANGE", v);
vexa/rotor/rotor_file_impl.h|the text of a refusal|*status = RotorFormat("FILE VERSION [1.1] A=%lf", num[0]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|if (st == 0) fprintf(lg, "\nGround State:\n\n\tA = %8.3f\tB = %8.3f\tC = %8.3f (MHz)\n", par[o + 1], par[o + 2], par[o + 3]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|else fprintf(lg, "\nExcited State:\n\n\tA = %8.3f\tB = %8.3f\tC = %8.3f (MHz)\n", par[o + 1], par[o + 2], par[o + 3]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\n\tDK = %8.3f\tDJK= %8.3f\tDJ = %8.3f (MHz)\n", par[o + 4], par[o + 5], par[o + 6]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\n\tdK = %8.3f\tdJ = %8.3f (MHz)\n", par[o + 7], par[o + 8]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\n\tPx = %8.3f\tPy = %8.3f\tPz = %8.3f (MHz)\n", par[o + 9], par[o + 10], par[o + 11]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\n\tuA = %8.3f\tUb = %8.3f\tUc = %8.3f (Debye)\n", par[o + 12] / G, par[o + 13] / G, par[o + 14] / G);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\n\tOrigin = %11.4f", par[29]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "OMC = %f\n\n", omc);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\tkappa = %6.3f\n", (2 * B - A - C) / (A - C));
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\tdI = %6.3f\n", 505379.1 / C - 505379.1 / B - 505379.1 / A);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|for (int j = 1; j <= nfit; j++) fprintf(lg, "%8.4f ", (*cvm)[i][j]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|for (int j : fitidx) fprintf(lg, "%8.4f ", cov[i][j]);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\nOMC SD BEFORE FIT = %8.3f\n", omc);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\nCHI SQUARED OF FIT = %8.3f\n", chisq);
kaltor/fit.cpp|the log'"'"'s lines outside its result table, for the reader of the log|fprintf(lg, "\nOMC SD AFTER FIT = %8.3f\n", after);
qor/output.cpp|observed minus calculated and the level energy, for the reader of the table; the import takes the columns before them|if (observed[i] != 0.0) std::fprintf(fp, " %11.4lf", observed[i] - Qor.FI_Sim_Erg[i]);
qor/output.cpp|observed minus calculated and the level energy, for the reader of the table; the import takes the columns before them|std::fprintf(fp, " %11.4lf", mhz ? e * 3.3356409519815205e-05 : e);
vexa/numerics/ascii_files.cpp|a scan format of the column reader|for (short c = 1; c < col; c++) f += "%*lf";
vexa/numerics/ascii_files.cpp|a scan format of the column reader|got = ReadColumn<float>(fp, n, col, io_fptpt, FReAlloc1Dim, "%f", L"io_fptpt", L"FLOAT TYPE", msg_stat);
vexa/numerics/ascii_files.cpp|a scan format of the column reader|got = ReadColumn<double>(fp, n, col, io_dptpt, DReAlloc1Dim, "%lf", L"io_dptpt", L"DOUBLE TYPE", msg_stat);
vexa/numerics/ascii_files.cpp|a scan format of the column reader|std::string fx = ColumnFormat(x_col < 1 ? 1 : x_col, "%f"), fy = ColumnFormat(y_col < 1 ? 1 : y_col, "%f");
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "S1 [-] TDM : TDM^2 %-20lf %-20lf\n", fg->Mmp_TDM[0], fg->Mmp_TDM[0] * fg->Mmp_TDM[0]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "S2 [+] TDM : TDM^2 %-20lf %-20lf\n", fg->Mmp_TDM[1], fg->Mmp_TDM[1] * fg->Mmp_TDM[1]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "C PRM %-20lf\n", fg->C_Prm[v]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "b S1 : S2 : S12 (OFF-DIAG) PRM %-12.3lf %-12.3lf %.3lf\n", fg->b_Prm[0][v], fg->b_Prm[1][v], fg->b_Prm[2][v]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "Q+ S1 : S2 : S0 FRQ (CM-1) %-12.3lf %-12.3lf %.3lf\n", fg->Qp_Prm[0][v], fg->Qp_Prm[1][v], fg->Qp_Prm[2][v]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "Q- S1 : S2 : S0 FRQ (CM-1) %-12.3lf %-12.3lf %.3lf\n", fg->Qm_Prm[0][v], fg->Qm_Prm[1][v], fg->Qm_Prm[2][v]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, " %6.3lf %6.3lf ", fg->PSIm_Nrm[i], fg->Sm_Nrm[i]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, " %6.3lf %6.3lf ", fg->PSIp_Nrm[i], fg->Sp_Nrm[i]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "%3ld %15.6lf%15.6lf%15.6lf", (long)i, fg->Erg[i], (fg->Erg[i] - E0) * w, (fg->Erg[i] - Z01) * w);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "%3ld %15.6lf%15.6lf%15.6lf %15.6lf\n", (long)i, fg->Erg[i], (fg->Erg[i] - E0) * w, (fg->Erg[i] - ref) * w, (fg->Erg[i] - Z01) * w);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "%3ld %15.6lf ", (long)k, fg->Erg[i]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, " %15.6lf ", (fg->Erg[i] - Z01) * w);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "\n[-] SUM=%lf [+] SUM=%lf\n\n\n", sum_m, sum_p);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|std::string title = FgFmt(kind == 0 ? "\nEMISSION : S1 [-] POL %s(%ld) -> S0(Q+Q-) US EE*OMEGA(Z)=[%lf]\n" : "\nEMISSION : S2 [+] POL %s(%ld) -> S0(Q+Q-) US EE*OMEGA(Z)=[%lf]\n", pol, (long)e, (fg->Erg[e] - fg->Erg[0]) * w);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "\n[-] SUM=%lf [+] SUM=%lf\n\n\n", sums[0], sums[1]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|else fprintf(fp, "%6.2lf", v);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|for (LONG u = 0; u < b; u++) for (LONG v = 0; v < b; v++) fprintf(fp, "%6.2lf", mat[u1 * b + v1][u * b + v]);
vexa/models/fg_printers.cpp|the listing'"'"'s header, energy tables, weights, sums and matrices, for its reader; the import takes a spectrum row'"'"'s frequency and intensity (the weights it tests against 0 as shown)|fprintf(fp, "%6.2lf", c * c);
vexa/opseq/saturation.cpp|the fit log, for its reader|LogParams(log.fp, " PRM[%2ld]=%-10.6lf", a);
vexa/opseq/saturation.cpp|the fit log, for its reader|std::fprintf(log.fp, " CHI_SQ=%lf ALAMDA=%lf\n", *chisq, alamda);
vexa/opseq/saturation.cpp|the fit log, for its reader|for (LONG k = 1; k <= mfit; ++k) std::fprintf(log, "%-10.1le", Lsf.Covar[kSet][j][k]);
vexa/opseq/saturation.cpp|the fit log, for its reader|std::fprintf(log, " ALPHA=[%-10.6lf][%.6lf]\n", Cnl.S_Fit_Alpha, Cnl.S_Fit_Alpha_SD);
vexa/opseq/saturation.cpp|the fit log, for its reader|std::fprintf(log, " M =[%-10.6lf][%.6lf]\n", Cnl.S_Fit_M, Cnl.S_Fit_M_SD);
vexa/opseq/saturation.cpp|the fit log, for its reader|std::fprintf(log, " B =[%-10.6lf][%.6lf]\n", Cnl.S_Fit_B, Cnl.S_Fit_B_SD);
vexa/opseq/saturation.cpp|the fit log, for its reader|std::fprintf(log.fp, "[%-3ld] X:Y:SIG=[%-10.6lf]:[%-10.6lf]:[%-10.6lf] X ORIG=[%-.5lf]\n", (long)i, x[i + 1], y[i + 1], sig[i + 1], pow_d.p[i]);
vexa/opseq/saturation.cpp|the fit log, for its reader|LogParams(log.fp, " PRM[%2ld]=[%-10.6lf]", a);
'

# Calls that make a statement a message, a trace or a line for the console,
# never a line of a file read back.
REPORTING='CalMsg|ShellMessage|ShellStatus|DebugArea|DebugPrint|DebugTrace|RotorMessage|RotorAsk3|CalAskYesNoCancel|OpsAskYesNoCancel|OpsMsgWindow|OsiMessage|KivError|QorConsole|QorLog|FgDetail|FgMsg|printf|puts|input_error|run_time_error|output_error|Refuse|Warn|RowFault|Corrupt|AskYesNoCancel'

# Sources that write floating values into text files no program reads back.
OTHERS='
kiv/fit.cpp|the report "kiv.out", for its reader
kiv/run.cpp|the report "kiv.out", for its reader
kiv/scan.cpp|the scan rows of the report "kiv.out", for its reader
kiv/jobs.cpp|the job "t1.job" of the outside Z-matrix program wq, in the ten decimals it takes; kiv reads back what wq computes, not the job
qor/hamiltonian.cpp|matrix rows of the run log, for its reader
qor/scan.cpp|the scan table "QorScan.txt", for its reader
vexa/calibration/gui/aom_dialog.cpp|the test dump "AomRmp_Test.dat" of the ramp, for its reader
vexa/calibration/peak_find.cpp|the debug file "Cutoff.txt" of the peak search
vexa/instruments/vaisala_log.cpp|the weather-station table "_Vaisala.txt", for its reader
vexa/models/quad_lsfit.cpp|the quadrupole fit log "Quad.log"
vexa/numerics/linear_fit.cpp|the linear fit log "LLsf.log"
vexa/numerics/splines.cpp|the knot file of the double spline, for its reader
vexa/rotor/backend.cpp|trace lines of the debug log
vexa/rotor/gui/comb_diff_dialog.cpp|the intensity-ratio table "ItnRatio.dat", for its reader
vexa/rotor/w36_barrier.cpp|the barrier search'"'"'s lines in the debug log
vexa/rotor/w36_kernel.cpp|the barrier kernel'"'"'s lines in the debug log
vexa/simfiles/comb_diff.cpp|the list ".acd" of the applied fix sets, for its reader
vexa/simfiles/pub_table.cpp|the publication table ".aso"
vexa/simfiles/vxs_header.cpp|the text dump of a simulation file'"'"'s header, for its reader
vexa/simulation/ht_units.cpp|the pressure scan "HITRAN_AvsP.txt", for its reader
'

# The statements of the sources ("<source>|<line>|<text>") that hold a
# floating conversion in a string, the forms handed to NumText aside; reads
# (scanf) and messages (REPORTING) are passed over.
floating_formats() {
  awk -v reporting="$REPORTING" '
    # The text with the argument lists of the calls of NumText (and its wide
    # and abutting forms) taken out (parentheses counted, strings passed over whole).
    function without_numtext_args(t,    out, i, c, depth, q) {
      out = ""
      while (match(t, /(^|[^A-Za-z_0-9])NumText(Abut)?W?[ ]*[(]/)) {
        out = out substr(t, 1, RSTART + RLENGTH - 1)
        t = substr(t, RSTART + RLENGTH)
        depth = 1
        q = 0
        for (i = 1; i <= length(t) && depth > 0; i++) {
          c = substr(t, i, 1)
          if (q) {
            if (c == "\\") i++
            else if (c == "\"") q = 0
          } else if (c == "\"") q = 1
          else if (c == "(") depth++
          else if (c == ")") depth--
        }
        out = out ")"
        t = substr(t, i)
      }
      return out t
    }
    {
      t = $0
      sub(/^[^|]*[|][0-9]+[|]/, "", t)
      if (t ~ /scanf[ (]/) next
      if (t ~ ("(^|[^A-Za-z_0-9])(" reporting ")[ ]*[(]")) next
      u = without_numtext_args(t)
      while (match(u, /"([^"\\]|\\.)*"/)) {
        lit = substr(u, RSTART, RLENGTH)
        u = substr(u, RSTART + RLENGTH)
        gsub(/%%/, "", lit)
        if (lit ~ /%[-+ #0]*([0-9]+|[*])?([.]([0-9]+|[*])?)?(hh|h|ll|l|L|j|z|t|q)?[fFeEgG]/) { print; next }
      }
    }'
}

# The statements that print into a stream other than stdout and stderr with
# a floating conversion in their format.
file_prints() {
  awk '
    {
      t = $0
      sub(/^[^|]*[|][0-9]+[|]/, "", t)
      if (t !~ /(^|[^A-Za-z_0-9])v?f(w)?printf[ ]*[(]/) next
      if (t ~ /f(w)?printf[ ]*[(] *(stdout|stderr)/) next
      print
    }'
}

bad=0
readback=$(printf '%s\n' "$READBACK" | grep -v '^$')
exempt=$(printf '%s\n' "$EXEMPT" | grep -v '^$')
others=$(printf '%s\n' "$OTHERS" | grep -v '^$')
report=""
say() { report+="$1"$'\n'; bad=1; }

# Entries: their sources exist, each has its reason.
while IFS='|' read -r src what; do
  [ -z "$src" ] && continue
  [ -f "$src" ] || say "listed source not in the tree (update READBACK): $src"
  [ -n "$what" ] || say "READBACK entry without its files: $src"
done <<<"$readback"
while IFS='|' read -r src why; do
  [ -z "$src" ] && continue
  [ -f "$src" ] || say "listed source not in the tree (update OTHERS): $src"
  [ -n "$why" ] || say "OTHERS entry without a reason: $src"
  if grep -qx "$src|.*" <<<"$readback"; then say "source listed in READBACK and OTHERS: $src"; fi
done <<<"$others"
while IFS= read -r e; do
  [ -z "$e" ] && continue
  src=${e%%|*}
  rest=${e#*|}
  [ -n "${rest%%|*}" ] || say "EXEMPT entry without a reason: $src"
  grep -q "^$src|" <<<"$readback" || say "EXEMPT entry of a source not in READBACK: $src"
done <<<"$exempt"

# The READBACK sources: every floating conversion goes through NumText.
rb_sources=$(cut -d'|' -f1 <<<"$readback" | while read -r f; do [ -f "$f" ] && echo "$f"; done)
found=""
[ -n "$rb_sources" ] && found=$(statements $rb_sources | floating_formats)
out=$(compare_listed "$found" "$exempt" \
  'floating value formatted outside NumText in a writer of a file the programs read back (write it with NumText, or list the statement in EXEMPT with its reason)' \
  'listed exemption not in the source (update EXEMPT)') || bad=1
[ -n "$out" ] && report+="$out"$'\n'

# Every other source that prints floating values into a file is listed.
all=$(find vexa qor kaltor kiv nembo \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort)
listed=$( (cut -d'|' -f1 <<<"$readback"; cut -d'|' -f1 <<<"$others") | grep -v '^$')
hits=$(statements $all | awk -F'|' -v listed="$listed" '
  BEGIN { n = split(listed, l, "\n"); for (i = 1; i <= n; i++) skip[l[i]] = 1 }
  !($1 in skip)' | file_prints | floating_formats | awk -F'|' '!seen[$1]++')
while IFS= read -r h; do
  [ -z "$h" ] && continue
  f=${h%%|*}
  rest=${h#*|}
  say "source prints floating values into a file without being listed (list it in READBACK and write them with NumText, or in OTHERS with why no program reads them back): $f:${rest%%|*}: ${rest#*|}"
done <<<"$hits"

printf '%s' "$report"
exit $bad
