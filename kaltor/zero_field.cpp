// Zero-field transition calculator: every pair of a lower level of J and an
// upper level of J-1, J or J+1 within the Ka window, with the direction
// cosines summed over M (Honl-London factors), written to the zero-field
// line files.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <cmath>
#include <cstdlib>

namespace {

// One J block of zero-field states with n = 2J+1 levels; VI stays empty when the block has no
// imaginary vector file.
struct NFBlock {
    int J = 0;
    std::vector<double> E;
    std::vector<double> V, VI;   // level-major: level m, component k
    std::vector<int32_t> lbl;    // 3 x n: J row, Ka row, Kc row
};

// Reads the next block from each stream in file order, so callers must ask for rising J with none
// skipped: energies, 3n labels, then the real and optional imaginary vectors. Every short read
// goes to run_time_error, with the J = 0 message for the first block.
void read_block(FILE *fe, FILE *fv, FILE *fi, FILE *fk, int J, NFBlock &b, const char *me, const char *mv,
                const char *mi, const char *mk)
{
    size_t n = 2 * (size_t)J + 1;
    b.J = J;
    b.E.resize(n);
    if (fread(b.E.data(), sizeof(double), n, fe) != n) run_time_error(J == 0 ? "j=o problem" : me);
    b.lbl.resize(3 * n);
    if (fread(b.lbl.data(), sizeof(int32_t), 3 * n, fk) != 3 * n) run_time_error(J == 0 ? "j=o problem" : mk);
    std::vector<double> buf(n * n);
    if (fread(buf.data(), sizeof(double), n * n, fv) != n * n) run_time_error(J == 0 ? "j=o problem" : mv);
    b.V.resize(n * n);
    // Transposes the file's component-major matrix so each level's components sit together: for n
    // = 3, buf[1*3+2] (component 1 of level 2) lands at V[2*3+1].
    for (size_t k = 0; k < n; k++)
        for (size_t m = 0; m < n; m++) b.V[m * n + k] = buf[k * n + m];
    b.VI.clear();
    if (fi) {
        if (fread(buf.data(), sizeof(double), n * n, fi) != n * n) run_time_error(J == 0 ? "j=o problem" : mi);
        b.VI.resize(n * n);
        for (size_t k = 0; k < n; k++)
            for (size_t m = 0; m < n; m++) b.VI[m * n + k] = buf[k * n + m];
    }
    // For J = 0 the single level's J, Ka and Kc labels are all set to 0, whatever the file held.
    if (J == 0)
        for (int i = 0; i < 3; i++) b.lbl[i] = 0;
}

// A negative argument, as rounding can give for a factor that should be zero, is taken as zero
// rather than giving NaN.
double sq(double x)
{
    return sqrt(fmax(0.0, x));
}

void dircos_nf(int branch, int J0, const double *tm, KTDIRCOS &dc)
{
    int b = J0 + branch;
    int nlo = 2 * J0 + 1, nup = 2 * b + 1;
    dc.clear(nlo, nup);
    double J = J0;
    for (int k = 1; k <= nlo; k++) {
        double K = k - J0 - 1;
        double a, bp, bm, cp, cm;
        if (branch < 0) {
            a = -sq((J * J - K * K) / J);
            bp = -sq((J - K) * (J - K - 1) / (4 * J));
            bm = sq((J + K) * (J + K - 1) / (4 * J));
            cp = bp;
            cm = -bm;
        } else if (branch == 0) {
            // Example for J = 1, K = 1: q = 3/8 and a = sqrt(3/2), about 1.225, while bp = sq(2 -
            // 2) = 0.
            double q = (2 * J + 1) / (4 * J * (J + 1));
            a = K * sqrt((2 * J + 1) / (J * (J + 1)));
            bp = sq((J * (J + 1) - K * (K + 1)) * q);
            bm = sq((J * (J + 1) - K * (K - 1)) * q);
            cp = bp;
            cm = -bm;
        } else {
            a = sq(((J + 1) * (J + 1) - K * K) / (J + 1));
            bp = -sq((J + K + 1) * (J + K + 2) / (4 * (J + 1)));
            bm = sq((J - K + 1) * (J - K + 2) / (4 * (J + 1)));
            cp = bp;
            cm = -bm;
        }
        // a couples K to K' = K; b and c couple K to K' = K + 1 (column K + b + 2) and K' = K - 1
        // (column K + b).
        if (fabs(K) <= b) dc.a(k, (int)K + b + 1) = a * tm[1];
        if (fabs(K + 1) <= b) {
            dc.b(k, (int)K + b + 2) = bp * tm[2];
            dc.c(k, (int)K + b + 2) = cp * tm[3];
        }
        if (fabs(K - 1) <= b) {
            dc.b(k, (int)K + b) = bm * tm[2];
            dc.c(k, (int)K + b) = cm * tm[3];
        }
    }
}

} // namespace

// Sums what store_line_nf returns for each level pair inside the Ka window.
int transclcnf(const KTCALC &c)
{
    FILE *gse = kt_fopen("GSE_NF.dbs", "rb");
    if (!gse) run_time_error("NF trouble with GSE file");
    FILE *exe = kt_fopen("EXE_NF.dbs", "rb");
    if (!exe) run_time_error("NF trouble with EXE file");
    FILE *gsv = kt_fopen("GSV_NF.dbs", "rb");
    if (!gsv) run_time_error("NF trouble with GSV file");
    FILE *exv = kt_fopen("EXV_NF.dbs", "rb");
    if (!exv) run_time_error("NF trouble with EXV file");
    FILE *gsk = kt_fopen("GSK_NF.dbs", "rb");
    if (!gsk) run_time_error("NF trouble with GSQN file");
    FILE *exk = kt_fopen("EXK_NF.dbs", "rb");
    if (!exk) run_time_error("NF trouble with EXQN file");
    FILE *gsi = kt_fopen("GSI_NF.dbs", "rb");
    FILE *exi = kt_fopen("EXI_NF.dbs", "rb");
    // Opened with "wb", so each call replaces the zero-field line files.
    FILE *fd = kt_fopen("TRSDAT2NF.dbs", "wb");
    if (!fd) run_time_error("NF trouble with LDD file");
    FILE *fq = kt_fopen("TRSDAT3NF.dbs", "wb");
    if (!fq) run_time_error("NF trouble with LQN file");

    // A temperature at or below 1e-30 gives w = 0, so every level then has population 1.
    double w = c.temperature > 1e-30 ? -1.0 / (KT_MHZ_PER_K * c.temperature) : 0.0;
    NFBlock lower, up[3];  // up[0] = J-1, up[1] = J, up[2] = J+1
    KTDIRCOS dc;
    int count = 0;
    for (int J = 0; J <= c.jmax; J++) {
        read_block(gse, gsv, gsi, gsk, J, lower, "NF trouble with file read #1", "NF trouble with file read #2",
                   "NF trouble with file read #2i", "NF trouble with file read #5");
        // The three upper blocks slide by one J per pass through moves, so each upper block is
        // read once and in rising J, as the sequential reads require.
        if (J == 0) {
            read_block(exe, exv, exi, exk, 0, up[1], "", "", "", "");
        } else {
            up[0] = std::move(up[1]);
            up[1] = std::move(up[2]);
        }
        // At jmax no J+1 block is read and up[2] is left moved-from, so the branch filter below
        // must keep it unused.
        if (J < c.jmax)
            read_block(exe, exv, exi, exk, J + 1, up[2], "NF trouble with file read #11",
                       "NF trouble with file read #12", "NF trouble with file read #12i",
                       "NF trouble with file read #15");
        int nl = 2 * J + 1;
        for (int branch = -1; branch <= 1; branch++) {
            // J = 0 has no J-1 block, and the branch 0 factors would divide by J(J+1) = 0.
            if (branch <= 0 && J == 0) continue;
            if (branch > 0 && J >= c.jmax) continue;
            const NFBlock &U = up[branch + 1];
            int nu = 2 * U.J + 1;
            dircos_nf(branch, J, c.tm, dc);
            for (int l = 1; l <= nl; l++) {
                // ll[1] is the lower level's Ka row, checked against the upper Ka through
                // dksearch.
                int ll[3] = {lower.lbl[l - 1], lower.lbl[nl + l - 1], lower.lbl[2 * nl + l - 1]};
                double pop = exp(w * lower.E[l - 1]);
                const double *gr = &lower.V[(size_t)(l - 1) * nl];
                // gi stays null when the lower block has no imaginary part.
                const double *gi = lower.VI.empty() ? nullptr : &lower.VI[(size_t)(l - 1) * nl];
                for (int m = 1; m <= nu; m++) {
                    int ul[3] = {U.lbl[m - 1], U.lbl[nu + m - 1], U.lbl[2 * nu + m - 1]};
                    if (abs(ll[1] - ul[1]) > c.dksearch) continue;
                    const double *er = &U.V[(size_t)(m - 1) * nu];
                    const double *ei = U.VI.empty() ? nullptr : &U.VI[(size_t)(m - 1) * nu];
                    KTAMP amp = kt_contract(branch, gr, gi, er, ei, dc);
                    count += store_line_nf(amp, lower.E[l - 1], U.E[m - 1], pop, c.cutoff, c.origin, fd, fq, ll, ul);
                }
            }
        }
    }
    // The imaginary files may be null when absent, so only opened streams are closed.
    for (FILE *f : {gse, exe, gsv, exv, gsk, exk, gsi, exi, fd, fq})
        if (f) fclose(f);
    return count;
}
