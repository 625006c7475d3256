// Working-file dialogs, the working folder as current folder, and the title
// bar.
#include "vexa/shell/work_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <string>

#include "platform/commdlg.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/working_file.h"
#include "vexa/simfiles/vxs_file.h"

// Scans the whole string once and keeps the latest index of either separator. For "C:\a/b.vxw" the
// result is 4, the '/'. A path with no separator, including an empty one, gives -1.
long PathLastSep(const TCHAR *path) {
  long last = -1;
  for (long i = 0; path[i] != 0; i++)
    if (path[i] == L'\\' || path[i] == L'/') last = i;
  return last;
}

// The version text is taken from the version list at the current version number. The bracketed
// working-file part is left off while Dsp.Dir_WkFlnm is empty, so only the folder shows until a
// working file is named.
void DspTitleText(TCHAR *title, size_t size) {
  const TCHAR *version = Win.Vexa_Version_TStr[Win.Vexa_Version_No];
  if (Dsp.Dir_WkFlnm[0] == 0)
    TStrPrintf(title, size, L"VEXA 64 [%ls] - %ls", version, Dsp.Dir_Path);
  else
    TStrPrintf(title, size, L"VEXA 64 [%ls] - %ls [%ls]", version, Dsp.Dir_Path, Dsp.Dir_WkFlnm);
}

// The buffer size passed on matches the array. Without a parent window the text is built but not
// shown.
void DspTitleBarText(void) {
  TCHAR title[800];
  DspTitleText(title, 800);
  if (Win.Parent_Hwnd != nullptr) SetWindowText(Win.Parent_Hwnd, title);
}

// TRUE when two folder paths name the same folder: the same text (either
// separator, trailing separators ignored; letters compared as the file system
// does, in their case) or the same folder on disk (links, "." parts).
static BOOL SameFolder(const TCHAR *a, const TCHAR *b) {
  // Trailing separators are dropped by shortening the length only, so "C:/data/" and "C:\data"
  // both compare seven characters. Every backslash is read as '/' before comparing, and case must
  // match exactly.
  size_t n = wcslen(a), m = wcslen(b);
  while (n > 0 && (a[n - 1] == L'\\' || a[n - 1] == L'/')) n--;
  while (m > 0 && (b[m - 1] == L'\\' || b[m - 1] == L'/')) m--;
  BOOL same = n == m;
  for (size_t i = 0; same && i < n; i++) {
    TCHAR x = a[i] == L'\\' ? L'/' : a[i], y = b[i] == L'\\' ? L'/' : b[i];
    if (x != y) same = FALSE;
  }
  if (same) return TRUE;
  // When the texts differ, both paths must stat, the first must be a directory, and device and
  // inode must agree. If either stat fails, the result is FALSE.
  struct stat sa, sb;
  return _wstat(a, &sa) == 0 && _wstat(b, &sb) == 0 && S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies a file byte for byte; without overwrite an existing target is kept.
// The source is a regular file only (a FIFO would hold the copy, a device
// never end), and the copy replaces an older file only when whole, on the
// disk and made from a source that did not change while it was copied.
// Empty on success; else why the copy failed, naming the file.
static std::wstring CopyFileBytes(const TCHAR *from, const TCHAR *to, BOOL overwrite) {
  // The target is checked before the source is opened, so a kept target never touches the source.
  if (!overwrite && PlatformFileExists(to)) return std::wstring(L"FILE [") + to + L"] EXISTS";
  CheckedInput in;
  if (!in.Open(from)) return std::wstring(L"FILE [") + from + L"] " + in.OpenFault();
  PlatformReplaceFile out;
  // The copy is written through PlatformReplaceFile and reaches the target name only at Commit.
  // The early returns below leave an existing target as it was.
  if (!out.Open(to, L"__vxcopy", L"wb")) {
    // errno is saved at once, before building the message can change it.
    const int why = errno;
    return std::wstring(L"FAILED TO CREATE FILE [") + to + L"]: " + PlatformFromUtf8(FileReason(why));
  }
  char buf[65536];
  // The loop reads at most the size the source had when opened, in chunks of the smaller of the
  // remainder and the buffer. A 100000-byte file is read as 65536 then 34464 bytes.
  for (long long left = in.Bytes(); left > 0;) {
    const size_t n = in.ReadBytes(buf, (size_t)std::min<long long>(left, (long long)sizeof buf));
    // A zero-byte read ends the loop early. Whether that was a failure is decided by in.Fault()
    // below.
    if (n == 0) break;
    if (!out.Write(buf, 1, n)) {
      const int why = errno;
      return std::wstring(L"FAILED TO WRITE FILE [") + to + L"]: " + PlatformFromUtf8(FileReason(why));
    }
    left -= (long long)n;
  }
  // The source's fault is checked before Commit, so a short or changed read never replaces the
  // target.
  const std::wstring cause = in.Fault();
  if (!cause.empty()) return std::wstring(L"INPUT FILE [") + from + L"] " + cause + L"\n\nFILE [" + to + L"] NOT REPLACED";
  // Commit is what puts the copy in place, so its failure is reported as a write failure.
  if (!out.Commit()) {
    const int why = errno;
    return std::wstring(L"FAILED TO WRITE FILE [") + to + L"]: " + PlatformFromUtf8(FileReason(why));
  }
  return L"";
}

// Callers test only for IDYES, so any other answer counts as no.
static int Ask(const TCHAR *text) {
  return MessageBox(Win.Parent_Hwnd, text, L"Question", MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
}

BOOL DspSetCurrentDir(BOOL chg_stat, const TCHAR *new_pathnm, TCHAR *new_flnm, BOOL copy_stat) {
  // Only painting is suspended; no folder or name changes. A later call with chg_stat TRUE sets
  // ScrUpdate_Stat back to 1.
  if (!chg_stat) {
    Dsp.ScrUpdate_Stat = 0;
    return TRUE;
  }
  if (new_pathnm != nullptr && new_flnm != nullptr) {
    // The folder is the picked path cut at its last separator. With no separator the folder stays
    // the whole path, and the file part is the whole path.
    long sep = PathLastSep(new_pathnm);
    TCHAR folder[600];
    TStrCopyCut(folder, 600, new_pathnm);
    if (sep >= 0) folder[sep] = 0;
    const TCHAR *file = sep >= 0 ? new_pathnm + sep + 1 : new_pathnm;
    // The copy is offered only when asked for, when a working folder is set and when the picked
    // folder differs from it. Otherwise only the file part is stored.
    if (copy_stat && Dsp.Dir_Path[0] != 0 && !SameFolder(folder, Dsp.Dir_Path)) {
      TCHAR text[1500];
      TStrPrintf(text, 1500,
                 L"FILE [%ls] MUST BE IN CURRENT FOLDER [%ls]!\n\nCOPY TO "
                 L"CURRENT FOLDER [YES] | ABORT [NO]?",
                 folder, Dsp.Dir_Path);
      // Declining returns FALSE with new_flnm untouched.
      if (Ask(text) != IDYES) return FALSE;
      // The bare name is stored before copying, so on TRUE the caller names the file inside the
      // working folder. A name that does not fit 200 characters stops here.
      if (!TStrCopyMsg(new_flnm, 200, file, L"FILE NAME")) return FALSE;
      TCHAR target[800];
      PlatformPathJoin(target, 800, Dsp.Dir_Path, new_flnm);
      const TCHAR *result = L"FILE COPIED";
      BOOL copy = TRUE, overwrite = FALSE;
      // If the target exists and overwriting is declined, nothing is copied. The result is still
      // TRUE, and the caller goes on with the file already there under that name.
      if (PlatformFileExists(target)) {
        TStrPrintf(text, 1500, L"FILE EXITS [%ls]\n\nOVERWRITE [YES] | ABORT [NO]?", target);
        if (Ask(text) == IDYES)
          overwrite = TRUE;
        else {
          copy = FALSE;
          result = L"FILE NOT COPIED";
        }
      }
      // An empty string means the copy succeeded or was skipped.
      const std::wstring failed = copy ? CopyFileBytes(new_pathnm, target, overwrite) : std::wstring();
      // A failed copy shows why, sets status field 2 and returns FALSE.
      if (!failed.empty()) {
        const std::wstring text = L"FILE COPY FAILED\n\n" + failed;
        MessageBox(Win.Parent_Hwnd, text.c_str(), L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        ShellStatusText(2, L"FILE NOT COPIED");
        return FALSE;
      }
      ShellStatusText(2, result);
      return TRUE;
    }
    // No copy is involved, so only the file part is stored; FALSE when it is too long.
    return TStrCopyMsg(new_flnm, 200, file, L"FILE NAME");
  }
  // With no working file named, the current folder becomes the working folder, and its last part
  // plus ".VXW" becomes the file name. "C:\data\run1" gives "run1.VXW". "/" keeps its single
  // character and gives "Default.VXW"; "C:\" is trimmed to "C:", has no separator and also gives
  // "Default.VXW".
  if (Dsp.Dir_WkFlnm[0] == 0) {
    TCHAR cwd[260];
    if (_wgetcwd(cwd, 260) != nullptr) {
      size_t n = wcslen(cwd);
      if (n > 1 && (cwd[n - 1] == L'\\' || cwd[n - 1] == L'/')) cwd[n - 1] = 0;
      TStrSet(Dsp.Dir_Path, cwd);
      long sep = PathLastSep(cwd);
      const TCHAR *last = sep >= 0 ? cwd + sep + 1 : L"";
      if (sep < 0 || last[0] == 0) last = L"Default";
      TStrPrintf(Dsp.Dir_WkFlnm, 200, L"%ls.VXW", last);
    }
    // The title is rewritten even when _wgetcwd failed.
    DspTitleBarText();
  }
  // Makes the working folder current again after a dialog may have changed it. A failure only
  // warns, and painting still resumes.
  if (Dsp.Dir_Path[0] != 0 && _wchdir(Dsp.Dir_Path) != 0) {
    TCHAR text[600];
    TStrPrintf(text, 600, L"FAILED TO CHANGE BACK TO DATA DIRECTORY\n\n[%ls]", Dsp.Dir_Path);
    MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
  }
  Dsp.ScrUpdate_Stat = 1;
  return TRUE;
}

// With no separator the folder stays the current Dsp.Dir_Path, and the file is the whole path, or
// "Default" when the path is empty.
BOOL WorkFileSplitPath(const TCHAR *path) {
  long sep = PathLastSep(path);
  TCHAR folder[260], file[200];
  if (sep < 0) {
    if (!TStrCopy(folder, 260, Dsp.Dir_Path)) return FALSE;
    if (!TStrCopyMsg(file, 200, path[0] ? path : L"Default", L"WORKING FILE NAME")) return FALSE;
  } else {
    // The folder part needs sep characters plus a terminator within 260. TStrCopyMsg is used here
    // for its message before FALSE is returned.
    if (sep >= 260) {
      TStrCopyMsg(folder, 260, path, L"WORKING FOLDER");
      return FALSE;
    }
    wmemcpy(folder, path, sep);
    folder[sep] = 0;
    // A separator at index 0 is the root: "/x.vxw" gives folder "/" and file "x.vxw".
    if (sep == 0) TStrCopy(folder, 260, L"/");
    // A path ending in a separator gives the file name "Default".
    if (!TStrCopyMsg(file, 200, path[sep + 1] ? path + sep + 1 : L"Default", L"WORKING FILE NAME")) return FALSE;
  }
  // Both records are set only after both parts fit, so a failure changes neither.
  TStrSet(Dsp.Dir_Path, folder);
  TStrSet(Dsp.Dir_WkFlnm, file);
  return TRUE;
}

// path is both input and output: its text preselects a file and receives the pick. The open filter
// lists the name kinds WorkFileRead recognises, while saving offers only .VXW. VXW is added to a
// typed name without an extension. Saving asks before overwriting, and opening needs an existing
// file. The result is zero on cancel.
static BOOL RunPicker(BOOL save, HWND hwnd, TCHAR *path, DWORD size) {
  static const TCHAR open_filter[] =
      L"VEXA WORKING FILES (*.VXW, *.WKF)\0*.VXW;*.WKF;*.WK;WK.*;WK-*\0ALL "
      L"FILES\0*.*\0";
  static const TCHAR save_filter[] = L"VEXA WORKING FILES (*.VXW)\0*.VXW\0ALL FILES\0*.*\0";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = save ? save_filter : open_filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = size;
  ofn.lpstrDefExt = L"VXW";
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  return save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
}

// The picked folder becomes current while the file is read or written.
static void EnterPickedFolder(void) {
  // A failed change is ignored here; the closing DspSetCurrentDir call in WorkFileWin95 tries
  // again and warns.
  if (Dsp.Dir_Path[0] != 0) _wchdir(Dsp.Dir_Path);
}

BOOL WorkFileWin95(short io_cmd, HWND hwnd) {
  if (Debug.Func_Stat == 1) DebugPrint(1, L"WorkFileWin95()", 0);
  // Painting stays suspended until the DspSetCurrentDir(TRUE, ...) call at the end.
  DspSetCurrentDir(FALSE, nullptr, nullptr, FALSE);
  TCHAR path[800] = L"";
  BOOL result = TRUE;
  if (io_cmd == 0) {
    if (Dsp.Dir_WkFlnm[0] != 0) {
      // Saves the current work first through the save branch, which resumes painting itself; hence
      // the second suspend. Its result is ignored, so a cancelled save still leads to the open
      // dialog.
      WorkFileWin95(1, hwnd);
      DspSetCurrentDir(FALSE, nullptr, nullptr, FALSE);
      PlatformPathJoin(path, 800, Dsp.Dir_Path, Dsp.Dir_WkFlnm);
    }
    // A cancelled pick gives FALSE. A path that does not split leaves the records as they were and
    // still returns TRUE.
    if (!RunPicker(FALSE, hwnd, path, 800)) {
      result = FALSE;
    } else if (WorkFileSplitPath(path)) {
      EnterPickedFolder();
      WorkFileRead();
      DspTitleBarText();
    }
  } else {
    // A save with no working file named starts from "Vexa.VXW" in the working folder.
    if (Dsp.Dir_WkFlnm[0] == 0) TStrSet(Dsp.Dir_WkFlnm, L"Vexa.VXW");
    PlatformPathJoin(path, 800, Dsp.Dir_Path, Dsp.Dir_WkFlnm);
    // A refused simulation update returns at once. The working folder and painting are restored,
    // but no window update follows.
    if (Sim.FI_GlobalUpdate_Stat == 1 && !SimFIUpdateVXS()) {
      if (Dsp.Dir_Path[0] != 0) _wchdir(Dsp.Dir_Path);
      Dsp.ScrUpdate_Stat = 1;
      if (Debug.Func_Stat == 1) DebugPrint(1, L"WorkFileWin95()", 1);
      return FALSE;
    }
    // A cancelled save dialog leaves the result TRUE.
    if (RunPicker(TRUE, hwnd, path, 800)) {
      if (!WorkFileSplitPath(path)) {
        result = FALSE;
      } else {
        EnterPickedFolder();
        if (!WorkFileWrite()) result = FALSE;
        DspTitleBarText();
      }
    }
  }
  // Names a working file if none is named, makes the working folder current again and resumes
  // painting, then repaints.
  DspSetCurrentDir(TRUE, nullptr, nullptr, FALSE);
  WindowUpdate(L"FD_0P", Win.Parent_Hwnd, TRUE);
  if (Debug.Func_Stat == 1) DebugPrint(1, L"WorkFileWin95()", 1);
  return result;
}
