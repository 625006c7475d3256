// Output files: the zero-field line list outname + "NF.a", and the in-field
// line lists with their derivative files after matching the calculated lines
// against the assignment file. Lists are ordered by falling frequency.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "vexa/core/console_run.h"
#include "vexa/core/line_print.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Maps band codes from store_line (1-4) and store_line_nf (1-7) to a two-character prefix: 1 and 4
// give A, 2 and 5 give B, 3 and 6 give C, 7 gives D, and anything else gives E.
const char *band_prefix(int band)
{
    switch (band) {
    case 1: case 4: return "A ";
    case 2: case 5: return "B ";
    case 3: case 6: return "C ";
    case 7: return "D ";
    default: return "E ";
    }
}

} // namespace

// Reads the zero-field records of store_line_nf whole, deletes the scratch files, sorts by
// frequency with indexx, and prints from the highest frequency down. Only bands 1-3 get A, B or C;
// bands 4-7 print E.
void mkout_nf(int, int numlines, const std::string &outname)
{
    FILE *fd = kt_fopen("TRSDAT2NF.dbs", "rb");
    if (!fd) run_time_error("mkout can't find TRSDAT2");
    FILE *fq = kt_fopen("TRSDAT3NF.dbs", "rb");
    if (!fq) run_time_error("mkout can't find TRSDAT3");
    // A negative count is treated as zero lines.
    size_t n = numlines > 0 ? (size_t)numlines : 0;
    std::vector<double> d(4 * n);
    std::vector<int32_t> q(8 * n);
    if (fread(d.data(), sizeof(double), d.size(), fd) != d.size()) run_time_error("NF trouble reading TRSDAT2");
    if (fread(q.data(), sizeof(int32_t), q.size(), fq) != q.size()) run_time_error("NF trouble reading TRSDAT3");
    fclose(fd);
    fclose(fq);
    kt_remove("TRSDAT2NF.dbs");
    kt_remove("TRSDAT3NF.dbs");
    // indexx works 1-based, so element 0 of f and idx is unused.
    std::vector<double> f(n + 1);
    std::vector<int> idx(n + 1);
    for (size_t i = 0; i < n; i++) f[i + 1] = d[4 * i];
    if (n) indexx((int)n, f.data(), idx.data());
    const std::string nfname = outname + "NF.a";
    FILE *fo = kt_out_open(nfname, "w");
    // With n = 0 the unsigned r starts at 0, fails r >= 1, and the file is left empty.
    for (size_t r = n; r >= 1; r--) {
        size_t i = (size_t)idx[r] - 1;
        const int32_t *l = &q[8 * i];
        const char *pre = l[1] == 1 ? "A  " : l[1] == 2 ? "B  " : l[1] == 3 ? "C  " : "E  ";
        // The intensity spans decades: seven digits of the exponent form.
        FilePrintf(fo, "%s%2i %2i %2i  %2i %2i %2i %12.6e      0.0000  %12.4f\n", pre, l[5], l[6], l[7], l[2], l[3], l[4],
                   d[4 * i + 3], d[4 * i]);
    }
    kt_out_close(nfname);
}

// For each delta-M list that has lines, writes base.a and base.d in falling frequency. The suffix
// "0" or "1" is added only when both lists have lines. Returns the number of calculated lines
// matched to an assignment.
int mkout(int, int n0, int n1, const std::string &outname, const std::string &asnname,
          const std::vector<KTASSIGNMENT> *assigned, const double *, double lsq_cutoff)
{
    if (n0 == 0 && n1 == 0) run_time_error("STOP no lines calculated!");
    static const std::vector<KTASSIGNMENT> none;
    // A missing assignment list behaves as an empty one, so every line is printed unmatched.
    const std::vector<KTASSIGNMENT> &asn = assigned ? *assigned : none;
    bool have_asn = assigned != nullptr;
    if (!have_asn) printf("no assignment file (%s) found!\n", asnname.c_str());
    int found = 0;
    for (int typ = 0; typ <= 1; typ++) {
        int nl = typ == 0 ? n0 : n1;
        if (nl <= 0) continue;
        std::string base = outname;
        if (n0 > 0 && n1 > 0) base += typ == 0 ? "0" : "1";
        FILE *fa = kt_out_open(base + ".a", "w");
        FILE *fdv = kt_out_open(base + ".d", "wb");
        const char *n2 = typ == 0 ? "TRSDAT2.dbs" : "TRS1DAT2.dbs", *n3 = typ == 0 ? "TRSDAT3.dbs" : "TRS1DAT3.dbs";
        FILE *fd = kt_fopen(n2, "rb");
        if (!fd) run_time_error(typ == 0 ? "mkout can't find TRSDAT2" : "mkout can't find TRS1DAT2");
        FILE *fq = kt_fopen(n3, "rb");
        if (!fq) run_time_error(typ == 0 ? "mkout can't find TRSDAT3" : "mkout can't find TRS1DAT3");
        // Filled whole by the reads (or the run ends), so not zeroed first:
        // for a large run these are hundreds of megabytes.
        const size_t nd = 30 * (size_t)nl, nq = 10 * (size_t)nl;
        std::unique_ptr<double[]> d(new double[nd]);
        std::unique_ptr<short[]> q(new short[nq]);
        if (fread(d.get(), sizeof(double), nd, fd) != nd)
            run_time_error(typ == 0 ? "trouble reading TRSDAT2" : "trouble reading TRS1DAT2");
        if (fread(q.get(), sizeof(short), nq, fq) != nq)
            run_time_error(typ == 0 ? "trouble reading TRSDAT3" : "trouble reading TRS1DAT3");
        fclose(fd);
        fclose(fq);
        kt_remove(n2);
        kt_remove(n3);
        std::vector<double> f((size_t)nl + 1);
        std::vector<int> idx((size_t)nl + 1);
        for (int i = 0; i < nl; i++) f[i + 1] = d[30 * (size_t)i];
        indexx(nl, f.data(), idx.data());
        for (int r = nl; r >= 1; r--) {
            size_t i = (size_t)idx[r] - 1;
            const double *rec = &d[30 * i];
            const short *l = &q[10 * i];
            // The .d file gets the 28 derivative doubles of each line in the same order as the
            // lines of .a.
            if (fwrite(rec + 2, sizeof(double), 28, fdv) != 28)
                output_error(typ == 0 ? "mkout has trouble writing derivatives 1" : "mkout has trouble writing derivatives 2");
            // The key puts the upper label and mup first and the lower label and mlo second. It is
            // compared bytewise with each assignment's lbl in a linear scan, and the first match
            // wins.
            int key[8] = {l[6], l[7], l[8], l[9], l[2], l[3], l[4], l[5]};
            const KTASSIGNMENT *hit = nullptr;
            for (const KTASSIGNMENT &a : asn)
                if (memcmp(a.lbl, key, sizeof key) == 0) {
                    hit = &a;
                    break;
                }
            // The intensity spans decades: seven digits of the exponent form
            // (readers, the fit's among them, take the line's words). The
            // frequencies keep their four decimals.
            if (hit) {
                // Observed minus calculated: with lsq_cutoff 0.5, observed 1000.2 and calculated
                // 999.6 give 0.6, and the line is marked "R ".
                double omc = hit->freq - rec[0];
                const char *pre = fabs(omc) >= lsq_cutoff ? "R " : band_prefix(l[1]);
                FilePrintf(fa, "%s%2i %2i %2i %2i.0  %2i %2i %2i %2i.0 %12.6e%17.4f %17.4f %15.4f\n", pre, key[0], key[1],
                           key[2], key[3], key[4], key[5], key[6], key[7], rec[1], hit->freq, rec[0], omc);
                found++;
            } else {
                FilePrintf(fa, "%s%2i %2i %2i %2i.0  %2i %2i %2i %2i.0 %12.6e           0.0000 %17.4f\n",
                           band_prefix(l[1]), key[0], key[1], key[2], key[3], key[4], key[5], key[6], key[7], rec[1],
                           rec[0]);
            }
        }
        kt_out_close(base + ".a");
        kt_out_close(base + ".d");
    }
    // found counts matched calculated lines across both lists, so a difference from the number of
    // assignments is reported either way.
    if (have_asn && (int)asn.size() != found) {
        printf("Number of assigned lines = %i Number found = %i\n", (int)asn.size(), found);
        printf("The difference is because the assigned lines weren't found in the new spectrum\n\n");
    }
    return found;
}
