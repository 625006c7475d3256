// The view-building pass: geometry of the three reduced views from the active
// channel, the up-to-date checks of every displayed channel's view files, and
// the build or read of their views. Runs on function-thread slot 0 (or once
// on the GUI thread for the geometry alone); the GUI thread asks it to stop
// through the slot's abort event, which the block loop of a rebuild polls.
#include <cmath>
#include <cwchar>
#include <mutex>
#include <string>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/text.h"
#include "vexa/core/threads.h"
#include "vexa/display/views.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"

#define VIEW_NONE 2
#define VIEW_AVE 1
#define VIEW_MAX 0

static void Status(int part, const TCHAR *text) { ShellStatusText(part, text); }

static void StatusChn(int part, const TCHAR *fmt, short chn) {
  TCHAR text[500];
  TStrPrintf(text, 500, fmt, (int)chn, Dsp.TFlnm[chn]);
  Status(part, text);
}

// Ends the pass early: slot free, the reason in part 1, the abort in part 0.
static void AbortPass(const TCHAR *part1) {
  Mti.FuncThread_Stat[0] = 0;
  Status(1, part1);
  Status(0, L"VIEW PROCESSING ABORTED");
}

// Default pages and type of each reduced view for a raw file of n points.
static void ViewDefaults(ULONG n, double pages[3], short types[3]) {
  static const double P[5][3] = {{0, 0, 0}, {1, 5, 0}, {1, 10, 50}, {1, 10, 100}, {1, 100, 1000}};
  static const short T[5][3] = {{2, 2, 2}, {0, 1, 2}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}};
  int row = n <= 100 ? 0 : n <= 1000 ? 1 : n <= 10000 ? 2 : n <= 100000 ? 3 : 4;
  for (int v = 0; v < 3; v++) {
    pages[v] = P[row][v];
    types[v] = T[row][v];
  }
}

// Scale at which two page counts are compared: the largest power of ten up to
// 1e10 that keeps both scaled values below 214,748,365.
static double CompareScale(double a, double b) {
  double s = 1e10;
  while (s > 1e-10 && (fabs(a * s) >= 214748365.0 || fabs(b * s) >= 214748365.0)) s /= 10.0;
  return s;
}

// TRUE when pages p are unusable against the raw pages p3: zero, or more.
static BOOL PagesTooLarge(double p, double p3) {
  double s = CompareScale(p, p3);
  return p == 0.0 || (long long)(p * s + 0.5) > (long long)(p3 * s + 0.5);
}

static BOOL FileHasData(const TCHAR *path) { return ViewFilePoints(path) > 0; }

// Displayed channels whose file cannot be shown (missing, no regular file,
// unreadable, no whole point, more points than a channel may hold) leave the
// display before anything reads them, named in part 1 of the status bar and
// kept as failures; one whose name leads to something gets a Warning too.
static void DropUnusableChannels(void) {
  for (short c = 0; c < 9; c++) {
    if (Dsp.Dsp_Stat[c] != 1 || (Dsp.Fl_Sz[3][c] != 0 && Dsp.Fl_Sz[3][c] <= CHANNEL_PTS_MAX)) continue;
    BOOL present = FALSE;
    const std::wstring fault = ChannelFileFault(c, 0, &present);
    if (fault.empty()) continue;
    Status(1, fault.c_str());
    ChannelWithdraw(c, fault);
  }
}

// The channels whose rebuild the pass under way has named, and those whose
// views were marked for a rebuild before it began (asked for by the user, or
// by whoever found them changed and named it).
static BOOL RebuildNamed[9];
static BOOL RebuildAsked[9];

// Names a view file of channel c that fails its check and is rebuilt: a
// notice, kept among the notices of the run.
static void ViewFileRebuilt(short c, const std::wstring &fault) {
  const std::wstring text = fault + L": VIEW REBUILT";
  DisplayNotice(text.c_str());
  if (c >= 0 && c < 9) RebuildNamed[c] = TRUE;
}

// Why the views of displayed channel c, marked for a rebuild, are built
// again, when the user did not ask for it and nobody named it: the channel
// file newer than a view file (written while the program was closed, or by
// another program while it runs), or a view file its view record lists gone;
// "" for a first build or a new geometry, which need no word.
static std::wstring RebuildCause(short c) {
  const std::wstring head = L"[" + std::to_wstring(c) + L"] [";
  if (!RebuildAsked[c])
    for (short v = 0; v < 3; v++)
      for (TCHAR kind : {L'a', L'm'}) {
        TCHAR name[620];
        ViewFileName(c, v, kind, name, 620);
        if (ViewFileOlderThanChannel(c, name)) return head + Dsp.TFlnm[c] + L"] IS NEWER THAN ITS VIEW FILES";
      }
  VIEWRECORD record;
  if (!ViewRecordRead(c, &record).empty()) return L"";
  for (short v = 0; v < 3; v++) {
    if (!record.has[v]) continue;
    TCHAR name[620];
    ViewFileName(c, v, record.kind[v], name, 620);
    if (!PlatformFileExists(name)) {
      const TCHAR *file = name;
      for (const TCHAR *p = name; *p != 0; p++)
        if (*p == L'/' || *p == L'\\') file = p + 1;
      return head + file + L"] DOES NOT EXIST";
    }
  }
  return L"";
}

// Every rebuild of a channel's views that a pass finds needed is named with
// its cause, as the rebuilds asked for elsewhere are.
static void NameRebuild(short c) {
  if (c < 0 || c > 8 || RebuildNamed[c] || Dsp.VxiVxo_Upd_Stat[c] != 1) return;
  RebuildNamed[c] = TRUE;
  const std::wstring cause = RebuildCause(c);
  if (!cause.empty()) DisplayNotice((cause + L": VIEWS REBUILT").c_str());
}

// A channel the pass cannot show (its file gone, too long or too short for
// the pages of the views): its text in its part of the status bar, a notice,
// and the channel taken off for its file, to come back once the file
// changes.
static void ChannelNotShown(short c, int part, const TCHAR *fmt) {
  StatusChn(part, fmt, c);
  TCHAR text[500];
  TStrPrintf(text, 500, fmt, (int)c, Dsp.TFlnm[c]);
  Dsp.Dsp_Stat[c] = 0;
  ChannelWithdrawNote(c);
  DisplayNotice((std::wstring(text) + L": NOT SHOWN UNTIL THE FILE CHANGES").c_str());
}

// Why the last pass left no reduced view to show; "" once a pass has
// built or read the views.
static std::mutex UnusableLock;
static std::wstring Unusable;

static void ViewsUnusable(const std::wstring &why) {
  std::lock_guard<std::mutex> hold(UnusableLock);
  Unusable = why;
}

std::wstring DisplayViewsUnusable(void) {
  std::lock_guard<std::mutex> hold(UnusableLock);
  return Unusable;
}

// The view folder refused: the pass ends without building or reading a
// view, the raw view shows the channels; said in part 1, kept as a failure
// and, once for each refusal, in a Warning.
static void ViewFolderRefused(const std::wstring &fault) {
  static std::wstring last;
  Win.X_View = 3;
  ViewsUnusable(fault);
  ViewNoteFailure(fault.c_str());
  if (fault != last)
    ShellNoticeBox((L"VIEWS NOT BUILT\n\n" + fault +
                    L"\n\nVIEW FILES ARE KEPT IN THAT FOLDER ONLY: THE RAW VIEW SHOWS THE CHANNELS UNTIL IT IS A "
                    L"FOLDER (OR NOTHING STANDS THERE)")
                       .c_str());
  last = fault;
  AbortPass(fault.c_str());
}

// The existing view file of view v of channel c (average first), with its
// points and, when asked, its name (620 characters) and type; FALSE when
// neither kind is a regular file of whole points.
static BOOL IntactViewFile(short c, short v, ULONG *pts, TCHAR *found = nullptr, short *type = nullptr) {
  TCHAR ave[620], max[620];
  ViewFileName(c, v, L'a', ave, 620);
  ViewFileName(c, v, L'm', max, 620);
  for (const TCHAR *name : {(const TCHAR *)ave, (const TCHAR *)max}) {
    BOOL present = FALSE;
    if (ViewFileFault(c, name, 0, &present).empty() && present) {
      *pts = ViewFilePoints(name);
      if (found != nullptr) TStrCopy(found, 620, name);
      if (type != nullptr) *type = name == ave ? VIEW_AVE : VIEW_MAX;
      return TRUE;
    }
  }
  return FALSE;
}

// The page width of the pass under way, taken once at its start: the window
// may change size while the pass runs (a window manager fitting the window
// at the first start), and every channel's views are built at one width.
static double PassPageWidth = 0.0;

// The geometry channel c's view files give: the points of each view whose
// file is intact, at the page width and raw step of the pass.
static VIEWGEOMETRY FileGeometry(short c) {
  VIEWGEOMETRY g;
  g.raw_pts = Dsp.Fl_Sz[3][c];
  g.page_pixels = PassPageWidth;
  g.raw_step = Dsp.Frq_Stp[3];
  for (short u = 0; u < 3; u++) {
    ULONG pts = 0;
    if (IntactViewFile(c, u, &pts)) g.pts[u] = pts;
  }
  return g;
}

// The contents of the view file `name` of view v of channel c against the
// channel (a file older than its channel is rebuilt anyway): "" when they
// agree.
static std::wstring ContentFault(short c, short v, const TCHAR *name, short type) {
  if (ViewFileOlderThanChannel(c, name)) return L"";
  const VIEWGEOMETRY g = FileGeometry(c);
  return ViewFileContentFault(c, v, name, type == VIEW_MAX ? TRUE : FALSE, &g);
}

// The points on which the view files of view v of every other displayed
// channel agree when each of them also holds its channel's values (views
// the user made at that length); 0 when there is none or they do not.
static ULONG ConfirmedViewPoints(short act, short v) {
  ULONG agreed = 0;
  for (short c = 0; c < 9; c++) {
    ULONG pts = 0;
    TCHAR name[620];
    short type = VIEW_NONE;
    if (c == act || Dsp.Dsp_Stat[c] != 1) continue;
    if (!IntactViewFile(c, v, &pts, name, &type) || (agreed != 0 && pts != agreed)) return 0;
    if (ViewFileOlderThanChannel(c, name) || !ContentFault(c, v, name, type).empty()) return 0;
    agreed = pts;
  }
  return agreed;
}

// The points view v of the active channel should have when its geometry is
// kept: what the records held at the start of the pass (the working file or
// the last pass), else the length on which the intact view files of that
// view of every other displayed channel agree; 0 when nothing tells.
static ULONG ExpectedViewPoints(short act, short v, ULONG at_start) {
  if (at_start != 0) return at_start;
  ULONG agreed = 0;
  for (short c = 0; c < 9; c++) {
    ULONG pts = 0;
    if (c == act || Dsp.Dsp_Stat[c] != 1 || !IntactViewFile(c, v, &pts)) continue;
    if (agreed != 0 && pts != agreed) return 0;
    agreed = pts;
  }
  return agreed;
}

// The fault of the view file of view v of channel c against `expected`
// points (0: any whole number): of the average file when it is a regular
// file (it is the one used), else of the maximum file when that is one, else
// of whatever stands under either name; "" when the file used is intact or
// nothing is there.
static std::wstring ViewNamesFault(short c, short v, ULONG expected, BOOL *present) {
  TCHAR ave[620], max[620];
  ViewFileName(c, v, L'a', ave, 620);
  ViewFileName(c, v, L'm', max, 620);
  BOOL pa = FALSE, pm = FALSE;
  const std::wstring fa = ViewFileFault(c, ave, expected, &pa), fm = ViewFileFault(c, max, expected, &pm);
  *present = pa || pm;
  if (PlatformFileExists(ave)) return fa;
  if (PlatformFileExists(max)) return fm;
  return fa.empty() ? fm : fa;
}

void DisplayVxiVxoSetup(void) {
  if (Debug.Func_Stat == 1) DebugMsgBox(L"BF", 1, L"DisplayVxiVxoSetup(B)");
  Status(0, L"VIEW PROCESSING RUNNING");
  BOOL type_chg = Win.View_TypeChg_Stat, prep = Win.View_Prep_Stat;
  if (Win.Act_ChnNo < 0 || Win.Act_ChnNo > 9) DisplayActiveChannelSet(9);
  // The view sizes as the pass finds them: what a kept geometry expects.
  ULONG start_sz[3];
  const short act_start = Win.Act_ChnNo;
  for (short v = 0; v < 3; v++) start_sz[v] = act_start < 9 ? Dsp.Fl_Sz[v][act_start] : 0;
  GetFileStat(0, nullptr);
  DropUnusableChannels();
  for (short c = 0; c < 9; c++) {
    RebuildNamed[c] = FALSE;
    RebuildAsked[c] = Dsp.VxiVxo_Upd_Stat[c] == 1;
  }
  // A channel the active one stood in for, shown again, is the active one.
  short act = DisplayActiveChannelBack();

  // View-type change: the active channel's views are rebuilt.
  if (type_chg) {
    if (act < 9 && Dsp.Dsp_Stat[act] == 1) {
      Dsp.VxiVxo_Upd_Stat[act] = 1;
    } else {
      Status(1, L"NO DISPLAY CHN");
      if (act == 9)
        for (int v = 0; v < 3; v++) {
          Win.X_Pages[v] = 0;
          Win.View_Type[v][9] = VIEW_NONE;
        }
    }
    if (!prep) {
      Mti.FuncThread_Stat[0] = 0;
      if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 1, L"DisplayVxiVxoSetup(1)");
      return;
    }
  }

  Win.Page_Pixels = Win.X_Data_Sz;
  if (Win.Page_Pixels == 0) {
    Win.Page_Pixels = 3000;
    for (int c = 0; c < 10; c++) Dsp.Dsp_Stat[c] = 0;
    AbortPass(L"WINDOW WIDTH ZERO");
    if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 1, L"DisplayVxiVxoSetup(2)");
    return;
  }
  double W = (double)Win.Page_Pixels;
  PassPageWidth = W;

  // Active channel and its raw pages.
  if (act == 9 || Dsp.Dsp_Stat[act] != 1) {
    for (int v = 0; v < 3; v++) Win.X_Pages[v] = 0;
    for (int c = 0; c < 10; c++) Dsp.VxiVxo_Upd_Stat[c] = 0;
  }
  if (act < 9 && Dsp.Dsp_Stat[act] == 1) Win.X_Pages[3] = (double)Dsp.Fl_Sz[3][act] / W;
  if (!(act < 9 && Dsp.Dsp_Stat[act] == 1 && Win.X_Pages[3] != 0.0)) {
    const short away = act;
    act = 9;
    for (short c = 0; c < 9; c++) {
      if (Dsp.Dsp_Stat[c] != 1) continue;
      if (Dsp.Fl_Sz[3][c] == 0) {
        Dsp.Dsp_Stat[c] = 0;
        StatusChn(0, L"[%hd] [%ls] DOES NOT EXIST", c);
      } else {
        act = c;
        Win.X_Pages[3] = (double)Dsp.Fl_Sz[3][c] / W;
      }
    }
    // Another displayed channel stands in until the active one is back.
    DisplayActiveChannelStandIn(away, act);
    if (act == 9) {
      for (int v = 0; v < 3; v++) Win.View_Type[v][9] = VIEW_NONE;
      AbortPass(L"NO DISPLAY CHN");
      if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 1, L"DisplayVxiVxoSetup(3)");
      return;
    }
  }
  double P3 = Win.X_Pages[3];
  if (P3 < 0.001) {
    TCHAR text[600];
    TStrPrintf(text, 600, L"FILE [%ls] TOO SMALL TO DISPLAY\n\nMAKE DRAWING WINDOW SMALLER", Dsp.TFlnm[act]);
    MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    Dsp.Dsp_Stat[act] = 0;
    DisplayActiveChannelSet(9);
    for (int v = 0; v < 4; v++) Win.X_Pages[v] = 0;
    AbortPass(L"RAW WINDOW WIDTH TOO SMALL");
    if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 1, L"DisplayVxiVxoSetup(4)");
    return;
  }

  // View files: sub-folder, older names; the active channel's existing kinds.
  // A view folder that is no folder is refused by name: its view files are
  // never put in the working folder instead.
  const std::wstring folder_fault = ViewFolderFault();
  if (!folder_fault.empty()) {
    ViewFolderRefused(folder_fault);
    if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 1, L"DisplayVxiVxoSetup(F)");
    return;
  }
  ViewsUnusable(L"");
  for (short c = 0; c < 9; c++) ViewFilesRenameOld(c);
  TCHAR ave[620], max[620];
  double def_pages[3];
  short def_types[3];
  ViewDefaults(Dsp.Fl_Sz[3][act], def_pages, def_types);
  // A view of the active channel whose file fails its check (no regular
  // file, no whole number of points, another length than its geometry
  // expects) is rebuilt at the expected length after the pages of the
  // other views are taken from their files; the geometry stays, so the
  // view files of the other channels stay as they are. A view file of the
  // right length whose values are not those of the channel (all view files
  // of the view cut alike, or written with other data) is rebuilt at the
  // length the records kept, else at the length of the other channels' views
  // when they hold their channels' values, else at the view's default pages;
  // where those are more than the channel spans, at the length the file has
  // (a zoom that may not be the one lost, but the view and the other
  // channels' files of it stay).
  const BOOL geometry_kept = Dsp.VxiVxo_Upd_Stat[act] == 0;
  BOOL rebuild_act = FALSE;
  ULONG expect[3] = {0, 0, 0};
  std::wstring act_fault[3];
  BOOL act_mismatch[3] = {FALSE, FALSE, FALSE};
  ULONG act_own[3] = {0, 0, 0};
  if (geometry_kept)
    for (short v = 0; v < 3; v++) {
      expect[v] = ExpectedViewPoints(act, v, act == act_start ? start_sz[v] : 0);
      BOOL present = FALSE;
      act_fault[v] = ViewNamesFault(act, v, expect[v], &present);
      ViewFileName(act, v, L'a', ave, 620);
      ViewFileName(act, v, L'm', max, 620);
      if (PlatformFileExists(max)) Win.View_Type[v][act] = VIEW_MAX;
      if (PlatformFileExists(ave)) Win.View_Type[v][act] = VIEW_AVE;
      const TCHAR *read = PlatformFileExists(ave) ? ave : PlatformFileExists(max) ? max : nullptr;
      if (act_fault[v].empty() && Win.View_Type[v][act] != VIEW_NONE && read != nullptr) {
        act_fault[v] = ContentFault(act, v, read, Win.View_Type[v][act]);
        act_mismatch[v] = !act_fault[v].empty();
        if (act_mismatch[v]) {
          expect[v] = act == act_start && start_sz[v] != 0 ? start_sz[v] : ConfirmedViewPoints(act, v);
          act_own[v] = ViewFilePoints(read);
        }
      }
    }

  // Pages of the active channel's views. A view file that failed its check
  // marks the channel for a rebuild, but the views after it still take their
  // pages from their own files.
  for (short v = 0; v < 3; v++) {
    if (Win.View_Type[v][act] == VIEW_NONE) continue;
    double &P = Win.X_Pages[v];
    if (Dsp.VxiVxo_Upd_Stat[act] == 0 || (geometry_kept && rebuild_act)) {
      ViewFileName(act, v, L'a', ave, 620);
      ViewFileName(act, v, L'm', max, 620);
      TCHAR text[200];
      if (Win.View_Type[v][act] == VIEW_AVE && PlatformFileExists(max)) {
        _wunlink(max);
        TStrPrintf(text, 200, L"SETUP UNLINK A CHN=[%d] VIEW=[%d]", (int)act, (int)v);
        MessageBox(Win.Parent_Hwnd, text, L"Info", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
      } else if (Win.View_Type[v][act] == VIEW_MAX && PlatformFileExists(ave)) {
        _wunlink(ave);
        TStrPrintf(text, 200, L"SETUP UNLINK M CHN=[%d] VIEW=[%d]", (int)act, (int)v);
        MessageBox(Win.Parent_Hwnd, text, L"Info", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
      }
      const TCHAR *existing = PlatformFileExists(ave) ? ave : PlatformFileExists(max) ? max : nullptr;
      if (!act_fault[v].empty()) {
        ViewFileRebuilt(act, act_fault[v]);
        rebuild_act = TRUE;
        if (expect[v] != 0) {
          Dsp.Fl_Sz[v][act] = expect[v];
          P = (double)expect[v] / W;
        } else {
          P = def_pages[v];
          // A file whose values are wrong still names the kind of its view.
          if (!act_mismatch[v]) Win.View_Type[v][act] = def_types[v];
          else if (PagesTooLarge(P, P3) && act_own[v] != 0) P = (double)act_own[v] / W;
        }
      } else if (existing != nullptr) {
        Dsp.Fl_Sz[v][act] = ViewFilePoints(existing);
        P = (double)Dsp.Fl_Sz[v][act] / W;
      } else {
        P = def_pages[v];
        Win.View_Type[v][act] = def_types[v];
        Dsp.VxiVxo_Upd_Stat[act] = 1;
      }
    }
    if (PagesTooLarge(P, P3)) {
      if (P3 >= 1.0) {
        P = def_pages[v];
        Win.View_Type[v][act] = def_types[v];
      }
      if (PagesTooLarge(P, P3)) {
        P = 0;
        Win.View_Type[v][act] = VIEW_NONE;
      }
      Dsp.VxiVxo_Upd_Stat[act] = 1;
    }
    if (P < 0.001) {
      P = 0.001;
      if (P3 < 0.001) {
        P = 0;
        Win.View_Type[v][act] = VIEW_NONE;
      } else {
        Dsp.VxiVxo_Upd_Stat[act] = 1;
        TCHAR text[600];
        TStrPrintf(text, 600, L"[%hd] [%ls] MIN PAGE VALUE=[%lf]", act, Dsp.TFlnm[act], 0.001);
        Status(3, text);
      }
    }
    Dsp.Fl_Sz[v][act] = (ULONG)(W * P + 0.5);
    P = (double)Dsp.Fl_Sz[v][act] / W;
    if (Win.View_Type[v][act] == VIEW_NONE) P = 0;
  }
  if (rebuild_act) Dsp.VxiVxo_Upd_Stat[act] = 1;
  // The geometry every channel's views are built at in this pass.
  VIEWBUILDGEOMETRY geometry;
  geometry.page_pixels = W;
  for (short v = 0; v < 3; v++) geometry.pages[v] = Win.X_Pages[v];

  // Every displayed channel: checks, then build or read.
  for (short c = 0; c < 9; c++) {
    if (Dsp.Dsp_Stat[c] != 1) continue;
    double raw_pages = (double)Dsp.Fl_Sz[3][c] / W;
    if (Dsp.Fl_Sz[3][c] == 0) {
      ChannelNotShown(c, 1, L"[%hd] [%ls] DOES NOT EXIST");
      continue;
    }
    if (raw_pages > 100.0 * P3) {
      ChannelNotShown(c, 1, L"[%hd] [%ls] TOO LARGE FOR PAGE VALUES");
      continue;
    }
    for (short v = 0; v < 3 && Dsp.Dsp_Stat[c] == 1; v++) {
      if (Win.View_Type[v][act] == VIEW_NONE) {
        Win.View_Type[v][c] = VIEW_NONE;
        continue;
      }
      double P = Win.X_Pages[v];
      if (P > raw_pages + 0.001) {
        ChannelNotShown(c, 3, L"[%d] [%ls] TOO SHORT FOR PAGE VALUES");
        break;
      }
      CheckDateTime(c);
      if (c != act) {
        // Something under a view-file name that is no intact view file is
        // named (a file of another length below, when the geometry is kept).
        BOOL present = FALSE;
        const std::wstring fault = ViewNamesFault(c, v, 0, &present);
        if (!fault.empty()) {
          ViewFileRebuilt(c, fault);
          Dsp.VxiVxo_Upd_Stat[c] = 1;
        }
      }
      ViewFileName(c, v, L'a', ave, 620);
      ViewFileName(c, v, L'm', max, 620);
      BOOL has_ave = FileHasData(ave), has_max = FileHasData(max);
      if (has_ave || has_max) {
        if (Dsp.VxiVxo_Upd_Stat[c] == 0) Win.View_Type[v][c] = has_ave ? VIEW_AVE : VIEW_MAX;
        Dsp.Fl_Sz[v][c] = ViewFilePoints(has_ave ? ave : max);
        double file_pages = (double)Dsp.Fl_Sz[v][c] / W;
        double s = CompareScale(P, file_pages);
        if (llabs((long long)(P * s) - (long long)(file_pages * s)) > 1) {
          if (geometry_kept && c != act && Dsp.VxiVxo_Upd_Stat[c] == 0)
            ViewFileRebuilt(c, ViewFileFault(c, has_ave ? ave : max, Dsp.Fl_Sz[v][act]));
          Dsp.VxiVxo_Upd_Stat[c] = 1;
        } else if (c != act && Dsp.VxiVxo_Upd_Stat[c] == 0) {
          // The length fits the geometry; the values must fit the channel.
          const std::wstring fault = ContentFault(c, v, has_ave ? ave : max, Win.View_Type[v][c]);
          if (!fault.empty()) {
            ViewFileRebuilt(c, fault);
            Dsp.VxiVxo_Upd_Stat[c] = 1;
          }
        }
      } else {
        Dsp.VxiVxo_Upd_Stat[c] = 1;
        Win.View_Type[v][c] = Win.View_Type[v][act];
      }
    }
    if (Dsp.Dsp_Stat[c] == 1) NameRebuild(c);
    if (Dsp.Dsp_Stat[c] == 1 && prep) {
      if (!DisplayVxiVxoPrepAt(c, &geometry)) {
        if (c == Win.Act_ChnNo) DisplayActiveChannelSet(9);
        Mti.FuncThread_Stat[0] = 0;
        return;
      }
    }
  }

  // Steps of the views on the active channel's raw points.
  int views = 0;
  ULONG n = Dsp.Fl_Sz[3][act];
  for (short v = 0; v < 3; v++) {
    double wp = W * Win.X_Pages[v];
    Dsp.Pts_Pxl[v] = wp != 0.0 ? (double)n / wp : 1.0;
    Dsp.Frq_Stp[v] = Dsp.Pts_Pxl[v] * Dsp.Frq_Stp[3];
    if (Win.View_Type[v][act] != VIEW_NONE) views++;
  }
  if (views == 0) Win.X_View = 3;
  ShellWindowUpdate(L"VIEW_SETUP", Win.Parent_Hwnd, TRUE);
  if (Mti.FuncDone_EHwnd[0] != nullptr) SetEvent(Mti.FuncDone_EHwnd[0]);
  Mti.FuncThread_Stat[0] = 0;
  TCHAR text[200];
  TStrPrintf(text, 200, L"TOTAL VIEWS=[%d]: USE ANALYSIS MENU TO CHANGE", views + 1);
  Status(2, text);
  Status(0, L"VIEW PROCESSING COMPLETE");
  if (Debug.Func_Stat == 1) DebugMsgBox(L"EF", 1, L"DisplayVxiVxoSetup(E)");
}

DWORD DisplayVxiVxoSetupThread(LPVOID param) {
  (void)param;
  DisplayVxiVxoSetup();
  return 0;
}

BOOL DisplayViewBuildStart(BOOL type_chg_stat, BOOL prep_stat) {
  if (Mti.FuncThread_Stat[0] != 0) return FALSE;
  Mti.FuncThread_Stat[0] = 1;
  Win.View_TypeChg_Stat = type_chg_stat;
  Win.View_Prep_Stat = prep_stat;
  FuncThreadSetViewBuilder(DisplayVxiVxoSetupThread);
  return FuncMPIThreadCreate(DisplayVxiVxoSetupThread);
}

void DisplayKillViewThread(void) {
  if (Mti.FuncAlive_EHwnd[0] != nullptr) SetEvent(Mti.FuncAlive_EHwnd[0]);
}
