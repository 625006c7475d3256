// Least-squares fit of the 29 parameters to the assigned lines of the line
// list, with the frequency derivatives of the derivative file: singular value
// decomposition (type 1), normal equations on the frequencies (type 2) or on
// observed minus calculated (type 3); the fit log and the list of frequencies
// predicted by the new constants. covsrt and lfit follow the published
// normal-equation routines; the decompositions come from the numerical library.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "vexa/numerics/linalg.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/core/line_print.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The decomposition, back-substitution, covariance and elimination are the
// numerical library's; there a failure shows its message and returns -1, here
// it ends the run like every other numerical failure.
void svd_decompose(double **a, int m, int n, double *w, double **v)
{
    // Any return other than 1 from the library ends the run through nrerror, which first reports
    // an earlier failed write to the scratch folder if there was one.
    if (::svdcmp(a, m, n, w, v) != 1) nrerror("svdcmp failed");
}

void svd_backsubstitute(double **u, double *w, double **v, int m, int n, double *b, double *x)
{
    // The 1-based index list 1..n handed to svbksb (slot 0 unused), built afresh on every call.
    std::vector<LONG> lista((size_t)n + 1);
    for (int k = 1; k <= n; k++) lista[(size_t)k] = k;
    if (::svbksb(u, w, v, m, n, b, x, lista.data()) != 1) nrerror("svbksb failed");
}

void svd_covariance(double **v, int ma, double *w, double **cvm)
{
    if (::svdvar(v, ma, w, cvm) != 1) nrerror("svdvar failed");
}

void gauss_jordan(double **a, int n, double **b, int m)
{
    if (::gaussj(a, n, b, m) != 1) nrerror("gaussj: Singular Matrix");
}

// Moves the packed mfit x mfit covariance, where the fitted parameters sit in the leading rows and
// columns, back to each parameter's own index. It first zeroes everything past mfit, then walks j
// down from ma, so every swap target k is at most j. Example: ma 3, ia {1,0,1}: slots 1 and 2 hold
// parameters 1 and 3; j 3 swaps slot 2 with 3, and j 1 swaps 1 with itself, leaving row and column
// 2 zero.
void covsrt(double **covar, int ma, const int *ia, int mfit)
{
    for (int i = mfit + 1; i <= ma; i++)
        for (int j = 1; j <= i; j++) covar[i][j] = covar[j][i] = 0.0;
    int k = mfit;
    for (int j = ma; j >= 1; j--)
        if (ia[j]) {
            for (int i = 1; i <= ma; i++) std::swap(covar[i][k], covar[i][j]);
            for (int i = 1; i <= ma; i++) std::swap(covar[k][i], covar[j][i]);
            k--;
        }
}

// Normal equations of the fitted parameters. diff: y are differences, the
// solution is added to a, no weights and chi-square 0.
void lfit(double **X, const double *y, const double *sig, int ndat, double *a, const int *ia, int ma,
          double **covar, double *chisq, bool diff)
{
    int mfit = 0;
    for (int j = 1; j <= ma; j++)
        if (ia[j]) mfit++;
    // Without a fitted parameter the system passed to gauss_jordan would be empty.
    if (mfit == 0) nrerror("lfit: no parameters to be fitted");
    // A single right-hand column of which only rows 1..mfit are used; gauss_jordan overwrites it
    // with the solution.
    KtMat beta(1, ma, 1, 1);
    for (int j = 1; j <= ma; j++) {
        for (int k = 1; k <= ma; k++) covar[j][k] = 0.0;
        beta[j][1] = 0.0;
    }
    for (int i = 1; i <= ndat; i++) {
        double ym = y[i];
        // In an absolute fit the fixed parameters' share is taken off y, so the fitted ones
        // explain only the rest; differences need no such step.
        if (!diff)
            for (int j = 1; j <= ma; j++)
                if (!ia[j]) ym -= a[j] * X[j][i];
        // A difference fit is unweighted: sig is not read at all.
        double sig2i = diff ? 1.0 : 1.0 / (sig[i] * sig[i]);
        // j numbers the fitted parameters 1..mfit in index order. Only the lower triangle (m <= l)
        // is summed here, and it is mirrored after the loop.
        for (int j = 0, l = 1; l <= ma; l++) {
            if (!ia[l]) continue;
            double wt = X[l][i] * sig2i;
            j++;
            for (int k = 0, m = 1; m <= l; m++)
                if (ia[m]) covar[j][++k] += wt * X[m][i];
            beta[j][1] += ym * wt;
        }
    }
    for (int j = 2; j <= mfit; j++)
        for (int k = 1; k < j; k++) covar[k][j] = covar[j][k];
    // covsrt then reads the leading mfit block of covar as the covariance, and beta as the fitted
    // values or corrections.
    gauss_jordan(covar, mfit, beta, 1);
    for (int j = 0, l = 1; l <= ma; l++)
        if (ia[l]) {
            ++j;
            // A difference fit adds the correction to the starting value; an absolute fit replaces
            // the value.
            a[l] = diff ? a[l] + beta[j][1] : beta[j][1];
        }
    *chisq = 0.0;
    // chisq stays 0 for a difference fit.
    if (!diff)
        for (int i = 1; i <= ndat; i++) {
            double sum = 0.0;
            for (int j = 1; j <= ma; j++) sum += a[j] * X[j][i];
            *chisq += ((y[i] - sum) / sig[i]) * ((y[i] - sum) / sig[i]);
        }
    covsrt(covar, ma, ia, mfit);
}

// printf formats of each log row's first column (the old value), indexed by row 1..14 within a
// state.
const char *LABELS[14] = {"A%10.3f", "B%10.3f", "C%10.3f", "DK%9.3f", "DJK%8.3f", "DJ%9.3f", "dK%9.3f",
                          "dJ%9.3f", "PX%9.3f", "PY%9.3f", "PZ%9.3f", "uA%9.3f", "uB%9.3f", "uC%9.3f"};
// Indexed by i-1 for ground parameters 1..14 and by i-15 for excited 15..28.
const char *NAMES[14] = {" A   ", " B   ", " C   ", " Dk  ", " Djk ", " Dj  ", " dk  ",
                         " dj  ", " Px  ", " Py  ", " Pz  ", " uA  ", " uB  ", " uC  "};

// Reads one text line (at most 249 characters kept); false at end of file.
bool read_line(FILE *fp, std::string &out)
{
    char buf[256];
    if (!fgets(buf, sizeof buf, fp)) return false;
    out = buf;
    // An over-long line has its rest skipped up to the newline, so the next read starts on the
    // next list line and stays paired with its derivative record. A newline is appended there and
    // to a last line without one, so every returned line ends in one.
    if (!out.empty() && out.back() != '\n') {
        int ch;
        while ((ch = fgetc(fp)) != EOF && ch != '\n') {}
        out.push_back('\n');
    }
    return true;
}

// One line of the line list as the fit reads it, by its words: the band
// letter, the upper and the lower J Ka Kc M, the intensity, the observed and
// the calculated frequency, and on an assigned line their difference (13
// words). `keep` is the length of the line up to the end of its intensity,
// the part a rewrite keeps. Numbers are taken by their words, not by their
// columns: a value of more digits than its column is written wider.
struct KTLISTLINE {
    bool assigned = false;
    double obs = 0.0, calc = 0.0, diff = 0.0;
    size_t keep = 0;
};

KTLISTLINE parse_list_line(const std::string &line)
{
    KTLISTLINE l;
    std::vector<std::string> words;
    std::vector<size_t> ends;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isspace((unsigned char)line[i])) i++;
        size_t j = i;
        while (j < line.size() && !isspace((unsigned char)line[j])) j++;
        if (j > i) {
            words.push_back(line.substr(i, j - i));
            ends.push_back(j);
        }
        i = j;
    }
    // ends[9] is the end of the tenth word, the intensity; a line without a tenth word is kept
    // whole.
    l.keep = words.size() > 9 ? ends[9] : line.size();
    // A line counts as assigned only with at least 13 words whose 11th to 13th words all parse;
    // one with 12 words stays unassigned.
    if (words.size() >= 13) {
        l.assigned = RotorParseDouble(words[10], &l.obs) && RotorParseDouble(words[11], &l.calc) &&
                     RotorParseDouble(words[12], &l.diff);
    }
    return l;
}

} // namespace

// Re-reads the line list and its derivative file, through kt_out_read_path so that files of this
// run not yet put in place are found. It predicts each frequency as par[29] + sum d[k] par[k+1]
// and returns the rms of observed minus predicted over assigned lines, 0 with none. Example:
// residuals 0.3 and -0.4 give sqrt(0.25/2) = 0.354.
double derapprox(const double *par, const std::string &outname, int nlines)
{
    FILE *fa = fopen(kt_out_read_path(outname + ".a").c_str(), "r");
    if (!fa) run_time_error("derapprox trouble opening lines.dat");
    FILE *fdv = fopen(kt_out_read_path(outname + ".d").c_str(), "rb");
    if (!fdv) {
        fclose(fa);
        run_time_error("derapprox trouble opening lines.dv");
    }
    FILE *fo = kt_out_open(outname + "d.a", "w");
    double ss = 0.0;
    int nass = 0;
    std::string line;
    for (int i = 0; i < nlines; i++) {
        // Both files must hold at least nlines lines and records; one 28-double record belongs to
        // each line.
        if (!read_line(fa, line)) run_time_error("unexpected EOF in lines.dat file (derapprox)");
        double d[28];
        if (fread(d, sizeof(double), 28, fdv) != 28) run_time_error("unexpected EOF in lines.dv file (derapprox)");
        double f = par[29];
        for (int k = 0; k < 28; k++) f += d[k] * par[k + 1];
        // The line up to its intensity as the line list has it, then the
        // frequencies: the line printer keeps the observed frequency apart
        // from an intensity that ends in a digit.
        const KTLISTLINE l = parse_list_line(line);
        const std::string keep = line.substr(0, l.keep);
        if (l.assigned) {
            FilePrintf(fo, "%s%17.4f %17.4f %15.4f\n", keep.c_str(), l.obs, f, l.obs - f);
            ss += (l.obs - f) * (l.obs - f);
            nass++;
        } else {
            // Unassigned lines are written with 0 as the observed frequency and no difference
            // column.
            FilePrintf(fo, "%s%17.4f %17.4f\n", keep.c_str(), 0.0, f);
        }
    }
    fclose(fa);
    fclose(fdv);
    kt_out_close(outname + "d.a");
    return nass ? sqrt(ss / nass) : 0.0;
}

void mklsf(double *par, const int *fit, double field, double lsq_cutoff, double uncertainty, int nfound,
           const std::string &outname, int dm, int fittype)
{
    if (dm != 0 && dm != 1) run_time_error("STOP, I can only fit one spectrum at a time, change dm to 0 or 1");
    // Treats a field as zero when adding it to 1 leaves 1 in float precision, i.e. below about
    // 6e-8.
    if ((float)(field + 1.0) == 1.0f) {
        printf("Why are you using this program to fit a zero feild spectrum?\n");
        printf("Use something else...\nSetting feild to 1.0 to aviod divide by zero\n");
        field = 1.0;
    }
    // G converts the dipole parameters (12-14 and 26-28) between MHz and Debye; the log divides by
    // it.
    double G = field * KT_DEBYE_VCM_MHZ;
    int nfit = 0;
    for (int i = 1; i <= 29; i++)
        if (fit[i]) nfit++;
    // An early check against nfound; the check on accepted lines below is stricter and needs nacc
    // > nfit.
    if (nfound < nfit && fittype > 0) {
        fprintf(stderr, "Sorry, I can't fit %i parameters with %i data points\n", nfit, nfound);
        run_time_error("STOP not enough assignments");
    }
    FILE *fa = fopen(kt_out_read_path(outname + ".a").c_str(), "r");
    if (!fa) run_time_error("can't find lines.dat");
    FILE *fdv = fopen(kt_out_read_path(outname + ".d").c_str(), "rb");
    if (!fdv) {
        fclose(fa);
        run_time_error("can't find derivatives file");
    }
    FILE *lg = kt_out_open(outname + ".log", "w");
    FilePrintf(lg, ">>>>>>>>> kaltor log file <<<<<<<<<<\n");
    FilePrintf(lg, "\n\nLeast squares fitting routine:\n");
    FilePrintf(lg, "\n>>>>>>>>> initial parameters <<<<<<<<<<\n\n");
    for (int st = 0; st <= 1; st++) {
        int o = st * 14;
        if (st == 0) FilePrintf(lg, "\nGround State:\n\n\tA  = %8.3f\tB  = %8.3f\tC  = %8.3f  (MHz)\n", par[o + 1], par[o + 2], par[o + 3]);
        else FilePrintf(lg, "\nExcited State:\n\n\tA  = %8.3f\tB =  %8.3f\tC =  %8.3f  (MHz)\n", par[o + 1], par[o + 2], par[o + 3]);
        FilePrintf(lg, "\n\tDK = %8.3f\tDJK= %8.3f\tDJ = %8.3f  (MHz)\n", par[o + 4], par[o + 5], par[o + 6]);
        FilePrintf(lg, "\n\tdK = %8.3f\tdJ = %8.3f                  (MHz)\n", par[o + 7], par[o + 8]);
        FilePrintf(lg, "\n\tPx = %8.3f\tPy = %8.3f\tPz = %8.3f  (MHz)\n", par[o + 9], par[o + 10], par[o + 11]);
        FilePrintf(lg, "\n\tuA = %8.3f\tUb = %8.3f\tUc = %8.3f  (Debye)\n", par[o + 12] / G, par[o + 13] / G, par[o + 14] / G);
    }
    FilePrintf(lg, "\n\tOrigin = %11.4f", par[29]);
    FilePrintf(lg, "\n\nGround State Inertial Parameters Varied:\n");
    for (int i = 1; i <= 14; i++)
        if (fit[i]) FilePrintf(lg, "%s", NAMES[i - 1]);
    FilePrintf(lg, "\n\nExcited State Inertial Parameters Varied:\n");
    for (int i = 15; i <= 28; i++)
        if (fit[i]) FilePrintf(lg, "%s", NAMES[i - 15]);
    FilePrintf(lg, fit[29] ? "\n\nOrigin is varied" : "\n\nOrigin is fixed!");
    FilePrintf(lg, "\n\nREJECTED LINES:\n");

    // Accepted lines: y, design columns, uncertainties (1-based).
    std::vector<double> ys(1), X28;
    int nread = 0, nrej = 0;
    double ss = 0.0;
    std::string line;
    // Every list line consumes one derivative record, assigned or not, keeping the two files
    // aligned; nread counts all lines for derapprox.
    while (read_line(fa, line)) {
        double d[28];
        if (fread(d, sizeof(double), 28, fdv) != 28) run_time_error("file read #1a problem");
        nread++;
        const KTLISTLINE l = parse_list_line(line);
        if (!l.assigned) continue;
        const double obs = l.obs, diff = l.diff;
        // Lines whose |obs - calc| exceeds the cutoff are logged with their text and left out.
        if (fabs(diff) > lsq_cutoff) {
            FilePrintf(lg, "%s", line.c_str());
            nrej++;
            continue;
        }
        // Type 3 fits the differences; the others fit absolute frequencies.
        ys.push_back(fittype == 3 ? diff : obs);
        X28.insert(X28.end(), d, d + 28);
        ss += diff * diff;
    }
    // ys[0] is a placeholder that makes ys 1-based.
    int nacc = (int)ys.size() - 1;
    double omc = nacc ? sqrt(ss / nacc) : 0.0;
    FilePrintf(lg, "\n\n%i lines accepted\n%i lines rejected\n", nacc, nrej);
    FilePrintf(lg, "OMC = %f\n\n", omc);
    if (fittype >= 1 && fittype <= 3 && nacc <= nfit) {
        FilePrintf(lg, "Sorry, I can't fit %i parameters with %i accepted lines\n", nfit, nacc);
        fprintf(stderr, "Sorry, I can't fit %i parameters with %i accepted lines\n", nfit, nacc);
        fclose(fa);
        fclose(fdv);
        char msg[160];
        snprintf(msg, sizeof msg, "STOP the fit needs more accepted lines (%i) than fitted parameters (%i)", nacc, nfit);
        run_time_error(msg);
    }
    // The scale for the standard deviations, the pre-fit rms with nacc - nfit degrees of freedom.
    // Example: ss 0.5, 12 lines, 2 parameters give sqrt(0.05) = 0.224. The 1.0 branch is reached
    // only for a fit type outside 1..3.
    double s = nacc > nfit ? sqrt(ss / (nacc - nfit)) : 1.0;

    // Rows 1..28 hold the derivatives and row 29 a column of ones for the origin; one column per
    // accepted line, at least one for the allocation.
    KtMat X(1, 29, 1, nacc > 0 ? nacc : 1);
    std::vector<double> sig((size_t)nacc + 1, uncertainty);
    for (int k = 1; k <= nacc; k++) {
        for (int j = 1; j <= 28; j++) X[j][k] = X28[(size_t)(k - 1) * 28 + j - 1];
        X[29][k] = 1.0;
    }
    // anew starts as par, so unfitted entries keep their values; sd stays 0 for them.
    double anew[30], sd[30] = {};
    memcpy(anew, par, sizeof anew);
    KtMat cov(1, 29, 1, 29);
    for (int i = 1; i <= 29; i++)
        for (int j = 1; j <= 29; j++) cov[i][j] = 0.0;
    std::vector<int> fitidx;
    for (int i = 1; i <= 29; i++)
        if (fit[i]) fitidx.push_back(i);
    double chisq = 0.0;
    std::unique_ptr<KtMat> cvm;
    if (fittype == 1 && nfit > 0) {
        KtMat u(1, nacc, 1, nfit), v(1, nfit, 1, nfit);
        KtVec w(1, nfit), b(1, nacc), x(1, nfit);
        cvm = std::make_unique<KtMat>(1, nfit, 1, nfit);
        // Only the fitted columns enter u, and the fixed parameters' share is taken off b; both
        // are scaled by 1/sig.
        for (int k = 1; k <= nacc; k++) {
            double yk = ys[k];
            for (int j = 1; j <= 29; j++)
                if (!fit[j]) yk -= par[j] * X[j][k];
            double t = 1.0 / sig[k];
            for (int j = 0; j < nfit; j++) u[k][j + 1] = X[fitidx[j]][k] * t;
            b[k] = yk * t;
        }
        svd_decompose(u, nacc, nfit, w, v);
        double wmax = 0.0;
        for (int j = 1; j <= nfit; j++)
            if (w[j] > wmax) wmax = w[j];
        // Singular values below 1e-5 of the largest are set to zero, so that those nearly
        // dependent combinations are dropped rather than amplified.
        for (int j = 1; j <= nfit; j++)
            if (w[j] < 1e-5 * wmax) w[j] = 0.0;
        svd_backsubstitute(u, w, v, nacc, nfit, b, x);
        for (int j = 0; j < nfit; j++) anew[fitidx[j]] = x[j + 1];
        for (int k = 1; k <= nacc; k++) {
            double sum = 0.0;
            for (int j = 1; j <= 29; j++) sum += anew[j] * X[j][k];
            chisq += ((ys[k] - sum) / sig[k]) * ((ys[k] - sum) / sig[k]);
        }
        svd_covariance(v, nfit, w, *cvm);
        // cvm is indexed by position in fitidx, not by parameter number.
        for (int j = 0; j < nfit; j++) sd[fitidx[j]] = sqrt(fabs((*cvm)[j + 1][j + 1])) * s;
    } else if (fittype == 2 || fittype == 3) {
        // After covsrt, cov holds each parameter at its own index, so cov[i][i] is read directly.
        lfit(X, ys.data(), sig.data(), nacc, anew, fit, 29, cov, &chisq, fittype == 3);
        for (int i = 1; i <= 29; i++) sd[i] = fit[i] ? sqrt(fabs(cov[i][i])) * s : 0.0;
    }

    FilePrintf(lg, "RESULTS OF FIT:\nfitting method:  ");
    if (fittype == 1) FilePrintf(lg, " Singular Value Decomposition (abs) following matrix diagionalization\n\n");
    else if (fittype == 2) FilePrintf(lg, " Direct Solution of Normal Eqations (abs) following matrix diagionalization\n\n");
    else if (fittype == 3) FilePrintf(lg, " Direct Solution of Normal Eqations (diff) following matrix diagionalization\n\n");
    FilePrintf(lg, "Old Constant\tNew Constant\tNew - Old     ");
    FilePrintf(lg, "Standard Deviation\n\n");
    for (int st = 0; st <= 1; st++) {
        FilePrintf(lg, st == 0 ? "Ground State\n\n" : "\nExcited State\n\n");
        for (int r = 1; r <= 14; r++) {
            int i = st * 14 + r;
            // Rows 12-14 of each state are divided by G and so shown in Debye.
            double scale = r >= 12 ? G : 1.0;
            FilePrintf(lg, LABELS[r - 1], par[i] / scale);
            if (fit[i]) FilePrintf(lg, "%15.3f%15.3f%15.3f\n", anew[i] / scale, (anew[i] - par[i]) / scale, sd[i] / scale);
            else FilePrintf(lg, "%15.3f%15.3f%15.3f\t(not fit)\n", par[i] / scale, 0.0, 0.0);
        }
    }
    FilePrintf(lg, "\nORI\n%11.3f", par[29]);
    if (fit[29]) FilePrintf(lg, "%15.3f%15.3f%15.3f\n", anew[29], anew[29] - par[29], sd[29]);
    else FilePrintf(lg, "%15.3f%15.3f%15.3f\t(not fit)\n\n", par[29], 0.0, 0.0);
    // Only fitted parameters are updated; the kappa and dI lines below use the new constants.
    for (int i = 1; i <= 29; i++)
        if (fit[i]) par[i] = anew[i];
    for (int st = 0; st <= 1; st++) {
        double A = par[st * 14 + 1], B = par[st * 14 + 2], C = par[st * 14 + 3];
        FilePrintf(lg, st == 0 ? "Ground State:\n" : "Excited State:\n");
        FilePrintf(lg, "\tkappa = %6.3f\n", (2 * B - A - C) / (A - C));
        FilePrintf(lg, "\tdI    = %6.3f\n", 505379.1 / C - 505379.1 / B - 505379.1 / A);
    }
    FilePrintf(lg, "\nCOVARIANCE MATRIX\n");
    // Both branches print the fitted parameters only, in index order.
    if (fittype == 1 && cvm) {
        for (int i = 1; i <= nfit; i++) {
            for (int j = 1; j <= nfit; j++) FilePrintf(lg, "%8.4f ", (*cvm)[i][j]);
            FilePrintf(lg, "\n");
        }
    } else if (fittype == 2 || fittype == 3) {
        for (int i : fitidx) {
            for (int j : fitidx) FilePrintf(lg, "%8.4f ", cov[i][j]);
            FilePrintf(lg, "\n");
        }
    }
    FilePrintf(lg, "\nOMC SD BEFORE FIT  = %8.3f\n", omc);
    FilePrintf(lg, "\nCHI SQUARED OF FIT = %8.3f\n", chisq);
    // The inputs are closed before derapprox opens them again.
    fclose(fa);
    fclose(fdv);
    // nread makes derapprox predict every list line, not only the accepted ones.
    double after = derapprox(par, outname, nread);
    FilePrintf(lg, "\nOMC SD AFTER FIT   = %8.3f\n", after);
    kt_out_close(outname + ".log");
}
