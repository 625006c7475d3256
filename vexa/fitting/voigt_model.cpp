// The Voigt fit model: the simulated spectrum of the set's fitted lines with
// temperature, transition-moment and group weights, scaled and offset, plus a
// baseline slope and sine, with its derivatives by every parameter at one data
// point; and the hook that recomputes vibrational progressions once per pass.
//
// Gaussian and Lorentzian lines have analytic derivatives. Voigt lines take
// the derivatives of their centre and widths by Ridders' method on the line
// function; the intensity derivative is the profile at unit intensity, since
// the line function is linear in the intensity. Ridders' method works in
// single precision, so it is given the line's offset from the data point (a
// small number) rather than two absolute frequencies, whose difference single
// precision would blur; and it works on a copy of the line's parameters, so
// the vector keeps its values exactly.
#include <cmath>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/numerics/levmar.h"
#include "vexa/records/constants.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/vib.h"
#include "vexa/simulation/voigt_func.h"

namespace {

constexpr short kAreaSetup = 132;
constexpr short kAreaFit = 106;

enum LineKind { KIND_VOIGT = 0, KIND_GAUSS = 1, KIND_LORENTZ = 2 };

// What the model takes at the first point of every pass, per worker.
struct ModelState {
  double k4ln2;
  double r;                 // half-width of the window of a line
  LineKind kind;
  double tdm_s;             // sum of the |fractions|, or 1
  double tdm_d[3];          // derivative factors of the fractions
  double tdm_p[3];          // projections with amplitude data
};
ModelState state[30];

double Sign(double v) { return v < 0.0 ? -1.0 : 1.0; }

void PassStart(short p, short s, double *a, LONG big_g) {
  ModelState &m = state[p];
  m.k4ln2 = 4.0 * std::log(2.0);
  m.r = Sim.LS_SearchPts[s][3] * std::fabs(Dsp.Frq_Stp[3]);
  double gau, lor;
  if (Sim.FI_LS_IdvWidth_Stat[s]) {
    gau = Lsf.Fit_Lines[s] > 0 ? a[3] : 0.0;
    lor = Lsf.Fit_Lines[s] > 0 ? a[4] : 0.0;
  } else {
    gau = a[big_g + VG_GAU];
    lor = a[big_g + VG_LOR];
  }
  m.kind = KIND_VOIGT;
  if (gau != 0.0 && lor == 0.0) m.kind = KIND_GAUSS;
  if (gau == 0.0 && lor != 0.0) m.kind = KIND_LORENTZ;
  if (m.kind != KIND_VOIGT) Sim.LS_Nrm_Stat[s] = 0;
  if (Lsf.TDM_Active_Stat[s]) {
    const double *f = a + big_g + VG_TDM;
    if (!TDM_Fit2Nrm) {
      m.tdm_s = 1.0;
      for (double &d : m.tdm_d) d = 1.0;
    } else {
      m.tdm_s = std::fabs(f[0]) + std::fabs(f[1]) + std::fabs(f[2]);
      for (int k = 0; k < 3; k++) {
        double q = m.tdm_s != 0.0 ? (m.tdm_s - std::fabs(f[k])) / m.tdm_s : 0.0;
        m.tdm_d[k] = q * q;
      }
    }
    for (int k = 0; k < 3; k++)
      m.tdm_p[k] = m.tdm_s != 0.0 ? Sign(f[k]) * std::sqrt(std::fabs(f[k]) / m.tdm_s) : 0.0;
  }
  // A set whose precomputed rows cannot be made stops at the next point.
  if (Sim.FI_LS_MtnAve_Stat[s] && !Lsf.CtrFrq_Stat[s] && a[big_g + VG_SHIFT] == 0.0 &&
      !VoigtFuncInit(s, Lsf.LS_DPtPt[s], a))
    FitRunSetStat(s, FALSE);
}

void Progress(short p, double xp, double shift, LONG func_ct) {
  if (FitRunSeq() || FuncPrnt_Intv <= 0) return;
  const LONG cyc = Lsf.Cur_Cyc[p];
  if ((func_ct + (long long)cyc * Lsf.Fit_USz) % FuncPrnt_Intv != 0) return;
  const double *x = Lsf.Obl_XXX[p];
  if (x == nullptr || Lsf.Fit_USz == 0) return;
  const double x0 = x[0], xn = x[Lsf.Fit_USz - 1];
  const double tot = Lsf.Tot_Cycs > 0 ? (double)Lsf.Tot_Cycs : 1.0;
  const double frac = xn != x0 ? (xp - x0) / (xn - x0) : 0.0;
  ShellStatus(2, L"NLLSF RUNNING - CYCLE=[%ld] %% CMP=[%.1lf]", (long)cyc, (frac + cyc) / tot * 100.0);
  ShellStatus(3, L"[%ld] [%.3lf] [%.3lf] [%.3lf] [%.3lf]", (long)func_ct, xp, xn, x0, shift);
}

// Group of a line: its index into the group factors, or VG_NO_GROUP.
LONG LineGroup(short s, LONG line) {
  if (Lsf.UpdHT_GroupLbl_Tot[s] <= 0 || Lsf.UpdHT_GroupLbl_Set[s] == nullptr) return VG_NO_GROUP;
  LONG g = Lsf.UpdHT_GroupLbl_Set[s][line];
  return (g >= 0 && g < Lsf.UpdHT_GroupLbl_Tot[s] && g < 18) ? g : VG_NO_GROUP;
}

BOOL Flag(short s, LONG line, int slot) {
  return Sim.FI_LS_VarStat[s] != nullptr && Sim.FI_LS_VarStat[s][5 * line + slot];
}

// Lower-state energy of a line; 0 when the set has none for it.
double LowerEnergy(short s, LONG line) {
  const double *e = Sim.FI_HamErg_Vector[s][0];
  const LONG *idx = Sim.FI_Erg_Idx[s][0];
  if (e == nullptr || idx == nullptr) return 0.0;
  LONG k = idx[line];
  return (k >= 0 && k < Sim.FI_Erg_Sz[s]) ? e[k] : 0.0;
}

// The derivative by a line's centre goes to its own slot when that is varied
// and is added to the centre shift's when the shift is varied (the shift moves
// every line as its centre does).
void CentreDerivative(short s, LONG line, double d, BOOL shift_var, double *line_slot, double *shift_slot) {
  if (Flag(s, line, 1)) *line_slot = d;
  if (shift_var) *shift_slot += d;
}

// Ridders' derivative of the line function by block slot k, with at most
// three tries while the error estimate exceeds 1e-5, the step a fifth each try.
double LineDerivative(short s, LONG line, LONG func_ct, double *row, double *blk, int k, double h) {
  if (h == 0.0) return 0.0;
  float err = 1.0e30f, d = 0.0f, step = (float)h;
  for (int tries = 0; tries < 3 && err > 1.0e-5f; tries++) {
    d = dfridr(s, line, func_ct, row, VoigtFuncCalc, blk, k, 0.0f, step, &err);
    step /= 5.0f;
  }
  return d;
}

}  // namespace

void VoigtNLLsfFunc(short p, short s, LONG func_ct, double X_dval, double *a, double *Y_dval, double *dyda, LONG na) {
  const LONG nlines = Lsf.Fit_Lines[s], big_g = 5 * nlines;
  const LONG ngroups = Lsf.UpdHT_GroupLbl_Tot[s];
  *Y_dval = 0.0;
  for (LONG i = 1; i <= na; i++) dyda[i] = 0.0;
  const double xp = X_dval - a[big_g + VG_SHIFT];
  Progress(p, xp, a[big_g + VG_SHIFT], func_ct);
  if (func_ct == 0) PassStart(p, s, a, big_g);
  const ModelState &m = state[p];
  Lsf.UpdHT_GroupLbl_Stat[s][VG_NO_GROUP] = 0;

  const BOOL idv = Sim.FI_LS_IdvWidth_Stat[s];
  const BOOL temp = Lsf.RTemp_Active_Stat[s], tdm = Lsf.TDM_Active_Stat[s];
  const BOOL amp = Sim.FI_Amp_Stat[s] && Sim.FI_ABC_RealAmp[s] != nullptr;
  const BOOL imag = amp && Sim.FI_Imag_Stat[s] && Sim.FI_ABC_ImagAmp[s] != nullptr;
  const BOOL shift_var = Lsf.CtrFrq_Stat[s];
  const double sc = a[big_g + VG_SCL];
  const double hscl = Lsf.NumDev_HScl[s];
  const double ts_stored = Sim.FI_RTemp[s][3], wt_stored = Sim.FI_RTemp[s][2];
  double y = 0.0, last_line = 0.0;

  for (LONG j = 0; j < nlines; j++) {
    const LONG b = 5 * j, line = Lsf.Idx_Beg[s] + j;
    const double centre = a[b + 2];
    if (xp < centre - m.r || xp > centre + m.r) continue;
    if (idv) {
      a[b + 3] = std::fabs(a[b + 3]);
      a[b + 4] = std::fabs(a[b + 4]);
    }
    // Temperature weight.
    double bt = 1.0, f1 = 0.0, e1 = 0.0, f2 = 0.0, e2 = 0.0;
    if (temp) {
      f1 = LowerEnergy(s, line) / (a[big_g + VG_T1] * Sim.FI_T2Erg_Factor[s]);
      e1 = std::exp(-f1);
      bt = e1;
      if (ts_stored != 0.0 && wt_stored != 0.0) {
        f2 = f1 / a[big_g + VG_TS];
        e2 = a[big_g + VG_WT] * std::exp(-f2);
        bt = e1 + e2;
      }
    }
    // Transition-moment weight.
    double tdm_w = 1.0, r_sum = 0.0, q_sum = 0.0;
    int band = -1;
    if (tdm && amp) {
      const float *r = Sim.FI_ABC_RealAmp[s] + 3 * line;
      for (int k = 0; k < 3; k++) r_sum += m.tdm_p[k] * r[k];
      if (imag) {
        const float *q = Sim.FI_ABC_ImagAmp[s] + 3 * line;
        for (int k = 0; k < 3; k++) q_sum += m.tdm_p[k] * q[k];
      }
      a[b + 1] = r_sum * r_sum + q_sum * q_sum;
    } else if (tdm) {
      char bt_lbl = Sim.FI_BT_Lbl[s] ? Sim.FI_BT_Lbl[s][line] : 'N';
      band = bt_lbl == 'A' ? 0 : bt_lbl == 'B' ? 1 : bt_lbl == 'C' ? 2 : -1;
      tdm_w = band >= 0 && m.tdm_s != 0.0 ? std::fabs(a[big_g + VG_TDM + band]) / m.tdm_s : 0.0;
    }
    const double w = bt * tdm_w;
    const double itn = a[b + 1];
    const LONG g = LineGroup(s, line);
    const double h = g == VG_NO_GROUP ? 1.0 : a[big_g + VG_GROUP + g];
    double lval = 0.0;  // the line's value with its group factor, before W
    BOOL progression = FALSE;

    if (m.kind == KIND_GAUSS && Sim.Vib_Stat[s]) {
      progression = TRUE;
      const double gw = a[b + 3];
      const LONG nv = Vib.Seq_Lns[s] ? Vib.Seq_Lns[s][line] : 0;
      for (LONG v = 0; v < nv && gw != 0.0; v++) {
        const double rel = Vib.Itn[s][line][v], iv = rel * itn;
        const double t = (xp - Vib.We[s][line][v]) / gw, e = std::exp(-m.k4ln2 * t * t);
        const double c = 2.0 * m.k4ln2 * iv / gw;
        y += iv * e;
        dyda[b + 1] += rel * e;
        dyda[b + 2] += c * t * e * (1.0 - 2.0 * a[b + 5] * (v + 1));
        dyda[b + 3] += c * t * t * e;
        dyda[b + 5] += c * t * e * (-2.0 * a[b + 2] * (v + 1));
      }
    } else if (m.kind == KIND_GAUSS) {
      const double gw = idv ? a[b + 3] : a[big_g + VG_GAU];
      const double t = (xp - centre) / gw, e = std::exp(-m.k4ln2 * t * t);
      const double c = 2.0 * m.k4ln2 * itn / gw;
      lval = itn * e;
      y += w * lval;
      if (Flag(s, line, 0)) dyda[b + 1] = w * e;
      CentreDerivative(s, line, w * c * t * e, shift_var, &dyda[b + 2], &dyda[big_g + VG_SHIFT]);
      if (idv && Flag(s, line, 2)) dyda[b + 3] = w * c * t * t * e;
      if (!idv && Sim.LS_VarStat[s][2]) dyda[big_g + VG_GAU] += w * c * t * t * e;
    } else if (m.kind == KIND_LORENTZ) {
      const double lw = idv ? a[b + 4] : a[big_g + VG_LOR];
      const double q = 2.0 * (xp - centre) / lw, d = 1.0 + q * q;
      lval = itn / d;
      y += w * lval;
      if (Flag(s, line, 0)) dyda[b + 1] = w / d;
      CentreDerivative(s, line, 4.0 * w * itn * q / (lw * d * d), shift_var, &dyda[b + 2], &dyda[big_g + VG_SHIFT]);
      if (idv && Flag(s, line, 3)) dyda[b + 4] = 2.0 * w * itn * q * q / (lw * d * d);
      if (!idv && Sim.LS_VarStat[s][3]) dyda[big_g + VG_LOR] += 2.0 * w * itn * q * q / (lw * d * d);
    } else {
      Lsf.Nrm_Stat[s] = Sim.LS_Nrm_Stat[s] != 1 ? 1 : 0;
      double *row = Lsf.LS_DPtPt[s] ? Lsf.LS_DPtPt[s][j] : nullptr;
      // The block at unit intensity, centred relative to the data point.
      double blk[5] = {1.0, centre - xp, idv ? a[b + 3] : a[big_g + VG_GAU], idv ? a[b + 4] : a[big_g + VG_LOR],
                       a[b + 5]};
      const double unit = VoigtFuncCalc(s, line, func_ct, row, blk, 0.0);
      lval = itn * unit * h;
      last_line = lval;
      y += w * lval;
      const BOOL group_var = g != VG_NO_GROUP && Lsf.UpdHT_GroupLbl_Stat[s][g];
      if (Flag(s, line, 0) || group_var) {
        dyda[b + 1] = w * h * unit;
        if (group_var) dyda[big_g + VG_GROUP + g] += w * itn * unit;
      }
      blk[0] = itn;
      if (Flag(s, line, 1) || shift_var) {
        const double dc = w * h * LineDerivative(s, line, func_ct, row, blk, 1, Dsp.Frq_Stp[3] * hscl);
        CentreDerivative(s, line, dc, shift_var, &dyda[b + 2], &dyda[big_g + VG_SHIFT]);
      }
      for (int k = 2; k <= 3; k++) {
        if (idv ? Flag(s, line, k) : Sim.LS_VarStat[s][k]) {
          double dk = w * h * LineDerivative(s, line, func_ct, row, blk, k, blk[k] * hscl);
          if (idv)
            dyda[b + 1 + k] = dk;
          else
            dyda[big_g + (k == 2 ? VG_GAU : VG_LOR)] += dk;
        }
      }
    }

    if (!progression) {
      if (temp) {
        const double t1 = a[big_g + VG_T1];
        if (ts_stored == 0.0 || wt_stored == 0.0) {
          dyda[big_g + VG_T1] += (f1 * e1 / t1) * tdm_w * lval;
        } else {
          dyda[big_g + VG_T1] += ((f1 * e1 + f2 * e2) / t1) * tdm_w * lval;
          dyda[big_g + VG_TS] += (f2 / a[big_g + VG_TS]) * e2 * tdm_w * lval;
          dyda[big_g + VG_WT] += (e2 / a[big_g + VG_WT]) * tdm_w * lval;
        }
      }
      if (tdm && amp) {
        const float *r = Sim.FI_ABC_RealAmp[s] + 3 * line;
        for (int k = 0; k < 3; k++) {
          const double pk = m.tdm_p[k];
          if (r_sum != 0.0 && pk != 0.0) dyda[big_g + VG_TDM + k] += (bt * lval / r_sum) * (pk * r[k]) / (pk * pk) * m.tdm_d[k];
          if (imag && q_sum != 0.0 && pk != 0.0) {
            const float *q = Sim.FI_ABC_ImagAmp[s] + 3 * line;
            dyda[big_g + VG_TDM + k] += (bt * lval / q_sum) * (pk * q[k]) / (pk * pk) * m.tdm_d[k];
          }
        }
      } else if (tdm && band >= 0) {
        dyda[big_g + VG_TDM + band] += bt * lval * m.tdm_d[band];
      }
    }
    for (LONG k = b + 1; k <= b + 5; k++) dyda[k] *= sc;
  }

  // Scalar, offset and slope.
  const double u = xp - Sim.Dsp_Intercept[s];
  for (LONG k = big_g + VG_SAMP; k <= big_g + VG_SHIFT + ngroups && k <= na; k++) dyda[k] *= sc;
  dyda[big_g + VG_OFS] = sc;
  y += a[big_g + VG_OFS];
  dyda[big_g + VG_SCL] = y;
  y *= sc;
  y += a[big_g + VG_SLP] * u;
  dyda[big_g + VG_SLP] = u;
  // The shift moves the abscissa of the baseline too: u falls as it rises.
  if (shift_var) dyda[big_g + VG_SHIFT] -= a[big_g + VG_SLP];

  // Baseline sine, and the fixed second sine.
  if (Lsf.Sine_Active_Stat[s]) {
    const double amp0 = a[big_g + VG_SAMP], per0 = a[big_g + VG_SPER], pha0 = a[big_g + VG_SPHA];
    const double a1 = Sim.Dsp_SineAmp[s][1], p1 = Sim.Dsp_SinePeriod_Beg[s][1], f1s = Sim.Dsp_SinePhase[s][1];
    const BOOL second = a1 != 0.0 && p1 != 0.0, rel = Sim.Sine_PhaseRel_Stat[s];
    const double th = PIE2 * (u * per0 + pha0);
    double th1 = 0.0;
    if (second) {
      th1 = PIE2 * (u * p1 + f1s + (rel ? pha0 : 0.0));
      y += a1 * std::sin(th1);
    }
    y += amp0 * std::sin(th);
    dyda[big_g + VG_SAMP] = std::sin(th);
    dyda[big_g + VG_SPER] = PIE2 * u * amp0 * std::cos(th);
    dyda[big_g + VG_SPHA] = PIE2 * amp0 * std::cos(th) + (rel && second ? PIE2 * a1 * std::cos(th1) : 0.0);
    if (shift_var)
      dyda[big_g + VG_SHIFT] -= PIE2 * (amp0 * per0 * std::cos(th) + (second ? a1 * p1 * std::cos(th1) : 0.0));
  }
  *Y_dval = y;

  if (p == 0 && Debug.Local == kAreaSetup && Lsf.Obl_Itn[0] != nullptr && func_ct < (LONG)Lsf.Fit_USz) {
    const double obs = Lsf.Obl_Itn[0][func_ct];
    if (ngroups == 0)
      DebugArea(kAreaSetup, L"P=%hd FUNC CALL=%4ld X=%15.6lf CAL OBS %lf %lf DIFF=%lf V FUNC=%le  DYDA[0]=%le PRM[0]=%le\n",
                (short)0, (long)func_ct, xp, y, obs, y - obs, last_line, dyda[1], a[1]);
    else
      DebugArea(kAreaSetup,
                L"P=%hd FUNC CALL=%4ld X=%15.6lf CAL OBS %lf %lf DIFF=%lf V FUNC=%le  DYDA[GRP0]=%le DYDA[0]=%le "
                L"PRM[0]=%le\n",
                (short)0, (long)func_ct, xp, y, obs, y - obs, last_line, dyda[big_g + VG_GROUP], dyda[1], a[1]);
  }
}

void VibAnharmNLLsfFunc(short s, double *a) {
  for (LONG line = Lsf.Idx_Beg[s]; line <= Lsf.Idx_End[s] && line >= 0; line++) {
    const LONG b = 5 * (line - Lsf.Idx_Beg[s]);
    DebugArea(kAreaFit, L"VIB ANHARM SIM_CT=%ld A=%lf WE=%lf XE=%lf\n", (long)line, a[b + 2], Sim.FI_Sim_Erg[s][line],
              Sim.FI_Exp_Erg[s] ? Sim.FI_Exp_Erg[s][line] : 0.0);
    Sim.FI_Sim_Erg[s][line] = a[b + 2];
    if (Sim.FI_Exp_Erg[s]) Sim.FI_Exp_Erg[s][line] = a[b + 5];
  }
  Sim.FI_Idx_Beg[s] = Lsf.Idx_Beg[s];
  Sim.FI_Idx_End[s] = Lsf.Idx_End[s];
  Sim.Vib_Stat[s] = FitLink.VibAnharmCalc ? FitLink.VibAnharmCalc(s) : FALSE;
  if (!Sim.Vib_Stat[s]) {
    FitRunSetStat(s, FALSE);
    ShellMessage(L"Warning", L"VibAnharmNLLsfFunc()/VibAnharmCalc()\n\nROUTINE FAILED\n\nABORTING");
  }
}
