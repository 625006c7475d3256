// Line store: contraction of a lower and an upper eigenvector with the
// direction-cosine matrices of a transition into its complex amplitude, the
// cut and band type, the raw line records of the in-field calculators and
// the zero-field line records; and addfun, which merges the raw records of
// one delta-M list into the line list the matching stage reads.
//
// The c-type direction cosines are imaginary relative to the a- and b-type
// ones, so the c sums enter the amplitude times i; a line's strength is the
// squared modulus of the summed complex amplitude. Real eigenvectors are the
// special case of zero imaginary parts.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Calls pair(j, k, which) for every pair of lower component j and upper
// component k (1-based) that the direction cosines of branch couple: which 0
// for the a-type pairs (delta K 0), 1 for the b- and c-type ones.
template <typename Pair> void for_each_pair(int branch, int nlo, int nup, Pair &&pair)
{
    // For a negative branch each upper component k couples to lower components k+1 (a-type) and k,
    // k+2 (b/c-type), so the lower vector is read up to index nup+2; nup = 2 gives the pairs
    // (2,1), (1,1), (3,1), (3,2), (2,2), (4,2).
    if (branch < 0) {
        for (int k = 1; k <= nup; k++) {
            pair(k + 1, k, 0);
            pair(k, k, 1);
            pair(k + 2, k, 1);
        }
    } else if (branch == 0) {
        // Branch 0 couples equal components a-type, then neighbours in both directions b/c-type;
        // starting at k = 2 keeps k-1 at 1 or above.
        for (int k = 1; k <= nlo; k++) pair(k, k, 0);
        for (int k = 2; k <= nlo; k++) {
            pair(k - 1, k, 1);
            pair(k, k - 1, 1);
        }
    } else {
        // The mirror of the negative branch: each lower component k couples to upper k+1, k and
        // k+2, so the upper vector is read up to nlo+2.
        for (int k = 1; k <= nlo; k++) {
            pair(k, k + 1, 0);
            pair(k, k, 1);
            pair(k, k + 2, 1);
        }
    }
}

} // namespace

// Sums, over the pairs that for_each_pair yields, the product of the lower component and the
// conjugate of the upper one, weighted by the matching direction cosine. The a-, b- and c-type
// sums are kept apart so that their separate squared moduli can decide the band afterwards.
KTAMP kt_contract(int branch, const double *gr, const double *gi, const double *er, const double *ei,
                  KTDIRCOS &dc)
{
    // Real and imaginary parts of the a-, b- and c-type partial sums.
    double sA = 0, sAi = 0, sB = 0, sBi = 0, sC = 0, sCi = 0;
    // Pair of lower component j and upper component k (1-based).
    auto pair = [&](int j, int k, int which) {
        // A null imaginary array stands for a real eigenvector.
        double g_r = gr[j - 1], g_i = gi ? gi[j - 1] : 0.0;
        double e_r = er[k - 1], e_i = ei ? ei[k - 1] : 0.0;
        // (g_r + i g_i)(e_r - i e_i): the real part is g_r e_r + g_i e_i and the imaginary part is
        // g_i e_r - g_r e_i.
        double re = g_r * e_r + g_i * e_i;
        double im = g_i * e_r - g_r * e_i;
        if (which == 0) {
            double A = dc.a(j, k);
            sA += re * A;
            sAi += im * A;
        } else {
            double B = dc.b(j, k), C = dc.c(j, k);
            sB += re * B;
            sBi += im * B;
            // Multiplying (re + i im) by i C gives -im C + i re C, so the c-type terms swap parts
            // with a sign change.
            sC -= im * C;
            sCi += re * C;
        }
    };
    for_each_pair(branch, dc.nlo, dc.nup, pair);
    KTAMP r;
    r.re = sA + sB + sC;
    r.im = sAi + sBi + sCi;
    // These per-type strengths are not parts of |re + i im|^2, because cross terms between the
    // types are left out; store_line uses them only to compare the types.
    r.a = sA * sA + sAi * sAi;
    r.b = sB * sB + sBi * sBi;
    r.c = sC * sC + sCi * sCi;
    return r;
}

// Sums the squared direction cosines over exactly the pairs that kt_contract visits. The
// eigenvectors play no part, so the result depends only on branch and dc.
double kt_dircos_bound(int branch, KTDIRCOS &dc)
{
    double sum = 0.0;
    auto pair = [&](int j, int k, int which) {
        if (which == 0) {
            double A = dc.a(j, k);
            sum += A * A;
        } else {
            double B = dc.b(j, k), C = dc.c(j, k);
            sum += B * B + C * C;
        }
    };
    for_each_pair(branch, dc.nlo, dc.nup, pair);
    return sum;
}

// Appends one raw in-field line when it passes the cut. The double record goes to fd and the short
// label record goes to fq, one of each per call; addfun reads the two files back in step.
int store_line(int, const KTAMP &amp, int jup, int jlo, int mup, int mlo, int, int, double elo, double eup,
               double pop, double cutoff, double origin, FILE *fd, FILE *fq, const short lblo[4],
               const short lbup[4], const double *dlo, const double *dup)
{
    double S = amp.re * amp.re + amp.im * amp.im;
    // The strength weighted by population must exceed 0.05 times cutoff. With cutoff 1, pop 0.5
    // and S 0.1, pop*S equals 0.05 and the line is dropped with return 0.
    if (0.05 * cutoff >= pop * S) return 0;
    short band;
    // The band is the type with the largest strength, and ties go to the earlier type. Band 4
    // remains only when every comparison fails, as with a NaN.
    if (amp.a >= amp.b && amp.a >= amp.c) band = 1;
    else if (amp.b >= amp.a && amp.b >= amp.c) band = 2;
    else if (amp.c >= amp.b && amp.c >= amp.a) band = 3;
    else band = 4;
    double rec[KT_RAW_DOUBLES];
    // Record layout: [0] frequency, [1] real amplitude, [2..15] lower derivatives, [16..29] upper
    // derivatives, [30] population, [31] imaginary amplitude.
    rec[0] = eup - elo + origin;
    rec[1] = amp.re;
    memcpy(rec + 2, dlo, 14 * sizeof(double));
    memcpy(rec + 16, dup, 14 * sizeof(double));
    rec[30] = pop;
    rec[31] = amp.im;
    // Label layout: a flag of 1, the band, lower label words 1..3, mlo, upper label words 1..3,
    // mup; word 0 of each label array is not stored.
    short q[10] = {1, band, lblo[1], lblo[2], lblo[3], (short)mlo, lbup[1], lbup[2], lbup[3], (short)mup};
    (void)jup;
    (void)jlo;
    if (fwrite(rec, sizeof(double), KT_RAW_DOUBLES, fd) != (size_t)KT_RAW_DOUBLES)
        run_time_error("trouble with file write (float) in store_line!");
    if (fwrite(q, sizeof(short), 10, fq) != 10) run_time_error("trouble with file write (int) in store_line!");
    return 1;
}

// The zero-field counterpart writes 4 doubles and 8 int32 per kept line, which mkout_nf reads
// back.
int store_line_nf(const KTAMP &amp, double elo, double eup, double pop, double threshold, double origin,
                  FILE *fd, FILE *fq, const int lblo[3], const int lbup[3])
{
    double I = pop * (amp.re * amp.re + amp.im * amp.im);
    double a = pop * amp.a, b = pop * amp.b, c = pop * amp.c;
    if (I <= threshold) return 0;
    int band;
    if (I == a) band = 1;
    else if (I == b) band = 2;
    else if (I == c) band = 3;
    else if (a > b && a > c) band = 4;
    else if (b > a && b > c) band = 5;
    else if (c > b && c > a) band = 6;
    else band = 7;
    double rec[4] = {eup - elo + origin, elo, eup, I};
    int32_t q[8] = {2, band, lblo[0], lblo[1], lblo[2], lbup[0], lbup[1], lbup[2]};
    if (fwrite(rec, sizeof(double), 4, fd) != 4) run_time_error("NF trouble with file write in store_line!");
    fwrite(q, sizeof(int32_t), 8, fq);
    return 1;
}

namespace {

// Key of the label words 2..9 of a line record, meaning the lower label with mlo and the upper
// label with mup; records with equal keys are merged in addfun.
struct LabelKey {
    short v[8];
    bool operator==(const LabelKey &o) const { return memcmp(v, o.v, sizeof v) == 0; }
};
struct LabelHash {
    size_t operator()(const LabelKey &k) const
    {
        // Each 16-bit value is XORed in and then multiplied, so the hash depends on the order of
        // the words.
        size_t h = 1469598103934665603ull;
        for (short s : k.v) h = (h ^ (uint16_t)s) * 1099511628211ull;
        return h;
    }
};

// The merged record keeps the frequency, puts the intensity in place of the real amplitude, and
// keeps the 28 derivative doubles. It drops the population and the imaginary part, so 30 doubles
// are written instead of the raw count.
void write_merged(FILE *fo, FILE *fl, const double *rec, double intensity, const short *q)
{
    double out[30];
    out[0] = rec[0];
    out[1] = intensity;
    memcpy(out + 2, rec + 2, 28 * sizeof(double));
    short lq[10];
    memcpy(lq, q, sizeof lq);
    // Label word 0, the flag, is replaced by lower label word 1 minus mlo.
    lq[0] = (short)(q[2] - q[5]);
    if (fwrite(out, sizeof(double), 30, fo) != 30) run_time_error("trouble with file write in addfun #1");
    if (fwrite(lq, sizeof(short), 10, fl) != 10) run_time_error("trouble with file write in addfun #2");
}

} // namespace

// Turns the raw files of one delta-M list (typ 0 or 1) into the merged files that mkout reads,
// deletes the raw files, and returns the count written, which becomes mkout's line count. A
// numlines below 1 returns unchanged and touches no file. The intensity is |amplitude|^2 * pop *
// 10.
int addfun(int typ, int numlines, double cutoff, int trueint, int zero_origin)
{
    if (typ != 0 && typ != 1) run_time_error("no meaning for typ in addfun");
    if (numlines < 1) return numlines;
    printf("tpy = %i numlines = %i\n", typ, numlines);
    const char *raw1 = typ == 0 ? "TRSDAT1.dbs" : "TRS1DAT1.dbs", *raw4 = typ == 0 ? "TRSDAT4.dbs" : "TRS1DAT4.dbs";
    const char *out2 = typ == 0 ? "TRSDAT2.dbs" : "TRS1DAT2.dbs", *out3 = typ == 0 ? "TRSDAT3.dbs" : "TRS1DAT3.dbs";
    FILE *fd = kt_fopen(raw1, "rb");
    if (!fd) run_time_error("addfun can't open file #1");
    FILE *fq = kt_fopen(raw4, "rb");
    if (!fq) run_time_error("addfun can't open file #2 ");
    FILE *fo = kt_fopen(out2, "wb");
    if (!fo) run_time_error("addfun can't open file #1");
    FILE *fl = kt_fopen(out3, "wb");
    if (!fl) run_time_error("addfun can't open file #2 ");
    // All the labels are read at once; the raw double records are streamed.
    std::vector<short> q((size_t)numlines * 10);
    if (fread(q.data(), sizeof(short), q.size(), fq) != q.size()) run_time_error("trouble reading TRSDAT4");
    int written = 0;
    double rec[KT_RAW_DOUBLES];
    // Without trueint each record stands alone: amplitude (0.1, 0.2) with pop 1 gives (0.01 +
    // 0.04) * 10 = 0.5.
    if (trueint == 0) {
        for (int i = 0; i < numlines; i++) {
            if (fread(rec, sizeof(double), KT_RAW_DOUBLES, fd) != (size_t)KT_RAW_DOUBLES)
                run_time_error("trouble reading TRSDAT1");
            double inten = (rec[1] * rec[1] + rec[31] * rec[31]) * rec[30] * 10.0;
            if (inten >= cutoff) {
                write_merged(fo, fl, rec, inten, &q[(size_t)i * 10]);
                written++;
            }
        }
    } else {
        // With trueint the complex amplitudes of all records sharing a label key are added before
        // squaring. Amplitudes 0.1 and 0.2 with pop 1 give 0.3^2 * 10 = 0.9, where handled apart
        // they would give 0.1 and 0.4.
        printf("Starting the unique finder, You are calculating the true intensities.\n");
        fflush(stdout);
        std::unordered_map<LabelKey, int, LabelHash> groups;
        // Groups are numbered in the order of first appearance; first and last hold the record
        // index that opens and the one that closes each group.
        std::vector<int> group_of(numlines), first, last;
        for (int i = 0; i < numlines; i++) {
            LabelKey k;
            memcpy(k.v, &q[(size_t)i * 10 + 2], sizeof k.v);
            auto it = groups.find(k);
            if (it == groups.end()) {
                it = groups.emplace(k, (int)first.size()).first;
                first.push_back(i);
                last.push_back(i);
            }
            group_of[i] = it->second;
            last[it->second] = i;
        }
        int ng = (int)first.size();
        printf("Ending the unique finder, num_unique = %i\n", ng);
        fflush(stdout);
        std::vector<double> sre(ng, 0.0), sim(ng, 0.0), f0(ng, 0.0);
        for (int i = 0; i < numlines; i++) {
            if (fread(rec, sizeof(double), KT_RAW_DOUBLES, fd) != (size_t)KT_RAW_DOUBLES)
                run_time_error("trouble reading TRSDAT1");
            int g = group_of[i];
            sre[g] += rec[1];
            sim[g] += rec[31];
            // Later members should share the first member's frequency. A member more than 1e-5
            // above it is printed as a diagnostic; deviations below the first member's frequency
            // are not reported.
            if (i == first[g]) {
                f0[g] = rec[0];
            } else if (rec[0] - f0[g] > 0.00001) {
                const short *l = &q[(size_t)i * 10];
                printf("%3i (%3i) %3i (%3i) %14.4f %14.4f\n", l[2], l[3] - l[4], l[5], l[6] - l[7], rec[1], f0[g]);
            }
        }
        for (int g = 0; g < ng; g++) {
            // The frequency, population and derivatives come from the group's last record, while
            // the labels come from its first.
            if (fseek(fd, (long)last[g] * KT_RAW_DOUBLES * (long)sizeof(double), SEEK_SET) != 0 ||
                fread(rec, sizeof(double), KT_RAW_DOUBLES, fd) != (size_t)KT_RAW_DOUBLES)
                run_time_error("trouble reading TRSDAT1");
            double inten = (sre[g] * sre[g] + sim[g] * sim[g]) * rec[30] * 10.0;
            // With zero_origin a negative frequency forces -1, which drops the line unless cutoff
            // is -1 or lower.
            if (zero_origin && rec[0] < 0) inten = -1.0;
            if (inten >= cutoff) {
                write_merged(fo, fl, rec, inten, &q[(size_t)first[g] * 10]);
                written++;
            }
        }
        printf("addfun done\n");
        fflush(stdout);
    }
    fclose(fd);
    fclose(fq);
    fclose(fo);
    fclose(fl);
    // The raw files are removed only here; a fatal error on the way leaves them to the scratch
    // folder's cleanup.
    kt_remove(raw1);
    kt_remove(raw4);
    return written;
}
