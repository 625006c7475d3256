// Benchmark of kaltor: wall time of whole Stark predictions at J_max 10, 20
// and 30 with every M, and the diagonalisation stage (kaltor's solvers
// against LAPACK dsyevd / zheevd, one thread, the same matrices). Runs are
// timed with one diagonalisation thread and with one per processor; the
// growth is the exponent of the run time in J_max.
// Usage: bench_kaltor [jmax ...]
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#ifdef KALTOR_BENCH_LAPACK
extern "C" {
void dsyevd_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w, double *work,
             const int *lwork, int *iwork, const int *liwork, int *info);
void zheevd_(const char *jobz, const char *uplo, const int *n, std::complex<double> *a, const int *lda, double *w,
             std::complex<double> *work, const int *lwork, double *rwork, const int *lrwork, int *iwork,
             const int *liwork, int *info);
}
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double seconds_since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

static void write_input(const char *path, int jmax, double py)
{
    FILE *fp = fopen(path, "w");
    fprintf(fp, "%d %d\n3000 1000 900\n0 0 0\n0 0 0\n0 %g 0\n0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0\n"
                "2990 995 897\n0 0 0\n0 0 0\n0 %g 0\n0 0 0\n0 0 0 0 0\n0 0 0 0 0\n100000 0\n0\n1 1 0\n"
                "1.5 0.5 0.2\n1.2 0.4 0.1\n500 2\n0 0 0\n0 0 0\n0 0\n1\n2.0\n1 1 1 1\n3\n0.0001\n5 0.1\n"
                "BENCH\nnone.asn\n0\n",
            jmax, jmax, py, py);
    fclose(fp);
}

// Every in-field Hamiltonian of one state for all M and J at this J_max.
static void collect(int jmax, const KTSTATE &s, std::vector<std::vector<double>> &Hr, std::vector<std::vector<double>> &Hi,
                    std::vector<int> &dims)
{
    for (int M = 0; M <= jmax; M++)
        for (int J = M; J <= jmax; J++) {
            std::vector<double> h, hi;
            int lo = J - 1 > M ? J - 1 : M;
            int n = kt_hamiltonian(s, M, lo, J + 1, true, h, hi);
            Hr.push_back(std::move(h));
            Hi.push_back(std::move(hi));
            dims.push_back(n);
        }
}

static double time_kaltor_diag(const std::vector<std::vector<double>> &Hr, const std::vector<std::vector<double>> &Hi,
                               const std::vector<int> &dims, bool cplx)
{
    auto t0 = Clock::now();
    for (size_t k = 0; k < dims.size(); k++) {
        int n = dims[k];
        double **H = matrix(1, n, 1, n), **I = matrix(1, n, 1, n);
        double *d = vector(1, n);
        std::copy(Hr[k].begin(), Hr[k].end(), &H[1][1]);
        std::copy(Hi[k].begin(), Hi[k].end(), &I[1][1]);
        diag(H, I, d, n, cplx ? 6 : 2);
        free_vector(d, 1, n);
        free_matrix(H, 1, n, 1, n);
        free_matrix(I, 1, n, 1, n);
    }
    return seconds_since(t0);
}

#ifdef KALTOR_BENCH_LAPACK
static double time_lapack(const std::vector<std::vector<double>> &Hr, const std::vector<std::vector<double>> &Hi,
                          const std::vector<int> &dims, bool cplx)
{
    auto t0 = Clock::now();
    for (size_t k = 0; k < dims.size(); k++) {
        int n = dims[k], info = 0;
        std::vector<double> w(n);
        if (!cplx) {
            std::vector<double> a(Hr[k]);
            int lwork = 1 + 6 * n + 2 * n * n, liwork = 3 + 5 * n;
            std::vector<double> work(lwork);
            std::vector<int> iwork(liwork);
            dsyevd_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
        } else {
            std::vector<std::complex<double>> a((size_t)n * n);
            for (size_t i = 0; i < a.size(); i++) a[i] = {Hr[k][i], Hi[k][i]};
            int lwork = 2 * n + n * n, lrwork = 1 + 5 * n + 2 * n * n, liwork = 3 + 5 * n;
            std::vector<std::complex<double>> work(lwork);
            std::vector<double> rwork(lrwork);
            std::vector<int> iwork(liwork);
            zheevd_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &lrwork, iwork.data(),
                    &liwork, &info);
        }
        if (info != 0) fprintf(stderr, "LAPACK info %d\n", info);
    }
    return seconds_since(t0);
}
#endif

int main(int argc, char **argv)
{
    std::vector<int> jmaxes;
    for (int i = 1; i < argc; i++) jmaxes.push_back(atoi(argv[i]));
    if (jmaxes.empty()) jmaxes = {10, 20, 30};
    fs::path dir = fs::temp_directory_path() / ("kaltor_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path old = fs::current_path();
    fs::current_path(dir);
    printf("%6s %8s %12s %12s %12s %12s %12s %12s\n", "J_max", "blocks", "run 1 thr", "run all thr", "growth",
           "diag (s)", "LAPACK (s)", "ratio");
    double prev = 0;
    int prevj = 0;
    for (bool cplx : {false, true}) {
        printf(cplx ? "complex states (Py = 0.5 MHz, c dipole)\n" : "real states (no Py, c dipole 0)\n");
        for (int jmax : jmaxes) {
            write_input("bench.in", jmax, cplx ? 0.5 : 0.0);
            if (!cplx) {
                // Keep the real case real: no c dipole component.
                std::string t;
                FILE *fp = fopen("bench.in", "r");
                char buf[256];
                while (fgets(buf, sizeof buf, fp)) t += buf;
                fclose(fp);
                t.replace(t.find("1.5 0.5 0.2"), 11, "1.5 0.5 0.0");
                t.replace(t.find("1.2 0.4 0.1"), 11, "1.2 0.4 0.0");
                fp = fopen("bench.in", "w");
                fputs(t.c_str(), fp);
                fclose(fp);
            }
            char a0[] = "kaltor", a1[] = "bench.in";
            char *av[] = {a0, a1, nullptr};
            double runs[2];
            for (int k = 0; k < 2; k++) {
                kaltor_set_threads(k == 0 ? 1 : 0);
                FILE *saved = stdout;
                stdout = fopen("/dev/null", "w");
                auto t0 = Clock::now();
                int code = kaltor_main(2, av);
                runs[k] = seconds_since(t0);
                fclose(stdout);
                stdout = saved;
                if (code != 0) fprintf(stderr, "kaltor ended with %d\n", code);
            }
            kaltor_set_threads(0);
            double run = runs[1];

            KTSTATE s{};
            s.A = 3000; s.B = 1000; s.C = 900;
            s.DPA = 1.5 * 500 * KT_DEBYE_VCM_MHZ;
            s.DPB = 0.5 * 500 * KT_DEBYE_VCM_MHZ;
            if (cplx) {
                s.Py = 0.5;
                s.DPC = 0.2 * 500 * KT_DEBYE_VCM_MHZ;
            }
            std::vector<std::vector<double>> Hr, Hi;
            std::vector<int> dims;
            collect(jmax, s, Hr, Hi, dims);
            double tk = time_kaltor_diag(Hr, Hi, dims, cplx);
            double tl = 0;
#ifdef KALTOR_BENCH_LAPACK
            tl = time_lapack(Hr, Hi, dims, cplx);
#endif
            double growth = prev > 0 ? log(run / prev) / log((double)jmax / prevj) : 0;
            printf("%6d %8zu %12.3f %12.3f %12s %12.3f %12.3f %12.2f\n", jmax, dims.size(), runs[0], run,
                   prev > 0 ? (std::to_string(growth).substr(0, 5) + " pow").c_str() : "-", tk, tl, tl > 0 ? tk / tl : 0.0);
            prev = run;
            prevj = jmax;
        }
        prev = 0;
    }
    fs::current_path(old);
    fs::remove_all(dir);
    return 0;
}
