// Time per cycle of the Voigt fit on 20,000 points with N = 5, 20 and 50
// Voigt lines (intensity, centre and both widths of every line and the
// baseline slope and offset varied) against a straightforward dense
// Levenberg-Marquardt of the same model: libcerf's Voigt profile, central
// differences for every derivative, the full normal equations, one thread.
// Both start from the same values (10 % off) and make the same number of
// cycles; the final chi-squares are compared. Then ringdowns per second of a
// sequence fit of the ringdown engine. Run from any folder: the data go to a
// scratch folder that is removed at the end.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/msgbox.h"
#include "vexa/core/text.h"
#include "vexa/fitting/fit_run.h"
#include "vexa/fitting/rdf_fit.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/numerics/array_files.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/rdf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/sim_lines.h"

extern "C" double voigt(double x, double sigma, double gamma);

namespace {

constexpr LONG kPoints = 20000;
constexpr double kStp = 0.05;
constexpr double kGau = 0.6, kLor = 0.4, kSlope = 1e-4, kOffset = 0.02, kSigma = 0.01;
constexpr LONG kNumLws = 20;
constexpr short kSet = 0, kChn = 0;

int AnswerYes(HWND, const TCHAR *, const TCHAR *, UINT) { return IDYES; }

struct Line {
  double itn, ctr, gau, lor;
};

std::vector<Line> TrueLines(int n) {
  std::vector<Line> l;
  for (int j = 0; j < n; j++) l.push_back({1.0 + 0.1 * (j % 3), (j + 0.5) * kPoints * kStp / n + 0.013 * j, kGau, kLor});
  return l;
}

std::vector<Line> StartLines(const std::vector<Line> &truth) {
  std::vector<Line> l = truth;
  for (Line &x : l) {
    x.itn *= 1.1;
    x.ctr += 0.1 * (x.gau + x.lor);
    x.gau *= 1.1;
    x.lor *= 0.9;
  }
  return l;
}

double RefProfile(double d, double g, double l) {
  const double sg = g / (2.0 * std::sqrt(2.0 * std::log(2.0)));
  return voigt(d, sg, l / 2.0) / voigt(0.0, sg, l / 2.0);
}

// ---- The reference: a dense Levenberg-Marquardt written in the plainest way.

struct Reference {
  int n;
  double window;
  std::vector<double> x, y;
  // Model value and, with d, every derivative by central differences.
  double Model(const std::vector<double> &p, double xi, std::vector<double> *d) const {
    const int m = 4 * n + 2;
    double v = p[4 * n + 1] + p[4 * n] * xi;
    if (d) d->assign(m, 0.0);
    for (int j = 0; j < n; j++) {
      const double *q = &p[4 * j];
      if (std::fabs(xi - q[1]) > window) continue;
      auto term = [&](const double *r) { return r[0] * RefProfile(xi - r[1], std::fabs(r[2]), std::fabs(r[3])); };
      v += term(q);
      if (!d) continue;
      for (int k = 0; k < 4; k++) {
        double r[4] = {q[0], q[1], q[2], q[3]};
        const double h = 1e-6 * std::max(std::fabs(q[k]), 1e-3);
        r[k] = q[k] + h;
        const double up = term(r);
        r[k] = q[k] - h;
        (*d)[4 * j + k] = (up - term(r)) / (2.0 * h);
      }
    }
    if (d) {
      for (int k = 0; k < 2; k++) {
        std::vector<double> pp = p;
        const double h = 1e-6 * std::max(std::fabs(p[4 * n + k]), 1e-3);
        pp[4 * n + k] = p[4 * n + k] + h;
        const double up = pp[4 * n + 1] + pp[4 * n] * xi;
        pp[4 * n + k] = p[4 * n + k] - h;
        (*d)[4 * n + k] = (up - (pp[4 * n + 1] + pp[4 * n] * xi)) / (2.0 * h);
      }
    }
    return v;
  }
  // Chi-square, curvature and gradient of the full normal equations.
  double Normal(const std::vector<double> &p, std::vector<double> *alpha, std::vector<double> *beta) const {
    const int m = 4 * n + 2;
    alpha->assign((size_t)m * m, 0.0);
    beta->assign(m, 0.0);
    std::vector<double> d;
    double chi = 0.0;
    const double w = 1.0 / (kSigma * kSigma);
    for (size_t i = 0; i < x.size(); i++) {
      const double r = y[i] - Model(p, x[i], &d);
      chi += r * r * w;
      for (int j = 0; j < m; j++) {
        (*beta)[j] += d[j] * r * w;
        for (int k = 0; k <= j; k++) (*alpha)[(size_t)j * m + k] += d[j] * d[k] * w;
      }
    }
    return chi;
  }
  // Solves (alpha + lambda diag) dp = beta by Cholesky; FALSE when singular.
  static bool Solve(std::vector<double> a, const std::vector<double> &b, int m, double lambda, std::vector<double> *dp) {
    for (int j = 0; j < m; j++) a[(size_t)j * m + j] *= 1.0 + lambda;
    for (int j = 0; j < m; j++) {
      for (int k = 0; k <= j; k++) {
        double s = a[(size_t)j * m + k];
        for (int i = 0; i < k; i++) s -= a[(size_t)j * m + i] * a[(size_t)k * m + i];
        if (j == k) {
          if (s <= 0.0) return false;
          a[(size_t)j * m + j] = std::sqrt(s);
        } else {
          a[(size_t)j * m + k] = s / a[(size_t)k * m + k];
        }
      }
    }
    dp->assign(m, 0.0);
    for (int j = 0; j < m; j++) {
      double s = b[j];
      for (int i = 0; i < j; i++) s -= a[(size_t)j * m + i] * (*dp)[i];
      (*dp)[j] = s / a[(size_t)j * m + j];
    }
    for (int j = m - 1; j >= 0; j--) {
      double s = (*dp)[j];
      for (int i = j + 1; i < m; i++) s -= a[(size_t)i * m + j] * (*dp)[i];
      (*dp)[j] = s / a[(size_t)j * m + j];
    }
    return true;
  }
  // The same cycles as the program's fit: cycle 0 evaluates, each later one
  // tries a step. Returns the final chi-square.
  double Fit(std::vector<double> p, int cycles) const {
    const int m = 4 * n + 2;
    std::vector<double> alpha, beta, ta, tb, dp;
    double lambda = 0.001, chi = Normal(p, &alpha, &beta);
    for (int c = 1; c <= cycles; c++) {
      if (!Solve(alpha, beta, m, lambda, &dp)) break;
      std::vector<double> trial = p;
      for (int j = 0; j < m; j++) trial[j] += dp[j];
      const double tchi = Normal(trial, &ta, &tb);
      if (tchi < chi) {
        lambda *= 0.1;
        chi = tchi;
        p = trial;
        alpha.swap(ta);
        beta.swap(tb);
      } else {
        lambda *= 10.0;
      }
    }
    return chi;
  }
};

// ---- The program's fit on the same data, run level by level on this thread.

double ProgramFit(const std::vector<Line> &start, int cycles, double *seconds) {
  SimFIFreeVXS(kSet, &Sim, FALSE);
  Sim.FI_LS_IdvWidth_Stat[kSet] = 1;
  Sim.FI_LS_NLLsf_Stat[kSet] = 1;
  for (const Line &l : start) {
    SimFIAddDelLineVXS(TRUE, TRUE, kSet, &Sim, FALSE);
    const LONG i = Sim.FI_Lines[kSet] - 1;
    Sim.FI_Sim_Erg[kSet][i] = l.ctr;
    Sim.FI_Sim_Itn[kSet][i] = (float)l.itn;
    Sim.FI_Gau_FWHM[kSet][i] = (float)l.gau;
    Sim.FI_Lor_FWHM[kSet][i] = (float)l.lor;
  }
  VoigtNLLsfAlloc(1, 0, kSet);
  for (LONG k = 0; k < 5 * Sim.FI_Lines[kSet]; k++) Sim.FI_LS_VarStat[kSet][k] = k % 5 < 4;
  Sim.Dsp_Intercept[kSet] = 0.0;
  Sim.Dsp_Slope[kSet] = kSlope * 1.1;
  Sim.Dsp_OffSet[kSet] = kOffset * 1.1;
  Sim.Dsp_Scalar[kSet] = 1.0;
  Sim.LS_Gau_FWHM[kSet] = kGau;
  Sim.LS_Lor_FWHM[kSet] = kLor;
  Sim.LS_NumLWs_Stat[kSet] = TRUE;
  Sim.LS_NumLWs[kSet] = (short)kNumLws;
  Sim.LS_SearchPts[kSet][3] = 0;
  Sim.Dsp_Assoc_Chn[kSet] = kChn;
  Lsf.Slp_Stat[kSet] = Lsf.Ofs_Stat[kSet] = 1;
  Lsf.Sig_All[kSet] = kSigma;
  Lsf.Seq_Sz = 10 * kPoints;
  Lsf.Tot_Cycs = cycles;
  Lsf.Sim_Set = kSet;
  Lsf.ManOp_Stat = 1;
  Win.Mark_LAry[0][0] = 0;
  Win.Mark_LAry[0][1] = kPoints;
  TStrCopy(Lsf.TFlnm, 200, Dsp.TFlnm[kChn]);
  FitRunClaim(FIT_KIND_VOIGT, kSet);
  FitRunSetSeq(FALSE);
  FitRunSetStat(kSet, TRUE);
  double chi = -1.0;
  if (VoigtNLLsfAlloc(4, 0, kSet) && VoigtNLLsfRun(-1, 0, kSet, 0, FALSE, FALSE) &&
      VoigtNLLsfRun(-2, 0, kSet, 0, FALSE, FALSE)) {
    const auto t0 = std::chrono::steady_clock::now();
    if (VoigtNLLsfRun(-3, 0, kSet, 0, FALSE, FALSE)) chi = chi_sq_save[0];
    *seconds = BenchSeconds(t0);
  }
  VoigtNLLsfRun(-4, 0, kSet, 0, FALSE, FALSE);
  FitRunRelease();
  return chi;
}

double RingdownsPerSecond(LONG count, LONG size) {
  std::mt19937 gen(3);
  std::normal_distribution<double> noise(0.0, 0.01);
  std::vector<float> y((size_t)count * size);
  for (LONG i = 0; i < count; i++)
    for (LONG k = 0; k < size; k++) y[(size_t)i * size + k] = (float)(std::exp(-5.0e6 * k * 1e-8) + 0.05 + noise(gen));
  ManBinFileWrite(L"rd.dat", nullptr, y.data(), nullptr, ARRAY_FILE_FLOAT, 0, (LONG)y.size(), FALSE, FALSE);
  TStrCopy(Dsp.TFlnm[kChn], 200, L"rd.dat");
  Dsp.Fl_Sz[3][kChn] = (ULONG)y.size();
  Dsp.Frq_Stp[3] = 1e-8;
  Dsp.Init_FrqAbs = 0.0;
  Lsf.Seq_Sz = size;
  Lsf.RdfSeqFit_Stat = 1;
  Lsf.Tot_Cycs = 10;
  Lsf.Sig_All[kSet] = 0.01;
  Win.Mark_LAry[0][0] = 0;
  Win.Mark_LAry[0][1] = (LONG)y.size();
  Win.Child_Mark_LAry[kSet][0][0] = 2;
  Win.Child_Mark_LAry[kSet][0][1] = size - 10;
  Rdf.Fit_MinCut = 1e-6;
  Rdf.Prms[kSet][1] = 4.0e6;
  Lsf.Sim_Set = kSet;
  Lsf.ManOp_Stat = 1;
  const auto t0 = std::chrono::steady_clock::now();
  RdfNLLsfThreadFork(nullptr);
  while (FitRunKind() != 0) usleep(1000);
  return count / BenchSeconds(t0);
}

}  // namespace

int main() {
  SetMessageBoxHandler(AnswerYes);
  const std::filesystem::path old = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vexa_bench_fitting_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  Dsp.Pts_Pxl[3] = 1.0;
  Dsp.Frq_Stp[3] = kStp;
  Dsp.Init_FrqAbs = 0.0;
  const int cycles = 15;
  printf("Voigt fit, %ld points, %d cycles, all line parameters and the baseline varied\n", (long)kPoints, cycles);
  printf("%4s %12s %12s %8s %16s %16s %10s\n", "N", "ours s/cyc", "ref s/cyc", "ratio", "chi2 ours", "chi2 ref",
         "rel diff");
  for (int n : {5, 20, 50}) {
    const std::vector<Line> truth = TrueLines(n), start = StartLines(truth);
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0.0, kSigma);
    std::vector<float> data(kPoints);
    Reference ref{n, (double)(LONG)(kNumLws * std::max(kGau, kLor) / kStp + 0.5) * kStp, {}, {}};
    for (LONG k = 0; k < kPoints; k++) {
      const double x = k * kStp;
      double v = kOffset + kSlope * x;
      for (const Line &l : truth) v += l.itn * RefProfile(x - l.ctr, l.gau, l.lor);
      data[k] = (float)(v + noise(gen));
      ref.x.push_back(x);
      ref.y.push_back(data[k]);
    }
    ManBinFileWrite(L"bench.dat", nullptr, data.data(), nullptr, ARRAY_FILE_FLOAT, 0, kPoints, FALSE, FALSE);
    TStrCopy(Dsp.TFlnm[kChn], 200, L"bench.dat");
    Dsp.Fl_Sz[3][kChn] = kPoints;
    Dsp.Frq_Stp[3] = kStp;
    double ours_s = 0.0;
    const double ours_chi = ProgramFit(start, cycles, &ours_s);
    std::vector<double> p;
    for (const Line &l : start) p.insert(p.end(), {l.itn, l.ctr, l.gau, l.lor});
    p.push_back(kSlope * 1.1);
    p.push_back(kOffset * 1.1);
    const auto t0 = std::chrono::steady_clock::now();
    const double ref_chi = ref.Fit(p, cycles);
    const double ref_s = BenchSeconds(t0);
    const double per_ours = ours_s / (cycles + 1), per_ref = ref_s / (cycles + 1);
    printf("%4d %12.4f %12.4f %8.3f %16.6f %16.6f %10.2e\n", n, per_ours, per_ref, per_ours / per_ref, ours_chi,
           ref_chi, std::fabs(ours_chi - ref_chi) / ref_chi);
    fflush(stdout);
  }
  printf("Ringdown sequence fit, 2000 ringdowns of 200 points, 10 cycles each: %.0f ringdowns/s\n",
         RingdownsPerSecond(2000, 200));
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  return 0;
}
