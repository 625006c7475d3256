// Frame transforms checked against independent facts: orthogonality and the
// product form of the Euler matrix, invariants of the rotated tensor, the
// principal axes against a closed-form eigenvalue solution, and the two
// transition-moment forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rotor_test_util.h"
#include "vexa/records/constants.h"
#include "vexa/records/debug.h"
#include "vexa/records/qor.h"
#include "vexa/rotor/frames.h"

namespace {

typedef double M3[3][3];

// Multiplies a by b into c. c must be separate storage from a and b, because each c[i][j] is
// zeroed before the sums that read a and b.
void Mul(const M3 a, const M3 b, M3 c) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      c[i][j] = 0;
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    }
}
// Cofactor expansion along the first row; the identity gives 1 and any proper rotation gives +1.
double Det(const M3 m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
// Passive rotations about z and y by an angle in degrees.
void Rz(double a, M3 m) {
  // Angles arrive in degrees and are turned to radians here.
  double c = cos(a * M_PI / 180), s = sin(a * M_PI / 180);
  // The sine signs sit opposite those of an active rotation, so this rotates the axes rather than
  // the vector; the z row and column stay fixed.
  double r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  memcpy(m, r, sizeof r);
}
void Ry(double a, M3 m) {
  double c = cos(a * M_PI / 180), s = sin(a * M_PI / 180);
  double r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  memcpy(m, r, sizeof r);
}

// Eigenvalues of a symmetric 3x3 matrix by the trigonometric solution of its
// characteristic cubic, ascending.
void CubicEigen(const M3 a, double e[3]) {
  // Sum of squares of the three distinct off-diagonal elements; with the diagonal terms below it
  // gives the trace of (A - qI)^2, each off-diagonal pair counting twice.
  double p1 = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  // q is the mean eigenvalue, since the trace is the sum of the eigenvalues.
  double q = (a[0][0] + a[1][1] + a[2][2]) / 3;
  double p2 = (a[0][0] - q) * (a[0][0] - q) + (a[1][1] - q) * (a[1][1] - q) + (a[2][2] - q) * (a[2][2] - q) + 2 * p1;
  double p = sqrt(p2 / 6);
  // p is zero only when A is q times the identity, where all three eigenvalues equal q and B below
  // would divide by zero.
  if (p == 0) {
    e[0] = e[1] = e[2] = q;
    return;
  }
  M3 b;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i][j] = (a[i][j] - (i == j ? q : 0)) / p;
  // Rounding can push det(B)/2 just outside [-1, 1], and acos would then give NaN.
  double r = std::clamp(Det(b) / 2, -1.0, 1.0);
  double phi = acos(r) / 3;
  // phi lies in [0, pi/3], so e1 is the largest root and e3 the smallest. For diag(3, 2, 1): q =
  // 2, p = sqrt(1/3), det(B) = 0, phi = pi/6, so e1 = 3 and e3 = 1.
  double e1 = q + 2 * p * cos(phi), e3 = q + 2 * p * cos(phi + 2 * M_PI / 3);
  e[2] = e1;
  e[0] = e3;
  // The middle root comes from the trace: 3q - e1 - e3, which gives 6 - 3 - 1 = 2 in the example
  // above.
  e[1] = 3 * q - e1 - e3;
}

// Builds the symmetric tensor from a 9-value record. p[1] and p[2] are the xx and yy entries, p[0]
// the zz entry, and p[6], p[7], p[8] the xy, xz and yz entries. p[3..5] hold the linear vector and
// are not used.
void Tensor(const double *p, M3 m) {
  double t[3][3] = {{p[1], p[6], p[7]}, {p[6], p[2], p[8]}, {p[7], p[8], p[0]}};
  memcpy(m, t, sizeof t);
}

class Frames : public ::testing::Test {
 protected:
  // Each test starts from RotorInstallBoxes, so the g_boxes.seen checks count only messages raised
  // by that test.
  void SetUp() override { RotorInstallBoxes(); }
};

TEST_F(Frames, EulerMatrixIsProperRotationAndProductOfAxisRotations) {
  const double angles[][3] = {{0, 0, 0}, {30, 40, 50}, {-120, 170, 15}, {90, 90, 90}, {359, 1, -45}};
  for (auto &a : angles) {
    M3 D, Dt, I, z1, y, z2, t, prod;
    EulerGenMat(D, a[0], a[1], a[2]);
    // MatrixTranspose works in place, so D is copied first and stays intact for the later
    // comparisons.
    memcpy(Dt, D, sizeof D);
    MatrixTranspose(Dt);
    Mul(D, Dt, I);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(I[i][j], i == j ? 1 : 0, 1e-14);
    EXPECT_NEAR(Det(D), 1.0, 1e-14);
    Rz(a[2], z2);
    Ry(a[1], y);
    Rz(a[0], z1);
    // The rightmost factor acts first: z by the first angle, then y by the second, then z by the
    // third.
    Mul(z2, y, t);
    Mul(t, z1, prod);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(D[i][j], prod[i][j], 1e-14) << a[0] << " " << i << j;
  }
}

TEST_F(Frames, RotationKeepsTraceEigenvaluesAndLinearNorm) {
  const double par[9] = {3000.5, 1500.25, 1000.125, 3.0, -4.0, 12.0, 20.5, -7.25, 3.5};
  double out[9], hp[3][3], D[3][3];
  EulerGenMat(D, 35, 65, -110);
  EulerHamRot(par, hp, D, out);
  M3 a, b;
  Tensor(par, a);
  Tensor(out, b);
  double ea[3], eb[3];
  CubicEigen(a, ea);
  CubicEigen(b, eb);
  // Rotation keeps the eigenvalues. The 1e-9 tolerance allows for constants near 3000.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ea[i], eb[i], 1e-9);
  EXPECT_NEAR(par[0] + par[1] + par[2], out[0] + out[1] + out[2], 1e-9);
  // The rotation may move the linear vector but must keep its length.
  EXPECT_NEAR(std::hypot(par[3], par[4], par[5]), std::hypot(out[3], out[4], out[5]), 1e-12);
  // Forward then inverse with the same angles gives the start back.
  double rc[9];
  memcpy(rc, par, sizeof rc);
  const double ang[3] = {35, 65, -110};
  HamAAF2AAF(TRUE, ang, rc);
  HamAAF2AAF(FALSE, ang, rc);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rc[i], par[i], 1e-9);
  // The tensor-only form agrees with the parameter form.
  double t2[3][3];
  Tensor(par, t2);
  // This overload rotates the tensor in place and must match hp, the rotated tensor from the
  // parameter form above.
  EulerHamRot(t2, D);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t2[i][j], hp[i][j], 1e-9);
}

TEST_F(Frames, PrincipalAxesAgreeWithIndependentEigenvalues) {
  // Internal-frame tensors made by rotating principal constants with angles
  // in the range the angle recovery covers.
  const double cases[][6] = {{4000, 2500, 1200, 30, 50, 70},
                             {3200.5, 1100.25, 980.75, 100, 20, 160},
                             {5000, 4900, 100, 10, 80, 45}};
  for (auto &c : cases) {
    // The off-diagonals are zero, so pa is already principal; rotating it gives an internal-frame
    // record with all off-diagonals set.
    double pa[9] = {c[0], c[1], c[2], 0.5, -1.5, 2.0, 0, 0, 0};
    double iaf[9], hp[3][3], D[3][3];
    EulerGenMat(D, c[3], c[4], c[5]);
    EulerHamRot(pa, hp, D, iaf);
    M3 t;
    Tensor(iaf, t);
    double e[3];
    CubicEigen(t, e);
    double rc[9], ang[3] = {0, 0, 0};
    memcpy(rc, iaf, sizeof rc);
    // Set TRUE so that the check below shows HamIAF2PAF clears it.
    Qor.ChiMod_Stat = TRUE;
    ASSERT_TRUE(HamIAF2PAF(1, ang, rc)) << c[3];
    // The principal constants come back in descending order: rc[0] is the largest eigenvalue and
    // rc[2] the smallest.
    EXPECT_NEAR(rc[0], e[2], 1e-6);
    EXPECT_NEAR(rc[1], e[1], 1e-6);
    EXPECT_NEAR(rc[2], e[0], 1e-6);
    EXPECT_EQ(rc[6], 0.0);
    EXPECT_EQ(rc[7], 0.0);
    EXPECT_EQ(rc[8], 0.0);
    EXPECT_FALSE(Qor.ChiMod_Stat);
    // The found angles reproduce the same constants, linear vector included.
    double again[9], hp2[3][3], D2[3][3];
    EulerGenMat(D2, ang[0], ang[1], ang[2]);
    EulerHamRot(iaf, hp2, D2, again);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(again[i], rc[i], 1e-6);
    // Only the length of the linear vector is compared, so the sign of -1.5 does not matter.
    EXPECT_NEAR(std::hypot(rc[3], rc[4], rc[5]), std::hypot(0.5, 1.5, 2.0), 1e-9);
  }
  EXPECT_TRUE(g_boxes.seen.empty());
}

TEST_F(Frames, DiagonalTensorStaysWithZeroTilt) {
  double rc[9] = {3000, 2000, 1000, 1, 2, 3, 0, 0, 0}, ang[3] = {5, 5, 5};
  ASSERT_TRUE(HamIAF2PAF(1, ang, rc));
  EXPECT_EQ(ang[1], 0.0);
  EXPECT_EQ(ang[2], 0.0);
  // A diagonal tensor may be reached by a turn of 180 degrees about z. That turn negates the x and
  // y components of the linear vector and leaves z alone.
  EXPECT_TRUE(ang[0] == 0.0 || ang[0] == 180.0);
  EXPECT_NEAR(rc[0], 3000, 1e-9);
  EXPECT_NEAR(rc[1], 2000, 1e-9);
  EXPECT_NEAR(rc[2], 1000, 1e-9);
  double sign = ang[0] == 0.0 ? 1 : -1;
  EXPECT_NEAR(rc[3], sign * 1, 1e-12);
  EXPECT_NEAR(rc[4], sign * 2, 1e-12);
  EXPECT_NEAR(rc[5], 3, 1e-12);
}

TEST_F(Frames, ZeroConstantChangesNothingAndSaysFalse) {
  // A zero rotational constant.
  double rc[9] = {3000, 0, 1000, 1, 2, 3, 4, 5, 6}, ang[3] = {1, 2, 3};
  double rc0[9], ang0[3];
  memcpy(rc0, rc, sizeof rc);
  memcpy(ang0, ang, sizeof ang);
  // Any zero constant makes the function refuse. It leaves rc and ang as they were and raises one
  // message showing the constants to two decimals.
  EXPECT_FALSE(HamIAF2PAF(1, ang, rc));
  EXPECT_EQ(memcmp(rc, rc0, sizeof rc), 0);
  ASSERT_EQ(g_boxes.seen.size(), 1u);
  EXPECT_EQ(g_boxes.seen[0].text, "TRANSFORMATION ABORTED!\n\nZERO PARAMETER A|B|C=[3000.00 0.00 1000.00]!");
  EXPECT_EQ(memcmp(ang, ang0, sizeof ang), 0);
}

TEST_F(Frames, PrincipalToInternalPutsLinearVectorOnMinusZ) {
  struct {
    double p[3];
  } cases[] = {{{1, 2, 3}}, {{0, 0, 5}}, {{-3, 4, 0}}, {{0, 0, 0}}};
  for (auto &c : cases) {
    double rc[9] = {3000, 2000, 1000, c.p[0], c.p[1], c.p[2], 0, 0, 0};
    double ang[3] = {20, 0, 0};
    Qor.ChiMod_Stat = FALSE;
    ASSERT_TRUE(HamPAF2IAF(1, FALSE, 0, ang, rc));
    // chi is set from phi as given on entry: 180 - 20 = 160.
    EXPECT_EQ(ang[2], 160.0);  // 180 - phi on entry
    EXPECT_TRUE(Qor.ChiMod_Stat);
    double n = std::hypot(c.p[0], c.p[1], c.p[2]);
    EXPECT_NEAR(rc[3], 0, 1e-12);
    EXPECT_NEAR(rc[4], 0, 1e-12);
    EXPECT_NEAR(rc[5], -n, 1e-12);
    // A zero vector has no direction, so theta and phi stay zero.
    if (n == 0) {
      EXPECT_EQ(ang[0], 0.0);
      EXPECT_EQ(ang[1], 0.0);
    }
    // A vector already along +z needs a turn of theta = 180 to point along -z.
    if (c.p[2] == 5) {
      EXPECT_NEAR(ang[1], 180.0, 1e-12);
    }
  }
}

TEST_F(Frames, InternalAndPrincipalTransformsAreInverse) {
  // An internal frame with its linear vector along -z.
  double iaf[9] = {3500, 2100, 1300, 0, 0, -2.5, 40, -25, 15}, rc[9], ang[3] = {0, 0, 0};
  memcpy(rc, iaf, sizeof rc);
  ASSERT_TRUE(HamIAF2PAF(1, ang, rc));
  double back_ang[3] = {ang[0], ang[1], ang[2]};
  // The inverse of (phi, theta, chi) is (180 - chi, theta, 180 - phi).
  back_ang[0] = 180 - ang[2];
  back_ang[2] = 180 - ang[0];
  double back[9];
  memcpy(back, rc, sizeof back);
  ASSERT_TRUE(HamPAF2IAF(0, TRUE, 0, back_ang, back));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], iaf[i], 1e-6) << i;
}

TEST_F(Frames, TransitionMomentForms) {
  struct {
    short method;
    double ang[3], pc[3];
    double want_ang[3], want_pc[3];
  } cases[] = {
      {0, {4, 90, 0}, {0, 0, 0}, {4, 90, 0}, {0, 100, 0}},
      {1, {0, 0, 0}, {0, -50, 50}, {1, -90, 45}, {0, -50, 50}},
      {1, {7, 7, 7}, {0, 0, 0}, {7, 7, 7}, {0, 0, 0}},
      {0, {0, 30, 30}, {1, 2, 3}, {0, 30, 30}, {1, 2, 3}},
      {1, {0, 0, 0}, {100, 0, 0}, {1, 0, 0}, {100, 0, 0}},
  };
  // Method 0 writes percentages from angles; method 1 writes angles from percentages. All-zero
  // percentages leave the angles as given, and method 0 with a first angle of 0 leaves the
  // percentages as given.
  for (auto &c : cases) {
    EXPECT_TRUE(TransMomentConvert(c.method, c.ang, c.pc));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.ang[i], c.want_ang[i], 1e-6) << c.method << " ang " << i;
      EXPECT_NEAR(c.pc[i], c.want_pc[i], 1e-9) << c.method << " pc " << i;
    }
  }
  // Percentages to angles and back give the percentages, for the sign
  // patterns the angle form can hold (theta carries the sign of b, chi that of c).
  const double pcs[][3] = {{20, 30, 50}, {40, -60, 0}, {70, 20, -10}, {5, 0, -95}, {100, 0, 0}};
  for (auto &p : pcs) {
    double ang[3], pc[3] = {p[0], p[1], p[2]}, back[3] = {0, 0, 0};
    TransMomentConvert(1, ang, pc);
    TransMomentConvert(0, ang, back);
    // The percentages come back only to 1e-4, because the round trip goes through angles.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-4) << p[0] << " " << i;
  }
}

TEST_F(Frames, TraceLinesFollowTheDebugSwitches) {
  struct {
    BOOL func;
    short local;
    bool euler, iaf;
  } cases[] = {{0, 0, false, false}, {0, 122, true, false}, {1, 0, true, true}};
  for (auto &c : cases) {
    FILE *fp = tmpfile();
    // Debug is restored straight after the calls, so later tests never write to the temporary file
    // closed below.
    DEBUGDEF saved = Debug;
    Debug.fp = fp;
    Debug.Func_Stat = c.func;
    Debug.Local = c.local;
    double D[3][3], rc[9] = {3, 2, 1, 0, 0, 0, 0, 0, 0}, ang[3] = {0, 0, 0};
    EulerGenMat(D, 1, 2, 3);
    HamIAF2PAF(0, ang, rc);
    Debug = saved;
    std::string log(4096, '\0');
    // The writes left the file position at the end, so the file is rewound before reading. At most
    // 4096 bytes are read.
    rewind(fp);
    log.resize(fread(&log[0], 1, log.size(), fp));
    fclose(fp);
    // Local = 122 alone traces EulerGenMat but not HamIAF2PAF, while Func_Stat traces both.
    EXPECT_EQ(log.find("ENTER EulerGenMat()\nEXIT  EulerGenMat()\n") != std::string::npos, c.euler) << log;
    EXPECT_EQ(log.find("ENTER HamIAF2PAF()\n") != std::string::npos, c.iaf) << log;
  }
}

}  // namespace
