// Stark transition calculators: pairs of a lower level at one M and an upper
// level at M, M+1 or M-1, with the direction cosines of the transition
// moment between the J blocks the two eigenvector parts lie on, handed to
// the line store. The plain calculators use only each level's own J part;
// the true-intensity calculators combine one part of the lower eigenvectors
// (J-1, J or J+1) with all three parts of the upper ones, so that the merge
// adds the contributions of one transition.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <cmath>
#include <cstdlib>

static double sq(double x)
{
    return sqrt(fmax(0.0, x));
}

void kt_level_label(int J, int t, short lbl[4])
{
    lbl[1] = (short)J;
    lbl[2] = (short)(t / 2);
    lbl[3] = (short)(J - (t - 1) / 2);
}

void kt_dircos_field(int branch, int g, int m, int dmt, const double *tm, KTDIRCOS &dc)
{
    int b = g + branch;
    int nlo = 2 * g + 1, nup = 2 * b + 1;
    dc.clear(nlo, nup);
    double J = g, M = m;
    double jf, mf;
    if (branch < 0) jf = 1.0 / (4.0 * J * sqrt(4.0 * J * J - 1.0));
    else if (branch == 0) jf = 1.0 / (4.0 * J * (J + 1.0));
    else jf = 1.0 / (4.0 * (J + 1.0) * sqrt((2.0 * J + 1.0) * (2.0 * J + 3.0)));
    if (dmt == 0) {
        mf = branch < 0 ? -2.0 * sq(J * J - M * M) : branch == 0 ? 2.0 * M : 2.0 * sq((J + 1) * (J + 1) - M * M);
    } else if (dmt > 0) {
        mf = branch < 0 ? -sq((J - M) * (J - M - 1)) : branch == 0 ? sq(J * (J + 1) - M * (M + 1))
                                                                  : -sq((J + M + 1) * (J + M + 2));
    } else {
        mf = branch < 0 ? sq((J + M) * (J + M - 1)) : branch == 0 ? sq(J * (J + 1) - M * (M - 1))
                                                                 : sq((J - M + 1) * (J - M + 2));
    }
    double f = jf * mf;
    bool useA = fabs(tm[1]) > 1e-10, useBC = fabs(tm[2]) > 1e-10 || fabs(tm[3]) > 1e-10;
    // The c direction cosine is the operator of the field's c term: its
    // elements are i times the real factors below, the same for every delta
    // M. The store adds i C times g conj(e), which takes the complex
    // conjugate of the operator's element, so C holds the negated factors
    // (for every delta M: a sign that differed between them made the c part
    // of a hybrid band interfere with the wrong sign).
    const double csign = -1.0;
    for (int k = 1; k <= nlo; k++) {
        double K = k - g - 1;
        if (useA && fabs(K) <= b) {
            double ka = branch < 0 ? -2.0 * sq(J * J - K * K) : branch == 0 ? 2.0 * K : 2.0 * sq((J + 1) * (J + 1) - K * K);
            dc.a(k, (int)K + b + 1) = f * ka * tm[1];
        }
        if (!useBC) continue;
        double bp, bm, cp, cm;  // K' = K + 1 and K' = K - 1
        if (branch < 0) {
            bp = -sq((J - K) * (J - K - 1));
            bm = sq((J + K) * (J + K - 1));
            cp = sq((J - K) * (J - K - 1));
            cm = sq((J + K) * (J + K - 1));
        } else if (branch == 0) {
            bp = sq(J * (J + 1) - K * (K + 1));
            bm = sq(J * (J + 1) - K * (K - 1));
            cp = -bp;
            cm = bm;
        } else {
            bp = -sq((J + K + 1) * (J + K + 2));
            bm = sq((J - K + 1) * (J - K + 2));
            cp = sq((J + K + 1) * (J + K + 2));
            cm = sq((J - K + 1) * (J - K + 2));
        }
        if (fabs(K + 1) <= b) {
            int kp = (int)K + 1 + b + 1;
            dc.b(k, kp) = f * bp * tm[2];
            dc.c(k, kp) = f * cp * csign * tm[3];
        }
        if (fabs(K - 1) <= b) {
            int kp = (int)K - 1 + b + 1;
            dc.b(k, kp) = f * bm * tm[2];
            dc.c(k, kp) = f * cm * csign * tm[3];
        }
    }
}

namespace {

// Vector part (real, imaginary) of level t (1-based) of block blk on the
// block J + part; null when the part does not exist.
void part_of(const KTBLOCK &blk, int part, int t, const double *&re, const double *&im)
{
    int J = blk.J;
    size_t stride = 2 * (size_t)(J + part) + 1;
    const std::vector<double> &R = part == 0 ? blk.V : part < 0 ? blk.VM : blk.VP;
    const std::vector<double> &I = part == 0 ? blk.VI : part < 0 ? blk.VMI : blk.VPI;
    re = R.empty() ? nullptr : R.data() + (size_t)(t - 1) * stride;
    im = I.empty() ? nullptr : I.data() + (size_t)(t - 1) * stride;
}

// lowpart: which part of the lower eigenvectors (-1, 0, +1); allparts: combine
// it with all three upper parts (true intensities) or only the J part.
int transclc_any(int pass, int dmt, int lowpart, bool allparts, int m_lo, int m_up, const KTCALC &c,
                 const char *pre)
{
    double w = c.temperature > 1e-30 ? -1.0 / (KT_MHZ_PER_K * c.temperature) : 0.0;
    int mlo_l = pass == 1 ? -m_lo : m_lo, mup_l = pass == 1 ? -m_up : m_up;
    // the loaded states keep their memory from one calculator to the next
    static thread_local std::vector<std::vector<double>> e0;
    static thread_local KTSTATEM lo, up;
    static thread_local KTDIRCOS dc;
    kt_load_nf_energies(c.jmax, e0, pre);
    kt_load_state(0, m_lo, c.jmax, lo, pre);
    kt_load_state(1, m_up, c.jmax, up, pre);
    std::string tag = c.tag ? c.tag : "";
    std::string n1 = (dmt == 0 ? "TRSDAT1" : "TRS1DAT1") + tag + ".dbs";
    std::string n4 = (dmt == 0 ? "TRSDAT4" : "TRS1DAT4") + tag + ".dbs";
    FILE *fd = kt_fopen(n1, "ab");
    if (!fd) run_time_error((std::string(pre) + "trouble with LD file").c_str());
    FILE *fq = kt_fopen(n4, "ab");
    if (!fq) run_time_error((std::string(pre) + "trouble with LQN file").c_str());

    int count = 0;
    // The store drops a line when pop S <= 0.05 cutoff; with the bound of S
    // (the squared lower part times the direction cosines' norm, the upper
    // part being at most of unit length) a lower level whose every line
    // would be dropped is passed over. The margin covers the rounding of S.
    const double drop = 0.05 * c.cutoff;
    for (int J = m_lo; J <= c.jmax; J++) {
        if (lowpart < 0 && J == m_lo) continue;
        int g = J + lowpart;
        const KTBLOCK &L = *lo.at(J);
        int nl = 2 * J + 1;
        for (int branch = -1; branch <= 1; branch++) {
            int b = g + branch;
            if (b < 0 || b < m_up || (branch == 0 && g == 0)) continue;
            kt_dircos_field(branch, g, m_lo, dmt, c.tm, dc);
            int cand[3][2] = {{b, 0}, {b + 1, -1}, {b - 1, 1}};
            if (branch >= 0) {
                cand[1][0] = b - 1; cand[1][1] = 1;
                cand[2][0] = b + 1; cand[2][1] = -1;
            }
            int ncand = allparts ? 3 : 1;
            for (int ci = 0; ci < ncand; ci++) {
                int Jp = cand[ci][0], upart = cand[ci][1];
                if (Jp < m_up || Jp > c.jmax) continue;
                if (upart < 0 && Jp <= m_up) continue;
                const KTBLOCK &U = *up.at(Jp);
                int nu = 2 * Jp + 1;
                const double bound = kt_dircos_bound(branch, dc) * (1.0 + 1e-9);
                for (int t = 1; t <= nl; t++) {
                    short ll[4];
                    kt_level_label(J, t, ll);
                    double pop = exp(w * e0[J][t - 1]);
                    const double *gr, *gi;
                    part_of(L, lowpart, t, gr, gi);
                    double g2 = 0.0;
                    for (int k = 0; k < dc.nlo; k++) g2 += gr[k] * gr[k] + (gi ? gi[k] * gi[k] : 0.0);
                    if (pop * (g2 * bound) <= drop) continue;
                    for (int tp = 1; tp <= nu; tp++) {
                        short ul[4];
                        kt_level_label(Jp, tp, ul);
                        if (abs(ll[2] - ul[2]) > c.dksearch) continue;
                        const double *er, *ei;
                        part_of(U, upart, tp, er, ei);
                        KTAMP amp = kt_contract(branch, gr, gi, er, ei, dc);
                        count += store_line(branch, amp, Jp, J, mup_l, mlo_l, tp, t, L.E[t - 1], U.E[tp - 1], pop,
                                            c.cutoff, c.origin, fd, fq, ll, ul, &L.D[(size_t)(t - 1) * 14],
                                            &U.D[(size_t)(tp - 1) * 14]);
                    }
                }
            }
        }
    }
    fclose(fd);
    fclose(fq);
    return count;
}

} // namespace

int transclc0(int pass, int m, const KTCALC &c) { return transclc_any(pass, 0, 0, false, m, m, c, ""); }
int transclcp1(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, 1, 0, false, m_lo, m_up, c, "p1 "); }
int transclcm1(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, -1, 0, false, m_lo, m_up, c, "m1 "); }
int transclc0gs(int pass, int m, const KTCALC &c) { return transclc_any(pass, 0, 0, true, m, m, c, ""); }
int transclc0gm(int pass, int m, const KTCALC &c) { return transclc_any(pass, 0, -1, true, m, m, c, ""); }
int transclc0gp(int pass, int m, const KTCALC &c) { return transclc_any(pass, 0, 1, true, m, m, c, ""); }
int transclcp1gs(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, 1, 0, true, m_lo, m_up, c, "p1 "); }
int transclcp1gm(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, 1, -1, true, m_lo, m_up, c, "p1 "); }
int transclcp1gp(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, 1, 1, true, m_lo, m_up, c, "p1 "); }
int transclcm1gs(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, -1, 0, true, m_lo, m_up, c, "m1 "); }
int transclcm1gm(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, -1, -1, true, m_lo, m_up, c, "m1 "); }
int transclcm1gp(int pass, int m_lo, int m_up, const KTCALC &c) { return transclc_any(pass, -1, 1, true, m_lo, m_up, c, "m1p "); }
