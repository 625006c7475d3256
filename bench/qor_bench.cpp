// Benchmark of qor: seconds per prediction run of an asymmetric rotor with
// quartic distortion (both states, transitions included) at several J_max,
// the growth exponent of the run time, and the diagonalisation stage compared
// with LAPACK dsyevd (real path) and zheevd (complex path) on the same blocks.
// Usage: bench_qor [-rN] [J_max ...]   (default 35 70 100 150, best of N = 3 runs)
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "qor/hamiltonian.h"
#include "qor/qor_io.h"
#include "qor/run.h"
#include "qor/solve.h"
#include "qor/transitions.h"

extern "C" {
void dsyevd_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w, double *work,
             const int *lwork, int *iwork, const int *liwork, int *info);
void zheevd_(const char *jobz, const char *uplo, const int *n, std::complex<double> *a, const int *lda, double *w,
             std::complex<double> *work, const int *lwork, double *rwork, const int *lrwork, int *iwork,
             const int *liwork, int *info);
}

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Configure(long jmax, bool complex_path)
{
    static QORDEF defaults = Qor;
    Qor = defaults;
    Qor.Log_Stat = 0;
    Qor.Trs_MaxLvls = 100000;
    Qor.J_Max = jmax;
    Qor.DK_Order = 2;
    Qor.Itn_Cut = 0.01;
    Qor.RTemp[0] = 10.0;
    Qor.TDM_Method = 1;
    Qor.TDM_Pc[0] = 70.0;
    Qor.TDM_Pc[1] = 30.0;
    Qor.TDM_Pc[2] = 0.0;
    const double abc[2][3] = {{5000.0, 1500.0, 1200.0}, {4950.0, 1480.0, 1190.0}};
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 3; ++k) Qor.RC_Prm[s][k] = abc[s][k];
        const int dist[] = {QOR_DK, QOR_DJK, QOR_DJ, QOR_dK, QOR_dJ};
        const double val[] = {3e-3, 1e-3, 2e-4, 1e-4, 5e-5};
        for (int i = 0; i < 5; ++i) {
            Qor.RC_Stat[s][dist[i]] = 1;
            Qor.RC_Prm[s][dist[i]] = val[i];
        }
        if (complex_path) {
            Qor.RC_Stat[s][QOR_PY] = 1;
            Qor.RC_Prm[s][QOR_PY] = 0.5;
        }
    }
    Qor.RC_Prm[1][QOR_ORI] = 900000.0;
}

// LAPACK on the same blocks of one state; returns seconds.
double LapackState(short s, bool complex_path)
{
    const long J = Qor.J_Max, nmax = 2 * J + 1;
    std::vector<double> hr(nmax * nmax), hi(nmax * nmax), w(nmax);
    std::vector<std::complex<double>> hz(nmax * nmax);
    double total = 0.0;
    const bool alloc = complex_path ? IHamInit(s) : RHamInit(s);
    if (!alloc) return -1.0;
    for (long j = 0; j <= J; ++j) {
        int n = 2 * j + 1, info = 0;
        std::fill(hr.begin(), hr.begin() + n * n, 0.0);
        std::fill(hi.begin(), hi.begin() + n * n, 0.0);
        HamFillBlock(s, j, hr.data(), complex_path ? hi.data() : nullptr);
        double t0 = Now();
        if (!complex_path) {
            int lwork = -1, liwork = -1, iw;
            double wq;
            dsyevd_("V", "L", &n, hr.data(), &n, w.data(), &wq, &lwork, &iw, &liwork, &info);
            lwork = (int)wq;
            liwork = iw;
            std::vector<double> work(lwork);
            std::vector<int> iwork(liwork);
            dsyevd_("V", "L", &n, hr.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
        } else {
            for (int i = 0; i < n * n; ++i) hz[i] = {hr[i], hi[i]};
            int lwork = -1, lrwork = -1, liwork = -1, iw;
            std::complex<double> wq;
            double rq;
            zheevd_("V", "L", &n, hz.data(), &n, w.data(), &wq, &lwork, &rq, &lrwork, &iw, &liwork, &info);
            lwork = (int)wq.real();
            lrwork = (int)rq;
            liwork = iw;
            std::vector<std::complex<double>> work(lwork);
            std::vector<double> rwork(lrwork);
            std::vector<int> iwork(liwork);
            zheevd_("V", "L", &n, hz.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &lrwork, iwork.data(),
                    &liwork, &info);
        }
        total += Now() - t0;
        if (info != 0) std::fprintf(stderr, "LAPACK info %d at J=%ld\n", info, j);
    }
    HamWorkFree();
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long> jmax = {35, 70, 100, 150};
    int reps = 3;
    if (argc > 1) {
        jmax.clear();
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "-r", 2) == 0) reps = std::atoi(argv[i] + 2) > 0 ? std::atoi(argv[i] + 2) : 1;
            else jmax.push_back(std::atol(argv[i]));
        }
        if (jmax.empty()) jmax = {35, 70, 100, 150};
    }
    std::freopen("/dev/null", "w", stdout) ? (void)0 : (void)0;
    FILE *out = stderr;
    for (int path = 0; path < 2; ++path) {
        const bool cplx = path == 1;
        std::fprintf(out, "\n%s path (asymmetric rotor, quartic distortion%s, both states)\n",
                     cplx ? "complex" : "real", cplx ? ", PY term" : "");
        std::fprintf(out, "%6s %10s %10s %10s %10s %8s %11s %12s\n", "J_max", "run [s]", "diag [s]", "lines [s]",
                     "LAPACK [s]", "lines", "run/LAPACK", "diag/LAPACK");
        double prev_t = 0.0;
        long prev_j = 0;
        for (long J : jmax) {
            // each figure is the best of `reps` repetitions (the machine is shared)
            double run = 1e30, diag = 1e30, trs = 1e30, lap = 1e30;
            long lines = 0;
            for (int rep = 0; rep < reps; ++rep) {
                Configure(J, cplx);
                double t0 = Now();
                if (!QorCoreAlloc()) return 1;
                if (!Ham2Trs()) return 1;
                run = std::min(run, Now() - t0);
                lines = Qor.Trs_NoLvls;
                // the diagonalisation stage alone: both states once more
                double t3 = Now();
                for (short s = 0; s < 2; ++s)
                    if (!(cplx ? IHamSoln(s) : RHamSoln(s))) return 1;
                diag = std::min(diag, Now() - t3);
                double t4 = Now();
                if (!(cplx ? ITrsCalc() : RTrsCalc())) return 1;
                trs = std::min(trs, Now() - t4);
                lap = std::min(lap, LapackState(0, cplx) + LapackState(1, cplx));
                QorCoreFree();
            }
            std::fprintf(out, "%6ld %10.3f %10.3f %10.3f %10.3f %8ld %11.2f %12.2f\n", J, run, diag, trs, lap, lines,
                         run / lap, diag / lap);
            if (prev_j > 0)
                std::fprintf(out, "       growth exponent %ld -> %ld: %.2f\n", prev_j, J,
                             std::log(run / prev_t) / std::log((double)J / prev_j));
            prev_t = run;
            prev_j = J;
        }
    }
    return 0;
}
