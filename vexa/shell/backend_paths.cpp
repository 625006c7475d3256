// Reading and writing the back-end path file.
#include "vexa/shell/backend_paths.h"

#include <cstdio>
#include <cwchar>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/records/debug.h"
#include "vexa/records/fg.h"
#include "vexa/records/ga.h"
#include "vexa/records/qor.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/work_dialogs.h"
#include "vexa/shell/working_file.h"

#define UP_DIR_FLNM L"../Vexa.dir"
#define QOR_PATH_ID 8618

// The program folder with its trailing separator ("" when the path has none).
static void ProgramFolder(TCHAR *folder, size_t size) {
  TStrCopyCut(folder, size, Win.Exec_Path);
  long sep = PathLastSep(folder);
  folder[sep + 1] = 0;
}

static TCHAR *const Members[4] = {Qor.Exe_Path, Quad.Exe_Path, Ga[0].Exe_Path, Fg.Exe_Path};
// The program files: this build's own programs carry no ".exe" on Linux, and
// the outside programs are looked for under the same kind of name. A path
// file that names them with ".exe" still works: the starters drop it.
static const TCHAR *const Defaults[4] = {L"qor", L"hexo", L"mutra", L"nembo"};

static void SetDefaults(void) {
  TCHAR folder[500];
  ProgramFolder(folder, 500);
  for (int i = 0; i < 4; i++) TStrPrintf(Members[i], 500, L"%ls%ls", folder, Defaults[i]);
}

static void WriteLines(FILE *fp) {
  for (int i = 0; i < 4; i++) fprintf(fp, "%s\n", WideToUtf8(Members[i]).c_str());
}

BOOL ExeResourceFile(BOOL rd_stat) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"ExecResourceFile()", 0);
  TCHAR local[600];
  ProgramFolder(local, 500);
  TStrAppend(local, 600, L"Vexa.dir");
  if (rd_stat == TRUE) {
    FILE *fp = _wfopen(UP_DIR_FLNM, L"rt");
    if (fp == nullptr) fp = _wfopen(local, L"rt");
    if (fp != nullptr) {
      TCHAR line[500];
      for (int i = 0; i < 4; i++) {
        if (PlatformReadLine(fp, line, 499) < 0) break;
        TStrCopyCut(Members[i], 500, line);
      }
      fclose(fp);
    } else {
      SetDefaults();
      ShellStatusText(0, L"VEXA.DIR NOT FOUND - DEFAULT EXE PATH USED");
    }
  } else {
    long sep = PathLastSep(Qor.Exe_Path);
    if (sep >= 0) Qor.Exe_Path[sep] = 0;
    TCHAR folder[500];
    TStrCopyCut(folder, 500, Qor.Exe_Path);
    PlatformPathJoin(Qor.Exe_Path, 500, folder, Qor.Stark_Stat == 1 ? L"kaltor" : L"qor");
    if (Sim.QorCalc_Hwnd != nullptr) SetDlgItemText(Sim.QorCalc_Hwnd, QOR_PATH_ID, Qor.Exe_Path);
    FILE *fp = nullptr;
    if (PlatformFileExists(UP_DIR_FLNM)) fp = _wfopen(UP_DIR_FLNM, L"wt");
    if (fp == nullptr) fp = _wfopen(local, L"wt");
    if (fp != nullptr) {
      WriteLines(fp);
      fclose(fp);
    } else {
      SetDefaults();
      TCHAR text[800];
      TStrPrintf(text, 800, L"FAILED TO OPEN EXECUTABLE RESOURCE FILE [%ls] FOR WRITING!", local);
      MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    }
  }
  if (Debug.Func_Stat == 1) DebugPrint(1, L"ExecResourceFile()", 1);
  return TRUE;
}
