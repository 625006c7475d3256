// First-order quadrupole hyperfine components of a simulated line: level
// shifts from the Casimir function and the derivatives of the line frequency
// with respect to A, B and C (which are the expectation values of P_g^2 of
// the two levels), component frequencies, relative strengths and, for the
// line-shape fit, the derivatives of every component frequency with respect
// to the coupling constants of both states.
#include "vexa/models/quad_calc.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/debug.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

// Largest spin the component arrays are made for; larger spins give no list.
constexpr double kSpinMax = 100.0;
// Work tables up to this many entries live on the stack; larger spins take
// them from the heap for the call.
constexpr int kStackEntries = 128;
constexpr double kFTol = 1e-6;

// A work table of doubles of the size the spin needs.
class WorkTable {
 public:
  explicit WorkTable(size_t n) : p_(stack_) {
    if (n > (size_t)kStackEntries) {
      heap_.reset(new double[n]());
      p_ = heap_.get();
    }
  }
  double *Data() { return p_; }

 private:
  double stack_[kStackEntries];
  std::unique_ptr<double[]> heap_;
  double *p_;
};

BOOL SpinUsable(double I) { return std::isfinite(I) && I >= 0.0 && I <= kSpinMax; }

// Levels of a state with rotational quantum number J: F = J+I, J+I-1, ...
// down to |J-I|.
int LevelCount(double J, double I) {
  double top = J + I, bottom = std::fabs(J - I);
  return (int)std::floor(top - bottom + kFTol) + 1;
}

void Trace(const TCHAR *name, short ee) {
  if (Debug.Func_Stat == 1) DebugPrint(1, name, ee);
}

// Sizes the component arrays of set s for spin I; FALSE after the Error box.
BOOL SizeComponents(short s, double I, QUADDEF *q) {
  LONG lines = (LONG)((2.0 * I + 1.0) * (2.0 * I + 1.0));
  if (q->Lines[s] == lines && q->Sim_Frq_1st[s] != nullptr) return TRUE;
  if (q->Der_1st[s] != nullptr) DFree2Dim(&q->Der_1st[s], q->Lines[s]);
  q->Lines[s] = 0;
  q->Lns_tot[s] = 0;
  LONG levels = (LONG)(2 * (2.0 * I + 1.0));
  if (DAlloc1Dim(&q->Sim_Frq_1st[s], lines) < 0 || DAlloc1Dim(&q->Exp_Frq_1st[s], lines) < 0 ||
      FAlloc1Dim(&q->Exp_Unc_1st[s], lines) < 0 || FAlloc1Dim(&q->Sim_Itn_1st[s], lines) < 0 ||
      DAlloc1Dim(&q->QN_Lbl_1st[s], 2 * lines) < 0 || DAlloc1Dim(&q->Erg_1st[s], levels) < 0) {
    ShellMessage(L"Error", L"QuadCalc()/Sim_Frq_1st/Exp_Frq_1st/Exp_Unc_1st/Sim_Itn_1st/QN_Lbl_1st/Erg_1st - CORE "
                           L"ALLOCATION ERROR");
    return FALSE;
  }
  q->Lines[s] = lines;
  return TRUE;
}

}  // namespace

LONG QuadItnSize(double I) { return 3 * ((LONG)(2.0 * I) + 1) + 3; }

BOOL QuadItn(LONG J_l, LONG J_h, double I, double *itn, LONG *n1, LONG *n2, LONG *n3, double *QN_FG,
             double *QN_FE) {
  Trace(L"QuadItn()", 0);
  LONG I2 = (LONG)(2.0 * I);
  LONG Fh_max = 2 * J_h + I2, Fh_min = std::abs(2 * J_h - I2);
  LONG Fl_max = 2 * J_l + I2, Fl_min = std::abs(2 * J_l - I2);
  double J = (double)J_h;
  double II = I * (I + 1.0);
  if (Debug.Local == DEBUG_AREA_QUAD)
    DebugArea(DEBUG_AREA_QUAD, L"J_l=%ld J_h=%ld J=%lf I=%lf F_H_MAX=%ld F_H_MIN=%ld F_L_MAX=%ld F_L_MIN=%ld\n",
            (long)J_l, (long)J_h, J, I, (long)Fh_max, (long)Fh_min, (long)Fl_max, (long)Fl_min);
  LONG n = 0;
  auto put = [&](double s, double fg, double fe) {
    itn[n] = s;
    QN_FG[n] = fg;
    QN_FE[n] = fe;
    n++;
  };
  auto skipped = [](const TCHAR *tag) { DebugArea(DEBUG_AREA_QUAD, L"%ls - F=ZERO\n", tag); };
  if (J_l >= 1 && J_h == J_l) {
    for (LONG F2 = Fl_min; F2 <= Fl_max; F2 += 2) {
      double F = F2 / 2.0;
      if (F == 0.0 || F == -1.0) { skipped(L"Q[1]"); continue; }
      double c = J * (J + 1) + F * (F + 1) - II;
      put(c * c * (2 * F + 1) / (F * (F + 1)), F, F);
    }
    *n1 = n;
    for (LONG F2 = Fl_min + 2; F2 <= Fl_max; F2 += 2) {
      double F = (F2 - 2) / 2.0;
      if (F == -1.0) { skipped(L"Q[2]"); continue; }
      put(-(J + F + I + 2) * (J + F - I + 1) * (J - F + I) * (J - F - I - 1) / (F + 1), F + 1, F);
    }
    *n2 = n;
    for (LONG F2 = Fl_min; F2 <= Fl_max - 2; F2 += 2) {
      double F = (F2 + 2) / 2.0;
      if (F == 0.0) { skipped(L"Q[3]"); continue; }
      put(-(J + F + I + 1) * (J + F - I) * (J - F + I + 1) * (J - F - I) / F, F - 1, F);
    }
    *n3 = n;
  } else if (J_l >= 1) {
    for (LONG F2 = Fl_min; F2 <= Fl_max; F2 += 2) {
      double F = (F2 + 2) / 2.0;
      if (F == 0.0) { skipped(L"PR[1]"); continue; }
      put((J + F + I + 1) * (J + F + I) * (J + F - I) * (J + F - I - 1) / F, F - 1, F);
    }
    *n1 = n;
    LONG beg = Fl_min < Fh_min ? Fl_min + 2 : Fl_min;
    for (LONG F2 = beg; F2 <= Fl_max; F2 += 2) {
      double F = F2 / 2.0;
      if (F == 0.0 || F == -1.0) { skipped(L"PR[2]"); continue; }
      put(-(J + F + I + 1) * (J + F - I) * (J - F + I) * (J - F - I - 1) * (2 * F + 1) / (F * (F + 1)), F, F);
    }
    *n2 = n;
    if (beg <= Fh_min) beg += 2;
    for (LONG F2 = beg; F2 <= Fl_max; F2 += 2) {
      double F = (F2 - 2) / 2.0;
      if (F == -1.0) { skipped(L"PR[3]"); continue; }
      put((J - F + I) * (J - F + I - 1) * (J - F - I - 1) * (J - F - I - 2) / (F + 1), F + 1, F);
    }
    *n3 = n;
  } else {
    DebugArea(DEBUG_AREA_QUAD, L"QUAD J=0-1\n");
    double F = J_h + I;
    if (F == 0.0) skipped(L"0[1]");
    else put((F + I + 2) * (F + I + 1) * (F - I + 1) * (F - I) / F, F - 1, F);
    *n1 = n;
    F -= 1.0;
    if (F == 0.0 || F == -1.0) skipped(L"0[2]");
    else put(-(F + I + 2) * (F - I + 1) * (I - F + 1) * (-F - I) * (2 * F + 1) / (F * (F + 1)), F, F);
    *n2 = n;
    F -= 1.0;
    if (F == -1.0) skipped(L"0[3]");
    else put((I - F + 1) * (I - F) * (-F - I) * (-1 - F - I) / (F + 1), F + 1, F);
    *n3 = n;
    for (LONG k = 0; k < n; k++)
      DebugArea(DEBUG_AREA_QUAD, L"QUAD J=0  G=%.1lf E=%.1lf ITN=%lf\n", QN_FG[k], QN_FE[k], itn[k]);
  }
  double sum = 0.0;
  for (LONG k = 0; k < n; k++) sum += itn[k];
  if (sum != 0.0) {
    double scale = 1.0 / sum;
    for (LONG k = 0; k < n; k++) itn[k] *= scale;
  } else {
    DebugArea(DEBUG_AREA_QUAD, L"QUAD SUM ZERO!");
  }
  Trace(L"QuadItn()", 1);
  return TRUE;
}

BOOL QuadCalc(short s, LONG l, SIMDEF *sp, QUADDEF *q) {
  Trace(L"QuadCalc()", 0);
  for (int st = 0; st < 2; st++) {
    double *c = q->eQq_1st[s][st];
    if (c[0] == 0.0 && c[1] == 0.0 && c[2] == 0.0) {
      c[0] = 4.0;
      c[1] = c[2] = -2.0;
      q->NSpin_1st[s] = 1.0;
    }
  }
  double I = q->NSpin_1st[s];
  if (!SpinUsable(I)) {
    q->Lns_tot[s] = 0;
    return FALSE;
  }
  LONG dvs = SimFIDvsNo(s, sp);
  if (!SizeComponents(s, I, q)) return FALSE;
  if (q->NLLsf_stat == 1 && q->Der_1st[s] == nullptr && DAlloc2Dim(&q->Der_1st[s], q->Lines[s], 6) < 0) {
    ShellMessage(L"Error", L"QuadCalc()/Der_1st - CORE ALLOCATION ERROR");
    return FALSE;
  }
  LONG d0 = sp->FI_Dvs_No[0][s];
  // Both states' A, B, C derivatives must lie inside the line's row.
  if (l < 0 || l >= sp->FI_Lines[s] || dvs == 0 || d0 + 3 > dvs || sp->FI_Dev[s] == nullptr ||
      sp->FI_Jkk_Lbl[s] == nullptr || sp->FI_Sim_Erg[s] == nullptr) {
    q->Lns_tot[s] = 0;
    return FALSE;
  }
  if (Debug.Local == DEBUG_AREA_QUAD)
    DebugArea(DEBUG_AREA_QUAD, L"SIM_LN=%ld TOT=%ld DVS_NO(G&E)=%ld %ld\n", (long)l, (long)sp->FI_Lines[s], (long)d0,
            (long)sp->FI_Dvs_No[1][s]);

  // Coupling sums and level values of both states. The level formula is
  // written term for term as the closed form reads, with the factors that do
  // not depend on F computed once per state; each level value comes out the
  // same to the last bit.
  const double *row = sp->FI_Dev[s] + (size_t)dvs * l;
  const short *lbl = sp->FI_Jkk_Lbl[s] + 6 * (size_t)l;
  double Jst[2] = {(double)lbl[3], (double)lbl[0]};
  int nlev[2] = {LevelCount(Jst[0], I), LevelCount(Jst[1], I)};
  int maxlev = nlev[0] > nlev[1] ? nlev[0] : nlev[1];
  WorkTable fval(2 * (size_t)maxlev), qdev(2 * 3 * (size_t)maxlev);
  double *F_of = fval.Data();  // [st * maxlev + m]
  double *lev_dev = qdev.Data();  // [(st * maxlev + m) * 3 + g]
  double *erg = q->Erg_1st[s];
  const BOOL fit = q->NLLsf_stat == 1;
  const BOOL quad_moment = I >= 1.0;
  const double II = I * (I + 1);
  for (int st = 0; st < 2; st++) {
    const double *D = row + st * d0;
    const double *eqq = q->eQq_1st[s][st];
    double X = 0.0;
    for (int g = 0; g < 3; g++) X += eqq[g] * D[g];
    const double J = Jst[st], JJ = J * (J + 1);
    const BOOL shifted = J != 0.0 && quad_moment;
    const double IJ = I * (I + 1) * J * (J + 1);
    const double den = (J + 1) * (2 * J + 3) * 2 * J * (2 * J - 1) * I * (2 * I - 1);
    for (int m = 0; m < nlev[st]; m++) {
      double F = J + I - m;
      F_of[st * maxlev + m] = F;
      double Y = 0.0;
      if (shifted) {
        double C = F * (F + 1) - JJ - II;
        Y = 2.0 * (0.75 * C * (C + 1) - IJ) / den;
      }
      erg[2 * m + 1 - st] = Y * X;
      if (fit)
        for (int g = 0; g < 3; g++) lev_dev[(st * maxlev + m) * 3 + g] = Y * D[g];
    }
  }

  // Strengths, relabelled to (lower F, upper F).
  LONG Jlo = lbl[3], Jup = lbl[0];
  BOOL lower_is_l = Jlo <= Jup;
  LONG nitn = QuadItnSize(I);
  WorkTable itn_t(nitn), fg_t(nitn), fe_t(nitn);
  double *itn = itn_t.Data(), *f_l = fg_t.Data(), *f_u = fe_t.Data();
  LONG n1 = 0, n2 = 0, n3 = 0;
  QuadItn(lower_is_l ? Jlo : Jup, lower_is_l ? Jup : Jlo, I, itn, &n1, &n2, &n3, f_l, f_u);
  if (!lower_is_l) std::swap(f_l, f_u);
  if (Debug.Local == DEBUG_AREA_QUAD)
    DebugArea(DEBUG_AREA_QUAD, L"QUAD ITN [A] - N1=%ld N2=%ld N3=%ld\n", (long)n1, (long)n2, (long)n3);

  // Strength of each (lower level m'', F' - F'' + 1), filled once from the
  // entries so that each candidate finds its own at once.
  WorkTable str_t(3 * (size_t)nlev[0]);
  double *str = str_t.Data();
  for (int i = 0; i < 3 * nlev[0]; i++) str[i] = 0.0;
  for (LONG e = 0; e < n3; e++) {
    int mi = (int)(Jst[0] + I - f_l[e] + 0.5), di = (int)(f_u[e] - f_l[e] + 1.5);
    if (mi >= 0 && mi < nlev[0] && di >= 0 && di < 3) str[3 * mi + di] = itn[e];
  }

  // Components F' <- F'' with |F' - F''| <= 1: F' - F'' is J' - J'' - (m' -
  // m''), a whole number, so the upper levels of lower level m'' are m' = m''
  // + J' - J'' - 1 .. m'' + J' - J'' + 1, taken in rising order.
  const BOOL second = q->SubStat_2nd[s] == 1 && q->QN_Lbl_F_2nd[s] && q->QN_Lbl_JKK_2nd[s] && q->Sim_Frq_2nd[s];
  const LONG cap = q->Lines[s];
  const int dj = (int)(Jst[1] - Jst[0]);
  const float cut = q->Itn_Cut[s];
  double *qn = q->QN_Lbl_1st[s], *frq_out = q->Sim_Frq_1st[s];
  float *itn_out = q->Sim_Itn_1st[s];
  LONG k = 0;
  double line_frq = sp->FI_Sim_Erg[s][l];
  for (int mlo = 0; mlo < nlev[0]; mlo++) {
    double Flo = F_of[mlo];
    int first = mlo + dj - 1, last = mlo + dj + 1;
    if (first < 0) first = 0;
    if (last > nlev[1] - 1) last = nlev[1] - 1;
    for (int mup = first; mup <= last && k < cap; mup++) {
      double Fup = F_of[maxlev + mup];
      qn[2 * k + 1] = Flo;
      qn[2 * k] = Fup;
      float strength = (float)str[3 * mlo + dj - (mup - mlo) + 1];
      itn_out[k] = strength;
      double frq = 0.0;
      if (second) {
        for (LONG c = 0; c < q->Lines_2nd[s]; c++) {
          const short *j2 = q->QN_Lbl_JKK_2nd[s] + 6 * (size_t)c;
          if (q->QN_Lbl_F_2nd[s][2 * c] == Fup && q->QN_Lbl_F_2nd[s][2 * c + 1] == Flo && j2[0] == lbl[0] &&
              j2[1] == lbl[1] && j2[2] == lbl[2] && j2[3] == lbl[3] && j2[4] == lbl[4] && j2[5] == lbl[5]) {
            frq = q->Sim_Frq_2nd[s][c];
            break;
          }
        }
      }
      if (frq == 0.0) frq = erg[2 * mup] + erg[2 * mlo + 1] + line_frq;
      frq_out[k] = frq;
      if (fit) {
        for (int g = 0; g < 3; g++) {
          q->Der_1st[s][k][g] = lev_dev[mlo * 3 + g];
          q->Der_1st[s][k][3 + g] = lev_dev[(maxlev + mup) * 3 + g];
        }
      }
      if (strength >= cut) k++;
    }
  }
  q->Lns_tot[s] = k;
  Trace(L"QuadCalc()", 1);
  return TRUE;
}
