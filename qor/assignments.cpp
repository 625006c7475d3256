// Assignment file reader of qor (see assignments.h).
#include "qor/assignments.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qor/qor_io.h"
#include "qor/run.h"
#include "qor/transitions.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/rotor_limits.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"

namespace {

struct AsnLine {
    LONGLONG code;
    double erg, unc;
};

// Reads one text line (LF or CRLF) of any length; FALSE at end of file.
// The longest assignment line read: the fields and words of a line take a
// few dozen characters; a longer line is refused, never held whole.
constexpr size_t kAsnLineMax = 4096;

// Reads the next line into `line` (without its end); *too_long when it
// holds more than kAsnLineMax characters (the rest passed over).
BOOL ReadLine(FILE *fp, std::string &line, bool *too_long)
{
    line.clear();
    *too_long = false;
    int c;
    BOOL any = FALSE;
    while ((c = std::fgetc(fp)) != EOF) {
        any = TRUE;
        if (c == '\n') break;
        if (line.size() <= kAsnLineMax) line += (char)c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kAsnLineMax) *too_long = true;
    return any;
}

std::string FirstWord(const std::string &line)
{
    size_t b = line.find_first_not_of(" \t\r\f\v");
    if (b == std::string::npos) return std::string();
    size_t e = line.find_first_of(" \t\r\f\v", b);
    return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// The fields of an assignment line after its label, as the messages name
// them (the label is field 1).
const char *const kFieldName[8] = {"J'", "KA'", "KC'", "J\"", "KA\"", "KC\"", "FREQUENCY", "UNCERTAINTY"};

// An assignment line read as written: after the label six whole numbers
// (J' Ka' Kc' J" Ka" Kc"), the frequency and an optional uncertainty (0 when
// the line gives none); words after the uncertainty are not read. `values`
// counts the fields present after the label (at most 8); a field present is
// a number of its type in decimal notation within its range, or the line is
// refused: `bad_first` .. `bad_last` (0-based after the label) name the
// fields, `why` the cause.
struct AsnFields {
    LONG q[6] = {0, 0, 0, 0, 0, 0};
    double erg = 0.0, unc = 0.0;
    int values = 0;
    int bad_first = -1, bad_last = -1;
    std::string why;
};

// A token as a message shows it: a long one cut.
std::string Shown(const std::string &tok)
{
    return "[" + (tok.size() > 40 ? tok.substr(0, 40) + "..." : tok) + "]";
}

AsnFields ScanFields(const std::string &line)
{
    AsnFields f;
    const std::vector<std::string> tok = RotorTokens(line);
    f.values = tok.empty() ? 0 : (int)std::min<size_t>(tok.size() - 1, 8);
    auto refuse = [&](int first, int last, const std::string &why) {
        f.bad_first = first;
        f.bad_last = last;
        f.why = why;
        return f;
    };
    for (int i = 0; i < f.values; ++i) {
        const std::string &t = tok[i + 1];
        if (i < 6) {
            long long v = 0;
            RotorNumberFault fault = RotorNumberWhole(t, &v);
            if (fault == ROTOR_NUMBER_OK && v > INT32_MAX) fault = ROTOR_NUMBER_TOO_LARGE;
            if (fault != ROTOR_NUMBER_OK) return refuse(i, i, Shown(t) + " " + RotorNumberFaultText(fault));
            if (v < 0) return refuse(i, i, Shown(t) + " IS BELOW 0");
            f.q[i] = (LONG)v;
            continue;
        }
        double v = 0.0;
        RotorNumberFault fault = RotorNumberReal(t, &v);
        if (fault != ROTOR_NUMBER_OK) return refuse(i, i, Shown(t) + " " + RotorNumberFaultText(fault));
        if (i == 6) {
            // the frequency scale of old files (MC_Stat) applies as it is read
            f.erg = Qor.MC_Stat == 1 ? v * Qor.MC_ErgFactor : v;
            if (!std::isfinite(f.erg))
                return refuse(i, i, Shown(t) + " TIMES THE OLD-FORMAT FREQUENCY FACTOR " +
                                        RotorFormat("[%g]", Qor.MC_ErgFactor) + " IS NOT FINITE");
            continue;
        }
        // 0 stands for "none"; the simulation file keeps an uncertainty as a
        // float, which must hold it.
        if (v < 0.0) return refuse(i, i, Shown(t) + " IS BELOW 0");
        if (v != 0.0 && !(v >= FLT_MIN && v <= FLT_MAX))
            return refuse(i, i, Shown(t) + " IS NOT 0 AND OUTSIDE THE FLOAT RANGE OF THE SIMULATION FILE (1.2E-38 TO "
                                           "3.4E+38)");
        f.unc = v;
    }
    // The quantum numbers of a usable line name a level each.
    if (f.values >= 7) {
        for (int l = 0; l < 2; ++l) {
            const LONG *q = f.q + 3 * l;
            if (!RotorLevelLabel(q[0], q[1], q[2]))
                return refuse(3 * l, 3 * l + 2,
                              "[" + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) +
                                  "] NAME NO LEVEL: KA AND KC MUST BE AT MOST J AND KA + KC MUST BE J OR J + 1");
        }
    }
    return f;
}

LONG Limit(LONG v)
{
    return (v >= 0 && v <= Qor.J_Max) ? v : Qor.J_Max;
}

// The outcome of reading the assignment file.
enum AsnRead { ASN_READ, ASN_REFUSED, ASN_NO_MEMORY };

// The log lines of the assignment file read before the run log opened
// (QorAsnPrepare), for RdAsnLines to write into the log in their place.
std::string g_prepared_log;
BOOL g_prepared = FALSE;

AsnRead ReadAsnLines(void);

} // namespace

LONGLONG AsnLevelCode(LONG j1, LONG ka1, LONG kc1, LONG j2, LONG ka2, LONG kc2)
{
    return TrsKey(j2, j2 + ka2 - kc2, j1, j1 + ka1 - kc1);
}

void AsnFree(void)
{
    QorFree(&Qor.AsnQN_Vector);
    QorFree(&Qor.AsnErg_Vector);
    QorFree(&QorAsnUnc_Vector);
}

BOOL RdAsnLines(void)
{
    if (g_prepared) {
        g_prepared = FALSE;
        QorLog("%s", g_prepared_log.c_str());
        g_prepared_log.clear();
        return TRUE;
    }
    return ReadAsnLines() == ASN_READ;
}

int QorAsnPrepare(void)
{
    g_prepared = FALSE;
    g_prepared_log.clear();
    // The log lines go to memory until the run log is open.
    char *text = nullptr;
    size_t size = 0;
    FILE *log = Qor.Log_fp;
    Qor.Log_fp = open_memstream(&text, &size);
    AsnRead r = ReadAsnLines();
    if (Qor.Log_fp) std::fclose(Qor.Log_fp);
    Qor.Log_fp = log;
    std::string lines = text ? std::string(text, size) : std::string();
    std::free(text);
    if (r == ASN_READ) {
        g_prepared_log = lines;
        g_prepared = TRUE;
        return QOR_EXIT_OK;
    }
    if (r == ASN_NO_MEMORY) {
        QorConsole("QOR RUN FAILED - CORE ALLOCATION ERROR WHILE READING THE ASSIGNMENT FILE [%s] - NOTHING CHANGED\n",
                   QorNarrow(Qor.Asn_TFlnm).c_str());
        return QOR_EXIT_FAILED;
    }
    QorConsole("ASSIGNMENT FILE [%s] REFUSED - NOTHING CHANGED\n", QorNarrow(Qor.Asn_TFlnm).c_str());
    return QOR_EXIT_INPUT;
}

namespace {

AsnRead ReadAsnLines(void)
{
    QorTrace("RdAsnLines", TRUE);
    QorLogRule('-');
    QorLog("                              ASSIGNMENT INFORMATION\n");
    QorLogRule('-');
    Qor.Asn_NoLvls = Qor.AsnRej_NoLvls = Qor.Asn_Split = 0;
    Qor.Dual_Fit = 0;
    const LONG jlim = Limit(Qor.Asn_J_Max), kalim = Limit(Qor.Asn_Ka_Max), kclim = Limit(Qor.Asn_Kc_Max);
    const std::string flnm = QorNarrow(Qor.Asn_TFlnm);
    long zero_unc = 0;

    // No file: a prediction without comparison; a fit or a scan (a fit per
    // step) needs its lines, and is refused. A file that is no regular file
    // (a FIFO, a device) is refused before it is read from, one that changed
    // while it was read after; the file is read whole, and checked again
    // before the results are put in place (RunInputsFault).
    std::string why;
    WholeInput in;
    FILE *fp = in.OpenConsole(flnm, &why, WholeInput::kConsoleListBytes) ? in.Stream() : nullptr;
    RunInputGuard keep(in);
    if (!fp) {
        if (errno != ENOENT) {
            QorBoth("ASSIGNMENT FILE %s\n", why.c_str());
            return ASN_REFUSED;
        }
        if (Qor.Lsf_ECycs != 0) {
            QorBoth("ASSIGNMENT FILE [%s] DOES NOT EXIST - A %s NEEDS ASSIGNED LINES\n", flnm.c_str(),
                    Qor.Lsf_ECycs > 0 ? "FIT" : "SCAN");
            return ASN_REFUSED;
        }
        QorTrace("RdAsnLines", FALSE);
        return ASN_READ;
    }
    std::string line;
    long lineno = 0;
    BOOL eof = FALSE;
    int set = 0;
    while (!eof) {
        // one set: lines up to the next "//" or the end of the file
        std::vector<AsnLine> stored;
        long read = 0;
        BOOL any_line = FALSE;
        while (TRUE) {
            bool too_long = false;
            if (!ReadLine(fp, line, &too_long)) {
                eof = TRUE;
                break;
            }
            ++lineno;
            if (too_long) {
                QorBoth("ASSIGNMENT FILE [%s] LINE %ld IS LONGER THAN %zu CHARACTERS\n", flnm.c_str(), lineno,
                        kAsnLineMax);
                std::fclose(fp);
                return ASN_REFUSED;
            }
            std::string w = FirstWord(line);
            if (w.empty()) continue;
            if (w == "//") {
                if (!any_line) continue; // leading separators
                break;
            }
            any_line = TRUE;
            ++read;
            AsnFields f = ScanFields(line);
            // A value of another spelling or outside its range refuses the
            // file: it is never read as something else, nor passed over.
            if (f.bad_first >= 0) {
                std::string fields = f.bad_first == f.bad_last
                                         ? "FIELD " + std::to_string(f.bad_first + 2) + " (" + kFieldName[f.bad_first] + ")"
                                         : "FIELDS " + std::to_string(f.bad_first + 2) + "-" +
                                               std::to_string(f.bad_last + 2) + " (" + kFieldName[f.bad_first] + " " +
                                               kFieldName[f.bad_first + 1] + " " + kFieldName[f.bad_last] + ")";
                QorBoth("ASSIGNMENT FILE [%s] LINE %ld, %s: %s\n", flnm.c_str(), lineno, fields.c_str(), f.why.c_str());
                std::fclose(fp);
                return ASN_REFUSED;
            }
            if (f.values < 7) {
                QorBoth("ASN LINE FORMAT INCORRECT IN [%s]\n  %s\n", flnm.c_str(), line.c_str());
                QorBoth("PROPER FORMAT:  BT J'Ka' Kc'  J\"Ka\"Kc\"  Expt Frq  Expt Uncertainty\n");
                continue;
            }
            const LONG *q = f.q;
            if (q[0] > jlim || q[3] > jlim || q[1] > kalim || q[4] > kalim || q[2] > kclim || q[5] > kclim) {
                QorBoth("QUANTUM NUMBERS OF LINE EXCEED MAX VALUES IN [%s]\n  %s\n", flnm.c_str(), line.c_str());
                continue;
            }
            if (Qor.Debug0_Stat == 1) QorLog("F [%ld][%ld] %s\n", read, (long)stored.size() + 1, line.c_str());
            // a line without an uncertainty field has none: it never takes
            // the value of an earlier line
            double unc = f.unc;
            if (unc == 0.0) {
                unc = 1.0e20;
                ++zero_unc;
            }
            stored.push_back({AsnLevelCode(q[0], q[1], q[2], q[3], q[4], q[5]), f.erg, unc});
        }
        if (!any_line) {
            // A file without any assignment line gives a fit or a scan
            // nothing, as a missing one: refused before anything is moved.
            if (set == 0 && Qor.Lsf_ECycs != 0) {
                QorBoth("ASSIGNMENT FILE [%s] HOLDS NO ASSIGNMENT LINE - A %s NEEDS ASSIGNED LINES\n", flnm.c_str(),
                        Qor.Lsf_ECycs > 0 ? "FIT" : "SCAN");
                std::fclose(fp);
                return ASN_REFUSED;
            }
            break; // nothing after the last separator: no further set
        }
        ++set;
        if (set > 2) {
            QorBoth("ONLY TWO ASSIGNED LINE SETS ARE READ FROM ASN FILE [%s] - FURTHER SETS IGNORED\n", flnm.c_str());
            break;
        }
        QorLog("ASSIGNMENT FILENAME              = %s\n", flnm.c_str());
        QorLog("NUMBER OF ASSIGNMENTS READ       = %ld\n", read);
        QorLog("REJECTED ASN Ka:Kc > Ka:Kc MAX   = %ld\n", read - (long)stored.size());
        if (stored.empty()) {
            if (set == 1) {
                QorBoth("ASSIGNMENT FILE [%s] EXISTS BUT ZERO LINES ACCEPTED!\n", flnm.c_str());
                std::fclose(fp);
                return ASN_REFUSED;
            }
            QorLogRule('-');
            QorLog("ASSIGNMENT FILE [%s] EXISTS BUT NO ASSIGNED LINES ACCEPTED\n", flnm.c_str());
            std::fclose(fp);
            QorTrace("RdAsnLines", FALSE);
            return ASN_READ;
        }
        if (Qor.Debug0_Stat == 1) QorLog("ACCEPTED=%ld\n", (long)stored.size());
        QorLogRule('-');
        // sort the set by level code (lines of equal code keep their file order)
        const LONG ns = (LONG)stored.size();
        std::stable_sort(stored.begin(), stored.end(),
                         [](const AsnLine &a, const AsnLine &b) { return a.code < b.code; });
        const LONG total = Qor.Asn_NoLvls + ns;
        if (!QorReAlloc(&Qor.AsnQN_Vector, total)) {
            QorBoth("RdAsnLines()/Qor.AsnQN_Vector - CORE ALLOCATION ERROR!\n");
            std::fclose(fp);
            return ASN_NO_MEMORY;
        }
        if (!QorReAlloc(&Qor.AsnErg_Vector, total)) {
            QorBoth("RdAsnLines()/Qor.AsnErg_Vector - CORE ALLOCATION ERROR!\n");
            std::fclose(fp);
            return ASN_NO_MEMORY;
        }
        if (!QorReAlloc(&QorAsnUnc_Vector, total)) {
            QorBoth("RdAsnLines()/Qor.AsnUnc_Vector - CORE ALLOCATION ERROR!\n");
            std::fclose(fp);
            return ASN_NO_MEMORY;
        }
        for (LONG i = 0; i < ns; ++i) {
            Qor.AsnQN_Vector[Qor.Asn_NoLvls + i] = stored[i].code;
            Qor.AsnErg_Vector[Qor.Asn_NoLvls + i] = stored[i].erg;
            QorAsnUnc_Vector[Qor.Asn_NoLvls + i] = stored[i].unc;
        }
        if (set > 1) Qor.Dual_Fit = 1;
        else Qor.Asn_Split = ns;
        Qor.Asn_NoLvls += ns;
        Qor.AsnRej_NoLvls += (LONG)(read - ns);
    }
    std::fclose(fp);
    if (Qor.Lsf_Nrm_Stat == 0) {
        if (zero_unc > 0)
            QorBoth("ASN FILE [%s] CONTAINS [%ld] LINES WITH ZERO UNCERTAINTY - ASSIGNED UNCERTAINTY VALUE=[%.1e]\n",
                    flnm.c_str(), zero_unc, 1.0e20);
        if (zero_unc == Qor.Asn_NoLvls) {
            Qor.Lsf_Nrm_Stat = 1;
            QorBoth("NORM STAT FALSE FOR ASN FILE [%s] BUT NO UNCERTINTIES ASSIGNED - SET NORM STAT TRUE\n",
                    flnm.c_str());
        }
    }
    if (Qor.Lsf_Nrm_Stat == 1) QorBoth("ASN UNCERTAINTIES IGNORED - PRM STD DEV BASED ON OMC\n");
    QorTrace("RdAsnLines", FALSE);
    return ASN_READ;
}

} // namespace
