// The parameter vector of the Voigt fit: which parameters vary and where
// their start values come from, by parameter number.
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/simfiles/ht_records.h"

// Five slots per line, the fifteen global slots from slope to centre shift, and one factor per
// group. For example, 3 lines and 2 groups give 15 + 15 + 2 = 32, and the last group factor sits
// at G+16+1 = 32.
LONG VoigtPrmTotal(short s) { return 5 * Lsf.Fit_Lines[s] + 15 + Lsf.UpdHT_GroupLbl_Tot[s]; }

BOOL VoigtPrmVaried(short s, LONG n) {
  const LONG big_g = 5 * Lsf.Fit_Lines[s];
  const BOOL idv = Sim.FI_LS_IdvWidth_Stat[s];
  if (n <= big_g) {
    // Line parameters map n to line Idx_Beg + (n-1)/5 and slot (n-1)%5. For example, n = 7 is the
    // second fitted line's centre. The flags are indexed by the absolute line, 5*line+slot, not by
    // the position in the window.
    LONG line = Lsf.Idx_Beg[s] + (n - 1) / 5;
    int slot = (int)((n - 1) % 5);
    // Without individual widths the per-line width slots stay fixed, and the common widths at G+13
    // and G+14 vary instead.
    if ((slot == 2 || slot == 3) && !idv) return FALSE;
    return Sim.FI_LS_VarStat[s] != nullptr && Sim.FI_LS_VarStat[s][5 * line + slot];
  }
  const LONG d = n - big_g;
  const BOOL sine = Lsf.Sine_Active_Stat[s], temp = Lsf.RTemp_Active_Stat[s], tdm = Lsf.TDM_Active_Stat[s];
  // Each global slot needs its feature switch (sine, temperature, transition moment) as well as
  // its own flag. The temperature flags use the same indices 0, 3 and 2 as FI_RTemp.
  switch (d) {
    case VG_SLP: return Lsf.Slp_Stat[s];
    case VG_OFS: return Lsf.Ofs_Stat[s];
    case VG_SCL: return Lsf.Scl_Stat[s];
    case VG_SAMP: return sine && Lsf.SineAmp_Stat[s];
    case VG_SPER: return sine && Lsf.SinePer_Stat[s];
    case VG_SPHA: return sine && Lsf.SinePha_Stat[s];
    case VG_T1: return temp && Lsf.RTemp_Stat[s][0];
    case VG_TS: return temp && Lsf.RTemp_Stat[s][3];
    case VG_WT: return temp && Lsf.RTemp_Stat[s][2];
    case VG_TDM:
    case VG_TDM + 1:
    case VG_TDM + 2: return tdm && Lsf.TDM_Stat[s][d - VG_TDM];
    case VG_GAU: return !idv && Sim.LS_VarStat[s][2];
    case VG_LOR: return !idv && Sim.LS_VarStat[s][3];
    case VG_SHIFT: return Lsf.CtrFrq_Stat[s];
    default: {
      LONG g = d - VG_GROUP;
      // Remaining numbers are group factors, varied only below both the set's group count and the
      // 18 slots before VG_NO_GROUP.
      return g >= 0 && g < 18 && g < Lsf.UpdHT_GroupLbl_Tot[s] && Lsf.UpdHT_GroupLbl_Stat[s][g];
    }
  }
}

double VoigtPrmStart(short s, LONG n) {
  const LONG big_g = 5 * Lsf.Fit_Lines[s];
  const BOOL idv = Sim.FI_LS_IdvWidth_Stat[s];
  if (n <= big_g) {
    LONG line = Lsf.Idx_Beg[s] + (n - 1) / 5;
    switch ((n - 1) % 5) {
      // Per-line start values fall back to 0 when the set lacks that array. The widths start at 0
      // unless individual widths are on.
      case 0: return Sim.FI_Sim_Itn[s] ? HtLineStrength(s, line) : 0.0;
      case 1: return Sim.FI_Sim_Erg[s] ? Sim.FI_Sim_Erg[s][line] : 0.0;
      case 2: return idv && Sim.FI_Gau_FWHM[s] ? Sim.FI_Gau_FWHM[s][line] : 0.0;
      case 3: return idv && Sim.FI_Lor_FWHM[s] ? Sim.FI_Lor_FWHM[s][line] : 0.0;
      default: return Sim.FI_Exp_Erg[s] ? Sim.FI_Exp_Erg[s][line] : 0.0;
    }
  }
  const LONG d = n - big_g;
  switch (d) {
    case VG_SLP: return Sim.Dsp_Slope[s];
    case VG_OFS: return Sim.Dsp_OffSet[s];
    case VG_SCL: return Sim.Dsp_Scalar[s];
    case VG_SAMP: return Sim.Dsp_SineAmp[s][0];
    case VG_SPER: return Sim.Dsp_SinePeriod_Beg[s][0];
    case VG_SPHA: return Sim.Dsp_SinePhase[s][0];
    case VG_T1: return Sim.FI_RTemp[s][0];
    case VG_TS: return Sim.FI_RTemp[s][3];
    case VG_WT: return Sim.FI_RTemp[s][2];
    case VG_TDM:
    case VG_TDM + 1:
    // Stored transition-moment percentages become fractions: 50 starts at 0.5.
    case VG_TDM + 2: return Sim.FI_TDM_Pc[s][d - VG_TDM] / 100.0;
    case VG_GAU: return Sim.LS_Gau_FWHM[s];
    case VG_LOR: return Sim.LS_Lor_FWHM[s];
    case VG_SHIFT: return Lsf.CtrFrq_Shift[s];
    default: {
      LONG g = d - VG_GROUP;
      // A group without a stored intensity starts at 1, the neutral factor.
      return Lsf.UpdHT_GroupLbl_Itn[s] && g >= 0 && g < Lsf.UpdHT_GroupLbl_Tot[s] ? Lsf.UpdHT_GroupLbl_Itn[s][g] : 1.0;
    }
  }
}
