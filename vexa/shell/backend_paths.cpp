// Reading and writing the back-end path file.
#include "vexa/shell/backend_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/numerics/checked_input.h"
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

// The user's configuration folder of vexa: $XDG_CONFIG_HOME/vexa, or
// ~/.config/vexa when XDG_CONFIG_HOME is unset or not an absolute path (as
// the desktop's convention says). Empty when no home folder is known.
static void ConfigFolder(TCHAR *folder, size_t size) {
  folder[0] = 0;
  const char *xdg = getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    TStrPrintf(folder, size, L"%ls/vexa", PlatformFromUtf8(xdg).c_str());
    return;
  }
  const char *home = getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const struct passwd *pw = getpwuid(getuid());
    home = pw != nullptr ? pw->pw_dir : nullptr;
  }
  if (home != nullptr && home[0] == '/') TStrPrintf(folder, size, L"%ls/.config/vexa", PlatformFromUtf8(home).c_str());
}

// Makes the configuration folder and the folders above it that are missing
// (those made for the user alone); FALSE when it cannot be made.
static BOOL MakeFolders(const TCHAR *folder) {
  TCHAR part[600];
  TStrCopyCut(part, 600, folder);
  for (size_t i = 1; part[i] != 0; i++) {
    if (part[i] != L'/') continue;
    part[i] = 0;
    if (!PlatformFolderExists(part)) _wmkdir(part);
    part[i] = L'/';
  }
  if (!PlatformFolderExists(part)) _wmkdir(part);
  return PlatformFolderExists(part);
}

BOOL ExeResourceFile(BOOL rd_stat) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"ExecResourceFile()", 0);
  // The user's own file lies in the configuration folder; the file in the
  // program's folder, where earlier versions kept it, is read while the
  // user has none yet (the next write makes the user's own).
  TCHAR config[600], local[600], old_place[600];
  ConfigFolder(config, 560);
  local[0] = 0;
  if (config[0] != 0) TStrPrintf(local, 600, L"%ls/Vexa.dir", config);
  ProgramFolder(old_place, 500);
  TStrAppend(old_place, 600, L"Vexa.dir");
  if (rd_stat == TRUE) {
    // The first of the three that is a file, its four lines read as a
    // checked input (a FIFO under the name would hold the start, a device
    // never end) and taken once it is found as it was: a name that leads to
    // something else is passed over like a missing one.
    CheckedInput in;
    std::vector<std::wstring> lines;
    bool read = in.Open(UP_DIR_FLNM) || (local[0] != 0 && in.Open(local)) ||
                ((local[0] == 0 || !PlatformFileExists(local)) && in.Open(old_place));
    std::wstring line;
    while (read && lines.size() < 4 && in.ReadLine(&line)) lines.push_back(line);
    if (read) read = in.Fault().empty();
    if (read) {
      for (size_t i = 0; i < 4 && i < lines.size(); i++) TStrCopyCut(Members[i], 500, lines[i].c_str());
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
    // The path file replaces the older one only when whole and on the disk.
    PlatformReplaceFile out;
    if (PlatformFileExists(UP_DIR_FLNM)) out.Open(UP_DIR_FLNM, L"__vxdir", L"wt");
    if (!out.IsOpen() && local[0] != 0 && MakeFolders(config)) out.Open(local, L"__vxdir", L"wt");
    bool written = false;
    if (out.IsOpen()) {
      WriteLines(out.Fp());
      written = out.Commit() != FALSE;
    }
    if (!written) {
      SetDefaults();
      TCHAR text[800];
      TStrPrintf(text, 800, L"FAILED TO OPEN EXECUTABLE RESOURCE FILE [%ls] FOR WRITING!",
                 local[0] != 0 ? local : L"$HOME/.config/vexa/Vexa.dir");
      MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    }
  }
  if (Debug.Func_Stat == 1) DebugPrint(1, L"ExecResourceFile()", 1);
  return TRUE;
}
