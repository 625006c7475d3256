// The GA input file: writer of the current layout and reader of every layout.
// The reader takes the file as a stream of values through the token reader of
// the parameter files (comment tokens from "#" to the line end are passed
// over), row after row in the order the writer puts them.
#include "vexa/ga/ga_file.h"

#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/ga/ga_chain.h"
#include "vexa/ga/ga_text.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/inline.h"
#include "vexa/rotor/whole_input.h"

namespace {

const TCHAR *const kRule = L"################################################################################\n";

// The score function of set 0 decides whether every set holds rotor genes or
// the harmonic genes of the "AWG" score.
BOOL AwgScore(void) {
  short sel = Ga[0].Score_Func_Sel;
  return sel >= 0 && sel < 4 && wcscmp(Ga[0].Score_Func_TList[sel], L"AWG") == 0;
}

// One harmonic-gene row (status, low, high, value) of channel c, harmonic h.
GAGENEROW HarmRow(GADEF *g, BOOL phase, int c, int h) {
  if (phase) return {&g->HarmPhase_Stat[c][h], &g->HarmPhase_Lo[c][h], &g->HarmPhase_Hi[c][h], &g->Harm_Phase[c][h]};
  return {&g->HarmAmp_Stat[c][h], &g->HarmAmp_Lo[c][h], &g->HarmAmp_Hi[c][h], &g->Harm_Amp[c][h]};
}

// ---------------------------------------------------------------- writer

// The harmonic rows of an "AWG" set, with Gene_Tot counted. The amplitudes
// span decades: seven digits of the exponent (six decimals wrote a weak
// harmonic as 0); the phases and the filter keep their six decimals.
BOOL WriteAwg(FILE *fp, GADEF *g) {
  BOOL ok = TRUE;
  const TCHAR *heads[2] = {L"# CHN 0 & 1 CHN HARM AMPS:\n", L"# CHN 0 & 1 CHN HARM PHASES:\n"};
  for (int phase = 0; phase < 2; phase++) {
    ok &= TStrFilePrintf(fp, heads[phase]);
    for (int h = 0; h < 5; h++) {
      for (int c = 0; c < 2; c++) {
        GAGENEROW r = HarmRow(g, phase, c, h);
        ok &= TStrFilePrintf(fp, phase ? L"%d %lf %lf %lf\n" : L"%d %.6le %.6le %.6le\n", *r.stat, *r.lo, *r.hi, *r.val);
        if (*r.stat == 1) g->Gene_Tot++;
      }
      ok &= TStrFilePrintf(fp, L"\n");
    }
    ok &= TStrFilePrintf(fp, L"\n");
  }
  ok &= TStrFilePrintf(fp, L"# CHN 0 & 1 CHN FILTER PRMS:\n");
  for (int c = 0; c < 2; c++) {
    ok &= TStrFilePrintf(fp, L"%d %lf %lf %lf\n", g->Filt_Stat[c], g->Filt_Lo[c], g->Filt_Hi[c], g->Filt_Prm[c]);
    if (g->Filt_Stat[c] == 1) g->Gene_Tot++;
  }
  ok &= TStrFilePrintf(fp, L"\n");
  ok &= TStrFilePrintf(fp, kRule);
  return ok;
}

// The forms of a gene row: nine or six digits of the exponent, nine or six
// decimals.
enum GaForm { GA_E9, GA_E6, GA_F9, GA_F6 };

// A gene row: "  ", the status in "%-4d", the low and high bound in columns
// of 18 and the value, in its form, then `end`. A bound that fills its
// column keeps a blank before the next.
BOOL WriteRow(FILE *fp, GADEF *g, const GAGENEROW &r, GaForm form, const TCHAR *end) {
  if (*r.stat == 1) g->Gene_Tot++;
  BOOL ok = FALSE;
  switch (form) {
    case GA_E9: ok = TStrFilePrintf(fp, L"  %-4d%-18.9le%-18.9le%.9le", *r.stat, *r.lo, *r.hi, *r.val); break;
    case GA_E6: ok = TStrFilePrintf(fp, L"  %-4d%-18.6le%-18.6le%.6le", *r.stat, *r.lo, *r.hi, *r.val); break;
    case GA_F9: ok = TStrFilePrintf(fp, L"  %-4d%-18.9lf%-18.9lf%.9lf", *r.stat, *r.lo, *r.hi, *r.val); break;
    case GA_F6: ok = TStrFilePrintf(fp, L"  %-4d%-18.6lf%-18.6lf%.6lf", *r.stat, *r.lo, *r.hi, *r.val); break;
  }
  return ok && TStrFilePrintf(fp, end);
}

// The rotor genes of a "SIM" set, with Gene_Tot counted.
BOOL WriteRotor(FILE *fp, GADEF *g) {
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(g, rows);
  BOOL ok = TRUE;
  for (int s = 0; s < 2; s++) {
    const TCHAR *st = g->St_TStr[s];
    for (int k = 0; k < 15; k++) {
      if (k == 0) ok &= TStrFilePrintf(fp, L"# %ls STATE A, B & C ROTATIONAL (EXC - DELTA) CONSTANTS:\n", st);
      if (k == 3) ok &= TStrFilePrintf(fp, L"# %ls STATE <PX>(B), <PY>(C) & <PZ>(A) (EXC - DELTA) CONSTANTS:\n", st);
      if (k == 6)
        ok &= TStrFilePrintf(fp, L"# %ls STATE <PXPY+PYPX>, <PXPZ+PZPX> & <PYPZ+PZPY> (EXC - DELTA) CONSTANTS:\n", st);
      if (k == 9)
        ok &= TStrFilePrintf(fp, L"# %ls STATE <DK>, <DJK> & <DJ> & <dK> & <dJ> DISTORTION (EXC - DELTA) CONSTANTS:\n", st);
      if (k == 14) ok &= TStrFilePrintf(fp, L"# %ls STATE <PZ**3> (EXC - DELTA) CONSTANT:\n", st);
      ok &= WriteRow(fp, g, rows[15 * s + k], GA_E9, L"\n");
      if (k == 2 || k == 5 || k == 8 || k == 13 || k == 14) ok &= TStrFilePrintf(fp, L"\n");
    }
  }
  ok &= TStrFilePrintf(fp, L"# ORIGIN\n");
  ok &= WriteRow(fp, g, rows[30], GA_E6, L"\n\n");
  ok &= TStrFilePrintf(fp, L"# ORIGIN OFFSET\n  %.12le\n\n\n", g->Origin);
  for (int s = 0; s < 2; s++) {
    ok &= TStrFilePrintf(fp, L"# %ls STATE INERTIAL DEFECT (EXC - DELTA)\n", g->St_TStr[s]);
    ok &= WriteRow(fp, g, rows[31 + s], GA_F9, L"\n\n");
  }
  const TCHAR *euler[3] = {L"\n# %ls STATE PHI EULER ANGLES (UHU-1 CCW+)\n",
                           L"# %ls STATE THETA EULER ANGLES (UHU-1 CCW+)\n",
                           L"# %ls STATE CHI EULER ANGLES (UHU-1 CCW+)\n"};
  for (int s = 0; s < 2; s++)
    for (int a = 0; a < 3; a++) {
      ok &= TStrFilePrintf(fp, euler[a], g->St_TStr[s]);
      ok &= WriteRow(fp, g, rows[33 + 3 * s + a], GA_F9, a == 2 ? L"\n\n\n" : L"\n\n");
    }
  const TCHAR *heads[7] = {L"# ROTATIONAL TEMP1\n",    L"# ROTATIONAL TEMP2\n",   L"# ROTATIONAL TEMP2 WEIGHT\n",
                           L"# A/BC TM ORIENTATION\n", L"# B/C TM ORIENTATION\n", L"# LORENTZIAN LINEWIDTH\n",
                           L"# GAUSSIAN LINEWIDTH\n"};
  // The temperatures and the angles in six decimals; the weight of T2 and
  // the widths, which span decades, in seven digits of the exponent.
  for (int i = 0; i < 7; i++) {
    ok &= TStrFilePrintf(fp, heads[i]);
    ok &= WriteRow(fp, g, rows[39 + i], i == 2 || i >= 5 ? GA_E6 : GA_F6, L"\n\n");
  }
  ok &= TStrFilePrintf(fp, L"# EXPERIMENTAL SLOPE\n");
  ok &= WriteRow(fp, g, rows[46], GA_E6, L"\n\n");
  // The offset of the data and the simulation's scalar span decades (an
  // intensity's 1e-20 beside 1); the frequency scalar stays near 1, where
  // six decimals hold seven digits.
  ok &= TStrFilePrintf(fp, L"# EXPERIMENTAL OFFSET\n");
  ok &= WriteRow(fp, g, rows[47], GA_E6, L"\n\n");
  ok &= TStrFilePrintf(fp, L"# EXPERIMENTAL FRQ SCALAR\n");
  ok &= WriteRow(fp, g, rows[48], GA_F6, L"\n\n");
  ok &= TStrFilePrintf(fp, L"# SIMULATION SCALAR\n");
  ok &= WriteRow(fp, g, rows[49], GA_E6, L"\n");
  ok &= TStrFilePrintf(fp, kRule);
  return ok;
}

BOOL WriteFile(FILE *fp, GADEF *g) {
  BOOL ok = TStrFilePrintf(fp, kRule);
  ok &= TStrFilePrintf(fp, L"#                         GA INPUT FILE : VERSION %ls", g->Version_TStr[g->Version_No]);
  ok &= TStrFilePrintf(fp, L"                         #\n");
  ok &= TStrFilePrintf(fp, kRule);
  ok &= TStrFilePrintf(fp, L"\n");
  ok &= TStrFilePrintf(fp, L"# COMMENT LINE (< 500 CHARACTERS WITH NEW LINE END):\n");
  ok &= TStrFilePrintf(fp, L"  %ls\n", g->Comment_TStr);
  ok &= TStrFilePrintf(fp, L"# BASE OUTPUT FILENAME & EXPERIMENTAL DATA INPUT FILENAME & NEXT INPUT FILENAME\n");
  ok &= TStrFilePrintf(fp, L"  %-18ls %-18ls %ls\n\n", g->BaseOut_TFlnm, g->ExptData_TFlnm, g->NextInput_TFlnm);
  ok &= TStrFilePrintf(fp, L"# NUMBER OF GENERATIONS & POPULATION SIZE & POPULATION REPLACEMENT SIZE\n");
  ok &= TStrFilePrintf(fp, L"  %-18ld%-18ld%ld\n\n", (long)g->Num_Gen, (long)g->Pop_Size, (long)g->Repl_Size);
  ok &= TStrFilePrintf(fp, L"# CROSS OVER PROBABILITY & MUTATION PROBABILITY & RANDOM SEED\n");
  ok &= TStrFilePrintf(fp, L"  %-18.6f%-18.6f%hd\n\n", (double)g->Cross_Prob, (double)g->Mut_Prob, g->Seed);
  ok &= TStrFilePrintf(fp, L"# SCORE FUNCTION & RADIUS OF CORR & SCORE THRESHOLD & WEIGHT\n");
  ok &= TStrFilePrintf(fp, L"  %-18hd%-18ld%-18.6f%.6f\n\n", g->Score_Func_Sel, (long)g->Score_CCRadius,
                       (double)g->Score_Threshold, (double)g->Score_Weight);
  ok &= TStrFilePrintf(fp, L"# J MAX & DK ORDER & ITN CUT\n");
  // The intensity cutoff spans decades: seven digits of the exponent.
  ok &= TStrFilePrintf(fp, L"  %-18ld%-18ld%.6le\n\n", (long)g->J_Max, (long)g->DK_Order, g->Itn_Cut);
  ok &= TStrFilePrintf(fp, L"# NUCLEAR SPIN WTS (EE:EO:OO:OE)\n");
  ok &= TStrFilePrintf(fp, L"  %-18ld%-18ld%-18ld%ld\n\n", (long)g->NSpin_Wt[0], (long)g->NSpin_Wt[1], (long)g->NSpin_Wt[2],
              (long)g->NSpin_Wt[3]);
  ok &= TStrFilePrintf(fp, L"# TM MOMENT SPECIFICATION METHOD (IGNORED) & REFERENCE FRAME\n");
  ok &= TStrFilePrintf(fp, L"  %-18hd%hd\n\n", g->TDM_Method, g->TDM_Frame);
  ok &= TStrFilePrintf(fp, L"# ONE STATE STATUS & B+C/B-C STAT & A REDUCTION STATUS & T2ERG UNITS & NUMBER OF LINEWIDTHS\n");
  ok &= TStrFilePrintf(fp, L"  %-18d%-18d%-18d%-18ls%hd\n\n", g->OneState_Stat, g->BpCBmC_Stat, g->AReduction_Stat,
              g->Erg_Units_TStr, g->LS_NumLWs);
  ok &= TStrFilePrintf(fp,
              L"# APPROX CYCLES BEFORE EXACT CALC UPDATE: 0 | >=1 - ONCE | EVERY NTH CYCLE & RESTORE OLD POP STAT\n");
  ok &= TStrFilePrintf(fp, L"  %-18ld%ld\n\n", (long)g->ECyc_Update, (long)g->RestorePop_Stat);
  g->Gene_Tot = 0;
  ok &= AwgScore() ? WriteAwg(fp, g) : WriteRotor(fp, g);
  return ok;
}

// ---------------------------------------------------------------- reader

// The reader of one file: the open stream, the row last collected and the
// layout being read.
struct Reader {
  FILE *fp;
  GADEF *g;
  TCHAR line[INLINE_SIZE];
  short version;  // index into Version_TStr; 4 for every newer word

  BOOL Older(void) const { return version >= 1 && version <= 3; }  // "v2.0", "v2.1", "v2.2"

  // Collects the next row of arg_no values and scans it; TRUE when all
  // `count` fields were taken.
  BOOL Row(short arg_no, const GAFIELD *fields, int count) {
    InLine(fp, line, arg_no);
    return GaScanRow(line, fields, count) == count;
  }
  // As Row, for a row that must be complete: otherwise "Corrupted Line"
  // shows the row itself.
  BOOL Checked(short arg_no, const GAFIELD *fields, int count) {
    if (Row(arg_no, fields, count)) return TRUE;
    ShellMessage(L"Corrupted Line", L"%ls", line);
    return FALSE;
  }
  // A gene row: status, low, high, value; TRUE when all four were read. A
  // status of 1 counts in Gene_Tot.
  BOOL Gene(short arg_no, const GAGENEROW &r) {
    int stat = 0;
    double lo = 0, hi = 0, val = 0;
    const GAFIELD f[4] = {{'i', &stat, 0}, {'g', &lo, 0}, {'g', &hi, 0}, {'g', &val, 0}};
    InLine(fp, line, arg_no);
    int n = GaScanRow(line, f, 4);
    if (n > 0) *r.stat = stat;
    if (n > 1) *r.lo = lo;
    if (n > 2) *r.hi = hi;
    if (n > 3) *r.val = val;
    if (n > 0 && stat == 1) g->Gene_Tot++;
    return n == 4;
  }
  BOOL CheckedGene(short arg_no, const GAGENEROW &r) {
    if (Gene(arg_no, r)) return TRUE;
    ShellMessage(L"Corrupted Line", L"%ls", line);
    return FALSE;
  }
};

// "SINE": the line after the keyword is passed over, then the sine period,
// the sine amplitude, the phase and the damping rows.
BOOL ReadSine(Reader &r) {
  GADEF *g = r.g;
  wcscpy(g->Func_Name, L"SINE");
  wcscpy(g->NextInput_TFlnm, L"None.gai");
  g->Gene_Tot = 0;
  const GAGENEROW rows[4] = {{&g->Func1_Stat, &g->Func1_Lo, &g->Func1_Hi, &g->Func1},
                             {&g->Func2_Stat, &g->Func2_Lo, &g->Func2_Hi, &g->Func2},
                             {&g->LS_Lor_Stat, &g->LS_Lor_Lo, &g->LS_Lor_Hi, &g->LS_Lor_FWHM},
                             {&g->LS_Gau_Stat, &g->LS_Gau_Lo, &g->LS_Gau_Hi, &g->LS_Gau_FWHM}};
  for (const GAGENEROW &row : rows) r.Gene(-4, row);
  return TRUE;
}

// "1.0": single values in a fixed order, none of them checked but the names,
// which must fit their members.
BOOL ReadVersion10(Reader &r) {
  GADEF *g = r.g;
  if (ShellMessage(L"Question", L"GA INPUT VERSION 1.0 [YES] | ABORT [NO]?") != IDYES) return FALSE;
  const GAFIELD head[] = {
      {'i', &g->Dev_Stat, 0},       {'x', nullptr, 0},           {'s', g->ExptData_TFlnm, 200},
      {'s', g->ScorePrm_TFlnm, 200}, {'s', g->Pop_TFlnm, 200},  {'s', g->Update_TFlnm, 200},
      {'l', &g->Num_Gen, 0},        {'l', &g->Pop_Size, 0},      {'f', &g->Pop_Repl, 0},
  };
  for (const GAFIELD &f : head) {
    InLine(r.fp, r.line, 1);
    if (GaScanRow(r.line, &f, 1) != 1 && f.kind == 's') {
      ShellMessage(L"Corrupted Line", L"%ls", r.line);
      return FALSE;
    }
  }
  g->Repl_Size = (LONG)(g->Pop_Repl * g->Pop_Size);
  const GAFIELD run[] = {{'f', &g->Cross_Prob, 0}, {'f', &g->Mut_Prob, 0}, {'l', &g->Score_CCRadius, 0},
                         {'h', &g->Score_Func_Sel, 0}, {'h', &g->Seed, 0}};
  for (const GAFIELD &f : run) r.Row(1, &f, 1);
  if (g->Score_Func_Sel > 3 || g->Score_Func_Sel < 0) g->Score_Func_Sel = 0;
  g->Gene_Tot = 0;
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(g, rows);
  for (int i = 0; i <= 30; i++) r.Gene(4, rows[i]);
  const GAFIELD origin = {'g', &g->Origin, 0};
  r.Row(1, &origin, 1);
  for (int i = 39; i <= 45; i++) r.Gene(4, rows[i]);
  const GAFIELD tail[3] = {{'h', &g->LS_NumLWs, 0}, {'i', &g->AReduction_Stat, 0}, {'x', nullptr, 0}};
  r.Row(3, tail, 3);
  g->TDM_Method = 0;
  return TRUE;
}

// The harmonic rows of an "AWG" set; the output names follow the base name.
void ReadAwg(Reader &r) {
  GADEF *g = r.g;
  g->Gene_Tot = 0;
  for (int phase = 0; phase < 2; phase++)
    for (int h = 0; h < 5; h++)
      for (int c = 0; c < 2; c++) r.Gene(4, HarmRow(g, phase, c, h));
  for (int c = 0; c < 2; c++) r.Gene(4, {&g->Filt_Stat[c], &g->Filt_Lo[c], &g->Filt_Hi[c], &g->Filt_Prm[c]});
  GaOutputNames(g);
  TStrPrintf(g->Update_TFlnm, 200, L"%ls.upd", g->BaseOut_TFlnm);
  g->RestorePop_Stat = 0;
  wcscpy(g->Selector_TStr, L"UNIFORM");
  for (short i = 0; i < 7 && wcscmp(g->Selector_TList[i], L"EOL") != 0; i++)
    if (wcscmp(g->Selector_TList[i], g->Selector_TStr) == 0) g->Selector_Sel = i;
}

// The rotor genes of a "SIM" set in the current or an older layout.
BOOL ReadRotor(Reader &r) {
  GADEF *g = r.g;
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(g, rows);
  g->Gene_Tot = 0;
  for (int i = 0; i <= 30; i++) r.Gene(-4, rows[i]);
  const GAFIELD origin = {'g', &g->Origin, 0};
  r.Row(-1, &origin, 1);
  if (r.version != 1)
    for (int i = 31; i <= 32; i++) r.Gene(-4, rows[i]);
  for (int i = 33; i <= 38; i++) r.Gene(-4, rows[i]);
  for (int i = 39; i <= 45; i++)
    if (!r.CheckedGene(-4, rows[i])) return FALSE;
  if (!r.Older()) {
    for (int i = 46; i <= 48; i++)
      if (!r.CheckedGene(-4, rows[i])) return FALSE;
    // A file without the simulation-scalar row holds it in the row before.
    if (!r.Gene(-4, rows[49])) {
      g->Sim_Scalar_Stat = g->Expt_FrqScalar_Stat;
      g->Sim_Scalar_Lo = g->Expt_FrqScalar_Lo;
      g->Sim_Scalar_Hi = g->Expt_FrqScalar_Hi;
      g->Sim_Scalar = g->Expt_FrqScalar;
      g->Expt_FrqScalar_Stat = 0;
      g->Expt_FrqScalar_Lo = 0.9;
      g->Expt_FrqScalar_Hi = 1.1;
      g->Expt_FrqScalar = 1.0;
    }
  }
  g->TDM_Method = 0;
  TransMomentConvert(0, g->TDM_Ang, g->TDM_Pc);
  if (g->Score_Func_Sel > 3 || g->Score_Func_Sel < 0) g->Score_Func_Sel = 0;
  return TRUE;
}

// The settings rows of the current and the older layouts; FALSE after
// "Corrupted Line".
BOOL ReadSettings(Reader &r) {
  GADEF *g = r.g;
  InLine(r.fp, r.line, 0);
  TStrSet(g->Comment_TStr, r.line);
  const GAFIELD names[3] = {
      {'s', g->BaseOut_TFlnm, 200}, {'s', g->ExptData_TFlnm, 200}, {'s', g->NextInput_TFlnm, 200}};
  if (!r.Checked(r.Older() ? 2 : 3, names, r.Older() ? 2 : 3)) return FALSE;
  const GAFIELD sizes[3] = {{'l', &g->Num_Gen, 0}, {'l', &g->Pop_Size, 0}, {'l', &g->Repl_Size, 0}};
  if (!r.Checked(3, sizes, 3)) return FALSE;
  const GAFIELD probs[3] = {{'f', &g->Cross_Prob, 0}, {'f', &g->Mut_Prob, 0}, {'h', &g->Seed, 0}};
  if (!r.Checked(3, probs, 3)) return FALSE;
  const GAFIELD score[4] = {{'h', &g->Score_Func_Sel, 0},
                            {'l', &g->Score_CCRadius, 0},
                            {'f', &g->Score_Threshold, 0},
                            {'f', &g->Score_Weight, 0}};
  if (!r.Checked(4, score, 4)) return FALSE;
  const GAFIELD scope[3] = {{'l', &g->J_Max, 0}, {'l', &g->DK_Order, 0}, {'g', &g->Itn_Cut, 0}};
  InLine(r.fp, r.line, 0);
  if (GaScanRow(r.line, scope, 3) == 2) g->Itn_Cut = 0.005;
  const GAFIELD spins[4] = {
      {'l', &g->NSpin_Wt[0], 0}, {'l', &g->NSpin_Wt[1], 0}, {'l', &g->NSpin_Wt[2], 0}, {'l', &g->NSpin_Wt[3], 0}};
  if (!r.Checked(4, spins, 4)) return FALSE;
  const GAFIELD tdm[2] = {{'h', &g->TDM_Method, 0}, {'h', &g->TDM_Frame, 0}};
  if (!r.Checked(2, tdm, 2)) return FALSE;
  if (r.version == 1 || r.version == 2) {
    g->BpCBmC_Stat = 0;
    const GAFIELD state[4] = {{'i', &g->OneState_Stat, 0},
                              {'i', &g->AReduction_Stat, 0},
                              {'s', g->Erg_Units_TStr, 25},
                              {'h', &g->LS_NumLWs, 0}};
    if (!r.Checked(4, state, 4)) return FALSE;
  } else {
    const GAFIELD state[5] = {{'i', &g->OneState_Stat, 0},
                              {'i', &g->BpCBmC_Stat, 0},
                              {'i', &g->AReduction_Stat, 0},
                              {'s', g->Erg_Units_TStr, 25},
                              {'h', &g->LS_NumLWs, 0}};
    if (!r.Checked(5, state, 5)) return FALSE;
  }
  if (r.Older()) {
    float dropped[2];
    const GAFIELD pair[2] = {{'f', &dropped[0], 0}, {'f', &dropped[1], 0}};
    if (!r.Checked(2, pair, 2)) return FALSE;
  }
  const GAFIELD cycles[2] = {{'l', &g->ECyc_Update, 0}, {'i', &g->RestorePop_Stat, 0}};
  InLine(r.fp, r.line, 0);
  if (GaScanRow(r.line, cycles, 2) == 1) g->RestorePop_Stat = 0;
  g->Dev_Stat = g->ECyc_Update == 1 ? 0 : 1;
  return TRUE;
}

// The form and version of a file from its first two lines: FALSE (after
// the message) when a "SIM" file has no version word.
BOOL ReadForm(Reader &r, const TCHAR *in_flnm, BOOL *done) {
  GADEF *g = r.g;
  *done = FALSE;
  TCHAR first[INLINE_SIZE] = L"", second[INLINE_SIZE] = L"";
  PlatformFGetWs(first, INLINE_SIZE, r.fp);
  std::vector<std::wstring> words = GaWords(first);
  std::wstring kind = words.empty() ? L"" : words[0];
  if (kind == L"LINE") {
    wcscpy(g->Func_Name, L"LINE");
    wcscpy(g->NextInput_TFlnm, L"None.gai");
    g->Gene_Tot = 0;
    *done = TRUE;
    return TRUE;
  }
  if (kind == L"SINE") {
    *done = TRUE;
    return ReadSine(r);
  }
  wcscpy(g->Func_Name, L"SIM");
  PlatformFGetWs(second, INLINE_SIZE, r.fp);
  words = GaWords(second);
  if (words.size() < 7) {
    ShellMessage(L"Warning", L"GaReadInputPrm()\n\nGA INPUT FILE [%ls] HAS UNKNOWN VERSION NUMBER [%ls]\n\nABORTING",
                 in_flnm, L"");
    return FALSE;
  }
  r.version = 4;
  for (short v = 0; v < 4; v++)
    if (words[6] == g->Version_TStr[v]) r.version = v;
  rewind(r.fp);
  return TRUE;
}

BOOL ReadFile(Reader &r, const TCHAR *in_flnm) {
  GADEF *g = r.g;
  BOOL done = FALSE;
  if (!ReadForm(r, in_flnm, &done)) return FALSE;
  if (done) return TRUE;
  if (r.version == 0) {
    if (!ReadVersion10(r)) return FALSE;
  } else {
    DebugArea(DEBUG_AREA_GA, L"GA INPUT - NEWEST VERSION\n");
    if (!ReadSettings(r)) return FALSE;
    if (AwgScore()) {
      ReadAwg(r);
      return TRUE;
    }
    if (!ReadRotor(r)) return FALSE;
  }
  GaOutputNames(g);
  g->RestorePop_Stat = 0;
  g->Score_Weight = 0;
  return TRUE;
}

}  // namespace

void GaGeneRows(GADEF *g, GAGENEROW rows[GA_GENE_ROWS]) {
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 15; k++)
      rows[15 * s + k] = {&g->RC_Stat[s][k], &g->RC_Prm_Lo[s][k], &g->RC_Prm_Hi[s][k], &g->RC_Prm[s][k]};
  rows[30] = {&g->RC_Stat[1][15], &g->RC_Prm_Lo[1][15], &g->RC_Prm_Hi[1][15], &g->RC_Prm[1][15]};
  for (int s = 0; s < 2; s++) {
    rows[31 + s] = {&g->DeltaI_Stat[s], &g->DeltaI_Lo[s], &g->DeltaI_Hi[s], &g->DeltaI[s]};
    rows[33 + 3 * s] = {&g->AR_Phi_DC_Stat[s], &g->AR_Phi_DC_Lo[s], &g->AR_Phi_DC_Hi[s], &g->AR_Phi_DC[s]};
    rows[34 + 3 * s] = {&g->AR_The_DC_Stat[s], &g->AR_The_DC_Lo[s], &g->AR_The_DC_Hi[s], &g->AR_The_DC[s]};
    rows[35 + 3 * s] = {&g->AR_Chi_DC_Stat[s], &g->AR_Chi_DC_Lo[s], &g->AR_Chi_DC_Hi[s], &g->AR_Chi_DC[s]};
  }
  rows[39] = {&g->RTemp_Stat[0], &g->RTemp_Lo[0], &g->RTemp_Hi[0], &g->RTemp[0]};
  rows[40] = {&g->RTemp_Stat[1], &g->RTemp_Lo[1], &g->RTemp_Hi[1], &g->RTemp[1]};
  rows[41] = {&g->RTemp_Wt_Stat, &g->RTemp_Wt_Lo, &g->RTemp_Wt_Hi, &g->RTemp_Wt};
  rows[42] = {&g->TDM_Ang_Stat[1], &g->TDM_Ang_Lo[1], &g->TDM_Ang_Hi[1], &g->TDM_Ang[1]};
  rows[43] = {&g->TDM_Ang_Stat[2], &g->TDM_Ang_Lo[2], &g->TDM_Ang_Hi[2], &g->TDM_Ang[2]};
  rows[44] = {&g->LS_Lor_Stat, &g->LS_Lor_Lo, &g->LS_Lor_Hi, &g->LS_Lor_FWHM};
  rows[45] = {&g->LS_Gau_Stat, &g->LS_Gau_Lo, &g->LS_Gau_Hi, &g->LS_Gau_FWHM};
  rows[46] = {&g->Expt_Slope_Stat, &g->Expt_Slope_Lo, &g->Expt_Slope_Hi, &g->Expt_Slope};
  rows[47] = {&g->Expt_OffSet_Stat, &g->Expt_OffSet_Lo, &g->Expt_OffSet_Hi, &g->Expt_OffSet};
  rows[48] = {&g->Expt_FrqScalar_Stat, &g->Expt_FrqScalar_Lo, &g->Expt_FrqScalar_Hi, &g->Expt_FrqScalar};
  rows[49] = {&g->Sim_Scalar_Stat, &g->Sim_Scalar_Lo, &g->Sim_Scalar_Hi, &g->Sim_Scalar};
}

void GaOutputNames(GADEF *gapt) {
  TStrPrintf(gapt->ScorePrm_TFlnm, 200, L"%ls.gao", gapt->BaseOut_TFlnm);
  TStrPrintf(gapt->Pop_TFlnm, 200, L"%ls.gap", gapt->BaseOut_TFlnm);
  if (!PlatformFileExists(gapt->Pop_TFlnm)) TStrPrintf(gapt->Pop_TFlnm, 200, L"%ls.gaq", gapt->BaseOut_TFlnm);
}

BOOL GaWriteInputPrm(GADEF *gapt, const TCHAR *out_flnm) {
  DebugArea(DEBUG_AREA_GA, L"ENTER GaWriteInputPrm()\n");
  PLATFORMREPLACE out;
  BOOL ok = out_flnm != nullptr && out_flnm[0] != 0 && PlatformReplaceOpen(&out, out_flnm, L"__vxga", L"wt");
  if (ok) {
    if (WriteFile(out.fp, gapt))
      ok = PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS);
    else {
      PlatformReplaceAbandon(&out);
      ok = FALSE;
    }
  }
  DebugArea(DEBUG_AREA_GA, L"EXIT GaWriteInputPrm()\n");
  return ok;
}

BOOL GaWriteSet0(TCHAR *out_flnm) {
  if (GaWriteInputPrm(&Ga[0], out_flnm)) return TRUE;
  ShellMessage(L"Warning", L"FAILED TO WRITE GA INPUT FILE [%ls]\n\nABORTING", out_flnm ? out_flnm : L"");
  return FALSE;
}

BOOL GaReadInputPrm(GADEF *gapt, const TCHAR *in_flnm) {
  DebugArea(DEBUG_AREA_GA, L"ENTER GaReadInputPrm()\n");
  BOOL ok;
  // A file that is there but no regular file, or that changed while it was
  // read, is named with the cause; the set stays as it was.
  if (GaExtIs(in_flnm, L".ini", L".INI")) {
    std::wstring why;
    ok = GaReadInputPrmZandel(gapt, in_flnm, &why);
    if (!ok && why.empty())
      ShellMessage(L"Warning", L"GaReadInputPrm()\n\nFAILED TO OPEN INPUT FILE (ZANDEL) [%ls] FOR READING\n\nABORTING",
                   gapt->Input_TFlnm);
    else if (!ok)
      ShellMessage(L"Warning", L"GaReadInputPrm()\n\nGA INPUT FILE (ZANDEL) [%ls] %ls\n\nABORTING", in_flnm, why.c_str());
  } else {
    WholeInput in;
    Reader r{};
    r.fp = in.Open(in_flnm) ? in.Stream() : nullptr;
    r.g = gapt;
    ok = FALSE;
    if (r.fp != nullptr) {
      ok = ReadFile(r, in_flnm);
      fclose(r.fp);
    } else if (!in.Missing()) {
      ShellMessage(L"Warning", L"GaReadInputPrm()\n\nGA INPUT FILE [%ls] %ls\n\nABORTING", in_flnm, in.Why());
    }
  }
  DebugArea(DEBUG_AREA_GA, L"EXIT GaReadInputPrm()\n");
  return ok;
}
