// View-file names and housekeeping, file sizes and dates of the view unit,
// and the lock that keeps painting away from an array being replaced.
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/file.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"

const TCHAR *const ViewFileExt[3] = {L".VXO", L".VXI", L".VXM"};
ULONG DisplayViewPoints[3][10];

LPCRITICAL_SECTION DisplayViewLock(void) {
  static CRITICAL_SECTION lock;
  static std::once_flag once;
  std::call_once(once, [] { InitializeCriticalSection(&lock); });
  return &lock;
}

void ViewFolderEnsure(void) {
  if (_waccess(Dsp.VXOIM_TFlnm, 0) == 0) return;
  if (_wmkdir(Dsp.VXOIM_TFlnm) != 0 && !PlatformFolderExists(Dsp.VXOIM_TFlnm)) Dsp.VXOIM_Stat = 0;
}

void ViewFileBase(short chn, TCHAR *base, size_t size) {
  if (Dsp.VXOIM_Stat == 1) {
    TCHAR folder[600];
    PlatformPathJoin(folder, 600, Dsp.Dir_Path, Dsp.VXOIM_TFlnm);
    PlatformPathJoin(base, size, folder, Dsp.TFlnm[chn]);
  } else {
    PlatformPathJoin(base, size, Dsp.Dir_Path, Dsp.TFlnm[chn]);
  }
}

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
    if (PlatformFileExists(old_name)) PlatformRenameOver(old_name, new_name);
    if (Dsp.VXOIM_Stat == 1) {
      PlatformPathJoin(old_name, 620, Dsp.Dir_Path, Dsp.TFlnm[chn]);
      TStrAppend(old_name, 620, ViewFileExt[v]);
      if (PlatformFileExists(old_name)) PlatformRenameOver(old_name, new_name);
    }
  }
}

ULONG ViewFilePoints(const TCHAR *path) {
  struct stat st;
  if (_wstat(path, &st) != 0) return 0;
  return (ULONG)(st.st_size / 4);
}

BOOL StatFile9564(const TCHAR *flnm, ULONG *fl_bytes) {
  struct stat st;
  if (_wstat(flnm, &st) != 0) return FALSE;
  *fl_bytes = (ULONG)st.st_size;
  return TRUE;
}

ULONG GetFileStat(short file_type, const TCHAR *flnm) {
  TCHAR path[600];
  if (file_type == -1) {
    PlatformPathJoin(path, 600, Dsp.Dir_Path, flnm ? flnm : L"");
    ULONG bytes = 0;
    if (!StatFile9564(path, &bytes)) return 0;
    return bytes / 4;
  }
  if (file_type != 0) return 0;
  for (short c = 0; c < 9; c++) {
    PlatformPathJoin(path, 600, Dsp.Dir_Path, Dsp.TFlnm[c]);
    ULONG bytes = 0;
    if (StatFile9564(path, &bytes)) {
      Dsp.Fl_Sz[3][c] = bytes / 4;
    } else {
      for (int v = 0; v < 4; v++) Dsp.Fl_Sz[v][c] = 0;
    }
  }
  for (short c = 0; c < 9 && wcscmp(Dsp.Date_TStr, L"00-00-0000") == 0; c++)
    GetDateTime(Dsp.TFlnm[c], Dsp.Date_TStr, Dsp.Time_TStr);
  return 0;
}

void GetDateTime(const TCHAR *flnm, TCHAR *date_str, TCHAR *time_str) {
  TCHAR path[600];
  PlatformPathJoin(path, 600, Dsp.Dir_Path, flnm);
  struct stat st;
  struct tm tm_buf;
  time_t t;
  if (_wstat(path, &st) != 0 || ((t = st.st_mtime), localtime_r(&t, &tm_buf) == nullptr)) {
    TStrCopy(date_str, 256, L"00-00-0000");
    TStrCopy(time_str, 256, L"00:00");
    return;
  }
  swprintf(date_str, 256, L"%d-%d-%d", tm_buf.tm_mon + 1, tm_buf.tm_mday, tm_buf.tm_year + 1900);
  swprintf(time_str, 256, L"%d:%02d", tm_buf.tm_hour, tm_buf.tm_min);
}

static const TCHAR *const WeekDays[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
static const TCHAR *const Months[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                        L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

BOOL GetCurrentDateTimeStr(void) {
  time_t now = time(nullptr);
  struct tm tm_buf;
  if (now == (time_t)-1 || localtime_r(&now, &tm_buf) == nullptr) return FALSE;
  swprintf(Dsp.DateTime_TStr, 500, L"%.3ls_%.3ls_%02d_%02d:%02d:%02d_%d", WeekDays[tm_buf.tm_wday],
           Months[tm_buf.tm_mon], tm_buf.tm_mday, tm_buf.tm_hour, tm_buf.tm_min, tm_buf.tm_sec, tm_buf.tm_year + 1900);
  swprintf(Dsp.DateTime_TFlnm, 500, L"%.3ls_%.3ls_%02d_%d_%02d_%02d_%02d", WeekDays[tm_buf.tm_wday],
           Months[tm_buf.tm_mon], tm_buf.tm_mday, tm_buf.tm_year + 1900, tm_buf.tm_hour, tm_buf.tm_min, tm_buf.tm_sec);
  return TRUE;
}

BOOL GetCurrentEpochTime(void) {
  time_t now = time(nullptr);
  struct tm tm_buf;
  if (now == (time_t)-1 || localtime_r(&now, &tm_buf) == nullptr) return FALSE;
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
  if (!FileModTime(raw, &raw_time)) return FALSE;
  ViewFolderEnsure();
  BOOL stale = FALSE;
  for (short v = 0; v < 3; v++) {
    struct timespec view_time;
    ViewFileName(chn, v, L'a', name, 620);
    if (!FileModTime(name, &view_time)) {
      ViewFileName(chn, v, L'm', name, 620);
      if (!FileModTime(name, &view_time)) continue;
    }
    if (TimeAfter(raw_time, view_time)) stale = TRUE;
  }
  if (stale) {
    Dsp.VxiVxo_Upd_Stat[chn] = 1;
    TCHAR text[500];
    TStrPrintf(text, 500, L"[%hd] [%ls] VXM&VXI&VXO OUT-OF-DATE", chn, Dsp.TFlnm[chn]);
    ShellStatusText(2, text);
  }
  return TRUE;
}
