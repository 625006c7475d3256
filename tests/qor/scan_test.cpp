// The Euler-angle scan of qor and the frame transforms it uses, against
// rotations computed here from elementary axis rotations: the scan's rows must
// hold the angles and the ground-state constants of each step of a full turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qor/frames.h"
#include "qor/input_file.h"
#include "qor/scan.h"
#include "qor_fixture.h"
#include "rigid_reference.h"

extern "C" void zheev_(const char *jobz, const char *uplo, const int *n, std::complex<double> *a, const int *lda,
                       double *w, std::complex<double> *work, const int *lwork, double *rwork, int *info);

namespace {

using Mat = std::array<std::array<double, 3>, 3>;
using Vec = std::array<double, 3>;

const double kPi = 3.14159265358979323846;

// Passive rotations about z and y by angle a (radians).
Mat Rz(double a)
{
    return {{{std::cos(a), std::sin(a), 0.0}, {-std::sin(a), std::cos(a), 0.0}, {0.0, 0.0, 1.0}}};
}
Mat Ry(double a)
{
    return {{{std::cos(a), 0.0, -std::sin(a)}, {0.0, 1.0, 0.0}, {std::sin(a), 0.0, std::cos(a)}}};
}
Mat Mul(const Mat &a, const Mat &b)
{
    Mat c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}
Mat T(const Mat &a)
{
    Mat t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
    return t;
}
Vec Apply(const Mat &a, const Vec &v)
{
    Vec r{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[i] += a[i][k] * v[k];
    return r;
}
// The z-y-z rotation by phi, theta, chi (degrees): first about z by phi, then
// about the new y by theta, then about the new z by chi.
Mat Euler(double phi, double theta, double chi)
{
    const double d = kPi / 180.0;
    return Mul(Rz(chi * d), Mul(Ry(theta * d), Rz(phi * d)));
}

// One state's first nine constants as tensor (over x, y, z: diagonal B, C, A)
// and linear vector.
struct Frame {
    Mat m;
    Vec p;
};
Frame FrameOf(const double *rc)
{
    Frame f;
    f.m = {{{rc[QOR_B], rc[QOR_PXPY], rc[QOR_PXPZ]},
            {rc[QOR_PXPY], rc[QOR_C], rc[QOR_PYPZ]},
            {rc[QOR_PXPZ], rc[QOR_PYPZ], rc[QOR_A]}}};
    f.p = {rc[QOR_PX], rc[QOR_PY], rc[QOR_PZ]};
    return f;
}
// The frame seen from axes rotated by d: tensor d M d^T, vector d p.
Frame Rotated(const Frame &f, const Mat &d)
{
    return {Mul(d, Mul(f.m, T(d))), Apply(d, f.p)};
}

void ExpectConstants(const double *rc, const Frame &f, double tol, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(rc[QOR_A], f.m[2][2], tol);
    EXPECT_NEAR(rc[QOR_B], f.m[0][0], tol);
    EXPECT_NEAR(rc[QOR_C], f.m[1][1], tol);
    EXPECT_NEAR(rc[QOR_PXPY], f.m[0][1], tol);
    EXPECT_NEAR(rc[QOR_PXPZ], f.m[0][2], tol);
    EXPECT_NEAR(rc[QOR_PYPZ], f.m[1][2], tol);
    EXPECT_NEAR(rc[QOR_PX], f.p[0], tol);
    EXPECT_NEAR(rc[QOR_PY], f.p[1], tol);
    EXPECT_NEAR(rc[QOR_PZ], f.p[2], tol);
}

class QorFrames : public QorTest {};

// Principal to internal frame: the linear vector goes onto +z, the tensor
// turns with it, and the way back by the same angles gives the start again.
TEST_F(QorFrames, PrincipalToInternalAndBack)
{
    struct Case {
        const char *what;
        Vec p;
        double chi;
    };
    const Case cases[] = {
        {"vector in the first octant", {30.0, 40.0, 120.0}, 25.0},
        {"vector with negative parts", {-12.0, 5.0, -60.0}, 300.0},
        {"vector in the yz plane", {0.0, 8.0, 3.0}, 90.0},
        {"vector along -z", {0.0, 0.0, -7.0}, 10.0},
        {"no linear terms: a turn about z by chi alone", {0.0, 0.0, 0.0}, 40.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double rc[23] = {};
        rc[QOR_A] = 3000.0;
        rc[QOR_B] = 1200.0;
        rc[QOR_C] = 900.0;
        rc[QOR_PX] = c.p[0];
        rc[QOR_PY] = c.p[1];
        rc[QOR_PZ] = c.p[2];
        const Frame paf = FrameOf(rc);
        const double norm = std::sqrt(c.p[0] * c.p[0] + c.p[1] * c.p[1] + c.p[2] * c.p[2]);
        const double rxy = std::hypot(c.p[0], c.p[1]);
        const double phi = rxy == 0.0 ? 0.0 : std::atan2(c.p[1], c.p[0]) * 180.0 / kPi;
        const double theta = norm == 0.0 ? 0.0 : std::acos(c.p[2] / norm) * 180.0 / kPi;
        double ang[3] = {123.0, 45.0, c.chi}; // phi and theta are computed, chi is kept
        ASSERT_TRUE(QorHamPAF2IAF(ang, rc));
        EXPECT_NEAR(ang[0], phi, 1e-9);
        EXPECT_NEAR(ang[1], theta, 1e-9);
        EXPECT_EQ(ang[2], c.chi);
        const Frame iaf = Rotated(paf, Euler(phi, theta, c.chi));
        ExpectConstants(rc, iaf, 1e-8, "internal frame");
        EXPECT_EQ(rc[QOR_PX], 0.0);
        EXPECT_EQ(rc[QOR_PY], 0.0);
        EXPECT_NEAR(rc[QOR_PZ], norm, 1e-9);

        // Back with the same angles (chi not 0): the rotation is undone.
        ASSERT_TRUE(QorHamIAF2PAF(ang, rc));
        ExpectConstants(rc, paf, 1e-8, "back in the principal frame");
    }
}

// Chi 0: the tensor is diagonalised; A, B, C are its eigenvalues, largest to
// smallest, the linear vector is projected on the eigenvectors, the cross
// terms are exactly 0.
TEST_F(QorFrames, ChiZeroDiagonalisesTheTensor)
{
    // A tensor of known axes: the principal values turned by a rotation chosen here.
    const Mat r = Euler(35.0, 50.0, 20.0);
    Frame paf{{{{1200.0, 0.0, 0.0}, {0.0, 900.0, 0.0}, {0.0, 0.0, 3000.0}}}, {30.0, -40.0, 120.0}};
    const Frame tilted = Rotated(paf, r);
    double rc[23] = {};
    rc[QOR_A] = tilted.m[2][2];
    rc[QOR_B] = tilted.m[0][0];
    rc[QOR_C] = tilted.m[1][1];
    rc[QOR_PXPY] = tilted.m[0][1];
    rc[QOR_PXPZ] = tilted.m[0][2];
    rc[QOR_PYPZ] = tilted.m[1][2];
    rc[QOR_PX] = tilted.p[0];
    rc[QOR_PY] = tilted.p[1];
    rc[QOR_PZ] = tilted.p[2];
    const double ang[3] = {35.0, 50.0, 0.0};
    ASSERT_TRUE(QorHamIAF2PAF(ang, rc));
    EXPECT_NEAR(rc[QOR_A], 3000.0, 1e-9);
    EXPECT_NEAR(rc[QOR_B], 1200.0, 1e-9);
    EXPECT_NEAR(rc[QOR_C], 900.0, 1e-9);
    EXPECT_EQ(rc[QOR_PXPY], 0.0);
    EXPECT_EQ(rc[QOR_PXPZ], 0.0);
    EXPECT_EQ(rc[QOR_PYPZ], 0.0);
    // An eigenvector's sign is the solver's choice: the projections agree in size.
    EXPECT_NEAR(std::fabs(rc[QOR_PX]), 30.0, 1e-9);
    EXPECT_NEAR(std::fabs(rc[QOR_PY]), 40.0, 1e-9);
    EXPECT_NEAR(std::fabs(rc[QOR_PZ]), 120.0, 1e-9);

    double zero[23] = {};
    zero[QOR_A] = 3000.0;
    zero[QOR_B] = 1200.0; // C is 0
    double before[23];
    std::copy(zero, zero + 23, before);
    EXPECT_FALSE(QorHamIAF2PAF(ang, zero));
    EXPECT_TRUE(std::equal(zero, zero + 23, before));
}

class QorScan : public QorTest {};

// One row of the scan table: its leading numbers and the text after them.
struct ScanRow {
    std::vector<double> v;
    std::string text;
};

// Rows of the scan table after its two header lines.
std::vector<ScanRow> ScanTable(const std::string &name)
{
    std::ifstream f(name);
    std::string line;
    std::vector<ScanRow> rows;
    for (int k = 0; k < 2 && std::getline(f, line); ++k) {
    }
    while (std::getline(f, line)) {
        std::istringstream in(line);
        ScanRow r;
        double x;
        while (in >> x) r.v.push_back(x);
        in.clear();
        std::getline(in, r.text);
        rows.push_back(r);
    }
    return rows;
}

// Rows of the scan table, each of ten numbers.
std::vector<std::vector<double>> ScanRows(const std::string &name)
{
    std::vector<std::vector<double>> rows;
    for (const ScanRow &r : ScanTable(name)) {
        if (r.v.size() != 10) ADD_FAILURE() << "row of " << r.v.size() << " numbers [" << r.text << "]";
        rows.push_back(r.v);
    }
    return rows;
}

// A rotor given in its principal frame, with linear terms. The input file holds
// no angles, so the scan starts from chi 0: it first diagonalises the tensor
// (already diagonal: the same constants), then for each chi of the full turn
// puts the linear vector on z and prints the angles and the ground state's
// constants. Only the band origin is fitted, so the printed constants are
// those of the transform.
TEST_F(QorScan, RowsHoldTheTransformOfEachAngle)
{
    TempFolder dir;
    BandSettings(4, 100.0, 0.0, 0.0);
    Qor.Lsf_ECycs = -1;
    Rotor(0, 3000.0, 1200.0, 900.0);
    Rotor(1, 2950.0, 1180.0, 890.0);
    Qor.RC_Prm[ST_GND][QOR_PX] = 30.0;
    Qor.RC_Prm[ST_GND][QOR_PY] = 40.0;
    Qor.RC_Prm[ST_GND][QOR_PZ] = 120.0;
    Qor.RC_Prm[ST_EXC][QOR_ORI] = 30000.0;
    Qor.Lsf_Stat[ST_EXC][QOR_ORI] = 1;
    const Frame paf = FrameOf(Qor.RC_Prm[ST_GND]);
    QorWiden(Qor.Base_TFlnm, 200, "SCAN");
    QorWiden(Qor.Asn_TFlnm, 200, "SCAN.asn");
    ASSERT_TRUE(QorWriteNextInput("SCAN.in"));
    SetUp();
    std::ofstream("SCAN.asn") << "A 1 0 1 0 0 0 32110.0 0.1\nA 2 0 2 1 0 1 34100.0 0.1\n"
                                 "A 1 1 1 0 0 0 33900.0 0.1\nA 2 1 2 1 1 1 35600.0 0.1\n";
    testing::internal::CaptureStdout();
    const int code = QorMain("SCAN.in");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, QOR_EXIT_OK) << out;

    // A diagonal tensor's eigenvectors are its axes; the eigen-solver returns
    // them with positive signs, so the linear terms keep theirs.
    const Vec &p = paf.p;
    const double rxy = std::hypot(p[0], p[1]);
    const double norm = std::sqrt(rxy * rxy + p[2] * p[2]);
    const double phi = std::atan2(p[1], p[0]) * 180.0 / kPi;
    const double theta = std::acos(p[2] / norm) * 180.0 / kPi;

    const std::vector<std::vector<double>> rows = ScanRows("QorScan.txt");
    ASSERT_EQ(rows.size(), 360u);
    for (int k = 0; k < 360; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const std::vector<double> &r = rows[(size_t)k];
        if (r.size() != 10) continue;
        const double chi = k;
        const Frame iaf = Rotated(paf, Euler(phi, theta, chi));
        // Printed with two decimals (angles, cross terms) and three (A, B, C).
        EXPECT_NEAR(r[0], phi, 0.006);
        EXPECT_NEAR(r[1], theta, 0.006);
        EXPECT_NEAR(r[2], chi, 0.006);
        EXPECT_NEAR(r[3], iaf.m[2][2], 0.0006);
        EXPECT_NEAR(r[4], iaf.m[0][0], 0.0006);
        EXPECT_NEAR(r[5], iaf.m[1][1], 0.0006);
        EXPECT_NEAR(r[6], iaf.m[0][1], 0.006);
        EXPECT_NEAR(r[7], iaf.m[0][2], 0.006);
        EXPECT_NEAR(r[8], iaf.m[1][2], 0.006);
    }
}

// Level energies of each J, ascending, of the rotor A Pz^2 + B Px^2 + C Py^2
// + px Px + py Py + pz Pz, from the molecule-fixed components of the
// independent rigid rotor; a level of no symmetry takes the label of its
// place: (Ka, Kc) = (t/2, J - (t-1)/2), t = 1 .. 2J+1.
std::vector<std::vector<double>> LinearRotorLevels(double A, double B, double C, const Vec &p, int jmax)
{
    const rigid_reference::Rotor r = rigid_reference::Solve(A, B, C, jmax);
    std::vector<std::vector<double>> out(jmax + 1);
    for (int J = 0; J <= jmax; ++J) {
        int n = 2 * J + 1;
        std::vector<rigid_reference::cplx> h((size_t)n * n, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                rigid_reference::cplx x2 = 0.0, y2 = 0.0;
                for (int k = 0; k < n; ++k) {
                    x2 += r.px[J][i + (size_t)k * n] * r.px[J][k + (size_t)j * n];
                    y2 += r.py[J][i + (size_t)k * n] * r.py[J][k + (size_t)j * n];
                }
                const double K = i - J;
                h[i + (size_t)j * n] = B * x2 + C * y2 + p[0] * r.px[J][i + (size_t)j * n] +
                                       p[1] * r.py[J][i + (size_t)j * n] + (i == j ? A * K * K + p[2] * K : 0.0);
            }
        out[J].assign(n, 0.0);
        int lwork = 4 * n, info = 0;
        std::vector<rigid_reference::cplx> work(lwork);
        std::vector<double> rwork(3 * n);
        zheev_("N", "L", &n, h.data(), &n, out[J].data(), work.data(), &lwork, rwork.data(), &info);
        EXPECT_EQ(info, 0);
    }
    return out;
}

// A rotor given in its principal frame with linear terms, in an input whose
// statuses of the linear and cross terms are all 0 (as in the shipped
// example). The scan switches on the terms its rotation writes, so every
// step's Hamiltonian is the whole rotated rotor: the lines, computed here
// from the rotor in its principal frame, fit with an O-C of 0 at each of the
// 360 steps, and the rows hold the independent rotation. With the linear
// vector along z and A, B and C fitted as well, the steps where the rotated
// B equals C (chi 45, 135, 225, 315) leave B and C undetermined: those rows
// are marked and name them, and the others still hold the rotation.
TEST_F(QorScan, EveryStepUsesTheTermsItsRotationWrites)
{
    const double gnd[3] = {9000.0, 3000.0, 2500.0}, exc[3] = {8950.0, 2990.0, 2495.0}, ori = 30000.0;
    const int jmax = 4;
    const std::vector<std::vector<double>> up = LinearRotorLevels(exc[0], exc[1], exc[2], {0.0, 0.0, 0.0}, jmax);
    // J, Ka, Kc of upper and lower level: a-type R and Q lines
    const int lines[][6] = {{1, 0, 1, 0, 0, 0}, {2, 0, 2, 1, 0, 1}, {2, 1, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 0},
                            {3, 0, 3, 2, 0, 2}, {3, 1, 3, 2, 1, 2}, {3, 1, 2, 2, 1, 1}, {3, 2, 2, 2, 2, 1},
                            {3, 2, 1, 2, 2, 0}, {4, 1, 4, 3, 1, 3}, {1, 1, 0, 1, 1, 1}, {2, 1, 1, 2, 1, 2},
                            {4, 2, 3, 3, 2, 2}, {4, 0, 4, 3, 0, 3}};
    auto place = [](int J, int Ka, int Kc) { return Ka + Kc == J ? 2 * Ka : 2 * Ka - 1; };

    struct Case {
        const char *what;
        Vec lin;
        bool fit_abc;
    } cases[] = {{"origin fitted", {-15.0, 6.0, -40.0}, false},
                 {"A, B, C and origin fitted, linear vector along z", {0.0, 0.0, -40.0}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Vec &lin = c.lin;
        const std::vector<std::vector<double>> lo = LinearRotorLevels(gnd[0], gnd[1], gnd[2], lin, jmax);
        std::string asn;
        for (const auto &l : lines) {
            char buf[120];
            const double nu = ori + up[l[0]][place(l[0], l[1], l[2])] - lo[l[3]][place(l[3], l[4], l[5])];
            std::snprintf(buf, sizeof buf, "A %d %d %d %d %d %d %.9f 0.01\n", l[0], l[1], l[2], l[3], l[4], l[5], nu);
            asn += buf;
        }
        const double rxy = std::hypot(lin[0], lin[1]);
        const double phi = rxy == 0.0 ? 0.0 : std::atan2(lin[1], lin[0]) * 180.0 / kPi;
        const double theta = std::atan2(rxy, lin[2]) * 180.0 / kPi;
        TempFolder dir;
        SetUp();
        BandSettings(jmax, 34.0, 33.0, 33.0);
        Qor.Lsf_ECycs = -1;
        Rotor(0, gnd[0], gnd[1], gnd[2]);
        Rotor(1, exc[0], exc[1], exc[2]);
        for (int k = 0; k < 3; ++k) Qor.RC_Prm[ST_GND][QOR_PX + k] = lin[k]; // statuses stay 0
        Qor.RC_Prm[ST_EXC][QOR_ORI] = ori;
        Qor.Lsf_Stat[ST_EXC][QOR_ORI] = 1;
        if (c.fit_abc)
            for (int k = 0; k < 3; ++k) Qor.Lsf_Stat[ST_GND][k] = 1;
        const Frame paf = FrameOf(Qor.RC_Prm[ST_GND]);
        QorWiden(Qor.Base_TFlnm, 200, "SCAN");
        QorWiden(Qor.Asn_TFlnm, 200, "SCAN.asn");
        ASSERT_TRUE(QorWriteNextInput("SCAN.in"));
        SetUp();
        std::ofstream("SCAN.asn") << asn;
        testing::internal::CaptureStdout();
        const int code = QorMain("SCAN.in");
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, QOR_EXIT_OK) << out;
        EXPECT_NE(out.find("GROUND STATE TERMS [PZ PXPY PXPZ PYPZ] SWITCHED ON"), std::string::npos) << out;

        const std::vector<ScanRow> rows = ScanTable("QorScan.txt");
        ASSERT_EQ(rows.size(), 360u);
        for (int k = 0; k < 360; ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            const ScanRow &r = rows[(size_t)k];
            const Frame iaf = Rotated(paf, Euler(phi, theta, k));
            if (c.fit_abc && k % 90 == 45) {
                ASSERT_EQ(r.v.size(), 3u) << r.text;
                EXPECT_NEAR(r.v[2], k, 0.006);
                EXPECT_NE(r.text.find("LSF FIT ERROR - RANK DEFICIENT [GROUND B, GROUND C]"), std::string::npos)
                    << r.text;
                continue;
            }
            ASSERT_EQ(r.v.size(), 10u) << r.text;
            EXPECT_NEAR(r.v[0], phi, 0.006);
            EXPECT_NEAR(r.v[1], theta, 0.006);
            EXPECT_NEAR(r.v[2], k, 0.006);
            EXPECT_NEAR(r.v[3], iaf.m[2][2], 0.0006);
            EXPECT_NEAR(r.v[4], iaf.m[0][0], 0.0006);
            EXPECT_NEAR(r.v[5], iaf.m[1][1], 0.0006);
            EXPECT_NEAR(r.v[6], iaf.m[0][1], 0.006);
            EXPECT_NEAR(r.v[7], iaf.m[0][2], 0.006);
            EXPECT_NEAR(r.v[8], iaf.m[1][2], 0.006);
            EXPECT_LE(r.v[9], 0.0005); // O-C in kHz, printed with three decimals
        }
    }
}

// Reached with a term its rotation writes switched off (its arrays sized
// without it), the scan refuses before any step and names the terms.
TEST_F(QorScan, RefusesToStepWithoutTheTermsItsRotationWrites)
{
    TempFolder dir;
    Qor.J_Max = 2;
    Qor.Lsf_ECycs = -1;
    Rotor(0, 9000.0, 3000.0, 2500.0);
    Rotor(1, 8950.0, 2990.0, 2495.0);
    Term(0, QOR_PXPZ, 0.0);
    Qor.RC_Prm[ST_GND][QOR_PZ] = -40.0; // status 0
    testing::internal::CaptureStdout();
    ASSERT_TRUE(QorCoreAlloc());
    EXPECT_FALSE(QorEulerScan());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("EULER SCAN REFUSED - GROUND STATE TERMS [PZ PXPY PYPZ] ARE SWITCHED OFF"), std::string::npos)
        << out;
    std::ifstream f("QorScan.txt");
    std::string line;
    ASSERT_TRUE(std::getline(f, line));
    EXPECT_EQ(line, "GROUND STATE TERMS [PZ PXPY PYPZ] ARE SWITCHED OFF - THE ROTATION WRITES THEM");
    EXPECT_FALSE(std::getline(f, line));
}

} // namespace
