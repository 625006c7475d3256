// View-file names and housekeeping, file sizes and dates of the view unit,
// the checks of the channel files, and the lock that keeps painting away
// from an array being replaced. Sizes are taken in 64 bits from the disk;
// the 32-bit counts of the display record hold a channel of at most
// CHANNEL_PTS_MAX points.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/input_files.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

// Builds the names of a channel's view files, puts them in a sub-folder of Dsp.Dir_Path when
// Dsp.VXOIM_Stat is 1 and beside the channel file otherwise, and falls back to beside the channel
// when that folder cannot be made. It fills the nine channels' raw point counts and the working
// file's date into Dsp, and checks channel and view files for kind and size. ChannelFilesCheck
// stores a verdict for each channel that ChannelFileShowable later reads, so the check must run
// first. Notices from view passes are collected under a mutex, and one lazily created critical
// section guards the view arrays.
const TCHAR *const ViewFileExt[3] = {L".VXO", L".VXI", L".VXM"};
ULONG DisplayViewPoints[3][10];
ULONG DisplayViewRawPoints[3][10];

LPCRITICAL_SECTION DisplayViewLock(void) {
  static CRITICAL_SECTION lock;
  static std::once_flag once;
  // call_once makes InitializeCriticalSection run once, even when the first calls come from two
  // threads at the same moment.
  std::call_once(once, [] { InitializeCriticalSection(&lock); });
  return &lock;
}

// Empty text means the names can be built: no sub-folder is in use, it exists, or it was just
// made. The exists check after a failed _wmkdir covers a folder that appeared meanwhile; only a
// real failure clears VXOIM_Stat, which redirects every later name.
std::wstring ViewFolderFault(void) {
  if (Dsp.VXOIM_Stat != 1) return L"";
  TCHAR folder[600];
  PlatformPathJoin(folder, 600, Dsp.Dir_Path, Dsp.VXOIM_TFlnm);
  PLATFORMINPUT info;
  PlatformInputProbe(folder, &info);
  if (info.kind == PLATFORM_INPUT_FOLDER) return L"";
  if (info.kind == PLATFORM_INPUT_MISSING) {
    // Nothing there: created; a working folder where it cannot be (read
    // only) keeps the view files beside the channels.
    if (_wmkdir(folder) != 0 && !PlatformFolderExists(folder)) Dsp.VXOIM_Stat = 0;
    return L"";
  }
  const std::wstring what =
      info.kind == PLATFORM_INPUT_REGULAR ? L"IS A FILE, NOT A FOLDER" : InputFaultText(&info);
  return L"VIEW FOLDER [" + std::wstring(Dsp.VXOIM_TFlnm) + L"] " + what;
}

// Because of that side effect, call this before ViewFileName whenever the names must match where
// the files will actually be.
BOOL ViewFolderEnsure(void) { return ViewFolderFault().empty() ? TRUE : FALSE; }

// chn is not range-checked here; it indexes Dsp.TFlnm directly.
void ViewFileBase(short chn, TCHAR *base, size_t size) {
  if (Dsp.VXOIM_Stat == 1) {
    TCHAR folder[600];
    PlatformPathJoin(folder, 600, Dsp.Dir_Path, Dsp.VXOIM_TFlnm);
    PlatformPathJoin(base, size, folder, Dsp.TFlnm[chn]);
  } else {
    PlatformPathJoin(base, size, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  }
}

// For example, v = 1 and kind 'a' give base + ".VXI" + "a"; v must be 0 to 2.
void ViewFileName(short chn, short v, TCHAR kind, TCHAR *name, size_t size) {
  TCHAR base[600];
  ViewFileBase(chn, base, 600);
  TStrPrintf(name, size, L"%ls%ls%lc", base, ViewFileExt[v], kind);
}

// Older view files (no kind letter) held average views: inside the sub-folder
// first, then beside the channel file; each replaces the average file.
void ViewFilesRenameOld(short chn) {
  TCHAR base[600], old_name[620], new_name[620];
  ViewFileBase(chn, base, 600);
  for (short v = 0; v < 3; v++) {
    ViewFileName(chn, v, L'a', new_name, 620);
    TStrPrintf(old_name, 620, L"%ls%ls", base, ViewFileExt[v]);
    // When old files exist in both places, the one beside the channel file is renamed last, so its
    // contents are the ones kept.
    if (PlatformFileExists(old_name)) PlatformRenameOver(old_name, new_name);
    if (Dsp.VXOIM_Stat == 1) {
      PlatformPathJoin(old_name, 620, Dsp.Dir_Path, Dsp.TFlnm[chn]);
      TStrAppend(old_name, 620, ViewFileExt[v]);
      if (PlatformFileExists(old_name)) PlatformRenameOver(old_name, new_name);
    }
  }
}

// A byte count as the 32-bit point count of Dsp.Fl_Sz: a file too long for
// it counts as the largest value, which no channel may have.
static ULONG PointsOf(ULONGLONG bytes) {
  // Trailing bytes that do not make a whole point are dropped: 10 bytes give 2 points, and 2^34
  // bytes give 2^32 points, which clamps to 0xFFFFFFFF.
  const ULONGLONG pts = bytes / 4;
  return pts > 0xFFFFFFFFULL ? 0xFFFFFFFFUL : (ULONG)pts;
}

ULONG ViewFilePoints(const TCHAR *path) {
  ULONGLONG bytes = 0;
  // A missing file, a non-regular file and a file under 4 bytes all give 0.
  return StatFile9564(path, &bytes) ? PointsOf(bytes) : 0;
}

BOOL StatFile9564(const TCHAR *flnm, ULONGLONG *fl_bytes) {
  PLATFORMINPUT info;
  PlatformInputProbe(flnm, &info);
  if (info.kind != PLATFORM_INPUT_REGULAR) return FALSE;
  *fl_bytes = (ULONGLONG)info.size;
  return TRUE;
}

// A file_type of -1 sizes one file under Dir_Path, and a null name joins an empty one. A file_type
// of 0 refreshes all nine channels and always returns 0. Any other type changes nothing.
ULONG GetFileStat(short file_type, const TCHAR *flnm) {
  TCHAR path[600];
  if (file_type == -1) {
    PlatformPathJoin(path, 600, Dsp.Dir_Path, flnm ? flnm : L"");
    ULONGLONG bytes = 0;
    if (!StatFile9564(path, &bytes)) return 0;
    return PointsOf(bytes);
  }
  if (file_type != 0) return 0;
  for (short c = 0; c < 9; c++) {
    PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[c]);
    ULONGLONG bytes = 0;
    if (StatFile9564(path, &bytes)) {
      // Only the raw-view row [3] is refreshed; rows 0 to 2 keep their counts unless the channel
      // file is gone.
      Dsp.Fl_Sz[3][c] = PointsOf(bytes);
    } else {
      for (int v = 0; v < 4; v++) Dsp.Fl_Sz[v][c] = 0;
    }
  }
  // This runs only while the date is still the placeholder that GetDateTime writes on failure. It
  // stops at the first channel whose date can be read, and an existing date is kept.
  for (short c = 0; c < 9 && wcscmp(Dsp.Date_TStr, L"00-00-0000") == 0; c++)
    GetDateTime(Dsp.TFlnm[c], Dsp.Date_TStr, Dsp.Time_TStr);
  return 0;
}

// *present is cleared first, so an out-of-range chn reports no fault and not present. A file that
// exists but cannot be opened counts as present.
std::wstring ChannelFileFault(short chn, ULONG expected, BOOL *present) {
  if (present != nullptr) *present = FALSE;
  if (chn < 0 || chn > 8) return L"";
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  std::wstring head = L"[" + std::to_wstring(chn) + L"] [" + Dsp.TFlnm[chn] + L"] ";
  PLATFORMINPUT info;
  const int fd = PlatformOpenInput(path, &info);
  if (present != nullptr)
    *present = info.kind != PLATFORM_INPUT_MISSING && info.kind != PLATFORM_INPUT_DANGLING ? TRUE : FALSE;
  if (fd < 0) return head + InputFaultText(&info);
  close(fd);
  // Unlike ViewFileFault, leftover bytes beyond whole points are not a fault here, and a longer
  // file passes. For example, expected 1000 with 3000 bytes gives 750 points, which is reported as
  // short.
  const ULONGLONG pts = (ULONGLONG)info.size / 4;
  if (pts == 0)
    return head + L"HOLDS NO WHOLE POINT (" + std::to_wstring(info.size) + L" BYTES)";
  if (pts > CHANNEL_PTS_MAX)
    return head + L"HOLDS [" + std::to_wstring(pts) + L"] POINTS, MORE THAN THE LIMIT OF [" +
           std::to_wstring(CHANNEL_PTS_MAX) + L"] POINTS A CHANNEL";
  if (expected != 0 && pts < expected)
    return head + L"HOLDS [" + std::to_wstring(pts) + L"] POINTS, THE WORKING FILE SAYS [" +
           std::to_wstring(expected) + L"]: THE FILE IS SHORT";
  return L"";
}

// The verdict of the last check of every channel's file.
static BOOL ChannelShowable[9];

// Every channel's verdict is stored, but only channels currently shown (Dsp_Stat 1) are taken off
// and named. The expected count is Fl_Sz[3][c], so it comes from whatever GetFileStat last stored.
BOOL ChannelFilesCheck(void) {
  std::wstring refused;
  for (short c = 0; c < 9; c++) {
    const std::wstring fault = ChannelFileFault(c, Dsp.Fl_Sz[3][c]);
    ChannelShowable[c] = fault.empty();
    if (fault.empty() || Dsp.Dsp_Stat[c] != 1) continue;
    Dsp.Dsp_Stat[c] = 0;
    ChannelWithdrawNote(c);
    ViewNoteFailure(fault.c_str());
    refused += fault + L"\n";
  }
  if (refused.empty()) return TRUE;
  // The channels are not shown, so their view files stay as they are.
  const std::wstring text = L"CHANNEL FILES OF THE WORKING FILE NOT SHOWN\n\n" + refused +
                            L"\nTHEIR VIEW FILES ARE KEPT";
  // The box is system modal and blocks this call until it is dismissed.
  MessageBox(Win.Parent_Hwnd, text.c_str(), L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
  return FALSE;
}

// Stays FALSE for every channel until ChannelFilesCheck has run, since the static array starts
// zeroed.
BOOL ChannelFileShowable(short chn) { return chn >= 0 && chn < 9 && ChannelShowable[chn]; }

void GetDateTime(const TCHAR *flnm, TCHAR *date_str, TCHAR *time_str) {
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, flnm);
  struct stat st;
  struct tm tm_buf;
  time_t t;
  // Any stat or conversion failure writes the "00-00-0000" placeholder that GetFileStat's loop
  // tests for. Both buffers must hold 256 characters.
  if (_wstat(path, &st) != 0 || ((t = st.st_mtime), localtime_r(&t, &tm_buf) == nullptr)) {
    TStrCopy(date_str, 256, L"00-00-0000");
    TStrCopy(time_str, 256, L"00:00");
    return;
  }
  // Month-day-year and hour:minute are written without zero padding except the minutes, for
  // example 9:05.
  TStrPrintf(date_str, 256, L"%d-%d-%d", tm_buf.tm_mon + 1, tm_buf.tm_mday, tm_buf.tm_year + 1900);
  TStrPrintf(time_str, 256, L"%d:%02d", tm_buf.tm_hour, tm_buf.tm_min);
}

static const TCHAR *const WeekDays[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
static const TCHAR *const Months[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                        L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

BOOL GetCurrentDateTimeStr(void) {
  time_t now = time(nullptr);
  struct tm tm_buf;
  if (now == (time_t)-1 || localtime_r(&now, &tm_buf) == nullptr) return FALSE;
  // The display form puts the year last with colons in the time. The file-name form moves the year
  // before the time and uses only underscores.
  TStrPrintf(Dsp.DateTime_TStr, 500, L"%.3ls_%.3ls_%02d_%02d:%02d:%02d_%d", WeekDays[tm_buf.tm_wday],
           Months[tm_buf.tm_mon], tm_buf.tm_mday, tm_buf.tm_hour, tm_buf.tm_min, tm_buf.tm_sec, tm_buf.tm_year + 1900);
  TStrPrintf(Dsp.DateTime_TFlnm, 500, L"%.3ls_%.3ls_%02d_%d_%02d_%02d_%02d", WeekDays[tm_buf.tm_wday],
           Months[tm_buf.tm_mon], tm_buf.tm_mday, tm_buf.tm_year + 1900, tm_buf.tm_hour, tm_buf.tm_min, tm_buf.tm_sec);
  return TRUE;
}

BOOL GetCurrentEpochTime(void) {
  time_t now = time(nullptr);
  struct tm tm_buf;
  if (now == (time_t)-1 || localtime_r(&now, &tm_buf) == nullptr) return FALSE;
  // mktime turns the local broken-down time back into seconds, and the result is cast to LONG.
  time_t back = mktime(&tm_buf);
  if (back == (time_t)-1) return FALSE;
  Dsp.EpochTime_LVal = (LONG)back;
  return TRUE;
}

// Modification time of a file with its sub-second part; FALSE when missing.
static BOOL FileModTime(const TCHAR *path, struct timespec *ts) {
  struct stat st;
  if (_wstat(path, &st) != 0) return FALSE;
  *ts = st.st_mtim;
  return TRUE;
}

static bool TimeAfter(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// The views are out of date when the raw file was modified after any of them;
// modification times are compared directly (a calendar-fraction sum is not
// monotonic and let stale views survive).
BOOL CheckDateTime(short chn) {
  TCHAR raw[600], name[620];
  PlatformPathJoin(raw, 600, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  struct timespec raw_time;
  // Returns FALSE only when the channel file has no modification time; missing views are skipped
  // and never count as stale.
  if (!FileModTime(raw, &raw_time)) return FALSE;
  // Applies the folder fallback before the view names are built.
  ViewFolderEnsure();
  BOOL stale = FALSE;
  for (short v = 0; v < 3; v++) {
    struct timespec view_time;
    ViewFileName(chn, v, L'a', name, 620);
    if (!FileModTime(name, &view_time)) {
      // The maximum view ('m') is looked at only when the average view ('a') is absent.
      ViewFileName(chn, v, L'm', name, 620);
      if (!FileModTime(name, &view_time)) continue;
    }
    if (TimeAfter(raw_time, view_time)) stale = TRUE;
  }
  // The view pass names the rebuild this asks for (a notice with its cause).
  if (stale) {
    // Only set here, never cleared.
    Dsp.VxiVxo_Upd_Stat[chn] = 1;
    TCHAR text[500];
    TStrPrintf(text, 500, L"[%hd] [%ls] VXM&VXI&VXO OUT-OF-DATE", chn, Dsp.TFlnm[chn]);
    ShellStatusText(2, text);
  }
  return TRUE;
}

static std::mutex NoticesLock;
static std::vector<std::wstring> Notices;

void ViewNoteNotice(const TCHAR *text) {
  std::lock_guard<std::mutex> hold(NoticesLock);
  // The list only grows.
  Notices.push_back(text);
}

std::vector<std::wstring> ViewFileNotices(void) {
  std::lock_guard<std::mutex> hold(NoticesLock);
  // The caller gets a copy, so it can walk the notices without holding the lock.
  return Notices;
}

std::wstring DisplayErrorText(int err) { return PlatformFromUtf8(FileReason(err)); }

std::wstring ViewFileFault(short chn, const TCHAR *path, ULONG expected, BOOL *present) {
  if (present != nullptr) *present = FALSE;
  PLATFORMINPUT info;
  PlatformInputProbe(path, &info);
  // Absence is no fault; only what exists is checked.
  if (info.kind == PLATFORM_INPUT_MISSING) return L"";
  if (present != nullptr) *present = TRUE;
  const TCHAR *file = path;
  // The message names the part after the last slash or backslash.
  for (const TCHAR *p = path; *p != 0; p++)
    if (*p == L'/' || *p == L'\\') file = p + 1;
  const std::wstring head = L"[" + std::to_wstring(chn) + L"] [" + file + L"] ";
  if (info.kind != PLATFORM_INPUT_REGULAR) return head + InputFaultText(&info);
  const long long pts = info.size / 4;
  // Here the size must be whole points and exactly the expected count. For example, 4002 bytes
  // fail, and 4000 bytes against an expected 999 fail as 1000 points.
  if (info.size % 4 != 0 || pts == 0)
    return head + L"HOLDS [" + std::to_wstring(info.size) + L"] BYTES, NO WHOLE NUMBER OF POINTS";
  if (expected != 0 && pts != (long long)expected)
    return head + L"HOLDS [" + std::to_wstring(pts) + L"] POINTS, ITS VIEW HAS [" + std::to_wstring(expected) + L"]";
  return L"";
}

// Removes a non-regular entry so that a regular file can be written at the path. lstat makes a
// symbolic link itself be removed rather than its target. TRUE means nothing blocks the path any
// more, including when it vanished before lstat.
BOOL ViewFileClearSpecial(const TCHAR *path) {
  PLATFORMINPUT info;
  PlatformInputProbe(path, &info);
  if (info.kind == PLATFORM_INPUT_MISSING || info.kind == PLATFORM_INPUT_REGULAR) return TRUE;
  const std::string native = PlatformNativePath(path);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return errno == ENOENT ? TRUE : FALSE;
  // rmdir removes only an empty folder; otherwise FALSE is returned.
  if (S_ISDIR(st.st_mode)) return rmdir(native.c_str()) == 0 ? TRUE : FALSE;
  return unlink(native.c_str()) == 0 ? TRUE : FALSE;
}
