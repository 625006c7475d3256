// Line intensities with transition-moment and Boltzmann re-weighting.
#include "vexa/simulation/line_intensity.h"

#include <cmath>
#include <cwchar>

#include "vexa/core/gui_hooks.h"
#include "vexa/records/sim.h"
#include "vexa/core/text.h"

namespace {

// Lines with a negative lower energy since line 0 of the current pass, and
// lines whose level index lies outside the level-energy arrays.
thread_local LONG neg_erg_ct = 0;
thread_local LONG bad_idx_ct = 0;

double Projection(double pc) {
  double p = std::sqrt(std::fabs(pc) / 100.0);
  return pc > 0.0 ? p : -p;  // a percentage of 0 gives -0, which squares away
}

// The transition-moment weighting of line i whose stored intensity is `stored`.
double TdmWeighted(short s, LONG i, double stored) {
  if (!Sim.TDM_Global_Stat[s]) return stored;
  const double *pc = Sim.FI_TDM_Pc[s];
  if (Sim.FI_Amp_Stat[s]) {
    double a = Projection(pc[0]), b = Projection(pc[1]), c = Projection(pc[2]);
    const float *r = Sim.FI_ABC_RealAmp[s] + 3 * (size_t)i;
    double re = a * r[0] + b * r[1] + c * r[2];
    double itn = re * re;
    if (Sim.FI_Imag_Stat[s] && Sim.FI_ABC_ImagAmp[s] != nullptr) {
      const float *m = Sim.FI_ABC_ImagAmp[s] + 3 * (size_t)i;
      double im = a * m[0] + b * m[1] + c * m[2];
      itn += im * im;
    }
    return itn;
  }
  double itn = stored;
  switch (Sim.FI_BT_Lbl[s] != nullptr ? Sim.FI_BT_Lbl[s][i] : 0) {
    case 'A': return itn * pc[0] / 100.0;
    case 'B': return itn * pc[1] / 100.0;
    case 'C': return itn * pc[2] / 100.0;
    default: return itn;
  }
}

// Level energy of state st for line i, or FALSE when the set's index does not
// point into its level-energy array.
BOOL LevelEnergy(short s, int st, LONG i, double *erg) {
  const double *vec = Sim.FI_HamErg_Vector[s][st];
  const LONG *idx = Sim.FI_Erg_Idx[s][st];
  if (vec == nullptr || idx == nullptr) return FALSE;
  LONG k = idx[i];
  if (k < 0 || k >= Sim.FI_Erg_Sz[s]) return FALSE;
  *erg = vec[k];
  return TRUE;
}

void ReportBadIndex(short s, LONG i) {
  if (++bad_idx_ct != 1) return;
  TCHAR text[300];
  TStrPrintf(text, 300, L"[%ls] SIM [%ls] - LEVEL INDEX OF LINE [%ld] OUT OF RANGE", Sim.Chn_Lbl_TList[s],
           Sim.Dsp_TFlnm[s], (long)i);
  ShellStatusText(3, text);
}

// The drawn intensity line i would have with the stored intensity `stored`.
double DrawnIntensity(short s, LONG i, double stored) {
  double itn = TdmWeighted(s, i, stored);

  const double t1 = Sim.FI_RTemp[s][0];
  if (!Sim.RTemp_Global_Stat[s] || !(t1 > 0.0)) return itn;

  if (i == 0) {
    neg_erg_ct = 0;
    bad_idx_ct = 0;
  }
  const double kt1 = t1 * Sim.FI_T2Erg_Factor[s];
  const double kt2 = Sim.FI_RTemp[s][1] * Sim.FI_T2Erg_Factor[s];
  const double wt2 = Sim.FI_RTemp[s][2];
  const bool two_temp = Sim.FI_RTemp[s][1] != 0.0 && wt2 != 0.0;

  double erg;
  if (!LevelEnergy(s, 0, i, &erg)) {
    ReportBadIndex(s, i);
    return 0.0;
  }
  if (erg < 0.0) {
    neg_erg_ct++;
    if (i == Sim.FI_Lines[s] - 1) {
      TCHAR text[300];
      TStrPrintf(text, 300, L"[%ls] SIM [%ls] - NEGATIVE ERGS=[%ld]", Sim.Chn_Lbl_TList[s], Sim.Dsp_TFlnm[s],
               (long)neg_erg_ct);
      ShellStatusText(3, text);
    }
    return 0.0;
  }

  if (!Sim.OneState_Stat[s]) {
    double f = std::exp(-erg / kt1);
    if (two_temp) f += wt2 * std::exp(-erg / kt2);
    return itn * f;
  }

  double up_erg;
  if (!LevelEnergy(s, 1, i, &up_erg)) {
    ReportBadIndex(s, i);
    return 0.0;
  }
  if (up_erg < 0.0) return 0.0;
  // The frequency is the energy of the transition: a set keeps its level
  // energies and its energy per kelvin in the unit of its frequencies.
  const double nu = Sim.FI_Sim_Erg[s][i];
  double f = std::exp(-erg / kt1) * (1.0 - std::exp(-nu / kt1));
  if (two_temp) f += wt2 * std::exp(-erg / kt2) * (1.0 - std::exp(-nu / kt2));
  return itn * f * nu * 0.0001;
}

}  // namespace

double SimFIItnCalc(short sim_set, LONG sim_ct) {
  return DrawnIntensity(sim_set, sim_ct, Sim.FI_Sim_Itn[sim_set][sim_ct]);
}

double SimFIItnWeight(short sim_set, LONG sim_ct) {
  if (Sim.TDM_Global_Stat[sim_set] && Sim.FI_Amp_Stat[sim_set]) return 0.0;
  return DrawnIntensity(sim_set, sim_ct, 1.0);
}
