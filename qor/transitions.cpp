// Transitions, intensities, assignment matching and the transition arrays.
#include "qor/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qor/frames.h"
#include "qor/hamiltonian.h"
#include "qor/pool.h"
#include "qor/qor_io.h"
#include "qor/solve.h"

LONG *QorAsnLn_Asn = nullptr;
LONG QorAsnLn_Matched = 0;
double *QorAsnUnc_Vector = nullptr;

LONGLONG TrsKey(LONG j2, LONG tau2, LONG j1, LONG tau1)
{
    return ((LONGLONG)j2 << 48) + ((LONGLONG)j1 << 32) + ((LONGLONG)tau2 << 16) + (LONGLONG)tau1;
}

static size_t DevsPerLine(void)
{
    return (size_t)Qor.St_NoDevs[ST_GND] + Qor.St_NoDevs[ST_EXC];
}

BOOL TrsOut(short mode)
{
    QorTrace("TrsOut", TRUE);
    if (mode == 1) Qor.Trs_MaxLvls += 10000;
    const size_t C = (size_t)Qor.Trs_MaxLvls;
    auto size = [&](auto **p, size_t n) { return mode == 0 ? QorCalloc(p, n) : QorReAlloc(p, n); };
    if (!size(&Qor.FI_Sim_Erg, C)) {
        QorConsole("TrsOut()/Qor.FI_Sim_Erg - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (!size(&Qor.FI_Sim_Itn, C)) {
        QorConsole("TrsOut()/Qor.FI_Sim_Itn - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (!size(&Qor.FI_ABC_RealAmp, 3 * C)) {
        QorConsole("TrsOut()/Qor.FI_ABC_RealAmp - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (Qor.Imag_Stat == 1 && !size(&Qor.FI_ABC_ImagAmp, 3 * C)) {
        QorConsole("TrsOut()/Qor.FI_ABC_ImagAmp - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (!size(&Qor.FI_BT_Lbl, C)) {
        QorConsole("TrsOut()/Qor.FI_BT_Lbl - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (!size(&Qor.FI_AsnLn_Idx, C) || !size(&QorAsnLn_Asn, C)) {
        QorConsole("TrsOut()/Qor.FI_AsnLn_Idx - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (!size(&Qor.FI_Jkk_Lbl, 6 * C)) {
        QorConsole("TrsOut()/Qor.FI_JKK_Lbl - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (!size(&Qor.FI_Erg_Idx[ST_GND], C)) {
        QorConsole("TrsOut()/Qor.FI_Erg_Idx[ ST_GND ] - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    // the upper-level index is kept in every run: a two-set fit computes its
    // second set as one-state lines within a two-state run
    if (!size(&Qor.FI_Erg_Idx[ST_EXC], C)) {
        QorConsole("TrsOut()/Qor.FI_Erg_Idx[ ST_EXC ] - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (Qor.Dev_Stat == 1) {
        if (Qor.Debug2_Stat == 1 && mode == 0) QorLog("SIM DEV NO=%ld\n", (long)(DevsPerLine() * C));
        if (!size(&Qor.FI_Sim_Dev, DevsPerLine() * C)) {
            QorConsole("TrsOut()/Qor.FI_Sim_Dev - CORE ALLOCATION ERROR!\n");
            return FALSE;
        }
    }
    QorTrace("TrsOut", FALSE);
    return TRUE;
}

void TrsFree(void)
{
    QorFree(&Qor.FI_Sim_Erg);
    QorFree(&Qor.FI_Sim_Itn);
    QorFree(&Qor.FI_ABC_RealAmp);
    QorFree(&Qor.FI_ABC_ImagAmp);
    QorFree(&Qor.FI_BT_Lbl);
    QorFree(&Qor.FI_AsnLn_Idx);
    QorFree(&QorAsnLn_Asn);
    QorFree(&Qor.FI_Jkk_Lbl);
    QorFree(&Qor.FI_Erg_Idx[ST_GND]);
    QorFree(&Qor.FI_Erg_Idx[ST_EXC]);
    QorFree(&Qor.FI_Sim_Dev);
}

namespace {

// Direction-cosine factors of the pairs of one J'' unpacked from cg_vec: P
// (J' = J''-1), Q and R blocks; a: phi(K'' = K', K'), b: the pair
// [phi(K'' = K'-1, K'), phi(K'' = K'+1, K')] per K' (P, R) or the pair
// [phi(K'' = K, K' = K+1), phi(K'' = K+1, K' = K)] per K (Q). The b and c
// factors are equal. Each worker has its own.
struct BranchCg {
    std::vector<double> ap, bp, aq, bq, ar, br;
};

// Unpacks the P, Q and R blocks of J'' from cg_vec.
void UnpackCg(LONG J, BranchCg &v)
{
    size_t at = CgOffset(J);
    if (J >= 1) {
        LONG J1 = J - 1;
        for (LONG i = 0; i < 2 * J1 + 1; ++i) {
            v.bp[2 * i] = cg_vec[at++];
            v.ap[i] = cg_vec[at++];
            v.bp[2 * i + 1] = cg_vec[at++];
        }
        for (LONG i = 0; i < 2 * J; ++i) {
            v.aq[i] = cg_vec[at++];
            v.bq[2 * i] = cg_vec[at++];
            v.bq[2 * i + 1] = cg_vec[at++];
        }
        v.aq[2 * J] = cg_vec[at++];
    }
    if (J < Qor.J_Max) {
        for (LONG i = 0; i < 2 * J + 1; ++i) {
            v.br[2 * i] = cg_vec[at++];
            v.ar[i] = cg_vec[at++];
            v.br[2 * i + 1] = cg_vec[at++];
        }
    }
    if (Qor.Debug2_Stat == 1 && J > 0) QorLog("CG LAST=%ld\n", (long)at - 1);
}

// Direction-cosine factors of one pair (J'', J') indexed by K'' and K'.
struct PairCg {
    const BranchCg *v;
    LONG J2, J1;
    int kind; // 0 P, 1 Q, 2 R
    // phi(K'' = K, K' = K)
    double diag(LONG K) const
    {
        switch (kind) {
        case 0: return v->ap[K + J1];
        case 1: return v->aq[K + J2];
        default: return v->ar[K + J2];
        }
    }
    // phi(K'' = K1 + 1, K' = K1)
    double up(LONG K1) const
    {
        switch (kind) {
        case 0: return v->bp[2 * (K1 + J1) + 1];
        case 1: return v->bq[2 * (K1 + J2) + 1];
        default: return v->br[2 * (K1 + 1 + J2)];
        }
    }
    // phi(K'' = K1 - 1, K' = K1)
    double down(LONG K1) const
    {
        switch (kind) {
        case 0: return v->bp[2 * (K1 + J1)];
        case 1: return v->bq[2 * (K1 - 1 + J2)];
        default: return v->br[2 * (K1 - 1 + J2) + 1];
        }
    }
};

struct Amp {
    double ar, ai, br, bi, sr, si; // a, b and S (c = i S)
};

// a, b, S amplitudes of one level pair; gi/ei may be nullptr (real path).
// kg, ke: the parity of K on which the lower and the upper vector lie, or -1
// when they may lie on both; the sums then skip the components that are 0.
Amp Amplitudes(const PairCg &cg, const double *gr, const double *gi, const double *er, const double *ei,
               BOOL want_a, BOOL want_bc, int kg, int ke)
{
    Amp out = {};
    const LONG J2 = cg.J2, J1 = cg.J1;
    // z(K'', K') = g_K'' conj(e_K')
    auto z = [&](LONG K2, LONG K1, double &re, double &im) {
        double g_r = gr[K2 + J2], e_r = er[K1 + J1];
        if (gi) {
            double g_i = gi[K2 + J2], e_i = ei[K1 + J1];
            re = g_r * e_r + g_i * e_i;
            im = g_i * e_r - g_r * e_i;
        } else {
            re = g_r * e_r;
            im = 0.0;
        }
    };
    const BOOL parities = kg >= 0 && ke >= 0;
    // the first K of parity p at or above K0
    auto first = [](LONG K0, int p) { return ((K0 & 1) == p) ? K0 : K0 + 1; };
    if (want_a && (!parities || kg == ke)) {
        LONG kmax = J2 < J1 ? J2 : J1;
        const LONG step = parities ? 2 : 1;
        for (LONG K = parities ? first(-kmax, ke) : -kmax; K <= kmax; K += step) {
            double re, im, phi = cg.diag(K);
            z(K, K, re, im);
            out.ar += re * phi;
            out.ai += im * phi;
        }
    }
    if (want_bc && (!parities || kg != ke)) {
        const LONG step = parities ? 2 : 1;
        for (LONG K1 = parities ? first(-J1, ke) : -J1; K1 <= J1; K1 += step) {
            if (K1 + 1 <= J2) {
                double re, im, phi = cg.up(K1);
                z(K1 + 1, K1, re, im);
                out.br += re * phi;
                out.bi += im * phi;
                out.sr += re * phi;
                out.si += im * phi;
            }
            if (K1 - 1 >= -J2) {
                double re, im, phi = cg.down(K1);
                z(K1 - 1, K1, re, im);
                out.br -= re * phi;
                out.bi -= im * phi;
                out.sr += re * phi;
                out.si += im * phi;
            }
        }
    }
    return out;
}

// Level index n (within the block of J of state s) of each tau = J + Ka - Kc.
void LevelsByTau(short s, LONG J, LONG *level_of_tau)
{
    const LONG N = 2 * J + 1;
    for (LONG n = 0; n < N; ++n) level_of_tau[n] = n;
    for (LONG n = 0; n < N; ++n) {
        LONG tau = J + Qor.Ka_Vector[s][J * J + n] - Qor.Kc_Vector[s][J * J + n];
        if (tau >= 0 && tau < N) level_of_tau[tau] = n;
    }
}

// One stored line of a J'' before it goes to the transition arrays.
struct Line {
    double nu;
    float itn, ra[3], ia[3];
    char bt;
    short q[6];
    LONG L2, L1;
    LONG asn; // the assignment it matched, or -1
};

// The settings of one calculation shared by the workers.
struct TrsJob {
    BOOL cplx, one;
    BOOL species[2];                          // levels by symmetry species (one parity of K each)
    short up;                                 // the upper level's state
    LONG D;
    double ori;
    BOOL ta, tb, tc;
    double pa, pb, pc, prj_sum, kT1, kT2;
    BOOL spin;
    double spin_max;
    LONG p_begin, p_end;                      // the assignments of this calculation
    std::vector<std::vector<Line>> lines;     // per J''
    std::vector<long> negative;               // per J'': lower levels of negative energy met
    std::vector<BranchCg> cg;                 // per worker
    std::vector<std::vector<LONG>> gnd_of_tau, up_of_tau; // per worker
    // per worker: |J K> vectors of a lower and an upper block of a state
    // stored by species, and zeros for their imaginary parts
    std::vector<std::vector<double>> lower_block, upper_block;
    std::vector<double> zeros;
    BOOL ascending;                           // J'' in increasing order (one worker writing log lines)
};

// The assignment of key k among the assignments of the calculation, or -1
// (the first of equal keys).
LONG FindAssignment(const TrsJob &job, LONGLONG k)
{
    const LONGLONG *first = Qor.AsnQN_Vector + job.p_begin, *last = Qor.AsnQN_Vector + job.p_end;
    const LONGLONG *at = std::lower_bound(first, last, k);
    return (at != last && *at == k) ? (LONG)(at - Qor.AsnQN_Vector) : -1;
}

// The |J K> eigenvectors of the block of J of state s (by columns): from the
// state's store, or expanded into `buffer` from the species layout; imaginary
// parts (complex path) from the store or zeros.
void BlockOf(const TrsJob &job, short s, LONG J, std::vector<double> &buffer, const double **re, const double **im)
{
    if (job.species[s]) {
        HamBlockVectors(s, J, buffer.data(), nullptr);
        *re = buffer.data();
        *im = job.cplx ? job.zeros.data() : nullptr;
    } else {
        *re = Qor.HamEigReal_Vector[s] + HamVectorOffset(J);
        *im = job.cplx ? Qor.HamEigImag_Vector[s] + HamVectorOffset(J) : nullptr;
    }
}

// The lines of one lower J'': every pair with the excited levels of J' =
// J''-1, J'', J''+1 inside the Ka window, in the order of the keys.
void LinesOfJ(TrsJob &job, LONG J2, int worker)
{
    BranchCg &branches = job.cg[worker];
    LONG *gnd_of_tau = job.gnd_of_tau[worker].data(), *up_of_tau = job.up_of_tau[worker].data();
    std::vector<Line> &out = job.lines[J2];
    long &negative = job.negative[J2];
    const short up = job.up;
    const LONG D = job.D;
    if (Qor.Debug2_Stat == 1 && J2 == 0) QorLog("J=0 - BEFORE CG\n");
    UnpackCg(J2, branches);
    if (Qor.Debug2_Stat == 1 && J2 == 0) QorLog("J=0 - AFTER CG\n");
    const LONG N2 = 2 * J2 + 1;
    LevelsByTau(ST_GND, J2, gnd_of_tau);
    const double *gvr, *gvi;
    BlockOf(job, ST_GND, J2, job.lower_block[worker], &gvr, &gvi);
    LONG j1_lo = J2 == 0 ? 1 : J2 - 1, j1_hi = J2 + 1 < Qor.J_Max ? J2 + 1 : Qor.J_Max;
    for (LONG J1 = j1_lo; J1 <= j1_hi; ++J1) {
        PairCg cg = {&branches, J2, J1, J1 < J2 ? 0 : (J1 == J2 ? 1 : 2)};
        const LONG N1 = 2 * J1 + 1;
        const double *evr, *evi;
        BlockOf(job, up, J1, job.upper_block[worker], &evr, &evi);
        LevelsByTau(up, J1, up_of_tau);
        // levels in the order of tau = J + Ka - Kc (their energy order unless
        // two levels agree to rounding), so that the keys ascend
        for (LONG tau2 = 0; tau2 < N2; ++tau2) {
            const LONG n2 = gnd_of_tau[tau2];
            const LONG L2 = J2 * J2 + n2;
            const short ka2 = Qor.Ka_Vector[ST_GND][L2], kc2 = Qor.Kc_Vector[ST_GND][L2];
            const double e2 = Qor.HamErg_Vector[ST_GND][L2];
            // Boltzmann weight of the lower level (two-state calculation)
            double w2 = 1.0;
            if (Qor.RTemp[0] > 0.0 && !job.one && e2 >= 0.0) {
                w2 = std::exp(-e2 / job.kT1);
                if (Qor.RTemp[1] > 0.0) w2 += Qor.RTemp_Wt * std::exp(-e2 / job.kT2);
            }
            LONG lo = 2 * (ka2 - D) - 1;
            LONG tau1_beg = lo > 0 ? lo : 0;
            LONG tau1_end = lo + 4 * D + 2 < N1 ? lo + 4 * D + 2 : N1;
            for (LONG tau1 = tau1_beg; tau1 < tau1_end; ++tau1) {
                const LONG n1 = up_of_tau[tau1];
                const LONG L1 = J1 * J1 + n1;
                const short ka1 = Qor.Ka_Vector[up][L1], kc1 = Qor.Kc_Vector[up][L1];
                if (Qor.Parity_Stat == 1 && (((ka2 + ka1 + Qor.Ka_Parity) & 1) || ((kc2 + kc1 + Qor.Kc_Parity) & 1)))
                    continue;
                const LONG asn = job.p_begin < job.p_end ? FindAssignment(job, TrsKey(J2, tau2, J1, tau1)) : -1;
                const BOOL hit = asn >= 0;

                // Boltzmann weight
                const double e1 = Qor.HamErg_Vector[up][L1];
                double w = 1.0;
                if (Qor.RTemp[0] > 0.0) {
                    if (e2 < 0.0) {
                        w = 0.0;
                        ++negative;
                    } else if (!job.one) {
                        w = w2;
                    } else if (e1 < 0.0) {
                        w = 0.0;
                    } else {
                        const double de = e1 - e2, kT1 = job.kT1, kT2 = job.kT2;
                        if (Qor.RTemp[1] > 0.0)
                            w = ((1.0 - std::exp(-de / kT2)) * std::exp(-e2 / kT2) * Qor.RTemp_Wt +
                                 (1.0 - std::exp(-de / kT1)) * std::exp(-e2 / kT1)) * de * 0.0001;
                        else
                            w = (1.0 - std::exp(-de / kT1)) * std::exp(-e2 / kT1) * de * 0.0001;
                    }
                }

                // A line whose weight cannot lift it over the cut is not
                // stored: no amplitude can exceed the line-strength sum 2J''+1
                // of its axis, so its amplitudes are not computed.
                if (!hit && Qor.RTemp[0] > 0.0) {
                    double bound = job.prj_sum * job.prj_sum * (2.0 * J2 + 1.0) * w * job.spin_max;
                    if (2.0 * bound <= Qor.Itn_Cut) continue;
                }
                // amplitudes and intensities
                Amp a = Amplitudes(cg, gvr + (size_t)n2 * N2, gvi ? gvi + (size_t)n2 * N2 : nullptr,
                                   evr + (size_t)n1 * N1, evi ? evi + (size_t)n1 * N1 : nullptr, job.ta,
                                   job.tb || job.tc, job.species[ST_GND] ? ka2 & 1 : -1,
                                   job.species[up] ? ka1 & 1 : -1);
                if (!job.ta) a.ar = a.ai = 0.0;
                if (!job.tb) a.br = a.bi = 0.0;
                if (!job.tc) a.sr = a.si = 0.0;
                const double pa = job.pa, pb = job.pb, pc = job.pc;
                double Ia = pa * pa * (a.ar * a.ar + a.ai * a.ai);
                double Ib = pb * pb * (a.br * a.br + a.bi * a.bi);
                double Ic = pc * pc * (a.sr * a.sr + a.si * a.si);
                // c = i S: real part -Im S, imaginary part Re S
                double tr = pa * a.ar + pb * a.br - pc * a.si;
                double ti = pa * a.ai + pb * a.bi + pc * a.sr;
                double I = tr * tr + ti * ti;
                double sw = std::sqrt(w);
                Line l;
                if (job.cplx) {
                    l.ra[0] = (float)(a.ar * sw);
                    l.ra[1] = (float)(a.br * sw);
                    l.ra[2] = (float)(-a.si * sw);
                    l.ia[0] = (float)(a.ai * sw);
                    l.ia[1] = (float)(a.bi * sw);
                    l.ia[2] = (float)(a.sr * sw);
                } else {
                    l.ra[0] = (float)(a.ar * sw);
                    l.ra[1] = (float)(a.br * sw);
                    l.ra[2] = (float)(a.sr * sw);
                    l.ia[0] = l.ia[1] = l.ia[2] = 0.0f;
                }
                if (job.spin) {
                    int cls = (ka2 & 1) ? ((kc2 & 1) ? 2 : 3) : ((kc2 & 1) ? 1 : 0);
                    double ws = (double)Qor.NSpin_Wt[cls];
                    I *= ws;
                    float rs = (float)std::sqrt(ws > 0.0 ? ws : 0.0);
                    for (int i = 0; i < 3; ++i) {
                        l.ra[i] *= rs;
                        l.ia[i] *= rs;
                    }
                }
                I *= w;

                if (!(I > Qor.Itn_Cut || (Qor.RTemp[0] <= 0.0 && I != 0.0) || hit)) continue;
                l.nu = job.ori + e1 - e2;
                // a line of negative frequency in a one-state calculation is
                // dropped (an assignment it matched is left without a line)
                if (job.one && l.nu < 0.0) continue;
                l.itn = (float)I;
                l.bt = (Ia > Ib && Ia > Ic) ? 'A' : ((Ib > Ia && Ib > Ic) ? 'B' : 'C');
                l.q[0] = (short)J1;
                l.q[1] = ka1;
                l.q[2] = kc1;
                l.q[3] = (short)J2;
                l.q[4] = ka2;
                l.q[5] = kc2;
                l.L2 = L2;
                l.L1 = L1;
                l.asn = asn;
                out.push_back(l);
            }
        }
    }
}

void LinesJob(LONG index, int worker, void *ctx)
{
    TrsJob *job = (TrsJob *)ctx;
    // the largest J'' first, so that the workers finish together
    LinesOfJ(*job, job->ascending ? index : Qor.J_Max - index, worker);
}

BOOL TrsCalc(BOOL cplx)
{
    const char *who = cplx ? "ITrsCalc" : "RTrsCalc";
    QorTrace(who, TRUE);
    QorTransMoment();
    TrsJob job;
    job.cplx = cplx;
    job.one = Qor.OneState_Stat == 1;
    job.species[ST_GND] = HamLevelsBySpecies(ST_GND);
    job.species[ST_EXC] = HamLevelsBySpecies(ST_EXC);
    job.up = job.one ? ST_GND : ST_EXC;
    job.D = Qor.DK_Order;
    job.ori = Qor.RC_Prm[ST_EXC][QOR_ORI];
    job.ta = Qor.A_Type;
    job.tb = Qor.B_Type;
    job.tc = Qor.C_Type;
    job.pa = Qor.A_Prj;
    job.pb = Qor.B_Prj;
    job.pc = Qor.C_Prj;
    job.spin = FALSE;
    job.spin_max = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (Qor.NSpin_Wt[i] != 1) job.spin = TRUE;
        if (Qor.NSpin_Wt[i] > job.spin_max) job.spin_max = Qor.NSpin_Wt[i];
    }
    job.prj_sum = (job.ta ? std::fabs(job.pa) : 0.0) + (job.tb ? std::fabs(job.pb) : 0.0) +
                  (job.tc ? std::fabs(job.pc) : 0.0);
    job.kT1 = Qor.RTemp[0] * Qor.T2Erg_Factor;
    job.kT2 = Qor.RTemp[1] * Qor.T2Erg_Factor;
    // assignment range of this calculation: the first set in a two-state
    // calculation, the second set in the one-state calculation of a two-set fit
    job.p_begin = 0;
    job.p_end = Qor.Asn_NoLvls;
    if (Qor.Dual_Fit == 1) {
        if (job.one) job.p_begin = Qor.Asn_Split;
        else job.p_end = Qor.Asn_Split;
    }
    const int workers = Qor.Debug2_Stat == 1 ? 1 : QorThreads();
    job.ascending = workers == 1;
    job.lines.resize((size_t)Qor.J_Max + 1);
    job.negative.assign((size_t)Qor.J_Max + 1, 0);
    job.cg.resize(workers);
    job.gnd_of_tau.resize(workers);
    job.up_of_tau.resize(workers);
    job.lower_block.resize(workers);
    job.upper_block.resize(workers);
    const size_t nmax = 2 * (size_t)Qor.J_Max + 3;
    for (int i = 0; i < workers; ++i) {
        BranchCg &v = job.cg[i];
        for (std::vector<double> *b : {&v.ap, &v.aq, &v.ar}) b->assign(nmax, 0.0);
        for (std::vector<double> *b : {&v.bp, &v.bq, &v.br}) b->assign(2 * nmax, 0.0);
        job.gnd_of_tau[i].assign(nmax, 0);
        job.up_of_tau[i].assign(nmax, 0);
        if (job.species[ST_GND]) job.lower_block[i].resize(nmax * nmax);
        if (job.species[job.up]) job.upper_block[i].resize(nmax * nmax);
    }
    if (cplx && (job.species[ST_GND] || job.species[job.up])) job.zeros.assign(nmax * nmax, 0.0);
    QorParallel(Qor.J_Max + 1, workers, LinesJob, &job);

    // the lines into the transition arrays, J'' after J''; the matched
    // assignments follow in the order of their keys
    const size_t dev0 = Qor.St_NoDevs[ST_GND], dev1 = Qor.St_NoDevs[ST_EXC], nd = dev0 + dev1;
    const size_t nup = job.one ? (dev0 < dev1 ? dev0 : dev1) : dev1;
    LONG matched = 0, t = 0;
    long negative = 0;
    QorAsnLn_Matched = 0;
    Qor.Trs_NoLvls = 0;
    Qor.AsnRej_NoLvls = 0;
    std::vector<char> found((size_t)(job.p_end > job.p_begin ? job.p_end - job.p_begin : 0), 0);
    for (LONG J2 = 0; J2 <= Qor.J_Max; ++J2) {
        negative += job.negative[J2];
        for (const Line &l : job.lines[J2]) {
            Qor.FI_Sim_Erg[t] = l.nu;
            Qor.FI_Sim_Itn[t] = l.itn;
            std::memcpy(Qor.FI_ABC_RealAmp + 3 * (size_t)t, l.ra, sizeof l.ra);
            if (cplx) std::memcpy(Qor.FI_ABC_ImagAmp + 3 * (size_t)t, l.ia, sizeof l.ia);
            Qor.FI_BT_Lbl[t] = l.bt;
            std::memcpy(Qor.FI_Jkk_Lbl + 6 * (size_t)t, l.q, sizeof l.q);
            Qor.FI_Erg_Idx[ST_GND][t] = l.L2;
            Qor.FI_Erg_Idx[ST_EXC][t] = l.L1;
            if (Qor.Dev_Stat == 1) {
                double *dv = Qor.FI_Sim_Dev + nd * (size_t)t;
                const double *g = Qor.HamDev_Vector[ST_GND] + dev0 * (size_t)l.L2;
                const double *e = Qor.HamDev_Vector[job.up] + (job.one ? dev0 : dev1) * (size_t)l.L1;
                for (size_t i = 0; i < dev0; ++i) dv[i] = -g[i];
                for (size_t i = 0; i < dev1; ++i) dv[dev0 + i] = i < nup ? e[i] : 0.0;
            }
            if (l.asn >= 0 && !found[l.asn - job.p_begin]) {
                found[l.asn - job.p_begin] = 1;
                Qor.FI_AsnLn_Idx[matched] = t;
                QorAsnLn_Asn[matched] = l.asn;
                ++matched;
            }
            ++t;
            Qor.Trs_NoLvls = t;
            if (t >= Qor.Trs_MaxLvls && !TrsOut(1)) return FALSE;
        }
    }
    // assignments that no calculated line matched are reported
    for (LONG q = job.p_begin; q < job.p_end; ++q)
        if (!found[q - job.p_begin]) {
            QorConsole("[%ld] ASSIGNED FRQ [%lf] REJECTED - SIMULATED LINE MISSING\n", (long)q, Qor.AsnErg_Vector[q]);
            Qor.AsnRej_NoLvls++;
        }
    Qor.Trs_NoLvls = t;
    if (Qor.Debug2_Stat == 1) QorLog("NUMBER OF TRANSITION CALC=%ld\n", (long)t);
    if (t == 0) {
        QorConsole("NO TRANSITIONS CALCULATED!\n");
        return FALSE;
    }
    Qor.AsnAcp_NoLvls = matched;
    QorAsnLn_Matched = matched;
    if (negative > 0) QorConsole("NEGATIVE ERGS=[%ld]\n", negative);
    QorTrace(who, FALSE);
    return TRUE;
}

} // namespace

BOOL RTrsCalc(void)
{
    return TrsCalc(FALSE);
}

BOOL ITrsCalc(void)
{
    return TrsCalc(TRUE);
}
