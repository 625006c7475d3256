// Least-squares fit of rotor constants (see fit.h).
#include "qor/fit.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qor/qor_io.h"
#include "qor/run.h"
#include "qor/printers.h"
#include "qor/transitions.h"
#include "vexa/numerics/linalg.h"

namespace {

// normalised standard deviation of the last cycle (1.0 without uniform uncertainty)
double sigma_n = 1.0;
LONG cov_rows = 0;
// A singular value of the weighted design matrix of the varied constants,
// its columns scaled to unit length, below this fraction of the largest
// leaves a combination of constants that the lines do not determine. The
// scaling keeps constants of very different sizes of derivative (the origin
// beside a sextic term) from counting as undetermined.
const double kRankTolerance = 1e-10;
// The constants the last fit could not tell apart ("" when none).
std::string undetermined;

struct Param {
    int state; // 0 ground, 1 excited
    int entry; // 0..22
    LONG label;
    BOOL varied;
    double value;
};

// One observation of a cycle: observed and calculated value, weight, the
// quantum numbers shown in the listings and the design row (1..M). `fixed`
// is the part of the calculated value that no constant of the list stands
// for: the origin of the input, which every calculated line of the first set
// carries, when the origin is not among the constants of the fit. The
// model of the row is fixed + design . constants, so that the O-C of the fit
// is the one of the calculated lines written to the output files.
struct Row {
    double obs, calc, sig, fixed;
    short qn[12];
    int set; // 0 first set (or pairs), 1 second set
    std::vector<double> design;
};

// Slot of entry k of state s in a level's derivative row; -1 when not computed.
int DevSlot(int s, int k)
{
    if (k <= QOR_C) return k;
    if (k > QOR_PZ5 || Qor.RC_Stat[s][k] != 1) return -1;
    int slot = 3;
    for (int i = QOR_PX; i < k; ++i)
        if (Qor.RC_Stat[s][i] == 1) ++slot;
    return slot;
}

BOOL Takes(int kind, int s, int k)
{
    if (kind == 3) return s == ST_GND && k <= QOR_PZ5;
    if (kind == 4) return s == ST_EXC && k <= QOR_PZ5;
    if (kind == 0 || Qor.OneState_Stat == 1) return s == ST_GND && k <= QOR_PZ5;
    return k <= QOR_PZ5 || (s == ST_EXC && k == QOR_ORI);
}

void AllocCov(LONG rows)
{
    LsfCovFree();
    Qor.RC_CovarianceMat = (double **)std::calloc((size_t)rows + 1, sizeof(double *));
    if (!Qor.RC_CovarianceMat) return;
    cov_rows = rows;
    for (LONG i = 0; i <= rows; ++i) {
        Qor.RC_CovarianceMat[i] = (double *)std::calloc((size_t)rows + 1, sizeof(double));
        if (!Qor.RC_CovarianceMat[i]) {
            LsfCovFree();
            return;
        }
    }
}

std::vector<double *> RowPointers(std::vector<double> &block, size_t rows, size_t cols)
{
    std::vector<double *> p(rows);
    for (size_t i = 0; i < rows; ++i) p[i] = block.data() + i * cols;
    return p;
}

// "GROUND B", "EXCITED A", "ORIGIN".
std::string ParamName(const Param &p)
{
    if (p.entry == QOR_ORI) return "ORIGIN";
    std::string name = QorNarrow(Qor.RC_TStr[p.entry]);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return (p.state == ST_GND ? "GROUND " : "EXCITED ") + name;
}

// TRUE when the rows leave a combination of the varied constants (list
// positions 1..F) undetermined: the singular values of the weighted design
// matrix with unit-length columns, those below kRankTolerance times the
// largest, and the constants with a share of their right singular vectors
// (at least 1e-3 of the vector's largest) into *names; *ratio is the
// smallest singular value over the largest. A column whose derivatives are
// all below kZeroDerivative (a constant the levels do not feel, such as a
// linear term at 0, whose first-order effect vanishes by symmetry) counts
// as zero: scaled, its rounding would pass for information.
BOOL RankDeficient(const std::vector<Row> &rows, LONG F, const std::vector<LONG> &lista, const std::vector<Param> &prm,
                   double *ratio, std::string *names)
{
    const double kZeroDerivative = 1e-9;
    const LONG N = (LONG)rows.size();
    std::vector<double> ablk((size_t)(N + 1) * (F + 1), 0.0), vblk((size_t)(F + 1) * (F + 1), 0.0), w(F + 1, 0.0);
    std::vector<double *> a = RowPointers(ablk, N + 1, F + 1), v = RowPointers(vblk, F + 1, F + 1);
    for (LONG j = 1; j <= F; ++j) {
        double norm = 0.0, largest = 0.0;
        for (LONG i = 1; i <= N; ++i) {
            largest = std::fmax(largest, std::fabs(rows[i - 1].design[lista[j]]));
            a[i][j] = rows[i - 1].design[lista[j]] / rows[i - 1].sig;
            norm += a[i][j] * a[i][j];
        }
        norm = std::sqrt(norm);
        for (LONG i = 1; i <= N; ++i) a[i][j] = largest < kZeroDerivative ? 0.0 : a[i][j] / norm;
    }
    if (svdcmp(a.data(), N, F, w.data(), v.data()) != 1) return FALSE; // svdfit reports the failure
    double wmax = 0.0, wmin = HUGE_VAL;
    for (LONG k = 1; k <= F; ++k) {
        wmax = std::fmax(wmax, w[k]);
        wmin = std::fmin(wmin, w[k]);
    }
    std::vector<char> named(F + 1, 0);
    BOOL deficient = FALSE;
    for (LONG k = 1; k <= F; ++k) {
        if (wmax > 0.0 && w[k] >= kRankTolerance * wmax) continue;
        deficient = TRUE;
        double vmax = 0.0;
        for (LONG j = 1; j <= F; ++j) vmax = std::fmax(vmax, std::fabs(v[j][k]));
        for (LONG j = 1; j <= F; ++j)
            if (std::fabs(v[j][k]) >= 1e-3 * vmax) named[j] = 1;
    }
    if (!deficient) return FALSE;
    *ratio = wmax > 0.0 ? wmin / wmax : 0.0;
    names->clear();
    for (LONG j = 1; j <= F; ++j)
        if (named[j]) *names += (names->empty() ? "" : ", ") + ParamName(prm[lista[j]]);
    return TRUE;
}

// A ground-state fit (fit state 0, or a one-state run) has no origin among
// its constants, while every calculated line carries the origin of the
// input: the fit holds it fixed, so lines within the ground state are off by
// it before the fit and after, whatever its size. Says so at the start of the
// fit, and again beside the lines a failing fit dropped.
void ExplainGroundOrigin(int kind)
{
    const double ori = Qor.RC_Prm[ST_EXC][QOR_ORI];
    if (kind <= 2 && (kind == 0 || Qor.OneState_Stat == 1) && ori != 0.0)
        QorBoth("FIT STATE [%ld] FITS GROUND-STATE CONSTANTS ONLY, WITHOUT A BAND ORIGIN, BUT THE ORIGIN [%.6lf] IS "
                "ADDED TO EVERY CALCULATED LINE AND HELD FIXED - SET IT TO 0 FOR LINES WITHIN THE GROUND STATE, OR FIT "
                "THE LINES OF A BAND WITH FIT STATE 1 OR 2!\n",
                (long)kind, ori);
}

// One line of the listings of rejected lines: the six quantum numbers (twelve
// for a combination difference), the observed value and its O-C.
void PrintRejected(int kind, const Row &r, double omc, const char *why)
{
    const short *q = r.qn;
    if (kind == 3 || kind == 4)
        QorBoth("%3hd %3hd %3hd  %4hd %3hd %3hd  %5hd %3hd %3hd  %4hd %3hd %3hd  %11.4lf %10.4lf - %s\n", q[0], q[1],
                q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9], q[10], q[11], r.obs, omc, why);
    else
        QorBoth("%3hd %3hd %3hd  %3hd %3hd %3hd  %11.4lf %10.4lf - %s\n", q[0], q[1], q[2], q[3], q[4], q[5], r.obs, omc,
                why);
}

} // namespace

void LsfCovFree(void)
{
    if (Qor.RC_CovarianceMat) {
        for (LONG i = 0; i <= cov_rows; ++i) std::free(Qor.RC_CovarianceMat[i]);
        std::free(Qor.RC_CovarianceMat);
    }
    Qor.RC_CovarianceMat = nullptr;
    cov_rows = 0;
}

void LsfPrntPrm(LONG first, LONG last, const LONG *order, const LONG *labels, const double *new_v,
                const double *old_v, const double *stddev)
{
    if (!QorLogOpen()) return;
    // groups: ground, excited without origin, origin
    for (int g = 0; g < 3; ++g) {
        std::vector<LONG> sel;
        for (LONG j = first; j <= last; ++j) {
            LONG lb = labels[order[j]];
            int grp = lb < 0 ? 0 : (lb == QOR_ORI + 1 ? 2 : 1);
            if (grp == g) sel.push_back(order[j]);
        }
        if (sel.empty()) continue;
        if (g == 0) QorLog("GROUND STATE:\n");
        if (g == 1) QorLog("EXCITED STATE:\n");
        if (!new_v) {
            for (size_t i = 0; i < sel.size(); ++i) {
                LONG lb = labels[sel[i]];
                int k = lb < 0 ? -lb - 1 : lb - 1;
                QorLog("%s ", QorNarrow(Qor.RC_TStr[k]).c_str());
                if (i % 3 == 2 || i + 1 == sel.size()) QorLog("\n");
            }
            QorLog("\n");
            continue;
        }
        for (size_t r = 0; r < sel.size(); r += 3) {
            size_t end = r + 3 < sel.size() ? r + 3 : sel.size();
            BOOL full = end - r == 3;
            auto entry = [&](size_t i) {
                LONG lb = labels[sel[i]];
                return lb < 0 ? (int)(-lb - 1) : (int)(lb - 1);
            };
            auto fmt = [&](size_t i, const char *fixed_mid, const char *fixed_last, const char *exp_mid,
                           const char *exp_last) {
                int k = entry(i);
                BOOL expo = k >= QOR_DK && k <= QOR_PZ5;
                BOOL lastcol = full && i == end - 1;
                return expo ? (lastcol ? exp_last : exp_mid) : (lastcol ? fixed_last : fixed_mid);
            };
            for (size_t i = r; i < end; ++i) QorLog("%s ", QorNarrow(Qor.RC_TStr[entry(i)]).c_str());
            QorLog("\n");
            for (size_t i = r; i < end; ++i)
                QorLog(fmt(i, "= %-21.6lf", "= %.6lf", "= %-21.6le", "= %.6le"), old_v[sel[i]]);
            QorLog("\n");
            for (size_t i = r; i < end; ++i)
                QorLog(fmt(i, "      = %-21.6lf", "      = %.6lf", "      = %-21.6le", "      = %.6le"), new_v[sel[i]]);
            QorLog("\n");
            for (size_t i = r; i < end; ++i)
                QorLog(fmt(i, "      = %-21.6le", "      = %.6le", "      = %-21.6le", "      = %.6le"),
                       old_v[sel[i]] - new_v[sel[i]]);
            QorLog("\n");
            for (size_t i = r; i < end; ++i)
                QorLog(fmt(i, "      = %-21.6lf", "      = %.6lf", "      = %-21.6le", "      = %.6le"), stddev[sel[i]]);
            QorLog("\n");
            if (Qor.Lsf_Nrm_Stat == 1) {
                for (size_t i = r; i < end; ++i)
                    QorLog(fmt(i, "      = %-21.6lf", "      = %.6lf", "      = %-21.6le", "      = %.6le"),
                           sigma_n * stddev[sel[i]]);
                QorLog("\n");
            }
            QorLog("\n");
        }
    }
}

const char *LsfUndetermined(void)
{
    return undetermined.c_str();
}

BOOL LsfTrs(void)
{
    QorTrace("LsfTrs", TRUE);
    undetermined.clear();
    const int kind = Qor.Fit_State;
    QorPrntPhase(4, 0);
    if (kind < 0 || kind > 4) {
        QorBoth("FIT=[%ld] NOT VALID!\n", (long)kind);
        return FALSE;
    }
    // fit indicators among the entries taking part
    short nfit = 0;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k <= QOR_ORI; ++k)
            if (Takes(kind, s, k) && Qor.Lsf_Stat[s][k] == 1) ++nfit;
    Qor.Lsf_NoPrms = nfit;
    if (Qor.Lsf_NoPrms > Qor.Asn_NoLvls) {
        QorPrntPhase(4, -1);
        return FALSE;
    }
    if (Qor.Debug4_Stat == 1) QorLog("LSF NO PRMS=%ld\n", (long)Qor.Lsf_NoPrms);

    // parameter list (1..M) and order list (varied first)
    std::vector<Param> prm(1);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k <= QOR_ORI; ++k) {
            if (!Takes(kind, s, k)) continue;
            BOOL on = k <= QOR_C || Qor.RC_Stat[s][k] == 1;
            if (!on) continue;
            double v = Qor.RC_Prm[s][k];
            if (kind == 2 && s == ST_EXC && k != QOR_ORI) v -= Qor.RC_Prm[ST_GND][k];
            prm.push_back({s, k, s == ST_GND ? -(k + 1) : k + 1, Qor.Lsf_Stat[s][k] == 1, v});
        }
    const LONG M = (LONG)prm.size() - 1;
    BOOL origin_listed = FALSE;
    for (LONG j = 1; j <= M; ++j)
        if (prm[j].entry == QOR_ORI) origin_listed = TRUE;
    std::vector<LONG> lista(M + 1), labels(M + 1);
    std::vector<double> a(M + 1), start(M + 1), sd(M + 1, 0.0);
    LONG F = 0;
    for (LONG j = 1; j <= M; ++j)
        if (prm[j].varied) lista[++F] = j;
    LONG pos = F;
    for (LONG j = 1; j <= M; ++j)
        if (!prm[j].varied) lista[++pos] = j;
    for (LONG j = 1; j <= M; ++j) {
        labels[j] = prm[j].label;
        a[j] = start[j] = prm[j].value;
    }
    // the covariance is that of the varied constants actually listed
    Qor.Lsf_NoPrms = (short)F;
    std::vector<double> vblk((size_t)(M + 1) * (M + 1)), w(M + 1);
    std::vector<double *> v = RowPointers(vblk, M + 1, M + 1);
    AllocCov(M);
    if (!Qor.RC_CovarianceMat) {
        QorLog("LsfTrs()/Qor.RC_CovarianceMat - CORE ALLOCATION ERROR!\n");
        return FALSE;
    }
    if (QorLogOpen()) {
        QorLog("[%ld] PARAMETERS TO BE VARIED\n\n", (long)F);
        LsfPrntPrm(1, F, lista.data(), labels.data(), nullptr, nullptr, nullptr);
        QorLog("\n[%ld] PARAMETERS HELD FIXED\n\n", (long)(M - F));
        LsfPrntPrm(F + 1, M, lista.data(), labels.data(), nullptr, nullptr, nullptr);
        QorLogRule('=');
        QorLog("                              INITIAL PARAMETERS\n");
        PrntPrm();
        QorLog("\n");
    }
    ExplainGroundOrigin(kind);

    // column of parameter j in a design row for each kind of row
    auto ground_dev = [&](const double *levrow, int k) {
        int sl = DevSlot(ST_GND, k);
        return sl < 0 ? 0.0 : levrow[sl];
    };
    const size_t n0 = Qor.St_NoDevs[ST_GND], n1 = Qor.St_NoDevs[ST_EXC];

    // design row of a line of the latest calculation
    auto line_design = [&](LONG line, int set) {
        std::vector<double> d(M + 1, 0.0);
        const double *dv = Qor.FI_Sim_Dev + (n0 + n1) * (size_t)line;
        for (LONG j = 1; j <= M; ++j) {
            const Param &p = prm[j];
            double x = 0.0;
            if (set == 1) {
                // second set: a ground-state line of the one-state calculation
                if (p.state == ST_GND) {
                    const double *up = Qor.HamDev_Vector[ST_GND] + n0 * (size_t)Qor.FI_Erg_Idx[ST_EXC][line];
                    const double *lo = Qor.HamDev_Vector[ST_GND] + n0 * (size_t)Qor.FI_Erg_Idx[ST_GND][line];
                    x = ground_dev(up, p.entry) - ground_dev(lo, p.entry);
                }
            } else if (p.entry == QOR_ORI) {
                x = 1.0;
            } else if (p.state == ST_GND) {
                int sl = DevSlot(ST_GND, p.entry);
                if (sl >= 0) x = dv[sl];
                if (kind == 0 || Qor.OneState_Stat == 1) {
                    if (sl >= 0 && n0 + sl < n0 + n1) x += dv[n0 + sl];
                } else if (kind == 2) {
                    int se = DevSlot(ST_EXC, p.entry);
                    if (se >= 0) x += dv[n0 + se];
                }
            } else {
                int se = DevSlot(ST_EXC, p.entry);
                if (se >= 0) x = dv[n0 + se];
            }
            d[j] = x;
        }
        return d;
    };

    LONG N = 0;
    double S = 0.0;
    for (short cyc = 1; cyc <= Qor.Lsf_ECycs; ++cyc) {
        QorPrntPhase(4, cyc);
        if (!Ham2Trs()) return FALSE;
        // rows of the matched assignments of the latest calculation, for set `set`
        std::vector<Row> lines;
        auto take_rows = [&](short set) {
            for (LONG i = 0; i < Qor.AsnAcp_NoLvls; ++i) {
                LONG line = Qor.FI_AsnLn_Idx[i], asn = QorAsnLn_Asn[i];
                Row r;
                r.obs = Qor.AsnErg_Vector[asn];
                r.calc = Qor.FI_Sim_Erg[line];
                r.sig = Qor.Lsf_Nrm_Stat == 1 ? 1.0 : QorAsnUnc_Vector[asn];
                // the second set is calculated with origin 0
                r.fixed = set == 0 && !origin_listed ? Qor.RC_Prm[ST_EXC][QOR_ORI] : 0.0;
                std::memcpy(r.qn, Qor.FI_Jkk_Lbl + 6 * (size_t)line, 6 * sizeof(short));
                std::memset(r.qn + 6, 0, 6 * sizeof(short));
                r.set = set;
                r.design = line_design(line, set);
                lines.push_back(std::move(r));
            }
        };
        // observations of the first set, taken before any further calculation
        take_rows(0);
        LONG first_matched = Qor.AsnAcp_NoLvls, first_rej = Qor.AsnRej_NoLvls;
        if (Qor.Dual_Fit == 1 && (kind == 1 || kind == 2)) {
            // the second set is calculated as ground-state lines, origin 0
            double ori = Qor.RC_Prm[ST_EXC][QOR_ORI];
            Qor.OneState_Stat = 1;
            Qor.RC_Prm[ST_EXC][QOR_ORI] = 0.0;
            BOOL ok = Ham2Trs();
            Qor.RC_Prm[ST_EXC][QOR_ORI] = ori;
            Qor.OneState_Stat = 0;
            if (!ok) return FALSE;
            take_rows(1);
            Qor.AsnAcp_NoLvls += first_matched;
            Qor.AsnRej_NoLvls += first_rej;
        }

        std::vector<Row> rows;
        LONG candidates = (LONG)lines.size(); // lines, or pairs of a combination-difference fit
        S = 0.0;
        N = 0;
        if (kind == 3 || kind == 4) {
            // pairs of matched lines sharing their upper (3) or lower (4) level
            std::vector<std::pair<LONG, LONG>> pairs;
            const LONG na = first_matched;
            for (LONG x = 0; x < na; ++x)
                for (LONG y = x + 1; y < na; ++y) {
                    uint64_t cx = (uint64_t)Qor.AsnQN_Vector[QorAsnLn_Asn[x]],
                             cy = (uint64_t)Qor.AsnQN_Vector[QorAsnLn_Asn[y]];
                    // upper level: the J' and tau' fields; lower level: J'' and tau''
                    const uint64_t mask = kind == 3 ? 0x0000FFFF0000FFFFull : 0xFFFF0000FFFF0000ull;
                    BOOL same = (cx & mask) == (cy & mask);
                    if (same) pairs.push_back(kind == 3 ? std::make_pair(y, x) : std::make_pair(x, y));
                }
            if (pairs.empty()) {
                QorConsole("NO COMBINATION DIFFERENCES FOUND - ABORTING!\n");
                return FALSE;
            }
            Qor.AsnAcp_NoLvls = (LONG)pairs.size();
            candidates = (LONG)pairs.size();
            QorConsole("NUMBER OF COMBINATION DIFFERENCES FOUND   =[%ld]\n", (long)pairs.size());
            QorLog("\nNUMBER OF COMBINATION DIFFERENCES FOUND   =[%ld]\n", (long)pairs.size());
            QorLog(" J'  Ka' Kc'   J\"  Ka\" Kc\" &  J'  Ka' Kc'   J\"  Ka\" Kc\"  Energy         OMC\n");
            for (auto &pr : pairs) {
                const Row &f = lines[pr.first], &s2 = lines[pr.second];
                Row r;
                r.obs = s2.obs - f.obs;
                r.calc = s2.calc - f.calc;
                r.sig = f.sig;
                r.fixed = s2.fixed - f.fixed;
                std::memcpy(r.qn, f.qn, 6 * sizeof(short));
                std::memcpy(r.qn + 6, s2.qn, 6 * sizeof(short));
                r.set = 0;
                r.design.assign(M + 1, 0.0);
                for (LONG j = 1; j <= M; ++j) r.design[j] = s2.design[j] - f.design[j];
                const short *q = r.qn;
                double omc = r.obs - r.calc;
                if (std::fabs(omc) >= Qor.Lsf_RejLvl) {
                    PrintRejected(kind, r, omc, "REJECTED");
                    continue;
                }
                QorLog("%2hd %3hd %3hd  %4hd %3hd %3hd  %5hd %3hd %3hd  %4hd %3hd %3hd  %11.4lf %10.4lf\n", q[0], q[1],
                       q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9], q[10], q[11], r.obs, omc);
                S += omc * omc;
                rows.push_back(std::move(r));
            }
            QorConsole("NUMBER OF COMBINATION DIFFERENCES ACCEPTED=[%ld] - SEE LOG FILE\n", (long)rows.size());
            QorLog("NUMBER OF COMBINATION DIFFERENCES ACCEPTED=[%ld]\n", (long)rows.size());
        } else {
            BOOL first_second = TRUE;
            for (Row &r : lines) {
                double omc = r.obs - r.calc;
                if (std::fabs(omc) >= Qor.Lsf_RejLvl) {
                    PrintRejected(kind, r, omc, "REJECTED");
                    continue;
                }
                if (r.set == 1 && first_second) {
                    QorConsole("MW FIRST LEVEL # = %ld ASN SPLIT = %ld\n", (long)rows.size() + 1, (long)rows.size());
                    first_second = FALSE;
                }
                S += omc * omc;
                rows.push_back(std::move(r));
            }
        }
        N = (LONG)rows.size();
        if (Qor.Debug4_Stat == 1) {
            for (LONG i = 0; i < N; ++i) {
                double dev = rows[i].fixed;
                for (LONG j = 1; j <= M; ++j) dev += a[j] * rows[i].design[j];
                QorLog("\n\nDEV CAL=%lf EIGENVALUE=%lf OBS=%lf", dev, rows[i].calc, rows[i].obs);
            }
            QorLog("\n");
        }
        QorLogRule('-');
        QorLog("                             INITIAL STATISTICS\n");
        QorLogRule('-');
        QorLog("OMC REJECTION LEVEL= %-20.4lf           ASN LINES ACCEPTED = %-ld\n", Qor.Lsf_RejLvl, (long)N);
        Qor.AsnRej_NoLvls = Qor.AsnAcp_NoLvls - N;
        if (N > 0) {
            Qor.Omc_StdDev = (float)std::sqrt(S / N);
            QorLog("OMC STD DEV        = %-20.6f           ASN LINES REJECTED = %-ld\n", Qor.Omc_StdDev,
                   (long)Qor.AsnRej_NoLvls);
        }

        // one rejection cycle
        Qor.Lsf_ACycs = 1;
        if (N < F || N == 0) {
            if (N < candidates)
                QorBoth("[%ld] ASSIGNED LINES REJECTED ABOVE: |O-C| >= REJECTION LEVEL [%.4lf]\n", (long)(candidates - N),
                        Qor.Lsf_RejLvl);
            ExplainGroundOrigin(kind);
            QorBoth("NUMBER OF ASSIGNED LINES [%ld] MUST BE >= NUMBER OF PARAMETERS TO FIT [%ld] !\n", (long)N, (long)F);
            return FALSE;
        }
        std::vector<double> y(N + 1), sig(N + 1), funcs((size_t)(N + 1) * (M + 1), 0.0);
        for (LONG i = 1; i <= N; ++i) {
            y[i] = rows[i - 1].obs - rows[i - 1].fixed;
            sig[i] = rows[i - 1].sig;
            for (LONG j = 1; j <= M; ++j) funcs[(size_t)i * (M + 1) + j] = rows[i - 1].design[j];
        }
        // a combination of constants the lines leave open: no constant is
        // fitted, since the solution would print arbitrary values for them
        double ratio = 0.0;
        if (F > 0 && RankDeficient(rows, F, lista, prm, &ratio, &undetermined)) {
            const BOOL one = undetermined.find(',') == std::string::npos;
            QorBoth("LEAST SQUARES FIT - THE ASSIGNED LINES %s [%s] (SINGULAR VALUE %.1le OF THE LARGEST, BELOW "
                    "%.0le) - NO CONSTANTS FITTED: HOLD %s OR ASSIGN LINES THAT DETERMINE %s!\n",
                    one ? "DO NOT DETERMINE" : "CANNOT TELL APART", undetermined.c_str(), ratio, kRankTolerance,
                    one ? "IT FIXED" : "ONE OF THEM FIXED", one ? "IT" : "THEM");
            return FALSE;
        }
        std::vector<double> ublk((size_t)(N + 1) * (M + 1), 0.0);
        std::vector<double *> u = RowPointers(ublk, N + 1, M + 1);
        double chisq = 0.0;
        if (F > 0 && svdfit(nullptr, y.data(), N, a.data(), M, lista.data(), F, u.data(), v.data(), w.data(), &chisq,
                            funcs.data(), sig.data()) != 1)
            return FALSE;
        // re-evaluate with the new constants
        // lines dropped here are listed: they leave the fit silently otherwise
        std::vector<Row> kept;
        S = 0.0;
        for (Row &r : rows) {
            double model = r.fixed;
            for (LONG j = 1; j <= M; ++j) model += a[j] * r.design[j];
            if (std::fabs(r.obs - model) >= Qor.Lsf_RejLvl) {
                PrintRejected(kind, r, r.obs - model, "REJECTED AFTER THE FIT");
                continue;
            }
            S += (r.obs - model) * (r.obs - model);
            kept.push_back(std::move(r));
        }
        LONG Np = (LONG)kept.size();
        QorLogRule('-');
        QorLog(Qor.Lsf_Nrm_Stat == 1 ? "REJECTION CYCLE %hd PARAMETERS - OLD, NEW, OLD-NEW, STD DEV, NORMALIZED STD DEV\n"
                                     : "REJECTION CYCLE %hd PARAMETERS - OLD, NEW, OLD-NEW, STD DEV\n",
               (short)1);
        QorLogRule('-');
        if (Np < F) {
            // fewer lines than varied constants left: no standard deviation exists
            QorBoth("[%ld] ASSIGNED LINES REJECTED AFTER THE FIT ABOVE: |O-C| WITH THE NEW CONSTANTS >= REJECTION "
                    "LEVEL [%.4lf]\n",
                    (long)(N - Np), Qor.Lsf_RejLvl);
            ExplainGroundOrigin(kind);
            QorBoth("NUMBER OF ASSIGNED LINES [%ld] MUST BE >= NUMBER OF PARAMETERS TO FIT [%ld] !\n", (long)Np, (long)F);
            return FALSE;
        }
        if (F > 0 && svdvar(v.data(), F, w.data(), Qor.RC_CovarianceMat) != 1) return FALSE;
        sigma_n = (Qor.Lsf_Nrm_Stat == 1 && Np != F) ? std::sqrt(S / (Np - F)) : 1.0;
        for (LONG j = 1; j <= F; ++j) sd[lista[j]] = std::sqrt(std::fabs(Qor.RC_CovarianceMat[j][j]));
        LsfPrntPrm(1, F, lista.data(), labels.data(), a.data(), start.data(), sd.data());
        Qor.AsnRej_NoLvls = Qor.AsnAcp_NoLvls - Np;
        if (Np > 0) {
            Qor.Omc_StdDev = (float)std::sqrt(S / Np);
            QorLogRule('-');
            QorLog("OMC REJECTION LEVEL= %-20.4lf           ASN LINES ACCEPTED = %-ld\n", Qor.Lsf_RejLvl, (long)Np);
            QorLog("OMC STD DEV        = %-20.6f           ASN LINES REJECTED = %-ld\n", Qor.Omc_StdDev,
                   (long)Qor.AsnRej_NoLvls);
            if (Qor.Lsf_Nrm_Stat == 1)
                QorLog("NORM STD DEV       = %-20.6lf           UNIFORM UNCERTAINTY USED   \n", sigma_n);
            QorLogRule('-');
        }
        if (Np == N) {
            QorLog("CYCLE EXIT - NO REJECTED LINES BASED ON NEW PARAMETERS AND OLD DERIVATIVES\n");
            QorLogRule('-');
        } else {
            QorLog("\n");
        }
        N = Np;
        // store the varied constants
        for (LONG jj = 1; jj <= F; ++jj) {
            const Param &p = prm[lista[jj]];
            double val = a[lista[jj]];
            if (kind == 2 && p.state == ST_EXC && p.entry != QOR_ORI) val += Qor.RC_Prm[ST_GND][p.entry];
            Qor.RC_Prm[p.state][p.entry] = val;
            if (p.entry <= QOR_C && val < 0.0) {
                QorBoth("LEAST SQUARES FIT - NEGATIVE A,B,C PRODUCED!\n");
                QorLog("STATE=[%s] PARM[%ld]=[%lf]\n", QorNarrow(Qor.St_TStr[p.state]).c_str(), (long)p.entry, val);
                return FALSE;
            }
        }
    }

    QorLog("                                FINAL PARAMETERS\n");
    PrntPrm();
    Qor.AsnAcp_NoLvls = N;
    QorLog("\nOMC REJECTION LEVEL= %-20.4lf           ASN LINES ACCEPTED = %-ld\n", Qor.Lsf_RejLvl, (long)N);
    QorLog("OMC STD DEV        = %-20.6f           ASN LINES REJECTED = %-ld\n", Qor.Omc_StdDev, (long)Qor.AsnRej_NoLvls);
    QorLogRule('-');
    if (F > 0 && svdvar(v.data(), F, w.data(), Qor.RC_CovarianceMat) != 1) return FALSE;
    for (LONG i = 1; i <= F; ++i)
        for (LONG j = 1; j <= F; ++j) Qor.RC_CovarianceMat[i][j] *= sigma_n * sigma_n;
    QorLog("COVARIANCE MATRIX:");
    for (LONG i = 1; i <= F; ++i) {
        QorLog("\n    ");
        for (LONG j = 1; j <= F; ++j) QorLog("%-10.1le", Qor.RC_CovarianceMat[i][j]);
    }
    QorLog("\n");
    for (LONG j = 1; j <= F; ++j) {
        const Param &p = prm[lista[j]];
        Qor.RC_StdDev[p.state][p.entry] = std::sqrt(std::fabs(Qor.RC_CovarianceMat[j][j]));
    }
    if (!Ham2Trs()) return FALSE;
    // assigned lines of the final calculation still beyond the rejection level
    for (LONG i = 0; i < QorAsnLn_Matched; ++i) {
        LONG line = Qor.FI_AsnLn_Idx[i], asn = QorAsnLn_Asn[i];
        if (std::fabs(Qor.AsnErg_Vector[asn] - Qor.FI_Sim_Erg[line]) >= Qor.Lsf_RejLvl) Qor.FI_BT_Lbl[line] = 'R';
    }
    // the counts of the file are those of the fit
    Qor.AsnAcp_NoLvls = N;
    Qor.AsnRej_NoLvls = Qor.Asn_NoLvls - N;
    QorTrace("LsfTrs", FALSE);
    return TRUE;
}
