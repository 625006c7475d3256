// Start-up initialisation and the split of the command line.
#include "vexa/shell/start_up.h"

#include <cmath>
#include <cwchar>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/core/text.h"
#include "vexa/core/threads.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/display/views.h"
#include "vexa/records/constants.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/backend.h"
#include "vexa/shell/backend_paths.h"
#include "vexa/shell/message_windows.h"
#include "vexa/shell/older_work_files.h"
#include "vexa/shell/palette.h"
#include "vexa/shell/work_dialogs.h"
#include "vexa/shell/working_file.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/synthesis.h"

#define DRAW_PTS 20000
#define CHEBY_PTS 2000000

static BOOL startup_failed = FALSE;
static BOOL startup_done = FALSE;

BOOL VexaStartUpFailed(void) { return startup_failed; }
BOOL VexaStartUpDone(void) { return startup_done; }

BOOL VexaDrawingReady(void) {
  if (startup_failed) return FALSE;
  float *const shared[6] = {Win.PM_DrawAry,  Win.PM_DrawAry_Sum, Win.CM_DrawAry1,
                            Win.CM_DrawAry2, Win.CM_DrawAry3,    Win.PM_ChebyAry};
  for (float *p : shared)
    if (p == nullptr) return FALSE;
  for (int c = 0; c < 9; c++)
    if (Win.P_DrawAry[c] == nullptr) return FALSE;
  return TRUE;
}

void VexaInitLocks(void) {
  static BOOL done = FALSE;
  if (done) return;
  done = TRUE;
  InitializeCriticalSection(&Win.ChildPaint_lpCritSect);
  InitializeCriticalSection(&Win.ChildRead_lpCritSect);
  InitializeCriticalSection(&Sim.Voigt_lpCritSect);
  InitializeCriticalSection(&SimRead_lpCritSect);
  InitializeCriticalSection(&SimPlot_lpCritSect);
}

// Text between index from (inclusive) and the next quote or the end.
static void TextToQuote(const TCHAR *from, TCHAR *dst, size_t size) {
  const TCHAR *q = wcschr(from, L'"');
  size_t n = q ? (size_t)(q - from) : wcslen(from);
  if (n >= size) n = size - 1;
  wmemcpy(dst, from, n);
  dst[n] = 0;
}

// Cuts a path at its last separator (whole when it has none).
static void CutAtLastSep(TCHAR *path) {
  long sep = PathLastSep(path);
  if (sep >= 0) path[sep] = 0;
}

static BOOL IsAbsolute(const TCHAR *p) { return p[0] == L'/' || p[0] == L'\\' || (p[0] != 0 && p[1] == L':'); }

// Folder and file parts of the working-file argument.
static void SplitArgument(const TCHAR *arg, TCHAR *dir, TCHAR *file) {
  TextToQuote(arg, file, 2000);
  long sep = PathLastSep(file);
  TStrCopyCut(dir, 2000, file);
  if (sep >= 0) {
    dir[sep] = 0;
    TStrCopyCut(file, 2000, file + sep + 1);
  } else {
    dir[0] = 0;
  }
}

BOOL VexaCommandLineSplit(const TCHAR *cmd) {
  TCHAR exe[2000] = L"", dir[2000] = L"", file[2000] = L"";
  int quotes = 0;
  for (size_t i = 0; cmd[i] != 0; i++)
    if (cmd[i] == L'"') quotes++;
  const char *form = "";
  if (cmd[0] == L'"') {
    const TCHAR *q2 = wcschr(cmd + 1, L'"');
    TextToQuote(cmd + 1, exe, 2000);
    if (quotes >= 4) {
      form = "CLA W/ 4 QUOTES";
      const TCHAR *q3 = wcschr(q2 + 1, L'"');
      SplitArgument(q3 + 1, dir, file);
    } else if (q2 != nullptr && wcslen(q2 + 1) >= 2) {
      form = "CLA W/ 2 QUOTES";
      SplitArgument(q2 + 2, dir, file);
    } else {
      form = "NO CLA";
      TStrCopyCut(dir, 2000, exe);
      CutAtLastSep(dir);
    }
  } else if (quotes > 0) {
    form = "WIN95 ONLY - CLA";
    const TCHAR *q1 = wcschr(cmd, L'"');
    size_t n = (size_t)(q1 - cmd);
    if (n > 0 && cmd[n - 1] == L' ') n--;
    if (n >= 2000) n = 1999;
    wmemcpy(exe, cmd, n);
    exe[n] = 0;
    SplitArgument(q1 + 1, dir, file);
  } else {
    TStrCopy(exe, 2000, L"C:");
    TStrCopy(dir, 2000, L"C:");
  }
  // A working file given without a folder, or with a relative one, lies in
  // (or below) the current folder.
  if (file[0] != 0 && !IsAbsolute(dir)) {
    TCHAR cwd[1000];
    if (_wgetcwd(cwd, 1000) != nullptr) {
      TCHAR abs[2000];
      if (dir[0] == 0)
        TStrCopyCut(abs, 2000, cwd);
      else
        TStrPrintf(abs, 2000, L"%ls/%ls", cwd, dir);
      TStrCopyCut(dir, 2000, abs);
    }
  }
  if (form[0] != 0) DebugArea(125, L"%hs\nEXE NAME=[%ls]\n", form, exe);
  if (wcslen(exe) >= 500 || wcslen(dir) >= 260 || wcslen(file) >= 200) {
    MessageBox(Win.Parent_Hwnd,
               L"VexaInitialize()\n\nCOMMAND LINE PATH TOO LONG\n\nNO WORKING "
               L"FILE READ",
               L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return FALSE;
  }
  TStrSet(Win.Exec_Path, exe);
  TStrSet(Dsp.Dir_Path, dir);
  TStrSet(Dsp.Dir_WkFlnm, file);
  DebugArea(125, L"EXE NAME=[%ls]\nDIRECTORY PATH=[%ls]\nWORKING FILE=[%ls]\n", Win.Exec_Path, Dsp.Dir_Path,
            Dsp.Dir_WkFlnm);
  return TRUE;
}

static void ErrorBox(const TCHAR *text) {
  MessageBox(Win.Parent_Hwnd, text, L"Error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

BOOL VexaInitialize(void) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"VexaInitialize()", 0);
  startup_failed = FALSE;
  PIE = 4.0 * atan(1.0);
  PIE2 = 2.0 * PIE;
  DEG2RAD = PIE2 / 360.0;
  VexaInitLocks();
  float **shared[6] = {&Win.PM_DrawAry,  &Win.PM_DrawAry_Sum, &Win.CM_DrawAry1,
                       &Win.CM_DrawAry2, &Win.CM_DrawAry3,    &Win.PM_ChebyAry};
  for (int i = 0; i < 6; i++) {
    if (FAlloc1Dim(shared[i], i == 5 ? CHEBY_PTS : DRAW_PTS) != 1) {
      ErrorBox(
          L"WinMain()/PM_DrawAry/PM_DrawAry_Sum/CM_DrawAry1/CM_DrawAry2/"
          L"CM_DrawAry3/PM_ChebyAry - CORE ALLOCATION ERROR");
      break;
    }
  }
  for (int c = 0; c < 9; c++) {
    if (FAlloc1Dim(&Win.P_DrawAry[c], DRAW_PTS) != 1) {
      ErrorBox(L"WinMain()/Win.P_DrawAry - CORE ALLOCATION ERROR");
      // Start-up is not retried: every later paint must see that it failed.
      startup_failed = TRUE;
      ShellStatusText(0, L"START-UP FAILED - NOTHING IS DRAWN - RESTART VEXA");
      startup_done = TRUE;
      return FALSE;
    }
  }
  Win.Exec_Path_Pt = GetCommandLine();
  DebugArea(125, L"CMD=[%ls]\n", Win.Exec_Path_Pt ? Win.Exec_Path_Pt : L"");
  if (Win.Exec_Path_Pt != nullptr) VexaCommandLineSplit(Win.Exec_Path_Pt);
  // The working file is named relative to its own folder.
  if (Dsp.Dir_WkFlnm[0] != 0 && Dsp.Dir_Path[0] != 0) _wchdir(Dsp.Dir_Path);
  WinPensBrushes(TRUE, FALSE, TRUE, FALSE, TRUE);
  WorkFileRead();
  DisplayInitialize();
  DisplayViewBuildStart(FALSE, TRUE);
  DspTitleBarText();
  Dsp.MsgPostKill_DspStr[0] = 0;
  Dsp.MsgPostKill_Stat = DspMsgPostKillDialog(TRUE, Win.Parent_Hwnd);
  Dsp.MsgPostKill_Stat = DspMsgPostKillDialog(FALSE, Win.Parent_Hwnd);
  if (Debug.Func_Stat == 1) DebugPrint(1, L"VexaInitialize()", 1);
  startup_done = TRUE;
  return TRUE;
}

static BOOL RestoreDataFolder(void) { return DspSetCurrentDir(TRUE, nullptr, nullptr, FALSE); }

void WorkingSetConnect(void) {
  ShellLink.VexaInitialize = VexaInitialize;
  ShellLink.WorkFileWin95 = WorkFileWin95;
  RotorExeResourceFile = ExeResourceFile;
  DisplayRestoreDirHook = RestoreDataFolder;
  FuncThreadSetViewBuilder(DisplayVxiVxoSetupThread);
  WorkFileOlderConnect();
}
