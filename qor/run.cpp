// Run control of qor: the run driver, the per-calculation driver, the core
// arrays, the phase lines of the console and the run log, output file names,
// the lock of the results, the inputs checked before anything moves, the
// results moved aside and put in place as sets.
#include "qor/run.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "qor/assignments.h"
#include "qor/fit.h"
#include "qor/frames.h"
#include "qor/hamiltonian.h"
#include "qor/input_file.h"
#include "qor/output.h"
#include "qor/printers.h"
#include "qor/qor_io.h"
#include "qor/scan.h"
#include "qor/solve.h"
#include "qor/transitions.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/rotor_limits.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/core/line_print.h"

namespace {

// The result files of a run, moved aside at the start and replaced as one set.
const char *kResultExts[] = {".VXS", ".asc", ".in", ".log"};
// The output set of the run in progress (null outside a run), and whether
// one of its files could not be written.
ConsoleOutputs *g_outputs = nullptr;
BOOL g_output_failed = FALSE;
// The open log is a stream of the output set (which closes it).
BOOL g_log_in_set = FALSE;

BOOL AnyAngle(short s)
{
    return Qor.AR_Phi_DC[s] != 0.0 || Qor.AR_The_DC[s] != 0.0 || Qor.AR_Chi_DC[s] != 0.0;
}

// Applies the axis rotation of state s to its constants (A, B, C saved first).
void RotateState(short s)
{
    for (int k = QOR_A; k <= QOR_C; ++k) Qor.TP_Prm[s][k] = Qor.RC_Prm[s][k];
    if (AnyAngle(s)) {
        EulerGenMat(Qor.HamRot_Matrix[s], Qor.AR_Phi_DC[s], Qor.AR_The_DC[s], Qor.AR_Chi_DC[s]);
        SimTrans(s);
    }
}

// True when the next input file <base>.in is the input file of this run.
BOOL NextInputIsInput(void)
{
    std::string next = QorOutName(".in"), in = QorNarrow(Qor.Input_TFlnm);
    if (next == in) return TRUE;
    char a[4096], b[4096];
    if (realpath(next.c_str(), a) && realpath(in.c_str(), b)) return std::strcmp(a, b) == 0;
    return FALSE;
}

// The name a result is kept under while a new run has not succeeded.
std::string BackupName(const char *ext)
{
  return QorOutName(ext) + ".previous";
}

// True when the result name `ext` is the input file of this run: that file
// is never moved aside (it is replaced, whole, only by a successful run).
BOOL ResultIsInput(const char *ext)
{
  return std::strcmp(ext, ".in") == 0 && NextInputIsInput();
}

} // namespace

void QorPause(int seconds)
{
    if (seconds <= 0 || !isatty(STDIN_FILENO)) return;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

std::string QorOutName(const char *ext)
{
  return QorNarrow(Qor.Base_TFlnm) + ext;
}

FILE *QorOutputOpen(const char *ext, const char *mode)
{
  if (!g_outputs) return nullptr;
  FILE *fp = g_outputs->Open(QorOutName(ext), mode);
  if (!fp) {
    QorBoth("%s\n", g_outputs->Why().c_str());
    g_output_failed = TRUE;
  }
  return fp;
}

BOOL QorOutputFlush(const char *ext)
{
  if (!g_outputs || g_outputs->Flush(QorOutName(ext))) return TRUE;
  QorBoth("%s\n", g_outputs->Why().c_str());
  g_output_failed = TRUE;
  return FALSE;
}

BOOL QorPrntPhase(short phase, short step)
{
    if (!Qor.Log_Stat) return TRUE;
    const char *eq = "========================================";
    const char *da = "----------------------------------------";
    switch (phase) {
    case 0:
        if (step == 1) {
            QorConsole("QOR VERSION %s\n\n", QorNarrow(Qor.VersionOut_TStr).c_str());
            QorConsole("PHASE    0 - PARAMETER INPUT\n");
            if (!Qor.Log_fp) {
                // In a run the log belongs to the output set: the results
                // and their log are put in place together.
                std::string log = QorOutName(".log");
                Qor.Log_fp = g_outputs ? g_outputs->Open(log, "w") : std::fopen(log.c_str(), "w");
                g_log_in_set = g_outputs != nullptr;
                if (!Qor.Log_fp) {
                    QorConsole("FAILED TO CREATE ASCII LOG FILE %s FOR WRITING!\n", log.c_str());
                    return FALSE;
                }
            }
            QorLog("%s%s\n", eq, eq);
            QorLog(">>>>>>>>>>>>>>>> INTERNAL AXIS ROTOR (qor) PROGRAM VERSION %s <<<<<<<<<<<<<<<<\n",
                   QorNarrow(Qor.VersionOut_TStr).c_str());
            QorLog("%s%s\n\n", eq, eq);
            QorLog("%s%s\n", eq, eq);
            QorLog(">>>>>>>>>>>>>>>>>>>>>>>> PHASE 0 - PARAMETER INPUT <<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n");
            QorLog("%s%s\n\n", eq, eq);
            QorLog("%s\n", QorNarrow(Qor.Comment_TStr).c_str());
            QorLog("%s%s\n", da, da);
            QorLog("                             HAMILTONIAN PARAMETERS\n");
            PrntPrm();
            QorLog("%s%s\n", da, da);
            QorLog("MAXIMUM J AND K CALCULATED = %ld\n", (long)Qor.J_Max);
        } else if (step == 2) {
            BOOL any = FALSE;
            for (short s = 0; s < 2; ++s) {
                if (!AnyAngle(s)) continue;
                any = TRUE;
                std::string st = QorNarrow(Qor.St_TStr[s]);
                QorLog("%s%s\n", da, da);
                QorLog("             %s STATE EULER ANGLES [F TO g: HAM CCW(+) & CW(-)]\n", st.c_str());
                QorLog("PHI                               THETA                             CHI\n");
                QorLog("%-34.3lf%-34.3lf%-.3lf\n", Qor.AR_Phi_DC[s], Qor.AR_The_DC[s], Qor.AR_Chi_DC[s]);
                QorLog("%s%s\n", da, da);
                QorLog("                 %s STATE DIRECTION COSINE MATRIX (g TO F)\n", st.c_str());
                QorLog("X                                 Y                                 Z\n");
                for (int i = 0; i < 3; ++i)
                    QorLog("%-34.6lf%-34.6lf%.6lf\n", Qor.HamRot_Matrix[s][i][0], Qor.HamRot_Matrix[s][i][1],
                           Qor.HamRot_Matrix[s][i][2]);
            }
            if (any) {
                QorLog("%s%s\n", da, da);
                QorLog("                       TRANSFORMED HAMILTONIAN PARAMETERS\n");
                PrntPrm();
            }
        }
        break;
    case 1: {
        QorConsole(step == 0 ? "PHASE    I - GROUND STATE EIGEN ENERGIES AND VECTORS\n"
                             : "PHASE    I - EXCITED STATE EIGEN ENERGIES AND VECTORS\n");
        if (step == 0) {
            QorLog("%s%s\n", eq, eq);
            QorLog(">>>>>>>>>>>>>>>>>>>> PHASE I - EIGEN ENERGIES AND VECTORS <<<<<<<<<<<<<<<<<<<<<<\n");
            QorLog("%s%s\n", eq, eq);
        }
        if (AnyAngle(step)) {
            QorLog("%s%s\n", da, da);
            QorLog("                 %s STATE HAMILTONIAN PARAMETER MATRIX\n", QorNarrow(Qor.St_TStr[step]).c_str());
            QorLog("%s%s\n", da, da);
            QorLog("B(X)                              C(Y)                              A(Z)\n");
            for (int i = 0; i < 3; ++i)
                QorLog("%-34.6lf%-34.6lf%.6lf\n", Qor.HP_Matrix[step][i][0], Qor.HP_Matrix[step][i][1],
                       Qor.HP_Matrix[step][i][2]);
        }
        QorLog(Qor.Imag_Stat == 1 ? "\nREAL AND IMAGINARY MATRIX ELEMENTS\n" : "\nREAL MATRIX ELEMENTS ONLY\n");
        QorLog("%s STATE KAPPA=%-18.6lf INERTIAL DEFECT=%-.6lf\n", QorNarrow(Qor.St_TStr[step]).c_str(),
               Qor.Kappa_E[step], Qor.DeltaI_E[step]);
        break;
    }
    case 2:
        if (step == 0) {
            QorConsole("PHASE   II - CALCULATION OF TRANSITIONS\n");
            QorLog("%s%s\n", eq, eq);
            QorLog(">>>>>>>>>>>>>>>>>>>> PHASE II - TRANSITIONS AND INTENSITIES <<<<<<<<<<<<<<<<<<<<<\n");
            QorLog("%s%s\n", eq, eq);
            QorLog("              TRANSITION MOMENT ORIENTATION AND BAND TYPE CHARACTER \n");
            QorLog("%s%s\n", da, da);
            QorLog("TM ORIENTATION WITH MU PROJECTIONS:\n");
        } else if (step == 1) {
            QorLog("MAG  = %-12lf           THE  = %-12lf           CHI  = %-lf\n", Qor.TDM_Ang[0], Qor.TDM_Ang[1],
                   Qor.TDM_Ang[2]);
            QorLog("A MAG= %-12lf           B MAG= %-12lf           C MAG= %-lf\n", 0.01 * Qor.TDM_Pc[0],
                   0.01 * Qor.TDM_Pc[1], 0.01 * Qor.TDM_Pc[2]);
            QorLog("A PRJ= %-12lf           B PRJ= %-12lf           C PRJ= %-lf\n", Qor.A_Prj, Qor.B_Prj, Qor.C_Prj);
        } else if (step == 2) {
            short fr = Qor.TDM_Frame;
            QorLog("\nTM WITH %s STATE AXIS ROTATION:\n", QorNarrow(Qor.St_TStr[fr]).c_str());
            QorLog("PHI  = %-12lf           THE  = %-12lf           CHI  = %-lf\n", Qor.AR_Phi_DC[fr],
                   Qor.AR_The_DC[fr], Qor.AR_Chi_DC[fr]);
            QorLog("A PRJ= %-12lf           B PRJ= %-12lf           C PRJ= %-lf\n", Qor.A_Prj, Qor.B_Prj, Qor.C_Prj);
        }
        break;
    case 3:
        QorPrntLineset();
        break;
    case 4:
        if (step == -1) {
            QorBoth("NUMBER OF ASSIGNED LINES [%ld] MUST BE >= NUMBER OF PARAMETERS TO FIT [%hd]!\n",
                    (long)Qor.Asn_NoLvls, Qor.Lsf_NoPrms);
        } else if (step == 0) {
            QorConsole("PHASE   IV - LINEAR LEAST SQUARES CALCULATION\n");
            QorLog("%s%s\n", eq, eq);
            QorLog(">>>>>>>>>>>>>>>>>>> PHASE IV - LINEAR LEAST SQUARES PHASE <<<<<<<<<<<<<<<<<<<<<<\n");
            QorLog("%s%s\n\n", eq, eq);
        } else {
            QorLog("%s%s\n", eq, eq);
            QorLog("                             EXACT ENERGY CYCLE # %hd\n", step);
        }
        break;
    case 10:
        QorConsole("PHASE    X - PROGRAM TERMINATION\n");
        QorLog("%s%s\n\n", eq, eq);
        if (Qor.Log_fp) {
            // The output set closes its own streams when it commits.
            if (!g_log_in_set) std::fclose(Qor.Log_fp);
            Qor.Log_fp = nullptr;
            g_log_in_set = FALSE;
        }
        break;
    }
    return TRUE;
}

BOOL QorCoreAlloc(void)
{
    QorTrace("QorCoreAlloc", TRUE);
    if (Qor.J_Max < 0) {
        QorBoth("MAXIMUM J AND K CALCULATED = %ld MUST NOT BE NEGATIVE!\n", (long)Qor.J_Max);
        return FALSE;
    }
    // The reader refuses these already; a record filled otherwise is checked
    // here, before anything is sized by them (limits in rotor_limits.h).
    if (Qor.J_Max > QOR_J_MAX_LIMIT) {
        QorBoth("MAXIMUM J AND K CALCULATED = %ld ABOVE THE LIMIT %ld!\n", (long)Qor.J_Max, QOR_J_MAX_LIMIT);
        return FALSE;
    }
    if (Qor.DK_Order < 0 || Qor.DK_Order > QOR_DK_ORDER_LIMIT) {
        QorBoth("DELTA K ORDER = %ld OUT OF RANGE [0 TO %ld]!\n", (long)Qor.DK_Order, QOR_DK_ORDER_LIMIT);
        return FALSE;
    }
    const size_t J = (size_t)Qor.J_Max;
    const size_t nl = (J + 1) * (J + 1), nv = HamVectorOffset(Qor.J_Max + 1);

    Qor.Imag_Stat = 0;
    SimTransReset();
    for (short s = 0; s < 2; ++s) RotateState(s);
    static const int yterms[] = {QOR_PY, QOR_PXPY, QOR_PYPZ, QOR_PY3, QOR_PZ2PY, QOR_PY2PZ};
    for (short s = 0; s < 2; ++s) {
        if (Qor.AR_Phi_DC[s] != 0.0 || Qor.AR_Chi_DC[s] != 0.0) Qor.Imag_Stat = 1;
        for (int k : yterms)
            if (HamTermOn(s, k)) Qor.Imag_Stat = 1;
        for (int k = QOR_A; k <= QOR_C; ++k) Qor.RC_Prm[s][k] = Qor.TP_Prm[s][k];
    }

    for (short s = 0; s < 2; ++s) {
        if (!QorAlloc(&Qor.HamErg_Vector[s], nl)) {
            QorConsole("QorCoreAlloc()/HamErg_Vector - CORE ALLOCATION ERROR!\n");
            return FALSE;
        }
        if (!QorAlloc(&Qor.Ka_Vector[s], nl) || !QorAlloc(&Qor.Kc_Vector[s], nl)) {
            QorConsole("QorCoreAlloc()/Ka_Vector/Kc_Vector - CORE ALLOCATION ERROR!\n");
            return FALSE;
        }
        for (size_t i = 0; i < nl; ++i) Qor.Ka_Vector[s][i] = Qor.Kc_Vector[s][i] = -1;
        if (!QorAlloc(&Qor.HamEigReal_Vector[s], nv)) {
            QorConsole("QorCoreAlloc()/HamErgReal_Vector - CORE ALLOCATION ERROR!\n");
            return FALSE;
        }
        if (Qor.Imag_Stat == 1 && !QorAlloc(&Qor.HamEigImag_Vector[s], nv)) {
            QorConsole("QorCoreAlloc()/HamErgImag_Vector - CORE ALLOCATION ERROR!\n");
            return FALSE;
        }
    }
    if (Qor.Dev_Stat == 1) {
        for (short s = 0; s < 2; ++s) {
            int count = 3;
            for (int k = QOR_PX; k <= QOR_PZ5; ++k)
                if (Qor.RC_Stat[s][k] == 1) ++count;
            Qor.St_NoDevs[s] = (short)count;
        }
        if (Qor.OneState_Stat == 1) Qor.St_NoDevs[ST_EXC] = Qor.St_NoDevs[ST_GND];
        for (short s = 0; s < 2; ++s) {
            size_t sz = (size_t)Qor.St_NoDevs[s] * nl;
            if (Qor.Debug0_Stat == 1) QorLog("DEV[%ld]=%ld SZ=%ld\n", (long)s, (long)Qor.St_NoDevs[s], (long)sz);
            if (!QorAlloc(&Qor.HamDev_Vector[s], sz)) {
                QorConsole("QorCoreAlloc()/HamDev_Vector - CORE ALLOCATION ERROR!\n");
                return FALSE;
            }
        }
    } else {
        Qor.St_NoDevs[0] = Qor.St_NoDevs[1] = 0;
    }
    if (!TrsOut(0)) return FALSE;
    if (!CgMakeFile()) return FALSE;

    std::string par = QorNarrow(Qor.Parity_TStr), ka = QorNarrow(Qor.ParKa_TStr), kc = QorNarrow(Qor.ParKc_TStr);
    if (par == "N") Qor.Parity_Stat = 0;
    else if (par == "Y") Qor.Parity_Stat = 1;
    else {
        QorLog("PARITY SELECTION STATUS '%s' INCORRECT -> Y OR N ONLY !\n", par.c_str());
        return FALSE;
    }
    if (ka == "E") Qor.Ka_Parity = 0;
    else if (ka == "O") Qor.Ka_Parity = 1;
    else {
        QorLog("IMPROPER OVERALL KA PARITY '%s' !\n", ka.c_str());
        return FALSE;
    }
    if (kc == "E") Qor.Kc_Parity = 0;
    else if (kc == "O") Qor.Kc_Parity = 1;
    else {
        QorLog("IMPROPER OVERALL KC PARITY '%s' !\n", kc.c_str());
        return FALSE;
    }
    Qor.Init_Stat = 1;
    QorTrace("QorCoreAlloc", FALSE);
    return TRUE;
}

void QorCoreFree(void)
{
    QorTrace("QorCoreFree", TRUE);
    AsnFree();
    QorFree(&cg_vec);
    for (short s = 0; s < 2; ++s) {
        QorFree(&Qor.Ka_Vector[s]);
        QorFree(&Qor.Kc_Vector[s]);
        QorFree(&Qor.HamErg_Vector[s]);
        QorFree(&Qor.HamEigReal_Vector[s]);
        QorFree(&Qor.HamEigImag_Vector[s]);
        QorFree(&Qor.HamDev_Vector[s]);
    }
    TrsFree();
    LsfCovFree();
    HamWorkFree();
    Qor.Init_Stat = 0;
    QorTrace("QorCoreFree", FALSE);
}

BOOL Ham2Trs(void)
{
    QorTrace("Ham2Trs", TRUE);
    for (short s = 0; s < 2; ++s) RotateState(s);
    for (short s = 0; s < 2; ++s) {
        BOOL ok = Qor.Imag_Stat == 1 ? IHamSoln(s) : RHamSoln(s);
        if (!ok) return FALSE;
        QorPrntPhase(1, s);
    }
    QorPrntPhase(2, 0);
    BOOL ok = Qor.Imag_Stat == 1 ? ITrsCalc() : RTrsCalc();
    for (short s = 0; s < 2; ++s) {
        if (Qor.TP_Stat[s][QOR_PXPY] == 1) {
            Qor.RC_Prm[s][QOR_B] = Qor.TP_Prm[s][QOR_B];
            Qor.RC_Prm[s][QOR_C] = Qor.TP_Prm[s][QOR_C];
            Qor.RC_Prm[s][QOR_PXPY] = 0.0;
        }
        if (Qor.TP_Stat[s][QOR_PXPZ] == 1) {
            Qor.RC_Prm[s][QOR_A] = Qor.TP_Prm[s][QOR_A];
            Qor.RC_Prm[s][QOR_B] = Qor.TP_Prm[s][QOR_B];
            Qor.RC_Prm[s][QOR_PXPZ] = 0.0;
        }
        if (Qor.TP_Stat[s][QOR_PYPZ] == 1) {
            Qor.RC_Prm[s][QOR_A] = Qor.TP_Prm[s][QOR_A];
            Qor.RC_Prm[s][QOR_C] = Qor.TP_Prm[s][QOR_C];
            Qor.RC_Prm[s][QOR_PYPZ] = 0.0;
        }
    }
    if (!ok) return FALSE;
    QorTrace("Ham2Trs", FALSE);
    return TRUE;
}

BOOL QorRun(void)
{
    QorTrace("QorRun", TRUE);
    if (Qor.Init_Stat == 0) {
        // the terms a scan writes are switched on before the arrays are sized by them
        if (Qor.Lsf_ECycs < 0) QorScanTerms();
        if (!QorCoreAlloc()) return FALSE;
    }
    QorPrntPhase(0, 2);
    if (!RdAsnLines()) return FALSE;
    BOOL ok;
    const BOOL scan = Qor.Lsf_ECycs < 0;
    if (Qor.Lsf_ECycs > 0) ok = LsfTrs();
    else if (Qor.Lsf_ECycs < 0) ok = QorEulerScan();
    else ok = Ham2Trs();
    if (!ok) return FALSE;
    if (!TrsConvert(Qor.Base_TFlnm)) return FALSE;
    // the next input file; a scan never replaces the input file it runs from
    if (scan && NextInputIsInput()) {
        QorBoth("NEXT INPUT FILE [%s] IS THE INPUT FILE OF THIS SCAN - NOT REWRITTEN\n", QorOutName(".in").c_str());
    } else {
        QorTrace("QorWriteInputPrm", TRUE);
        std::string text = QorNextInputText();
        FILE *fp = QorOutputOpen(".in", "w");
        // A short write (a full disk) is a result not written, as a failed flush is.
        const BOOL written = fp && std::fwrite(text.data(), 1, text.size(), fp) == text.size();
        if (fp && !written) g_output_failed = TRUE;
        if (!written || !QorOutputFlush(".in")) {
            QorConsole("FAILED TO CREATE ASCII INPUT FILE [%s] FOR WRITING!\n", QorOutName(".in").c_str());
            return FALSE;
        }
        QorTrace("QorWriteInputPrm", FALSE);
    }
    QorTrace("QorRun", FALSE);
    return TRUE;
}

namespace {

// Refuses a run whose results cannot be written, before anything is
// computed: the folder of the output base must take new files, and no result
// name may be a folder or any other non-file.
BOOL OutputsWritable(void)
{
  std::string why, folder = ConsoleFolderOf(QorOutName(""));
  if (!ConsoleFolderWritable(folder, &why)) {
    QorConsole("THE RESULTS [%s.*] CANNOT BE WRITTEN: %s\n", QorNarrow(Qor.Base_TFlnm).c_str(), why.c_str());
    return FALSE;
  }
  for (const char *ext : kResultExts) {
    struct stat st;
    if (stat(QorOutName(ext).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      QorConsole("RESULT [%s] IS %s - NOT REPLACED\n", QorOutName(ext).c_str(),
                 S_ISDIR(st.st_mode) ? "A FOLDER" : "NO FILE");
      return FALSE;
    }
  }
  return TRUE;
}

BOOL Exists(const std::string &name)
{
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// The name a failed run's log is kept under.
std::string FailedLogName(void)
{
  return QorOutName(".log.failed");
}

// Every file of the results' set: the results, their backups and the failed
// run's log (the only files besides temporaries that its journal may name).
std::vector<std::string> SetNames(void)
{
  std::vector<std::string> names;
  for (const char *ext : kResultExts) names.push_back(QorOutName(ext));
  for (const char *ext : kResultExts) names.push_back(BackupName(ext));
  names.push_back(FailedLogName());
  return names;
}

// Refuses an input file of the run that is one of the files the run writes,
// moves aside or removes: the results, their backups, the failed run's log
// and the journal of the set (a hard link counts). The rotor input file may
// be the next input file <base>.in: it is read whole before anything is
// written and replaced only by a successful run.
int CheckInputsAreNoResults(const ConsoleLock &lock)
{
  std::vector<std::string> names = SetNames();
  names.push_back(lock.Journal());
  const std::string input = QorNarrow(Qor.Input_TFlnm), asn = QorNarrow(Qor.Asn_TFlnm);
  auto refuse = [](const char *what, const std::string &name, const std::string &hit) {
    if (hit == name)
      QorConsole("%s [%s] IS A FILE THAT THIS RUN WRITES OR MOVES ASIDE - REFUSED, NOTHING CHANGED\n", what,
                 name.c_str());
    else
      QorConsole("%s [%s] IS THE SAME FILE AS [%s], WHICH THIS RUN WRITES OR MOVES ASIDE - REFUSED, NOTHING CHANGED\n",
                 what, name.c_str(), hit.c_str());
    return QOR_EXIT_INPUT;
  };
  std::string hit = ConsoleInputIsOutput(input, names);
  if (!hit.empty() && !(hit == QorOutName(".in") && NextInputIsInput())) return refuse("INPUT FILE", input, hit);
  hit = ConsoleInputIsOutput(asn, names);
  if (!hit.empty()) return refuse("ASSIGNMENT FILE", asn, hit);
  return QOR_EXIT_OK;
}

// Moves the results of the earlier run aside, as one step: none of them
// stands under a result name while the new run has not succeeded, and none
// is lost. They replace the whole earlier backup set, so that the backups
// are always one set, the last that a run completed. When no result is there
// (the last run did not succeed) the backups are that set and stay.
BOOL MoveResultsAside(const ConsoleLock &lock)
{
  BOOL any = FALSE;
  for (const char *ext : kResultExts)
    if (!ResultIsInput(ext) && Exists(QorOutName(ext))) any = TRUE;
  if (!any) return TRUE;
  std::vector<std::pair<std::string, std::string>> moves;
  for (const char *ext : kResultExts) {
    if (!ResultIsInput(ext) && Exists(QorOutName(ext))) moves.push_back({QorOutName(ext), BackupName(ext)});
    else moves.push_back({BackupName(ext), ""});
  }
  std::string why;
  if (ConsoleMoveFiles(lock, moves, &why)) return TRUE;
  QorConsole("THE EARLIER RESULTS CANNOT BE MOVED ASIDE: %s - NOTHING CHANGED\n", why.c_str());
  return FALSE;
}

// Where the previous results are, after a run that did not succeed.
void TellBackups(void)
{
  std::string kept;
  for (const char *ext : kResultExts) {
    struct stat st;
    if (stat(BackupName(ext).c_str(), &st) == 0) kept += " [" + BackupName(ext) + "]";
  }
  if (!kept.empty()) QorConsole("THE PREVIOUS RESULTS ARE KEPT AS%s\n", kept.c_str());
}

// After a run that did not succeed only its log is put in place, under a
// name of its own beside the backups; the other files of the set go.
// TRUE when the log was kept.
BOOL KeepFailedLog(ConsoleOutputs &outs)
{
  const std::string log = QorOutName(".log");
  BOOL have_log = FALSE;
  for (const std::string &t : outs.Targets())
    if (t != log) outs.Drop(t);
    else have_log = TRUE;
  if (!have_log) return FALSE;
  // (No stream left when the commit of the results failed: the log is whole.)
  FILE *fp = outs.Stream(log);
  if (fp && (std::fflush(fp) != 0 || std::ferror(fp))) {
    // A full disk took only part of the log: what it holds is kept, with a
    // note when the files dropped above left room for one.
    __fpurge(fp);
    std::clearerr(fp);
    FilePrintf(fp, "\nTHE LOG IS INCOMPLETE: A WRITE TO IT FAILED\n");
    if (std::fflush(fp) != 0) {
      __fpurge(fp);
      std::clearerr(fp);
    }
  }
  if (outs.Rename(log, FailedLogName()) && outs.Commit()) return TRUE;
  QorConsole("THE LOG OF THE RUN CANNOT BE KEPT: %s\n", outs.Why().c_str());
  return FALSE;
}

int QorMainRun(const char *input_flnm)
{
  // The inputs this run reads, checked again before its results are put in
  // place; closed when it ends.
  RunInputsRelease();
  struct Release {
    ~Release() { RunInputsRelease(); }
  } release;
  Qor.Log_Stat = 1;
  Qor.Trs_MaxLvls = 100000; // the program's initial capacity of the line arrays
  QorPrntPhase(0, 0);
  QorWiden(Qor.Input_TFlnm, 200, input_flnm);
  if (!QorCheckInputFile(input_flnm) || !QorReadRunInput()) {
    QorConsole("ERROR ON INPUT FILE [%s]!\n", input_flnm);
    QorPause(5);
    return QOR_EXIT_INPUT;
  }
  std::string base = QorNarrow(Qor.Base_TFlnm);
  size_t cut = base.find_last_of("/\\");
  std::string bare = cut == std::string::npos ? base : base.substr(cut + 1);
  if (bare.empty() || bare == "." || bare == ".." || QorNarrow(Qor.Asn_TFlnm).empty()) {
    QorConsole("ERROR ON INPUT FILE [%s]!\n", input_flnm);
    QorConsole("OUTPUT BASE NAME [%s] OR ASSIGNMENT FILE NAME [%s] IS NOT A FILE NAME!\n", base.c_str(),
               QorNarrow(Qor.Asn_TFlnm).c_str());
    QorPause(5);
    return QOR_EXIT_INPUT;
  }
  if (!OutputsWritable()) {
    QorPause(5);
    return QOR_EXIT_OUTPUT;
  }
  // One run at a time with these results; a commit that a killed run left
  // is finished first.
  ConsoleLock lock;
  std::string why;
  if (!lock.Take(ConsoleFolderOf(QorOutName("")), bare, &why, SetNames())) {
    QorConsole("THE RESULTS [%s.*] CANNOT BE WRITTEN: %s - NOTHING CHANGED\n", base.c_str(), why.c_str());
    QorPause(5);
    return QOR_EXIT_OUTPUT;
  }
  // Every input read and checked before anything is moved or written.
  int code = CheckInputsAreNoResults(lock);
  if (code == QOR_EXIT_OK) code = QorAsnPrepare();
  if (code != QOR_EXIT_OK) {
    QorPause(5);
    return code;
  }
  // Every result, backup and failed log this run moves, replaces or removes
  // must be this user's to change: else refused before anything is moved.
  std::vector<std::string> targets;
  for (const char *ext : kResultExts) {
    if (!ResultIsInput(ext)) targets.push_back(QorOutName(ext));
    targets.push_back(BackupName(ext));
  }
  targets.push_back(FailedLogName());
  if (!lock.Replaceable(targets, true, &why)) {
    QorConsole("THE RESULTS [%s.*] CANNOT BE WRITTEN: %s - NOTHING CHANGED\n", base.c_str(), why.c_str());
    QorPause(5);
    return QOR_EXIT_OUTPUT;
  }
  if (!MoveResultsAside(lock)) {
    QorPause(5);
    return QOR_EXIT_OUTPUT;
  }
  // A stop (Ctrl-C, SIGTERM): the output set removes its temporaries, the
  // partial log among them, and the console says where the previous results
  // are.
  int stop_id = ConsoleAtStop([] {
    QorConsole("QOR RUN STOPPED - NO RESULT WRITTEN\n");
    TellBackups();
  });

  ConsoleOutputs outs(&lock);
  // A result that is a symbolic link or has other hard links was moved aside
  // as such: the new result is written through it and it takes its name
  // again, so that every link sees the new result.
  for (const char *ext : kResultExts)
    if (!ResultIsInput(ext)) outs.ReplaceThrough(QorOutName(ext), BackupName(ext));
  g_outputs = &outs;
  g_output_failed = FALSE;
  if (!QorPrntPhase(0, 1)) code = QOR_EXIT_OUTPUT;
  else if (!QorRun()) code = g_output_failed ? QOR_EXIT_OUTPUT : QOR_EXIT_FAILED;
  QorCoreFree();
  QorPrntPhase(10, 0);
  // Results made from an input that changed since it was read are not put
  // in place.
  const std::string changed = code == QOR_EXIT_OK ? RunInputsFault() : std::string();
  if (!changed.empty()) {
    QorConsole("%s - NO RESULT WRITTEN\n", changed.c_str());
    code = QOR_EXIT_INPUT;
  }
  if (code == QOR_EXIT_OK) {
    // The new set in place, and the backups of the set before it gone, in
    // one step.
    for (const char *ext : kResultExts) outs.RemoveOnCommit(BackupName(ext));
    outs.RemoveOnCommit(FailedLogName());
    if (!outs.Commit()) {
      QorConsole("%s%s\n", outs.Why().c_str(), outs.Unchanged() ? " - NO RESULT WRITTEN" : "");
      code = QOR_EXIT_OUTPUT;
    }
  }
  BOOL log_kept = code != QOR_EXIT_OK && KeepFailedLog(outs);
  g_outputs = nullptr;
  outs.Abandon();
  ConsoleStopCancel(stop_id);
  if (code != QOR_EXIT_OK) {
    if (log_kept) QorConsole("QOR RUN FAILED - SEE LOG FILE [%s]\n", FailedLogName().c_str());
    else QorConsole("QOR RUN FAILED\n");
    TellBackups();
    QorPause(3);
  }
  return code;
}

} // namespace

int QorMain(const char *input_flnm)
{
  if (!*ConsoleProgram()) ConsoleSetProgram("qor");
  // Memory that runs out where no allocation check reports it (the
  // containers of the readers and the fit) ends the run with the failure
  // code, never with an abort.
  try {
    return QorMainRun(input_flnm);
  } catch (const std::bad_alloc &) {
    g_outputs = nullptr;
    // The output set went with the run, and its log stream with it.
    if (g_log_in_set) Qor.Log_fp = nullptr;
    g_log_in_set = FALSE;
    QorConsole("QOR RUN FAILED - CORE ALLOCATION ERROR (A WORK ARRAY OF THE RUN)!\n");
    QorCoreFree();
    QorPrntPhase(10, 0);
    TellBackups();
    return QOR_EXIT_FAILED;
  }
}
