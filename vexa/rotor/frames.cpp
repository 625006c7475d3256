// Rotor frame transforms (see frames.h). This file does not touch the rotor
// record, so the console programs link it with their own record.
#include "vexa/rotor/frames.h"

#include <cmath>
#include <cstring>

#include "vexa/numerics/eigen.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/records/debug.h"
#include "vexa/records/constants.h"

// Builds z-y-z Euler direction-cosine matrices, rotates one state's nine constants (tensor and
// linear vector) with them, searches the angles that bring a tensor to its principal frame, and
// converts between the two transition-moment forms. TensorFromPar and the out_par block of
// EulerHamRot map the nine-constant array to and from the (x, y, z) tensor. The frame transforms
// chain EulerGenMat and then EulerHamRot, writing the result back into the caller's arrays.
// Tracing goes through a scope object, so every return path logs its exit.
static const double RAD2DEG_F = 57.29577951308232;

// Entry and exit lines of the transforms in the debug log, written while
// function tracing is on or the rotor-file area is selected (area_too FALSE:
// function tracing only).
static void FrameTrace(const char *what, bool enter, bool area_too = true) {
  if (!Debug.fp) return;
  if (!(Debug.Func_Stat == 1 || (area_too && Debug.Local == 122))) return;
  fprintf(Debug.fp, enter ? "ENTER %s()\n" : "EXIT  %s()\n", what);
  fflush(Debug.fp);
}

// The constructor writes the ENTER line and the destructor writes the EXIT line, so early returns
// are traced too.
struct FrameTraceScope {
  const char *what;
  bool area_too;
  FrameTraceScope(const char *w, bool a = true) : what(w), area_too(a) { FrameTrace(what, true, area_too); }
  ~FrameTraceScope() { FrameTrace(what, false, area_too); }
};

// Example: phi = the = chi = 0 gives the identity: r[0][0] = 1·1·1 − 0 = 1, r[1][1] = 1, r[2][2] =
// 1, and every off-diagonal term is 0.
BOOL EulerGenMat(double r[3][3], double phi, double the, double chi) {
  FrameTraceScope trace("EulerGenMat");
  double p = phi * DEG2RAD, t = the * DEG2RAD, c = chi * DEG2RAD;
  double cp = cos(p), sp = sin(p), ct = cos(t), st = sin(t), cc = cos(c), sc = sin(c);
  r[0][0] = ct * cp * cc - sp * sc;
  r[0][1] = ct * sp * cc + cp * sc;
  r[0][2] = -st * cc;
  r[1][0] = -ct * cp * sc - sp * cc;
  r[1][1] = -ct * sp * sc + cp * cc;
  r[1][2] = st * sc;
  r[2][0] = st * cp;
  r[2][1] = st * sp;
  r[2][2] = ct;
  return TRUE;
}

BOOL MatrixTranspose(double m[3][3]) {
  FrameTraceScope trace("MatrixTranspose");
  // Only pairs above the diagonal are swapped, so each pair is exchanged exactly once. For a
  // rotation matrix the transpose is its inverse.
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      double t = m[i][j];
      m[i][j] = m[j][i];
      m[j][i] = t;
    }
  return TRUE;
}

// hp = D M D^T, computed as D (M D^T).
static void RotateTensor(double hp[3][3], const double M[3][3], double D[3][3]) {
  // T holds M D^T (note D[j][k]). hp is written only from D and T, so it may be the array M was
  // copied from.
  double T[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += M[i][k] * D[j][k];
      T[i][j] = s;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += D[i][k] * T[k][j];
      hp[i][j] = s;
    }
}

// The linear entries p[3..5] are not read here.
static void TensorFromPar(const double *p, double M[3][3]) {
  M[0][0] = p[1];
  M[1][1] = p[2];
  M[2][2] = p[0];
  M[0][1] = M[1][0] = p[6];
  M[0][2] = M[2][0] = p[7];
  M[1][2] = M[2][1] = p[8];
}

BOOL EulerHamRot(const double *in_par, double hp[3][3], double D[3][3], double *out_par) {
  FrameTraceScope trace("EulerHamRot");
  double M[3][3];
  if (in_par) {
    TensorFromPar(in_par, M);
  } else {
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) M[i][j] = M[j][i] = hp[i][j];
  }
  RotateTensor(hp, M, D);
  // out_par[3..5] are cleared before in_par[3..5] are read. This is why the callers pass a copy as
  // in_par.
  if (out_par && in_par) {
    out_par[0] = hp[2][2];
    out_par[1] = hp[0][0];
    out_par[2] = hp[1][1];
    out_par[6] = hp[0][1];
    out_par[7] = hp[0][2];
    out_par[8] = hp[1][2];
    out_par[3] = out_par[4] = out_par[5] = 0.0;
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += D[i][k] * in_par[3 + k];
      out_par[3 + i] = s;
    }
  }
  return TRUE;
}

BOOL EulerHamRot(double hp[3][3], double D[3][3]) {
  FrameTraceScope trace("EulerHamRot");
  double M[3][3];
  // Only the lower triangle is trusted; the upper is overwritten by its mirror.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) M[i][j] = M[j][i] = hp[i][j];
  RotateTensor(hp, M, D);
  return TRUE;
}

BOOL HamAAF2AAF(BOOL forward_stat, const double *P2I_DC, double *RC_PAF) {
  FrameTraceScope trace("HamAAF2AAF");
  double in[9], D[3][3], hp[3][3];
  // The copy keeps the unrotated linear vector readable while RC_PAF receives the output.
  memcpy(in, RC_PAF, sizeof in);
  EulerGenMat(D, P2I_DC[0], P2I_DC[1], P2I_DC[2]);
  if (!forward_stat) MatrixTranspose(D);
  EulerHamRot(in, hp, D, RC_PAF);
  return TRUE;
}

// Eigen-decomposition of the symmetric tensor with the Householder and QL
// pair of the numerical routines: eigenvalues ascending in d, the eigenvector
// of d[k] in column k of v, as the solver returns it.
static void EigenSym3(const double m[3][3], double d[3], double v[3][3]) {
  // The solver works on column-major arrays, hence the index i + 3 * j.
  integer nm = 3, n = 3, ierr = 0;
  doublereal a[9], e[3], z[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i + 3 * j] = m[i][j];
  tred2_(&nm, &n, a, d, e, z);
  imtql2_(&nm, &n, d, e, z, &ierr);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = z[i + 3 * j];
}

// Arc cosine in degrees, clamped: 0 above 1, 180 below -1.
static double AcosDeg(double x) {
  if (x > 1.0) return 0.0;
  if (x < -1.0) return 180.0;
  return acos(x) * RAD2DEG_F;
}

static double Round5(double x) { return floor(100000.0 * x + 0.5); }

BOOL HamIAF2PAFEx(BOOL calcangle_stat, double *P2I_DC, double *RC_PAF, BOOL *chimod_stat) {
  FrameTraceScope trace("HamIAF2PAF", false);
  double in[9], D[3][3], hp[3][3];
  memcpy(in, RC_PAF, sizeof in);
  if (in[0] == 0.0 || in[1] == 0.0 || in[2] == 0.0) {
    RotorMessage("Warning", RotorFormat("TRANSFORMATION ABORTED!\n\nZERO PARAMETER A|B|C=[%.2lf %.2lf %.2lf]!", in[0],
                                        in[1], in[2]));
    return FALSE;
  }
  // Any value other than 1 rotates by the given angles without diagonalising.
  if (calcangle_stat != 1) {
    EulerGenMat(D, P2I_DC[0], P2I_DC[1], P2I_DC[2]);
    EulerHamRot(in, hp, D, RC_PAF);
    return TRUE;
  }
  double M[3][3], d[3], v[3][3];
  TensorFromPar(in, M);
  EigenSym3(M, d, v);
  double Z[3][3];
  // Row x (B) takes the middle eigenvector, y (C) the smallest, z (A) the largest. This matches
  // the check below: A against d[2], B against d[1], C against d[0].
  for (int k = 0; k < 3; ++k) {
    Z[0][k] = v[k][1];
    Z[1][k] = v[k][0];
    Z[2][k] = v[k][2];
  }
  // The flips accumulate: the rows' signs pass through -++, --+, ---, +--, ++-, +++, +-+, -+-.
  // That covers all eight patterns in eight attempts.
  static const int flip[8] = {0, 1, 2, 0, 1, 2, 1, -1};
  double saved_angles[3] = {P2I_DC[0], P2I_DC[1], P2I_DC[2]};
  for (int att = 0; att < 8; ++att) {
    for (int r = 0; r < 3; ++r)
      if (flip[att] == r || flip[att] == -1)
        for (int k = 0; k < 3; ++k) Z[r][k] = -Z[r][k];
    double phi, the, chi;
    // On the axis, sin(theta) would be 0. Theta is set to 0 and phi is taken from Z[0][0] alone.
    if (Z[2][2] >= 1.0 || Z[2][2] <= -1.0) {
      phi = AcosDeg(Z[0][0]);
      the = 0.0;
      chi = 0.0;
    } else {
      the = AcosDeg(Z[2][2]);
      // Both acos results fall in 0–180. Other signs come only from the row flips.
      double s = sin(the / RAD2DEG_F);
      phi = AcosDeg(Z[2][0] / s);
      chi = AcosDeg(-Z[0][2] / s);
    }
    P2I_DC[0] = phi;
    P2I_DC[1] = the;
    P2I_DC[2] = chi;
    EulerGenMat(D, phi, the, chi);
    EulerHamRot(in, hp, D, RC_PAF);
    // Round5 compares to five decimals: 2.0000049 and 2.0000001 both give 200000.
    if (Round5(RC_PAF[0]) == Round5(d[2]) && Round5(RC_PAF[1]) == Round5(d[1]) && Round5(RC_PAF[2]) == Round5(d[0])) {
      // In the principal frame the off-diagonal terms are zero by construction.
      RC_PAF[6] = RC_PAF[7] = RC_PAF[8] = 0.0;
      if (chimod_stat) *chimod_stat = FALSE;
      return TRUE;
    }
  }
  // No angle set reproduces the principal frame: nothing changes.
  memcpy(RC_PAF, in, sizeof in);
  P2I_DC[0] = saved_angles[0];
  P2I_DC[1] = saved_angles[1];
  P2I_DC[2] = saved_angles[2];
  RotorMessage("Warning", "TRANSFORMATION FAILED!\n\nORIGINAL PARAMETERS RESTORED");
  return FALSE;
}

BOOL HamPAF2IAFEx(BOOL calcangle_stat, BOOL chimod_stat, double *P2I_DC, double *RC_IAF, BOOL *chimod_set) {
  FrameTraceScope trace("HamPAF2IAF");
  double in[9], D[3][3], hp[3][3];
  memcpy(in, RC_IAF, sizeof in);
  if (calcangle_stat != 1) {
    EulerGenMat(D, P2I_DC[0], P2I_DC[1], P2I_DC[2]);
    EulerHamRot(in, hp, D, RC_IAF);
    return TRUE;
  }
  // Chi is taken from phi as it was on entry, before phi is recomputed below.
  if (!chimod_stat) {
    P2I_DC[2] = 180.0 - P2I_DC[0];
    if (chimod_set) *chimod_set = TRUE;
  }
  double px = in[3], py = in[4], pz = in[5];
  double pm = sqrt(px * px + py * py + pz * pz), rxy = sqrt(px * px + py * py);
  // Example: p = (0, 0, 1) gives rxy = 0, so phi = 0, and the = atan2(0, −1) = 180. With r[2][2] =
  // cos 180 = −1, z goes onto −z.
  double phi = rxy == 0.0 ? 0.0 : atan2(-py, -px) * RAD2DEG_F;
  double the = pm == 0.0 ? 0.0 : atan2(rxy, -pz) * RAD2DEG_F;
  P2I_DC[0] = phi;
  P2I_DC[1] = the;
  EulerGenMat(D, phi, the, P2I_DC[2]);
  EulerHamRot(in, hp, D, RC_IAF);
  return TRUE;
}

BOOL TransMomentConvert(short tm_method, double *tm_ang, double *tm_pc) {
  if (tm_method == 0) {
    // Example: TDM^2 = 1, theta 90, chi 0 gives b = 1 with a and c near zero, so tm_pc = (≈0, 100,
    // 0). The signed squares keep each component's sign in its percentage.
    double m = sqrt(fabs(tm_ang[0]));
    double t = tm_ang[1] * DEG2RAD, c = tm_ang[2] * DEG2RAD;
    double b = m * sin(t) * cos(c), cc = m * sin(t) * sin(c), a = m * cos(t);
    double sa = a * fabs(a), sb = b * fabs(b), sc = cc * fabs(cc);
    double S = fabs(sa) + fabs(sb) + fabs(sc);
    // An all-zero moment leaves tm_pc untouched rather than dividing by zero.
    if (S == 0.0) return TRUE;
    tm_pc[0] = 100.0 * sa / S;
    tm_pc[1] = 100.0 * sb / S;
    tm_pc[2] = 100.0 * sc / S;
  } else if (tm_method == 1) {
    double S = fabs(tm_pc[0]) + fabs(tm_pc[1]) + fabs(tm_pc[2]);
    if (S == 0.0) return TRUE;
    // Reverses method 0: with tm_pc = (0, 100, 0), S = 100, ca = 0 gives theta 90, r = 1 gives chi
    // 0, and tm_ang[0] = 1.
    double ca = sqrt(fabs(tm_pc[0]) / S), cb = sqrt(fabs(tm_pc[1]) / S);
    double the = (ca < -1.0 || ca > 1.0) ? 0.0 : acos(ca) * RAD2DEG_F;
    double chi;
    if (ca * ca == 1.0) {
      chi = 0.0;
    } else {
      double r = cb / sqrt(1.0 - ca * ca);
      // Chi is truncated, not rounded, to six decimals.
      chi = (r < -1.0 || r > 1.0) ? 0.0 : trunc(acos(r) * RAD2DEG_F * 1e6) / 1e6;
    }
    tm_ang[0] = sqrt(S / 100.0);
    // Signs are restored from the b and c percentages, since the square roots lose them.
    tm_ang[1] = tm_pc[1] < 0.0 ? -the : the;
    tm_ang[2] = tm_pc[2] < 0.0 ? -chi : chi;
  }
  return TRUE;
}
