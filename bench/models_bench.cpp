// Benchmark of the models: (1) the exciton Hamiltonian built and
// diagonalised by the engine (split into its two parity blocks) against
// LAPACK's dsyevd on the same matrix, for R from 200 to 2592; (2) QuadCalc
// over 10^5 lines of a linear rotor against a closed-form loop that computes
// the same component frequencies directly. Prints the times and ratios.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/typed_arrays.h"
#include "vexa/models/fg_engine.h"
#include "vexa/models/quad_calc.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"

// The two trailing size_t arguments are the hidden Fortran lengths of the jobz and uplo strings;
// every call passes 1, 1.
extern "C" void dsyevd_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                        double *work, const int *lwork, int *iwork, const int *liwork, int *info, size_t, size_t);

// Runs f reps times and keeps the shortest wall-clock time in seconds; with reps of 0 it returns
// the 1e30 start value.
template <typename F>
static double BestTime(int reps, F f) {
  double best = 1e30;
  for (int r = 0; r < reps; r++) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

static void Exciton() {
  std::printf("exciton model: build + diagonalisation (parity blocks) vs LAPACK dsyevd on the same matrix\n");
  std::printf("%6s %8s %12s %12s %12s %8s %12s\n", "R", "vibs", "build s", "diag s", "dsyevd s", "ratio", "max |dE|");
  struct Case {
    std::vector<int> b;
  } cases[] = {{{10}}, {{4, 4}}, {{5, 5}}, {{6, 6}}};
  for (const Case &c : cases) {
    // Each case works on its own copy of the global Fg, so its settings neither touch Fg nor carry
    // into the next case.
    auto fg = std::make_unique<FGDEF>(Fg);
    fg->Err_Stat[0] = fg->Err_Stat[1] = 0;
    fg->Vib_Act = (LONG)c.b.size();
    for (size_t v = 0; v < c.b.size(); v++) {
      fg->HO_Bssz[v] = c.b[v];
      fg->C_Prm[v] = 0.6 - 0.2 * v;
      fg->b_Prm[0][v] = 0.9, fg->b_Prm[1][v] = 0.7, fg->b_Prm[2][v] = 0.4;
      for (int k = 0; k < 3; k++) fg->Qp_Prm[k][v] = 100.0 + 40.0 * v + 5 * k, fg->Qm_Prm[k][v] = 90.0 + 35.0 * v + 3 * k;
    }
    LONG N = FgHalfBasis(fg.get());
    // The matrix order is twice the half basis squared: N = 10 gives R = 200.
    int R = 2 * N * N;
    int reps = R <= 600 ? 3 : 1;
    std::vector<double> h, w(R), a;
    double t_build = BestTime(reps, [&] { FgBuildMatrix(fg.get(), N); });
    // The built matrix is kept in h and copied back before every timed run, so each
    // diagonalisation and each dsyevd call starts from the same matrix.
    h.assign(fg->Matrix, fg->Matrix + (size_t)R * R);
    double t_diag = BestTime(reps, [&] {
      std::copy(h.begin(), h.end(), fg->Matrix);
      FgDiagonalize(fg.get(), fg->Matrix, N);
    });
    // A call with lwork and liwork of -1 is LAPACK's workspace query: the sizes come back in q and
    // iq, and the timed calls then use them.
    int lwork = -1, liwork = -1, info = 0, iq = 0;
    double q = 0;
    a = h;
    dsyevd_("V", "U", &R, a.data(), &R, w.data(), &q, &lwork, &iq, &liwork, &info, 1, 1);
    lwork = (int)q, liwork = iq;
    std::vector<double> work(lwork);
    std::vector<int> iwork(liwork);
    double t_lapack = BestTime(reps, [&] {
      // The copy is inside the timed part because dsyevd overwrites a with the eigenvectors.
      a = h;
      dsyevd_("V", "U", &R, a.data(), &R, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
    });
    double diff = 0;
    // Compares each engine energy with LAPACK's eigenvalue at the same index.
    for (int n = 0; n < R; n++) diff = std::max(diff, std::fabs(fg->Erg[n] - w[n]));
    // The ratio charges both the build and the diagonalisation to the engine.
    std::printf("%6d %8zu %12.4f %12.4f %12.4f %8.2f %12.1e\n", R, c.b.size(), t_build, t_diag, t_lapack,
                (t_build + t_diag) / t_lapack, diff);
  }
}

static void Quadrupole() {
  const LONG lines = 100000;
  const double b = 2000.0, eqq = -4.7, I = 1.5;
  short s = 0;
  Sim.FI_Lines[s] = lines;
  Sim.FI_Dvs_No[0][s] = Sim.FI_Dvs_No[1][s] = 3;
  Sim.OneState_Stat[s] = 0;
  DAlloc1Dim(&Sim.FI_Sim_Erg[s], lines);
  SAlloc1Dim(&Sim.FI_Jkk_Lbl[s], 6 * lines);
  DAlloc1Dim(&Sim.FI_Dev[s], 6 * lines);
  // Line i goes from J'' = i % 40 to J' = J'' + 1 at 2bJ'; its six labels are J, 0, J for the
  // upper state, then for the lower.
  for (LONG i = 0; i < lines; i++) {
    int jl = (int)(i % 40), ju = jl + 1;
    Sim.FI_Sim_Erg[s][i] = 2 * b * ju;
    short *l = Sim.FI_Jkk_Lbl[s] + 6 * i;
    l[0] = (short)ju, l[1] = 0, l[2] = (short)ju, l[3] = (short)jl, l[4] = 0, l[5] = (short)jl;
    double *d = Sim.FI_Dev[s] + 6 * i;
    d[0] = 0, d[1] = d[2] = -jl * (jl + 1) / 2.0, d[3] = 0, d[4] = d[5] = ju * (ju + 1) / 2.0;
  }
  Quad.NSpin_1st[s] = I;
  Quad.Itn_Cut[s] = 0.0f;
  // The components are eqq, -eqq/2, -eqq/2, so they sum to zero.
  for (int st = 0; st < 2; st++) Quad.eQq_1st[s][st][0] = eqq, Quad.eQq_1st[s][st][1] = Quad.eQq_1st[s][st][2] = -eqq / 2;
  double sum_own = 0, sum_ref = 0;
  auto own = [&] {
    sum_own = 0;
    for (LONG l = 0; l < lines; l++) {
      QuadCalc(s, l, &Sim, &Quad);
      // The component frequencies are summed so that the two methods can be compared at the end.
      for (LONG k = 0; k < Quad.Lns_tot[s]; k++) sum_own += Quad.Sim_Frq_1st[s][k];
    }
  };
  // For I = 1.5, J = 1, F = 2.5: C = 3, the numerator is 9 - 7.5 = 1.5 and the denominator is 30,
  // giving -eqq * 0.05 = 0.235.
  auto shift = [&](double J, double F) {
    if (J == 0) return 0.0;
    double C = F * (F + 1) - I * (I + 1) - J * (J + 1);
    return -eqq * (0.75 * C * (C + 1) - I * (I + 1) * J * (J + 1)) / (2 * I * (2 * I - 1) * (2 * J - 1) * (2 * J + 3));
  };
  auto ref = [&] {
    sum_ref = 0;
    for (LONG l = 0; l < lines; l++) {
      const short *j = Sim.FI_Jkk_Lbl[s] + 6 * l;
      double Jl = j[3], Ju = j[0], f = Sim.FI_Sim_Erg[s][l];
      for (double Fl = Jl + I; Fl >= std::fabs(Jl - I) - 1e-9; Fl -= 1)
        for (double Fu = Ju + I; Fu >= std::fabs(Ju - I) - 1e-9; Fu -= 1)
          if (std::fabs(Fu - Fl) <= 1 + 1e-9 && !(Fu == 0 && Fl == 0)) sum_ref += f + shift(Ju, Fu) - shift(Jl, Fl);
    }
  };
  // Rounds of both in turn, so that both meet the same load: the best time of
  // each and the median of the rounds' ratios.
  const int rounds = 11;
  double t_own = 1e30, t_ref = 1e30;
  std::vector<double> ratio;
  for (int r = 0; r < rounds; r++) {
    double a = BestTime(1, own), b = BestTime(1, ref);
    t_own = std::min(t_own, a);
    t_ref = std::min(t_ref, b);
    ratio.push_back(a / b);
  }
  // Sorted so that ratio[rounds / 2], index 5 of 11, is the median.
  std::sort(ratio.begin(), ratio.end());
  std::printf("\nQuadCalc on %ld lines (spin 3/2, J'' 0..39) vs the closed-form loop\n", (long)lines);
  std::printf("%12s %12s %8s %8s %14s\n", "QuadCalc s", "closed s", "ratio", "median", "sum difference");
  std::printf("%12.4f %12.4f %8.2f %8.2f %14.3e\n", t_own, t_ref, t_own / t_ref, ratio[rounds / 2], sum_own - sum_ref);
}

// bench_models [exciton | quad]: one part, or both.
int main(int argc, char **argv) {
  // "exciton" runs only Exciton, "quad" runs only Quadrupole, and any other argument or none runs
  // both.
  std::string part = argc > 1 ? argv[1] : "";
  if (part != "quad") Exciton();
  if (part != "exciton") Quadrupole();
  return 0;
}
