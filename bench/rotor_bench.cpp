// bench_rotor: the cost of the rotor's interactive steps.
// Each part runs its rounds in turn with its reference and prints the median
// and range of the times and of the rounds' ratios, with the load average.
// 1. w36_ (two blocks of order 41 and 40, eigenvectors) against LAPACK dsyev
//    on the same two matrices.
// 2. One trackbar step: SimFIDevRun over 100,000 lines x 10 derivative
//    columns against a plain multiply-add of the same numbers and std::sort,
//    with pseudo-random derivatives (every frequency distinct) and with
//    derivatives that repeat every 100 lines (each frequency shared by 1,000
//    lines, whose order the re-sort keeps as its heapsort gives it); each as
//    a slider nudged back and forth (0.05) and as a drag (+0.5 at every step,
//    one way), which moves the frequencies past one another and reorders
//    the lines at every step.
// 3. W36DevRun, milliseconds per step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/records/sim.h"
#include "vexa/records/w36.h"
#include "vexa/rotor/w36_barrier.h"
#include "vexa/rotor/w36_kernel.h"
#include "vexa/simfiles/sim_devrun.h"
#include "vexa/simfiles/sim_lines.h"

extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                       double *work, const int *lwork, int *info);

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Seconds per call of f, timed over reps calls.
template <typename F>
double PerCall(int reps, F f) {
  double t0 = Now();
  for (int i = 0; i < reps; i++) f();
  return (Now() - t0) / reps;
}

// A number in [0, 1) from a 64-bit mix of k.
double Uniform(unsigned long long k) {
  k += 0x9e3779b97f4a7c15ull;
  k = (k ^ (k >> 30)) * 0xbf58476d1ce4e5b9ull;
  k = (k ^ (k >> 27)) * 0x94d049bb133111ebull;
  k ^= k >> 31;
  return (double)(k >> 11) * 0x1.0p-53;
}

// Trackbar steps on set 0 (100,000 lines x 10 derivative columns, element i of
// the derivative table dev(i)): the first constant moves by 0.05 and back on
// alternate steps, as a slider nudged back and forth, or (drag) by 0.5 at every
// step the same way, as a slider dragged along; after each move
// SimFIDevRun computes the frequencies and re-sorts the set. The reference
// computes the same frequencies from a copy of the table by a plain
// multiply-add and sorts them with std::sort. Rounds of four steps of each in
// turn; both keep their memory from round to round (the set's sort its
// working memory, the reference its arrays, made before the rounds), so both
// touch fresh memory in round 1 only. Prints the median and range of the
// times and of the rounds' ratios.
template <typename Dev>
void TrackbarStep(const char *label, Dev dev_of, bool drag) {
  const LONG n = 100000, cols = 10;
  const double step = drag ? 0.5 : 0.05;
  // The first constant at step k of round r.
  auto at = [&](int r, int k) { return 1000.0 + (drag ? (r * 4 + k + 1) * step : (k & 1) * step); };
  SimFIFreeVXS(0, &Sim, FALSE);
  Sim.FI_Lines[0] = n;
  Sim.Dvs_Stat[0] = 1;
  for (int k = 0; k < cols; k++) Sim.FI_DevStat[0][0][k] = 1;
  Sim.FI_Dvs_No[0][0] = cols;
  Sim.FI_Dvs_No[1][0] = 0;
  DAlloc1Dim(&Sim.FI_Sim_Erg[0], n);
  DAlloc1Dim(&Sim.FI_Dev[0], n * cols);
  for (LONG i = 0; i < n * cols; i++) Sim.FI_Dev[0][i] = dev_of(i);
  for (int k = 0; k < cols; k++) Sim.FI_Prm[0][0][k] = 1000.0 + k;
  SimFIDevRun(0, &Sim);  // the set sorted once, as a loaded set is
  double *p0 = &Sim.FI_Prm[0][0][0];
  std::vector<double> f(n), g(n), dev(Sim.FI_Dev[0], Sim.FI_Dev[0] + n * cols), prm(p0, p0 + cols);
  const int rounds = 15, steps = 4;
  long long moved = 0;
  std::vector<double> td, tp, ratio;
  const std::string load = BenchLoad();
  for (int r = 0; r < rounds; r++) {
    double t0 = Now();
    for (int k = 0; k < steps; k++) {
      *p0 = at(r, k);
      SimFIDevRun(0, &Sim);
    }
    td.push_back((Now() - t0) / steps * 1e3);
    for (LONG k = 0; k < n; k++) moved += Sim.FI_SortIdx[0][k] != k + 1;
    t0 = Now();
    for (int k = 0; k < steps; k++) {
      prm[0] = at(r, k);
      for (LONG i = 0; i < n; i++) {
        double s = 0.0;
        for (int c = 0; c < cols; c++) s += prm[c] * dev[i * cols + c];
        f[i] = s;
      }
      g.assign(f.begin(), f.end());
      std::sort(g.begin(), g.end());
    }
    tp.push_back((Now() - t0) / steps * 1e3);
    ratio.push_back(td.back() / tp.back());
  }
  printf("trackbar step, %s, %s (%.0f %% of the lines out of their first place), %d rounds, load %s -> %s:\n"
         "  SimFIDevRun %s ms, multiply-add + std::sort %s ms, ratio %s (goal <= 1.5)\n",
         drag ? "drag of +0.5 a step" : "nudge of 0.05 back and forth", label,
         100.0 * (double)moved / ((double)rounds * n), rounds, load.c_str(), BenchLoad().c_str(),
         BenchSpreadText(td, "%.2f").c_str(), BenchSpreadText(tp, "%.2f").c_str(),
         BenchSpreadText(ratio, "%.2f").c_str());
  SimFIFreeVXS(0, &Sim, FALSE);
}

} // namespace

int main() {
  // 1. Kernel against LAPACK, in turn over 5 rounds of 2,000 calls each.
  double s3 = 20.0, s6 = 0.0, w1, wa2, we2, pp[3];
  double e[W36_LD * W36_LD];
  std::vector<double> a0(41 * 41), a1(40 * 40), b0(41 * 41), b1(40 * 40), w(41), work(4096);
  double v3 = 45.0, v6 = 0.0;
  LONG na = 41, ne = 40, s0 = 0, s1 = 1;
  matrix_(e, &na, &v3, &v6, &s0);
  for (int j = 0; j < 41; j++)
    for (int i = 0; i < 41; i++) a0[j * 41 + i] = e[i + j * W36_LD];
  matrix_(e, &ne, &v3, &v6, &s1);
  for (int j = 0; j < 40; j++)
    for (int i = 0; i < 40; i++) a1[j * 40 + i] = e[i + j * W36_LD];
  int lwork = (int)work.size(), info = 0;
  std::vector<double> tk, tl, rk;
  const std::string load = BenchLoad();
  for (int r = 0; r < 5; r++) {
    tk.push_back(1e6 * PerCall(2000, [&] { w36_(&s3, &s6, &w1, &wa2, &we2, &pp[0], &pp[1], &pp[2], nullptr); }));
    tl.push_back(1e6 * PerCall(2000, [&] {
      b0 = a0;
      b1 = a1;
      int n0 = 41, n1 = 40;
      dsyev_("V", "U", &n0, b0.data(), &n0, w.data(), work.data(), &lwork, &info);
      dsyev_("V", "U", &n1, b1.data(), &n1, w.data(), work.data(), &lwork, &info);
    }));
    rk.push_back(tk.back() / tl.back());
  }
  printf("w36_ against LAPACK dsyev (both blocks), 5 rounds, load %s -> %s:\n  w36_ %s us, dsyev %s us, ratio %s "
         "(goal <= 1.5)\n",
         load.c_str(), BenchLoad().c_str(), BenchSpreadText(tk, "%.1f").c_str(), BenchSpreadText(tl, "%.1f").c_str(),
         BenchSpreadText(rk, "%.2f").c_str());

  // 2. One trackbar step, on two sets of derivatives.
  for (bool drag : {false, true}) {
    TrackbarStep("distinct frequencies", [](LONG i) { return Uniform((unsigned long long)i); }, drag);
    TrackbarStep("1,000 lines a frequency", [](LONG i) { return (double)(((long long)i * 7919) % 1000) * 1e-3; },
                 drag);
  }

  // 3. W36DevRun per step (set 1 is the E-state set, set 0 its partner).
  Sim.FI_Prm[1][0][0] = 9000.0;
  Sim.FI_Prm[1][0][1] = 3500.0;
  Sim.FI_Prm[1][0][2] = 2800.0;
  Sim.FI_Lines[1] = 1000;
  Sim.Dvs_Stat[1] = 1;
  for (int k = 0; k < 6; k++) Sim.FI_DevStat[1][0][k] = 1;
  Sim.FI_Dvs_No[0][1] = 6;
  DAlloc1Dim(&Sim.FI_Sim_Erg[1], 1000);
  DAlloc1Dim(&Sim.FI_Dev[1], 6000);
  for (int i = 0; i < 6000; i++) Sim.FI_Dev[1][i] = 1e-3 * (i % 17);
  for (int g = 0; g < 3; g++) Sim.FI_Prm[0][0][g] = Sim.FI_Prm[1][0][g];
  W36.AA_Set[1][0] = 0;
  W36.V3_Value[1][0] = 150.0;
  W36.F_RR_Value[1][0] = 5.3;
  W36.Theta_Value[1][0][0] = 30.0;
  W36.Theta_Value[1][0][1] = 60.0;
  W36.Theta_Value[1][0][2] = 90.0;
  std::vector<double> tw;
  for (int r = 0; r < 5; r++) tw.push_back(1e3 * PerCall(200, [&] { W36DevRun(1, 0, &Sim); }));
  printf("W36DevRun %s ms per step (1,000 lines), 5 rounds\n", BenchSpreadText(tw).c_str());
  return 0;
}
