// Threefold internal-rotation barrier (see w36_barrier.h).
#include "vexa/rotor/w36_barrier.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/records/constants.h"
#include "vexa/records/debug.h"
#include "vexa/records/w36.h"
#include "vexa/records/w36f.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/w36_kernel.h"
#include "vexa/simfiles/sim_devrun.h"

namespace {

// Bounds of the reduced-barrier search and of the refinement cycles: the
// search ends in well under a thousand kernel calls for any reachable target,
// the cycles in a handful.
constexpr int kMaxSearchSteps = 5000;
// This bounds the outer refinement loop of W36Barrier. The count is checked only while a cycle has
// not yet converged.
constexpr int kMaxCycles = 200;

// Integer part of |x| x 1e8 + 0.5, in 64 bits.
long long Round8(double x) { return (long long)(std::fabs(x) * 1e8 + 0.5); }
// Integer part (toward zero) of x x 1e8 / 2 + 0.5, in 64 bits.
long long Half8(double x) { return (long long)(x * 1e8 / 2.0 + 0.5); }

// Values are checked for NaN and infinity before they are used as divisors or written to the
// records.
bool Finite(double x) { return std::isfinite(x); }

// Function-trace lines while tracing is on.
struct TraceScope {
  const TCHAR *name;
  // Entry is traced with flag 0 here and exit with flag 1 in the destructor, so every early return
  // of a traced function also logs its exit.
  explicit TraceScope(const TCHAR *n) : name(n) {
    if (Debug.Func_Stat == 1) DebugPrint(1, name, 0);
  }
  ~TraceScope() {
    if (Debug.Func_Stat == 1) DebugPrint(1, name, 1);
  }
};

// The label is followed by three values, the first two left-justified in 15 columns.
void Row3(FILE *fp, const char *label, const double *v) {
  FilePrintf(fp, "%s=%-15lf%-15lf%lf\n", label, v[0], v[1], v[2]);
}
void Row3(FILE *fp, const char *label, double a, double b, double c) {
  FilePrintf(fp, "%s=%-15lf%-15lf%lf\n", label, a, b, c);
}
void Row2(FILE *fp, const char *label, double a, double b) { FilePrintf(fp, "%s=%-15lf%lf\n", label, a, b); }

// The rows that the final block of the barrier and of the back computation share.
struct BarrierRows {
  // f_rr, f_rc and v3 are held in the internal unit (cm-1 times W36_MHZ_PER_CM) and divided back
  // when printed. Each pointer names three values in A, B, C order.
  double s3, s6, w1_test, w1, wa2, we2, f_rr, f_rc, r;
  const double *roe, *sign, *lam, *rr;
  double v3;
};

// with_weights adds a row of zero weights, which only W36Barrier's block asks for. The angle row
// is acos of each lambda in degrees.
void FinalRows(FILE *fp, const BarrierRows &b, bool with_weights) {
  Row2(fp, "S3:S6                 ", b.s3, b.s6);
  Row2(fp, "W(1):W_E(1)           ", b.w1_test, b.w1);
  Row2(fp, "W_A(2):W_E(2)         ", b.wa2, b.we2);
  if (with_weights) Row3(fp, "Wts A:B:C             ", 0.0, 0.0, 0.0);
  Row3(fp, "F_RR:F_RC:r           ", b.f_rr / W36_MHZ_PER_CM, b.f_rc / W36_MHZ_PER_CM, b.r);
  Row3(fp, "ROE    A:B:C          ", b.roe);
  Row3(fp, "SIGN A:B:C            ", b.sign);
  Row3(fp, "LAMBDA A:B:C          ", b.lam);
  Row3(fp, "ANGLES A:B:C          ", std::acos(b.lam[0]) / DEG2RAD, std::acos(b.lam[1]) / DEG2RAD,
       std::acos(b.lam[2]) / DEG2RAD);
  Row3(fp, "RR     A:B:C          ", b.rr);
  FilePrintf(fp, "V3                    =%lf\n", b.v3 / W36_MHZ_PER_CM);
}

// Up to two doubles are formatted into the warning, and FALSE is returned so callers can `return
// Refuse(...)` directly.
BOOL Refuse(const TCHAR *fmt, double a = 0.0, double b = 0.0) {
  ShellMessage(L"Warning", fmt, a, b);
  return FALSE;
}

} // namespace

// f is chosen only when abc[f] is strictly the largest, and the other two follow in descending
// order. For example, {3000, 1000, 2000} gives f = 0, lo = 1 and hi = 2, and since 1000 < 2000 the
// order is {0, 2, 1}. On a tie for the largest, order is left untouched.
void W36AbcOrder(const double *abc, short *order) {
  for (short f = 0; f < 3; f++) {
    short o1 = (short)((f + 1) % 3), o2 = (short)((f + 2) % 3);
    if (!(abc[f] > abc[o1] && abc[f] > abc[o2])) continue;
    short lo = o1 < o2 ? o1 : o2, hi = o1 < o2 ? o2 : o1;
    order[0] = f;
    if (abc[lo] > abc[hi]) {
      order[1] = lo;
      order[2] = hi;
    } else {
      order[1] = hi;
      order[2] = lo;
    }
    return;
  }
}

BOOL W36Barrier(short rot, short st, FILE *out_fp, double *Lambda, const double *Sign, double *RR_RC,
                const double *AL_RC, const double *EL_RC, double *V3, double *F_RR, const double * /*AL_SD*/,
                const double * /*EL_SD*/) {
  TraceScope trace(L"W36Barrier()");
  // Both F values enter in the internal unit. A zero or non-finite F is refused before any record
  // or output is changed.
  double F_rr = W36F.F_RR_Prm[rot][st][9] * W36_MHZ_PER_CM;
  double F_rc = W36F.F_RC_Prm[rot][st] * W36_MHZ_PER_CM;
  const double v6 = W36F.V6_Prm[rot][st] * W36_MHZ_PER_CM;
  if (!Finite(F_rr) || F_rr == 0.0 || !Finite(F_rc) || F_rc == 0.0 || !Finite(v6))
    return Refuse(L"W36Barrier() - F_RR=[%lf] F=[%lf] CM-1\n\nF MUST BE A NON-ZERO NUMBER\n\nNOTHING CHANGED",
                  W36F.F_RR_Prm[rot][st][9], W36F.F_RC_Prm[rot][st]);
  double lam[3] = {0, 0, 0}, roe[3] = {0, 0, 0};
  double W_E1_Test = 0, W_E1 = 0, W_F_Test = 0, W_A2 = 0, W_E2 = 0, pp[3] = {0, 0, 0};
  // s3 starts the search at 10 and is not reset in later cycles, so each cycle starts from the
  // previous reduced barrier.
  double s3 = 10.0, s6 = 0.0, r_factor = 1.0;
  short cyc = 0;
  bool cyc_test = false;
  do {
    if (out_fp) {
      FilePrintf(out_fp, "CYC=%hd ", cyc);
      fflush(out_fp);
    }
    const double A = RR_RC[0], B = RR_RC[1], C = RR_RC[2];
    const double PX = EL_RC[3], PY = EL_RC[4], PZ = EL_RC[5];
    // Denom is the length of (PZ·B·C, PX·A·C, PY·A·B). With signs of ±1, the lambdas then form a
    // unit vector, and axes whose linear term is zero keep lambda 0.
    const double Denom = std::sqrt((PZ * B * C) * (PZ * B * C) + (PX * A * C) * (PX * A * C) + (PY * A * B) * (PY * A * B));
    if (!Finite(Denom) || Denom == 0.0)
      return Refuse(L"W36Barrier() - LINEAR TERMS OR ROTATIONAL CONSTANTS ZERO OR NOT NUMBERS\n\nNOTHING CHANGED");
    if (PX != 0.0) {
      lam[1] = Sign[1] * PX * A * C / Denom;
      roe[1] = lam[1] * B / F_rr;
      W_E1_Test = -std::fabs(PX / (F_rc * roe[1]));
      if (out_fp) FilePrintf(out_fp, "\nW1[B]=%lf Lam[B]=%lf\n", W_E1_Test, lam[1]);
    }
    if (PY != 0.0) {
      lam[2] = Sign[2] * PY * A * B / Denom;
      roe[2] = lam[2] * C / F_rr;
      W_E1_Test = -std::fabs(PY / (F_rc * roe[2]));
      if (out_fp) FilePrintf(out_fp, "W1[C]=%lf Lam[C]=%lf\n", W_E1_Test, lam[2]);
    }
    if (PZ != 0.0) {
      lam[0] = Sign[0] * PZ * B * C / Denom;
      roe[0] = lam[0] * A / F_rr;
      // Each non-zero linear term overwrites W_E1_Test, so with several of them the target comes
      // from the last set, in the order B, C, A.
      W_E1_Test = -std::fabs(PZ / (F_rc * roe[0]));
      if (out_fp) FilePrintf(out_fp, "W1[A]=%lf Lam[A]=%lf\n", W_E1_Test, lam[0]);
    }
    // The kernel's |W(1)| falls from 2 (free rotor) towards 0 as the barrier
    // grows: a target outside that range has no barrier.
    if (!Finite(W_E1_Test) || std::fabs(W_E1_Test) >= 2.0)
      return Refuse(L"W36Barrier() - W(1)=[%lf] OUT OF REACH\n\n|W(1)| MUST BE BELOW 2 (FREE ROTOR)\n\nNOTHING CHANGED",
                    W_E1_Test);
    if (cyc == 0) s3 = 10.0;
    // The step starts at 1. s3_old and s3_old2 hold the last two values tried, for the narrowing
    // test below.
    double s_adjust = 1.0, s3_old = 0.0, s3_old2 = 0.0;
    cyc_test = false;
    int steps = 0;
    // The kernel and the target values are compared by absolute value at a grain of 1e-8. W_E1
    // starts at 0, so the first cycle searches unless the target also rounds to 0.
    while (Round8(W_E1_Test) != Round8(W_E1)) {
      // The search gives up after 5000 steps, or when the step falls below the relative precision
      // of s3.
      if (++steps > kMaxSearchSteps || s_adjust < 1e-14 * (1.0 + std::fabs(s3)))
        return Refuse(L"W36Barrier() - SEARCH FOR THE REDUCED BARRIER DID NOT CONVERGE (S3=[%lf])\n\nNOTHING CHANGED", s3);
      if (out_fp)
        FilePrintf(out_fp, "s3=[%.8lf] W_E1=[%.8lf] W_E1_TEST=[%.8lf] [%lld]=[%lld]\n", s3, W_E1, W_E1_Test,
                Round8(W_E1_Test), Round8(W_E1));
      // A target |W(1)| above the current one calls for a lower barrier, and one below it calls
      // for a higher barrier.
      if (std::fabs(W_E1_Test) > std::fabs(W_E1)) s3 -= s_adjust;
      else s3 += s_adjust;
      s6 = v6 / 2.25 / F_rc;
      // Only a return of 1 from w36_ counts as success. It fills W(1), W_A(2), W_E(2) and pp for
      // the trial s3.
      if (w36_(&s3, &s6, &W_E1, &W_A2, &W_E2, &pp[0], &pp[1], &pp[2], nullptr) != 1)
        return Refuse(L"W36Barrier() - TORSIONAL LEVELS DID NOT CONVERGE (S3=[%lf])\n\nNOTHING CHANGED", s3);
      // Back at the value of two steps before: the target lies between, so
      // the search goes on with a tenth of the step.
      if (std::fabs(s3 - s3_old2) < 0.5 * s_adjust) s_adjust /= 10.0;
      s3_old2 = s3_old;
      s3_old = s3;
      // This marks that the search moved s3 in this cycle.
      cyc_test = true;
    }
    // The cycles have converged when the target equals the previous cycle's to within 0.5e-8, or
    // when the search made no step. Otherwise the target is remembered and another cycle runs.
    if (Half8(W_E1_Test) == Half8(W_F_Test)) cyc_test = false;
    else W_F_Test = W_E1_Test;
    if (out_fp) {
      FilePrintf(out_fp, "W_E1 [%.8lf] W_E1_TEST [%.8lf] [%lld]=[%lld]\n", W_E1, W_E1_Test,
              (long long)(W_E1_Test * 1e8 + 0.5), (long long)(W_E1 * 1e8 + 0.5));
      fflush(out_fp);
      if (!cyc_test) fprintf(out_fp, "CONVERGED\n");
    }
    r_factor = 1.0 - (roe[0] * lam[0] + roe[1] * lam[1] + roe[2] * lam[2]);
    if (!Finite(r_factor) || r_factor == 0.0)
      return Refuse(L"W36Barrier() - REDUCING FACTOR r=[%lf] ZERO OR NOT A NUMBER\n\nNOTHING CHANGED", r_factor);
    // The new F_rc changes the next cycle's target, since W_E1_Test is |P/(F_rc·roe)|.
    F_rc = F_rr / r_factor;
    *F_RR = F_rr;
    if (out_fp) {
      fprintf(out_fp, "F RIGID ROTOR CONSTANTS\n");
      FilePrintf(out_fp, "F_RR F_RC r           =%-15lf%-15lf%lf\n\n", F_rr / W36_MHZ_PER_CM, F_rc / W36_MHZ_PER_CM,
              r_factor);
      fflush(out_fp);
    }
    *V3 = 2.25 * F_rc * s3;
    double rr_del[3];
    // These values are only printed, in the second-order block.
    for (int g = 0; g < 3; g++) rr_del[g] = F_rc * roe[g] * roe[g] * (W_A2 - W_E2);
    // The order BC, AB, AC matches the labels printed for the cross terms.
    const double ctc[3] = {F_rc * roe[1] * roe[2], F_rc * roe[0] * roe[1], F_rc * roe[0] * roe[2]};
    for (int g = 0; g < 3; g++) {
      W36F.CTC_A[rot][st][g] = ctc[g] * W_A2;
      W36F.CTC_E[rot][st][g] = ctc[g] * W_E2;
      W36F.SOC_E[rot][st][g] = W_E2 * F_rc * roe[g] * roe[g];
      W36F.FOC_E[rot][st][g] = 0.0;
      W36F.DOC_E[rot][st][g] = 0.0;
      // The E-state constants minus their corrections become the rigid-rotor constants used as A,
      // B, C in the next cycle and returned to the caller.
      RR_RC[g] = EL_RC[g] - W36F.SOC_E[rot][st][g] - W36F.FOC_E[rot][st][g] - W36F.DOC_E[rot][st][g];
    }
    for (int g = 0; g < 3; g++) Lambda[g] = lam[g];
    // The final block is printed only in the converged cycle.
    if (!cyc_test && out_fp) {
      fprintf(out_fp, "\nFINAL BARRIER PARAMETERS W36Barrier()\n");
      FinalRows(out_fp, {s3, s6, W_E1_Test, W_E1, W_A2, W_E2, F_rr, F_rc, r_factor, roe, Sign, lam, RR_RC, *V3}, true);
      fprintf(out_fp, "\nCROSS TERM CALCULATION\n");
      Row3(out_fp, "[A] BC:AB:AC          ", W36F.CTC_A[rot][st]);
      Row3(out_fp, "[E] BC:AB:AC          ", W36F.CTC_E[rot][st]);
      fprintf(out_fp, "\nSECOND-ORDER BARRIER CALCULATION\n");
      Row2(out_fp, "DA:A-E                ", rr_del[0], AL_RC[0] - EL_RC[0]);
      Row2(out_fp, "DB:A-E                ", rr_del[1], AL_RC[1] - EL_RC[1]);
      Row2(out_fp, "DC:A-E                ", rr_del[2], AL_RC[2] - EL_RC[2]);
      fflush(out_fp);
    }
    cyc++;
    if (cyc_test && cyc >= kMaxCycles)
      return Refuse(L"W36Barrier() - BARRIER CYCLES DID NOT CONVERGE (W(1)=[%lf])\n\nNOTHING CHANGED", W_E1_Test);
  } while (cyc_test);
  // The A-state corrections are computed once, from the converged W_A(2), F_rc and roe.
  for (int g = 0; g < 3; g++) {
    W36F.SOC_A[rot][st][g] = W_A2 * F_rc * roe[g] * roe[g];
    W36F.FOC_A[rot][st][g] = 0.0;
    W36F.DOC_A[rot][st][g] = 0.0;
    W36F.AL_RR_RCPrm[st][g] = AL_RC[g] - W36F.SOC_A[rot][st][g];
  }
  if (out_fp) {
    fprintf(out_fp, "\nA-STATE 2ND-ORDER, 4TH-ORDER AND DENOMINATOR CORRECTIONS\n");
    Row3(out_fp, "SOC                   ", W36F.SOC_A[rot][st]);
    Row3(out_fp, "FOC                   ", W36F.FOC_A[rot][st]);
    Row3(out_fp, "DOC                   ", W36F.DOC_A[rot][st]);
    fprintf(out_fp, "\nE-STATE 2ND-ORDER, 4TH-ORDER AND DENOMINATOR CORRECTIONS\n");
    Row3(out_fp, "SOC                   ", W36F.SOC_E[rot][st]);
    Row3(out_fp, "FOC                   ", W36F.FOC_E[rot][st]);
    Row3(out_fp, "DOC                   ", W36F.DOC_E[rot][st]);
    fprintf(out_fp, "\nA-STATE AND E-STATE RIGID ROTOR CONSTANTS\n");
    Row3(out_fp, "[A]   A:B:C           ", W36F.AL_RR_RCPrm[st]);
    Row3(out_fp, "[E]   A:B:C           ", RR_RC);
    Row3(out_fp, "[A-E] A:B:C           ", W36F.AL_RR_RCPrm[st][0] - RR_RC[0], W36F.AL_RR_RCPrm[st][1] - RR_RC[1],
         W36F.AL_RR_RCPrm[st][2] - RR_RC[2]);
    fprintf(out_fp, "\nF CONSTANTS AND REDUCING FACTOR\n");
    Row3(out_fp, "F_RR:F_RC:r           ", F_rr / W36_MHZ_PER_CM, F_rc / W36_MHZ_PER_CM, r_factor);
    fflush(out_fp);
  }
  return TRUE;
}

BOOL W36InitValue(short set, short st, SIMDEF *sp, BOOL frame_stat) {
  TraceScope trace(L"W36InitValue()");
  // A partner set (AA_Set[set][0]) must exist, lie in 0..8 and differ from set. Its constants
  // serve as the A state, and set's constants as the E state.
  if (set < 0 || set > 8 || st < 0 || st > 1) return FALSE;
  const short aa = W36.AA_Set[set][0];
  if (aa == set || aa < 0 || aa > 8) return FALSE;
  // A refused barrier leaves both records as they were.
  auto w36f_saved = std::make_unique<W36FDEF>(W36F);
  auto w36_saved = std::make_unique<W36DEF>(W36);
  // F_RR and F_RC are both seeded with the stored F value.
  W36F.F_RR_Prm[0][st][9] = W36F.F_RC_Prm[0][st] = W36.F_RR_Value[set][st];
  for (int g = 0; g < 3; g++) W36F.AL_RCPrm[st][g] = sp->FI_Prm[aa][st][g];
  for (int k = 0; k < 9; k++) W36F.EL_RCPrm[0][st][k] = sp->FI_Prm[set][st][k];
  for (int g = 0; g < 3; g++) W36F.EL_RR_RCPrm[0][st][g] = sp->FI_Prm[set][st][g];
  W36AbcOrder(W36F.EL_RCPrm[0][st], W36.ABC_Order[set][st]);
  // The frame switch is on when any of parameters 6 to 8 of set is marked in FI_DevStat.
  if (frame_stat)
    W36.IAF_Stat[set] = (sp->FI_DevStat[set][st][6] || sp->FI_DevStat[set][st][7] || sp->FI_DevStat[set][st][8]) ? TRUE
                                                                                                                   : FALSE;
  auto restore = [&]() {
    W36F = *w36f_saved;
    W36 = *w36_saved;
    return FALSE;
  };
  double *el = W36F.EL_RCPrm[0][st];
  if (W36.IAF_Stat[set]) {
    // el is converted in place by HamIAF2PAFEx.
    if (!HamIAF2PAFEx(TRUE, W36.DC_Ang[set][st], el, nullptr)) return restore();
    // The barrier starts from the principal-frame constants.
    for (int g = 0; g < 3; g++) W36F.EL_RR_RCPrm[0][st][g] = el[g];
    const short *o = W36.ABC_Order[set][st];
    ShellStatus(3, L"CROSS TERMS ACTIVE - IAF FRAME USED - ORDER=[%ld %ld %ld]", (long)o[0], (long)o[1], (long)o[2]);
    ShellStatus(0, L"INITIAL PTC=%.3lf %.3lf %.3lf", W36.DC_Ang[set][st][0], W36.DC_Ang[set][st][1],
                W36.DC_Ang[set][st][2]);
  } else {
    ShellStatus(3, L"LINEAR TERMS ACTIVE - PAF FRAME USED");
  }
  // If all three linear terms are zero, W36Barrier would refuse for a zero Denom. Each is set to
  // -100 instead.
  if (el[3] == 0.0 && el[4] == 0.0 && el[5] == 0.0) el[3] = el[4] = el[5] = -100.0;
  double sign[3];
  // A positive rotational constant gets sign -1 and any other gets +1.
  for (int g = 0; g < 3; g++) sign[g] = el[g] > 0.0 ? -1.0 : 1.0;
  double *lam = W36F.Lambda_Prm[0][st][9];
  // Debug.fp may be null, and W36Barrier then writes nothing. The rigid-rotor constants are
  // updated in place through EL_RR_RCPrm.
  if (!W36Barrier(0, st, Debug.fp, lam, sign, W36F.EL_RR_RCPrm[0][st], W36F.AL_RCPrm[st], el, &W36F.V3_Prm[0][st][9],
                  &W36F.F_RR_Prm[0][st][9], W36F.AL_RCStdDev[st], W36F.EL_RCStdDev[0][st]))
    return restore();
  W36.V3_Value[set][st] = W36F.V3_Prm[0][st][9] / W36_MHZ_PER_CM;
  W36.F_RR_Value[set][st] = W36F.F_RR_Prm[0][st][9] / W36_MHZ_PER_CM;
  for (int g = 0; g < 3; g++) {
    W36.Lambda_Val[set][0][st][g] = lam[g];
    // The angles are stored in degrees, and W36DevRun recovers lambda from them by cos.
    W36.Theta_Value[set][st][g] = std::acos(lam[g]) / DEG2RAD;
  }
  return TRUE;
}

BOOL W36DevRun(short set, short st, SIMDEF *sp) {
  TraceScope trace(L"W36DevRun()");
  if (set < 0 || set > 8 || st < 0 || st > 1) return FALSE;
  const short aa = W36.AA_Set[set][0];
  // A missing partner set is reported as a status, not an error, so the caller sees TRUE and no
  // parameter changes.
  if (aa == set || aa < 0 || aa > 8) {
    ShellStatus(3, L"DEFINE AA-STATE SIM CHN FIRST");
    return TRUE;
  }
  const double V3 = W36.V3_Value[set][st] * W36_MHZ_PER_CM;
  const double F_rr = W36.F_RR_Value[set][st] * W36_MHZ_PER_CM;
  double lam[3], rr[3] = {0, 0, 0}, rho[3] = {0, 0, 0};
  for (int g = 0; g < 3; g++) lam[g] = std::cos(W36.Theta_Value[set][st][g] * DEG2RAD);
  if (!Finite(F_rr) || F_rr == 0.0 || !Finite(V3))
    return Refuse(L"W36DevRun() - F_RR=[%lf] CM-1 V3=[%lf] CM-1\n\nF MUST BE A NON-ZERO NUMBER\n\nE-STATE PRMS NOT CHANGED",
                  W36.F_RR_Value[set][st], W36.V3_Value[set][st]);
  double W_E1 = 0, W_A2 = 0, W_E2 = 0, F_rc = 0, r_factor = 1, s3 = 0, s6 = 0, pp[3] = {0, 0, 0};
  // There are three fixed passes with no convergence test. Pass 0 takes the A-state constants as
  // they are, and later passes subtract W_A(2)·F_rc·rho² from the previous pass.
  for (int cyc = 0; cyc < 3; cyc++) {
    for (int g = 0; g < 3; g++) {
      rr[g] = sp->FI_Prm[aa][st][g] - (cyc == 0 ? 0.0 : W_A2 * F_rc * rho[g] * rho[g]);
      rho[g] = lam[g] * rr[g] / F_rr;
    }
    r_factor = 1.0 - (rho[0] * lam[0] + rho[1] * lam[1] + rho[2] * lam[2]);
    if (!Finite(r_factor) || r_factor == 0.0)
      return Refuse(L"W36DevRun() - REDUCING FACTOR r=[%lf] ZERO OR NOT A NUMBER\n\nE-STATE PRMS NOT CHANGED", r_factor);
    F_rc = F_rr / r_factor;
    s3 = V3 / (2.25 * F_rc);
    s6 = 0.0;
    if (w36_(&s3, &s6, &W_E1, &W_A2, &W_E2, &pp[0], &pp[1], &pp[2], nullptr) != 1)
      return Refuse(L"W36DevRun() - TORSIONAL LEVELS DID NOT CONVERGE (S3=[%lf])\n\nE-STATE PRMS NOT CHANGED", s3);
  }
  double nc[9];
  for (int g = 0; g < 3; g++) nc[g] = rr[g] + W_E2 * F_rc * rho[g] * rho[g];
  // The indices 5, 3 and 4 put the A, B and C linear terms where W36Barrier reads PZ, PX and PY.
  static const int lt_idx[3] = {5, 3, 4};
  for (int g = 0; g < 3; g++) nc[lt_idx[g]] = -W_E1 * rr[g] * lam[g] / r_factor;
  nc[6] = nc[7] = nc[8] = 0.0;
  // All nine values are checked before FI_Prm is written, so a refusal leaves the set's parameters
  // as they were.
  for (double v : nc)
    if (!Finite(v))
      return Refuse(L"W36DevRun() - E-STATE CONSTANTS NOT NUMBERS (V3=[%lf] F_RR=[%lf] CM-1)\n\nE-STATE PRMS NOT CHANGED",
                    W36.V3_Value[set][st], W36.F_RR_Value[set][st]);
  double *prm = sp->FI_Prm[set][st];
  double sign[9];
  for (int k = 0; k < 9; k++) sign[k] = prm[k] < 0.0 ? -1.0 : 1.0;
  for (int k = 0; k < 9; k++) prm[k] = nc[k];
  if (Debug.fp) {
    fprintf(Debug.fp, "\nFINAL BARRIER PARAMETERS - W36DevRun()\n");
    FinalRows(Debug.fp, {s3, s6, 0.0, W_E1, W_A2, W_E2, F_rr, F_rc, r_factor, rho, sign, lam, rr, V3}, false);
    fflush(Debug.fp);
  }
  if (W36.IAF_Stat[set]) {
    // Up to four transformations are tried. The loop stops at the first whose constants follow the
    // stored ABC order strictly descending. Otherwise prm keeps the last result, or nc if the
    // first transformation fails.
    for (short soln_no = 0; soln_no < 4; soln_no++) {
      double work[9] = {nc[0], nc[1], nc[2], nc[3], nc[4], nc[5], 0.0, 0.0, 0.0};
      double ang[3] = {W36.DC_Ang[set][st][0], W36.DC_Ang[set][st][1], 180.0 - W36.DC_Ang[set][st][0]};
      if (!HamPAF2IAFEx(TRUE, TRUE, ang, work, nullptr)) break;
      ShellStatus(0, L"SOLN[%d] PTC=%.3lf %.3lf %.3lf", (int)soln_no, ang[0], ang[1], ang[2]);
      for (int k = 0; k < 9; k++) prm[k] = work[k];
      const short *o = W36.ABC_Order[set][st];
      if (work[o[0]] > work[o[1]] && work[o[1]] > work[o[2]]) break;
    }
  }
  for (int k = 0; k < 9; k++) prm[k] = sign[k] * std::fabs(prm[k]);
  // SimFIDevRun runs after the set's parameters are final.
  SimFIDevRun(set, sp);
  return TRUE;
}
