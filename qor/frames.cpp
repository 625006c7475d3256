// Axis frames of qor: tensor step of a rotated state, transition-moment
// projections, and the internal/principal frame transforms of the scan.
#include "qor/frames.h"

#include <cmath>
#include <memory>
#include <new>

#include "qor/eigen.h"
#include "vexa/numerics/eigen.h"
#include "qor/hamiltonian.h"
#include "qor/qor_io.h"
#include "qor/run.h"
#include "vexa/rotor/frames.h"

static BOOL first_simtrans = TRUE;

void SimTransReset(void)
{
    first_simtrans = TRUE;
}

void SimTrans(short s)
{
    QorTrace("SimTrans", TRUE);
    // Fills the state's HP matrix with B, C, A on the diagonal (x, y, z) and zeros elsewhere;
    // EulerHamRot then rotates it by the state's HamRot matrix, and the rotated diagonal replaces
    // B, C, A.
    double(*hp)[3] = Qor.HP_Matrix[s];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) hp[i][j] = 0.0;
    hp[0][0] = Qor.RC_Prm[s][QOR_B];
    hp[1][1] = Qor.RC_Prm[s][QOR_C];
    hp[2][2] = Qor.RC_Prm[s][QOR_A];
    EulerHamRot(hp, Qor.HamRot_Matrix[s]);
    Qor.RC_Prm[s][QOR_B] = hp[0][0];
    Qor.RC_Prm[s][QOR_C] = hp[1][1];
    Qor.RC_Prm[s][QOR_A] = hp[2][2];
    std::string st = QorNarrow(Qor.St_TStr[s]);
    // Each entry holds one below-diagonal element of the rotated tensor, the constant slot it
    // feeds, its log tag and whether a nonzero value sets Qor.Imag_Stat. Only the XY and ZY
    // entries set that flag.
    struct { double v; int slot; const char *tag; BOOL imag; } el[] = {
        {hp[1][0], QOR_PXPY, "XY", TRUE}, {hp[2][0], QOR_PXPZ, "XZ", FALSE}, {hp[2][1], QOR_PYPZ, "ZY", TRUE}};
    for (auto &e : el) {
        // Magnitudes up to 1e-8 count as zero. TP_Stat is then 0, and the slot keeps the value it
        // already had.
        if (std::fabs(e.v) > 1e-8) {
            if (Qor.Debug1_Stat == 1) QorLog("%s STATE %s TENSOR ELEMENTS NON-ZERO\n", st.c_str(), e.tag);
            // first_simtrans is TRUE only until the first SimTrans call completes, and
            // SimTransReset sets it back. So the warning about an overwritten input value appears
            // only on the first call after a reset.
            if (first_simtrans && Qor.RC_Prm[s][e.slot] != 0.0)
                QorLog("WARNING - %s STATE %s TENSOR ELEMENT %lf IGNORED\n", st.c_str(), e.tag, Qor.RC_Prm[s][e.slot]);
            Qor.TP_Stat[s][e.slot] = 1;
            Qor.RC_Prm[s][e.slot] = e.v;
            if (e.imag) Qor.Imag_Stat = 1;
        } else {
            Qor.TP_Stat[s][e.slot] = 0;
        }
    }
    first_simtrans = FALSE;
    QorTrace("SimTrans", FALSE);
}

BOOL QorTransMoment(void)
{
    QorTrace("TransMomentOrient", TRUE);
    double prj[3] = {0.0, 0.0, 0.0}; // a, b, c
    if (Qor.TDM_Method == 0) {
        // Method 0 takes TDM_Ang[0] as the squared moment, theta from the a axis and phi in the
        // b-c plane. For example {4, 90, 0} gives a magnitude of 2 and projections of about (0, 2,
        // 0).
        double mu = std::sqrt(std::fabs(Qor.TDM_Ang[0]));
        double th = Qor.TDM_Ang[1] * 0.0174532925199, ph = Qor.TDM_Ang[2] * 0.0174532925199;
        prj[0] = mu * std::cos(th);
        prj[1] = mu * std::sin(th) * std::cos(ph);
        prj[2] = mu * std::sin(th) * std::sin(ph);
    } else if (Qor.TDM_Method == 1) {
        for (int i = 0; i < 3; ++i) {
            // Each percentage is a signed share of the squared moment. For example -25 gives
            // -sqrt(0.25) = -0.5, so the sign survives the square root.
            double v = std::sqrt(std::fabs(0.01 * Qor.TDM_Pc[i]));
            prj[i] = Qor.TDM_Pc[i] < 0.0 ? -v : v;
        }
    } else {
        // Any other method keeps the projections already stored in Qor.
        prj[0] = Qor.A_Prj;
        prj[1] = Qor.B_Prj;
        prj[2] = Qor.C_Prj;
    }
    Qor.A_Prj = prj[0];
    Qor.B_Prj = prj[1];
    Qor.C_Prj = prj[2];
    QorPrntPhase(2, 1);
    short fr = Qor.TDM_Frame;
    if (fr >= 0 && fr <= 1 && (Qor.AR_Phi_DC[fr] != 0.0 || Qor.AR_The_DC[fr] != 0.0 || Qor.AR_Chi_DC[fr] != 0.0)) {
        TransMomentOrient(Qor.TDM_Method, fr, Qor.TDM_Method == 0 ? Qor.TDM_Ang : Qor.TDM_Pc,
                          Qor.HamRot_Matrix[fr], prj);
        Qor.A_Prj = prj[0];
        Qor.B_Prj = prj[1];
        Qor.C_Prj = prj[2];
        QorPrntPhase(2, 2);
    }
    // A band type is active when its projection exceeds 1e-5 in magnitude.
    Qor.A_Type = std::fabs(Qor.A_Prj) > 1e-5;
    Qor.B_Type = std::fabs(Qor.B_Prj) > 1e-5;
    Qor.C_Type = std::fabs(Qor.C_Prj) > 1e-5;
    // Amp_No grows by the number of active band types, and it grows again on every call while
    // Amp_Stat is 1.
    if (Qor.Amp_Stat == 1) Qor.Amp_No += (short)(Qor.A_Type + Qor.B_Type + Qor.C_Type);
    QorTrace("TransMomentOrient", FALSE);
    return TRUE;
}

namespace {

const double kDegToRad = 0.0174532925199;
const double kRadToDeg = 57.29577951322445;

// The symmetric tensor over (x, y, z) of the nine constants: diagonal (B, C, A),
// off-diagonal xy = PXPY, xz = PXPZ, yz = PYPZ.
void TensorOf(const double *rc, double m[3][3])
{
    m[0][0] = rc[QOR_B];
    m[1][1] = rc[QOR_C];
    m[2][2] = rc[QOR_A];
    m[0][1] = m[1][0] = rc[QOR_PXPY];
    m[0][2] = m[2][0] = rc[QOR_PXPZ];
    m[1][2] = m[2][1] = rc[QOR_PYPZ];
}

// The nine constants of the tensor m and the linear vector p.
void ConstantsOf(double m[3][3], const double p[3], double *rc)
{
    rc[QOR_A] = m[2][2];
    rc[QOR_B] = m[0][0];
    rc[QOR_C] = m[1][1];
    rc[QOR_PXPY] = m[0][1];
    rc[QOR_PXPZ] = m[0][2];
    rc[QOR_PYPZ] = m[1][2];
    rc[QOR_PX] = p[0];
    rc[QOR_PY] = p[1];
    rc[QOR_PZ] = p[2];
}

void QorDirectionCosines(double d[3][3], const double *ang)
{
    // The Euler matrix of phi, theta and chi, taken in degrees. Row 2 is the unit vector at polar
    // angle theta and azimuth phi, and the three rows are orthonormal.
    const double p = ang[0] * kDegToRad, t = ang[1] * kDegToRad, c = ang[2] * kDegToRad;
    d[0][0] = std::cos(t) * std::cos(p) * std::cos(c) - std::sin(p) * std::sin(c);
    d[0][1] = std::cos(t) * std::sin(p) * std::cos(c) + std::cos(p) * std::sin(c);
    d[0][2] = -std::sin(t) * std::cos(c);
    d[1][0] = -std::cos(t) * std::cos(p) * std::sin(c) - std::sin(p) * std::cos(c);
    d[1][1] = -std::cos(t) * std::sin(p) * std::sin(c) + std::cos(p) * std::cos(c);
    d[1][2] = std::sin(t) * std::sin(c);
    d[2][0] = std::sin(t) * std::cos(p);
    d[2][1] = std::sin(t) * std::sin(p);
    d[2][2] = std::cos(t);
}

void DumpConstants(const char *heading, const double *rc, const double *ang)
{
    // Nothing is logged unless Debug_Stat is 1. A null ang skips the angle line.
    if (Qor.Debug_Stat != 1) return;
    QorLog("%s", heading);
    if (ang) QorLog("PHI:THE:CHI           =%-15lf%-15lf%lf\n", ang[0], ang[1], ang[2]);
    QorLog("A:B:C                 =%-15lf%-15lf%lf\n", rc[QOR_A], rc[QOR_B], rc[QOR_C]);
    QorLog("PX:PY:PZ              =%-15lf%-15lf%lf\n", rc[QOR_PX], rc[QOR_PY], rc[QOR_PZ]);
    QorLog("PXPY:PXPZ:PYPZ        =%-15lf%-15lf%lf\n", rc[QOR_PXPY], rc[QOR_PXPZ], rc[QOR_PYPZ]);
}

} // namespace

BOOL QorHamIAF2PAF(const double *P2I_DC, double *RC)
{
    QorTrace("HamIAF2PAF", TRUE);
    // The check runs before RC is touched, so a FALSE return leaves every constant unchanged.
    if (RC[QOR_A] == 0.0 || RC[QOR_B] == 0.0 || RC[QOR_C] == 0.0) {
        QorLog("TRANSFORMATION ABORTED - CHECK PARAMETERS!\n");
        QorTrace("HamIAF2PAF", FALSE);
        return FALSE;
    }
    DumpConstants("IAF->PAF - IAF INITIAL PARAMETERS\n", RC, P2I_DC);
    double m[3][3];
    TensorOf(RC, m);
    const double p[3] = {RC[QOR_PX], RC[QOR_PY], RC[QOR_PZ]};
    double out_m[3][3] = {};
    double out_p[3];
    // A chi of exactly 0 selects diagonalisation, and phi and theta are then ignored.
    if (P2I_DC[2] == 0.0) {
        // Column-major work matrix, eigenvalues and off-diagonal of order 3.
        std::unique_ptr<double[]> od_vec(new (std::nothrow) double[3 * 3 + 3 + 3 + 3 * 3]);
        if (!od_vec) {
            QorLog("HamIAF2PAF()/od_vec - CORE ALLOCATION ERROR!\n");
            QorTrace("HamIAF2PAF", FALSE);
            return FALSE;
        }
        double *a = od_vec.get(), *d = a + 9, *e = d + 3, *z = e + 3;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i + 3 * j] = m[i][j];
        integer nm = 3, n = 3, ierr = 0;
        // tred2_ reduces a to tridiagonal form and accumulates the transforms in z. tql2_ then
        // leaves the eigenvalues in d and the eigenvectors in the columns of z.
        tred2_(&nm, &n, a, d, e, z);
        tql2_(&nm, &n, d, e, z, &ierr);
        // d ascending; column k of z is the eigenvector of d[k]. The new x axis
        // carries B (middle), y carries C (smallest), z carries A (largest).
        const int axis_col[3] = {1, 0, 2};
        for (int r = 0; r < 3; ++r) {
            const double *v = z + 3 * axis_col[r];
            out_m[r][r] = d[axis_col[r]];
            // The off-diagonal entries of out_m stay 0 from their initialiser. Each linear term is
            // the dot product of its axis eigenvector with p.
            out_p[r] = v[0] * p[0] + v[1] * p[1] + v[2] * p[2];
        }
        if (Qor.Debug_Stat == 1) {
            QorLog("\nDIRECTION COSINES ANGLES\n");
            for (int r = 0; r < 3; ++r) {
                const double *v = z + 3 * axis_col[r];
                // Clamping to [-1, 1] keeps acos from returning NaN when rounding pushes a
                // component just past 1.
                QorLog("%-15lf%-15lf%lf\n", std::acos(std::fmax(-1.0, std::fmin(1.0, v[0]))) * kRadToDeg,
                       std::acos(std::fmax(-1.0, std::fmin(1.0, v[1]))) * kRadToDeg,
                       std::acos(std::fmax(-1.0, std::fmin(1.0, v[2]))) * kRadToDeg);
            }
        }
    } else {
        // Back from the internal frame: tensor D^T M D, linear vector D^T p.
        double dc[3][3];
        QorDirectionCosines(dc, P2I_DC);
        for (int i = 0; i < 3; ++i) {
            // Column i of dc supplies D^T. Off-diagonal results are computed here but discarded
            // when the cross terms are zeroed.
            out_p[i] = dc[0][i] * p[0] + dc[1][i] * p[1] + dc[2][i] * p[2];
            for (int j = 0; j < 3; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) sum += dc[k][i] * m[k][l] * dc[l][j];
                out_m[i][j] = sum;
            }
        }
    }
    ConstantsOf(out_m, out_p, RC);
    RC[QOR_PXPY] = RC[QOR_PXPZ] = RC[QOR_PYPZ] = 0.0;
    DumpConstants("\nFINAL PARAMETERS AFTER CROSSTERM CORRECTION\n", RC, nullptr);
    QorTrace("HamIAF2PAF", FALSE);
    return TRUE;
}

BOOL QorHamPAF2IAF(double *P2I_DC, double *RC)
{
    QorTrace("HamPAF2IAF", TRUE);
    const double p[3] = {RC[QOR_PX], RC[QOR_PY], RC[QOR_PZ]};
    const double rxy = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    const double norm = std::sqrt(rxy * rxy + p[2] * p[2]);
    // Azimuth of p in the x-y plane. For example p = (1, 1, sqrt 2) gives rxy = sqrt 2 and phi =
    // 45.
    P2I_DC[0] = rxy == 0.0 ? 0.0 : std::atan2(p[1], p[0]) * kRadToDeg;
    // Polar angle from +z. The same p gives a norm of 2 and theta = atan2(sqrt 2, sqrt 2) = 45.
    P2I_DC[1] = norm == 0.0 ? 0.0 : std::atan2(rxy, p[2]) * kRadToDeg;
    double m[3][3], dc[3][3], out_m[3][3], out_p[3];
    TensorOf(RC, m);
    // Chi is taken from P2I_DC[2] as given.
    QorDirectionCosines(dc, P2I_DC);
    // Tensor D M D^T, linear vector D p.
    for (int i = 0; i < 3; ++i) {
        // Row 2 of dc is the unit direction of p, so D p equals (0, 0, |p|) up to rounding for any
        // chi.
        out_p[i] = dc[i][0] * p[0] + dc[i][1] * p[1] + dc[i][2] * p[2];
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) sum += dc[i][k] * m[k][l] * dc[j][l];
            out_m[i][j] = sum;
        }
    }
    ConstantsOf(out_m, out_p, RC);
    // Clears the rounding residue from PX and PY, which are zero in exact arithmetic. PZ keeps the
    // length of the vector.
    RC[QOR_PX] = RC[QOR_PY] = 0.0;
    DumpConstants("\nPAF->IAF - IAF PARAMETERS\n", RC, P2I_DC);
    QorTrace("HamPAF2IAF", FALSE);
    return TRUE;
}
