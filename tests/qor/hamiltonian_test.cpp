// Rotor levels and energy derivatives against independent results: the closed
// forms of the rigid asymmetric rotor for J = 1 and 2, the trace of every J
// block, the symmetric-top limits, invariance of the levels under a rotation of
// the axis frame, the Hellmann-Feynman sum and finite differences; the levels
// solved by symmetry species against a full-block solution of the same blocks
// and against an independent rotor; results independent of the thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "qor/eigen.h"
#include "qor/hamiltonian.h"
#include "qor/pool.h"
#include "qor/printers.h"
#include "qor/solve.h"
#include "qor/transitions.h"
#include "qor/wang.h"
#include "qor_fixture.h"
#include "rigid_reference.h"
#include "vexa/numerics/eigen.h"

namespace {

class QorLevels : public QorTest
{
protected:
    // Allocates and solves both states; returns the calculation's result.
    static bool Solve()
    {
        if (!QorCoreAlloc()) return false;
        return Ham2Trs() == TRUE;
    }
    static std::vector<double> Block(int s, long J)
    {
        std::vector<double> e;
        for (long n = 0; n <= 2 * J; ++n) e.push_back(Level(s, J, n));
        return e;
    }
    // Derivative slot of constant k of state s.
    static int Slot(int s, int k)
    {
        if (k <= QOR_C) return k;
        int slot = 3;
        for (int i = QOR_PX; i < k; ++i)
            if (Qor.RC_Stat[s][i] == 1) ++slot;
        return slot;
    }
    static double Dev(int s, long level, int k)
    {
        return Qor.HamDev_Vector[s][(size_t)level * Qor.St_NoDevs[s] + Slot(s, k)];
    }
};

struct Abc {
    double A, B, C;
};
const Abc kRotors[] = {{5000.0, 1500.0, 1200.0}, {3.2, 2.9, 0.5}, {10.0, 6.0, 3.0}, {1.0, 0.6, 0.59}};

TEST_F(QorLevels, RigidRotorClosedFormsAndTraces)
{
    for (const Abc &r : kRotors) {
        SetUp();
        Qor.J_Max = 8;
        Rotor(0, r.A, r.B, r.C);
        Rotor(1, r.A, r.B, r.C);
        ASSERT_TRUE(Solve());
        const double A = r.A, B = r.B, C = r.C, tol = 1e-9 * A;
        EXPECT_NEAR(Level(0, 0, 0), 0.0, tol);
        std::vector<double> j1 = {B + C, A + C, A + B};
        std::sort(j1.begin(), j1.end());
        std::vector<double> got1 = Block(0, 1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got1[i], j1[i], tol) << A << " " << B << " " << C;
        double root = 2.0 * std::sqrt((B - C) * (B - C) + (A - B) * (A - C));
        std::vector<double> j2 = {2 * (A + B + C) - root, 2 * (A + B + C) + root, A + B + 4 * C, A + 4 * B + C,
                                  4 * A + B + C};
        std::sort(j2.begin(), j2.end());
        std::vector<double> got2 = Block(0, 2);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got2[i], j2[i], tol) << A << " " << B << " " << C;
        for (long J = 0; J <= Qor.J_Max; ++J) {
            double sum = 0.0;
            for (double e : Block(0, J)) sum += e;
            EXPECT_NEAR(sum, J * (J + 1.0) * (2 * J + 1.0) * (A + B + C) / 3.0, 1e-9 * sum + tol) << "J=" << J;
        }
        // labels: the lowest level of J is (0, J), the highest (J, 0) or (J, 1)
        EXPECT_EQ(Qor.Ka_Vector[0][4], 0);
        EXPECT_EQ(Qor.Kc_Vector[0][4], 2);
        EXPECT_EQ(Qor.Ka_Vector[0][8], 2);
        EXPECT_EQ(Qor.Kc_Vector[0][8], 0);
        QorCoreFree();
    }
}

TEST_F(QorLevels, SymmetricTopLimitsAndRaysKappa)
{
    struct Case {
        double A, B, C, kappa;
        bool prolate;
    } cases[] = {{6.0, 2.0, 2.0, -1.0, true}, {3.0, 3.0, 1.0, 1.0, false}};
    for (const Case &c : cases) {
        SetUp();
        Qor.J_Max = 6;
        Rotor(0, c.A, c.B, c.C);
        Rotor(1, c.A, c.B, c.C);
        ASSERT_TRUE(Solve());
        EXPECT_DOUBLE_EQ(Qor.Kappa_E[0], c.kappa);
        for (long J = 0; J <= Qor.J_Max; ++J) {
            std::vector<double> expect;
            for (long K = -J; K <= J; ++K) {
                double jj = J * (J + 1.0);
                expect.push_back(c.prolate ? c.B * jj + (c.A - c.B) * K * K : c.B * jj + (c.C - c.B) * K * K);
            }
            std::sort(expect.begin(), expect.end());
            std::vector<double> got = Block(0, J);
            for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expect[i], 1e-10) << "J=" << J;
        }
        QorCoreFree();
    }
    // A = C: no division by zero; a zero constant: no inertial defect
    SetUp();
    Qor.J_Max = 1;
    Rotor(0, 2.0, 2.0, 2.0);
    Rotor(1, 2.0, 0.0, 1.0);
    ASSERT_TRUE(QorCoreAlloc());
    HamKappaDefect(0);
    HamKappaDefect(1);
    EXPECT_EQ(Qor.Kappa_E[0], 0.0);
    EXPECT_EQ(Qor.DeltaI_E[1], 0.0);
}

TEST_F(QorLevels, RotatedAxisFrameKeepsTheLevels)
{
    // The spectrum of a rigid rotor does not depend on the axes the tensor is
    // written in: rotating the frame by any Euler angles leaves every level.
    struct Case {
        double phi, theta, chi;
        BOOL complex_path;
    } cases[] = {{0.0, 35.0, 0.0, FALSE}, {20.0, 35.0, 70.0, TRUE}, {180.0, 0.0, 0.0, TRUE}};
    for (const Case &c : cases) {
        SetUp();
        Qor.J_Max = 7;
        Rotor(0, 3.2, 2.9, 0.5);
        Rotor(1, 3.2, 2.9, 0.5);
        ASSERT_TRUE(Solve());
        std::vector<double> plain(Qor.HamErg_Vector[0], Qor.HamErg_Vector[0] + 64);
        QorCoreFree();

        SetUp();
        Qor.J_Max = 7;
        Rotor(0, 3.2, 2.9, 0.5);
        Rotor(1, 3.2, 2.9, 0.5);
        Qor.AR_Phi_DC[0] = c.phi;
        Qor.AR_The_DC[0] = c.theta;
        Qor.AR_Chi_DC[0] = c.chi;
        ASSERT_TRUE(Solve());
        EXPECT_EQ(Qor.Imag_Stat, c.complex_path);
        for (int i = 0; i < 64; ++i) EXPECT_NEAR(Qor.HamErg_Vector[0][i], plain[i], 1e-9) << "level " << i;
        // the constants are back at their input values after the calculation
        EXPECT_EQ(Qor.RC_Prm[0][QOR_A], 3.2);
        EXPECT_EQ(Qor.RC_Prm[0][QOR_B], 2.9);
        EXPECT_EQ(Qor.RC_Prm[0][QOR_C], 0.5);
        EXPECT_EQ(Qor.RC_Prm[0][QOR_PXPZ], 0.0);
        // derivatives with respect to the constants given before the rotation
        for (long L = 0; L < 64; ++L) {
            double sum = 3.2 * Dev(0, L, QOR_A) + 2.9 * Dev(0, L, QOR_B) + 0.5 * Dev(0, L, QOR_C);
            EXPECT_NEAR(sum, plain[L], 1e-9) << "level " << L;
        }
        QorCoreFree();
    }
}

TEST_F(QorLevels, PyEqualsPxWithBAndCExchanged)
{
    SetUp();
    Qor.J_Max = 6;
    Rotor(0, 4.0, 2.5, 1.5);
    Term(0, QOR_PY, 0.7);
    Rotor(1, 4.0, 2.5, 1.5);
    ASSERT_TRUE(Solve());
    EXPECT_EQ(Qor.Imag_Stat, 1);
    std::vector<double> py(Qor.HamErg_Vector[0], Qor.HamErg_Vector[0] + 49);
    QorCoreFree();
    SetUp();
    Qor.J_Max = 6;
    Rotor(0, 4.0, 1.5, 2.5);
    Term(0, QOR_PX, 0.7);
    Rotor(1, 4.0, 1.5, 2.5);
    ASSERT_TRUE(Solve());
    EXPECT_EQ(Qor.Imag_Stat, 0);
    for (int i = 0; i < 49; ++i) EXPECT_NEAR(Qor.HamErg_Vector[0][i], py[i], 1e-10);
}

TEST_F(QorLevels, HellmannFeynmanSumAndFiniteDifferences)
{
    struct TermSet {
        const char *name;
        int reduction; // AReduction_Stat
        std::vector<std::pair<int, double>> terms;
    } sets[] = {
        {"A-reduced quartic", 1, {{QOR_DK, 2e-3}, {QOR_DJK, -1e-3}, {QOR_DJ, 4e-4}, {QOR_dK, 3e-4}, {QOR_dJ, 1e-4}}},
        {"S-reduced quartic", 0, {{QOR_DK, 2e-3}, {QOR_DJK, -1e-3}, {QOR_DJ, 4e-4}, {QOR_dK, 3e-5}, {QOR_dJ, 1e-4}}},
        {"real odd terms", 1,
         {{QOR_PX, 0.3}, {QOR_PZ, 0.2}, {QOR_PXPZ, 0.15}, {QOR_PZ3, 0.01}, {QOR_PX3, 0.004}, {QOR_PZ2PX, 0.003},
          {QOR_PX2PZ, 0.002}, {QOR_PZ5, 1e-4}}},
        {"imaginary terms", 1,
         {{QOR_PY, 0.25}, {QOR_PXPY, 0.1}, {QOR_PYPZ, 0.12}, {QOR_PY3, 0.004}, {QOR_PZ2PY, 0.003},
          {QOR_PY2PZ, 0.002}, {QOR_PZ, 0.05}}},
    };
    for (const TermSet &set : sets) {
        auto configure = [&](int bump_k, double h) {
            SetUp();
            Qor.J_Max = 6;
            Qor.AReduction_Stat = set.reduction;
            Rotor(0, 3.1, 1.4, 1.0);
            Rotor(1, 3.1, 1.4, 1.0);
            for (auto &t : set.terms) Term(0, t.first, t.second);
            if (bump_k >= 0) Qor.RC_Prm[0][bump_k] += h;
        };
        configure(-1, 0.0);
        ASSERT_TRUE(Solve()) << set.name;
        const long nl = 49;
        std::vector<double> e0(Qor.HamErg_Vector[0], Qor.HamErg_Vector[0] + nl);
        std::vector<std::vector<double>> dev(nl);
        for (long L = 0; L < nl; ++L) {
            double sum = 0.0;
            for (int k = 0; k <= QOR_PZ5; ++k)
                if (k <= QOR_C || Qor.RC_Stat[0][k] == 1) sum += Qor.RC_Prm[0][k] * Dev(0, L, k);
            EXPECT_NEAR(sum, e0[L], 1e-9 * (1.0 + std::fabs(e0[L]))) << set.name << " level " << L;
            for (int k = 0; k <= QOR_PZ5; ++k) dev[L].push_back(k <= QOR_C || Qor.RC_Stat[0][k] ? Dev(0, L, k) : 0.0);
        }
        QorCoreFree();
        std::vector<int> probe = {QOR_A, QOR_B, QOR_C};
        for (auto &t : set.terms) probe.push_back(t.first);
        for (int k : probe) {
            const double h = 1e-6;
            configure(k, h);
            ASSERT_TRUE(Solve());
            std::vector<double> up(Qor.HamErg_Vector[0], Qor.HamErg_Vector[0] + nl);
            QorCoreFree();
            configure(k, -h);
            ASSERT_TRUE(Solve());
            for (long L = 0; L < nl; ++L) {
                double fd = (up[L] - Qor.HamErg_Vector[0][L]) / (2 * h);
                EXPECT_NEAR(fd, dev[L][k], 2e-4 * (1.0 + std::fabs(fd))) << set.name << " k=" << k << " level " << L;
            }
            QorCoreFree();
        }
    }
}

TEST_F(QorLevels, OneStateModeCopiesTheGroundState)
{
    Qor.J_Max = 5;
    Qor.OneState_Stat = 1;
    Qor.RTemp[0] = 0.0;
    Rotor(0, 3.0, 2.0, 1.0);
    Term(0, QOR_PY, 0.2);
    Rotor(1, 9.0, 8.0, 7.0); // not used in a one-state run
    ASSERT_TRUE(Solve());
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(Qor.HamErg_Vector[1][i], Qor.HamErg_Vector[0][i]);
        EXPECT_EQ(Qor.Ka_Vector[1][i], Qor.Ka_Vector[0][i]);
    }
    size_t nv = HamVectorOffset(6);
    for (size_t i = 0; i < nv; ++i) EXPECT_EQ(Qor.HamEigImag_Vector[1][i], Qor.HamEigImag_Vector[0][i]);
}

TEST_F(QorLevels, NonConvergedEigenproblemFailsTheCalculation)
{
    Qor.J_Max = 3;
    Rotor(0, 1e308, 1e308, 1e300); // the block overflows
    Rotor(1, 3.0, 2.0, 1.0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Solve());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("DID NOT CONVERGE"), std::string::npos) << out;
}

// Levels of states with the D2 symmetry, solved by species, against the
// full J blocks solved by Householder reduction and QL (the solution the
// program used before): every level without a partner closer than 1 MHz
// keeps its energy (to 1e-9 MHz plus the rounding of either solution, 4e-15
// of the energy) and every level without one closer than 1e-4 MHz its label.
// Closer pairs (the K-doublets and their neighbours) are where that solution
// loses accuracy (its QL deflation tolerance of 2e-11 costs up to some 1e-6
// MHz there): all levels of the rigid rotors agree with the independent rotor
// to the same tolerance.
TEST_F(QorLevels, SpeciesLevelsAgreeWithTheFullBlocksAndTheIndependentRotor)
{
    const int jmax = 30;
    struct Case {
        const char *name;
        double abc[3];
        bool distortion;
    } cases[] = {{"asymmetric", {5000.0, 1500.0, 1200.0}, false},
                 {"near prolate", {5000.0, 1250.5, 1249.5}, false},
                 {"near oblate", {5000.0, 4999.0, 1000.0}, false},
                 {"with quartic distortion", {5000.0, 1500.0, 1200.0}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Qor.J_Max = jmax;
        Rotor(0, c.abc[0], c.abc[1], c.abc[2]);
        Rotor(1, c.abc[0], c.abc[1], c.abc[2]);
        if (c.distortion) {
            Term(0, QOR_DK, 3e-3);
            Term(0, QOR_DJK, 1e-3);
            Term(0, QOR_DJ, 2e-4);
            Term(0, QOR_dK, 1e-4);
            Term(0, QOR_dJ, 5e-5);
        }
        ASSERT_TRUE(Solve());
        ASSERT_TRUE(HamD2Symmetric(0));
        rigid_reference::Rotor ref;
        if (!c.distortion) ref = rigid_reference::Solve(c.abc[0], c.abc[1], c.abc[2], jmax);
        QORHAMWORK work;
        ASSERT_TRUE(HamWorkAlloc(&work, jmax));
        long doublets = 0;
        for (integer J = 0; J <= jmax; ++J) {
            integer N = 2 * J + 1, ierr = 0;
            std::vector<double> h((size_t)N * N), z((size_t)N * N), d(N), e(N);
            HamFillBlock(0, J, h.data(), nullptr, &work);
            tred2_(&N, &N, h.data(), d.data(), e.data(), z.data());
            tql2_(&N, &N, d.data(), e.data(), z.data(), &ierr);
            ASSERT_EQ(ierr, 0);
            for (integer n = 0; n < N; ++n) {
                const double got = Level(0, J, n);
                const double gap = std::min(n > 0 ? d[n] - d[n - 1] : 1e300, n + 1 < N ? d[n + 1] - d[n] : 1e300);
                const short ka = Qor.Ka_Vector[0][J * J + n], kc = Qor.Kc_Vector[0][J * J + n];
                if (gap > 1.0) {
                    EXPECT_NEAR(got, d[n], 1e-9 + 4e-15 * std::fabs(got)) << "J=" << J << " n=" << n;
                }
                if (gap > 1e-4) {
                    EXPECT_EQ(ka, (n + 1) / 2) << "J=" << J << " n=" << n;
                    EXPECT_EQ(kc, J - n / 2) << "J=" << J << " n=" << n;
                } else {
                    ++doublets;
                }
                if (!c.distortion) {
                    EXPECT_NEAR(got, ref.levels[J].at({ka, kc}).E, 1e-9 + 4e-15 * std::fabs(got)) << "J=" << J << " n=" << n;
                }
            }
        }
        HamWorkRelease(&work);
        EXPECT_GT(doublets, 10);
        QorCoreFree();
    }
}

extern "C" void zheev_(const char *jobz, const char *uplo, const int *n, std::complex<double> *a, const int *lda,
                       double *w, std::complex<double> *work, const int *lwork, double *rwork, int *info);

// The blocks of states without the D2 symmetry: those with a mirror symmetry
// (an axis tilt in the xz plane keeps the rotation about y, PY alone too, PX
// alone the rotation about x) are solved by class, the others whole. Against
// LAPACK's dense Hermitian solver on the same blocks: the levels, the eigen
// equation of every stored vector, their orthonormality to 1e-14 (the degree
// of a dense solver's), and, for the mirror-symmetric blocks, every vector of
// one class (|v(K)| = |v(-K)|).
TEST_F(QorLevels, GeneralBlocksMatchLapackWithOrthonormalVectors)
{
    struct Case {
        const char *name;
        double theta;
        std::vector<std::pair<int, double>> terms;
        bool mirror;
    } cases[] = {
        {"axis tilt in xz", 10.0, {}, true},
        {"PY", 0.0, {{QOR_PY, 0.5}}, true},
        {"PX", 0.0, {{QOR_PX, 0.4}}, true},
        {"axis tilt and PY", 10.0, {{QOR_PY, 0.5}}, true},
        {"PX and PZ, no mirror", 0.0, {{QOR_PX, 0.4}, {QOR_PZ, 0.3}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Qor.J_Max = 60;
        for (int s = 0; s < 2; ++s) {
            Rotor(s, 5000.0, 1500.0, 1200.0);
            Term(s, QOR_DK, 3e-3);
            Term(s, QOR_DJK, 1e-3);
            Term(s, QOR_dK, 1e-4);
            Qor.AR_The_DC[s] = c.theta;
            for (auto &t : c.terms) Term(s, t.first, t.second);
        }
        ASSERT_TRUE(QorCoreAlloc());
        const bool cplx = Qor.Imag_Stat == 1;
        ASSERT_TRUE(cplx ? IHamSoln(0) : RHamSoln(0));
        QORHAMWORK work = {};
        ASSERT_TRUE(HamWorkAlloc(&work, Qor.J_Max));
        double worst_orth = 0.0;
        for (long J : {1L, 2L, 7L, 30L, 60L}) {
            const int n = (int)(2 * J + 1);
            std::vector<double> hr((size_t)n * n, 0.0), hi((size_t)n * n, 0.0), vr((size_t)n * n), vi((size_t)n * n);
            HamFillBlock(0, J, hr.data(), hi.data(), &work);
            HamBlockVectors(0, J, vr.data(), vi.data());
            std::vector<std::complex<double>> a((size_t)n * n), wk(4 * n);
            for (size_t i = 0; i < a.size(); ++i) a[i] = {hr[i], hi[i]};
            std::vector<double> w(n), rw(3 * n);
            int lwork = 4 * n, info = 0;
            zheev_("N", "L", &n, a.data(), &n, w.data(), wk.data(), &lwork, rw.data(), &info);
            ASSERT_EQ(info, 0);
            const double *e = Qor.HamErg_Vector[0] + (size_t)J * J;
            double norm = 1.0;
            for (double x : w) norm = std::max(norm, std::fabs(x));
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(e[i], w[i], 4e-15 * norm * n) << "J=" << J << " level " << i;
                auto v = [&](int k) { return std::complex<double>(vr[k + (size_t)i * n], vi[k + (size_t)i * n]); };
                double res = 0.0;
                for (int r = 0; r < n; ++r) {
                    std::complex<double> sum = -e[i] * v(r);
                    for (int k = 0; k < n; ++k) sum += std::complex<double>(hr[r + (size_t)k * n], hi[r + (size_t)k * n]) * v(k);
                    res = std::max(res, std::abs(sum));
                }
                EXPECT_LT(res, 1e-12 * norm) << "J=" << J << " level " << i;
                for (int j = 0; j <= i; ++j) {
                    std::complex<double> dot = 0.0;
                    for (int k = 0; k < n; ++k)
                        dot += std::conj(std::complex<double>(vr[k + (size_t)j * n], vi[k + (size_t)j * n])) * v(k);
                    worst_orth = std::max(worst_orth, std::abs(dot - (i == j ? 1.0 : 0.0)));
                }
                if (c.mirror) {
                    for (long K = 1; K <= J; ++K) EXPECT_EQ(std::abs(v((int)(J + K))), std::abs(v((int)(J - K)))) << "J=" << J;
                }
            }
        }
        EXPECT_LT(worst_orth, 1e-14);
        HamWorkRelease(&work);
        QorCoreFree();
    }
}

// The same calculation on 1, 2 and 8 threads gives the same bits: levels,
// eigenvectors, derivatives and lines, on the symmetric and the general real
// path and on the complex path.
TEST_F(QorLevels, ResultsDoNotDependOnTheThreadCount)
{
    struct Case {
        const char *name;
        int extra; // a term that breaks the symmetry, or -1
    } cases[] = {{"D2 symmetric", -1}, {"real, symmetry broken", QOR_PXPZ}, {"complex", QOR_PY}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> first;
        for (int threads : {1, 2, 8}) {
            SetUp();
            QorSetThreads(threads);
            Qor.J_Max = 25;
            Qor.RTemp[0] = 10.0;
            Qor.Itn_Cut = 1e-4;
            Rotor(0, 5000.0, 1500.0, 1200.0);
            Rotor(1, 4950.0, 1480.0, 1190.0);
            for (int s = 0; s < 2; ++s) {
                Term(s, QOR_DK, 3e-3);
                Term(s, QOR_dK, 1e-4);
                if (c.extra >= 0) Term(s, c.extra, 0.3);
            }
            bool ok = Solve();
            QorSetThreads(0);
            ASSERT_TRUE(ok);
            const size_t nl = 26 * 26, t = Qor.Trs_NoLvls;
            std::vector<double> re, im;
            for (long J = 0; J <= 25; ++J) {
                std::vector<double> r((size_t)(2 * J + 1) * (2 * J + 1)), i(r.size());
                HamBlockVectors(1, J, r.data(), i.data());
                re.insert(re.end(), r.begin(), r.end());
                im.insert(im.end(), i.begin(), i.end());
            }
            std::vector<std::vector<double>> got = {
                std::vector<double>(Qor.HamErg_Vector[1], Qor.HamErg_Vector[1] + nl), re, im,
                std::vector<double>(Qor.HamDev_Vector[1], Qor.HamDev_Vector[1] + nl * Qor.St_NoDevs[1]),
                std::vector<double>(Qor.FI_Sim_Erg, Qor.FI_Sim_Erg + t),
                std::vector<double>(Qor.FI_Sim_Itn, Qor.FI_Sim_Itn + t)};
            if (first.empty()) first = got;
            else EXPECT_TRUE(got == first) << threads << " threads";
            QorCoreFree();
        }
    }
}

} // namespace

// The log's level tables: a level's Ka and Kc stand in their columns as
// printf writes them, apart where they would run together (Kc 100 behind Ka
// 0 in the energy table at J 100); the eigenvector table's head keeps each
// label "KaKc" as one word, and its numbers stay apart when one fills its
// column.
TEST_F(QorLevels, LogTablesKeepTheirColumnsApart)
{
    TempFolder dir;
    FILE *fp = std::fopen("levels.log", "w");
    ASSERT_NE(fp, nullptr);
    Qor.Log_Stat = 1;
    Qor.Log_fp = fp;
    const LONG J = 100, N = 2 * J + 1;
    std::vector<short> ka(N), kc(N);
    std::vector<double> erg(N), vec((size_t)N * N, 0.0);
    for (LONG n = 0; n < N; ++n) {
        ka[n] = (short)((n + 1) / 2);
        kc[n] = (short)(J - n / 2);
        erg[n] = 1000.0 * n;
    }
    PrntEigErg(J, ka.data(), kc.data(), erg.data());
    vec[0] = 1234.5;   // row K -1, first level
    vec[3] = 12345.5;  // row K -1, second level: wider than "%9.5lf"
    vec[1] = -0.25;
    PrntEigVec(1, ka.data(), kc.data(), vec.data());
    Qor.Log_Stat = 0;
    Qor.Log_fp = nullptr;
    std::fclose(fp);
    const std::string log = TestFiles::ReadText("levels.log");
    char row[80];
    std::snprintf(row, sizeof row, "|%2hd%3hd|%12.5lf\n", ka[2], kc[2], erg[2]);  // printf's own row
    EXPECT_NE(log.find(row), std::string::npos) << row;
    EXPECT_NE(log.find("\n| 0 100|     0.00000\n"), std::string::npos);
    EXPECT_NE(log.find("\n| 1 100|  1000.00000\n"), std::string::npos);
    EXPECT_NE(log.find("|Ka Kc>  0100     1100     199      \n"), std::string::npos) << log.substr(log.size() - 600);
    EXPECT_NE(log.find("|K  -1|1234.50000 12345.50000  0.00000\n|K   0| -0.25000  0.00000  0.00000\n"),
              std::string::npos)
        << log.substr(log.size() - 600);
}
