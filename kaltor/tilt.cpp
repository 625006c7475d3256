// Axis tilting: the Euler matrix of a state's principal axes against the
// common frame, the rotation of the rotational constants into that frame,
// the projections of the transition moment and of the permanent dipoles, and
// the back-rotation of energy derivatives to the principal constants.
// Vectors are (b, c, a) = (x, y, z); angles are in degrees.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <cmath>

static double deg2rad()
{
    return 8.0 * atan(1.0) / 360.0;
}

int euler_matrix(double R[4][4], double phi, double theta, double chi)
{
    double cF = cos(phi), sF = sin(phi), cT = cos(theta), sT = sin(theta);
    double cC = cos(chi), sC = sin(chi);
    R[1][1] = cC * cF * cT - sC * sF;
    R[1][2] = sC * cF + cC * sF * cT;
    R[1][3] = -cC * sT;
    R[2][1] = -sC * cF * cT - cC * sF;
    R[2][2] = cC * cF - sC * sF * cT;
    R[2][3] = sC * sT;
    R[3][1] = cF * sT;
    R[3][2] = sF * sT;
    R[3][3] = cT;
    return 1;
}

static void state_euler(int st, const double *tilt, double R[4][4])
{
    int o = st == 0 ? 0 : 3;
    double k = deg2rad();
    euler_matrix(R, tilt[o + 1] * k, tilt[o + 2] * k, tilt[o + 3] * k);
}

int rotate_state(int st, double *par, const double *tilt)
{
    if (st != 0 && st != 1) return 1;
    int o = st == 0 ? 0 : 14;
    double I[4][4] = {}, R[4][4], T[4][4] = {}, Ip[4][4] = {};
    I[1][1] = par[o + 2];
    I[2][2] = par[o + 3];
    I[3][3] = par[o + 1];
    state_euler(st, tilt, R);
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            for (int k = 1; k <= 3; k++) T[i][j] += I[i][k] * R[j][k];
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            for (int k = 1; k <= 3; k++) Ip[i][j] += R[i][k] * T[k][j];
    par[o + 2] = Ip[1][1];
    par[o + 3] = Ip[2][2];
    par[o + 1] = Ip[3][3];
    par[o + 12] = Ip[1][2];
    par[o + 13] = Ip[1][3];
    par[o + 14] = Ip[2][3];
    return 1;
}

static bool tilted(const double *tilt, int st)
{
    int o = st == 0 ? 0 : 3;
    return fabs(tilt[o + 1]) > 0 || fabs(tilt[o + 2]) > 0 || fabs(tilt[o + 3]) > 0;
}

// Turns the vector stored as (v[i1], v[i2], v[i3]) = (b, c, a) by R.
static void turn(double R[4][4], double &b, double &c, double &a)
{
    double v[4] = {0, b, c, a}, w[4] = {};
    for (int i = 1; i <= 3; i++)
        for (int k = 1; k <= 3; k++) w[i] += R[i][k] * v[k];
    b = w[1];
    c = w[2];
    a = w[3];
}

static double signed_sqrt(double v)
{
    return v >= 0 ? sqrt(v) : -sqrt(-v);
}

void tm_projections(int tm_met, double *tm, const double *tilt)
{
    if (tm_met == 0) {
        double s = fabs(tm[1]) + fabs(tm[2]) + fabs(tm[3]);
        for (int i = 1; i <= 3; i++) tm[i] = signed_sqrt(tm[i] / s);
        return;
    }
    if (tm_met != 1 && tm_met != 2) run_time_error("transiton moment method must be 0 or 1");
    double k = deg2rad();
    double m = sqrt(tm[1]), th = tm[2] * k, ch = tm[3] * k;
    tm[1] = m * cos(th);
    tm[2] = m * sin(th) * cos(ch);
    tm[3] = m * sin(th) * sin(ch);
    int st = tm_met == 1 ? 0 : 1;
    if (tilted(tilt, st)) {
        double R[4][4];
        state_euler(st, tilt, R);
        turn(R, tm[2], tm[3], tm[1]);
    }
}

void dipole_projections(int tm_met, double *dip, const double *tilt)
{
    double F = dip[7] * KT_DEBYE_VCM_MHZ;
    if (tm_met == 0) {
        for (int i = 1; i <= 6; i++) dip[i] *= F;
        return;
    }
    if (tm_met != 1 && tm_met != 2) run_time_error("dipole expressed with tm_met not equal to 0 or 1");
    double k = deg2rad();
    for (int o = 0; o <= 3; o += 3) {
        double m = sqrt(dip[o + 1]), th = dip[o + 2] * k, ch = dip[o + 3] * k;
        dip[o + 1] = m * cos(th) * F;
        dip[o + 2] = m * sin(th) * cos(ch) * F;
        dip[o + 3] = m * sin(th) * sin(ch) * F;
    }
    for (int st = 0; st <= 1; st++) {
        if (!tilted(tilt, st)) continue;
        double R[4][4];
        state_euler(st, tilt, R);
        int o = st * 3;
        turn(R, dip[o + 2], dip[o + 3], dip[o + 1]);
    }
}

void dipole_unproject(int tm_met, int st, const double *tilt, const double abc[3], double out[3])
{
    if (tm_met == 0) {
        out[0] = abc[0];
        out[1] = abc[1];
        out[2] = abc[2];
        return;
    }
    double a = abc[0], b = abc[1], c = abc[2];
    if (tilted(tilt, st)) {
        // The inverse of the Euler rotation is its transpose.
        double R[4][4], Rt[4][4];
        state_euler(st, tilt, R);
        for (int i = 1; i <= 3; i++)
            for (int j = 1; j <= 3; j++) Rt[i][j] = R[j][i];
        turn(Rt, b, c, a);
    }
    double k = deg2rad();
    double m2 = a * a + b * b + c * c;
    out[0] = m2;
    out[1] = m2 > 0 ? atan2(sqrt(b * b + c * c), a) / k : 0.0;
    out[2] = m2 > 0 ? atan2(c, b) / k : 0.0;
}

// The energy is the trace of the tilted tensor I' = R I R^T with the tensor
// of expectation values <Ja Jb>; the off-diagonal rows hold <Ja Jb + Jb Ja>,
// twice that tensor's element, so they enter G halved.
int dircos_build(int st, double derivs[18], const double *tilt)
{
    double R[4][4], G[4][4], T[4][4] = {}, Gp[4][4] = {};
    state_euler(st == 0 ? 0 : 1, tilt, R);
    G[1][1] = derivs[2];
    G[2][2] = derivs[3];
    G[3][3] = derivs[1];
    G[1][2] = G[2][1] = 0.5 * derivs[12];
    G[1][3] = G[3][1] = 0.5 * derivs[13];
    G[2][3] = G[3][2] = 0.5 * derivs[14];
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            for (int k = 1; k <= 3; k++) T[i][j] += G[i][k] * R[k][j];
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            for (int k = 1; k <= 3; k++) Gp[i][j] += R[k][i] * T[k][j];
    derivs[2] = Gp[1][1];
    derivs[3] = Gp[2][2];
    derivs[1] = Gp[3][3];
    derivs[12] = 2.0 * Gp[1][2];
    derivs[13] = 2.0 * Gp[1][3];
    derivs[14] = 2.0 * Gp[2][3];
    return 1;
}
