// Benchmark of qor: seconds per prediction run of an asymmetric rotor with
// quartic distortion (both states, transitions included) at several J_max, on
// one thread and on all threads, against two LAPACK libraries diagonalising
// the full J blocks of both states: Debian's reference LAPACK and OpenBLAS
// (pinned to one thread), dsyevd on the real path and zheevd on the complex
// path. Three cases: the real path with the D2 symmetry of the rigid rotor,
// the real path with that symmetry broken by an axis tilt, and the complex
// path (a PY term).
//
// Both libraries are loaded into this one process with dlopen from their own
// shared objects, so both columns time the same blocks in the same run and the
// result does not depend on which library the system links by default. qor
// itself links neither.
//
// Usage: bench_qor [-rN] [-tN] [J_max ...]
//   (default 35 70 100 150; best of N = 3 runs; -tN the thread count of the
//   all-threads column, default one per processor)
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "qor/hamiltonian.h"
#include "qor/pool.h"
#include "qor/qor_io.h"
#include "qor/run.h"
#include "qor/solve.h"

namespace {

typedef void (*DsyevdProc)(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                           double *work, const int *lwork, int *iwork, const int *liwork, int *info);
typedef void (*ZheevdProc)(const char *jobz, const char *uplo, const int *n, std::complex<double> *a,
                           const int *lda, double *w, std::complex<double> *work, const int *lwork, double *rwork,
                           const int *lrwork, int *iwork, const int *liwork, int *info);

struct Lapack {
    const char *name;
    DsyevdProc dsyevd;
    ZheevdProc zheevd;
};

const char *kLibDir = "/usr/lib/x86_64-linux-gnu/";

// Reference LAPACK over the reference BLAS: the BLAS is loaded first from its
// own file, so the LAPACK library binds to it whatever the system default is.
bool LoadReference(Lapack *lib)
{
    std::string blas = std::string(kLibDir) + "blas/libblas.so.3", lapack = std::string(kLibDir) + "lapack/liblapack.so.3";
    if (!dlopen(blas.c_str(), RTLD_NOW | RTLD_LOCAL)) return false;
    void *h = dlopen(lapack.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    lib->name = "reference";
    lib->dsyevd = (DsyevdProc)dlsym(h, "dsyevd_");
    lib->zheevd = (ZheevdProc)dlsym(h, "zheevd_");
    return lib->dsyevd && lib->zheevd;
}

// OpenBLAS (BLAS and LAPACK in one object), pinned to one thread.
bool LoadOpenBlas(Lapack *lib)
{
    std::string path = std::string(kLibDir) + "openblas-pthread/libopenblas.so.0";
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    auto threads = (void (*)(int))dlsym(h, "openblas_set_num_threads");
    if (!threads) return false;
    threads(1);
    lib->name = "OpenBLAS";
    lib->dsyevd = (DsyevdProc)dlsym(h, "dsyevd_");
    lib->zheevd = (ZheevdProc)dlsym(h, "zheevd_");
    return lib->dsyevd && lib->zheevd;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

enum Case { kSymmetric, kBroken, kComplex };

void Configure(long jmax, Case c)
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
        if (c == kBroken) Qor.AR_The_DC[s] = 10.0; // an xz element: the real path, no D2 symmetry
        if (c == kComplex) {
            Qor.RC_Stat[s][QOR_PY] = 1;
            Qor.RC_Prm[s][QOR_PY] = 0.5;
        }
    }
    Qor.RC_Prm[1][QOR_ORI] = 900000.0;
}

// One whole calculation as qor runs it (core allocation, both states, lines);
// seconds, or -1 when it failed. The line count goes to *lines.
double RunOnce(long J, Case c, int threads, long *lines)
{
    Configure(J, c);
    QorSetThreads(threads);
    double t0 = Now();
    if (!QorCoreAlloc() || !Ham2Trs()) return -1.0;
    double t = Now() - t0;
    *lines = Qor.Trs_NoLvls;
    QorCoreFree();
    return t;
}

// The library's eigen-solver with eigenvectors on the full J blocks of both
// states, as qor builds them; seconds spent in the solver.
double LapackBlocks(const Lapack &lib, long J, Case c)
{
    Configure(J, c);
    QorSetThreads(1);
    if (!QorCoreAlloc()) return -1.0;
    const bool cplx = Qor.Imag_Stat == 1;
    const long nmax = 2 * J + 1;
    std::vector<double> hr(nmax * nmax), hi(nmax * nmax), w(nmax);
    std::vector<std::complex<double>> hz(nmax * nmax);
    QORHAMWORK work = {};
    if (!HamWorkAlloc(&work, J)) return -1.0;
    double total = 0.0;
    for (short s = 0; s < 2; ++s) {
        for (long j = 0; j <= J; ++j) {
            int n = 2 * j + 1, info = 0;
            std::fill(hr.begin(), hr.begin() + n * n, 0.0);
            std::fill(hi.begin(), hi.begin() + n * n, 0.0);
            HamFillBlock(s, j, hr.data(), cplx ? hi.data() : nullptr, &work);
            if (!cplx) {
                int lwork = -1, liwork = -1, iw;
                double wq;
                lib.dsyevd("V", "L", &n, hr.data(), &n, w.data(), &wq, &lwork, &iw, &liwork, &info);
                lwork = (int)wq;
                liwork = iw;
                std::vector<double> wk(lwork);
                std::vector<int> iwk(liwork);
                double t0 = Now();
                lib.dsyevd("V", "L", &n, hr.data(), &n, w.data(), wk.data(), &lwork, iwk.data(), &liwork, &info);
                total += Now() - t0;
            } else {
                for (int i = 0; i < n * n; ++i) hz[i] = {hr[i], hi[i]};
                int lwork = -1, lrwork = -1, liwork = -1, iw;
                std::complex<double> wq;
                double rq;
                lib.zheevd("V", "L", &n, hz.data(), &n, w.data(), &wq, &lwork, &rq, &lrwork, &iw, &liwork, &info);
                lwork = (int)wq.real();
                lrwork = (int)rq;
                liwork = iw;
                std::vector<std::complex<double>> wk(lwork);
                std::vector<double> rwk(lrwork);
                std::vector<int> iwk(liwork);
                double t0 = Now();
                lib.zheevd("V", "L", &n, hz.data(), &n, w.data(), wk.data(), &lwork, rwk.data(), &lrwork, iwk.data(),
                           &liwork, &info);
                total += Now() - t0;
            }
            if (info != 0) std::fprintf(stderr, "%s: info %d at J=%ld\n", lib.name, info, j);
        }
    }
    HamWorkRelease(&work);
    QorCoreFree();
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long> jmax;
    int reps = 3;
    unsigned hw = std::thread::hardware_concurrency();
    int all = hw ? (int)hw : 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-r", 2) == 0) reps = std::max(1, std::atoi(argv[i] + 2));
        else if (std::strncmp(argv[i], "-t", 2) == 0) all = std::max(1, std::atoi(argv[i] + 2));
        else jmax.push_back(std::atol(argv[i]));
    }
    if (jmax.empty()) jmax = {35, 70, 100, 150};
    Lapack ref = {}, ob = {};
    if (!LoadReference(&ref) || !LoadOpenBlas(&ob)) {
        std::fprintf(stderr, "bench_qor: reference LAPACK or OpenBLAS not found under %s\n", kLibDir);
        return 1;
    }
    if (!std::freopen("/dev/null", "w", stdout)) return 1; // qor's console lines
    FILE *out = stderr;
    std::fprintf(out, "best of %d runs; %d threads in the all-threads column; OpenBLAS on one thread\n", reps, all);
    const struct {
        Case c;
        const char *title;
        double goal;
    } cases[] = {
        {kSymmetric, "real path, D2 symmetry (rigid rotor with quartic distortion, both states)", 0.25},
        {kBroken, "real path, symmetry broken (the same with a 10 degree axis tilt theta)", 1.0},
        {kComplex, "complex path (the same with a PY term)", 1.0},
    };
    for (const auto &cs : cases) {
        std::fprintf(out, "\n%s\n", cs.title);
        std::fprintf(out, "%5s %9s %9s %7s %8s %10s %10s %8s %8s %6s\n", "J_max", "run 1 [s]", "run N [s]", "N/1",
                     "lines", "ref [s]", "OpenBLAS", "run1/ref", "run1/OB", "goal");
        for (long J : jmax) {
            double r1 = 1e30, rn = 1e30, tr = 1e30, to = 1e30;
            long lines = 0;
            for (int rep = 0; rep < reps; ++rep) {
                r1 = std::min(r1, RunOnce(J, cs.c, 1, &lines));
                rn = std::min(rn, RunOnce(J, cs.c, all, &lines));
                tr = std::min(tr, LapackBlocks(ref, J, cs.c));
                to = std::min(to, LapackBlocks(ob, J, cs.c));
            }
            if (r1 < 0 || rn < 0 || tr < 0 || to < 0) {
                std::fprintf(out, "%5ld calculation failed\n", J);
                return 1;
            }
            std::fprintf(out, "%5ld %9.3f %9.3f %7.2f %8ld %10.3f %10.3f %8.3f %8.3f %6.2f\n", J, r1, rn, r1 / rn, lines,
                         tr, to, r1 / tr, r1 / to, cs.goal);
        }
    }
    return 0;
}
