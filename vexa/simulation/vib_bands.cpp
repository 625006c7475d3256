// Vibrational hot bands of anharmonic modes.
//
// Level v of a mode: E_v = w (v + 1/2)(1 - x (v + 1/2)) - Z, Z the zero-point
// energy, so E_v - E_0 = w v - w x v (v + 1); member v -> v+1 at
// w (1 - 2 x (v + 1)). Member intensities are population differences times
// the transition moment squared relative to 0 -> 1: f + 1 for the harmonic
// oscillator, the closed form of the Morse oscillator of k = 1/x otherwise.
//
// Beyond the published form: the Morse factor has poles (k = 3, k = 2f + 2,
// k = f + 1), all where the Morse oscillator of k has no bound level f + 1
// (bound levels need k > 2v + 1); the members from the first such f on get
// no intensity, and the level count stays for the combination populations. The combination populations look
// their Boltzmann factors up in the reference table only inside it (a cut
// raised after the table was built, or a missing table, takes the exact
// exponential). The per-line arrays follow the set's line count: a set that
// has grown since the model was switched on gets rows for its new lines, and
// release frees the rows that were made, whatever count the caller gives.
#include "vexa/simulation/vib_bands.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/vib.h"
#include "vexa/core/text.h"

namespace {

constexpr short kAreaVib = 130;
constexpr double kKb = 0.695038770005;  // cm-1 per K
constexpr LONG kTraceLines = 4;         // lines and levels computed in trace mode
constexpr LONG kTraceQN = 200;

// Rows the per-line arrays of each set were made with.
LONG vib_rows[SIM_SETS];
// Index scale of each set's reference table at its build (the global
// Vib_Erg_KTCombMult holds that of the last table built, of any set).
double popref_mult[SIM_SETS];

bool Tracing() { return Debug.Local == kAreaVib; }

void Trace(const TCHAR *fmt, ...) {
  if (!Tracing()) return;
  TCHAR text[1024];
  va_list ap;
  va_start(ap, fmt);
  TStrVPrintf(text, 1024, fmt, ap);
  va_end(ap);
  DebugWrite(text);
}

double Omega(short s, LONG ln) { return Sim.FI_Sim_Erg[s][ln] + Sim.FI_Shift_New[s] + Sim.FI_Truncate[s]; }

double Anharm(short s, LONG ln) { return Sim.FI_Exp_Erg[s] ? Sim.FI_Exp_Erg[s][ln] : 0.0; }

void FreeRows(short s) {
  const LONG n = vib_rows[s];
  LFree1Dim(&Vib.Seq_Lns[s]);
  DFree2Dim(&Vib.We[s], n);
  DFree2Dim(&Vib.Itn[s], n);
  DFree2Dim(&Vib.Erg[s], n);
  DFree2Dim(&Vib.Pop[s], n);
  DFree1Dim(&Vib.PartFun[s]);
  vib_rows[s] = 0;
}

// Grows (or makes) the per-line arrays of set s to n rows, new rows cleared.
BOOL ResizeRows(short s, LONG n) {
  const LONG old = (Vib.Seq_Lns[s] && Vib.We[s] && Vib.Itn[s] && Vib.Erg[s] && Vib.Pop[s] && Vib.PartFun[s])
                       ? vib_rows[s]
                       : 0;
  if (old == 0 && vib_rows[s] > 0) FreeRows(s);
  if (LReAlloc1Dim(&Vib.Seq_Lns[s], n) != 1 || DReAlloc1Dim(&Vib.PartFun[s], n) != 1 ||
      DReAlloc2Dim(&Vib.We[s], old, n, VIB_LEVELS) != 1 || DReAlloc2Dim(&Vib.Itn[s], old, n, VIB_LEVELS) != 1 ||
      DReAlloc2Dim(&Vib.Erg[s], old, n, VIB_LEVELS) != 1 || DReAlloc2Dim(&Vib.Pop[s], old, n, VIB_LEVELS) != 1) {
    ShellMessage(L"Error", L"VibAllocFree()/Seq_Lns/We/Itn/Erg/PartFun - CORE ALLOCATION ERROR!");
    return FALSE;
  }
  for (LONG ln = old; ln < n; ln++) {
    Vib.Seq_Lns[s][ln] = 0;
    Vib.PartFun[s][ln] = 0.0;
    for (int v = 0; v < VIB_LEVELS; v++) Vib.We[s][ln][v] = Vib.Itn[s][ln][v] = Vib.Erg[s][ln][v] = Vib.Pop[s][ln][v] = 0.0;
  }
  vib_rows[s] = n;
  return TRUE;
}

void SetKT(short s) {
  Vib_KT = kKb * Vib.Temp[s];
  Vib_Erg_KTCut = Vib.Erg_KTCut[s] * Vib_KT;
  Vib_Erg_KTCombCut = 2.0 * Vib_Erg_KTCut;
}

// Transition moment squared of member f relative to 0 -> 1; FALSE when the
// Morse oscillator of k > 0 has no bound level f + 1 (k <= 2f + 3), which
// holds at every pole of the closed form.
BOOL MomentSq(short s, LONG f, double k, double *m) {
  if (!Vib.ElecAnharm_Stat[s]) {
    *m = (double)(f + 1);
    return TRUE;
  }
  if (k > 0.0 && k <= 2.0 * f + 3.0) return FALSE;
  const double den = (k - 2.0 * f - 2.0) * (k - 2.0 * f - 2.0) * (k - 3.0) * (k - f - 1.0);
  if (den == 0.0) return FALSE;
  *m = (f + 1) * (k - 2.0) * (k - 2.0) * (k - 2.0 * f - 1.0) * (k - 2.0 * f - 3.0) / den;
  return std::isfinite(*m);
}

// Boltzmann factor of the combination energy e: from the reference table
// while the index lies inside it.
double CombFactor(short s, double e, const double *pop_ref) {
  if (!Lsf.TDM_Active_Stat[s] && pop_ref != nullptr) {
    const double x = e * popref_mult[s];
    if (x >= 0.0 && x < (double)VIB_POPREF_SZ) return pop_ref[(LONG)x];
  }
  return std::exp(-e / Vib_KT);
}

// Excitation of each line in the combination being summed (trace only).
thread_local LONG trace_qn[kTraceQN];

void TraceCombination(short s, LONG ln_beg, LONG ln, LONG c) {
  if (!Tracing() || ln >= kTraceQN) return;
  trace_qn[ln] = c;
  TCHAR qn[kTraceQN * 4 + 1] = L"";
  size_t pos = 0;
  for (LONG j = Vib.Idx_Beg[s]; j <= Vib.Idx_End[s] && j < kTraceQN && pos + 4 < sizeof qn / sizeof qn[0]; j++)
  {
    TStrPrintf(qn + pos, 5, L"%2ld", (long)trace_qn[j]);  // a wider number is cut, ended
    pos += wcslen(qn + pos);
  }
  Trace(L"LOOP LEVEL: LN_BEG=%ld V_QN[%2ld]=%2ld QN=%ls\n", (long)ln_beg, (long)ln, (long)c, qn);
}

// Populations, moments and intensities of line ln (steps C.6).
BOOL LineIntensities(short s, LONG ln) {
  const LONG n = Vib.Seq_Lns[s][ln];
  double *pop = Vib.Pop[s][ln];
  if (Vib.PopUpdate_Stat[s]) {
    ShellStatus(2, L"VIB CALC RUNNING: LINE=[%ld]", (long)ln);
    const bool direct = Vib_PartCalc_Stat && Vib.Comb_Stat[s] && ln == Vib_PartCalc_Ln;
    for (LONG f = 0; f <= n; f++) {
      pop[f] = std::exp(-Vib.Erg[s][ln][f] / Vib_KT);
      if (direct) Vib.PartFun_A[s] += pop[f];
      Trace(L"  FUND SIM_CT=%ld V_CT=%ld ERG=%lf POP=%lf\n", (long)ln, (long)f, Vib.Erg[s][ln][f], pop[f]);
    }
    if (Vib.Comb_Stat[s])
      VibAnharmCombCalc(s, Vib.Idx_Beg[s], ln, Vib.Seq_Lns[s], 0.0, Vib.Erg[s], pop, &Vib.PartFun_A[s],
                        Vib.PopRef[s]);
  }
  const double x = Anharm(s, ln);
  const double k = x != 0.0 ? 1.0 / x : 1000.0;
  // The common factor 1/frequency of the line cancels in the normalisation.
  const double frq = Sim.FI_Sim_Erg[s][ln] != 0.0 ? Sim.FI_Sim_Erg[s][ln] : 1.0;
  double *itn = Vib.Itn[s][ln];
  double sum = 0.0;
  bool bound = true;
  for (LONG f = 0; f < n; f++) {
    double m = 0.0;
    bound = bound && MomentSq(s, f, k, &m);
    const double del = pop[f] - pop[f + 1];
    Trace(L"     V_CT=%ld POP_DEL=%lf\n", (long)f, del);
    itn[f] = bound ? del * (Vib.We[s][ln][f] / frq) * m : 0.0;
    sum += itn[f];
  }
  if (sum == 0.0 || !std::isfinite(sum)) {
    ShellMessage(L"Warning", L"VIBRATIONAL INTENSITY SUM ZERO FOR LINE [%ld]!\n\nABORTING", (long)ln);
    return FALSE;
  }
  for (LONG f = 0; f < n; f++) {
    itn[f] /= sum;
    Trace(L"     V_CT=%ld ITN=%lf\n", (long)f, itn[f]);
  }
  Trace(L"SET=%hd SIM_CT=%ld WE=%lf XE=%lf SEQ_LNS=%ld\n", s, (long)ln, Omega(s, ln), x, (long)n);
  return TRUE;
}

}  // namespace

BOOL VibAnharmCombPartCalc(short set) {
  const short s = set;
  Trace(L"ENTER VibAnharmCombPartCalc()\n");
  if (DAlloc1Dim(&Vib.PopRef[s], VIB_POPREF_SZ) != 1) {
    ShellMessage(L"Error", L"VibAnharmCombPartCalc()/PopRef - CORE ALLOCATION ERROR!");
    return FALSE;
  }
  SetKT(s);
  Vib_Erg_KTCombMult = (double)VIB_POPREF_SZ / Vib_Erg_KTCombCut;
  popref_mult[s] = Vib_Erg_KTCombMult;
  const double e = Vib.Temp[s] != 0.0 ? 1.0 / (Vib_KT * Vib_Erg_KTCombMult) : 0.01;
  double acc = 0.0;
  for (LONG i = 0; i < VIB_POPREF_SZ; i++) {
    Vib.PopRef[s][i] = std::exp(-acc);
    acc += e;
  }
  ShellStatus(3, L"[%hd] VIB POP REF CALC'ED [%ld]", s, (long)VIB_POPREF_SZ);
  Trace(L"EXIT VibAnharmCombPartCalc()\n");
  return TRUE;
}

BOOL VibAllocFree(short set, BOOL alloc_stat, LONG sim_lns) {
  const short s = set;
  if (!alloc_stat) {
    FreeRows(s);
    return TRUE;
  }
  FreeRows(s);
  if (sim_lns < 0 || !ResizeRows(s, sim_lns)) {
    if (sim_lns < 0) ShellMessage(L"Error", L"VibAllocFree()/Seq_Lns/We/Itn/Erg/PartFun - CORE ALLOCATION ERROR!");
    FreeRows(s);
    return FALSE;
  }
  VibAnharmCombPartCalc(s);
  return TRUE;
}

BOOL VibAnharmErgs(short set) {
  const short s = set;
  Trace(L"ENTER VibAnharmErgs()\n");
  if (Vib_PartCalc_Stat) Vib.PartFun_A[s] = Vib.PartFun_E[s] = 1.0;
  const LONG top = Tracing() ? kTraceLines - 1 : VIB_LEVELS - 1;
  for (LONG ln = Vib.Idx_Beg[s]; ln <= Vib.Idx_End[s]; ln++) {
    const double w = Omega(s, ln), x = Anharm(s, ln);
    if (w == 0.0) {
      ShellMessage(L"Error", L"We ZERO FOR LINE [%ld]!\n\nABORTING", (long)ln);
      return FALSE;
    }
    const double zpe = w / 2.0 * (1.0 - x / 2.0);
    if (zpe < 0.0) {
      ShellMessage(L"Warning", L"VIBRATIONAL ZPE ENERGY <= ZERO FOR LINE [%ld]!\n\nABORTING", (long)ln);
      return FALSE;
    }
    double *erg = Vib.Erg[s][ln], *we = Vib.We[s][ln];
    double &part = Vib.PartFun[s][ln];
    part = 0.0;
    double p_max = 0.0;
    for (LONG v = 0; v <= top; v++) {
      const double h = v + 0.5;
      erg[v] = w * h * (1.0 - x * h) - zpe;
      if (erg[v] < -0.00001) {
        ShellMessage(L"Warning", L"VibAnharmErgs()\n\nVIB ENERGY <= ZERO FOR LINE [%ld]!\n\nABORTING", (long)ln);
        return FALSE;
      }
      we[v] = w * (1.0 - 2.0 * x * (v + 1));
      Vib.Seq_Lns[s][ln] = v;
      const double p = std::exp(-erg[v] / Vib_KT);
      part += p;
      if (p > p_max) p_max = p;
      if (erg[v] > Vib_Erg_KTCut || p < p_max / 1000.0) break;
    }
    if (Vib_PartCalc_Stat) {
      Vib.PartFun_A[s] *= 1.0 / (1.0 - std::exp(-w / Vib_KT));
      Vib.PartFun_E[s] *= part;
    }
  }
  Trace(L"EXIT VibAnharmErgs()\n");
  return TRUE;
}

BOOL VibAnharmCombCalc(short set, LONG ln_beg, LONG ln_fund, LONG *seq_lns, double Erg_Ofs, double **Erg,
                       double *Pop_Fund, double *Pop_Tot, double *Pop_Ref) {
  const short s = set;
  const bool total = Vib_PartCalc_Stat && ln_fund == Vib_PartCalc_Ln;
  for (LONG ln = ln_beg; ln <= Vib.Idx_End[s]; ln++) {
    if (ln == ln_fund) continue;
    for (LONG c = 1; c <= seq_lns[ln]; c++) {
      const double e = Erg_Ofs + Erg[ln][c];
      if (e >= Vib_Erg_KTCombCut) break;
      if (ln_fund == 0) TraceCombination(s, ln_beg, ln, c);
      for (LONG f = 0; f <= seq_lns[ln_fund]; f++) {
        const double en = e + Erg[ln_fund][f];
        if (en >= Vib_Erg_KTCombCut) break;
        const double p = CombFactor(s, en, Pop_Ref);
        Pop_Fund[f] += p;
        if (total) *Pop_Tot += p;
      }
      if (ln < Vib.Idx_End[s])
        VibAnharmCombCalc(s, ln + 1, ln_fund, seq_lns, e, Erg, Pop_Fund, Pop_Tot, Pop_Ref);
    }
    if (ln_fund == 0 && Tracing() && ln < kTraceQN) trace_qn[ln] = 0;
  }
  return TRUE;
}

BOOL VibAnharmCalc(short set) {
  const short s = set;
  Trace(L"ENTER VibAnharmCalc()\n");
  const LONG lines = Sim.FI_Lines[s];
  LONG beg = Sim.FI_Idx_Beg[s], end = Sim.FI_Idx_End[s];
  if (Tracing() && end > kTraceLines - 1) end = kTraceLines - 1;
  if (beg < 0 || end < beg || end >= lines || Sim.FI_Sim_Erg[s] == nullptr) {
    ShellMessage(L"Warning", L"VibAnharmCalc()\n\nLINES [%ld] TO [%ld] OUTSIDE THE SET'S [%ld] LINES\n\nABORTING",
                 (long)beg, (long)end, (long)lines);
    return FALSE;
  }
  if (lines > vib_rows[s] || Vib.Seq_Lns[s] == nullptr) {
    if (!ResizeRows(s, lines)) return FALSE;
  }
  Vib.Idx_Beg[s] = beg;
  Vib.Idx_End[s] = end;
  Vib_PartCalc_Stat = beg == 0 && end == lines - 1;
  Trace(L"VibAnharmCalc() - FI_IDX_BEG=%ld FI_IDX_END=%ld\n", (long)beg, (long)end);
  if (Vib.Temp[s] == 0.0) {
    ShellMessage(L"Error", L"VIBRATIONAL TEMPERATURE ZERO!\n\nABORTING");
    return FALSE;
  }
  SetKT(s);
  if (!VibAnharmErgs(s)) return FALSE;
  if (Vib_PartCalc_Stat && Vib.Comb_Stat[s] && Vib.PopUpdate_Stat[s]) Vib.PartFun_A[s] = 0.0;
  for (LONG ln = beg; ln <= end; ln++)
    if (!LineIntensities(s, ln)) return FALSE;
  Trace(L"EXIT VibAnharmCalc()\n");
  return TRUE;
}
