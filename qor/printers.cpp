// Diagnostic printers of qor (see printers.h).
#include "qor/printers.h"

#include <string>

#include "qor/qor_io.h"

// Forty dashes, printed twice per rule, so each rule is eighty characters wide, as wide as
// QorLogRule draws.
static const char kDashes[] = "----------------------------------------";

// Returns at once while the log is closed, so the traces and the origin line are skipped too.
void PrntPrm(void)
{
    if (!QorLogOpen()) return;
    QorTrace("PrntPrm", TRUE);
    for (int s = 0; s < 2; ++s) {
        QorLog(s == 0 ? "GROUND  STATE :\n" : "\nEXCITED STATE :\n");
        for (int k = 0; k <= QOR_PZ5; ++k) {
            std::string name = QorNarrow(Qor.RC_TStr[k]);
            BOOL third = (k % 3) == 2;
            BOOL expo = k >= QOR_DK && k <= QOR_dJ;
            // Constants QOR_DK through QOR_dJ are printed in exponent form with four digits and
            // the rest fixed with six decimals. The first two of each group of three are
            // left-justified to 22 characters, so the columns line up.
            if (expo)
                QorLog(third ? "%s = %.4le" : "%s = %-22.4le", name.c_str(), Qor.RC_Prm[s][k]);
            else
                QorLog(third ? "%s = %.6lf" : "%s = %-22.6lf", name.c_str(), Qor.RC_Prm[s][k]);
            // A line ends after every third constant and after the last, so a final group shorter
            // than three still ends its line.
            if (third || k == QOR_PZ5) QorLog("\n");
        }
    }
    // The origin is taken from the excited state only.
    QorLog("\n%s = %.6lf\n", QorNarrow(Qor.RC_TStr[QOR_ORI]).c_str(), Qor.RC_Prm[ST_EXC][QOR_ORI]);
    QorTrace("PrntPrm", FALSE);
}

BOOL PrntEigErg(LONG J, const short *ka, const short *kc, const double *erg)
{
    // Returns TRUE even with no log, so printing never fails the caller.
    if (!QorLogOpen()) return TRUE;
    QorTrace("PrntEigErg", TRUE);
    QorLog("\n\n%s%s\n", kDashes, kDashes);
    QorLog("|Ka Kc|     ENERGY                   J = %2ld\n", (long)J);
    QorLog("%s%s\n", kDashes, kDashes);
    for (LONG n = 0; n <= 2 * J; ++n) QorLog("|%2hd%3hd|%12.5lf\n", ka[n], kc[n], erg[n]);
    QorTrace("PrntEigErg", FALSE);
    return TRUE;
}

// The label of a level in the head of the eigenvector table: its Ka and Kc
// run together, Kc padded to eight ("%hd%-8hd": "01      "). Written as one
// word, since the line printer keeps two numbers apart.
static std::string KaKcLabel(short ka, short kc)
{
    std::string k = std::to_string(kc);
    if (k.size() < 8) k.append(8 - k.size(), ' ');
    return std::to_string(ka) + k;
}

BOOL PrntEigVec(LONG J, const short *ka, const short *kc, const double *vec)
{
    if (!QorLogOpen()) return TRUE;
    QorTrace("PrntEigVec", TRUE);
    const LONG N = 2 * J + 1;
    // Prints columns in blocks of eight. For example, J=5 gives N=11: columns 0..7, then 8..10,
    // each block repeating all eleven K rows.
    for (LONG first = 0; first < N; first += 8) {
        LONG last = first + 8 < N ? first + 8 : N;
        QorLog("%s%s\n", kDashes, kDashes);
        QorLog("|Ka Kc>  ");
        for (LONG n = first; n < last; ++n) QorLog("%s", KaKcLabel(ka[n], kc[n]).c_str());
        QorLog("\n%s%s\n", kDashes, kDashes);
        for (LONG k = 0; k < N; ++k) {
            QorLog("|K%4ld|", (long)(k - J));
            // Vector n occupies N consecutive entries, so its K component sits at k + n*N. The
            // size_t cast widens the product before it is used.
            for (LONG n = first; n < last; ++n) QorLog("%9.5lf", vec[k + (size_t)n * N]);
            QorLog("\n");
        }
        QorLog("%s%s\n\n", kDashes, kDashes);
    }
    QorTrace("PrntEigVec", FALSE);
    return TRUE;
}
