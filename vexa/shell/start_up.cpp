// Start-up initialisation and the split of the command line.
#include "vexa/shell/start_up.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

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

// Text from `from` up to the next quote or the end.
static std::wstring TextToQuote(const TCHAR *from) {
  const TCHAR *q = wcschr(from, L'"');
  return q ? std::wstring(from, (size_t)(q - from)) : std::wstring(from);
}

// Position of the last folder separator ("\\" or "/"), npos when none.
static size_t LastSep(const std::wstring &path) { return path.find_last_of(L"\\/"); }

// Cuts a path at its last separator (whole when it has none).
static void CutAtLastSep(std::wstring *path) {
  const size_t sep = LastSep(*path);
  if (sep != std::wstring::npos) path->resize(sep);
}

static BOOL IsAbsolute(const std::wstring &p) {
  return !p.empty() && (p[0] == L'/' || p[0] == L'\\' || (p.size() > 1 && p[1] == L':'));
}

// Folder and file parts of the working-file argument.
static void SplitArgument(const TCHAR *arg, std::wstring *dir, std::wstring *file) {
  *file = TextToQuote(arg);
  const size_t sep = LastSep(*file);
  if (sep != std::wstring::npos) {
    *dir = file->substr(0, sep);
    file->erase(0, sep + 1);
  } else {
    dir->clear();
  }
}

static_assert(sizeof(Win.Exec_Path) / sizeof(TCHAR) == VEXA_EXE_PATH_SIZE, "program path member");
static_assert(sizeof(Dsp.Dir_Path) / sizeof(TCHAR) == VEXA_DIR_PATH_SIZE, "working folder member");
static_assert(sizeof(Dsp.Dir_WkFlnm) / sizeof(TCHAR) == VEXA_WORK_NAME_SIZE, "working file name member");

// What went wrong in this run's start-up, as the messages said it.
static std::vector<std::wstring> startup_faults;

std::vector<std::wstring> VexaStartUpFaults(void) { return startup_faults; }

// The part of the command line that does not fit its member: the Warning
// naming it and the limit, kept as a fault of the start. FALSE.
static BOOL TooLong(const TCHAR *what, const std::wstring &text, size_t limit) {
  TCHAR msg[800];
  TStrPrintf(msg, 800, L"%ls [%.300ls%ls] HAS [%lu] CHARACTERS, MORE THAN THE LIMIT OF [%lu]", what, text.c_str(),
             text.size() > 300 ? L"..." : L"", (unsigned long)text.size(), (unsigned long)limit);
  startup_faults.push_back(msg);
  std::wstring box = std::wstring(L"VexaInitialize()\n\n") + msg + L"\n\nNO WORKING FILE READ";
  MessageBox(Win.Parent_Hwnd, box.c_str(), L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
  return FALSE;
}

BOOL VexaCommandLineSplit(const TCHAR *cmd) {
  std::wstring exe, dir, file;
  int quotes = 0;
  for (size_t i = 0; cmd[i] != 0; i++)
    if (cmd[i] == L'"') quotes++;
  const char *form = "";
  if (cmd[0] == L'"') {
    const TCHAR *q2 = wcschr(cmd + 1, L'"');
    exe = TextToQuote(cmd + 1);
    if (quotes >= 4) {
      form = "CLA W/ 4 QUOTES";
      const TCHAR *q3 = wcschr(q2 + 1, L'"');
      SplitArgument(q3 + 1, &dir, &file);
    } else if (q2 != nullptr && wcslen(q2 + 1) >= 2) {
      form = "CLA W/ 2 QUOTES";
      SplitArgument(q2 + 2, &dir, &file);
    } else {
      form = "NO CLA";
      dir = exe;
      CutAtLastSep(&dir);
    }
  } else if (quotes > 0) {
    form = "WIN95 ONLY - CLA";
    const TCHAR *q1 = wcschr(cmd, L'"');
    size_t n = (size_t)(q1 - cmd);
    if (n > 0 && cmd[n - 1] == L' ') n--;
    exe.assign(cmd, n);
    SplitArgument(q1 + 1, &dir, &file);
  } else {
    exe = L"C:";
    dir = L"C:";
  }
  // A working file given without a folder, or with a relative one, lies in
  // (or below) the current folder; a current folder of any length the
  // system allows is taken.
  if (!file.empty() && !IsAbsolute(dir)) {
    std::vector<TCHAR> cwd(PATH_MAX + 1);
    if (_wgetcwd(cwd.data(), (int)cwd.size()) != nullptr) dir = dir.empty() ? cwd.data() : std::wstring(cwd.data()) + L"/" + dir;
  }
  if (form[0] != 0) DebugArea(125, L"%hs\nEXE NAME=[%ls]\n", form, exe.c_str());
  // Each part must fit its member of the records (the limits of the
  // table in docs/input-limits.md); a longer one is refused, never cut.
  if (exe.size() >= VEXA_EXE_PATH_SIZE) return TooLong(L"PROGRAM PATH", exe, VEXA_EXE_PATH_SIZE - 1);
  if (dir.size() >= VEXA_DIR_PATH_SIZE) return TooLong(L"WORKING FOLDER", dir, VEXA_DIR_PATH_SIZE - 1);
  if (file.size() >= VEXA_WORK_NAME_SIZE) return TooLong(L"WORKING FILE NAME", file, VEXA_WORK_NAME_SIZE - 1);
  TStrSet(Win.Exec_Path, exe.c_str());
  TStrSet(Dsp.Dir_Path, dir.c_str());
  TStrSet(Dsp.Dir_WkFlnm, file.c_str());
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
  startup_faults.clear();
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
