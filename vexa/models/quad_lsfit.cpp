// The hyperfine line-shape fit and its two model functions.
#include "vexa/models/quad_lsfit.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/models/quad_calc.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/numerics/levmar.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/whole_input.h"

namespace {

// Parameters are 1-based, a[1]..a[27]. The models use only 4, 5, 16, 17 (couplings), 26 (scale)
// and 27 (offset).
constexpr LONG kPrms = 27;
// Component row layout: 0-3 frequency derivatives for the four couplings, 4-5 zero, 6 line
// frequency, 7 amplitude, 8 full width.
constexpr int kCols = 9;
// 4 ln 2: with it, exp(-4 ln2 (dx/w)²) is 1/2 at dx = w/2, so w is the full width at half maximum.
constexpr double kGauss4Ln2 = 2.77258872224;
// Places of the fitted couplings in the parameter vector: ground eQq(zz),
// ground difference, excited eQq(zz), excited difference.
constexpr LONG kCoupling[4] = {4, 5, 16, 17};

// Model counters of the detail lines: one per model, never reset.
LONG lor_counter = 0, gau_counter = 0;

void Trace(const TCHAR *name, short ee) {
  if (Debug.Func_Stat == 1) DebugPrint(1, name, ee);
}

// Detail lines of the fit go into its log while the area code is 106.
BOOL Detail() { return Debug.Local == DEBUG_AREA_QUAD_FIT && Log_fp != nullptr; }

// Prints a[1..27], per_line to a log line.
void LogParams(const double *a, int per_line) {
  for (LONG j = 1; j <= kPrms; j++) {
    FilePrintf(Log_fp, "  PRM[ %2ld ] = %14.6lf", (long)j, a[j]);
    if (j % per_line == 0) fprintf(Log_fp, "\n");
  }
}

// Observed values of the running fit, for the detail lines of the models.
const double *fit_obs = nullptr;

// A 1-based square matrix of the fit.
struct Matrix1 {
  std::vector<double> cells;
  std::vector<double *> rows;
  // One contiguous block plus row pointers, with row and column 0 unused. rows.data() is the
  // 1-based double** that mrqmin takes; cells start at zero.
  explicit Matrix1(LONG n) : cells((size_t)(n + 1) * (n + 1)), rows((size_t)(n + 1)) {
    for (LONG i = 0; i <= n; i++) rows[i] = cells.data() + (size_t)i * (n + 1);
  }
};

// What the fit works on. The points, parameters and matrices are the fit's
// own; the component rows live in Lsf.Sim_Prms, which only this fit uses.
// Everything is released on every way out.
struct FitWork {
  std::vector<double> x, y, sig, a;
  std::vector<LONG> lista;
  Matrix1 covar{kPrms}, alpha{kPrms};
  LONG rows = 0;
  // a and lista start zeroed with room for indices 1..kPrms.
  FitWork() : a(kPrms + 1), lista(kPrms + 1) {}
  ~FitWork() {
    // rows is the count given to DAlloc2Dim, so the free matches the allocation.
    if (Lsf.Sim_Prms) DFree2Dim(&Lsf.Sim_Prms, rows);
    Lsf.Lines[0] = 0;
    Lsf.Run_Stat[0] = 0;
    Quad.NLLsf_stat = 0;
    fit_obs = nullptr;
    // The log, written as the fit goes, is on the disk once it is closed.
    if (Log_fp) PlatformCloseSynced(Log_fp, QUAD_LOG_FLNM);
    Log_fp = nullptr;
  }
};

// Collects one row per component of every line of set A with f_beg <= f < f_end.
void CollectComponents(double f_beg, double f_end, std::vector<double> &rows) {
  // While NLLsf_stat is 1, QuadCalc fills Der_1st, which the rows are built from; it is set back
  // to 0 below.
  Quad.NLLsf_stat = 1;
  for (LONG l = 0; l < Sim.FI_Lines[0]; l++) {
    double f = Sim.FI_Sim_Erg[0][l];
    // Lines outside [f_beg, f_end), or those QuadCalc refuses (empty component list), add no row.
    if (f < f_beg || f >= f_end || !QuadCalc(0, l, &Sim, &Quad)) continue;
    double tdm = 1.0;
    if (Sim.TDM_TrackBar_Hwnd[0] != nullptr && Sim.FI_BT_Lbl[0] != nullptr) {
      int k = Sim.FI_BT_Lbl[0][l] - 'A';
      // A type label 'A'-'C' scales by its percentage: label 'B' with 40 gives 0.4.
      if (k >= 0 && k < 3) tdm = Sim.FI_TDM_Pc[0][k] / 100.0;
    }
    double lor = Sim.LS_Lor_FWHM[0], gau = Sim.LS_Gau_FWHM[0];
    // Lorentzian width alone when only it is set, Gaussian width alone when only it is set,
    // otherwise the Lorentzian width.
    double width = lor != 0.0 && gau == 0.0 ? lor : lor == 0.0 && gau != 0.0 ? gau : lor;
    for (LONG q = 0; q < Quad.Lns_tot[0]; q++) {
      const double *D = Quad.Der_1st[0][q];
      // For couplings c0, c1, c2 with c0+c1+c2 = 0, c0·D0 + c1·D1 + c2·D2 equals c0·p0 +
      // (c1−c2)·p1. p0 and p1 are thus the slopes for eQq(zz) and the difference of the lower
      // level; p2 and p3 are the same for the upper level.
      double p[kCols] = {D[0] - (D[1] + D[2]) / 2.0, (D[1] - D[2]) / 2.0, D[3] - (D[4] + D[5]) / 2.0,
                         (D[4] - D[5]) / 2.0, 0.0, 0.0, f,
                         Quad.Sim_Itn_1st[0][q] * (double)Sim.FI_Sim_Itn[0][l] * tdm, width};
      rows.insert(rows.end(), p, p + kCols);
      if (Detail())
        FilePrintf(Log_fp, "SIM_CT %ld QUAD %ld ITN = %lf WID = %lf DER = %lf %lf %lf %lf %lf %lf\n", (long)l, (long)q,
                p[7], p[8], p[0], p[1], p[2], p[3], p[4], p[5]);
    }
  }
  Quad.NLLsf_stat = 0;
}

// Sum over the component rows of profile(x - c, w) and its slope.
template <typename Profile>
void Model(short set, double x, double *a, double *y, double *dyda, LONG na, Profile profile) {
  // Every derivative is cleared, so parameters the model does not use have slope 0.
  for (LONG j = 1; j <= na; j++) dyda[j] = 0.0;
  double S = 0.0, g[4] = {0, 0, 0, 0};
  for (LONG i = 0; i < Lsf.Lines[set]; i++) {
    const double *P = Lsf.Sim_Prms[i];
    // Component centre: line frequency plus the four linear coupling shifts.
    double c = a[4] * P[0] + a[5] * P[1] + a[16] * P[2] + a[17] * P[3] + P[6];
    double e = 0.0, s = 0.0;
    profile(x - c, P[8], P[7], &e, &s);
    S += e;
    // s is the slope of the profile with respect to the centre, so by the chain rule each coupling
    // gets s times its row factor.
    for (int k = 0; k < 4; k++) g[k] += s * P[k];
  }
  *y = a[26] * S + a[27];
  // Scale and offset enter linearly: dy/da26 = S and dy/da27 = 1.
  for (int k = 0; k < 4; k++) dyda[kCoupling[k]] = a[26] * g[k];
  dyda[26] = S;
  dyda[27] = 1.0;
}

}  // namespace

void QuadLorentzian(short, short set, LONG, double x, double *a, double *y, double *dyda, LONG na) {
  Model(set, x, a, y, dyda, na, [](double dx, double w, double amp, double *e, double *s) {
    // u = ±1 at dx = ±w/2, where the profile is half its amplitude. The slope with respect to the
    // centre is 4(e/w)·u/q.
    double u = 2.0 * dx / w, q = 1.0 + u * u;
    *e = amp / q;
    *s = 4.0 * (*e / w) * (u / q);
  });
  if (Detail() && fit_obs && lor_counter < (LONG)Lsf.Fit_USz) {
    // The k-th logged call is set against observed point k+1; after Fit_USz calls nothing more is
    // logged.
    double obs = fit_obs[lor_counter + 1];
    FilePrintf(Log_fp, "[%15.6lf] [%lf] [%lf] X:CALC:CALC:OBS PERC DIFF[%ld]=[%lf]\n", x, *y, obs, (long)lor_counter,
            100.0 * (*y - obs) / obs);
    lor_counter++;
  }
}

void QuadGaussian(short, short set, LONG, double x, double *a, double *y, double *dyda, LONG na) {
  Model(set, x, a, y, dyda, na, [](double dx, double w, double amp, double *e, double *s) {
    // The slope with respect to the centre is 2·4ln2·(e/w)·u.
    double u = dx / w;
    *e = amp * std::exp(-kGauss4Ln2 * u * u);
    *s = 2.0 * kGauss4Ln2 * (*e / w) * u;
  });
  if (Detail() && fit_obs && gau_counter < (LONG)Lsf.Fit_USz) {
    double obs = fit_obs[gau_counter + 1];
    FilePrintf(Log_fp, "%15.6lf %lf %lf X:CALC:OBS PERC DIFF[ %ld ] %lf\n", x, *y, obs, (long)gau_counter,
            100.0 * (*y - obs) / obs);
    gau_counter++;
  }
}

int QuadLineShapeFit(void) {
  Trace(L"QuadLineShapeFit()", 0);
  LONG m0 = Win.Mark_LAry[0][0], m1 = Win.Mark_LAry[0][1];
  // The two marks may be set in either order.
  if (m1 < m0) std::swap(m0, m1);
  LONG n = m1 - m0;
  // Returns 1 for these two refusals and on success, and 0 on every later failure.
  if (n == 0 || m0 < 0) {
    ShellMessage(L"Warning", L"MARK FIT INTERVAL FIRST\n\nABORTING");
    return 1;
  }
  double sig = Quad.Sig_All[0];
  // The negated test also refuses NaN.
  if (!(sig > 0.0) || !std::isfinite(sig)) {
    ShellMessage(L"Warning", L"SIG [%lf] MUST BE ABOVE ZERO\n\nABORTING", sig);
    return 1;
  }
  short chn = Win.Act_ChnNo;
  // A channel index outside 0-8 gives an empty name, which is never opened and ends at the next
  // check.
  const TCHAR *data = chn >= 0 && chn < 9 ? Dsp.TFlnm[chn] : L"";
  // Made before any later return, so its destructor resets the fit state and closes the log on
  // every path.
  FitWork work;
  // The channel as a checked input: a regular file only, and its points
  // taken only when it did not change while they were read. They are read
  // before the log is begun, so that a channel refused leaves the old log.
  CheckedInput in;
  // A file that is simply not there falls through to the not-open message below; any other open
  // fault is reported with its cause.
  if (data[0] && !in.Open(data) && !InputNotThere(in)) {
    ShellMessage(L"Warning", L"CHANNEL FILE [%ls] %ls\n\nABORTING", data, in.OpenFault().c_str());
    return 0;
  }
  if (!in.IsOpen()) {
    ShellMessage(L"Warning", L"FAILED TO OPEN [%ls] FOR WRITING | [%ls] FOR READING\n\nABORTING", L"quad.log", data);
    return 0;
  }
  std::vector<float> pts((size_t)n);
  BOOL read_ok = in.Seek(m0) && in.Read(pts.data(), n) == n;
  // A fault (such as a change while reading) is reported before a short read, so it is not
  // mistaken for an early end of file.
  const std::wstring cause = in.Fault();
  in.Close();
  if (!cause.empty()) {
    ShellMessage(L"Warning", L"CHANNEL FILE [%ls] %ls\n\nABORTING", data, cause.c_str());
    return 0;
  }
  if (!read_ok) {
    ShellMessage(L"Warning", L"PREMATURE EOF IN [%ls]\n\nABORTING", data);
    return 0;
  }
  Log_fp = _wfopen(QUAD_LOG_FLNM, L"w");
  if (Log_fp == nullptr) {
    ShellMessage(L"Warning", L"FAILED TO OPEN [%ls] FOR WRITING | [%ls] FOR READING\n\nABORTING", L"quad.log", data);
    return 0;
  }
  Lsf.Fit_USz = (ULONG)n;
  work.x.assign((size_t)n + 1, 0.0);
  work.y.assign((size_t)n + 1, 0.0);
  work.sig.assign((size_t)n + 1, sig);
  // Both ends are taken back by set A's shift, so they compare with the unshifted line frequencies
  // of FI_Sim_Erg.
  double f_beg = FilePos2AbsFrq(3, m0) - Sim.FI_Shift_New[0], f_end = FilePos2AbsFrq(3, m1) - Sim.FI_Shift_New[0];
  if (f_end < f_beg) std::swap(f_beg, f_end);
  for (LONG i = 0; i < n; i++) {
    // Points are spaced by channel 3's frequency step from the lower end, 1-based like y and sig.
    work.x[i + 1] = f_beg + i * Dsp.Frq_Stp[3];
    work.y[i + 1] = pts[i];
    if (Detail()) FilePrintf(Log_fp, "%ld FRQ=%lf ITN=%le\n", (long)i, work.x[i + 1], (double)pts[i]);
  }

  // Component rows: as many as the interval holds.
  std::vector<double> rows;
  CollectComponents(f_beg, f_end, rows);
  LONG nrows = (LONG)(rows.size() / kCols);
  // At least one row is allocated so Sim_Prms is never null. Lines[0] keeps the true count, and
  // with 0 rows the model sums nothing.
  if (DAlloc2Dim(&Lsf.Sim_Prms, nrows > 0 ? nrows : 1, kCols) < 0) {
    ShellMessage(L"Error", L"QuadLineShapeFit()/Lsf.Sim_Prms - CORE ALLOCATION ERROR");
    return 0;
  }
  work.rows = nrows > 0 ? nrows : 1;
  for (LONG i = 0; i < nrows; i++)
    for (int k = 0; k < kCols; k++) Lsf.Sim_Prms[i][k] = rows[(size_t)i * kCols + k];
  Lsf.Lines[0] = nrows;

  // Parameters, varied first in the index list.
  double *a = work.a.data();
  // Start values: eQq(zz) and eQq(xx)-eQq(yy) of both states, then the display scale and offset.
  a[4] = Quad.Rc_2nd[0][3];
  a[5] = Quad.Rc_2nd[0][4] - Quad.Rc_2nd[0][5];
  a[16] = Quad.Rc_2nd[1][3];
  a[17] = Quad.Rc_2nd[1][4] - Quad.Rc_2nd[1][5];
  a[26] = Sim.Dsp_Scalar[0];
  a[27] = Sim.Dsp_OffSet[0];
  BOOL varied[kPrms + 1] = {};
  varied[4] = Quad.LsfStat_2nd[0][3] == 1;
  varied[5] = Quad.LsfStat_2nd[0][4] == 1;
  varied[16] = Quad.LsfStat_2nd[1][3] == 1;
  varied[17] = Quad.LsfStat_2nd[1][4] == 1;
  varied[26] = varied[27] = TRUE;
  LONG *lista = work.lista.data(), mfit = 0, nfix = 0;
  for (LONG j = 1; j <= kPrms; j++)
    if (varied[j]) lista[++mfit] = j;
  for (LONG j = 1; j <= kPrms; j++) {
    if (!varied[j]) lista[mfit + ++nfix] = j;
    // j - nfix is the number of varied parameters up to j.
    if (j <= 25) FilePrintf(Log_fp, "var_ct %ld fix_ct = %ld PRM = %lf\n", (long)(j - nfix), (long)nfix, a[j]);
  }
  for (LONG j = 1; j <= kPrms; j++) FilePrintf(Log_fp, "PRM[ %ld ] = %lf\n", (long)j, a[j]);
  Lsf.Tot_Prms[0] = kPrms;
  Lsf.Fit_Prms[0] = mfit;
  FilePrintf(Log_fp, "Lsf.Tot_Prms[ proc_set ] = %ld Lsf.Fit_Prms[ proc_set ] = %ld\n", (long)kPrms, (long)mfit);

  double lor = Sim.LS_Lor_FWHM[0], gau = Sim.LS_Gau_FWHM[0];
  // A model is chosen only for a pure Lorentzian or a pure Gaussian. Otherwise step() does
  // nothing, and the couplings are written back at their start values with standard deviations of
  // 0 from the zeroed covariance.
  MrqModelFn model = lor != 0.0 && gau == 0.0 ? QuadLorentzian : lor == 0.0 && gau != 0.0 ? QuadGaussian : nullptr;
  Lsf.Run_Stat[0] = 1;
  fit_obs = work.y.data();
  // In the usual mrqmin convention, a negative alamda starts the fit and a last call with 0 fills
  // covar before returning.
  double alamda = -1.0, *chisq = &Lsf.Chi_Sq[0][0];
  auto step = [&]() {
    if (model)
      mrqmin(0, 0, work.x.data(), work.y.data(), work.sig.data(), n, a, kPrms, lista, mfit, work.covar.rows.data(),
             work.alpha.rows.data(), chisq, model, nullptr, &alamda);
  };
  for (LONG c = 0; c < Quad.LsfCycs_2nd; c++) {
    step();
    LogParams(a, 3);
    FilePrintf(Log_fp, "  CHI_SQ = %lf ALAMDA = %lf\n", *chisq, alamda);
    fflush(Log_fp);
  }
  alamda = 0.0;
  step();
  Lsf.Run_Stat[0] = 0;

  BOOL finite = std::isfinite(*chisq);
  for (LONG j = 1; j <= kPrms; j++) finite = finite && std::isfinite(a[j]);
  // Any non-finite chi-square or parameter leaves every constant as it was.
  if (!finite) {
    ShellMessage(L"Warning", L"NON-LINEAR FIT ENDED ON VALUES THAT ARE NOT FINITE\n\nCONSTANTS NOT CHANGED");
    return 0;
  }
  for (LONG j = 1; j <= mfit; j++) {
    LONG p = lista[j];
    // Indices below 13 belong to the ground state, the rest to the excited state. Only eQq(zz) (4,
    // 16) and the difference (5, 17) are written back.
    int st = p < 13 ? 0 : 1, k = p == 4 || p == 16 ? 3 : p == 5 || p == 17 ? 4 : -1;
    if (k < 0) continue;
    if (k == 3) {
      Quad.Rc_2nd[st][3] = a[p];
    } else {
      // lista rises, so a varied eQq(zz) is stored before its state's difference is turned back
      // into rc[4] and rc[5] by the same rule as the file reader.
      Quad.Rc_2nd[st][4] = (a[p] - Quad.Rc_2nd[st][3]) / 2.0;
      Quad.Rc_2nd[st][5] = -(Quad.Rc_2nd[st][4] + Quad.Rc_2nd[st][3]);
    }
    Quad.Rc_SD_2nd[st][k] = std::sqrt(std::fabs(work.covar.rows[j][j]));
  }
  Sim.Dsp_Scalar[0] = a[26];
  Sim.Dsp_OffSet[0] = a[27];
  // The chi-square itself is stored, not an rms.
  Quad.OmC_2nd[0] = *chisq;

  fprintf(Log_fp, "FINAL PARAMETERS\n");
  LogParams(a, 4);
  FilePrintf(Log_fp, "  CHI_SQ = %lf ALAMDA = %lf\n", *chisq, alamda);
  fprintf(Log_fp, "COVARIANCE MATRIX\n");
  for (LONG j = 1; j <= mfit; j++) {
    fprintf(Log_fp, "\n    ");
    for (LONG k = 1; k <= mfit; k++) FilePrintf(Log_fp, "%-10.1le", work.covar.rows[j][k]);
  }
  fprintf(Log_fp, "\n\n");
  Trace(L"QuadLineShapeFit()", 1);
  return 1;
}
