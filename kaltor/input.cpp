// The KALTOR input file: a token reader that skips "#" comments to the end
// of their line, the 34 items in their reading order, and the next input
// file written after a fit in the same layout with values that read back
// exactly.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <clocale>
#include <cmath>
#include <cstring>

std::string read_input_item(FILE *fp, int nwant)
{
    std::string buf;
    int count = 0;
    for (;;) {
        int ch;
        do ch = fgetc(fp);
        while (ch != EOF && isspace(ch));
        if (ch == EOF) input_error("trouble reading input file, check format");
        std::string tok;
        while (ch != EOF && !isspace(ch)) {
            tok.push_back((char)ch);
            ch = fgetc(fp);
        }
        if (tok[0] == '#') {
            while (ch != EOF && ch != '\n') ch = fgetc(fp);
            continue;
        }
        if (nwant == 0) {
            buf = tok;
            while (ch != EOF && ch != '\n' && buf.size() < 249) {
                buf.push_back((char)ch);
                ch = fgetc(fp);
            }
            return buf;
        }
        if (ch == '\n') ungetc(ch, fp);
        buf += tok;
        if (++count == nwant) return buf;
        buf.push_back(' ');
    }
}

namespace {

[[noreturn]] void refuse_number(const char *q)
{
    std::string tok;
    while (*q && isspace((unsigned char)*q)) q++;
    while (*q && !isspace((unsigned char)*q) && tok.size() < 40) tok.push_back(*q++);
    std::string msg = "the value " + tok + " in the input file does not fit its type or is not finite";
    input_error(msg.c_str());
}

// The number at q as scanf's %i reads it (decimal, 0 octal, 0x hexadecimal):
// false when q holds none, so the item keeps its value. A number that does
// not fit an int is refused, not converted.
bool scan_int(const char *q, int *out)
{
    char *end;
    errno = 0;
    long long v = strtoll(q, &end, 0);
    if (end == q) return false;
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) refuse_number(q);
    *out = (int)v;
    return true;
}

// The number at q as scanf's %lf reads it; NaN, infinity and values too
// large for a double are refused.
bool scan_real(const char *q, double *out)
{
    char *end;
    double v = strtod(q, &end);
    if (end == q) return false;
    if (!std::isfinite(v)) refuse_number(q);
    *out = v;
    return true;
}

// Moves q past the token at q.
const char *next_token(const char *q)
{
    while (*q && isspace((unsigned char)*q)) q++;
    while (*q && !isspace((unsigned char)*q)) q++;
    return q;
}

void ints(FILE *fp, int n, int *a, int *b = nullptr, int *c = nullptr, int *d = nullptr, int *e = nullptr)
{
    std::string s = read_input_item(fp, n);
    int *p[5] = {a, b, c, d, e};
    const char *q = s.c_str();
    // Each token in turn, whether or not the one before converted.
    for (int i = 0; i < n; i++, q = next_token(q)) scan_int(q, p[i]);
}

void reals(FILE *fp, int n, double *v)
{
    std::string s = read_input_item(fp, n);
    const char *q = s.c_str();
    for (int i = 0; i < n; i++, q = next_token(q)) scan_real(q, &v[i]);
}

void name(FILE *fp, std::string &out, const char *what)
{
    std::string s = read_input_item(fp, 1);
    if ((int)s.size() > KT_NAME_MAX) {
        char msg[200];
        snprintf(msg, sizeof msg, "the %s in the input file is longer than %i characters", what, KT_NAME_MAX);
        input_error(msg);
    }
    out = s;
}

} // namespace

void read_input(FILE *fp, KALTORRUN &r)
{
    ints(fp, 2, &r.jmax, &r.mmax);
    reals(fp, 3, &r.par[1]);
    ints(fp, 3, &r.fit[1], &r.fit[2], &r.fit[3]);
    reals(fp, 3, &r.tilt[1]);
    reals(fp, 3, &r.par[9]);
    ints(fp, 3, &r.fit[9], &r.fit[10], &r.fit[11]);
    reals(fp, 5, &r.par[4]);
    ints(fp, 5, &r.fit[4], &r.fit[5], &r.fit[6], &r.fit[7], &r.fit[8]);
    ints(fp, 1, &r.updelta);
    reals(fp, 3, &r.par[15]);
    ints(fp, 3, &r.fit[15], &r.fit[16], &r.fit[17]);
    reals(fp, 3, &r.tilt[4]);
    reals(fp, 3, &r.par[23]);
    ints(fp, 3, &r.fit[23], &r.fit[24], &r.fit[25]);
    reals(fp, 5, &r.par[18]);
    ints(fp, 5, &r.fit[18], &r.fit[19], &r.fit[20], &r.fit[21], &r.fit[22]);
    {
        std::string s = read_input_item(fp, 2);
        scan_real(s.c_str(), &r.par[29]);
        scan_int(next_token(s.c_str()), &r.fit[29]);
    }
    ints(fp, 1, &r.tm_met);
    reals(fp, 3, &r.tm[1]);
    reals(fp, 3, &r.dip[1]);
    reals(fp, 3, &r.dip[4]);
    {
        std::string s = read_input_item(fp, 2);
        scan_real(s.c_str(), &r.dip[7]);
        scan_int(next_token(s.c_str()), &r.dm);
    }
    ints(fp, 3, &r.dipfit[1], &r.dipfit[2], &r.dipfit[3]);
    ints(fp, 3, &r.dipfit[4], &r.dipfit[5], &r.dipfit[6]);
    ints(fp, 2, &r.dipfit[7], &r.trueint);
    ints(fp, 1, &r.basis);
    reals(fp, 1, &r.temperature);
    ints(fp, 4, &r.spin[0][0], &r.spin[0][1], &r.spin[1][0], &r.spin[1][1]);
    ints(fp, 1, &r.dksearch);
    reals(fp, 1, &r.cutoff);
    {
        double v[2] = {r.lsq_cutoff, r.uncertainty};
        reals(fp, 2, v);
        r.lsq_cutoff = v[0];
        r.uncertainty = v[1];
    }
    name(fp, r.outname, "output file name");
    name(fp, r.asnname, "assignment file name");
    ints(fp, 1, &r.fittype);
    memcpy(r.dip_read, r.dip, sizeof r.dip);
}

std::string kt_shortest(double v)
{
    char buf[64];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void write_next_input(const KALTORRUN &r)
{
    const double *par = r.par;
    double lo[3], up[3];
    if ((float)(r.dip[7] + 1.0) != 1.0f) {
        double F = r.dip[7] * KT_DEBYE_VCM_MHZ;
        double a[3] = {par[12] / F, par[13] / F, par[14] / F}, b[3] = {par[26] / F, par[27] / F, par[28] / F};
        dipole_unproject(r.tm_met, 0, r.tilt, a, lo);
        dipole_unproject(r.tm_met, 1, r.tilt, b, up);
    } else {
        // Without field the dipoles do not enter the spectrum: keep them as read.
        for (int i = 0; i < 3; i++) {
            lo[i] = r.dip_read[i + 1];
            up[i] = r.dip_read[i + 4];
        }
    }
    FILE *fp = fopen((r.outname + ".in").c_str(), "w");
    if (!fp) run_time_error("can't make new input file");
    auto vals = [&](const double *v, int n) {
        for (int i = 0; i < n; i++) fprintf(fp, " %s", kt_shortest(v[i]).c_str());
        fputc('\n', fp);
    };
    auto flags = [&](const int *v, int n) {
        for (int i = 0; i < n; i++) fprintf(fp, " %i", v[i]);
        fputc('\n', fp);
    };
    double upabc[3] = {par[15], par[16], par[17]};
    if (r.updelta == 1)
        for (int i = 0; i < 3; i++) upabc[i] -= par[i + 1];
    fprintf(fp, "# J MAX AND M MAX\n %i %i\n", r.jmax, r.mmax);
    fprintf(fp, "# LOWER STATE RIGID ROTOR CONSTANTS (A/B/C)\n");
    vals(&par[1], 3);
    fprintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[1], 3);
    fprintf(fp, "# LOWER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)\n");
    vals(&r.tilt[1], 3);
    fprintf(fp, "# LOWER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)\n");
    vals(&par[9], 3);
    fprintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[9], 3);
    fprintf(fp, "# LOWER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)\n");
    vals(&par[4], 5);
    fprintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[4], 5);
    fprintf(fp, "# UPPER STATE RR CONSTANTS AS ABS OR DELTA 0|1\n %i\n", r.updelta);
    fprintf(fp, "# UPPER STATE RIGID ROTOR CONSTANTS (A/B/C)\n");
    vals(upabc, 3);
    fprintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[15], 3);
    fprintf(fp, "# UPPER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)\n");
    vals(&r.tilt[4], 3);
    fprintf(fp, "# UPPER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)\n");
    vals(&par[23], 3);
    fprintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[23], 3);
    fprintf(fp, "# UPPER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)\n");
    vals(&par[18], 5);
    fprintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[18], 5);
    fprintf(fp, "# ORIGIN AND FIT ON|OFF 1|0\n %s %i\n", kt_shortest(par[29]).c_str(), r.fit[29]);
    fprintf(fp, "# TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1\n %i\n", r.tm_met);
    fprintf(fp, "# TRANSITION MOMENT (A/B/C OR MAG/THETA/CHI)\n");
    vals(&r.tm0[1], 3);
    fprintf(fp, "# LOWER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)\n");
    vals(lo, 3);
    fprintf(fp, "# UPPER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)\n");
    vals(up, 3);
    fprintf(fp, "# FIELD STRENGTH (VOLTS/CM) AND DIRECTION (AS delta M)\n %s %i\n", kt_shortest(r.dip[7]).c_str(), r.dm);
    fprintf(fp, "# FIT LOWER DIPOLE MOMENT COMPONENTS A/B/C\n");
    flags(&r.dipfit[1], 3);
    fprintf(fp, "# FIT UPPER DIPOLE MOMENT COMPONENTS A/B/C\n");
    flags(&r.dipfit[4], 3);
    fprintf(fp, "# FIT FIELD STRENGTH AND CALC TRUE INTENSITIES (0|1 = NO|YES)\n %i %i\n", r.dipfit[7], r.trueint);
    fprintf(fp, "# BASIS SET SIZE TO USE (+/- J TO INCLUDE)\n %i\n", r.basis);
    fprintf(fp, "# ROTATIONAL TEMPERATURE (K)\n");
    vals(&r.temperature, 1);
    fprintf(fp, "# NUCLEAR SPIN WEIGHTS (EE/EO/OE/OO)\n");
    fprintf(fp, "# NOTE: NUCLEAR SPIN WEIGHTS CURRENTLY NOT IMPLIMENTED, THESE DO NOTHING \n");
    fprintf(fp, " %i %i %i %i\n", r.spin[0][0], r.spin[0][1], r.spin[1][0], r.spin[1][1]);
    fprintf(fp, "# DELTA K SEARCH PARAMETER\n %i\n", r.dksearch);
    fprintf(fp, "# CUTOFF INTENSITY \n");
    vals(&r.cutoff, 1);
    fprintf(fp, "# LEAST SQUARES FIT CUTOFF AND LINE POSITION UNCERTAINTY\n");
    double lu[2] = {r.lsq_cutoff, r.uncertainty};
    vals(lu, 2);
    fprintf(fp, "# OUTPUT FILE NAME (WITHOUT EXTENSIONS, \".a\" WILL BE ADDED)\n %s\n", r.outname.c_str());
    fprintf(fp, "# ASSIGNMENT FILE NAME\n %s\n", r.asnname.c_str());
    fprintf(fp, "# FITTING TYPE\n %i\n", r.fittype);
    if (fclose(fp) != 0) run_time_error("can't make new input file");
}
