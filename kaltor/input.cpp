// The KALTOR input file: a token reader that skips "#" comments to the end
// of their line, the 34 items in their reading order, and the next input
// file written after a fit in the same layout with values that read back
// exactly.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "vexa/rotor/rotor_limits.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/core/line_print.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

std::string read_input_item(KtInputFile &in, int nwant, const std::function<std::string(int)> &what)
{
    std::string buf;
    // Both lists describe only the item read last: where(), check() and refuse_missing_name()
    // index them by token position.
    in.lines.clear();
    in.comments.clear();
    int ch = EOF;
    // Done once per file: the flag is cleared before the test, so later items never look for the
    // mark again.
    if (in.at_start) {
        // A UTF-8 byte-order mark (some editors write one) is no part of the text.
        in.at_start = false;
        long start = ftell(in.fp);
        unsigned char bom[3];
        // Fewer than three bytes, or any other three bytes, rewind to where reading started, so
        // nothing is lost.
        if (!(fread(bom, 1, 3, in.fp) == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF))
            fseek(in.fp, start, SEEK_SET);
    }
    // Asked for no count, the item is one value and the rest of its line.
    const int want = nwant > 0 ? nwant : 1;
    while ((int)in.lines.size() < want) {
        // Line ends are counted only here; the readers below push back the newline that ends a
        // token or a line, so this loop counts each one exactly once.
        while ((ch = fgetc(in.fp)) != EOF && isspace(ch))
            if (ch == '\n') in.line++;
        if (ch == EOF) {
            std::string msg = "trouble reading input file, check format";
            if (what)
                msg += ": " + std::string(in.flnm) + " line " + std::to_string(in.last_line) + ": the file ends before " +
                       what((int)in.lines.size());
            input_error(msg.c_str());
        }
        std::string tok;
        // Kept apart from in.line so the end-of-file message names the line of the last token
        // read, not that of trailing blank lines.
        in.last_line = in.line;
        while (ch != EOF && !isspace(ch)) {
            tok.push_back((char)ch);
            ch = fgetc(in.fp);
        }
        // The token's trailing newline goes back into the stream for the skip loop to count;
        // without this, in "1\n2" the 2 would be counted on the same line as the 1.
        if (ch == '\n') ungetc(ch, in.fp);
        // tok cannot be empty here, because ch was neither EOF nor white space when the loop above
        // began. A token starting with "#" turns the remainder of its line into comment text; it
        // is stored and does not count toward `want`, so comments may sit between the tokens of
        // one item.
        if (tok[0] == '#') {
            // (A line end after the token is back in the stream already.)
            if (ch != '\n') {
                while (ch != EOF && ch != '\n') {
                    tok.push_back((char)ch);
                    ch = fgetc(in.fp);
                }
                if (ch == '\n') ungetc(ch, in.fp);
            }
            in.comments.push_back({in.last_line, tok});
            continue;
        }
        if (!buf.empty()) buf.push_back(' ');
        buf += tok;
        in.lines.push_back(in.line);
        // In this mode the rest of the line, blanks and any "#" included, is taken verbatim until
        // buf holds KT_ITEM_MAX characters.
        if (nwant <= 0 && ch != '\n') {
            while (ch != EOF && ch != '\n' && buf.size() < KT_ITEM_MAX) {
                buf.push_back((char)ch);
                ch = fgetc(in.fp);
            }
            if (ch == '\n') ungetc(ch, in.fp);
        }
    }
    return buf;
}

namespace {

// "<file> line <n>:" of token `i` of the item read last.
std::string where(const KtInputFile &in, size_t i)
{
    // An index past the tokens read (the end-of-file case) falls back to the last token's line.
    long line = i < in.lines.size() ? in.lines[i] : in.last_line;
    return std::string(in.flnm) + " line " + std::to_string(line) + ":";
}

[[noreturn]] void refuse(const KtInputFile &in, size_t i, const std::string &what, const std::string &why)
{
    std::string msg = where(in, i) + " " + what + ": " + why;
    input_error(msg.c_str());
}

// Why a token is no number of its field, in the messages' words.
std::string number_fault(RotorNumberFault f, bool whole)
{
    // `whole` picks the integer wording for the too-large and bad-syntax cases; any fault other
    // than the three named ones gets the default text.
    switch (f) {
    case ROTOR_NUMBER_NOT_FINITE: return "is not finite";
    case ROTOR_NUMBER_TOO_SMALL: return "is not 0 but below the smallest double (it would be read as 0)";
    case ROTOR_NUMBER_TOO_LARGE: return whole ? "is not a whole number that fits its type" : "is too large for a double";
    default: return whole ? "is not a whole number in decimal notation" : "is not a number in decimal notation";
    }
}

std::string shown(const std::string &t)
{
    // Example: a 45-character token is shown as its first 40 characters followed by "...".
    return t.size() > 40 ? t.substr(0, 40) + "..." : t;
}

} // namespace

// Returns an empty string on success and the reason otherwise; *v is written only on success.
// Values beyond the 32-bit int range are refused as too large even when RotorNumberWhole accepts
// them.
std::string kt_whole_value(const std::string &t, int *v)
{
    long long x = 0;
    RotorNumberFault fault = RotorNumberWhole(t, &x);
    if (fault == ROTOR_NUMBER_OK && (x < INT32_MIN || x > INT32_MAX)) fault = ROTOR_NUMBER_TOO_LARGE;
    if (fault != ROTOR_NUMBER_OK) return "the value " + shown(t) + " " + number_fault(fault, true);
    // A first digit 0 with anything after it is refused: "007" and "-05" fail, while "0" and "-0"
    // pass because nothing follows their zero.
    size_t digit = t.find_first_of("0123456789");
    if (digit + 1 < t.size() && t[digit] == '0')
        return "the value " + shown(t) + " has a leading zero, which would make it octal: write it without the zero";
    *v = (int)x;
    return std::string();
}

// Same contract as kt_whole_value: an empty string on success, otherwise the reason with the token
// shortened by shown().
std::string kt_real_value(const std::string &t, double *v)
{
    RotorNumberFault fault = RotorNumberReal(t, v);
    return fault == ROTOR_NUMBER_OK ? std::string() : "the value " + shown(t) + " " + number_fault(fault, false);
}

namespace {

// One field of an item: its name, its type ('i' whole number, 'd' real
// number) and where it goes.
struct KtField {
    const char *name;
    char kind;
    void *to;
};

// Reads one item (its caption as the keyword line names it) and takes its
// tokens field by field (kt_whole_value, kt_real_value).
void item(KtInputFile &in, const char *caption, std::initializer_list<KtField> fields)
{
    const std::string text = read_input_item(in, (int)fields.size(), [&](int i) {
        // i is the count of tokens read before the file ended, which is the index of the first
        // missing field.
        return std::string(caption) + ", field " + fields.begin()[i].name;
    });
    const std::vector<std::string> tok = RotorTokens(text);
    size_t i = 0;
    for (const KtField &f : fields) {
        std::string what = std::string(caption) + ", field " + f.name;
        std::string why = f.kind == 'i' ? kt_whole_value(tok[i], (int *)f.to) : kt_real_value(tok[i], (double *)f.to);
        if (!why.empty()) refuse(in, i, what, why);
        ++i;
    }
}

// Whether the comment `text` is the caption line `caption` ("# CAPTION ...").
bool is_caption(const std::string &text, const char *caption)
{
    // Leading "#", blanks and tabs are skipped and the caption is compared as a prefix, so "##
    // OUTPUT FILE NAME (WITHOUT ...)" still matches "OUTPUT FILE NAME".
    const size_t at = text.find_first_not_of("# \t");
    return at != std::string::npos && text.compare(at, strlen(caption), caption) == 0;
}

// A name item whose own line is empty or a comment ("#x", which no name can
// begin with): the caption of the next item was passed over before the
// token read, which belongs to a later item. Refused under the name's own
// item, naming its line.
void refuse_missing_name(const KtInputFile &in, const char *caption, const char *what, const char *next)
{
    bool next_passed = false;
    long line = 0;
    for (const auto &[l, text] : in.comments) {
        if (is_caption(text, next)) next_passed = true;
        else if (line == 0 && is_caption(text, caption)) line = l + 1;
    }
    // Without the next caption among the comments, the token read is taken as the name.
    if (!next_passed) return;
    std::string why = "the line of the " + std::string(what) + " is empty: the name is missing";
    for (const auto &[l, text] : in.comments)
        if (l == line && !is_caption(text, next))
            why = "the " + std::string(what) + " [" + shown(text) +
                  "] begins with #, which makes its line a comment: the name is missing (a name cannot begin with #)";
    // If the own caption was not among the comments, line stays 0 and the last token's line is
    // named instead.
    const std::string msg = std::string(in.flnm) + " line " + std::to_string(line ? line : in.last_line) + ": " +
                            caption + ": " + why;
    input_error(msg.c_str());
}

void name(KtInputFile &in, std::string &out, const char *caption, const char *what, const char *next)
{
    std::string s = read_input_item(in, 1, [&](int) { return std::string(caption); });
    // This must run before the length and word checks, which would otherwise judge a token that
    // belongs to a later item.
    refuse_missing_name(in, caption, what, next);
    if ((int)s.size() > KT_NAME_MAX) {
        char msg[200];
        snprintf(msg, sizeof msg, "the %s in the input file is longer than %i characters", what, KT_NAME_MAX);
        refuse(in, 0, caption, msg);
    }
    // A name is one word: a second word on its line (a name with a blank)
    // would be taken for the next item and refused under that item's name.
    std::string rest;
    int ch;
    while ((ch = fgetc(in.fp)) != EOF && ch != '\n') rest.push_back((char)ch);
    // Pushed back for the next read's line count, as read_input_item does.
    if (ch == '\n') ungetc(ch, in.fp);
    const size_t word = rest.find_first_not_of(" \t\r\v\f");
    if (word != std::string::npos && rest[word] != '#') {
        const size_t end = rest.find_last_not_of(" \t\r\v\f");
        refuse(in, 0, caption,
               "the " + std::string(what) + " is one word without blanks: [" + shown(s + " " + rest.substr(word, end + 1 - word)) +
                   "] has more than one");
    }
    out = s;
}

bool bare_name(const std::string &s)
{
    // Refuses a separator of either kind and the two directory names; every other name, with or
    // without dots, passes.
    return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s != "." && s != "..";
}

// Field `i` of the item read last against a range: refused, naming the
// field, unless `ok`.
void check(const KtInputFile &in, size_t i, const char *caption, const char *field, bool ok, const std::string &why)
{
    if (!ok) refuse(in, i, std::string(caption) + ", field " + field, why);
}

// The fit flags of the item read last: 0 (fixed) or 1 (fitted).
void flags(const KtInputFile &in, const char *caption, std::initializer_list<std::pair<const char *, int>> f)
{
    size_t i = 0;
    for (const auto &[field, v] : f) {
        check(in, i, caption, field, v == 0 || v == 1, "the flag " + std::to_string(v) + " must be 0 or 1");
        ++i;
    }
}

} // namespace

// Items are read in one fixed order and each is checked right after it is read, because check()
// and refuse() take their line numbers from the item read last. par, fit, tilt and dip are indexed
// from 1. A refused value stops reading; fields filled before it stay filled.
void read_input(FILE *fp, KALTORRUN &r, const char *flnm)
{
    KtInputFile in{fp, flnm};
    auto I = [](const char *n, int &v) { return KtField{n, 'i', &v}; };
    auto D = [](const char *n, double &v) { return KtField{n, 'd', &v}; };
    auto above0 = [](double v) { return "the value " + kt_shortest(v) + " must be above 0"; };
    auto not_negative = [](double v) { return "the value " + kt_shortest(v) + " must not be negative"; };
    // Formatted once below with both limits and reused for the basis check further down, so it
    // must not be overwritten before then.
    char msg[200];
    const char *jm = "J MAX AND M MAX";
    item(in, jm, {I("J MAX", r.jmax), I("M MAX", r.mmax)});
    snprintf(msg, sizeof msg, "max J must not be above %ld and the basis set size not above %ld", KT_J_MAX_LIMIT,
             KT_BASIS_LIMIT);
    check(in, 0, jm, "J MAX", r.jmax >= 0, "Max J and max M must not be negative");
    check(in, 0, jm, "J MAX", r.jmax <= KT_J_MAX_LIMIT, msg);
    check(in, 1, jm, "M MAX", r.mmax >= 0, "Max J and max M must not be negative");
    check(in, 1, jm, "M MAX", r.mmax <= r.jmax, "Max M must not be greater than max J");
    const char *lo_abc = "LOWER STATE RIGID ROTOR CONSTANTS (A/B/C)", *fit = "FIT ON|OFF 1|0";
    item(in, lo_abc, {D("A", r.par[1]), D("B", r.par[2]), D("C", r.par[3])});
    const char *abc[3] = {"A", "B", "C"};
    // i is both the field index in the item and the offset into par, so A, B and C are par[1],
    // par[2] and par[3].
    for (int i = 0; i < 3; i++) check(in, i, lo_abc, abc[i], r.par[1 + i] > 0, above0(r.par[1 + i]));
    item(in, fit, {I("A", r.fit[1]), I("B", r.fit[2]), I("C", r.fit[3])});
    flags(in, fit, {{"A", r.fit[1]}, {"B", r.fit[2]}, {"C", r.fit[3]}});
    item(in, "LOWER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)",
         {D("PHI", r.tilt[1]), D("THETA", r.tilt[2]), D("CHI", r.tilt[3])});
    item(in, "LOWER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)", {D("PX", r.par[9]), D("PY", r.par[10]), D("PZ", r.par[11])});
    item(in, fit, {I("PX", r.fit[9]), I("PY", r.fit[10]), I("PZ", r.fit[11])});
    flags(in, fit, {{"PX", r.fit[9]}, {"PY", r.fit[10]}, {"PZ", r.fit[11]}});
    item(in, "LOWER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)",
         {D("DK", r.par[4]), D("DJK", r.par[5]), D("DJ", r.par[6]), D("dK", r.par[7]), D("dJ", r.par[8])});
    item(in, fit, {I("DK", r.fit[4]), I("DJK", r.fit[5]), I("DJ", r.fit[6]), I("dK", r.fit[7]), I("dJ", r.fit[8])});
    flags(in, fit, {{"DK", r.fit[4]}, {"DJK", r.fit[5]}, {"DJ", r.fit[6]}, {"dK", r.fit[7]}, {"dJ", r.fit[8]}});
    const char *delta = "UPPER STATE RR CONSTANTS AS ABS OR DELTA 0|1";
    item(in, delta, {I("ABS OR DELTA", r.updelta)});
    check(in, 0, delta, "ABS OR DELTA", r.updelta == 0 || r.updelta == 1,
          "the switch " + std::to_string(r.updelta) + " must be 0 (absolute) or 1 (differences)");
    const char *up_abc = "UPPER STATE RIGID ROTOR CONSTANTS (A/B/C)";
    item(in, up_abc, {D("A", r.par[15]), D("B", r.par[16]), D("C", r.par[17])});
    // A copy taken while the upper A/B/C item is the last one read, so the check after the origin
    // can still name those tokens' lines once `in` has moved on.
    const KtInputFile up_abc_at = in;  // for the check below, once the origin is known
    item(in, fit, {I("A", r.fit[15]), I("B", r.fit[16]), I("C", r.fit[17])});
    flags(in, fit, {{"A", r.fit[15]}, {"B", r.fit[16]}, {"C", r.fit[17]}});
    item(in, "UPPER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)",
         {D("PHI", r.tilt[4]), D("THETA", r.tilt[5]), D("CHI", r.tilt[6])});
    item(in, "UPPER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)",
         {D("PX", r.par[23]), D("PY", r.par[24]), D("PZ", r.par[25])});
    item(in, fit, {I("PX", r.fit[23]), I("PY", r.fit[24]), I("PZ", r.fit[25])});
    flags(in, fit, {{"PX", r.fit[23]}, {"PY", r.fit[24]}, {"PZ", r.fit[25]}});
    item(in, "UPPER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)",
         {D("DK", r.par[18]), D("DJK", r.par[19]), D("DJ", r.par[20]), D("dK", r.par[21]), D("dJ", r.par[22])});
    item(in, fit, {I("DK", r.fit[18]), I("DJK", r.fit[19]), I("DJ", r.fit[20]), I("dK", r.fit[21]), I("dJ", r.fit[22])});
    flags(in, fit, {{"DK", r.fit[18]}, {"DJK", r.fit[19]}, {"DJ", r.fit[20]}, {"dK", r.fit[21]}, {"dJ", r.fit[22]}});
    const char *origin = "ORIGIN AND FIT ON|OFF 1|0";
    item(in, origin, {D("ORIGIN", r.par[29]), I("FIT", r.fit[29])});
    check(in, 1, origin, "FIT", r.fit[29] == 0 || r.fit[29] == 1, "the flag " + std::to_string(r.fit[29]) + " must be 0 or 1");
    // The upper state's A, B and C (differences added to the lower ones) are
    // rotational constants above 0, unless the origin 0 makes the upper
    // state a copy of the lower one.
    if (!kt_zero_sp(r.par[29]))
        for (int i = 0; i < 3; i++) {
            // Example with updelta 1: lower A 3.0 and difference -0.5 give 2.5 and pass;
            // difference -4 gives -1 and is refused, naming the upper A token's line.
            double v = r.par[15 + i] + (r.updelta == 1 ? r.par[1 + i] : 0.0);
            check(up_abc_at, i, up_abc, abc[i], v > 0,
                  r.updelta == 1 ? "the upper constant " + kt_shortest(v) + " (lower plus difference) must be above 0"
                                 : above0(v));
        }
    const char *method = "TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1";
    item(in, method, {I("METHOD", r.tm_met)});
    // 0 projections; 1 and 2 magnitude and two angles in the lower and the
    // upper state's axes.
    check(in, 0, method, "METHOD", r.tm_met >= 0 && r.tm_met <= 2,
          "the method must be 0, 1 or 2, not " + std::to_string(r.tm_met));
    // Fields are named 1 to 3 because their meaning, projections or magnitude and angles, depends
    // on METHOD.
    item(in, "TRANSITION MOMENT (A/B/C OR MAG/THETA/CHI)", {D("1", r.tm[1]), D("2", r.tm[2]), D("3", r.tm[3])});
    item(in, "LOWER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)",
         {D("1", r.dip[1]), D("2", r.dip[2]), D("3", r.dip[3])});
    item(in, "UPPER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)",
         {D("1", r.dip[4]), D("2", r.dip[5]), D("3", r.dip[6])});
    const char *field = "FIELD STRENGTH (VOLTS/CM) AND DIRECTION (AS delta M)";
    // The field strength is kept in dip[7], after the six dipole components.
    item(in, field, {D("FIELD STRENGTH", r.dip[7]), I("DIRECTION", r.dm)});
    check(in, 1, field, "DIRECTION", r.dm >= 0 && r.dm <= 2,
          "delta M must be 0, 1 or 2 (both), not " + std::to_string(r.dm));
    const char *lo_dip = "FIT LOWER DIPOLE MOMENT COMPONENTS A/B/C", *up_dip = "FIT UPPER DIPOLE MOMENT COMPONENTS A/B/C";
    item(in, lo_dip, {I("A", r.dipfit[1]), I("B", r.dipfit[2]), I("C", r.dipfit[3])});
    flags(in, lo_dip, {{"A", r.dipfit[1]}, {"B", r.dipfit[2]}, {"C", r.dipfit[3]}});
    item(in, up_dip, {I("A", r.dipfit[4]), I("B", r.dipfit[5]), I("C", r.dipfit[6])});
    flags(in, up_dip, {{"A", r.dipfit[4]}, {"B", r.dipfit[5]}, {"C", r.dipfit[6]}});
    const char *field_fit = "FIT FIELD STRENGTH AND CALC TRUE INTENSITIES (0|1 = NO|YES)";
    item(in, field_fit, {I("FIT FIELD STRENGTH", r.dipfit[7]), I("TRUE INTENSITIES", r.trueint)});
    flags(in, field_fit, {{"FIT FIELD STRENGTH", r.dipfit[7]}, {"TRUE INTENSITIES", r.trueint}});
    const char *basis = "BASIS SET SIZE TO USE (+/- J TO INCLUDE)";
    item(in, basis, {I("BASIS", r.basis)});
    if (r.basis < 1) refuse(in, 0, basis, "the basis set size must be at least 1");
    // msg still holds the text formatted after the J MAX item, naming both limits.
    if (r.basis > KT_BASIS_LIMIT) refuse(in, 0, basis, msg);
    const char *temp = "ROTATIONAL TEMPERATURE (K)";
    item(in, temp, {D("TEMPERATURE", r.temperature)});
    // 0 (below 0.01) weighs no level by its population.
    check(in, 0, temp, "TEMPERATURE", r.temperature >= 0, not_negative(r.temperature));
    const char *spin = "NUCLEAR SPIN WEIGHTS (EE/EO/OE/OO)";
    item(in, spin, {I("EE", r.spin[0][0]), I("EO", r.spin[0][1]), I("OE", r.spin[1][0]), I("OO", r.spin[1][1])});
    const char *spin_names[4] = {"EE", "EO", "OE", "OO"};
    // i runs over EE, EO, OE, OO; i / 2 and i % 2 give row and column, e.g. i = 2 is spin[1][0],
    // OE.
    for (int i = 0; i < 4; i++)
        check(in, i, spin, spin_names[i], r.spin[i / 2][i % 2] >= 0, not_negative(r.spin[i / 2][i % 2]));
    const char *dk = "DELTA K SEARCH PARAMETER";
    item(in, dk, {I("DELTA K SEARCH", r.dksearch)});
    check(in, 0, dk, "DELTA K SEARCH", r.dksearch >= 0, not_negative(r.dksearch));
    // Any cut-off: one below 0 keeps every candidate line, those of strength
    // 0 and the merge's marks -1 of negative frequencies included.
    item(in, "CUTOFF INTENSITY", {D("CUTOFF", r.cutoff)});
    const char *lsq = "LEAST SQUARES FIT CUTOFF AND LINE POSITION UNCERTAINTY";
    item(in, lsq, {D("FIT CUTOFF", r.lsq_cutoff), D("UNCERTAINTY", r.uncertainty)});
    check(in, 0, lsq, "FIT CUTOFF", r.lsq_cutoff >= 0, not_negative(r.lsq_cutoff));
    // 0 stands for the uncertainty 1.
    check(in, 1, lsq, "UNCERTAINTY", r.uncertainty >= 0, not_negative(r.uncertainty));
    const char *out = "OUTPUT FILE NAME";
    const char *asn = "ASSIGNMENT FILE NAME", *fittype = "FITTING TYPE";
    // Each name is read with the caption of the item that follows, so an empty or commented-out
    // name line is reported under its own caption instead of taking the next item's value as the
    // name.
    name(in, r.outname, out, "output file name", asn);
    if (!bare_name(r.outname)) refuse(in, 0, out, "the output file name must be a bare name in the working folder");
    name(in, r.asnname, asn, "assignment file name", fittype);
    item(in, fittype, {I("FITTING TYPE", r.fittype)});
    check(in, 0, fittype, "FITTING TYPE", r.fittype >= 0 && r.fittype <= 3,
          "the fitting type must be 0 (predict), 1, 2 or 3, not " + std::to_string(r.fittype));
    // Checked only after the fitting type is known, since the limit applies only when fitting
    // (fittype above 0).
    if (r.fittype > 0 && (int)r.outname.size() > KT_OUTNAME_NEXT_MAX) {
        snprintf(msg, sizeof msg, "the output file name must not be longer than %i characters when fitting",
                 KT_OUTNAME_NEXT_MAX);
        refuse(in, 0, fittype, msg);
    }
    // Keeps the dipoles as read; write_next_input writes these back when the field is too small to
    // matter.
    memcpy(r.dip_read, r.dip, sizeof r.dip);
}

// std::to_chars with no format gives the shortest text that reads back to the same double, e.g.
// 0.1 gives "0.1" and 1e300 gives "1e+300"; 64 characters hold any double.
std::string kt_shortest(double v)
{
    char buf[64];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Writes outname + ".in" in read_input's layout, each caption line followed by its values, so the
// file can be read again by read_input. Reals go through kt_shortest and read back exactly.
void write_next_input(const KALTORRUN &r)
{
    const double *par = r.par;
    double lo[3], up[3];
    // The field counts as absent when adding it to 1 in single precision still gives 1.
    if ((float)(r.dip[7] + 1.0) != 1.0f) {
        double F = r.dip[7] * KT_DEBYE_VCM_MHZ;
        // Both dipole triples come from par[12..14] and par[26..28] divided by the field times
        // KT_DEBYE_VCM_MHZ, then go through dipole_unproject with tm_met, the tilts, and 0 for the
        // lower or 1 for the upper state.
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
    // Opened with "w", so an existing file of that name is overwritten.
    FILE *fp = kt_out_open(next, "w");
    // Each value is preceded by a blank and the line ends after the last one, so each item stands
    // on its own line under its caption.
    auto vals = [&](const double *v, int n) {
        for (int i = 0; i < n; i++) FilePrintf(fp, " %s", kt_shortest(v[i]).c_str());
        fputc('\n', fp);
    };
    auto flags = [&](const int *v, int n) {
        for (int i = 0; i < n; i++) FilePrintf(fp, " %i", v[i]);
        fputc('\n', fp);
    };
    double upabc[3] = {par[15], par[16], par[17]};
    // With updelta 1 the written upper A, B and C are par[15..17] minus the lower constants, the
    // differences that this switch asks for on reading.
    if (r.updelta == 1)
        for (int i = 0; i < 3; i++) upabc[i] -= par[i + 1];
    // These captions match the ones read_input passes, so its messages and the missing-name test
    // work on the written file.
    FilePrintf(fp, "# J MAX AND M MAX\n %i %i\n", r.jmax, r.mmax);
    FilePrintf(fp, "# LOWER STATE RIGID ROTOR CONSTANTS (A/B/C)\n");
    vals(&par[1], 3);
    FilePrintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[1], 3);
    FilePrintf(fp, "# LOWER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)\n");
    vals(&r.tilt[1], 3);
    FilePrintf(fp, "# LOWER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)\n");
    vals(&par[9], 3);
    FilePrintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[9], 3);
    FilePrintf(fp, "# LOWER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)\n");
    vals(&par[4], 5);
    FilePrintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[4], 5);
    FilePrintf(fp, "# UPPER STATE RR CONSTANTS AS ABS OR DELTA 0|1\n %i\n", r.updelta);
    FilePrintf(fp, "# UPPER STATE RIGID ROTOR CONSTANTS (A/B/C)\n");
    vals(upabc, 3);
    FilePrintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[15], 3);
    FilePrintf(fp, "# UPPER STATE AXIS TILTING ANGLES (PHI/THETA/CHI)\n");
    vals(&r.tilt[4], 3);
    FilePrintf(fp, "# UPPER STATE INTERNAL ROTATION TERMS (PX/PY/PZ)\n");
    vals(&par[23], 3);
    FilePrintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[23], 3);
    FilePrintf(fp, "# UPPER STATE WATSON DISTORTION TERMS (DK/DJK/DJ/dK/dJ)\n");
    vals(&par[18], 5);
    FilePrintf(fp, "# FIT ON|OFF 1|0\n");
    flags(&r.fit[18], 5);
    FilePrintf(fp, "# ORIGIN AND FIT ON|OFF 1|0\n %s %i\n", kt_shortest(par[29]).c_str(), r.fit[29]);
    FilePrintf(fp, "# TM/DIPOLE METHOD PROJ A/B/C | MAG+2 ANGLES 0|1\n %i\n", r.tm_met);
    FilePrintf(fp, "# TRANSITION MOMENT (A/B/C OR MAG/THETA/CHI)\n");
    // The transition moment written is r.tm0, not the r.tm that read_input fills.
    vals(&r.tm0[1], 3);
    FilePrintf(fp, "# LOWER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)\n");
    vals(lo, 3);
    FilePrintf(fp, "# UPPER STATE DIPOLE MOMENT (A/B/C OR MAG/THETA/CHI) (DEBYE)\n");
    vals(up, 3);
    FilePrintf(fp, "# FIELD STRENGTH (VOLTS/CM) AND DIRECTION (AS delta M)\n %s %i\n", kt_shortest(r.dip[7]).c_str(), r.dm);
    FilePrintf(fp, "# FIT LOWER DIPOLE MOMENT COMPONENTS A/B/C\n");
    flags(&r.dipfit[1], 3);
    FilePrintf(fp, "# FIT UPPER DIPOLE MOMENT COMPONENTS A/B/C\n");
    flags(&r.dipfit[4], 3);
    FilePrintf(fp, "# FIT FIELD STRENGTH AND CALC TRUE INTENSITIES (0|1 = NO|YES)\n %i %i\n", r.dipfit[7], r.trueint);
    FilePrintf(fp, "# BASIS SET SIZE TO USE (+/- J TO INCLUDE)\n %i\n", r.basis);
    FilePrintf(fp, "# ROTATIONAL TEMPERATURE (K)\n");
    vals(&r.temperature, 1);
    FilePrintf(fp, "# NUCLEAR SPIN WEIGHTS (EE/EO/OE/OO)\n");
    // An extra comment line; read_input_item skips it like any other comment.
    FilePrintf(fp, "# NOTE: NUCLEAR SPIN WEIGHTS CURRENTLY NOT IMPLIMENTED, THESE DO NOTHING \n");
    FilePrintf(fp, " %i %i %i %i\n", r.spin[0][0], r.spin[0][1], r.spin[1][0], r.spin[1][1]);
    FilePrintf(fp, "# DELTA K SEARCH PARAMETER\n %i\n", r.dksearch);
    FilePrintf(fp, "# CUTOFF INTENSITY \n");
    vals(&r.cutoff, 1);
    FilePrintf(fp, "# LEAST SQUARES FIT CUTOFF AND LINE POSITION UNCERTAINTY\n");
    double lu[2] = {r.lsq_cutoff, r.uncertainty};
    vals(lu, 2);
    // The longer caption still begins with "OUTPUT FILE NAME", so is_caption matches it when the
    // file is read back.
    FilePrintf(fp, "# OUTPUT FILE NAME (WITHOUT EXTENSIONS, \".a\" WILL BE ADDED)\n %s\n", r.outname.c_str());
    FilePrintf(fp, "# ASSIGNMENT FILE NAME\n %s\n", r.asnname.c_str());
    FilePrintf(fp, "# FITTING TYPE\n %i\n", r.fittype);
    kt_out_close(next);
}
