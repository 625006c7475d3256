// The KALTOR input file: a token reader that skips "#" comments to the end
// of their line, the 34 items in their reading order, and the next input
// file written after a fit in the same layout with values that read back
// exactly.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "vexa/rotor/rotor_limits.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <clocale>
#include <cmath>
#include <cstring>
#include <initializer_list>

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

// The value tokens of the input file with the line each stands on; "#"
// starts a comment to the end of its line.
class KtTokens {
public:
    KtTokens(FILE *fp, const char *flnm) : fp_(fp), flnm_(flnm) {}

    // The next value token; fatal at the end of the file, naming what was
    // still expected.
    std::string next(const std::string &what)
    {
        for (;;) {
            int ch;
            while ((ch = fgetc(fp_)) != EOF && isspace(ch))
                if (ch == '\n') line_++;
            if (ch == EOF) {
                std::string msg = "trouble reading input file, check format: " + where() + " the file ends before " +
                                  what;
                input_error(msg.c_str());
            }
            tok_line_ = line_;
            std::string tok;
            while (ch != EOF && !isspace(ch)) {
                tok.push_back((char)ch);
                ch = fgetc(fp_);
            }
            if (ch == '\n') ungetc(ch, fp_);
            if (tok[0] != '#') return tok;
            while (ch != EOF && ch != '\n') ch = fgetc(fp_);
            if (ch == '\n') ungetc(ch, fp_);
        }
    }
    // "<file> line <n>:" of the token read last.
    std::string where() const
    {
        return std::string(flnm_) + " line " + std::to_string(tok_line_) + ":";
    }
    [[noreturn]] void refuse(const std::string &what, const std::string &why) const
    {
        std::string msg = where() + " " + what + ": " + why;
        input_error(msg.c_str());
    }

private:
    FILE *fp_;
    const char *flnm_;
    long line_ = 1, tok_line_ = 1;
};

// A whole-number token as scanf's %i reads it (decimal, 0 octal, 0x
// hexadecimal); the whole token must be the number and fit an int.
bool parse_int(const std::string &tok, int *out)
{
    const char *q = tok.c_str();
    char *end;
    errno = 0;
    long long v = strtoll(q, &end, 0);
    if (end == q || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *out = (int)v;
    return true;
}

// A finite number as %lf reads it; the whole token must be the number.
bool parse_real(const std::string &tok, double *out)
{
    const char *q = tok.c_str();
    char *end;
    errno = 0;
    double v = strtod(q, &end);
    if (end == q || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// One field of an item: its name, its type ('i' whole number, 'd' real
// number) and where it goes.
struct KtField {
    const char *name;
    char kind;
    void *to;
};

// Reads one item (its caption as the keyword line names it) field by field.
void item(KtTokens &in, const char *caption, std::initializer_list<KtField> fields)
{
    for (const KtField &f : fields) {
        std::string what = std::string(caption) + ", field " + f.name;
        std::string tok = in.next(what);
        std::string shown = tok.size() > 40 ? tok.substr(0, 40) + "..." : tok;
        if (f.kind == 'i') {
            if (!parse_int(tok, (int *)f.to))
                in.refuse(what, "the value " + shown + " is not a whole number that fits its type");
        } else if (!parse_real(tok, (double *)f.to)) {
            double v;
            char *end;
            v = strtod(tok.c_str(), &end);
            bool number = end != tok.c_str() && !*end;
            in.refuse(what, "the value " + shown + (number && !std::isfinite(v) ? " is not finite" : " is not a number"));
        }
    }
}

void name(KtTokens &in, std::string &out, const char *caption, const char *what)
{
    std::string s = in.next(std::string(caption));
    if ((int)s.size() > KT_NAME_MAX) {
        char msg[200];
        snprintf(msg, sizeof msg, "the %s in the input file is longer than %i characters", what, KT_NAME_MAX);
        in.refuse(caption, msg);
    }
    out = s;
}

bool bare_name(const std::string &s)
{
    return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s != "." && s != "..";
}

} // namespace

void read_input(FILE *fp, KALTORRUN &r, const char *flnm)
{
    KtTokens in(fp, flnm);
    auto I = [](const char *n, int &v) { return KtField{n, 'i', &v}; };
    auto D = [](const char *n, double &v) { return KtField{n, 'd', &v}; };
    item(in, "J MAX AND M MAX", {I("J MAX", r.jmax)});
    if (r.jmax < 0) in.refuse("J MAX AND M MAX, field J MAX", "Max J and max M must not be negative");
    if (r.jmax > KT_J_MAX_LIMIT) {
        char msg[200];
        snprintf(msg, sizeof msg, "max J must not be above %ld and the basis set size not above %ld", KT_J_MAX_LIMIT,
                 KT_BASIS_LIMIT);
        in.refuse("J MAX AND M MAX, field J MAX", msg);
    }
    item(in, "J MAX AND M MAX", {I("M MAX", r.mmax)});
    if (r.mmax < 0) in.refuse("J MAX AND M MAX, field M MAX", "Max J and max M must not be negative");
    if (r.mmax > r.jmax) in.refuse("J MAX AND M MAX, field M MAX", "Max M must not be greater than max J");
    const char *lo_abc = "LOWER STATE RIGID ROTOR CONSTANTS (A/B/C)", *fit = "FIT ON|OFF 1|0";
    item(in, lo_abc, {D("A", r.par[1]), D("B", r.par[2]), D("C", r.par[3])});
    item(in, fit, {I("A", r.fit[1]), I("B", r.fit[2]), I("C", r.fit[3])});
    item(in, "LOWER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)",
         {D("PHI", r.tilt[1]), D("THETA", r.tilt[2]), D("CHI", r.tilt[3])});
    item(in, "LOWER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)", {D("PX", r.par[9]), D("PY", r.par[10]), D("PZ", r.par[11])});
    item(in, fit, {I("PX", r.fit[9]), I("PY", r.fit[10]), I("PZ", r.fit[11])});
    item(in, "LOWER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)",
         {D("DK", r.par[4]), D("DJK", r.par[5]), D("DJ", r.par[6]), D("dK", r.par[7]), D("dJ", r.par[8])});
    item(in, fit, {I("DK", r.fit[4]), I("DJK", r.fit[5]), I("DJ", r.fit[6]), I("dK", r.fit[7]), I("dJ", r.fit[8])});
    item(in, "UPPER STATE RR CONSTANTS AS ABS OR DELTA 0|1", {I("ABS OR DELTA", r.updelta)});
    item(in, "UPPER STATE RIGID ROTOR CONSTANTS (A/B/C)", {D("A", r.par[15]), D("B", r.par[16]), D("C", r.par[17])});
    item(in, fit, {I("A", r.fit[15]), I("B", r.fit[16]), I("C", r.fit[17])});
    item(in, "UPPER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)",
         {D("PHI", r.tilt[4]), D("THETA", r.tilt[5]), D("CHI", r.tilt[6])});
    item(in, "UPPER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)",
         {D("PX", r.par[23]), D("PY", r.par[24]), D("PZ", r.par[25])});
    item(in, fit, {I("PX", r.fit[23]), I("PY", r.fit[24]), I("PZ", r.fit[25])});
    item(in, "UPPER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)",
         {D("DK", r.par[18]), D("DJK", r.par[19]), D("DJ", r.par[20]), D("dK", r.par[21]), D("dJ", r.par[22])});
    item(in, fit, {I("DK", r.fit[18]), I("DJK", r.fit[19]), I("DJ", r.fit[20]), I("dK", r.fit[21]), I("dJ", r.fit[22])});
    item(in, "ORIGIN AND FIT ON|OFF 1|0", {D("ORIGIN", r.par[29]), I("FIT", r.fit[29])});
    const char *method = "TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1";
    item(in, method, {I("METHOD", r.tm_met)});
    // 0 projections; 1 and 2 magnitude and two angles in the lower and the
    // upper state's axes.
    if (r.tm_met < 0 || r.tm_met > 2)
        in.refuse(std::string(method) + ", field METHOD", "the method must be 0, 1 or 2, not " + std::to_string(r.tm_met));
    item(in, "TRANSITION MOMENT (A/B/C OR MAG/THETA/CHI)", {D("1", r.tm[1]), D("2", r.tm[2]), D("3", r.tm[3])});
    item(in, "LOWER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)",
         {D("1", r.dip[1]), D("2", r.dip[2]), D("3", r.dip[3])});
    item(in, "UPPER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)",
         {D("1", r.dip[4]), D("2", r.dip[5]), D("3", r.dip[6])});
    item(in, "FIELD STRENGTH (VOLTS/CM) AND DIRECTION (AS delta M)", {D("FIELD STRENGTH", r.dip[7]), I("DIRECTION", r.dm)});
    item(in, "FIT LOWER DIPOLE MOMENT COMPONENTS A/B/C", {I("A", r.dipfit[1]), I("B", r.dipfit[2]), I("C", r.dipfit[3])});
    item(in, "FIT UPPER DIPOLE MOMENT COMPONENTS A/B/C", {I("A", r.dipfit[4]), I("B", r.dipfit[5]), I("C", r.dipfit[6])});
    item(in, "FIT FIELD STRENGTH AND CALC TRUE INTENSITIES (0|1 = NO|YES)",
         {I("FIT FIELD STRENGTH", r.dipfit[7]), I("TRUE INTENSITIES", r.trueint)});
    const char *basis = "BASIS SET SIZE TO USE (+/- J TO INCLUDE)";
    item(in, basis, {I("BASIS", r.basis)});
    if (r.basis < 1) in.refuse(std::string(basis), "the basis set size must be at least 1");
    if (r.basis > KT_BASIS_LIMIT) {
        char msg[200];
        snprintf(msg, sizeof msg, "max J must not be above %ld and the basis set size not above %ld", KT_J_MAX_LIMIT,
                 KT_BASIS_LIMIT);
        in.refuse(std::string(basis), msg);
    }
    item(in, "ROTATIONAL TEMPERATURE (K)", {D("TEMPERATURE", r.temperature)});
    item(in, "NUCLEAR SPIN WEIGHTS (EE/EO/OE/OO)",
         {I("EE", r.spin[0][0]), I("EO", r.spin[0][1]), I("OE", r.spin[1][0]), I("OO", r.spin[1][1])});
    item(in, "DELTA K SEARCH PARAMETER", {I("DELTA K SEARCH", r.dksearch)});
    item(in, "CUTOFF INTENSITY", {D("CUTOFF", r.cutoff)});
    item(in, "LEAST SQUARES FIT CUTOFF AND LINE POSITION UNCERTAINTY",
         {D("FIT CUTOFF", r.lsq_cutoff), D("UNCERTAINTY", r.uncertainty)});
    const char *out = "OUTPUT FILE NAME";
    name(in, r.outname, out, "output file name");
    if (!bare_name(r.outname)) in.refuse(out, "the output file name must be a bare name in the working folder");
    name(in, r.asnname, "ASSIGNMENT FILE NAME", "assignment file name");
    item(in, "FITTING TYPE", {I("FITTING TYPE", r.fittype)});
    if (r.fittype > 0 && (int)r.outname.size() > KT_OUTNAME_NEXT_MAX) {
        char msg[200];
        snprintf(msg, sizeof msg, "the output file name must not be longer than %i characters when fitting",
                 KT_OUTNAME_NEXT_MAX);
        in.refuse("FITTING TYPE", msg);
    }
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
    const std::string next = r.outname + ".in";
    FILE *fp = kt_out_open(next, "w");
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
    kt_out_close(next);
}
