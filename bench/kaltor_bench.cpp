// Benchmark of kaltor: the diagonalisation of every in-field block of a Stark
// prediction (both states, every M and J, both passes when P terms ask for the
// negative M) by kaltor's solver, against OpenBLAS dsyevd / zheevd (one
// thread) on the same blocks as dense matrices; and the whole run on one
// thread and on one per processor. J_max 10, 20 and 30, real and complex
// states. Every figure is the median and range of interleaved rounds (each
// round times every contestant once), with the load average before and after.
// Usage: bench_kaltor [-rN] [jmax ...]   (N rounds, default 5)
#include "bench/bench_lapack.h"
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double seconds_since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

static void write_input(const char *path, int jmax, bool cplx)
{
    FILE *fp = fopen(path, "w");
    double py = cplx ? 0.5 : 0.0;
    fprintf(fp, "%d %d\n3000 1000 900\n0 0 0\n0 0 0\n0 %g 0\n0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0\n"
                "2990 995 897\n0 0 0\n0 0 0\n0 %g 0\n0 0 0\n0 0 0 0 0\n0 0 0 0 0\n100000 0\n0\n1 1 0\n"
                "%s\n%s\n500 2\n0 0 0\n0 0 0\n0 0\n1\n2.0\n1 1 1 1\n3\n0.0001\n5 0.1\n"
                "BENCH\nnone.asn\n0\n",
            jmax, jmax, py, py, cplx ? "1.5 0.5 0.2" : "1.5 0.5 0.0", cplx ? "1.2 0.4 0.1" : "1.2 0.4 0.0");
    fclose(fp);
}

// The states of the input above as the run sets them up (dipole times field
// in MHz); pass 1 negates the P terms.
static KTSTATE bench_state(int st, bool cplx, int pass)
{
    KTSTATE s{};
    const double F = 500 * KT_DEBYE_VCM_MHZ;
    s.A = st == 0 ? 3000 : 2990;
    s.B = st == 0 ? 1000 : 995;
    s.C = st == 0 ? 900 : 897;
    s.DPA = (st == 0 ? 1.5 : 1.2) * F;
    s.DPB = (st == 0 ? 0.5 : 0.4) * F;
    if (cplx) {
        s.Py = pass == 1 ? -0.5 : 0.5;
        s.DPC = (st == 0 ? 0.2 : 0.1) * F;
    }
    return s;
}

struct Block {
    KTSTATE s;
    int M, J, jlo, jhi, n;
};

// Every in-field block the run diagonalises.
static std::vector<Block> run_blocks(int jmax, bool cplx)
{
    std::vector<Block> out;
    for (int pass = 0; pass <= (cplx ? 1 : 0); pass++)
        for (int st = 0; st <= 1; st++)
            for (int M = 0; M <= jmax; M++)
                for (int J = M; J <= jmax; J++) {
                    int lo = J - 1 > M ? J - 1 : M, n = 0;
                    for (int j = lo; j <= J + 1; j++) n += 2 * j + 1;
                    out.push_back({bench_state(st, cplx, pass), M, J, lo, J + 1, n});
                }
    return out;
}

static double time_kaltor(const std::vector<Block> &blocks, bool cplx, KTFIELDWORK &w)
{
    auto t0 = Clock::now();
    for (const Block &b : blocks) kt_field_solve(b.s, b.M, b.jlo, b.jhi, b.J, cplx, w);
    return seconds_since(t0);
}

// The library's solver with eigenvectors on the dense blocks (set up outside
// the timed part).
static double time_lapack(const BenchLapack &lib, const std::vector<Block> &blocks, bool cplx)
{
    double total = 0;
    std::vector<double> h, hi, a, w, work, rwork;
    std::vector<std::complex<double>> z, zwork;
    std::vector<int> iwork;
    for (const Block &b : blocks) {
        int n = kt_hamiltonian(b.s, b.M, b.jlo, b.jhi, true, h, hi), info = 0;
        w.resize(n);
        if (!cplx) {
            int lwork = 1 + 6 * n + 2 * n * n, liwork = 3 + 5 * n;
            work.resize(lwork);
            iwork.resize(liwork);
            auto t0 = Clock::now();
            lib.dsyevd("V", "U", &n, h.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
            total += seconds_since(t0);
        } else {
            z.resize((size_t)n * n);
            for (size_t i = 0; i < z.size(); i++) z[i] = {h[i], hi[i]};
            int lwork = 2 * n + n * n, lrwork = 1 + 5 * n + 2 * n * n, liwork = 3 + 5 * n;
            zwork.resize(lwork);
            rwork.resize(lrwork);
            iwork.resize(liwork);
            auto t0 = Clock::now();
            lib.zheevd("V", "U", &n, z.data(), &n, w.data(), zwork.data(), &lwork, rwork.data(), &lrwork,
                       iwork.data(), &liwork, &info);
            total += seconds_since(t0);
        }
        if (info != 0) fprintf(stderr, "%s: info %d\n", lib.name, info);
    }
    return total;
}

// One whole run of kaltor on `threads` threads (0: one per processor).
static double time_run(int threads)
{
    char a0[] = "kaltor", a1[] = "bench.in";
    char *av[] = {a0, a1, nullptr};
    kaltor_set_threads(threads);
    FILE *saved = stdout;
    stdout = fopen("/dev/null", "w");
    auto t0 = Clock::now();
    int code = kaltor_main(2, av);
    double t = seconds_since(t0);
    fclose(stdout);
    stdout = saved;
    kaltor_set_threads(0);
    if (code != 0) fprintf(stderr, "kaltor ended with %d\n", code);
    return t;
}

int main(int argc, char **argv)
{
    std::vector<int> jmaxes;
    int rounds = 5;
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "-r", 2) == 0) rounds = std::max(1, atoi(argv[i] + 2));
        else jmaxes.push_back(atoi(argv[i]));
    }
    if (jmaxes.empty()) jmaxes = {10, 20, 30};
    BenchLapack ob;
    if (!BenchLoadOpenBlas(&ob)) {
        fprintf(stderr, "bench_kaltor: OpenBLAS not found under %s\n", BenchLibDir());
        return 1;
    }
    fs::path dir = fs::temp_directory_path() / ("kaltor_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path old = fs::current_path();
    fs::current_path(dir);
    printf("median [range] of %d interleaved rounds, seconds; load average before: %s\n", rounds, BenchLoad().c_str());
    printf("diag: every in-field block of the run (both states, both passes for complex states), one thread\n");
    printf("%-8s %6s %7s %22s %22s %22s %22s %22s %22s\n", "states", "J_max", "blocks", "diag kaltor",
           "diag OpenBLAS", "kaltor/OpenBLAS", "run 1 thread", "run all threads", "run 1 / diag");
    KTFIELDWORK work;
    for (bool cplx : {false, true}) {
        for (int jmax : jmaxes) {
            write_input("bench.in", jmax, cplx);
            std::vector<Block> blocks = run_blocks(jmax, cplx);
            std::vector<double> tk, to, ratio, r1, rn, rd;
            for (int r = 0; r < rounds; r++) {
                double k = time_kaltor(blocks, cplx, work);
                double o = time_lapack(ob, blocks, cplx);
                double one = time_run(1);
                double all = time_run(0);
                tk.push_back(k);
                to.push_back(o);
                ratio.push_back(k / o);
                r1.push_back(one);
                rn.push_back(all);
                rd.push_back(one / k);
            }
            printf("%-8s %6d %7zu %22s %22s %22s %22s %22s %22s\n", cplx ? "complex" : "real", jmax, blocks.size(),
                   BenchText(BenchSummary(tk), "%.4f").c_str(), BenchText(BenchSummary(to), "%.4f").c_str(),
                   BenchText(BenchSummary(ratio), "%.2f").c_str(), BenchText(BenchSummary(r1)).c_str(),
                   BenchText(BenchSummary(rn)).c_str(), BenchText(BenchSummary(rd), "%.2f").c_str());
            fflush(stdout);
        }
    }
    printf("load average after: %s\n", BenchLoad().c_str());
    fs::current_path(old);
    fs::remove_all(dir);
    return 0;
}
