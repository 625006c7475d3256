// Rotor levels by D2 symmetry species (see wang.h).
#include "qor/wang.h"

#include <cmath>
#include <cstring>

#include "qor/qor_io.h"

BOOL HamD2Symmetric(short s)
{
    static const int breaking[] = {QOR_PX,  QOR_PY,    QOR_PZ,    QOR_PXPY,  QOR_PXPZ,  QOR_PYPZ, QOR_PZ3,
                                   QOR_PX3, QOR_PY3,   QOR_PZ2PX, QOR_PZ2PY, QOR_PX2PZ, QOR_PY2PZ, QOR_PZ5};
    for (int k : breaking)
        if (Qor.RC_Stat[s][k] == 1) return FALSE;
    for (int k : {QOR_PXPY, QOR_PXPZ, QOR_PYPZ})
        if (Qor.TP_Stat[s][k] == 1) return FALSE;
    return TRUE;
}

namespace {

// Ka and Kc of the level with index tau = J + Ka - Kc in the energy order of
// the rigid rotor: (0, J), (1, J), (1, J-1), (2, J-1), ...
inline LONG TauKa(LONG tau)
{
    return (tau + 1) / 2;
}
inline LONG TauKc(LONG J, LONG tau)
{
    return J - tau / 2;
}

} // namespace

namespace {

// The Wang functions of a species: K = K0, K0 + 2, ... with the sign s of
// (|K> + s |-K>)/sqrt 2; Ka has the parity p of K, and Kc the parity of
// J + p + (s < 0).
struct Species {
    int p, sg;
    LONG K0;
};

Species SpeciesOf(LONG J, short ka, short kc)
{
    Species sp;
    sp.p = ka & 1;
    sp.sg = ((kc + J + sp.p) & 1) ? -1 : 1;
    sp.K0 = sp.p == 1 ? 1 : (sp.sg > 0 ? 0 : 2);
    return sp;
}

} // namespace

void WangExpand(LONG J, short ka, short kc, const double *wang, double *vec)
{
    const LONG N = 2 * J + 1;
    const Species sp = SpeciesOf(J, ka, kc);
    const double root_half = std::sqrt(0.5);
    std::memset(vec, 0, sizeof(double) * N);
    for (LONG i = 0, K = sp.K0; K <= J; ++i, K += 2) {
        if (K == 0) {
            vec[J] = wang[i];
        } else {
            vec[J + K] = wang[i] * root_half;
            vec[J - K] = sp.sg * wang[i] * root_half;
        }
    }
}

BOOL WangSolveBlock(LONG J, QORHAMWORK *w, double *erg, short *ka, short *kc, double *vec)
{
    const LONG N = 2 * J + 1, M = J / 2 + 1;
    const double *hb = w->band_re;
    // element <K1|H|K2> of the full block (real, symmetric)
    auto H = [&](LONG K1, LONG K2) {
        LONG k1 = K1 + J, k2 = K2 + J;
        if (k1 < k2) {
            LONG t = k1;
            k1 = k2;
            k2 = t;
        }
        LONG d = k1 - k2;
        return d <= QOR_BAND ? hb[d + (size_t)k2 * QOR_BAND_LD] : 0.0;
    };
    double *wb = w->wang_band, *y = w->wang_vec, *column = w->column;
    double *energy = w->vals;
    for (int p = 0; p < 2; ++p)
        for (int sg = 1; sg >= -1; sg -= 2) {
            // Wang functions of the species: K = K0, K0 + 2, ... <= J
            const LONG K0 = p == 1 ? 1 : (sg > 0 ? 0 : 2);
            if (K0 > J) continue;
            const LONG m = (J - K0) / 2 + 1;
            BOOL d1 = FALSE, d2 = FALSE;
            for (LONG i = 0; i < m; ++i) {
                const LONG K = K0 + 2 * i;
                for (int d = 0; d <= 2; ++d) {
                    double v = 0.0;
                    if (i + d < m) {
                        const LONG K2 = K + 2 * d;
                        if (K == 0) v = K2 == 0 ? H(0, 0) : std::sqrt(2.0) * H(K2, 0);
                        else v = H(K2, K) + sg * H(K2, -K);
                    }
                    wb[d + 3 * i] = v;
                    if (v != 0.0 && d == 1) d1 = TRUE;
                    if (v != 0.0 && d == 2) d2 = TRUE;
                }
            }
            const int bw = d2 ? 2 : (d1 ? 1 : 0);
            double *ev = column; // eigenvalues of the species block
            if (!BandEigSolve(m, bw, wb, nullptr, 3, ev, y, nullptr, m, &w->eig)) return FALSE;
            // the species' labels, ascending in tau, go to its levels in energy order
            const int kc_par = (int)((J + p + (sg < 0 ? 1 : 0)) & 1);
            LONG b = 0;
            for (LONG tau = 0; tau < N; ++tau) {
                if ((TauKa(tau) & 1) != p || (TauKc(J, tau) & 1) != kc_par) continue;
                if (b >= m) return FALSE;
                energy[tau] = ev[b];
                double *v = vec + (size_t)tau * M;
                for (LONG i = 0; i < M; ++i) v[i] = i < m ? y[i + (size_t)b * m] : 0.0;
                ++b;
            }
            if (b != m) return FALSE;
        }

    // energy order; levels that agree to rounding keep their tau order
    double big = 0.0;
    for (LONG t = 0; t < N; ++t) big = std::fmax(big, std::fabs(energy[t]));
    const double tol = 1e-12 * big;
    LONG *order = w->order;
    for (LONG t = 0; t < N; ++t) {
        LONG j = t - 1;
        while (j >= 0 && energy[order[j]] > energy[t] + tol) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = t;
    }
    // columns into energy order, one cycle of the permutation at a time
    for (LONG n = 0; n < N; ++n) {
        const LONG tau = order[n];
        erg[n] = energy[tau];
        ka[n] = (short)TauKa(tau);
        kc[n] = (short)TauKc(J, tau);
    }
    for (LONG start = 0; start < N; ++start) {
        if (order[start] < 0 || order[start] == start) continue;
        // column n must receive the column at order[n]
        std::memcpy(column, vec + (size_t)start * M, sizeof(double) * M);
        LONG n = start;
        for (;;) {
            const LONG from = order[n];
            order[n] = -1;
            if (from == start) {
                std::memcpy(vec + (size_t)n * M, column, sizeof(double) * M);
                break;
            }
            std::memcpy(vec + (size_t)n * M, vec + (size_t)from * M, sizeof(double) * M);
            n = from;
        }
    }
    return TRUE;
}
