// Levenberg-Marquardt step with per-processing-set state, the Gaussian-sum model,
// covariance spreading and Ridders' derivative.
#include "vexa/numerics/levmar.h"

#include <cmath>
#include <cstdlib>

#include "vexa/numerics/linalg.h"
#include "vexa/numerics/report.h"
#include "vexa/records/lsf.h"

#define MRQ_TRACE_AREA 106

// Work state of one processing set; it survives between the calls of a fit and is
// reused by the next fit on the same set.
struct MRQSET {
  double *atry;     // trial parameters [ma+1]
  double *da;       // step, then the trial gradient [ma+1]
  double *beta;     // gradient at the accepted parameters [ma+1]
  double *oneda;    // right-hand side of the solve, (mfit+1) rows of 2
  double **oneda_rows;
  LONG ma1;         // remembered length of atry, da, beta
  LONG mfit1;       // remembered row count of oneda
  double ochisq;    // chi-square at the accepted parameters
  double *dyda;     // model derivatives of one point [ma+1]
  LONG dyda1;       // remembered length of dyda
  LONG *nz;         // positions 1..mfit whose derivative is not 0 at the point [ma+1]
};

static MRQSET mrq_sets[MRQ_PROC_SETS];

static BOOL RunFlag(short sim_set) { return sim_set >= 0 && sim_set < 9 && Lsf.Run_Stat[sim_set]; }

static void MrqFreeStep(MRQSET *s)
{
  free(s->atry);
  free(s->da);
  free(s->beta);
  free(s->oneda);
  free(s->oneda_rows);
  s->atry = s->da = s->beta = s->oneda = nullptr;
  s->oneda_rows = nullptr;
  s->ma1 = 0;
  s->mfit1 = 0;
}

// Regrows the step arrays of a set to the sizes of this fit.
static BOOL MrqGrowStep(MRQSET *s, LONG ma, LONG mfit)
{
  const TCHAR *failed = nullptr;
  if (s->mfit1 != mfit + 1) {
    free(s->oneda);
    free(s->oneda_rows);
    s->oneda = (double *)calloc((size_t)(mfit + 1) * 2, sizeof(double));
    s->oneda_rows = (double **)calloc((size_t)mfit + 1, sizeof(double *));
    if (!s->oneda || !s->oneda_rows) {
      failed = L"oneda";
    } else {
      for (LONG r = 0; r <= mfit; r++) s->oneda_rows[r] = s->oneda + (size_t)r * 2;
      s->mfit1 = mfit + 1;
    }
  }
  if (!failed && s->ma1 != ma + 1) {
    free(s->atry);
    free(s->da);
    free(s->beta);
    s->atry = (double *)calloc((size_t)ma + 1, sizeof(double));
    s->da = (double *)calloc((size_t)ma + 1, sizeof(double));
    s->beta = (double *)calloc((size_t)ma + 1, sizeof(double));
    if (!s->atry) failed = L"atry";
    else if (!s->da) failed = L"da";
    else if (!s->beta) failed = L"beta";
    else s->ma1 = ma + 1;
  }
  if (failed) {
    MrqFreeStep(s);
    ShellMessage(L"Error", L"mrqmin()/%ls - CORE ALLOCATION ERROR", failed);
    return FALSE;
  }
  return TRUE;
}

short mrqcof(short proc_set, short sim_set, double *x, double *y, double *sig, LONG ndata, double *a, LONG ma,
             LONG *lista, LONG mfit, double **alpha, double *beta, double *chisq, MrqModelFn funcs1,
             MrqPassFn funcs2)
{
  if (proc_set < 0 || proc_set >= MRQ_PROC_SETS) return -1;
  MRQSET *s = &mrq_sets[proc_set];
  BOOL trace = NumTraceOn(MRQ_TRACE_AREA);
  if (trace) NumTrace(L"ENTER mrqcof()\n");
  if (s->dyda1 != ma + 1) {
    free(s->dyda);
    free(s->nz);
    s->dyda = (double *)calloc((size_t)ma + 1, sizeof(double));
    s->nz = (LONG *)calloc((size_t)ma + 1, sizeof(LONG));
    if (!s->dyda || !s->nz) {
      free(s->dyda);
      free(s->nz);
      s->dyda = nullptr;
      s->nz = nullptr;
      s->dyda1 = 0;
      ShellMessage(L"Error", L"mrqcof()/dyda - CORE ALLOCATION ERROR");
      return -1;
    }
    s->dyda1 = ma + 1;
  }
  double *dyda = s->dyda;
  LONG *nz = s->nz;
  for (LONG j = 1; j <= mfit; j++) {
    for (LONG k = 1; k <= j; k++) alpha[j][k] = 0.0;
    beta[j] = 0.0;
  }
  if (funcs2) funcs2(sim_set, a);
  *chisq = 0.0;
  for (LONG i = 1; i <= ndata; i++) {
    double ymod = 0.0;
    funcs1(proc_set, sim_set, i - 1, x[i], a, &ymod, dyda, ma);
    if (!RunFlag(sim_set)) return -1;
    double sig2i = 1.0 / (sig[i] * sig[i]);
    double dy = y[i] - ymod;
    // Terms of a derivative 0 add nothing: only the fitted parameters this
    // point depends on enter (a model of many local lines touches few).
    LONG n_nz = 0;
    for (LONG j = 1; j <= mfit; j++)
      if (dyda[lista[j]] != 0.0) nz[n_nz++] = j;
    for (LONG a = 0; a < n_nz; a++) {
      const LONG j = nz[a];
      double wt = dyda[lista[j]] * sig2i;
      for (LONG b = 0; b <= a; b++) alpha[j][nz[b]] += wt * dyda[lista[nz[b]]];
      beta[j] += dy * wt;
    }
    *chisq += dy * dy * sig2i;
  }
  for (LONG j = 2; j <= mfit; j++)
    for (LONG k = 1; k < j; k++) alpha[k][j] = alpha[j][k];
  if (trace) NumTrace(L"EXIT mrqcof()\n");
  return 1;
}

short mrqmin(short proc_set, short sim_set, double *x, double *y, double *sig, LONG ndata, double *a, LONG ma,
             LONG *lista, LONG mfit, double **covar, double **alpha, double *chisq, MrqModelFn funcs1,
             MrqPassFn funcs2, double *alamda)
{
  BOOL trace = NumTraceOn(MRQ_TRACE_AREA);
  if (trace) NumTrace(L"ENTER mrqmin() - ENTER alamda = %lf\n", *alamda);
  if (*alamda == -10.0) return 1;
  if (proc_set < 0 || proc_set >= MRQ_PROC_SETS) return -1;
  MRQSET *s = &mrq_sets[proc_set];

  if (*alamda < 0.0) {
    if (!MrqGrowStep(s, ma, mfit)) return -1;
    if (!ListaComplete(L"mrqmin()", lista, ma, mfit)) return -1;
    if (!RunFlag(sim_set)) return -1;
    *alamda = 0.001;
    if (!RunFlag(sim_set)) return -1;
    if (mrqcof(proc_set, sim_set, x, y, sig, ndata, a, ma, lista, mfit, alpha, s->beta, chisq, funcs1, funcs2) == -1)
      return -1;
    s->ochisq = *chisq;
    if (trace) NumTrace(L"EXIT mrqmin()\n");
    return 1;
  }

  // A step or covariance call needs the arrays of an initialising call.
  if (s->ma1 != ma + 1 || s->mfit1 != mfit + 1) return -1;
  for (LONG j = 1; j <= mfit; j++) {
    for (LONG k = 1; k <= mfit; k++) covar[j][k] = alpha[j][k];
    covar[j][j] = alpha[j][j] * (1.0 + *alamda);
    s->oneda_rows[j][1] = s->beta[j];
  }
  if (gaussj(covar, mfit, s->oneda_rows, 1) == -1) return -1;
  for (LONG j = 1; j <= mfit; j++) s->da[j] = s->oneda_rows[j][1];
  if (*alamda == 0.0) return 1;

  for (LONG j = 1; j <= ma; j++) s->atry[j] = a[j];
  for (LONG j = 1; j <= mfit; j++) s->atry[lista[j]] = a[lista[j]] + s->da[j];
  if (!RunFlag(sim_set)) return -1;
  if (mrqcof(proc_set, sim_set, x, y, sig, ndata, s->atry, ma, lista, mfit, covar, s->da, chisq, funcs1, funcs2) ==
      -1)
    return -1;
  if (s->ochisq > *chisq) {
    *alamda *= 0.1;
    s->ochisq = *chisq;
    for (LONG j = 1; j <= mfit; j++) {
      for (LONG k = 1; k <= mfit; k++) alpha[j][k] = covar[j][k];
      s->beta[j] = s->da[j];
      a[lista[j]] = s->atry[lista[j]];
    }
  } else {
    *alamda *= 10.0;
    *chisq = s->ochisq;
  }
  if (trace) NumTrace(L"EXIT mrqmin()\n");
  return 1;
}

void fgauss(double x, double *a, double *y, double *dyda, LONG na)
{
  *y = 0.0;
  for (LONG i = 1; i <= na - 1; i += 3) {
    double c = std::sqrt(2.77258872224);  // sqrt(4 ln 2): FWHM to Gaussian width
    double w = a[i + 2];
    double u = c * (x - a[i + 1]) / w;
    double e = std::exp(-u * u);
    *y += a[i] * e;
    dyda[i] = e;
    dyda[i + 1] = 2.0 * a[i] * e * u * c / w;
    dyda[i + 2] = 2.0 * a[i] * e * u * u / w;
  }
}

void covsrt(double **covar, LONG ma, LONG *lista, LONG mfit)
{
  for (LONG j = 1; j < ma; j++)
    for (LONG i = j + 1; i <= ma; i++) covar[i][j] = 0.0;
  for (LONG i = 1; i < mfit; i++) {
    for (LONG j = i + 1; j <= mfit; j++) {
      if (lista[j] > lista[i])
        covar[lista[j]][lista[i]] = covar[i][j];
      else
        covar[lista[i]][lista[j]] = covar[i][j];
    }
  }
  double first = covar[1][1];
  for (LONG j = 1; j <= ma; j++) {
    covar[1][j] = covar[j][j];
    covar[j][j] = 0.0;
  }
  covar[lista[1]][lista[1]] = first;
  for (LONG j = 2; j <= mfit; j++) covar[lista[j]][lista[j]] = covar[1][j];
  for (LONG j = 2; j <= ma; j++)
    for (LONG i = 1; i < j; i++) covar[i][j] = covar[j][i];
}

float dfridr(short sim_set, LONG sim_ln, LONG fc_ct, double *ls_dpt, DfridrFn func, double *prm, LONG prm_no,
             float x, float h, float *err)
{
  const float shrink = 1.4f;            // step reduction per column
  const float shrink2 = 1.96f;          // shrink squared
  const float big = 1.0e30f;
  const float safe = 2.0f;              // stop when the error grows by this factor
  const int ntab = 10;
  if (h == 0.0f) {
    ShellMessage(L"Error", L"dfridr()\n\nh must be nonzero in dfridr");
    *err = big;
    return 0.0f;
  }
  // Extrapolation tableau of this call, rows and columns 1..10.
  float tab[ntab + 1][ntab + 1];
  auto central = [&](float step) -> float {
    prm[prm_no] += (double)step;
    float fp = (float)func(sim_set, sim_ln, fc_ct, ls_dpt, prm, (double)x);
    prm[prm_no] -= 2.0 * (double)step;
    float fm = (float)func(sim_set, sim_ln, fc_ct, ls_dpt, prm, (double)x);
    prm[prm_no] += (double)step;
    return (fp - fm) / (2.0f * step);
  };
  float hh = h;
  tab[1][1] = central(hh);
  float ans = tab[1][1];
  *err = big;
  for (int i = 2; i <= ntab; i++) {
    hh /= shrink;
    tab[1][i] = central(hh);
    float fac = shrink2;
    for (int j = 2; j <= i; j++) {
      tab[j][i] = (tab[j - 1][i] * fac - tab[j - 1][i - 1]) / (fac - 1.0f);
      fac = shrink2 * fac;
      float e1 = std::fabs(tab[j][i] - tab[j - 1][i]);
      float e2 = std::fabs(tab[j][i] - tab[j - 1][i - 1]);
      float errt = e1 > e2 ? e1 : e2;
      if (errt <= *err) {
        *err = errt;
        ans = tab[j][i];
      }
    }
    if (std::fabs(tab[i][i] - tab[i - 1][i - 1]) >= safe * (*err)) break;
  }
  return ans;
}
