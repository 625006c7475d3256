// kiv's Levenberg-Marquardt fit: the model function with numeric derivatives
// over runs of the outside program, the fit cycles with their convergence
// test, and the report of the fitted parameters, their covariance and the
// final geometry's values in "kiv.out".
#include "kiv/kiv.h"
#include "kiv/text.h"

#include <cmath>

#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/levmar.h"
#include "vexa/records/lsf.h"
#include "vexa/core/line_print.h"

namespace {

// mrqmin's processing set and simulation set of kiv's fit; the simulation
// set's run flag is the fit's abort flag.
constexpr short KIV_PROC_SET = 0;
constexpr short KIV_SIM_SET = 0;

// The run whose fit is under way: the model function has no other way to it.
KIVRUN *g_fit_run = nullptr;

// Observed rotational constant of observable i (MHz), 0 when not observed.
double ObsConstant(const KIVRUN *run, int i)
{
  return i < run->nobs && run->obs[i] != 0 ? KIV_MHZ_AMU_A2 / run->obs[i] : 0.0;
}

// Observed angle k of rotor r, 0 when not observed.
double ObsAngle(const KIVRUN *run, int r, int k)
{
  int i = 3 * (r + 1) + k;
  return i < run->nobs ? run->obs[i] : 0.0;
}

// The first evaluation of a run also lists the calculated constants and the
// angles of every rotor by each axis method its atoms allow.
bool WriteInitialValues(KIVRUN *run)
{
  FILE *out = run->out;
  FilePrintf(out, "\nINITIAL CALCULATED VALUES\n");
  FilePrintf(out, "   A=%18.10lf  B=%18.10lf  C=%18.10lf\n", KIV_MHZ_AMU_A2 / run->calc[0],
          KIV_MHZ_AMU_A2 / run->calc[1], KIV_MHZ_AMU_A2 / run->calc[2]);
  for (int r = 0; r < KIV_MAX_ROTORS; r++) {
    if (run->rotor_atoms[r] <= 0) continue;
    FilePrintf(out, "\n");
    int methods = run->rotor_atoms[r] == KIV_MAX_ROTOR_ATOMS ? 3 : 1;
    for (int m = 0; m < methods; m++) {
      double vals[KIV_MAX_OBS] = {};
      if (!ReadCoordinates(run, r, vals, m)) return false;
      const double *t = vals + 3 * (r + 1);
      FilePrintf(out, "  TA=%18.10lf TB=%18.10lf TC=%18.10lf METHOD=%d\n", t[0], t[1], t[2], m);
    }
  }
  FilePrintf(out, "\nINITIAL DIFFERENCES");
  return true;
}

// One pass of the model: the geometry of values[0..nprm-1] and, for every
// parameter, the geometries with it shifted up and down by its step.
bool ModelPass(KIVRUN *run, const double *values)
{
  if (!KivEvaluate(run, values, -1, 0.0, run->calc)) return false;
  if (run->first_eval) {
    run->first_eval = false;
    if (!WriteInitialValues(run)) return false;
  }
  FILE *out = run->out;
  FilePrintf(out, "\n   A=%18.10lf  B=%18.10lf  C=%18.10lf\n", ObsConstant(run, 0) - KIV_MHZ_AMU_A2 / run->calc[0],
          ObsConstant(run, 1) - KIV_MHZ_AMU_A2 / run->calc[1], ObsConstant(run, 2) - KIV_MHZ_AMU_A2 / run->calc[2]);
  for (int r = 0; r < KIV_MAX_ROTORS; r++) {
    if (run->rotor_atoms[r] <= 0) continue;
    const double *t = run->calc + 3 * (r + 1);
    FilePrintf(out, "  TA=%18.10lf TB=%18.10lf TC=%18.10lf\n", ObsAngle(run, r, 0) - t[0], ObsAngle(run, r, 1) - t[1],
            ObsAngle(run, r, 2) - t[2]);
  }
  fflush(out);
  for (long p = 0; p < run->nprm; p++) {
    if (!KivEvaluate(run, values, p, values[p] + run->dstep[p], run->dvs[0][p])) return false;
    if (!KivEvaluate(run, values, p, values[p] - run->dstep[p], run->dvs[1][p])) return false;
  }
  return true;
}

// Work arrays of one fit, 1-based.
struct FitArrays {
  double *x = nullptr, *y = nullptr, *sig = nullptr, *a = nullptr;
  LONG *lista = nullptr;
  double **covar = nullptr, **alpha = nullptr;
  LONG rows = 0;
};

void FreeArrays(FitArrays *f)
{
  DFree1Dim(&f->x);
  DFree1Dim(&f->y);
  DFree1Dim(&f->sig);
  DFree1Dim(&f->a);
  LFree1Dim(&f->lista);
  if (f->covar) DFree2Dim(&f->covar, f->rows);
  if (f->alpha) DFree2Dim(&f->alpha, f->rows);
}

bool AllocArrays(FitArrays *f, LONG ndata, LONG ma, LONG mfit)
{
  if (DAlloc1Dim(&f->x, ndata + 1) != 1 || DAlloc1Dim(&f->y, ndata + 1) != 1 || DAlloc1Dim(&f->sig, ndata + 1) != 1) {
    KivError("NLLsf()/Lsf.Obl_Frq/Lsf.Obl_Itn/Lsf.Obl_Sig - CORE ALLOCATION ERROR!\n");
    return false;
  }
  f->rows = mfit + 1;
  if (DAlloc1Dim(&f->a, ma + 1) != 1 || LAlloc1Dim(&f->lista, ma + 1) != 1 ||
      DAlloc2Dim(&f->covar, mfit + 1, mfit + 1) != 1 || DAlloc2Dim(&f->alpha, mfit + 1, mfit + 1) != 1) {
    KivError("NLLsf()/Lsf.FitFix_Prms/Prm_IdxList/Covar/Alpha - CORE ALLOCATION ERROR!\n");
    return false;
  }
  return true;
}

// The report after a completed fit: fitted parameters with their errors,
// chi-square, the covariance matrix, then the observed and fitted values of
// the final geometry. FALSE when that geometry could not be evaluated.
bool WriteFinalReport(KIVRUN *run, const FitArrays &f, LONG mfit, double best)
{
  FILE *out = run->out;
  FilePrintf(out, "\nFINAL PARAMETERS\n");
  for (LONG i = 1; i <= mfit; i++) {
    LONG p = f.lista[i] - 1;
    double v = f.a[f.lista[i]];
    FilePrintf(out, "  [%2ld] %-3s =%18.10lf (%12.6lf)  INIT=%18.10lf  INIT-FIT=%18.10lf\n", (long)i, run->prm_name[p], v,
            std::sqrt(std::fabs(f.covar[i][i])), run->prm_init[p], v - run->prm_init[p]);
  }
  FilePrintf(out, "\n  CHI^2=%16.6le    STD DEV=%16.6le\n\n", best, std::sqrt(best));
  FilePrintf(out, "COVARIANCE MATRIX\n");
  for (LONG i = 1; i <= mfit; i++) {
    FilePrintf(out, "\n    ");
    for (LONG j = 1; j <= mfit; j++) FilePrintf(out, "%-10.1le", f.covar[i][j]);
  }
  FilePrintf(out, "\n\n");

  if (!KivEvaluate(run, run->prm, -1, 0.0, run->calc)) return false;
  const double *c = run->calc;
  FilePrintf(out, "OBS  A=%18.10lf  B=%18.10lf  C=%18.10lf\n", ObsConstant(run, 0), ObsConstant(run, 1),
          ObsConstant(run, 2));
  FilePrintf(out, "FIT  A=%18.10lf  B=%18.10lf  C=%18.10lf\n", KIV_MHZ_AMU_A2 / c[0], KIV_MHZ_AMU_A2 / c[1],
          KIV_MHZ_AMU_A2 / c[2]);
  double sum = 0;
  bool rotors = false;
  for (int r = 0; r < KIV_MAX_ROTORS; r++) {
    if (run->rotor_atoms[r] <= 0) continue;
    rotors = true;
    const double *t = c + 3 * (r + 1);
    FilePrintf(out, "OBS TA=%18.10lf TB=%18.10lf TC=%18.10lf\n", ObsAngle(run, r, 0), ObsAngle(run, r, 1),
            ObsAngle(run, r, 2));
    FilePrintf(out, "FIT TA=%18.10lf TB=%18.10lf TC=%18.10lf\n", t[0], t[1], t[2]);
    for (int k = 0; k < 3; k++) sum += (ObsAngle(run, r, k) - t[k]) * (ObsAngle(run, r, k) - t[k]);
  }
  if (rotors) FilePrintf(out, "\nROTOR ANGLES - GLOBAL MIN STD DEV = %10.6lf\n", std::sqrt(sum));
  return true;
}

} // namespace

void NLLsfFunc(short, short sim_set, LONG, double x, double *a, double *ymod, double *dyda, LONG ma)
{
  KIVRUN *run = g_fit_run;
  long i = std::lround(x);
  if (i == 0 && !ModelPass(run, a + 1)) {
    // The step is refused: mrqcof finds the run flag clear after this call.
    Lsf.Run_Stat[sim_set] = FALSE;
    *ymod = 0;
    for (LONG p = 1; p <= ma; p++) dyda[p] = 0;
    return;
  }
  *ymod = run->calc[i];
  for (LONG p = 1; p <= ma; p++)
    dyda[p] = (run->dvs[0][p - 1][i] - run->dvs[1][p - 1][i]) / (2.0 * run->dstep[p - 1]);
}

int NLLsf(KIVRUN *run)
{
  const LONG ndata = (LONG)run->nobs, ma = (LONG)run->nprm;
  LONG mfit = 0;
  for (long p = 0; p < run->nprm; p++) mfit += run->vary[p] == 1 ? 1 : 0;
  FitArrays f;
  if (!AllocArrays(&f, ndata, ma, mfit)) {
    FreeArrays(&f);
    return 0;
  }
  for (LONG i = 1; i <= ndata; i++) {
    f.x[i] = (double)(i - 1);
    f.y[i] = run->obs[i - 1];
    f.sig[i] = run->sig[i - 1];
  }
  LONG k = 0;
  for (LONG p = 1; p <= ma; p++) {
    f.a[p] = run->prm[p - 1];
    run->dstep[p - 1] = KIV_DERIV_STEP;
    if (run->vary[p - 1] == 1) f.lista[++k] = p;
  }

  g_fit_run = run;
  Lsf.Run_Stat[KIV_SIM_SET] = TRUE;
  double chisq = 1e50, best = 1e50, improvement = 1e50, alamda = -1.0;
  bool ok = true;
  auto step = [&]() {
    return mrqmin(KIV_PROC_SET, KIV_SIM_SET, f.x, f.y, f.sig, ndata, f.a, ma, f.lista, mfit, f.covar, f.alpha, &chisq,
                  NLLsfFunc, nullptr, &alamda);
  };
  for (long cycle = 1; cycle <= run->cycles; cycle++) {
    FilePrintf(run->out, "CYCLE = %ld ", cycle);
    // The first cycle starts the fit (one pass over the observables) and takes its first step.
    short r = alamda < 0 ? step() : 1;
    if (r == 1) r = step();
    if (r != 1) {
      fflush(run->out);
      if (!run->fatal) KivError("mrqmin() - NLLSF ABORTED ON CYCLE=[%ld]\n", cycle);
      ok = false;
      break;
    }
    if (chisq < best) {
      improvement = best - chisq;
      best = chisq;
    }
    FilePrintf(run->out, "  CHI^2=%16.6le    ALAMDA=%10.2le\n", best, alamda);
    fflush(run->out);
    if (cycle > 1 && improvement < run->threshold) {
      FilePrintf(run->out, "\nCONVERGENCE LIMIT REACHED - CHANGE IN CHI_SQ=%.3le < THRESHOLD=%.3le\n", improvement,
              run->threshold);
      break;
    }
  }
  if (ok) {
    alamda = 0.0;
    if (step() != 1) {
      KivError("mrqmin() - NLLSF COVARIANCE MATRIX NOT FORMED\n");
      ok = false;
    }
  }
  // The parameters mrqmin holds are the last accepted ones.
  for (LONG p = 1; p <= ma; p++) run->prm[p - 1] = f.a[p];
  if (ok) ok = WriteFinalReport(run, f, mfit, best);
  alamda = -10.0;
  step();
  FreeArrays(&f);
  g_fit_run = nullptr;
  if (!ok && !run->fatal) {
    // "t1.job" may hold a shifted trial geometry: the final job gets the last accepted values.
    double held;
    run->fatal = WriteTrialJob(run->nprm, run->prm_name, run->prm, -1, 0.0, &held);
  }
  return ok ? 1 : 0;
}
