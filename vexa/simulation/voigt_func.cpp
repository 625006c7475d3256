// The line function of the Voigt fit and the precomputed rows of a
// mountain-averaged set.
//
// A width of 0 is the limit of the profile: a Voigt profile without
// Lorentzian part is a Gaussian, one without Gaussian part a Lorentzian. The
// fit's numerical derivatives step a width by up to its own size, so both
// limits are reached in every fit of a narrow component; negative widths are
// taken by their magnitude for the same reason.
#include "vexa/simulation/voigt_func.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/constants.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/simulation/faddeeva.h"
#include "vexa/simulation/ht2sim.h"
#include "vexa/simulation/line_shape.h"

namespace {

constexpr short kAreaHitran = 114;

// Peaks of the Voigt profiles normalised on this thread, by their pair of
// widths. The fit asks for many values of one pair in a row, and its
// numerical width derivatives step each width through the same few values at
// every data point, so a small table keeps nearly every peak it needs.
struct PeakMemory {
  double gau = -1.0, lor = -1.0, peak = 1.0;
};
constexpr size_t kPeakSlots = 4096;
thread_local std::vector<PeakMemory> peak_memory;

size_t PeakSlot(double gau, double lor) {
  uint64_t g, l;
  std::memcpy(&g, &gau, sizeof g);
  std::memcpy(&l, &lor, sizeof l);
  const uint64_t h = (g ^ (l * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
  return (size_t)(h >> 52) & (kPeakSlots - 1);
}

double Peak(double gau, double lor) {
  if (peak_memory.empty()) peak_memory.resize(kPeakSlots);
  PeakMemory &m = peak_memory[PeakSlot(gau, lor)];
  if (m.gau != gau || m.lor != lor) {
    double p;
    m.peak = (VoigtProfileLimits(0.0, gau, lor, &p) && p > 0.0) ? p : 1.0;
    m.gau = gau;
    m.lor = lor;
  }
  return m.peak;
}

// Case 1: the Voigt profile of the block's own widths.
double VoigtValue(short s, const double *prm, double v_frq) {
  const double gau = std::fabs(prm[2]), lor = std::fabs(prm[3]);
  double f;
  if (!VoigtProfileLimits(v_frq - prm[1], gau, lor, &f)) return 0.0;
  if (Lsf.Nrm_Stat[s] == 1) {
    if (gau == 0.0 && lor == 0.0) return v_frq == prm[1] ? prm[0] : 0.0;
    f /= Peak(gau, lor);
  }
  return prm[0] * (double)(float)f;
}

// The HITRAN line record of fitted line ln of a mountain-averaged set, with
// the set's global widths, on the raw view.
HT2SIMDEF MountainRecord(short s, LONG ln, BOOL profile) {
  HT2SIMDEF ht{};
  ht.Mtn_Stat = Sim.FI_LS_MtnAve_Stat[s];
  ht.LnShp_Stat = profile;
  ht.SFrq_Stat = !profile;
  ht.Sim_Set = s;
  ht.HT_Set = Lsf.UpdHT_Sim_Idx[s] ? Lsf.UpdHT_Sim_Idx[s][ln] : 0;
  ht.HT_Ln = Lsf.UpdHT_Lin_Idx[s] ? Lsf.UpdHT_Lin_Idx[s][ln] : -1;
  ht.Win_View = 3;
  ht.Sim_Ln = ln;
  ht.GauWid_DVal = Sim.LS_Gau_FWHM[s];
  ht.LorWid_DVal = Sim.LS_Lor_FWHM[s];
  return ht;
}

// The halves of the averaged profiles evaluated on this thread (case 2): the
// fit worker's own, so that the synthesis' halves of the set are never
// written by the worker. Released when the thread ends.
struct ThreadHalves {
  LINESHAPEBUF buf{};
  ~ThreadHalves() {
    DFree1Dim(&buf.Lo);
    DFree1Dim(&buf.Hi);
  }
};
thread_local ThreadHalves value_halves;

// Case 2: one value of the averaged profile at the offset from the centre.
double MountainValue(short s, LONG ln, const double *prm, double v_frq) {
  if (SimHTLineCalcHook == nullptr) return 0.0;
  HT2SIMDEF ht = MountainRecord(s, ln, FALSE);
  ht.SFrq_DVal = v_frq - prm[1];
  LINESHAPEBUF *buf = &value_halves.buf;
  if (!SimHTLineCalcHook(FALSE, &ht, buf) || buf->Hi == nullptr) return 0.0;
  return prm[0] * buf->Hi[0];
}

// The profile buffer of the fit's set-up slot (processing set 0).
LINESHAPEBUF init_buf;

void Warn(const TCHAR *text) { ShellMessage(L"Warning", L"%ls", text); }

// Builds the row of line ln (row j) of a mountain-averaged set.
BOOL InitRow(short s, LONG ln, double *row) {
  const LONG beg = Lsf.Fit_Beg[0];
  const double nu = Sim.FI_Sim_Erg[s][ln] + Lsf.CtrFrq_Shift[s];
  const LONG x_pos = AbsFrq2ScreenPos(3, beg, nu);
  const double corr = nu - ScreenPos2AbsFrq(3, beg, x_pos);
  DebugArea(kAreaHitran, L"[%d] FRQ SHIFT=[%ld]=%le\n", (int)s, (long)ln, corr);

  HT2SIMDEF ht = MountainRecord(s, ln, TRUE);
  ht.FrqCtr_DVal = nu;
  ht.FrqCorr_DVal = corr;
  if (!SimLineShapeDNrmBuf(&ht, &init_buf)) {
    Warn(L"VoigtFuncInit()\n\nSimLineShapeDNrm ERROR\n\nABORTING");
    return FALSE;
  }
  const LONG n = (LONG)Lsf.Fit_USz;
  for (LONG k = 0; k < n; k++) row[k] = 0.0;
  if (!SimLineShapeSumBuf(&init_buf, x_pos, init_buf.FPts, n, 1.0, row)) {
    Warn(L"VoigtFuncInit()\n\nSimLineShapeSum ERROR\n\nABORTING");
    return FALSE;
  }
  return TRUE;
}

// The trace of the fifth fitted line: its data and every value of its row.
void TraceRow(short s, double **rows) {
  const LONG ln = Lsf.Idx_Beg[s] + 4;
  if (Debug.Local != kAreaHitran || ln > Lsf.Idx_End[s] || rows[4] == nullptr) return;
  const double f0 = FilePos2AbsFrq(3, Lsf.Fit_Beg[0]);
  const LONG x_pos = AbsFrq2ScreenPos(3, Lsf.Fit_Beg[0], Sim.FI_Sim_Erg[s][ln]);
  const double corr = Sim.FI_Sim_Erg[s][ln] - ScreenPos2AbsFrq(3, Lsf.Fit_Beg[0], x_pos);
  DebugArea(kAreaHitran, L"HT FRQ_BEG=%le PRM[0]=%le PRM[1]=%le %le PRM[2]=%le PRM[3]=%le\n", f0,
            (double)Sim.FI_Sim_Itn[s][ln], Sim.FI_Sim_Erg[s][ln], corr,
            Sim.FI_Gau_FWHM[s] ? (double)Sim.FI_Gau_FWHM[s][ln] : 0.0,
            Sim.FI_Lor_FWHM[s] ? (double)Sim.FI_Lor_FWHM[s][ln] : 0.0);
  for (LONG k = 0; k < (LONG)Lsf.Fit_USz; k++)
    DebugArea(kAreaHitran, L"HT [%ld] LN=4 LS[%ld]=%lf %le\n", (long)s, (long)k, f0 + k * Dsp.Frq_Stp[3],
              rows[4][k]);
}

}  // namespace

double VoigtFuncCalc(short sim_set, LONG sim_ln, LONG fc_ct, double *ls_dpt, double *prm, double v_frq) {
  const short s = sim_set;
  double value;
  const TCHAR *trace;
  if (!Sim.FI_LS_MtnAve_Stat[s]) {
    value = VoigtValue(s, prm, v_frq);
    trace = L"FUNC ITN PRM=%lf ITNSIM=%f FVAL=%f\n";
  } else if (Lsf.CtrFrq_Stat[s] || Lsf.CtrFrq_Shift[s] != 0.0f) {
    value = MountainValue(s, sim_ln, prm, v_frq);
    trace = L"   SFRQ CALC - ITN PRM=%lf ITN SIM=%f FVAL=%f\n";
  } else {
    bool inside = ls_dpt != nullptr && fc_ct >= 0 && fc_ct < (LONG)Lsf.Fit_USz;
    value = inside ? prm[0] * ls_dpt[fc_ct] : 0.0;
    trace = L"   ONLY ITN PRM=%lf ITNSIM=%f FVAL=%f\n";
  }
  if (Debug.Local == kAreaHitran && sim_ln == 4 && Sim.FI_Sim_Itn[s] != nullptr)
    DebugArea(kAreaHitran, trace, prm[0], (double)Sim.FI_Sim_Itn[s][sim_ln], value);
  return value;
}

BOOL VoigtFuncInit(short sim_set, double **ls_dptpt, double *) {
  const short s = sim_set;
  if (Debug.Func_Stat == 1) DebugPrint(4, L"VoigtFuncInit()", 0);
  BOOL ok = TRUE;
  // Lines taken from other HITRAN sets first, then the set's own.
  for (int own = 0; own < 2 && ok; own++) {
    for (LONG ln = Lsf.Idx_Beg[s]; ln <= Lsf.Idx_End[s] && ln >= 0 && ok; ln++) {
      BOOL is_own = Lsf.UpdHT_Sim_Idx[s] == nullptr || Lsf.UpdHT_Sim_Idx[s][ln] == s;
      if (is_own != (own == 1)) continue;
      double *row = ls_dptpt ? ls_dptpt[ln - Lsf.Idx_Beg[s]] : nullptr;
      if (row == nullptr) continue;
      ok = InitRow(s, ln, row);
    }
  }
  if (ok && ls_dptpt) TraceRow(s, ls_dptpt);
  if (Debug.Func_Stat == 1) DebugPrint(4, L"VoigtFuncInit()", 1);
  return ok;
}
