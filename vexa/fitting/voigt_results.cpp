// Results of the Voigt fit: the final write-back into the simulation set and
// the fit record, the per-interval series of a sequence fit, the series
// files and the fitted function file.
#include <cmath>

#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/numerics/levmar.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simulation/line_shape.h"
#include "vexa/core/text.h"

namespace {

constexpr short kAreaSetup = 132;
constexpr short kAreaFit = 106;

// Profile buffers of the area calculation, per worker.
LINESHAPEBUF area_buf[30];

// Standard deviation of varied position v of worker p.
double VariedSD(short p, LONG v) {
  // v is the 1-based position among varied parameters only, which is how the covariance matrix is
  // ordered. The diagonal element goes to FitStdDev with the chi-square, the point count and the
  // number of fitted parameters.
  return FitStdDev(Lsf.Covar[p][v][v], chi_sq_save[p], (LONG)Lsf.Fit_USz, Lsf.Fit_Prms[p]);
}

// Writes the value and deviation of parameter n of set s to their homes; a
// fixed parameter keeps its value and gets deviation 0.
void StoreParameter(short s, LONG n, BOOL varied, double value, double sd) {
  const LONG big_g = 5 * Lsf.Fit_Lines[s];
  const BOOL idv = Sim.FI_LS_IdvWidth_Stat[s];
  // Deviations are always written, as 0 for a fixed parameter, but values only for varied ones.
  if (!varied) sd = 0.0;
  if (n <= big_g) {
    const LONG line = Lsf.Idx_Beg[s] + (n - 1) / 5;
    const int slot = (int)((n - 1) % 5);
    if (Sim.FI_LS_StdDev[s]) Sim.FI_LS_StdDev[s][5 * line + slot] = (float)sd;
    if (!varied) return;
    switch (slot) {
      // The intensity goes through SimSetLineItn rather than a direct store. The widths are
      // written only with individual widths and are narrowed to float.
      case 0: SimSetLineItn(s, line, value); break;
      case 1: Sim.FI_Sim_Erg[s][line] = value; break;
      case 2: if (idv) Sim.FI_Gau_FWHM[s][line] = (float)value; break;
      case 3: if (idv) Sim.FI_Lor_FWHM[s][line] = (float)value; break;
      default: if (Sim.FI_Exp_Erg[s]) Sim.FI_Exp_Erg[s][line] = value; break;
    }
    return;
  }
  const LONG d = n - big_g;
  // The deviation home is written unconditionally, and the value home only when the parameter
  // varied.
  auto put = [&](double *home, float *sd_home) {
    if (varied) *home = value;
    *sd_home = (float)sd;
  };
  switch (d) {
    case VG_SLP: put(&Sim.Dsp_Slope[s], &Lsf.Slp_SD[s]); break;
    case VG_OFS: put(&Sim.Dsp_OffSet[s], &Lsf.Ofs_SD[s]); break;
    case VG_SCL: put(&Sim.Dsp_Scalar[s], &Lsf.Scl_SD[s]); break;
    case VG_SAMP: put(&Sim.Dsp_SineAmp[s][0], &Lsf.SineAmp_SD[s]); break;
    case VG_SPER: put(&Sim.Dsp_SinePeriod_Beg[s][0], &Lsf.SinePer_SD[s]); break;
    case VG_SPHA: put(&Sim.Dsp_SinePhase[s][0], &Lsf.SinePha_SD[s]); break;
    case VG_T1: put(&Sim.FI_RTemp[s][0], &Lsf.RTemp_SD[s][0]); break;
    case VG_TS: put(&Sim.FI_RTemp[s][3], &Lsf.RTemp_SD[s][3]); break;
    case VG_WT: put(&Sim.FI_RTemp[s][2], &Lsf.RTemp_SD[s][2]); break;
    case VG_TDM:
    case VG_TDM + 1:
    case VG_TDM + 2: {
      // The vector holds fractions, but TDM_A..C hold absolute percentages: a fitted -0.3 becomes
      // 30. The deviation is scaled by 100 the same way.
      double *pc[3] = {&TDM_A, &TDM_B, &TDM_C};
      if (varied) *pc[d - VG_TDM] = std::fabs(value) * 100.0;
      Lsf.TDM_SD[s][d - VG_TDM] = (float)(sd * 100.0);
      break;
    }
    case VG_GAU:
      // With individual widths the common width slots carry nothing, so neither the value nor the
      // deviation is touched.
      if (idv) break;
      if (varied) Sim.LS_Gau_FWHM[s] = (float)value;
      Sim.LS_StdDev[s][2] = (float)sd;
      break;
    case VG_LOR:
      if (idv) break;
      if (varied) Sim.LS_Lor_FWHM[s] = (float)value;
      Sim.LS_StdDev[s][3] = (float)sd;
      break;
    case VG_SHIFT:
      if (varied) Lsf.CtrFrq_Shift[s] = (float)value;
      Lsf.CtrFrq_Shift_SD[s] = (float)sd;
      break;
    default: {
      const LONG g = d - VG_GROUP;
      // Group numbers past the set's count are dropped, and either group array may be absent.
      if (g < 0 || g >= Lsf.UpdHT_GroupLbl_Tot[s]) break;
      if (varied && Lsf.UpdHT_GroupLbl_Itn[s]) Lsf.UpdHT_GroupLbl_Itn[s][g] = (float)value;
      if (Lsf.UpdHT_GroupLbl_Itn_SD[s]) Lsf.UpdHT_GroupLbl_Itn_SD[s][g] = (float)sd;
      break;
    }
  }
}

// Area of the profile of line `line` (0 and no HITRAN source for the common
// profile) with the widths gau, lor.
double ProfileArea(short p, short s, LONG line, BOOL common, double gau, double lor) {
  // Unless the set's normalisation status is 1, the stored peak-area value is returned with no
  // calculation. For the common profile the HITRAN set, HITRAN line and simulated line are all 0.
  if (Sim.LS_Nrm_Stat[s] != 1) return Sim.LS_AreaPeak_FVal[s][0];
  HT2SIMDEF ht{};
  ht.Mtn_Stat = Sim.FI_LS_MtnAve_Stat[s];
  ht.LnShp_Stat = TRUE;
  ht.SFrq_Stat = FALSE;
  ht.Sim_Set = s;
  ht.HT_Set = (!common && Lsf.UpdHT_Sim_Idx[s]) ? Lsf.UpdHT_Sim_Idx[s][line] : 0;
  ht.HT_Ln = (!common && Lsf.UpdHT_Lin_Idx[s]) ? Lsf.UpdHT_Lin_Idx[s][line] : 0;
  ht.Win_View = 3;
  ht.Sim_Ln = common ? 0 : line;
  ht.GauWid_DVal = gau;
  ht.LorWid_DVal = lor;
  // A failed line-shape calculation only posts a status text. Whatever Area_DVal holds is still
  // returned.
  if (!SimLineShapeDNrmBuf(&ht, &area_buf[p])) ShellStatusText(3, L"LINESHAPE ERROR");
  return ht.Area_DVal;
}

}  // namespace

BOOL VoigtDialogUpdate(short p, short s, BOOL dialogupd_stat) {
  // Only worker 0 writes back, and only after a fit that ran. Otherwise this returns TRUE with
  // nothing changed.
  if (p != 0) return TRUE;
  if (!Lsf.MrqMin_Stat[0]) return TRUE;
  // An ABORT that came before the write-back leaves the set as it was.
  if (FitCovariance(0, s, VoigtNLLsfFunc) == -1 || !FitRunStat(s)) return FALSE;
  const LONG tot = Lsf.Tot_Prms[0];
  const double *a = Lsf.FitFix_Prms[0];
  // Nothing is written back unless every fitted value and deviation is a number.
  LONG v = 0;
  for (LONG n = 1; n <= tot; n++) {
    if (!VoigtPrmVaried(s, n)) continue;
    v++;
    if (!std::isfinite(a[n]) || !std::isfinite(VariedSD(0, v))) {
      ShellMessage(L"Warning", L"P=[%hd] NLLSF RESULTS NOT FINITE NUMBERS\n\nNOTHING WRITTEN BACK", p);
      return FALSE;
    }
  }
  // The chi-square is stored only once every value has passed the finiteness check.
  Lsf.Chi_Sq[s][0] = chi_sq_save[0];
  Lsf.Chi_Sq_Del[s][0] = chi_sq_del_save[0];
  // The second pass resets v and walks n in the same order as the first, so each varied parameter
  // gets its own covariance position.
  v = 0;
  for (LONG n = 1; n <= tot; n++) {
    const BOOL varied = VoigtPrmVaried(s, n);
    double sd = 0.0;
    if (varied) sd = VariedSD(0, ++v);
    StoreParameter(s, n, varied, a[n], sd);
  }
  // The derived temperature is TS times T1, only when all three temperature values are non-zero:
  // T1 = 300 and TS = 2 give 600.
  if (Lsf.RTemp_Active_Stat[s] && Sim.FI_RTemp[s][0] != 0.0 && Sim.FI_RTemp[s][3] != 0.0 && Sim.FI_RTemp[s][2] != 0.0)
    Sim.FI_RTemp[s][1] = Sim.FI_RTemp[s][3] * Sim.FI_RTemp[s][0];
  if (Lsf.TDM_Active_Stat[s]) {
    // The percentages are rescaled to sum to 100: A = 30, B = 10, C = 0 become 75, 25, 0. Without
    // TDM_Fit2Nrm the fractions were unnormalised weights, so their sum moves into the scalar as
    // DspScalar_Save*sum/100. The deviations are rescaled by the same 100/sum.
    const double sum = TDM_A + TDM_B + TDM_C;
    if (sum != 0.0) {
      const double pc[3] = {TDM_A, TDM_B, TDM_C};
      for (int k = 0; k < 3; k++) Sim.FI_TDM_Pc[s][k] = pc[k] / sum * 100.0;
      if (!TDM_Fit2Nrm) {
        Sim.Dsp_Scalar[s] = DspScalar_Save * sum / 100.0;
        for (int k = 0; k < 3; k++) Lsf.TDM_SD[s][k] = (float)(Lsf.TDM_SD[s][k] * 100.0 / sum);
      }
    }
  }
  // Dialog refreshes happen only when dialogupd_stat is set.
  if (dialogupd_stat) {
    if (Lsf.RTemp_Active_Stat[s] && Sim.Temp_TrackBar_Stat[s] && Sim.Dsp_Stat[s] && SimHooks.RefreshDialog)
      SimHooks.RefreshDialog(Sim.Temp_TrackBar_Hwnd[s]);
    ShellWindowUpdate(L"LSF_0P", Win.Parent_Hwnd, TRUE);
    if (Lsf.Voigt2Dialog_Stat[s] && SimHooks.RefreshDialog) SimHooks.RefreshDialog(Lsf.Voigt2Dialog_Hwnd[s]);
  }
  // The run status is read again, so a stop during the write-back returns FALSE with the values
  // already stored.
  return FitRunStat(s);
}

BOOL VoigtUpdPrm2Save(short p, short s, LONG i) {
  const BOOL fitted = Lsf.MrqMin_Stat[p];
  if (fitted) {
    // The covariance step is what fills chi_sq_save[p]. An interval that was not fitted records
    // chi-square 0, and zero intensities and group factors.
    if (FitCovariance(p, s, VoigtNLLsfFunc) == -1) return FALSE;
  } else {
    chi_sq_save[p] = 0.0;
  }
  // The interval is checked only after the covariance step. Outside 0 .. Seq_No-1 nothing is
  // stored.
  if (i < 0 || i >= Lsf.Seq_No) return FALSE;
  DebugArea(kAreaSetup, L"PROC=%hd SIM_SET=%ld INTV=%ld\n", p, (long)s, (long)i);
  DebugArea(kAreaFit, L"PROC=%hd SIM_SET=%ld INTV=%ld\n", p, (long)s, (long)i);
  Lsf.ChiSq_FAry[i] = (float)chi_sq_save[p];
  const LONG nlines = Lsf.Fit_Lines[s], big_g = 5 * nlines;
  const BOOL idv = Sim.FI_LS_IdvWidth_Stat[s];
  const double *a = Lsf.FitFix_Prms[p];
  for (LONG j = 0; j < nlines; j++) {
    const LONG b = 5 * j, line = Lsf.Idx_Beg[s] + j;
    double itn = a[b + 1];
    const double save = SimItnSaved(s, &Sim, line);
    // With ItnUnity_Stat the intensity is relative to the saved one: 2.4 against 1.2 stores 2. A
    // saved intensity of 0 leaves it raw.
    if (Lsf.ItnUnity_Stat[s] && save != 0.0) itn /= save;
    Lsf.Itn_FMat[j][i] = fitted ? (float)itn : 0.0f;
    // Init_FrqAbs is subtracted only from a varied centre. A fixed centre keeps its absolute
    // value.
    Lsf.Frq_FMat[j][i] = (float)(a[b + 2] - (VoigtPrmVaried(s, b + 2) ? Dsp.Init_FrqAbs : 0.0));
    Lsf.Gau_FMat[j][i] = (float)a[b + 3];
    Lsf.Lor_FMat[j][i] = (float)a[b + 4];
    // Per-line areas exist only with individual widths.
    if (idv) Lsf.Are_FMat[j][i] = (float)ProfileArea(p, s, line, FALSE, a[b + 3], a[b + 4]);
  }
  Lsf.Slp_FAry[i] = (float)a[big_g + VG_SLP];
  Lsf.Ofs_FAry[i] = (float)a[big_g + VG_OFS];
  Lsf.Scl_FAry[i] = (float)a[big_g + VG_SCL];
  Lsf.SineAmp_FAry[i] = (float)a[big_g + VG_SAMP];
  Lsf.SinePer_FAry[i] = (float)a[big_g + VG_SPER];
  Lsf.SinePha_FAry[i] = (float)a[big_g + VG_SPHA];
  // With common widths, the fitted widths also go into the set. Row 0 of the width and area series
  // holds them, with the area of the common profile.
  if (!idv) {
    Sim.LS_Gau_FWHM[s] = a[big_g + VG_GAU];
    Sim.LS_Lor_FWHM[s] = a[big_g + VG_LOR];
    if (nlines > 0) {
      Lsf.Gau_FMat[0][i] = (float)a[big_g + VG_GAU];
      Lsf.Lor_FMat[0][i] = (float)a[big_g + VG_LOR];
      Lsf.Are_FMat[0][i] = (float)ProfileArea(p, s, 0, TRUE, a[big_g + VG_GAU], a[big_g + VG_LOR]);
    }
  }
  Lsf.CtrFrq_FAry[i] = (float)a[big_g + VG_SHIFT];
  LONG v = 0;
  // Counts the varied parameters before the first group factor (1 .. G+15). This makes v continue
  // at the right covariance position for the groups.
  for (LONG n = 1; n < big_g + VG_GROUP; n++) v += VoigtPrmVaried(s, n) ? 1 : 0;
  for (LONG g = 0; g < Lsf.UpdHT_GroupLbl_Tot[s]; g++) {
    const LONG n = big_g + VG_GROUP + g;
    const BOOL varied = VoigtPrmVaried(s, n);
    if (varied) v++;
    Lsf.GroupItn_FMat[g][i] = fitted ? (float)a[n] : 0.0f;
    // A group's deviation is 0 when it is fixed or the interval was not fitted.
    Lsf.GroupItn_SD_FMat[g][i] = (varied && fitted) ? (float)VariedSD(p, v) : 0.0f;
  }
  return TRUE;
}

BOOL VoigtPrmFileWrt(short, short s) {
  // Each series file gets Seq_No values. The order is the eight global series, then two per group,
  // then five per fitted line. The first failed write returns FALSE and skips the rest.
  const LONG n = Lsf.Seq_No;
  const struct {
    const TCHAR *suffix;
    const float *ary;
  } single[8] = {{L"_SCL", Lsf.Scl_FAry},    {L"_SLP", Lsf.Slp_FAry},    {L"_OFS", Lsf.Ofs_FAry},
                 {L"_SAM", Lsf.SineAmp_FAry}, {L"_SPD", Lsf.SinePer_FAry}, {L"_SPH", Lsf.SinePha_FAry},
                 {L"_FRS", Lsf.CtrFrq_FAry},  {L"_CSQ", Lsf.ChiSq_FAry}};
  for (const auto &f : single)
    if (!FitSeriesWrite(f.suffix, f.ary, n)) return FALSE;
  TCHAR suffix[40];
  for (LONG g = 0; g < Lsf.UpdHT_GroupLbl_Tot[s]; g++) {
    // Suffixes number groups and lines from 0, for example "_GIT0_SD" or "_ITN3".
    TStrPrintf(suffix, 40, L"_GIT%d", (int)g);
    if (!FitSeriesWrite(suffix, Lsf.GroupItn_FMat[g], n)) return FALSE;
    TStrPrintf(suffix, 40, L"_GIT%d_SD", (int)g);
    if (!FitSeriesWrite(suffix, Lsf.GroupItn_SD_FMat[g], n)) return FALSE;
  }
  float **const mats[5] = {Lsf.Itn_FMat, Lsf.Frq_FMat, Lsf.Gau_FMat, Lsf.Lor_FMat, Lsf.Are_FMat};
  const TCHAR *const names[5] = {L"_ITN", L"_FRQ", L"_GAU", L"_LOR", L"_ARE"};
  for (LONG j = 0; j <= Lsf.Idx_End[s] - Lsf.Idx_Beg[s]; j++) {
    for (int k = 0; k < 5; k++) {
      TStrPrintf(suffix, 40, L"%ls%ld", names[k], (long)j);
      if (!FitSeriesWrite(suffix, mats[k][j], n)) return FALSE;
    }
  }
  return TRUE;
}

BOOL VoigtFuncWrt(short p, short s, LONG, double *prm_dary, LONG prm_tot) {
  // The model is handed to the shared function-file writer. The interval number goes unused here.
  return FitFuncFileWrite(p, s, VoigtNLLsfFunc, prm_dary, prm_tot, L"VoigtFuncWrt()", L"Tmp_FuncWrt_FAry");
}
