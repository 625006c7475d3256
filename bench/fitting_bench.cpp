// Time per cycle of the Voigt fit on 20,000 points with N = 5, 20 and 50
// Voigt lines (intensity, centre and both widths of every line and the
// baseline slope and offset varied) against a straightforward dense
// Levenberg-Marquardt of the same model: libcerf's Voigt profile, central
// differences for every derivative, the full normal equations, one thread.
// Both start from the same values (10 % off) and make the same number of
// cycles; the final chi-squares are compared. Then ringdowns per second of a
// sequence fit of the ringdown engine against a plain Levenberg-Marquardt of
// the same windows. Each runs in turn with its reference in every round (at
// least 5); printed are the median and range of the figures and of the
// rounds' ratios, with the load average. Run from any folder: the data go to
// a scratch folder that is removed at the end.
//
//   bench_fitting [voigt|ringdown] [rounds]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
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

int AnswerYes(HWND, const TCHAR *text, const TCHAR *caption, UINT) {
  if (getenv("BENCH_BOXES")) fprintf(stderr, "[%ls] %ls\n", caption, text);
  return IDYES;
}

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

// The ringdown data: count ringdowns of size points.
std::vector<float> RingdownData(LONG count, LONG size) {
  std::mt19937 gen(3);
  std::normal_distribution<double> noise(0.0, 0.01);
  std::vector<float> y((size_t)count * size);
  for (LONG i = 0; i < count; i++)
    for (LONG k = 0; k < size; k++) y[(size_t)i * size + k] = (float)(std::exp(-5.0e6 * k * 1e-8) + 0.05 + noise(gen));
  return y;
}

// Seconds of the program's sequence fit of the ringdowns in rd.dat (10
// cycles each), started from the same values every time.
double ProgramRingdowns(LONG count, LONG size) {
  TStrCopy(Dsp.TFlnm[kChn], 200, L"rd.dat");
  Dsp.Fl_Sz[3][kChn] = (ULONG)(count * size);
  Dsp.Frq_Stp[3] = 1e-8;
  Dsp.Init_FrqAbs = 0.0;
  Lsf.Seq_Sz = size;
  Lsf.RdfSeqFit_Stat = 1;
  Lsf.Tot_Cycs = 10;
  Lsf.Sig_All[kSet] = 0.01;
  Win.Mark_LAry[0][0] = 0;
  Win.Mark_LAry[0][1] = count * size;
  Win.Child_Mark_LAry[kSet][0][0] = 2;
  Win.Child_Mark_LAry[kSet][0][1] = size - 10;
  Rdf.Fit_MinCut = 1e-6;
  Rdf.Prms[kSet][0] = 1.0;
  Rdf.Prms[kSet][1] = 4.0e6;
  Rdf.Prms[kSet][4] = 0.0;
  Lsf.Sim_Set = kSet;
  Lsf.ManOp_Stat = 1;
  Sim.Dsp_Assoc_Chn[kSet] = kChn;
  const auto t0 = std::chrono::steady_clock::now();
  RdfNLLsfThreadFork(nullptr);
  while (FitRunKind() != 0) usleep(1000);
  return BenchSeconds(t0);
}

// The reference of the ringdown fits: the same windows (points 2 .. size - 10
// of every ringdown) fitted with the same model, a1 e^(-a2 x) + a5 with a1, a2
// and a5 varied, by a plain Levenberg-Marquardt: analytic derivatives, the
// 3 x 3 normal equations solved by Cholesky, 10 steps after the first
// evaluation, each window starting from the values of the one before. Its
// arrays are made once. Returns the seconds and the last window's rate.
double ReferenceRingdowns(const std::vector<float> &y, LONG count, LONG size, double *rate) {
  const LONG beg = 2, end = size - 10, m = end - beg;
  const double w = 1.0 / (0.01 * 0.01);
  std::vector<double> x((size_t)m), v((size_t)m);
  for (LONG k = 0; k < m; k++) x[(size_t)k] = k * 1e-8;
  double a[3] = {1.0, 4.0e6, 0.0};
  auto normal = [&](const double *p, double al[3][3], double be[3]) {
    double chi = 0.0;
    for (int j = 0; j < 3; j++) {
      be[j] = 0.0;
      for (int k = 0; k < 3; k++) al[j][k] = 0.0;
    }
    for (LONG k = 0; k < m; k++) {
      const double e = std::exp(-p[1] * x[(size_t)k]);
      const double d[3] = {e, -x[(size_t)k] * p[0] * e, 1.0};
      const double r = v[(size_t)k] - (p[0] * e + p[2]);
      chi += r * r * w;
      for (int j = 0; j < 3; j++) {
        be[j] += d[j] * r * w;
        for (int q = 0; q <= j; q++) al[j][q] += d[j] * d[q] * w;
      }
    }
    return chi;
  };
  const auto t0 = std::chrono::steady_clock::now();
  for (LONG i = 0; i < count; i++) {
    for (LONG k = 0; k < m; k++) v[(size_t)k] = y[(size_t)(i * size + beg + k)];
    double al[3][3], be[3], tal[3][3], tbe[3], lambda = 0.001;
    double chi = normal(a, al, be);
    for (int c = 0; c < 10; c++) {
      double l[3][3], dp[3];
      bool ok = true;
      for (int j = 0; j < 3 && ok; j++)
        for (int q = 0; q <= j && ok; q++) {
          double sum = al[j][q] * (j == q ? 1.0 + lambda : 1.0);
          for (int t = 0; t < q; t++) sum -= l[j][t] * l[q][t];
          if (j == q) {
            ok = sum > 0.0;
            l[j][j] = ok ? std::sqrt(sum) : 1.0;
          } else {
            l[j][q] = sum / l[q][q];
          }
        }
      if (!ok) break;
      for (int j = 0; j < 3; j++) {
        double sum = be[j];
        for (int t = 0; t < j; t++) sum -= l[j][t] * dp[t];
        dp[j] = sum / l[j][j];
      }
      for (int j = 2; j >= 0; j--) {
        double sum = dp[j];
        for (int t = j + 1; t < 3; t++) sum -= l[t][j] * dp[t];
        dp[j] = sum / l[j][j];
      }
      const double trial[3] = {a[0] + dp[0], a[1] + dp[1], a[2] + dp[2]};
      const double tchi = normal(trial, tal, tbe);
      if (tchi < chi) {
        lambda *= 0.1;
        chi = tchi;
        std::copy(trial, trial + 3, a);
        std::copy(&tal[0][0], &tal[0][0] + 9, &al[0][0]);
        std::copy(tbe, tbe + 3, be);
      } else {
        lambda *= 10.0;
      }
    }
  }
  *rate = a[1];
  return BenchSeconds(t0);
}

// ReferenceRingdowns on a thread of the priority the program's fit worker
// runs at (below normal), so that both meet the machine's load alike.
struct RefJob {
  const std::vector<float> *y;
  LONG count, size;
  double seconds, rate;
};

DWORD WINAPI RefThread(LPVOID arg) {
  RefJob *job = (RefJob *)arg;
  job->seconds = ReferenceRingdowns(*job->y, job->count, job->size, &job->rate);
  return 0;
}

double ReferenceOnWorker(const std::vector<float> &y, LONG count, LONG size, double *rate) {
  RefJob job{&y, count, size, 0.0, 0.0};
  HANDLE thread = CreateThread(nullptr, 0, RefThread, &job, 0, nullptr);
  if (!thread) return ReferenceRingdowns(y, count, size, rate);
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  *rate = job.rate;
  return job.seconds;
}

}  // namespace

int main(int argc, char **argv) {
  // bench_fitting [part] [rounds]: part "voigt", "ringdown" or both (default).
  const std::string part = argc > 1 ? argv[1] : "all";
  const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 5;
  SetMessageBoxHandler(AnswerYes);
  const std::filesystem::path old = std::filesystem::current_path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vexa_bench_fitting_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  Dsp.Pts_Pxl[3] = 1.0;
  if (part != "ringdown") {
    Dsp.Frq_Stp[3] = kStp;
    Dsp.Init_FrqAbs = 0.0;
    const int cycles = 15;
    printf("Voigt fit, %ld points, %d cycles, all line parameters and the baseline varied, %d rounds, load %s\n",
           (long)kPoints, cycles, rounds, BenchLoad().c_str());
    printf("%4s %24s %24s %24s %10s\n", "N", "ours s/cyc", "ref s/cyc", "ratio", "chi2 diff");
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
      std::vector<double> p;
      for (const Line &l : start) p.insert(p.end(), {l.itn, l.ctr, l.gau, l.lor});
      p.push_back(kSlope * 1.1);
      p.push_back(kOffset * 1.1);
      std::vector<double> ours, refs, ratio;
      double diff = 0.0;
      for (int r = 0; r < rounds; r++) {
        double ours_s = 0.0;
        const double ours_chi = ProgramFit(start, cycles, &ours_s);
        const auto t0 = std::chrono::steady_clock::now();
        const double ref_chi = ref.Fit(p, cycles);
        const double ref_s = BenchSeconds(t0);
        ours.push_back(ours_s / (cycles + 1));
        refs.push_back(ref_s / (cycles + 1));
        ratio.push_back(ours.back() / refs.back());
        diff = std::max(diff, std::fabs(ours_chi - ref_chi) / ref_chi);
      }
      printf("%4d %24s %24s %24s %10.2e\n", n, BenchSpreadText(ours, "%.4f").c_str(),
             BenchSpreadText(refs, "%.4f").c_str(), BenchSpreadText(ratio, "%.3f").c_str(), diff);
      fflush(stdout);
    }
  }
  if (part != "voigt") {
    // Rounds of both in turn, each on a worker thread of below-normal
    // priority (the fit's own worker, and one of the same priority for the
    // reference); the engine keeps the arrays of processing set 0, the
    // reference its own, from round to round.
    const LONG count = 2000, size = 200;
    const std::vector<float> y = RingdownData(count, size);
    ManBinFileWrite(L"rd.dat", nullptr, y.data(), nullptr, ARRAY_FILE_FLOAT, 0, (LONG)y.size(), FALSE, FALSE);
    std::vector<double> ours, refs, ratio;
    double rate = 0.0;
    const std::string load = BenchLoad();
    for (int r = 0; r < rounds; r++) {
      ours.push_back(count / ProgramRingdowns(count, size));
      refs.push_back(count / ReferenceOnWorker(y, count, size, &rate));
      ratio.push_back(refs.back() / ours.back());
    }
    printf("Ringdown sequence fit, %ld ringdowns of %ld points, 10 cycles each, %d rounds, load %s -> %s:\n"
           "  program %s ringdowns/s, plain Levenberg-Marquardt %s ringdowns/s, time ratio %s (rates %.4g and %.4g)\n",
           (long)count, (long)size, rounds, load.c_str(), BenchLoad().c_str(), BenchSpreadText(ours, "%.0f").c_str(),
           BenchSpreadText(refs, "%.0f").c_str(), BenchSpreadText(ratio, "%.2f").c_str(), (double)Rdf.Prms[kSet][1],
           rate);
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  return 0;
}
