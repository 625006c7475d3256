// Real and complex solution of the rotor Hamiltonian, energy derivatives.
#include "qor/solve.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "qor/band_eigen.h"
#include "qor/hamiltonian.h"
#include "qor/pool.h"
#include "qor/printers.h"
#include "qor/qor_io.h"
#include "qor/wang.h"

size_t HamVectorOffset(LONG J)
{
    return (size_t)J * (4 * (size_t)J * J - 1) / 3;
}

size_t HamSpeciesOffset(LONG J)
{
    size_t off = 0;
    for (LONG j = 0; j < J; ++j) off += (2 * (size_t)j + 1) * ((size_t)j / 2 + 1);
    return off;
}

namespace {

// The states whose latest solution went by symmetry species.
BOOL g_by_species[2] = {FALSE, FALSE};

size_t LevelCount(void)
{
    return (size_t)(Qor.J_Max + 1) * (Qor.J_Max + 1);
}

// One-state mode: the excited state is the ground state.
void CopyGroundToExcited(void)
{
    g_by_species[ST_EXC] = g_by_species[ST_GND];
    const BOOL species = g_by_species[ST_GND];
    size_t nl = LevelCount(), nv = species ? HamSpeciesOffset(Qor.J_Max + 1) : HamVectorOffset(Qor.J_Max + 1);
    std::memcpy(Qor.HamErg_Vector[ST_EXC], Qor.HamErg_Vector[ST_GND], nl * sizeof(double));
    std::memcpy(Qor.Ka_Vector[ST_EXC], Qor.Ka_Vector[ST_GND], nl * sizeof(short));
    std::memcpy(Qor.Kc_Vector[ST_EXC], Qor.Kc_Vector[ST_GND], nl * sizeof(short));
    std::memcpy(Qor.HamEigReal_Vector[ST_EXC], Qor.HamEigReal_Vector[ST_GND], nv * sizeof(double));
    if (!species && Qor.Imag_Stat && Qor.HamEigImag_Vector[ST_EXC] && Qor.HamEigImag_Vector[ST_GND])
        std::memcpy(Qor.HamEigImag_Vector[ST_EXC], Qor.HamEigImag_Vector[ST_GND], nv * sizeof(double));
    if (Qor.Dev_Stat == 1 && Qor.HamDev_Vector[ST_EXC] && Qor.HamDev_Vector[ST_GND])
        std::memcpy(Qor.HamDev_Vector[ST_EXC], Qor.HamDev_Vector[ST_GND],
                    nl * (size_t)Qor.St_NoDevs[ST_GND] * sizeof(double));
}

void LabelBlock(short s, LONG J)
{
    for (LONG n = 0; n <= 2 * J; ++n) {
        Qor.Ka_Vector[s][J * J + n] = (short)((n + 1) / 2);
        Qor.Kc_Vector[s][J * J + n] = (short)(J - n / 2);
    }
}

// Element (r, c) of the Hermitian block of order N stored as bands (lower
// storage, leading dimension QOR_BAND_LD); bi nullptr for a real block.
void BlockElement(const double *br, const double *bi, LONG r, LONG c, double *re, double *im)
{
    const LONG d = r >= c ? r - c : c - r, col = r >= c ? c : r;
    if (d > QOR_BAND) {
        *re = *im = 0.0;
        return;
    }
    *re = br[d + (size_t)col * QOR_BAND_LD];
    *im = bi ? (r >= c ? 1.0 : -1.0) * bi[d + (size_t)col * QOR_BAND_LD] : 0.0;
}

// The mirror symmetry of a block, U |K> = phi(K) |-K>: the rotation by pi
// about the y axis (phi = (-1)^K) keeps Jy and the products of Jx and Jz,
// the one about x (phi = 1) keeps Jx; the rigid rotor and its distortion
// keep both. Returns the sign phi(K) phi(K + 1) of the symmetry the block
// has (-1 or 1; the y rotation is tried first), or 0 when it has neither.
int MirrorSign(LONG J, int b, const double *br, const double *bi)
{
    const LONG N = 2 * J + 1;
    for (int step : {-1, 1}) {
        BOOL holds = TRUE;
        for (int d = 0; d <= b && holds; ++d) {
            const double f = (d & 1) ? step : 1.0; // phi(K) phi(K + d)
            for (LONG c = 0; c + d < N && holds; ++c) {
                // element (c + d, c) and its mirror (2J - c - d, 2J - c), stored at (d, 2J - c - d)
                const size_t at = d + (size_t)c * QOR_BAND_LD, mirror = d + (size_t)(N - 1 - c - d) * QOR_BAND_LD;
                if (br[mirror] != f * br[at]) holds = FALSE;
                if (bi && -bi[mirror] != f * bi[at]) holds = FALSE;
            }
        }
        if (holds) return step;
    }
    return 0;
}

// Solves the block of J through its two mirror classes: the functions
// (|K> + s phi(K) |-K>)/sqrt 2 for K > 0 (and |0> in the class s = +1) span
// invariant subspaces, each a band of half the order. The eigenvalues of both
// ascending into d, the unit vectors expanded to the |J K> basis into the
// columns of vr (vi), each with its largest component (the first of equal
// ones) real and positive. FALSE when the eigen-solver fails.
BOOL SolveMirrored(LONG J, int b, int step, const double *br, const double *bi, double *d, double *vr, double *vi,
                   QORHAMWORK *w)
{
    const LONG N = 2 * J + 1;
    const double root2 = std::sqrt(2.0), half = std::sqrt(0.5);
    LONG count[2];
    for (int cls = 0; cls < 2; ++cls) {
        const int sg = cls == 0 ? 1 : -1;
        const LONG K0 = cls == 0 ? 0 : 1, m = J - K0 + 1;
        count[cls] = m;
        if (m <= 0) continue;
        double *hr = w->half_re, *hi = w->half_im;
        for (LONG i = 0; i < m; ++i)
            for (int dd = 0; dd <= b; ++dd) {
                double re = 0.0, im = 0.0;
                if (i + dd < m) {
                    const LONG Ka = K0 + i + dd, Kb = K0 + i; // element (Ka, Kb), Ka >= Kb
                    double r1, i1;
                    BlockElement(br, bi, J + Ka, J + Kb, &r1, &i1);
                    if (Kb == 0) {
                        re = Ka == 0 ? r1 : root2 * r1;
                        im = Ka == 0 ? 0.0 : root2 * i1;
                    } else {
                        double r2, i2;
                        BlockElement(br, bi, J + Ka, J - Kb, &r2, &i2);
                        const double f = sg * ((Kb & 1) && step < 0 ? -1.0 : 1.0);
                        re = r1 + f * r2;
                        im = i1 + f * i2;
                    }
                }
                hr[dd + (size_t)i * QOR_BAND_LD] = re;
                hi[dd + (size_t)i * QOR_BAND_LD] = im;
            }
        double *cw = w->half_w + (cls == 0 ? 0 : J + 1);
        double *zr = w->half_vr + (size_t)cls * (J + 1) * (J + 1), *zi = w->half_vi + (size_t)cls * (J + 1) * (J + 1);
        if (!BandEigSolve(m, b, hr, bi ? hi : nullptr, QOR_BAND_LD, cw, zr, bi ? zi : nullptr, m, &w->eig))
            return FALSE;
    }
    LONG a[2] = {0, 0};
    for (LONG n = 0; n < N; ++n) {
        const double *w0 = w->half_w, *w1 = w->half_w + J + 1;
        const int cls = (a[1] >= count[1] || (a[0] < count[0] && w0[a[0]] <= w1[a[1]])) ? 0 : 1;
        const LONG col = a[cls]++, m = count[cls], K0 = cls;
        const int sg = cls == 0 ? 1 : -1;
        d[n] = cls == 0 ? w0[col] : w1[col];
        const double *zr = w->half_vr + (size_t)cls * (J + 1) * (J + 1) + (size_t)col * m;
        const double *zi = w->half_vi + (size_t)cls * (J + 1) * (J + 1) + (size_t)col * m;
        double *ur = vr + (size_t)n * N, *ui = vi ? vi + (size_t)n * N : nullptr;
        if (K0 == 0) {
            ur[J] = zr[0];
            if (ui) ui[J] = bi ? zi[0] : 0.0;
        } else {
            ur[J] = 0.0;
            if (ui) ui[J] = 0.0;
        }
        for (LONG i = (K0 == 0 ? 1 : 0); i < m; ++i) {
            const LONG K = K0 + i;
            const double f = sg * ((K & 1) && step < 0 ? -1.0 : 1.0) * half;
            ur[J + K] = zr[i] * half;
            ur[J - K] = zr[i] * f;
            if (ui) {
                const double x = bi ? zi[i] : 0.0;
                ui[J + K] = x * half;
                ui[J - K] = x * f;
            }
        }
        // the largest component (the first of equal ones) real and positive
        LONG at = 0;
        double best = -1.0;
        for (LONG k = 0; k < N; ++k) {
            const double v = ur[k] * ur[k] + (ui ? ui[k] * ui[k] : 0.0);
            if (v > best) {
                best = v;
                at = k;
            }
        }
        if (!ui) {
            if (ur[at] < 0.0)
                for (LONG k = 0; k < N; ++k) ur[k] = -ur[k];
        } else if (ui[at] != 0.0 || ur[at] < 0.0) {
            const double mod = std::sqrt(best), pr = ur[at] / mod, pi = -ui[at] / mod;
            for (LONG k = 0; k < N; ++k) {
                const double x = ur[k], y = ui[k];
                ur[k] = x * pr - y * pi;
                ui[k] = x * pi + y * pr;
            }
            ui[at] = 0.0;
        }
    }
    return TRUE;
}

// Everything one worker needs to solve the J blocks of a state.
struct SolveJob {
    short s;
    BOOL cplx;       // the complex path: Hermitian blocks, imaginary vector parts
    BOOL d2;         // the state keeps the D2 symmetry: blocks by species
    BOOL ascending;  // J in increasing order (one worker writing log lines)
    std::vector<char> failed;
};

// Solves the block of J of the state: energies, labels, eigenvectors and
// derivatives into the state's arrays at the block's offsets. FALSE when the
// eigen-solver fails.
BOOL SolveBlock(const SolveJob &job, LONG J, QORHAMWORK *w)
{
    const short s = job.s;
    const LONG N = 2 * J + 1;
    HamFillBand(s, J, job.cplx, w);
    if (Qor.Debug1_Stat == 1) {
        QorLog(job.cplx ? "\nHAM REAL MATRIX J = %ld\n" : "\nHAM MATRIX J = %ld\n", (long)J);
        HamLogBand(w->band_re, N, FALSE);
        if (job.cplx) {
            QorLog("HAM IMAG MATRIX J = %ld\n", (long)J);
            HamLogBand(w->band_im, N, TRUE);
        }
    }
    double *d = Qor.HamErg_Vector[s] + (size_t)J * J;
    double *vr = Qor.HamEigReal_Vector[s] + HamVectorOffset(J);
    double *vi = job.cplx ? Qor.HamEigImag_Vector[s] + HamVectorOffset(J) : nullptr;
    BOOL ok;
    BOOL imag = FALSE;
    if (job.d2) {
        // the species layout: Wang coefficients; the |J K> vectors only in
        // the worker's block, for the derivatives
        ok = WangSolveBlock(J, w, d, Qor.Ka_Vector[s] + J * J, Qor.Kc_Vector[s] + J * J,
                            Qor.HamEigReal_Vector[s] + HamSpeciesOffset(J));
        if (ok) HamBlockVectors(s, J, w->block, nullptr);
        vr = w->block;
        vi = nullptr;
    } else {
        int b = HamBandWidth(J, w, job.cplx);
        for (LONG i = 0; job.cplx && !imag && i < QOR_BAND_LD * N; ++i) imag = w->band_im[i] != 0.0;
        const double *bi = imag ? w->band_im : nullptr;
        const int step = J > 0 ? MirrorSign(J, b, w->band_re, bi) : 0;
        if (step != 0) ok = SolveMirrored(J, b, step, w->band_re, bi, d, vr, imag ? vi : nullptr, w);
        else ok = BandEigSolve(N, b, w->band_re, bi, QOR_BAND_LD, d, vr, imag ? vi : nullptr, N, &w->eig);
        LabelBlock(s, J);
    }
    // a block without imaginary elements has real eigenvectors
    if (!job.d2 && vi && !imag) std::memset(vi, 0, sizeof(double) * (size_t)N * N);
    for (LONG n = 0; ok && n < N; ++n)
        if (!std::isfinite(d[n])) ok = FALSE;
    if (!ok) return FALSE;
    if (Qor.Dev_Stat == 1) HamDevCalc(s, J, J * J, vr, vi, job.d2, w);
    return TRUE;
}

void SolveBlockJob(LONG index, int worker, void *ctx)
{
    SolveJob *job = (SolveJob *)ctx;
    // the largest blocks first, so that the workers finish together
    const LONG J = job->ascending ? index : Qor.J_Max - index;
    if (!SolveBlock(*job, J, &QorHamWork[worker])) job->failed[J] = 1;
}

} // namespace

BOOL HamLevelsBySpecies(short state)
{
    return g_by_species[state];
}

void HamBlockVectors(short s, LONG J, double *re, double *im)
{
    const LONG N = 2 * J + 1;
    const size_t nn = (size_t)N * N;
    if (g_by_species[s]) {
        const LONG M = J / 2 + 1;
        const double *wang = Qor.HamEigReal_Vector[s] + HamSpeciesOffset(J);
        for (LONG n = 0; n < N; ++n)
            WangExpand(J, Qor.Ka_Vector[s][J * J + n], Qor.Kc_Vector[s][J * J + n], wang + (size_t)n * M,
                       re + (size_t)n * N);
        if (im) std::memset(im, 0, sizeof(double) * nn);
        return;
    }
    std::memcpy(re, Qor.HamEigReal_Vector[s] + HamVectorOffset(J), sizeof(double) * nn);
    if (!im) return;
    if (Qor.HamEigImag_Vector[s]) std::memcpy(im, Qor.HamEigImag_Vector[s] + HamVectorOffset(J), sizeof(double) * nn);
    else std::memset(im, 0, sizeof(double) * nn);
}

BOOL DevBackRotation(double *dev, double R[3][3], double T[3][3])
{
    T[0][0] = dev[1];
    T[1][1] = dev[2];
    T[2][2] = dev[0];
    double TR[3][3], Tp[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += T[i][k] * R[k][j];
            TR[i][j] = sum;
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += R[k][i] * TR[k][j];
            Tp[i][j] = sum;
        }
    dev[1] = Tp[0][0];
    dev[2] = Tp[1][1];
    dev[0] = Tp[2][2];
    return TRUE;
}

void HamDevCalc(short s, LONG J, LONG L0, const double *vr, const double *vi, BOOL d2_levels,
                const QORHAMWORK *work)
{
    const LONG N = 2 * J + 1;
    const double jj = (double)J * (J + 1);
    const QORHAMWORK &w = *work;
    const short ndev = Qor.St_NoDevs[s];
    const BOOL ared = HamAReduction(s);
    const BOOL xy = Qor.TP_Stat[s][QOR_PXPY] == 1, xz = Qor.TP_Stat[s][QOR_PXPZ] == 1,
               yz = Qor.TP_Stat[s][QOR_PYPZ] == 1;
    const BOOL odd_moments = HamTermOn(s, QOR_PZ) || HamTermOn(s, QOR_PZ3) || HamTermOn(s, QOR_PZ5);
    const BOOL px2pz = HamTermOn(s, QOR_PX2PZ) || HamTermOn(s, QOR_PY2PZ);

    for (LONG n = 0; n < N; ++n) {
        const double *cr = vr + (size_t)n * N;
        const double *ci = vi ? vi + (size_t)n * N : nullptr;
        // S_re(d, w) = sum Re(conj(v_k) v_k+d) w[k]; S_im likewise with Im
        auto sre = [&](int d, const double *wv) {
            double sum = 0.0;
            if (ci) {
                for (LONG k = 0; k + d < N; ++k) sum += (cr[k] * cr[k + d] + ci[k] * ci[k + d]) * wv[k];
            } else {
                for (LONG k = 0; k + d < N; ++k) sum += cr[k] * cr[k + d] * wv[k];
            }
            return sum;
        };
        auto sim = [&](int d, const double *wv) {
            if (!ci) return 0.0;
            double sum = 0.0;
            for (LONG k = 0; k + d < N; ++k) sum += (cr[k] * ci[k + d] - ci[k] * cr[k + d]) * wv[k];
            return sum;
        };
        // a level of a D2 symmetric state lies on one parity of K: its sums
        // (over K and K + 2, K + 4) skip the other
        LONG k0 = 0, step = 1;
        if (d2_levels) {
            while (k0 < N && cr[k0] == 0.0) ++k0;
            k0 &= 1;
            step = 2;
        }
        double pz1 = 0, pz2 = 0, pz3 = 0, pz4 = 0, pz5 = 0, d2 = 0, d4 = 0, pxdiag = 0, X = 0;
        for (LONG k = k0; k < N; k += step) {
            const double K = (double)(k - J), K2 = K * K;
            const double p = cr[k] * cr[k] + (ci ? ci[k] * ci[k] : 0.0);
            pz2 += K2 * p;
            pz4 += K2 * K2 * p;
            if (odd_moments) {
                pz1 += K * p;
                pz3 += K * K2 * p;
                pz5 += K * K2 * K2 * p;
            }
            if (px2pz) pxdiag += p * w.pxy2pzd_vec[k];
        }
        // Px^2 - Py^2 (dK = 2) and the A-reduced dK, dJ sums
        for (LONG k = k0; k + 2 < N; k += step) {
            const double K = (double)(k - J);
            const double z = (cr[k] * cr[k + 2] + (ci ? ci[k] * ci[k + 2] : 0.0)) * w.pp2pm2_vec[k];
            X += z;
            if (ared) d4 += ((K + 2) * (K + 2) + K * K) * z;
        }
        if (ared) {
            d4 *= 2.0;
        } else if (HamTermOn(s, QOR_dK)) {
            for (LONG k = k0; k + 4 < N; k += step)
                d4 += (cr[k] * cr[k + 4] + (ci ? ci[k] * ci[k + 4] : 0.0)) * w.dk4_vec[k];
        }
        d2 = 2.0 * X; // sum c_k c_k+2 sqrt(f(K) f(K+1))

        double *row = Qor.HamDev_Vector[s] + (size_t)(L0 + n) * ndev;
        int slot = 0;
        row[slot++] = pz2;
        row[slot++] = 0.5 * (jj - pz2) + X;
        row[slot++] = 0.5 * (jj - pz2) - X;
        for (int k = QOR_PX; k <= QOR_PZ5 && slot < ndev; ++k) {
            if (!HamTermOn(s, k)) continue;
            double v = 0.0;
            switch (k) {
            case QOR_PX: v = 2.0 * sre(1, w.pxpy_vec); break;
            case QOR_PY: v = -2.0 * sim(1, w.pxpy_vec); break;
            case QOR_PZ: v = pz1; break;
            case QOR_PXPY: v = -2.0 * sim(2, w.pp2pm2_vec); break;
            case QOR_PXPZ: v = 2.0 * sre(1, w.pxypz_vec); break;
            case QOR_PYPZ: v = -2.0 * sim(1, w.pxypz_vec); break;
            case QOR_DK: v = -pz4; break;
            case QOR_DJK: v = -jj * pz2; break;
            case QOR_DJ: v = -jj * jj; break;
            case QOR_dK: v = ared ? -d4 : 2.0 * d4; break;
            case QOR_dJ: v = ared ? -2.0 * jj * d2 : 2.0 * jj * d2; break;
            case QOR_PZ3: v = pz3; break;
            case QOR_PX3: v = 2.0 * (sre(1, w.pxy31_vec) + sre(3, w.pxy32_vec)); break;
            case QOR_PY3: v = -2.0 * (sim(1, w.pxy31_vec) - sim(3, w.pxy32_vec)); break;
            case QOR_PZ2PX: v = 2.0 * sre(1, w.pz2pxy_vec); break;
            case QOR_PZ2PY: v = -2.0 * sim(1, w.pz2pxy_vec); break;
            case QOR_PX2PZ: v = pxdiag + 2.0 * sre(2, w.pxy2pzo_vec); break;
            case QOR_PY2PZ: v = pxdiag - 2.0 * sre(2, w.pxy2pzo_vec); break;
            case QOR_PZ5: v = pz5; break;
            }
            row[slot++] = v;
        }
        if (xy || xz || yz) {
            double T[3][3] = {};
            if (xy) T[0][1] = T[1][0] = -sim(2, w.pp2pm2_vec);
            if (xz) T[0][2] = T[2][0] = sre(1, w.pxypz_vec);
            if (yz) T[1][2] = T[2][1] = -sim(1, w.pxypz_vec);
            DevBackRotation(row, Qor.HamRot_Matrix[s], T);
        }
        if (Qor.Debug1_Stat == 1 && QorLogOpen()) {
            double check = 0.0;
            int sl = 0;
            for (int k = 0; k <= QOR_PZ5 && sl < ndev; ++k) {
                if (k > QOR_C && !HamTermOn(s, k)) continue;
                double c = k <= QOR_C ? Qor.TP_Prm[s][k] : Qor.RC_Prm[s][k];
                check += c * row[sl++];
            }
            QorLog("\nJ> %ld R> %ld PZ**2> %lf   PX**2> %lf   PY**2> %lf   \n", (long)J, (long)n, row[0], row[1],
                   row[2]);
            QorLog("HAM ERG = %lf DER ERG = %lf\n", Qor.HamErg_Vector[s][L0 + n], check);
            QorLog("DEV_CT[ %ld ] = %ld\n", (long)s, (long)((L0 + n) * ndev));
        }
    }
}

// Common start of a state's solution: in a one-state run the excited state
// copies the ground state (1, done); otherwise the work arrays are made with
// `init` and the kappa and inertial defect set (0, go on); -1 when `init` fails.
static int HamSolnStart(short s, const char *name, BOOL (*init)(short))
{
    QorTrace(name, TRUE);
    if (s == ST_EXC && Qor.OneState_Stat == 1) {
        CopyGroundToExcited();
        QorTrace(name, FALSE);
        return 1;
    }
    if (!init(s)) {
        HamWorkFree();
        return -1;
    }
    HamKappaDefect(s);
    return 0;
}

// Solution of all J blocks of state s on the worker threads; the blocks'
// failures are reported and the printers run afterwards, in J order.
static BOOL HamSoln(short s, BOOL cplx)
{
    const char *name = cplx ? "IHamSoln" : "RHamSoln";
    int start = HamSolnStart(s, name, cplx ? IHamInit : RHamInit);
    if (start != 0) return start > 0 ? TRUE : FALSE;
    SolveJob job;
    job.s = s;
    job.cplx = cplx;
    job.d2 = HamD2Symmetric(s);
    g_by_species[s] = job.d2;
    job.ascending = Qor.Debug1_Stat == 1;
    job.failed.assign((size_t)Qor.J_Max + 1, 0);
    QorParallel(Qor.J_Max + 1, job.ascending ? 1 : QorHamWork_No, SolveBlockJob, &job);
    BOOL ok = TRUE;
    for (LONG J = 0; J <= Qor.J_Max && ok; ++J) {
        if (job.failed[J]) {
            QorBoth("%s STATE J=%ld - EIGENVALUE ITERATION DID NOT CONVERGE!\n", QorNarrow(Qor.St_TStr[s]).c_str(),
                    (long)J);
            ok = FALSE;
            break;
        }
        const short *ka = Qor.Ka_Vector[s] + J * J, *kc = Qor.Kc_Vector[s] + J * J;
        if (Qor.Prt_EigErg[0] <= J && J <= Qor.Prt_EigErg[1])
            PrntEigErg(J, ka, kc, Qor.HamErg_Vector[s] + (size_t)J * J);
        if (!cplx && Qor.Prt_EigVec[0] <= J && J <= Qor.Prt_EigVec[1]) {
            std::vector<double> v((size_t)(2 * J + 1) * (2 * J + 1));
            HamBlockVectors(s, J, v.data(), nullptr);
            PrntEigVec(J, ka, kc, v.data());
        }
    }
    HamWorkFree();
    if (ok) QorTrace(name, FALSE);
    return ok;
}

BOOL RHamSoln(short s)
{
    return HamSoln(s, FALSE);
}

BOOL IHamSoln(short s)
{
    return HamSoln(s, TRUE);
}
