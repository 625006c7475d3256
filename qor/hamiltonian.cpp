// Rotor Hamiltonian of one state: matrix elements, factor vectors, the choice
// of reduction, the asymmetry parameter and the direction-cosine table.
#include "qor/hamiltonian.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qor/pool.h"
#include "qor/qor_io.h"
#include "vexa/core/line_print.h"

QORHAMWORK *QorHamWork = nullptr;
int QorHamWork_No = 0;
double *cg_vec = nullptr;

namespace {

// f(K) = J(J+1) - K(K+1): <J K+1|P+|J K> = sqrt(f(K)).
inline double Fk(LONG J, LONG K)
{
    // J and K are turned to double before the products, so large J cannot overflow LONG. For J =
    // 2: f(0) = 6, f(1) = 4, f(2) = 0 (the ladder stops at K = J), and f(-3) = 0.
    return (double)J * (J + 1) - (double)K * (K + 1);
}

inline double SqrtPos(double x)
{
    // At the block edges the products of f values can be zero or negative (for example f(J+1) =
    // J(J+1) - (J+1)(J+2) < 0). The clamp turns these into a zero factor instead of a NaN.
    return x > 0.0 ? std::sqrt(x) : 0.0;
}

void LogSizing(short state, BOOL blank_first)
{
    // The sizing report is written only when Debug1_Stat is 1.
    if (Qor.Debug1_Stat != 1) return;
    std::string st = QorNarrow(Qor.St_TStr[state]);
    long J = Qor.J_Max;
    // For J_Max = 2: ev = 2*(16+24+11)/3 = 34, that is 272 bytes; the KAKC length is 2*9 = 18 (36
    // bytes) and the ERG length is 9 (72 bytes).
    long ev = J * (4 * J * J + 12 * J + 11) / 3;
    QorLog("%s%s STATE EV FILE LENGTH %ld  BYTES %ld\n", blank_first ? "\n" : "", st.c_str(), ev, 8 * ev);
    QorLog("%s STATE KAKC FILE LENGTH %ld  BYTES %ld\n", st.c_str(), 2 * (J + 1) * (J + 1), 4 * (J + 1) * (J + 1));
    QorLog("%s STATE ERG FILE LENGTH %ld  BYTES %ld\n", st.c_str(), (J + 1) * (J + 1), 8 * (J + 1) * (J + 1));
}

// One work set per worker of the solution routines.
BOOL HamInit(const char *who, short state, BOOL blank_first)
{
    // Earlier sets are released first, so calling RHamInit and then IHamInit, or repeating one of
    // them, keeps the count and the array in step.
    HamWorkFree();
    const int n = QorThreads();
    QorHamWork = (QORHAMWORK *)std::calloc((size_t)n, sizeof(QORHAMWORK));
    if (!QorHamWork) {
        QorConsole("%s()/work sets - CORE ALLOCATION ERROR!\n", who);
        return FALSE;
    }
    // The count is set before the sets are filled. After a failure, a later HamWorkFree therefore
    // walks every set: the ones already filled, the one that released itself, and the ones never
    // reached, which calloc left zeroed.
    QorHamWork_No = n;
    // A failing set releases itself in HamWorkAlloc. Sets filled before it stay allocated until
    // HamWorkFree runs.
    for (int i = 0; i < n; ++i)
        if (!HamWorkAlloc(&QorHamWork[i], Qor.J_Max)) {
            QorConsole("%s()/pp2pm2_vec/band_re/band_im/eigen work - CORE ALLOCATION ERROR!\n", who);
            return FALSE;
        }
    LogSizing(state, blank_first);
    return TRUE;
}

} // namespace

BOOL HamWorkAlloc(QORHAMWORK *w, LONG jmax)
{
    // Zeroing first means every pointer not yet allocated is null when HamWorkRelease runs after a
    // failure.
    std::memset(w, 0, sizeof *w);
    // nmax is the dimension of the largest block (2J+1) and mmax the size of one symmetry block.
    // For jmax = 5: nmax = 11, mmax = 3.
    const size_t nmax = 2 * (size_t)jmax + 1, mmax = (size_t)jmax / 2 + 1;
    double **vecs[] = {&w->pp2pm2_vec, &w->pxpy_vec,    &w->pxypz_vec,    &w->pxy31_vec, &w->pxy32_vec,
                       &w->pxy2pzd_vec, &w->pxy2pzo_vec, &w->pz2pxy_vec, &w->dk4_vec};
    BOOL ok = TRUE;
    // The && short-circuits, so no further allocation is tried after the first failure.
    for (double **v : vecs) ok = ok && QorCalloc(v, nmax);
    // The band holds QOR_BAND_LD diagonals per column. For jmax = 5 that is 5*11 = 55 doubles for
    // each part.
    ok = ok && QorCalloc(&w->band_re, QOR_BAND_LD * nmax) && QorCalloc(&w->band_im, QOR_BAND_LD * nmax);
    ok = ok && QorCalloc(&w->wang_band, 3 * mmax) && QorCalloc(&w->wang_vec, mmax * mmax) &&
         QorCalloc(&w->column, nmax) && QorCalloc(&w->block, nmax * nmax) && QorCalloc(&w->vals, nmax) && QorCalloc(&w->order, nmax);
    // hmax = J_Max + 1 is the size of one mirror class; half_vr and half_vi each hold two hmax x
    // hmax matrices, one per class.
    const size_t hmax = (size_t)jmax + 1;
    ok = ok && QorCalloc(&w->half_re, QOR_BAND_LD * hmax) && QorCalloc(&w->half_im, QOR_BAND_LD * hmax) &&
         QorCalloc(&w->half_w, nmax) && QorCalloc(&w->half_vr, 2 * hmax * hmax) && QorCalloc(&w->half_vi, 2 * hmax * hmax);
    ok = ok && BandEigAlloc(&w->eig, (LONG)nmax, QOR_BAND);
    // On failure everything allocated so far is freed, so no part of the set remains allocated.
    if (!ok) HamWorkRelease(w);
    return ok;
}

void HamWorkRelease(QORHAMWORK *w)
{
    // This list must name every double array that HamWorkAlloc allocates. order is a LONG array,
    // so it is freed on its own line.
    double **vecs[] = {&w->pp2pm2_vec, &w->pxpy_vec,    &w->pxypz_vec,    &w->pxy31_vec, &w->pxy32_vec,
                       &w->pxy2pzd_vec, &w->pxy2pzo_vec, &w->pz2pxy_vec,  &w->dk4_vec,   &w->band_re,   &w->band_im,
                       &w->wang_band,   &w->wang_vec,    &w->column,       &w->block,     &w->vals,
                       &w->half_re,     &w->half_im,     &w->half_w,       &w->half_vr,   &w->half_vi};
    for (double **v : vecs) QorFree(v);
    QorFree(&w->order);
    BandEigFree(&w->eig);
}

BOOL RHamInit(short state)
{
    QorTrace("RHamInit", TRUE);
    if (!HamInit("RHamInit", state, TRUE)) return FALSE;
    QorTrace("RHamInit", FALSE);
    return TRUE;
}

BOOL IHamInit(short state)
{
    QorTrace("IHamInit", TRUE);
    if (!HamInit("IHamInit", state, FALSE)) return FALSE;
    QorTrace("IHamInit", FALSE);
    return TRUE;
}

void HamWorkFree(void)
{
    // Each set is released before the array itself. The reset to nullptr and 0 makes a repeated
    // call do nothing.
    for (int i = 0; i < QorHamWork_No; ++i) HamWorkRelease(&QorHamWork[i]);
    std::free(QorHamWork);
    QorHamWork = nullptr;
    QorHamWork_No = 0;
}

BOOL HamAReduction(short state)
{
    // Code 1 selects the A reduction for both states, 2 for the ground state only and 3 for the
    // excited state only. Any other value gives the S reduction for both.
    int code = Qor.AReduction_Stat;
    return code == 1 || (code == 2 && state == ST_GND) || (code == 3 && state == ST_EXC);
}

BOOL HamTermOn(short state, int k)
{
    // Only the value 1 switches a constant on; every other value leaves its term out.
    return Qor.RC_Stat[state][k] == 1;
}

void HamKappaDefect(short state)
{
    double A = Qor.RC_Prm[state][QOR_A], B = Qor.RC_Prm[state][QOR_B], C = Qor.RC_Prm[state][QOR_C];
    // If B = C the value is (C - A)/(A - C) = -1; if A = B it is +1. A = 3, B = 2, C = 1 gives (4
    // - 3 - 1)/2 = 0. When A = C the value is set to 0, which avoids dividing by zero.
    Qor.Kappa_E[state] = (A == C) ? 0.0 : (2.0 * B - A - C) / (A - C);
    // When any constant is zero the defect is set to 0 rather than dividing by it.
    Qor.DeltaI_E[state] = (A == 0.0 || B == 0.0 || C == 0.0)
                              ? 0.0
                              : (1.0 / C - 1.0 / B - 1.0 / A) * 505379.0765;
}

void HamFillBand(short s, LONG J, BOOL cplx, QORHAMWORK *work)
{
    const LONG N = 2 * J + 1;
    const double jj = (double)J * (J + 1);
    const double *rc = Qor.RC_Prm[s];
    QORHAMWORK &w = *work;
    double *hr = w.band_re, *hi = w.band_im;
    // Only the N columns of this block are cleared. Columns beyond N keep values from an earlier,
    // larger J, but BandElement and HamBandWidth read only columns below N.
    std::memset(hr, 0, sizeof(double) * QOR_BAND_LD * (size_t)N);
    // On the real path band_im is not cleared and keeps old values, so it must not be read there.
    if (cplx) std::memset(hi, 0, sizeof(double) * QOR_BAND_LD * (size_t)N);
    // The TP_Stat flags, set by the tensor step, switch on the PXPY, PXPZ and PYPZ terms even when
    // RC_Stat leaves them off.
    const BOOL xy = Qor.TP_Stat[s][QOR_PXPY] == 1, xz = Qor.TP_Stat[s][QOR_PXPZ] == 1,
               yz = Qor.TP_Stat[s][QOR_PYPZ] == 1;

    // real element (r, c), r >= c, and its partner; imaginary Im<r|H|c> = v
    // with r < c, so that the stored lower element Im<c|H|r> is -v
    auto addR = [&](LONG r, LONG c, double v) { hr[(r - c) + (size_t)c * QOR_BAND_LD] += v; };
    // For example, addI(0, 1, v) stores -v at hi[1], the lower element (1, 0). BandElement later
    // restores +v for (0, 1) through its mirror of -1.
    auto addI = [&](LONG r, LONG c, double v) { hi[(c - r) + (size_t)r * QOR_BAND_LD] -= v; };

    // factor vectors of this J
    for (LONG k = 0; k < N; ++k) {
        LONG K = k - J;
        double f0 = Fk(J, K), f1 = Fk(J, K + 1), f2 = Fk(J, K + 2);
        // The k + n < N guards zero every off-diagonal factor whose partner k + n would fall
        // outside the block. The loops below never read those entries.
        w.pp2pm2_vec[k] = (k + 2 < N) ? 0.5 * SqrtPos(f0 * f1) : 0.0;
        w.pxpy_vec[k] = (k + 1 < N) ? 0.5 * SqrtPos(f0) : 0.0;
        w.pxypz_vec[k] = (k + 1 < N) ? 0.5 * (2.0 * K + 1.0) * SqrtPos(f0) : 0.0;
        w.pxy31_vec[k] = (k + 1 < N) ? 0.375 * (f0 - 2.0 / 3.0) * SqrtPos(f0) : 0.0;
        w.pxy32_vec[k] = (k + 3 < N) ? 0.125 * SqrtPos(f0 * f1 * f2) : 0.0;
        // This factor has no guard because it feeds the diagonal only.
        w.pxy2pzd_vec[k] = 1.5 * K * (jj - (double)K * K - 1.0 / 3.0);
        w.pxy2pzo_vec[k] = (k + 2 < N) ? 0.75 * (K + 1.0) * SqrtPos(f0 * f1) : 0.0;
        w.pz2pxy_vec[k] = (k + 1 < N) ? 1.5 * ((double)K * (K + 1) + 1.0 / 3.0) * SqrtPos(f0) : 0.0;
        w.dk4_vec[k] = (k + 4 < N) ? SqrtPos(f0 * f1 * f2 * Fk(J, K + 3)) : 0.0;
    }

    // rigid rotor
    const double A = rc[QOR_A], B = rc[QOR_B], C = rc[QOR_C];
    for (LONG k = 0; k < N; ++k) {
        double K = (double)(k - J);
        // For J = 1 with A = 3, B = 2, C = 1: the diagonal is 1.5*2 + 1.5*1 = 4.5 at K = ±1, and 3
        // at K = 0.
        addR(k, k, 0.5 * (B + C) * jj + (A - 0.5 * (B + C)) * K * K);
        // For J = 1, k = 0 (K = -1): f(-1) = 2 and f(0) = 2, so pp2pm2 = 1 and the (2, 0) element
        // is 0.5(B - C).
        if (k + 2 < N) addR(k + 2, k, 0.5 * (B - C) * w.pp2pm2_vec[k]);
    }
    if (HamTermOn(s, QOR_PZ))
        for (LONG k = 0; k < N; ++k) addR(k, k, rc[QOR_PZ] * (double)(k - J));
    if (HamTermOn(s, QOR_PX))
        for (LONG k = 0; k + 1 < N; ++k) addR(k + 1, k, rc[QOR_PX] * w.pxpy_vec[k]);
    // The Py-type terms have only imaginary elements. They go into band_im alone, so the real path
    // leaves them out.
    if (cplx && HamTermOn(s, QOR_PY))
        for (LONG k = 0; k + 1 < N; ++k) addI(k, k + 1, rc[QOR_PY] * w.pxpy_vec[k]);
    if (HamTermOn(s, QOR_PXPZ) || xz)
        for (LONG k = 0; k + 1 < N; ++k) addR(k + 1, k, rc[QOR_PXPZ] * w.pxypz_vec[k]);
    if (cplx && (HamTermOn(s, QOR_PYPZ) || yz))
        for (LONG k = 0; k + 1 < N; ++k) addI(k, k + 1, rc[QOR_PYPZ] * w.pxypz_vec[k]);
    if (cplx && (HamTermOn(s, QOR_PXPY) || xy))
        for (LONG k = 0; k + 2 < N; ++k) addI(k, k + 2, rc[QOR_PXPY] * w.pp2pm2_vec[k]);
    if (HamTermOn(s, QOR_PZ3))
        for (LONG k = 0; k < N; ++k) {
            double K = (double)(k - J);
            addR(k, k, rc[QOR_PZ3] * K * K * K);
        }
    if (HamTermOn(s, QOR_PX3)) {
        for (LONG k = 0; k + 1 < N; ++k) addR(k + 1, k, rc[QOR_PX3] * w.pxy31_vec[k]);
        for (LONG k = 0; k + 3 < N; ++k) addR(k + 3, k, rc[QOR_PX3] * w.pxy32_vec[k]);
    }
    if (cplx && HamTermOn(s, QOR_PY3)) {
        for (LONG k = 0; k + 1 < N; ++k) addI(k, k + 1, rc[QOR_PY3] * w.pxy31_vec[k]);
        // The dK = 3 part of the Py^3 term enters with the opposite sign to its dK = 1 part.
        for (LONG k = 0; k + 3 < N; ++k) addI(k, k + 3, -rc[QOR_PY3] * w.pxy32_vec[k]);
    }
    if (HamTermOn(s, QOR_PZ2PX))
        for (LONG k = 0; k + 1 < N; ++k) addR(k + 1, k, rc[QOR_PZ2PX] * w.pz2pxy_vec[k]);
    if (cplx && HamTermOn(s, QOR_PZ2PY))
        for (LONG k = 0; k + 1 < N; ++k) addI(k, k + 1, rc[QOR_PZ2PY] * w.pz2pxy_vec[k]);
    if (HamTermOn(s, QOR_PX2PZ)) {
        for (LONG k = 0; k < N; ++k) addR(k, k, rc[QOR_PX2PZ] * w.pxy2pzd_vec[k]);
        for (LONG k = 0; k + 2 < N; ++k) addR(k + 2, k, rc[QOR_PX2PZ] * w.pxy2pzo_vec[k]);
    }
    if (cplx && HamTermOn(s, QOR_PY2PZ)) {
        // Py^2Pz terms are real: the diagonal carries the same sign as for Px^2Pz, and the dK = 2
        // part the opposite sign.
        for (LONG k = 0; k < N; ++k) addR(k, k, rc[QOR_PY2PZ] * w.pxy2pzd_vec[k]);
        for (LONG k = 0; k + 2 < N; ++k) addR(k + 2, k, -rc[QOR_PY2PZ] * w.pxy2pzo_vec[k]);
    }
    if (HamTermOn(s, QOR_DK))
        for (LONG k = 0; k < N; ++k) {
            double K2 = (double)(k - J) * (k - J);
            // The three centrifugal terms are subtracted: DK K^4, DJK J(J+1) K^2 and DJ
            // (J(J+1))^2.
            addR(k, k, -rc[QOR_DK] * K2 * K2);
        }
    if (HamTermOn(s, QOR_DJK))
        for (LONG k = 0; k < N; ++k) {
            double K2 = (double)(k - J) * (k - J);
            addR(k, k, -rc[QOR_DJK] * jj * K2);
        }
    if (HamTermOn(s, QOR_DJ))
        for (LONG k = 0; k < N; ++k) addR(k, k, -rc[QOR_DJ] * jj * jj);
    const BOOL ared = HamAReduction(s);
    if (HamTermOn(s, QOR_dK)) {
        // With the A reduction, dK couples K and K+2 with the weight (K+2)^2 + K^2. With the S
        // reduction it couples K and K+4 through dk4_vec, which is why QOR_BAND is 4.
        if (ared) {
            for (LONG k = 0; k + 2 < N; ++k) {
                double K = (double)(k - J);
                addR(k + 2, k, -rc[QOR_dK] * ((K + 2) * (K + 2) + K * K) * w.pp2pm2_vec[k]);
            }
        } else {
            for (LONG k = 0; k + 4 < N; ++k) addR(k + 4, k, rc[QOR_dK] * w.dk4_vec[k]);
        }
    }
    if (HamTermOn(s, QOR_dJ)) {
        // dJ is a dK = 2 term in both reductions; only its sign changes between them.
        double sign = ared ? -1.0 : 1.0;
        for (LONG k = 0; k + 2 < N; ++k) addR(k + 2, k, sign * rc[QOR_dJ] * jj * 2.0 * w.pp2pm2_vec[k]);
    }
    if (HamTermOn(s, QOR_PZ5))
        for (LONG k = 0; k < N; ++k) {
            double K = (double)(k - J);
            addR(k, k, rc[QOR_PZ5] * K * K * K * K * K);
        }
}

// Element (r, c) of the full block stored as a band; imaginary parts are
// antisymmetric, real parts symmetric.
static double BandElement(const double *band, LONG r, LONG c, double mirror)
{
    LONG d = r - c;
    // An element above the diagonal is read from its transposed partner. mirror is +1 for the real
    // part (symmetric) and -1 for the imaginary part (antisymmetric). The inner call passes 1.0
    // because the partner already lies in the lower triangle.
    if (d < 0) return mirror * BandElement(band, c, r, 1.0);
    return d <= QOR_BAND ? band[d + (size_t)c * QOR_BAND_LD] : 0.0;
}

void HamFillBlock(short s, LONG J, double *hr, double *hi, QORHAMWORK *work)
{
    const LONG N = 2 * J + 1;
    // A null hi selects the real path, so band_im is neither filled nor copied.
    HamFillBand(s, J, hi != nullptr, work);
    // The full matrices are stored by columns, element (r, c) at index r + c*N.
    for (LONG c = 0; c < N; ++c)
        for (LONG r = 0; r < N; ++r) {
            hr[r + (size_t)c * N] = BandElement(work->band_re, r, c, 1.0);
            if (hi) hi[r + (size_t)c * N] = BandElement(work->band_im, r, c, -1.0);
        }
}

int HamBandWidth(LONG J, const QORHAMWORK *work, BOOL cplx)
{
    const LONG N = 2 * J + 1;
    // Diagonals are scanned from the widest inward, so the first non-zero found gives the smallest
    // width that holds the block. A purely diagonal block, such as J = 0, gives 0.
    for (int d = QOR_BAND; d > 0; --d)
        for (LONG c = 0; c + d < N; ++c)
            if (work->band_re[d + (size_t)c * QOR_BAND_LD] != 0.0 ||
                (cplx && work->band_im[d + (size_t)c * QOR_BAND_LD] != 0.0))
                return d;
    return 0;
}

void HamLogBand(const double *band, LONG N, BOOL imaginary)
{
    if (!QorLogOpen()) return;
    for (LONG r = 0; r < N; ++r) {
        for (LONG c = 0; c < N; ++c)
            FilePrintf(Qor.Log_fp, "%15.5lf", BandElement(band, r, c, imaginary ? -1.0 : 1.0));
        FilePrintf(Qor.Log_fp, "\n");
    }
    FilePrintf(Qor.Log_fp, "\n");
    std::fflush(Qor.Log_fp);
}

double CgFactor(LONG J2, LONG K2, LONG J1, LONG K1)
{
    const double J = (double)J2;
    // Any K outside -J..J for its J gives 0.
    if (K2 < -J2 || K2 > J2 || K1 < -J1 || K1 > J1) return 0.0;
    if (J1 == J2 - 1) {
        if (J2 < 1) return 0.0;
        // For J'' = 1, J' = 0, K = 0: the factor is -sqrt(1/1) = -1.
        if (K2 == K1) return -SqrtPos((J * J - (double)K1 * K1) / J);
        if (K2 == K1 - 1) return 0.5 * SqrtPos((J - K1) * (J - K1 + 1) / J);
        if (K2 == K1 + 1) return 0.5 * SqrtPos((J + K1) * (J + K1 + 1) / J);
    } else if (J1 == J2) {
        if (J2 < 1) return 0.0;
        // For J = 1, q = 3/2.
        double q = (2.0 * J + 1.0) / (J * (J + 1.0));
        // K1 stands outside the square root, so the factor takes the sign of K. K = 0 gives 0.
        if (K2 == K1) return K1 * std::sqrt(q);
        if (K2 == K1 - 1) return -0.5 * SqrtPos((J + K1) * (J - K1 + 1) * q);
        if (K2 == K1 + 1) return 0.5 * SqrtPos((J - K1) * (J + K1 + 1) * q);
    } else if (J1 == J2 + 1) {
        // The R branch needs no J'' < 1 check, because its divisor J + 1 is at least 1.
        if (K1 == K2) return SqrtPos(((J + 1) * (J + 1) - (double)K2 * K2) / (J + 1));
        if (K2 == K1 - 1) return 0.5 * SqrtPos((J + K2 + 1) * (J + K2 + 2) / (J + 1));
        if (K2 == K1 + 1) return 0.5 * SqrtPos((J - K2 + 1) * (J - K2 + 2) / (J + 1));
    }
    return 0.0;
}

size_t CgOffset(LONG J2)
{
    // J'' = 0 has only an R block of 3 values. Each J from 1 up has P 3(2J-1), Q 6J+1 and R
    // 3(2J+1) values, 18J + 1 in all. For example, CgOffset(2) = 3 + 19 = 22.
    if (J2 <= 0) return 0;
    size_t off = 3;
    for (LONG J = 1; J < J2; ++J) off += 18 * (size_t)J + 1;
    return off;
}

BOOL CgMakeFile(void)
{
    QorTrace("CgMakeFile", TRUE);
    const LONG Jmax = Qor.J_Max;
    size_t total = 3;
    // The size counts all three blocks for every J up to Jmax, but J = Jmax gets no R block below.
    // The last 3(2Jmax+1) entries therefore stay at calloc's zero.
    for (LONG J = 1; J <= Jmax; ++J) total += 18 * (size_t)J + 1;
    if (!QorCalloc(&cg_vec, total)) {
        QorLog("CgMakeFile()/cg_vec - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    const BOOL dbg = Qor.Debug1_Stat == 1;
    for (LONG J = 0; J <= Jmax; ++J) {
        size_t at = CgOffset(J);
        if (J >= 1) {
            // P block: for K' = -J'..J': K'' = K'-1, K', K'+1
            LONG J1 = J - 1;
            if (dbg) QorLog("CG P BRANCH %ld %ld\n", (long)J, (long)J1);
            // The P block runs K' from -J' to J', and for each K' takes K'' = K'-1, K', K'+1. That
            // gives 3(2J-1) values; a K'' outside -J..J gets 0.
            for (LONG K1 = -J1; K1 <= J1; ++K1)
                for (LONG d = -1; d <= 1; ++d) cg_vec[at++] = CgFactor(J, K1 + d, J1, K1);
            // Q block: for K = -J..J-1: (K,K), (K, K+1), (K+1, K); then (J, J)
            if (dbg) QorLog("CG Q BRANCH %ld %ld\n", (long)J, (long)J);
            // Each K yields three values, and the single (J, J) value that follows brings the
            // count to 6J+1.
            for (LONG K = -J; K < J; ++K) {
                cg_vec[at++] = CgFactor(J, K, J, K);
                cg_vec[at++] = CgFactor(J, K, J, K + 1);
                cg_vec[at++] = CgFactor(J, K + 1, J, K);
            }
            cg_vec[at++] = CgFactor(J, J, J, J);
        }
        if (J < Jmax) {
            // R block: for K'' = -J..J: K' = K''-1, K'', K''+1
            if (dbg) QorLog("CG R BRANCH %ld %ld\n", (long)J, (long)(J + 1));
            // 3(2J+1) values are written. The K' = K''±1 entries that fall outside -(J+1)..J+1 get
            // 0.
            for (LONG K2 = -J; K2 <= J; ++K2)
                for (LONG d = -1; d <= 1; ++d) cg_vec[at++] = CgFactor(J, K2, J + 1, K2 + d);
        }
    }
    QorTrace("CgMakeFile", FALSE);
    return TRUE;
}
