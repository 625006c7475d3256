// Levenberg-Marquardt step, covariance spreading and Ridders' derivative: NIST
// certified non-linear fit, exact recovery of noise-free parameters, the calling
// protocol, abort, and concurrent fits on separate processing sets.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "num_test_util.h"
#include "vexa/numerics/levmar.h"
#include "vexa/records/lsf.h"

namespace {

// Misra1a model y = a1 * (1 - exp(-a2 * x)), written into *y with its partial derivatives in
// dyda[1] and dyda[2]. The arrays are 1-based, so index 0 is unused. The set, point and count
// arguments are ignored.
static void Misra1a(short, short, LONG, double x, double *a, double *y, double *dyda, LONG)
{
  double e = std::exp(-a[2] * x);
  *y = a[1] * (1.0 - e);
  dyda[1] = 1.0 - e;
  // d/da2 of a1 * (1 - exp(-a2 * x)) is a1 * x * exp(-a2 * x), so the same e serves the value and
  // both derivatives.
  dyda[2] = a[1] * x * e;
}

// Gives fgauss the model signature that mrqmin calls. The set and point arguments are dropped, and
// na is passed on as the parameter count.
static void Gaussians(short, short, LONG, double x, double *a, double *y, double *dyda, LONG na)
{
  fgauss(x, a, y, dyda, na);
}

// Runs a complete fit on (proc_set, sim_set): initialise, step until chi-square
// settles, then the covariance call. Returns the number of steps, -1 on failure.
static int Fit(short proc_set, short sim_set, std::vector<double> &x, std::vector<double> &y, std::vector<double> &sig,
               std::vector<double> &a, std::vector<LONG> &lista, LONG mfit, Mat &covar, Mat &alpha, double &chisq,
               MrqModelFn model)
{
  // The vectors carry an unused element 0, so data run 1..n and parameters 1..ma. The 15-element
  // Misra1a vectors therefore give n = 14 points. n is taken from x, so y and sig must be at least
  // as long.
  LONG n = (LONG)x.size() - 1, ma = (LONG)a.size() - 1;
  // A negative alamda makes the first call the initialising one. The CallProtocol test shows that
  // this call sets alamda to 0.001 and computes the starting chisq without moving any parameter.
  double alamda = -1;
  if (mrqmin(proc_set, sim_set, x.data(), y.data(), sig.data(), n, a.data(), ma, lista.data(), mfit, covar.p(),
             alpha.p(), &chisq, model, nullptr, &alamda) != 1)
    return -1;
  // settled counts consecutive steps whose chisq moved by at most 1e-14 relative, or that reached
  // exactly zero. Four in a row end the loop, 500 steps is the cap, and any step that changes
  // chisq resets the count. A rejected step also leaves chisq unchanged, so it counts as well.
  int steps = 0, settled = 0;
  double last = chisq;
  while (steps < 500 && settled < 4) {
    if (mrqmin(proc_set, sim_set, x.data(), y.data(), sig.data(), n, a.data(), ma, lista.data(), mfit, covar.p(),
               alpha.p(), &chisq, model, nullptr, &alamda) != 1)
      return -1;
    steps++;
    // The 1e-300 keeps the bound positive when chisq is zero. The explicit zero test covers an
    // exact fit, where the change is always zero.
    if (std::fabs(last - chisq) <= 1e-14 * (chisq + 1e-300) || chisq == 0.0) settled++;
    else settled = 0;
    last = chisq;
  }
  // alamda = 0 makes the last call only turn the curvature into the covariance, without evaluating
  // the model or stepping.
  alamda = 0;
  if (mrqmin(proc_set, sim_set, x.data(), y.data(), sig.data(), n, a.data(), ma, lista.data(), mfit, covar.p(),
             alpha.p(), &chisq, model, nullptr, &alamda) != 1)
    return -1;
  // The loop body runs at least once unless mrqmin fails, so callers checking for a result above 0
  // are really checking that no call returned -1.
  return steps;
}

TEST(LevenbergMarquardt, NistMisra1aCertifiedValues)
{
  std::vector<double> y, x;
  ReadFixture("misra1a.dat", y, x);
  ASSERT_EQ(y.size(), 15u);
  // Unit sig makes chisq the plain residual sum of squares, which is what the certified values are
  // stated against.
  std::vector<double> sig(y.size(), 1.0), a = {0, 500.0, 1e-4};
  std::vector<LONG> lista = {0, 1, 2};
  Mat covar(2, 2), alpha(2, 2);
  double chisq = 0;
  // mrqmin checks Run_Stat at the sim-set index. Fit(0, 0, ...) uses set 0, so that flag must be
  // TRUE, or the call returns -1 with no message.
  Lsf.Run_Stat[0] = TRUE;
  ASSERT_GT(Fit(0, 0, x, y, sig, a, lista, 2, covar, alpha, chisq, Misra1a), 0);
  EXPECT_NEAR(a[1], 2.3894212918E+02, 1e-6 * 2.3894212918E+02);
  EXPECT_NEAR(a[2], 5.5015643181E-04, 1e-6 * 5.5015643181E-04);
  EXPECT_NEAR(chisq, 1.2455138894E-01, 1e-7);
  // Standard deviations from the covariance, scaled by the residual variance.
  double s2 = chisq / (14 - 2);
  // covar holds the unscaled inverse curvature. Multiplying by the residual variance chisq / (14 -
  // 2) gives the certified standard deviations.
  EXPECT_NEAR(std::sqrt(covar[1][1] * s2), 2.7070075241E+00, 1e-4 * 2.7070075241E+00);
  EXPECT_NEAR(std::sqrt(covar[2][2] * s2), 7.2668688436E-06, 1e-4 * 7.2668688436E-06);
}

// Sum of three decaying exponentials a[k] * exp(-a[k+1] * x) for k = 1, 3, 5: odd indices are
// amplitudes and even indices are rates.
static void Lanczos3(short, short, LONG, double x, double *a, double *y, double *dyda, LONG)
{
  *y = 0.0;
  for (int k = 1; k <= 5; k += 2) {
    double e = std::exp(-a[k + 1] * x);
    *y += a[k] * e;
    dyda[k] = e;
    // Derivative with respect to the rate a[k+1] is -a[k] * x * exp(-a[k+1] * x).
    dyda[k + 1] = -a[k] * x * e;
  }
}

TEST(LevenbergMarquardt, NistLanczos3CertifiedValues)
{
  std::vector<double> y, x;
  ReadFixture("lanczos3.dat", y, x);
  ASSERT_EQ(y.size(), 25u);
  std::vector<double> sig(y.size(), 1.0), a = {0, 0.5, 0.7, 3.6, 4.2, 4.0, 6.3};
  std::vector<LONG> lista = {0, 1, 2, 3, 4, 5, 6};
  Mat covar(6, 6), alpha(6, 6);
  double chisq = 0;
  // Flag index 2 matches the sim set passed to Fit below. The processing set 1 is a separate
  // argument.
  Lsf.Run_Stat[2] = TRUE;
  ASSERT_GT(Fit(1, 2, x, y, sig, a, lista, 6, covar, alpha, chisq, Lanczos3), 0);
  const double cert[] = {0, 8.6816414977E-02, 9.5498101505E-01, 8.4400777463E-01,
                         2.9515951832E+00, 1.5825685901E+00, 4.9863565084E+00};
  for (int k = 1; k <= 6; k++) EXPECT_NEAR(a[k], cert[k], 1e-5 * cert[k]) << k;
  EXPECT_NEAR(chisq, 1.6117193594E-08, 1e-4 * 1.6117193594E-08);
}

TEST(LevenbergMarquardt, RecoversNoiseFreeGaussianParameters)
{
  // Two Gaussians (amplitude, centre, FWHM); the width of the first is held.
  std::vector<double> truth = {0, 3.0, -1.0, 1.5, 1.2, 2.0, 0.8};
  // Element 0 of x and y stays zero as the unused slot. The 200 points run from x = -4.95 (i = 1)
  // to x = 5.0 (i = 200).
  std::vector<double> x(201), y(201), sig(201, 0.1);
  std::vector<double> dy(7);
  for (int i = 1; i <= 200; i++) {
    x[i] = -5.0 + 0.05 * i;
    // na = 6 evaluates two Gaussians of three parameters each. The derivatives in dy are
    // discarded.
    fgauss(x[i], truth.data(), &y[i], dy.data(), 6);
  }
  // a[3] starts at its true value 1.5, because that parameter is held and never moves.
  std::vector<double> a = {0, 2.5, -0.8, 1.5, 1.0, 2.2, 1.0};
  // Positions 1..5 name the fitted parameters 1, 2, 4, 5, 6. Position 6 is left 0 for the
  // initialising call to fill with the held index 3, as checked below.
  std::vector<LONG> lista = {0, 1, 2, 4, 5, 6, 0};
  // covar and alpha are mfit x mfit (5 x 5) and indexed in lista order, not parameter order.
  Mat covar(5, 5), alpha(5, 5);
  double chisq = 0;
  Lsf.Run_Stat[1] = TRUE;
  ASSERT_GT(Fit(2, 1, x, y, sig, a, lista, 5, covar, alpha, chisq, Gaussians), 0);
  for (int k = 1; k <= 6; k++) EXPECT_NEAR(a[k], truth[k], 1e-9) << k;
  EXPECT_EQ(lista[6], 3);  // the held parameter completes the list
  EXPECT_LT(chisq, 1e-16);

  // Spread into parameter order: the held parameter's row and column are zero and
  // the diagonal of each fitted one is its lista-order value.
  Mat full(6, 6);
  // covsrt works in place on an ma x ma matrix, so the 5 x 5 result is copied into the top-left
  // corner of a zeroed 6 x 6.
  for (int i = 1; i <= 5; i++)
    for (int j = 1; j <= 5; j++) full[i][j] = covar[i][j];
  covsrt(full.p(), 6, lista.data(), 5);
  for (int j = 1; j <= 6; j++) {
    EXPECT_EQ(full[3][j], 0.0);
    EXPECT_EQ(full[j][3], 0.0);
  }
  // Diagonal check through lista: for example, j = 3 is parameter 4, so full[4][4] must equal
  // covar[3][3].
  for (int j = 1; j <= 5; j++) EXPECT_DOUBLE_EQ(full[lista[j]][lista[j]], covar[j][j]);
  EXPECT_DOUBLE_EQ(full[1][2], covar[1][2]);
  // Parameters 5 and 6 sit at lista positions 4 and 5, so their off-diagonal entry comes from
  // covar[4][5].
  EXPECT_DOUBLE_EQ(full[5][6], covar[4][5]);
}

// The data come from rate 0.012 and the fit starts at 0.015. Only parameter 2 is fitted (mfit =
// 1), and lista[2] = 0 is left for the held parameter 1.
TEST(LevenbergMarquardt, CallProtocol)
{
  std::vector<double> x = {0, 10, 20, 30, 40}, y(5), sig = {0, 1, 1, 1, 1};
  for (int i = 1; i <= 4; i++) y[i] = 100.0 * (1.0 - std::exp(-0.012 * x[i]));
  std::vector<double> a = {0, 100.0, 0.015};
  std::vector<LONG> lista = {0, 2, 0};
  Mat covar(2, 2), alpha(2, 2);
  double chisq = -5;
  Lsf.Run_Stat[3] = TRUE;

  // With alamda = -10 the call returns 1 but leaves alamda, chisq and lista exactly as they were.
  // Only -1 is shown to initialise.
  double alamda = -10;
  EXPECT_EQ(mrqmin(5, 3, x.data(), y.data(), sig.data(), 4, a.data(), 2, lista.data(), 1, covar.p(), alpha.p(), &chisq,
                   Misra1a, nullptr, &alamda),
            1);
  EXPECT_EQ(alamda, -10);
  EXPECT_EQ(chisq, -5);
  EXPECT_EQ(lista[2], 0);

  alamda = -1;
  ASSERT_EQ(mrqmin(5, 3, x.data(), y.data(), sig.data(), 4, a.data(), 2, lista.data(), 1, covar.p(), alpha.p(), &chisq,
                   Misra1a, nullptr, &alamda),
            1);
  // Initialisation sets alamda to 0.001, appends the held parameter 1 to lista and leaves both
  // parameters where they started.
  EXPECT_EQ(alamda, 0.001);
  EXPECT_EQ(lista[2], 1);
  EXPECT_EQ(a[1], 100.0);
  EXPECT_EQ(a[2], 0.015);
  // Expected starting chisq with unit sig: the sum of squared differences between the data and the
  // model at rate 0.015.
  double want = 0;
  for (int i = 1; i <= 4; i++) want += std::pow(y[i] - 100.0 * (1 - std::exp(-0.015 * x[i])), 2);
  EXPECT_NEAR(chisq, want, 1e-9 * want);

  // A successful step divides alamda by ten and moves only the fitted parameter.
  ASSERT_EQ(mrqmin(5, 3, x.data(), y.data(), sig.data(), 4, a.data(), 2, lista.data(), 1, covar.p(), alpha.p(), &chisq,
                   Misra1a, nullptr, &alamda),
            1);
  EXPECT_LT(chisq, want);
  // 0.001 / 10 = 1e-4 after one accepted step.
  EXPECT_NEAR(alamda, 1e-4, 1e-18);
  EXPECT_EQ(a[1], 100.0);
  EXPECT_NEAR(a[2], 0.012, 0.001);
}

TEST(LevenbergMarquardt, AbortAndBadListaReturnMinusOne)
{
  BoxCapture boxes;
  std::vector<double> x = {0, 1, 2}, y = {0, 1, 2}, sig = {0, 1, 1}, a = {0, 1.0, 1.0};
  std::vector<LONG> lista = {0, 1, 2};
  Mat covar(2, 2), alpha(2, 2);
  double chisq = 0, alamda = -1;
  // With the flag of sim set 4 cleared, mrqmin returns -1 before doing anything and shows no
  // message box.
  Lsf.Run_Stat[4] = FALSE;
  EXPECT_EQ(mrqmin(6, 4, x.data(), y.data(), sig.data(), 2, a.data(), 2, lista.data(), 2, covar.p(), alpha.p(), &chisq,
                   Misra1a, nullptr, &alamda),
            -1);
  EXPECT_TRUE(boxes.boxes.empty());

  Lsf.Run_Stat[4] = TRUE;
  // A lista naming parameter 1 twice is refused with a message box, and alamda stays at -1.
  std::vector<LONG> twice = {0, 1, 1};
  alamda = -1;
  EXPECT_EQ(mrqmin(6, 4, x.data(), y.data(), sig.data(), 2, a.data(), 2, twice.data(), 2, covar.p(), alpha.p(),
                   &chisq, Misra1a, nullptr, &alamda),
            -1);
  EXPECT_EQ(alamda, -1);
  EXPECT_TRUE(boxes.Saw(L"mrqmin()\n\nBAD LISTA PERMUTATION (1)"));
}

// Model that clears the run flag of its set at the third point.
static void Aborting(short, short sim_set, LONG point, double x, double *a, double *y, double *dyda, LONG)
{
  *y = a[1] * x;
  dyda[1] = x;
  // Point numbers are 0-based, so 2 is the third point. Clearing its own set's flag mid-pass makes
  // mrqmin return -1.
  if (point == 2) Lsf.Run_Stat[sim_set] = FALSE;
}

TEST(LevenbergMarquardt, ModelClearingTheFlagStopsThePass)
{
  std::vector<double> x = {0, 1, 2, 3, 4, 5}, y = {0, 1, 2, 3, 4, 5}, sig(6, 1.0), a = {0, 2.0};
  std::vector<LONG> lista = {0, 1};
  Mat covar(1, 1), alpha(1, 1);
  double chisq = 0, alamda = -1;
  Lsf.Run_Stat[5] = TRUE;
  EXPECT_EQ(mrqmin(7, 5, x.data(), y.data(), sig.data(), 5, a.data(), 1, lista.data(), 1, covar.p(), alpha.p(), &chisq,
                   Aborting, nullptr, &alamda),
            -1);
  // alamda is already 0.001 and a[1] is unmoved, so the initialising call stops after setting
  // alamda and before any parameter changes.
  EXPECT_EQ(alamda, 0.001);
  EXPECT_EQ(a[1], 2.0);
}

TEST(LevenbergMarquardt, ConcurrentFitsOnSeparateProcessingSets)
{
  std::vector<double> y0, x0;
  ReadFixture("misra1a.dat", y0, x0);
  std::vector<double> result(8, 0.0);
  std::vector<std::thread> pool;
  // Each thread t uses sim set t % 9 (0..7 here), and all flags are set before any thread starts.
  // The processing sets 10 + t are also distinct per thread.
  for (int t = 0; t < 8; t++) Lsf.Run_Stat[t % 9] = TRUE;
  for (int t = 0; t < 8; t++)
    pool.emplace_back([t, &result, y0, x0] {
      std::vector<double> x = x0, y = y0, sig(y.size(), 1.0);
      for (int rep = 0; rep < 5; rep++) {
        std::vector<double> a = {0, 500.0, 1e-4};
        std::vector<LONG> lista = {0, 1, 2};
        Mat covar(2, 2), alpha(2, 2);
        double chisq = 0;
        // A failed fit returns early and leaves result[t] at 0, which the check after the join
        // then reports.
        if (Fit((short)(10 + t), (short)(t % 9), x, y, sig, a, lista, 2, covar, alpha, chisq, Misra1a) < 0) return;
        result[t] = a[1];
      }
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 8; t++) EXPECT_NEAR(result[t], 2.3894212918E+02, 1e-6 * 2.3894212918E+02) << t;
}

TEST(GaussianModel, HalfMaximumAtHalfWidth)
{
  // Amplitude 1, centre 0, FWHM 2: at x = 1, half the width from the centre, the value must be
  // half the amplitude.
  double a[] = {0, 1.0, 0.0, 2.0}, y = 0, dyda[4];
  fgauss(1.0, a, &y, dyda, 3);
  EXPECT_NEAR(y, 0.5, 1e-11);
  // Derivatives against central differences.
  for (int k = 1; k <= 3; k++) {
    // Central differences with h = 1e-6 have O(h^2) error, well inside the 1e-8 tolerance. tmp
    // receives derivatives that are discarded.
    double h = 1e-6, yp, ym, tmp[4];
    double ap[] = {0, a[1], a[2], a[3]}, am[] = {0, a[1], a[2], a[3]};
    ap[k] += h;
    am[k] -= h;
    fgauss(1.0, ap, &yp, tmp, 3);
    fgauss(1.0, am, &ym, tmp, 3);
    EXPECT_NEAR(dyda[k], (yp - ym) / (2 * h), 1e-8) << k;
  }
}

// The derivative with respect to prm[2] is the constant 3.5. For Sine, the derivative with respect
// to prm[1] is x * cos(prm[1] * x).
static double Linear(short, LONG, LONG, double *, double *prm, double x) { return 3.5 * prm[2] + x; }
static double Sine(short, LONG, LONG, double *, double *prm, double x) { return std::sin(prm[1] * x); }

TEST(RiddersDerivative, LinearSineAndZeroStep)
{
  double prm[] = {0, 0.7, 1.25};
  float err = -1;
  // Differentiates with respect to prm[2] at x = 2 from a starting step of 0.1. The check after
  // shows prm[2] is restored once the step is undone.
  float d = dfridr(0, 0, 0, nullptr, Linear, prm, 2, 2.0f, 0.1f, &err);
  EXPECT_NEAR(d, 3.5f, 1e-5);
  EXPECT_LT(err, 1e-5f);
  EXPECT_NEAR(prm[2], 1.25, 1e-7);

  err = -1;
  d = dfridr(0, 0, 0, nullptr, Sine, prm, 1, 1.5f, 0.2f, &err);
  // 1.5 * cos(0.7 * 1.5), that is 1.5 * cos(1.05).
  EXPECT_NEAR(d, 1.5 * std::cos(0.7 * 1.5), 1e-4);
  EXPECT_LT(err, 1e-3f);

  BoxCapture boxes;
  // A zero step gives d = 0, err = 1e30 and one message box.
  d = dfridr(0, 0, 0, nullptr, Sine, prm, 1, 1.5f, 0.0f, &err);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(err, 1.0e30f);
  EXPECT_TRUE(boxes.Saw(L"dfridr()\n\nh must be nonzero in dfridr"));
}

}  // namespace

namespace {

static double Cubic(short, LONG sim_ln, LONG, double *, double *prm, double x)
{
  // The derivative with respect to prm[1] is 3 * prm[1]^2 * x. The sim_ln offset drops out of it
  // but makes each thread's function differ.
  return prm[1] * prm[1] * prm[1] * x + sim_ln;
}

TEST(RiddersDerivative, ConcurrentCallsKeepTheirOwnTableau)
{
  std::vector<int> bad(8, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < 8; t++)
    pool.emplace_back([t, &bad] {
      for (int rep = 0; rep < 500; rep++) {
        double prm[] = {0, 0.5 + 0.1 * t};
        float err;
        // Each thread passes its own t and rep as the leading arguments, with a different prm[1]
        // per thread, so any shared tableau would mix results.
        float d = dfridr((short)t, t, rep, nullptr, Cubic, prm, 1, 2.0f, 0.05f, &err);
        double want = 3.0 * prm[1] * prm[1] * 2.0;
        if (std::fabs(d - want) > 1e-4 * want) bad[t]++;
      }
    });
  for (auto &th : pool) th.join();
  for (int t = 0; t < 8; t++) EXPECT_EQ(bad[t], 0) << t;
}

}  // namespace

namespace {

// File-scope records written by Line and CountPass; the test clears both before its first call.
static std::vector<LONG> seen_points;
static int passes = 0;

static void Line(short, short, LONG point, double x, double *a, double *y, double *dyda, LONG)
{
  seen_points.push_back(point);
  *y = a[1] * x + a[2];
  dyda[1] = x;
  dyda[2] = 1.0;
}

// Pass hook: counts how many model passes mrqmin completes.
static void CountPass(short, double *) { passes++; }

TEST(LevenbergMarquardt, PointNumbersPassHookAndEqualChiSquare)
{
  // Data that the start parameters fit exactly: the step is zero, the trial
  // chi-square equals the stored one, and that counts as a failed step.
  std::vector<double> x = {0, 1, 2, 3}, y = {0, 3, 5, 7}, sig = {0, 1, 1, 1}, a = {0, 2.0, 1.0};
  std::vector<LONG> lista = {0, 1, 2};
  Mat covar(2, 2), alpha(2, 2);
  double chisq = -1, alamda = -1;
  Lsf.Run_Stat[6] = TRUE;
  seen_points.clear();
  passes = 0;
  ASSERT_EQ(mrqmin(8, 6, x.data(), y.data(), sig.data(), 3, a.data(), 2, lista.data(), 2, covar.p(), alpha.p(), &chisq,
                   Line, CountPass, &alamda),
            1);
  // Three points are evaluated, numbered 0..2 even though x and y are indexed 1..3.
  EXPECT_EQ(seen_points, (std::vector<LONG>{0, 1, 2}));
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(chisq, 0.0);
  ASSERT_EQ(mrqmin(8, 6, x.data(), y.data(), sig.data(), 3, a.data(), 2, lista.data(), 2, covar.p(), alpha.p(), &chisq,
                   Line, CountPass, &alamda),
            1);
  EXPECT_EQ(passes, 2);
  // A rejected step multiplies alamda by ten: 0.001 * 10 = 0.01.
  EXPECT_NEAR(alamda, 0.01, 1e-15);
  EXPECT_EQ(chisq, 0.0);
  EXPECT_EQ(a[1], 2.0);
  EXPECT_EQ(a[2], 1.0);

  // The covariance call inverts the curvature (sum of x^2, x and 1 for unit
  // weights) without evaluating the model or moving a parameter.
  alamda = 0;
  ASSERT_EQ(mrqmin(8, 6, x.data(), y.data(), sig.data(), 3, a.data(), 2, lista.data(), 2, covar.p(), alpha.p(), &chisq,
                   Line, CountPass, &alamda),
            1);
  // passes stays at 2, showing the covariance call ran no model pass.
  EXPECT_EQ(passes, 2);
  // alpha = [[14, 6], [6, 3]], inverse = [[3, -6], [-6, 14]] / 6.
  EXPECT_NEAR(covar[1][1], 0.5, 1e-14);
  EXPECT_NEAR(covar[1][2], -1.0, 1e-14);
  EXPECT_NEAR(covar[2][2], 14.0 / 6.0, 1e-14);
}

}  // namespace
