// Euler-angle scan of qor (see scan.h).
#include "qor/scan.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "qor/fit.h"
#include "qor/frames.h"
#include "qor/qor_io.h"
#include "vexa/core/line_print.h"

namespace {

// The ground-state terms the conversion writes at every step that are
// switched off (entries), and their names ("PZ PXPY").
std::vector<int> ScanTermsOff(std::string *names)
{
    const double *g = Qor.RC_Prm[ST_GND];
    const BOOL linear = g[QOR_PX] != 0.0 || g[QOR_PY] != 0.0 || g[QOR_PZ] != 0.0;
    std::vector<int> off;
    names->clear();
    for (int k : {QOR_PZ, QOR_PXPY, QOR_PXPZ, QOR_PYPZ}) {
        if (Qor.RC_Stat[ST_GND][k] == 1 || (k == QOR_PZ && !linear)) continue;
        off.push_back(k);
        std::string name = QorNarrow(Qor.RC_TStr[k]);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        *names += (names->empty() ? "" : " ") + name;
    }
    return off;
}

// The table grows row by row while the scan runs (flushed after each, so
// that its progress shows); on the disk, with its name, once it is closed.
void ScanClose(FILE *fp)
{
    PlatformCloseSynced(fp, L"QorScan.txt");
}

} // namespace

void QorScanTerms(void)
{
    std::string names;
    const std::vector<int> off = ScanTermsOff(&names);
    if (off.empty()) return;
    for (int k : off) Qor.RC_Stat[ST_GND][k] = 1;
    QorBoth("EULER SCAN - GROUND STATE TERMS [%s] SWITCHED ON: THE ROTATION WRITES THEM AT EVERY STEP\n",
            names.c_str());
}

BOOL QorEulerScan(void)
{
    QorTrace("QorEulerScan", TRUE);
    Qor.Lsf_ECycs = (short)std::abs(Qor.Lsf_ECycs);
    FILE *fp = std::fopen("QorScan.txt", "w");
    if (!fp) return FALSE;
    if (Qor.Lsf_Stat[ST_GND][QOR_PYPZ] == 1) {
        FilePrintf(fp, "THE PYPZ CROSS TERM MUST NOT BE VARIED\n");
        ScanClose(fp);
        return FALSE;
    }
    // a step's Hamiltonian without a term the rotation wrote would be that
    // of another rotor
    std::string off;
    if (!ScanTermsOff(&off).empty()) {
        FilePrintf(fp, "GROUND STATE TERMS [%s] ARE SWITCHED OFF - THE ROTATION WRITES THEM\n", off.c_str());
        QorBoth("EULER SCAN REFUSED - GROUND STATE TERMS [%s] ARE SWITCHED OFF BUT THE ROTATION WRITES THEM!\n",
                off.c_str());
        ScanClose(fp);
        return FALSE;
    }
    FilePrintf(fp, "PARAMETER SCANNED [%s] ANGLE SCANNED [%ld]\n", QorNarrow(Qor.RC_TStr[QOR_PYPZ]).c_str(), 2L);
    if (!QorHamIAF2PAF(Qor.P2I_DC, Qor.RC_Prm[ST_GND])) {
        FilePrintf(fp, "IAF2PAF ERROR\n");
        ScanClose(fp);
        return FALSE;
    }
    double saved[2][23];
    std::memcpy(saved, Qor.RC_Prm, sizeof saved);
    FilePrintf(fp, "PHI     THE     CHI     A         B         C         XY        XZ        YZ        OMC\n");
    const double chi0 = Qor.P2I_DC[2];
    for (int step = 0; step < 360; ++step) {
        Qor.P2I_DC[2] = chi0 + step;
        QorConsole("%-7.2lf %-7.2lf %.2lf\n", Qor.P2I_DC[0], Qor.P2I_DC[1], Qor.P2I_DC[2]);
        if (!QorHamPAF2IAF(Qor.P2I_DC, Qor.RC_Prm[ST_GND])) {
            FilePrintf(fp, "IAF2PAF ERROR\n");
            std::fflush(fp);
            continue;
        }
        if (LsfTrs()) {
            const double *g = Qor.RC_Prm[ST_GND];
            FilePrintf(fp, "%-7.2lf %-7.2lf %-7.2lf %-9.3lf %-9.3lf %-9.3lf %-9.2lf %-9.2lf %-9.2lf %.3lf\n",
                         Qor.P2I_DC[0], Qor.P2I_DC[1], Qor.P2I_DC[2], g[QOR_A], g[QOR_B], g[QOR_C], g[QOR_PXPY],
                         g[QOR_PXPZ], g[QOR_PYPZ], Qor.Omc_StdDev * 1000.0);
        } else if (*LsfUndetermined()) {
            // the angles of the step, and the constants its lines leave open
            FilePrintf(fp, "%-7.2lf %-7.2lf %-7.2lf LSF FIT ERROR - RANK DEFICIENT [%s]\n", Qor.P2I_DC[0],
                         Qor.P2I_DC[1], Qor.P2I_DC[2], LsfUndetermined());
        } else {
            FilePrintf(fp, "LSF FIT ERROR\n");
        }
        std::fflush(fp);
        std::memcpy(Qor.RC_Prm, saved, sizeof saved);
    }
    Qor.P2I_DC[2] = chi0 + 360.0;
    ScanClose(fp);
    QorTrace("QorEulerScan", FALSE);
    return TRUE;
}
