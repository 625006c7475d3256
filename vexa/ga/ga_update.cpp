// The GA simulation-update thread and the start of the outside optimizer.
// Programs start from argument vectors in the working folder; the update
// waits for each qor run with a time-out and ends a run that overstays it, so
// a late run can never overwrite the results of a later one.
#include "vexa/ga/ga_update.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/views.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_rotor_copy.h"
#include "vexa/ga/ga_score.h"
#include "vexa/numerics/ascii_files.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/rotor/whole_input.h"
#include "vexa/simfiles/sim_text.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

std::atomic<bool> update_running{false};
std::atomic<DWORD> qor_wait_ms{GA_QOR_WAIT_MS};
// The last update thread started, kept until the next start.
HANDLE update_thread = nullptr;
DWORD update_thread_id = 0;

BOOL IsFunction(const GADEF &g, const TCHAR *name) { return wcscmp(g.Func_Name, name) == 0; }

// The program a path names ("" when there is none): PlatformFindProgram also
// takes a name written with a trailing ".exe".
std::wstring ProgramPath(const TCHAR *path) { return path[0] ? PlatformFindProgram(path) : std::wstring(); }

void Painting(BOOL on) {
  Dsp.ScrUpdate_Stat = on;
  DebugArea(DEBUG_AREA_GA, on ? L"DISPLAY ENABLED\n" : L"DISPLAY DISABLED\n");
}

void RepaintMain(void) { ShellWindowUpdate(L"GaRunProcessThread", Win.Parent_Hwnd, TRUE); }

// The first number of the GA experimental data file into *first, 0 when the
// file is missing or holds none. FALSE after a Warning naming the file when
// it is there but no regular file, or changed while it was read; `in` stays
// open for the check before a file made with the number is replaced.
BOOL DataFirstNumber(CheckedInput *in, double *first) {
  const TCHAR *name = Ga[0].ExptData_TFlnm;
  *first = 0.0;
  if (!in->Open(name)) {
    if (InputNotThere(*in)) return TRUE;
    ShellMessage(L"Warning", L"GaRunProcessThread()\n\nGA EXPT DATA FILE [%ls] %ls\n\nABORTING", name,
                 in->OpenFault().c_str());
    return FALSE;
  }
  FILE *fp = in->Stream();
  if (fp == nullptr || fscanf(fp, "%lf", first) != 1) *first = 0.0;
  const std::wstring cause = in->Fault();
  if (cause.empty()) return TRUE;
  *first = 0.0;
  ShellMessage(L"Warning", L"GaRunProcessThread()\n\nGA EXPT DATA FILE [%ls] %ls\n\nABORTING", name, cause.c_str());
  return FALSE;
}

// A "SINE" set's genes as the sine baseline of simulation set t.
void SineBaseline(const GADEF &g, short t) {
  Sine_Set = t;
  Sim.Sine_TrackBar_Stat[t] = 1;
  Sim.Dsp_SinePeriod_Beg[t][0] = g.Func1;
  Sim.Dsp_SineAmp[t][0] = g.Func2;
  Sim.Dsp_SinePhase[t][0] = g.LS_Lor_FWHM;
  Sim.Dsp_SineDamp[t] = g.LS_Gau_FWHM;
}

// Runs qor on "QOR.in" and waits for it; a run that overstays the wait is
// ended with its process group. FALSE after the step's Warning.
BOOL RunQor(const std::wstring &program) {
  // qor leads a process group of its own, so that a time-out ends it with
  // whatever it started.
  PlatformStdio stdio;
  stdio.own_group = true;
  HANDLE proc = PlatformStartProgram({program, L"QOR.in"}, L"", stdio);
  if (proc == nullptr) {
    ShellMessage(L"Warning", L"QOR PROCESS NOT CREATED\n\nABORTING");
    return FALSE;
  }
  DWORD wait = qor_wait_ms.load();
  if (WaitForSingleObject(proc, wait == 0 ? INFINITE : wait) != WAIT_OBJECT_0) {
    PlatformEndProgramGroup(proc);
    WaitForSingleObject(proc, 10000);
    CloseHandle(proc);
    ShellMessage(L"Warning", L"QOR CALC TIMED OUT\n\nABORTING");
    return FALSE;
  }
  if (!CloseHandle(proc))
    ShellMessage(L"Warning", L"GaRunProcessThread()\n\nPROCESS CLOSE HANDLE FAILED\n\nCONTINUUING");
  return TRUE;
}

// The set's genes applied to the freshly loaded simulation set s. FALSE
// when the data file that gives the intercept cannot be read as it is.
BOOL ApplyGenes(const GADEF &g, short s) {
  CheckedInput data;
  double intercept = 0.0;
  if (!DataFirstNumber(&data, &intercept)) return FALSE;
  // The data file checked again right before the set's file is written with
  // its number (only the members below are set in between).
  const std::wstring target = std::wstring(Sim.Dsp_TFlnm[s]) + L".VXS";
  if (!CheckedInputsStand(L"GaRunProcessThread()", {&data}, target.c_str())) return FALSE;
  Sim.FI_TDM_Nrm_Stat[s] = 1;
  for (int i = 0; i < 3; i++) Sim.FI_TDM_Pc[s][i] = g.TDM_Pc[i];
  Sim.FI_RTemp[s][0] = g.RTemp[0];
  Sim.FI_RTemp[s][1] = g.RTemp[1] * g.RTemp[0];
  Sim.FI_RTemp[s][2] = g.RTemp_Wt;
  Sim.Dsp_OffSet[s] = Sim.Dsp_Scalar[s] != 0.0 ? -g.Expt_OffSet / Sim.Dsp_Scalar[s] : 0.0;
  Sim.Dsp_Slope[s] = -g.Expt_Slope;
  Sim.Dsp_Intercept[s] = intercept;
  Sim.LS_Gau_FWHM[s] = g.LS_Gau_FWHM;
  Sim.LS_Lor_FWHM[s] = g.LS_Lor_FWHM;
  Sim.LS_NumLWs[s] = g.LS_NumLWs;
  if (!SimFIWriteVXS(s, &Sim)) ShellMessage(L"Warning", L"[%ls] SIM [%ls]\n\nFAILED TO UPDATE FILE", SimLbl(s), SimName(s));
  Sim.Dsp_Stat[s] = 1;
  Sim.TDM_TrackBar_Stat[s] = 1;
  Sim.Temp_TrackBar_Stat[s] = 1;
  Sim.FI_Jkk_Update_Stat = 1;
  return TRUE;
}

// One rotor set g into simulation set s; FALSE ends the update.
BOOL RotorSet(GADEF &g, short s) {
  Ga2QorPrmCopy(&g, TRUE);
  TStrSet(Qor.Asn_TFlnm, Sim.Asn_TFlnm[s]);
  Qor.TDM_Method = 1;
  for (int i = 0; i < 3; i++) Qor.TDM_Pc[i] = 100.0;
  Qor.RTemp[0] = 0.0;
  Sim.FI_AsnMod_Stat[s] = 0;
  Qor.Lsf_ECycs = 0;
  if (RotorExeResourceFile) RotorExeResourceFile(FALSE);
  const std::wstring program = ProgramPath(Qor.Exe_Path);
  if (program.empty()) {
    ShellMessage(L"Warning", L"PROGRAM [%ls] NOT FOUND\n\nCHECK PATH", Qor.Exe_Path);
    return FALSE;
  }
  if (!QorWriteInputPrm(&Qor, L"QOR.in")) return FALSE;
  QorDeleteResultFiles(FALSE);
  if (!RunQor(program)) return FALSE;
  if (!QorFinish(&Qor) || !QorRenameFiles(s)) return FALSE;
  Painting(FALSE);
  Sim.Dsp_Stat[s] = 0;
  SimReadOutcome outcome = SIM_READ_FAILED;
  SimFIReadVXSEx(s, &Sim, TRUE, FALSE, &outcome);
  if (outcome == SIM_READ_LOADED) {
    if (!ApplyGenes(g, s)) return FALSE;
  } else if (outcome == SIM_READ_FAILED)
    TStrSet(Sim.Dsp_TFlnm[s], L"NoName");
  TStrSet(Qor.Sim_TFlnm, L"NO_SIM");
  Qor.Sim_AsnLns = 0;
  Qor.Sim_Lines = 0;
  Qor.Sim_OmC = 0.0;
  return TRUE;
}

// The frequency calibration against a varied frequency scalar; FALSE ends
// the update.
BOOL FrequencyScale(void) {
  const GADEF &g0 = Ga[0];
  if (!PlatformFileExists(g0.ExptData_TFlnm)) {
    ShellMessage(L"Warning", L"ASCII FILE [%ls] NEEDED FOR FRQ SCALE ADJUSTMENT NOT PRESENT\n\nABORTING",
                 g0.ExptData_TFlnm);
    return FALSE;
  }
  Painting(FALSE);
  double *f = nullptr;
  ULONG n = 0;
  BOOL ok = TRUE;
  if (ManAsciiFileRead(g0.ExptData_TFlnm, 1, nullptr, nullptr, &f, &n, TRUE) && n > 1) {
    const double stp = Dsp.Frq_Stp[3];
    const double h = (f[n - 1] - f[0]) / (double)(n - 1);
    if (h == 0.0 || stp == 0.0) {
      ShellMessage(L"Warning", L"EXPT DATA FILE [%ls] HAS EQUAL FIRST AND LAST FREQUENCIES\n\nABORTING",
                   g0.ExptData_TFlnm);
      ok = FALSE;
    } else {
      const double r = h / stp, X = g0.Expt_FrqScalar;
      const double d = f[0] - Dsp.Init_FrqAbs;
      const double k = std::trunc(d / stp + (d > 0.0 ? 0.5 : -0.5));
      const double h_new = X * r * stp;
      const double F = f[0] - k * h_new;
      const TCHAR *fmt = L"X FRQ STP VARIED IN GA\n\nNEW STP\t\t=[%.10lf]\nDATA STP RATIO\t=[%.10lf]\nUPD RATIO\t=[%.10lf]\nINIT "
                         L"ABS FRQ SHIFT\t=[%lf]\n\n%ls";
      if ((long long)(1e9 * X * r + 0.5) != 1000000000LL || std::fabs(F - Dsp.Init_FrqAbs) > 1e-4) {
        if (ShellMessage(L"Question", fmt, h_new, r, X * r, F - Dsp.Init_FrqAbs,
                         L"ADJUST CALIBRATION FACTORS: [YES] | [NO]?") == IDYES) {
          Dsp.Frq_Stp[3] = h_new;
          Dsp.Fsr = h_new * Dsp.Pts_FSR;
          Dsp.Init_FrqAbs = F;
          DisplayViewBuildStart(FALSE, FALSE);
        }
      } else {
        ShellMessage(L"Info", fmt, h_new, r, X * r, F - Dsp.Init_FrqAbs, L"NO ADJUSTMENT NEEDED");
      }
    }
  }
  DFree1Dim(&f);
  Painting(TRUE);
  return ok;
}

// Scalars of the sets after the first, relative to the first; the number
// of sets scaled. Function sets stop the scaling (stop_at_function) or are
// passed over.
int ScaleFurtherSets(short s0, LONG N, BOOL stop_at_function) {
  int scaled = 0;
  for (LONG i = 1; i < N && s0 + i < 9; i++) {
    if (IsFunction(Ga[i], L"LINE") || IsFunction(Ga[i], L"SINE")) {
      if (stop_at_function) break;
      continue;
    }
    Sim.Dsp_Scalar[s0 + i] = Sim.Dsp_Scalar[s0] * Ga[i].Sim_Scalar;
    if (stop_at_function) Sim.Sum_Stat[s0 + i] = 1;
    scaled++;
  }
  return scaled;
}

// The steps of one update; FALSE at an early end.
BOOL RunUpdate(short s0) {
  const LONG N = Ga[0].Num_Sets;
  LONG last = 0;
  if (N > 1 && s0 + N - 1 < 9 &&
      ShellMessage(L"Question",
                   L"GA SIM UPDATE\n\nRUN CALC FOR ALL [%ld] GA SETS | SINGLE SET: [YES] | [NO]?\n\nGA SETS WILL BE IN "
                   L"CONSECUTIVE SIM CHNS\nSIM SUM STATUS FOR ALL SETS WILL BE ENABLED",
                   (long)N) == IDYES)
    last = N - 1;
  Sine_Set = -1;
  for (LONG g = last; g >= 0; g--) {
    const short s = (short)(s0 + g);
    GADEF &set = Ga[g];
    if (IsFunction(set, L"LINE")) continue;
    if (IsFunction(set, L"SINE") && s > 0) {
      SineBaseline(set, (short)(s - 1));
      continue;
    }
    if (!RotorSet(set, s)) return FALSE;
  }
  Painting(TRUE);
  RepaintMain();
  if (Ga[0].Expt_FrqScalar_Stat == 1 && !FrequencyScale()) return FALSE;
  BOOL scale_yes = FALSE;
  if (N > 1 && ShellMessage(L"Question",
                            L"ADJUST SCALARS FOR REMAINING [%ld] GA SETS: [YES] | IGNORE [NO]?\n\nGA SETS MUST BE IN "
                            L"CONSECUTIVE SIM CHNS",
                            (long)(N - 1)) == IDYES) {
    scale_yes = TRUE;
    if (ScaleFurtherSets(s0, N, TRUE) > 0) Sim.Sum_Stat[s0] = 1;
  }
  std::wstring question = L"PERFORM FIT OF OVERALL SCALAR TO GA EXPT DATA [" + std::wstring(Ga[0].ExptData_TFlnm) +
                          L"] FILE [YES] | ABORT [NO]?\n\nDATA IN FILE MAY BE DIFFERENT FROM THE DISPLAYED DATA";
  if (Ga[0].Sim_Scalar_Stat == 1)
    question += L"\n\nSET [" + std::wstring(Ga[0].Input_TFlnm) +
                L"]\n\n SECONDARY SET SINCE [SIM SCL] STATUS IS TRUE\n\nSCALAR IGNORED";
  if (ShellMessage(L"Question", L"%ls", question.c_str()) == IDYES) {
    Painting(FALSE);
    if (!GaScoreResults(&Ga[0], s0)) return FALSE;
    ShellStatus(3, L"LS-FIT COMPLETE - UPDATING SIM(S)");
    Painting(TRUE);
  }
  if (N > 1 && scale_yes) ScaleFurtherSets(s0, N, FALSE);
  RepaintMain();
  return TRUE;
}

}  // namespace

DWORD GaRunProcessThread(LPVOID lpParam) {
  update_running = true;
  if (Debug.Func_Stat == 1) DebugWrite(L"ENTER GaRunProcessThread()\n");
  short s0 = (short)((uintptr_t)lpParam & 0xFFFF);
  if (s0 >= 0 && s0 <= 8) RunUpdate(s0);
  Dsp.ScrUpdate_Stat = 1;
  DebugArea(DEBUG_AREA_GA, L"THREAD FINISHED\n");
  if (Debug.Func_Stat == 1) DebugWrite(L"EXIT GaRunProcessThread()\n\n");
  update_running = false;
  return 0;
}

BOOL GaRunProcessRunning(void) { return update_running.load() ? TRUE : FALSE; }

BOOL GaRunProcessStart(short s0) {
  bool idle = false;
  if (!update_running.compare_exchange_strong(idle, true)) {
    ShellMessage(L"Warning", L"GA SIM UPDATE STILL RUNNING\n\nWAIT FOR IT TO FINISH");
    return FALSE;
  }
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, GaRunProcessThread, (LPVOID)(uintptr_t)(unsigned short)s0, 0, &id);
  if (h == nullptr) {
    update_running = false;
    ShellMessage(L"Error", L"GA PROCESS THREAD NOT CREATED");
    return FALSE;
  }
  if (update_thread) CloseHandle(update_thread);
  update_thread = h;
  update_thread_id = id;
  return TRUE;
}

void GaSetQorWaitMs(DWORD ms) { qor_wait_ms = ms; }

BOOL GaOptimizerStart(void) {
  GADEF &g = Ga[0];
  const std::wstring program = ProgramPath(g.Exe_Path);
  if (program.empty()) {
    ShellMessage(L"Warning", L"PROGRAM [%ls] NOT FOUND\n\nCHECK PATH", g.Exe_Path);
    return FALSE;
  }
  std::wstring out = std::wstring(g.BaseOut_TFlnm) + L".out";
  std::wstring nproc = std::to_wstring(Mti.Proc_Use);
  if (!GaWriteAsciiDataFile(&g)) return FALSE;
  TCHAR input[] = L"Mutra.gai";
  if (!GaWriteSet0(input)) return FALSE;
  HANDLE proc = PlatformStartProgram({program, L"Mutra.gai", out, nproc}, L"");
  if (proc == nullptr) {
    ShellMessage(L"Warning", L"FAILED TO START PROGRAM [%ls]\n\nABORTING", g.Exe_Path);
    return FALSE;
  }
  CloseHandle(proc);
  return TRUE;
}
