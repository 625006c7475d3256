// Benchmark of qor: prediction runs of an asymmetric rotor with quartic
// distortion (both states, transitions included) at several J_max, in three
// cases: the real path with the D2 symmetry of the rigid rotor, the real path
// with that symmetry broken by an axis tilt, and the complex path (a PY term).
// Per case and J_max, interleaved rounds (each round times every contestant
// once) give the median and range of:
//   - the whole run on one thread and on N threads, and their ratio;
//   - qor's eigen stage alone (both states solved, one thread), also without
//     the orthogonalisation of neighbouring eigenvectors (its extra cost);
//   - OpenBLAS on the same blocks, pinned to one thread: dsbevd/zhbevd on the
//     bands qor solves and dsyevd/zheevd on the full blocks (eigenvectors
//     wanted), the solver time alone;
// and, once per case, the departure from orthonormality max |V^H V - I| of
// qor's eigenvectors and of OpenBLAS's band solver's, over all blocks of both
// states. The load average is printed before and after. OpenBLAS is loaded
// with dlopen from its own file (bench_lapack.h); qor links no LAPACK.
//
// Usage: bench_qor [-rN] [-tN] [J_max ...]
//   (default 35 70 100 150; N = 5 rounds; -tN the thread count of the
//   all-threads column, default one per processor)
//        bench_qor -pQOR [-rN] [-tN] [J_max ...]
//   the whole program as a user runs it instead: the input file of each case
//   written into a scratch folder, then in each round "QOR --threads 1" and
//   "QOR --threads N" on it, in turn, each timed from its start to its end
//   (reading, calculation, its outputs committed to the disk); printed are
//   the median and range of both and of their ratio.
//        bench_qor -oQOR [-oQOR2 ...] [-rN] [-tN] [J_max ...]
//   the program writing large outputs: the D2 case at 300 K with an intensity
//   cut of 1e-9, every line also in the line table (77 to 82 MB of outputs at
//   J_max 150: the simulation file 55 MB, the line table 22 to 28 MB by the
//   build), in each round "QOR
//   --threads N" once in a folder holding the outputs of its run before
//   (which it moves aside and replaces) and once in a folder without them
//   (new files), each timed from its start to its end; printed are the
//   outputs' size and the median and range of both ("replacing", "new
//   files"), and on a line of their own the runs' processor time, user +
//   system of the child from wait4 ("replacing cpu", "new files cpu", each
//   with its system part). Given several programs (two builds), each round
//   runs all of them in turn, the order reversed every other round, and a
//   last line gives each one's ratio to the first, round by round.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_lapack.h"
#include "platform/thread.h"
#include "qor/hamiltonian.h"
#include "qor/pool.h"
#include "qor/qor_io.h"
#include "qor/run.h"
#include "qor/input_file.h"
#include "qor/solve.h"

extern char **environ;

namespace {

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

// Largest departure from orthonormality of the columns of the N x N block
// vr (+ i vi).
double Departure(long N, const double *vr, const double *vi)
{
    double worst = 0.0;
    for (long a = 0; a < N; ++a)
        for (long b = a; b < N; ++b) {
            double re = 0.0, im = 0.0;
            const double *ar = vr + a * N, *br = vr + b * N;
            for (long k = 0; k < N; ++k) re += ar[k] * br[k];
            if (vi) {
                const double *ai = vi + a * N, *bi = vi + b * N;
                for (long k = 0; k < N; ++k) {
                    re += ai[k] * bi[k];
                    im += ar[k] * bi[k] - ai[k] * br[k];
                }
            }
            worst = std::max(worst, std::hypot(re - (a == b ? 1.0 : 0.0), im));
        }
    return worst;
}

// qor's eigen stage alone: both states solved on one thread (seconds, -1 on
// failure); with depart, the largest departure from orthonormality of the
// eigenvectors of all blocks.
double EigenStage(long J, Case c, double *depart)
{
    Configure(J, c);
    QorSetThreads(1);
    if (!QorCoreAlloc()) return -1.0;
    const bool cplx = Qor.Imag_Stat == 1;
    double t0 = Now();
    for (short s = 0; s < 2; ++s)
        if (!(cplx ? IHamSoln(s) : RHamSoln(s))) return -1.0;
    double t = Now() - t0;
    if (depart) {
        *depart = 0.0;
        std::vector<double> vr((2 * J + 1) * (2 * J + 1)), vi(vr.size());
        for (short s = 0; s < 2; ++s)
            for (long j = 0; j <= J; ++j) {
                HamBlockVectors(s, j, vr.data(), cplx ? vi.data() : nullptr);
                *depart = std::max(*depart, Departure(2 * j + 1, vr.data(), cplx ? vi.data() : nullptr));
            }
    }
    QorCoreFree();
    return t;
}

// The library on the blocks of both states, as qor builds them: full = the
// dense solver on the full blocks, else the band solver on the bands (as wide
// as qor's, lower storage); seconds spent in the solver. With depart, the
// largest departure from orthonormality of the band solver's vectors.
double LapackBlocks(const BenchLapack &lib, long J, Case c, bool full, double *depart)
{
    Configure(J, c);
    QorSetThreads(1);
    if (!QorCoreAlloc()) return -1.0;
    const bool cplx = Qor.Imag_Stat == 1;
    const long nmax = 2 * J + 1;
    std::vector<double> hr(nmax * nmax), hi(nmax * nmax), w(nmax), zr(nmax * nmax), zi(nmax * nmax);
    std::vector<std::complex<double>> hz(nmax * nmax), zz(nmax * nmax);
    QORHAMWORK work = {};
    if (!HamWorkAlloc(&work, J)) return -1.0;
    double total = 0.0;
    if (depart) *depart = 0.0;
    for (short s = 0; s < 2; ++s) {
        for (long j = 0; j <= J; ++j) {
            int n = 2 * j + 1, info = 0;
            std::fill(hr.begin(), hr.begin() + n * n, 0.0);
            std::fill(hi.begin(), hi.begin() + n * n, 0.0);
            HamFillBlock(s, j, hr.data(), cplx ? hi.data() : nullptr, &work);
            int kd = std::max(1, HamBandWidth(j, &work, cplx ? TRUE : FALSE)), ld = kd + 1;
            if (!cplx) {
                std::vector<double> ab;
                if (!full) {
                    ab.assign((size_t)ld * n, 0.0);
                    for (int col = 0; col < n; ++col)
                        for (int d = 0; d <= kd && col + d < n; ++d) ab[d + (size_t)col * ld] = hr[col + d + (size_t)col * n];
                }
                int lwork = -1, liwork = -1, iw;
                double wq;
                if (full) lib.dsyevd("V", "L", &n, hr.data(), &n, w.data(), &wq, &lwork, &iw, &liwork, &info);
                else lib.dsbevd("V", "L", &n, &kd, ab.data(), &ld, w.data(), zr.data(), &n, &wq, &lwork, &iw, &liwork, &info);
                lwork = (int)wq;
                liwork = iw;
                std::vector<double> wk(lwork);
                std::vector<int> iwk(liwork);
                double t0 = Now();
                if (full) lib.dsyevd("V", "L", &n, hr.data(), &n, w.data(), wk.data(), &lwork, iwk.data(), &liwork, &info);
                else lib.dsbevd("V", "L", &n, &kd, ab.data(), &ld, w.data(), zr.data(), &n, wk.data(), &lwork, iwk.data(), &liwork, &info);
                total += Now() - t0;
                if (depart && !full) *depart = std::max(*depart, Departure(n, zr.data(), nullptr));
            } else {
                std::vector<std::complex<double>> ab;
                for (int i = 0; i < n * n; ++i) hz[i] = {hr[i], hi[i]};
                if (!full) {
                    ab.assign((size_t)ld * n, 0.0);
                    for (int col = 0; col < n; ++col)
                        for (int d = 0; d <= kd && col + d < n; ++d) ab[d + (size_t)col * ld] = hz[col + d + (size_t)col * n];
                }
                int lwork = -1, lrwork = -1, liwork = -1, iw;
                std::complex<double> wq;
                double rq;
                if (full) lib.zheevd("V", "L", &n, hz.data(), &n, w.data(), &wq, &lwork, &rq, &lrwork, &iw, &liwork, &info);
                else lib.zhbevd("V", "L", &n, &kd, ab.data(), &ld, w.data(), zz.data(), &n, &wq, &lwork, &rq, &lrwork, &iw, &liwork, &info);
                lwork = (int)wq.real();
                lrwork = (int)rq;
                liwork = iw;
                std::vector<std::complex<double>> wk(lwork);
                std::vector<double> rwk(lrwork);
                std::vector<int> iwk(liwork);
                double t0 = Now();
                if (full)
                    lib.zheevd("V", "L", &n, hz.data(), &n, w.data(), wk.data(), &lwork, rwk.data(), &lrwork, iwk.data(), &liwork, &info);
                else
                    lib.zhbevd("V", "L", &n, &kd, ab.data(), &ld, w.data(), zz.data(), &n, wk.data(), &lwork, rwk.data(), &lrwork,
                               iwk.data(), &liwork, &info);
                total += Now() - t0;
                if (depart && !full) {
                    for (int i = 0; i < n * n; ++i) {
                        zr[i] = zz[i].real();
                        zi[i] = zz[i].imag();
                    }
                    *depart = std::max(*depart, Departure(n, zr.data(), zi.data()));
                }
            }
            if (info != 0) std::fprintf(stderr, "%s: info %d at J=%ld\n", lib.name, info, j);
        }
    }
    HamWorkRelease(&work);
    QorCoreFree();
    return total;
}

// The processor time of a finished child, from wait4: user and system
// seconds.
struct ChildTime {
    double user = 0.0, system = 0.0;
    double Total() const { return user + system; }
};

double Seconds(const timeval &t)
{
    return (double)t.tv_sec + 1e-6 * (double)t.tv_usec;
}

// One run of the program `qor` on `input` with `threads` threads, started
// as a user starts it; seconds from its start to its end, -1 when it could not
// be started or failed. Its console lines go to /dev/null. With `cpu`, the
// run's processor time (the child's own, from wait4) goes there.
double ProgramOnce(const std::string &qor, const std::string &input, int threads, ChildTime *cpu = nullptr)
{
    std::string count = std::to_string(threads);
    char *argv[] = {(char *)qor.c_str(), (char *)"--threads", count.data(), (char *)input.c_str(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    double t0 = Now();
    pid_t pid;
    const int rc = posix_spawn(&pid, qor.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1.0;
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double seconds = Now() - t0;
    if (cpu) *cpu = {Seconds(usage.ru_utime), Seconds(usage.ru_stime)};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

// The whole-program table: each case's input file in a scratch folder, then
// rounds of the program on one thread and on `all`.
int WholeProgram(const std::string &qor_path, const std::vector<long> &jmax, int rounds, int all)
{
    std::error_code ec;
    const std::string qor = std::filesystem::absolute(qor_path, ec).string();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vexa_bench_qor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    FILE *out = stderr;
    std::fprintf(out, "whole program %s, as a user runs it: median [range] of %d interleaved rounds, seconds\n"
                      "load average before: %s\n",
                 qor.c_str(), rounds, BenchLoad().c_str());
    const char *names[] = {"D2 symmetry", "symmetry broken (tilt)", "complex path (PY)"};
    std::fprintf(out, "%-24s %5s %21s %21s %16s\n", "case", "J_max", "--threads 1", "--threads N", "1/N");
    int failed = 0;
    for (Case c : {kSymmetric, kBroken, kComplex})
        for (long J : jmax) {
            Configure(J, c);
            const std::string base = "case" + std::to_string((int)c) + "_" + std::to_string(J);
            QorWiden(Qor.Base_TFlnm, 200, base.c_str());
            const std::string input = base + ".in";
            FILE *f = std::fopen(input.c_str(), "w");
            const std::string text = QorNextInputText();
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
                std::fprintf(out, "cannot write %s\n", input.c_str());
                return 1;
            }
            std::vector<double> r1, rn, sp;
            for (int r = 0; r < rounds; ++r) {
                const double a = ProgramOnce(qor, input, 1), b = ProgramOnce(qor, input, all);
                if (a < 0 || b < 0) {
                    failed = 1;
                    break;
                }
                r1.push_back(a);
                rn.push_back(b);
                sp.push_back(a / b);
            }
            if (r1.empty()) {
                std::fprintf(out, "%-24s %5ld run failed\n", names[c], J);
                continue;
            }
            std::fprintf(out, "%-24s %5ld %21s %21s %16s\n", names[c], J, BenchText(BenchSummary(r1)).c_str(),
                         BenchText(BenchSummary(rn)).c_str(), BenchText(BenchSummary(sp), "%.2f").c_str());
            std::fflush(out);
        }
    std::fprintf(out, "%d threads in the N column; load average after: %s\n", all, BenchLoad().c_str());
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir, ec);
    return failed;
}

// One program of the large-outputs table: its folders and the figures of its
// runs.
struct LargeRuns {
    std::string qor;
    std::filesystem::path replace, fresh;
    double bytes = 0;
    std::vector<double> rep, fresh_s, rep_cpu, fresh_cpu, rep_sys, fresh_sys;
};

// The bytes of the outputs in a folder (the input aside).
double OutputBytes(const std::filesystem::path &dir)
{
    double n = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("large.", 0) == 0 && e.path().filename() != "large.in")
            n += (double)e.file_size();
    return n;
}

bool WriteText(const std::filesystem::path &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "w");
    const bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return f && std::fclose(f) == 0 && ok;
}

// The large-outputs table (-o): per J_max, each program replacing its earlier
// outputs and writing new ones; with several programs, all of them in each
// round (in turn, the order reversed every other round), so that they meet
// the same minutes of a shared machine, and the ratio of each to the first,
// round by round.
int LargeOutputs(const std::vector<std::string> &paths, const std::vector<long> &jmax, int rounds, int threads)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path() / ("vexa_bench_qor_out_" + std::to_string(::getpid()));
    const size_t np = paths.size();
    std::vector<LargeRuns> progs(np);
    for (size_t k = 0; k < np; ++k) {
        progs[k].qor = fs::absolute(paths[k], ec).string();
        progs[k].replace = dir / ("replace" + std::to_string(k + 1));
        progs[k].fresh = dir / ("new" + std::to_string(k + 1));
    }
    FILE *out = stderr;
    if (np == 1)
        std::fprintf(out, "large outputs of %s: median [range] of %d interleaved rounds, seconds, %d threads\n",
                     progs[0].qor.c_str(), rounds, threads);
    else {
        std::fprintf(out, "large outputs of %zu programs, in turn in each round: median [range] of %d rounds, seconds, %d "
                          "threads\n", np, rounds, threads);
        for (size_t k = 0; k < np; ++k) std::fprintf(out, "program %zu: %s\n", k + 1, progs[k].qor.c_str());
    }
    std::fprintf(out, "load average before: %s\n", BenchLoad().c_str());
    int failed = 0;
    for (long J : jmax) {
        Configure(J, kSymmetric);
        Qor.RTemp[0] = 300.0;
        Qor.Itn_Cut = 1e-9;
        // Every line in the line table (.asc) too: the listing is written
        // number by number, the simulation file in blocks.
        Qor.Asn_Ka_Max = -1;
        Qor.Asn_Kc_Max = -1;
        QorWiden(Qor.Base_TFlnm, 200, "large");
        const std::string text = QorNextInputText();
        // The input is also the run's next input, which the run rewrites
        // with the values as it writes them: it is written anew before every
        // run, so that every run of every build computes the same case (a
        // build that rounds a value of its next input, the intensity cut of
        // 1e-9 to 0, would otherwise compute twice the lines from its second
        // run on).
        bool ready = true;
        for (LargeRuns &p : progs) {
            p = LargeRuns{p.qor, p.replace, p.fresh};
            for (const fs::path &d : {p.replace, p.fresh}) {
                fs::remove_all(d, ec);
                fs::create_directories(d);
                ready = ready && WriteText(d / "large.in", text);
            }
            // The outputs the replacing runs find.
            fs::current_path(p.replace);
            ready = ready && ProgramOnce(p.qor, "large.in", threads) >= 0;
            if (ready) p.bytes = OutputBytes(p.replace);
        }
        if (!ready) {
            std::fprintf(out, "J_max %ld: the first runs failed\n", J);
            failed = 1;
            continue;
        }
        for (int r = 0; r < rounds && !failed; ++r) {
            for (size_t i = 0; i < np && !failed; ++i) {
                LargeRuns &p = progs[r % 2 ? np - 1 - i : i];
                ChildTime ca, cb;
                fs::current_path(p.replace);
                const double a = WriteText(p.replace / "large.in", text) ? ProgramOnce(p.qor, "large.in", threads, &ca) : -1.0;
                fs::current_path(p.fresh);
                for (const auto &e : fs::directory_iterator(p.fresh))
                    if (e.path().filename() != "large.in") fs::remove(e.path(), ec);
                const bool in = WriteText(p.fresh / "large.in", text);
                ::sync();
                const double b = in ? ProgramOnce(p.qor, "large.in", threads, &cb) : -1.0;
                if (a < 0 || b < 0) failed = 1;
                // Every run writes what the first did.
                for (const fs::path &d : {p.replace, p.fresh})
                    if (!failed && OutputBytes(d) != p.bytes) {
                        std::fprintf(out, "J_max %ld, round %d: outputs of %.0f bytes in %s, not %.0f\n", J, r + 1,
                                     OutputBytes(d), d.c_str(), p.bytes);
                        failed = 1;
                    }
                p.rep.push_back(a);
                p.fresh_s.push_back(b);
                p.rep_cpu.push_back(ca.Total());
                p.fresh_cpu.push_back(cb.Total());
                p.rep_sys.push_back(ca.system);
                p.fresh_sys.push_back(cb.system);
            }
        }
        if (progs[0].rep.empty()) continue;
        for (size_t k = 0; k < np; ++k) {
            const LargeRuns &p = progs[k];
            const std::string who = np == 1 ? "" : ", program " + std::to_string(k + 1);
            std::fprintf(out, "J_max %ld%s, outputs %.0f MB: replacing %s new files %s\n", J, who.c_str(), p.bytes / 1e6,
                         BenchText(BenchSummary(p.rep)).c_str(), BenchText(BenchSummary(p.fresh_s)).c_str());
            // The processor time of the same runs (user + system of the
            // child), steadier than the wall time on a shared machine; its
            // system part beside it.
            std::fprintf(out, "J_max %ld%s, processor seconds: replacing cpu %s system %s new files cpu %s system %s\n", J,
                         who.c_str(), BenchText(BenchSummary(p.rep_cpu)).c_str(), BenchText(BenchSummary(p.rep_sys)).c_str(),
                         BenchText(BenchSummary(p.fresh_cpu)).c_str(), BenchText(BenchSummary(p.fresh_sys)).c_str());
        }
        // Each program against the first, round by round.
        for (size_t k = 1; k < np; ++k) {
            auto ratio = [&](const std::vector<double> &a, const std::vector<double> &b) {
                std::vector<double> q;
                for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                    if (b[i] > 0) q.push_back(a[i] / b[i]);
                return BenchText(BenchSummary(q));
            };
            const LargeRuns &p = progs[k], &f = progs[0];
            std::fprintf(out, "J_max %ld, program %zu / program 1, same round: replacing %s new files %s replacing cpu %s new "
                              "files cpu %s\n",
                         J, k + 1, ratio(p.rep, f.rep).c_str(), ratio(p.fresh_s, f.fresh_s).c_str(),
                         ratio(p.rep_cpu, f.rep_cpu).c_str(), ratio(p.fresh_cpu, f.fresh_cpu).c_str());
        }
        std::fflush(out);
    }
    std::fprintf(out, "load average after: %s\n", BenchLoad().c_str());
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir, ec);
    return failed;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long> jmax;
    int rounds = 5;
    int all = PlatformProcessorCount();
    std::string program;
    std::vector<std::string> outputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-p", 2) == 0) program = argv[i] + 2;
        else if (std::strncmp(argv[i], "-o", 2) == 0) outputs.push_back(argv[i] + 2);
        else if (std::strncmp(argv[i], "-r", 2) == 0) rounds = std::max(1, std::atoi(argv[i] + 2));
        else if (std::strncmp(argv[i], "-t", 2) == 0) all = std::max(1, std::atoi(argv[i] + 2));
        else jmax.push_back(std::atol(argv[i]));
    }
    if (jmax.empty()) jmax = {35, 70, 100, 150};
    if (!program.empty()) return WholeProgram(program, jmax, rounds, all);
    if (!outputs.empty()) return LargeOutputs(outputs, jmax, rounds, all);
    BenchLapack ob;
    if (!BenchLoadOpenBlas(&ob)) {
        std::fprintf(stderr, "bench_qor: OpenBLAS not found under %s\n", BenchLibDir());
        return 1;
    }
    if (!std::freopen("/dev/null", "w", stdout)) return 1; // qor's console lines
    FILE *out = stderr;
    std::fprintf(out, "median [range] of %d interleaved rounds, seconds; %d threads in the N column; OpenBLAS on one "
                      "thread\nload average before: %s\n",
                 rounds, all, BenchLoad().c_str());
    const struct {
        Case c;
        const char *title;
    } cases[] = {
        {kSymmetric, "real path, D2 symmetry (rigid rotor with quartic distortion, both states)"},
        {kBroken, "real path, symmetry broken (the same with a 10 degree axis tilt theta)"},
        {kComplex, "complex path (the same with a PY term)"},
    };
    for (const auto &cs : cases) {
        std::fprintf(out, "\n%s\n", cs.title);
        std::fprintf(out, "%5s %7s %21s %21s %16s %21s %16s %21s %21s %16s %16s %9s %9s\n", "J_max", "lines", "run 1",
                     "run N", "1/N", "eigen qor", "orth/no orth", "OB band", "OB full", "eigen/OB band", "run 1/OB full",
                     "orth qor", "orth OB");
        for (long J : jmax) {
            std::vector<double> r1, rn, sp, eq, eq0, extra, ob_band, ob_full, q_band, q_full;
            long lines = 0;
            double dq = 0.0, dob = 0.0;
            for (int r = 0; r < rounds; ++r) {
                double a = RunOnce(J, cs.c, 1, &lines);
                double b = RunOnce(J, cs.c, all, &lines);
                double e = EigenStage(J, cs.c, r == 0 ? &dq : nullptr);
                BandEigSetNeighbourWindow(0.0);
                double e0 = EigenStage(J, cs.c, nullptr);
                BandEigSetNeighbourWindow(1e-3);
                double ob1 = LapackBlocks(ob, J, cs.c, false, r == 0 ? &dob : nullptr);
                double ob2 = LapackBlocks(ob, J, cs.c, true, nullptr);
                if (a < 0 || b < 0 || e < 0 || e0 < 0 || ob1 < 0 || ob2 < 0) {
                    std::fprintf(out, "%5ld calculation failed\n", J);
                    return 1;
                }
                r1.push_back(a);
                rn.push_back(b);
                sp.push_back(a / b);
                eq.push_back(e);
                eq0.push_back(e0);
                extra.push_back(e / e0);
                ob_band.push_back(ob1);
                ob_full.push_back(ob2);
                q_band.push_back(e / ob1);
                q_full.push_back(a / ob2);
            }
            std::fprintf(out, "%5ld %7ld %21s %21s %16s %21s %16s %21s %21s %16s %16s %9.1e %9.1e\n", J, lines,
                         BenchText(BenchSummary(r1)).c_str(), BenchText(BenchSummary(rn)).c_str(),
                         BenchText(BenchSummary(sp), "%.2f").c_str(), BenchText(BenchSummary(eq)).c_str(),
                         BenchText(BenchSummary(extra), "%.2f").c_str(),
                         BenchText(BenchSummary(ob_band)).c_str(), BenchText(BenchSummary(ob_full)).c_str(),
                         BenchText(BenchSummary(q_band), "%.2f").c_str(), BenchText(BenchSummary(q_full), "%.2f").c_str(),
                         dq, dob);
            std::fflush(out);
        }
    }
    std::fprintf(out, "\nload average after: %s\n", BenchLoad().c_str());
    return 0;
}
