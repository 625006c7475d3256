// The end of a run without a display: start-up done and the view builder
// idle, then the picture of the window, the residual of each shown
// simulation and the end of the message loop.
#include "vexa/app/headless.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "vexa/core/text.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/display/views.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/shell/start_up.h"
#include "vexa/shell/working_file.h"

// How often the GUI thread looks whether the run is done (a look, not a wait:
// the run ends at the first look after it is done).
#define HEADLESS_LOOK_MS 50

BOOL HeadlessRunSettled(void) {
  if (Win.Parent_Hwnd == nullptr || !VexaStartUpDone()) return FALSE;
  // The slot flag is set before a build starts and cleared near its end;
  // the thread handle tells when the builder has really returned (its last
  // status texts and repaint are done by then).
  if (Mti.FuncThread_Stat[0] != 0) return FALSE;
  HANDLE builder = Mti.FuncThread_Hwnd[0];
  return builder == nullptr || WaitForSingleObject(builder, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

// Writes the picture of the window under a temporary name beside `path`
// (the safe writer's file, which the picture's writer fills by its name) and
// renames it into place: a picture that could not be finished is removed
// and never replaces an earlier one.
static BOOL SavePicture(const TCHAR *path) {
  PLATFORMREPLACE out;
  if (!PlatformReplaceOpen(&out, path, L"__vxpicture", L"wb")) return FALSE;
  if (!PlatformSaveWindowFramePng(Win.Parent_Hwnd, out.tmp.c_str())) {
    PlatformReplaceAbandon(&out);
    return FALSE;
  }
  return PlatformReplaceCommit(&out, PLATFORM_NEW_FILE_BITS);
}

// The channel a shown set with lines is compared with (its associated
// channel, or the active one), or -1 when it has none on show.
static short ResidualChannel(short s) {
  if (!Sim.Dsp_Stat[s] || Sim.FI_Lines[s] <= 0) return -1;
  short d = Sim.Dsp_Assoc_Chn[s];
  if (d < 0 || d > 8) d = Win.Act_ChnNo;
  return d >= 0 && d <= 8 && Dsp.Dsp_Stat[d] ? d : -1;
}

BOOL HeadlessResidualReport(void) {
  if (Win.Parent_Hwnd == nullptr || Win.Act_ChnNo < 0 || Win.Act_ChnNo > 8) return TRUE;
  BOOL all = TRUE;
  HDC dc = GetDC(Win.Parent_Hwnd);
  for (short s = 0; s < 9; s++) {
    short d = ResidualChannel(s);
    if (d < 0) continue;
    // The pass of the residual dialog with its first moment averaged and its
    // second as the rms about the mean, for this set alone; the switches of
    // every set are put back afterwards.
    BOOL keep[9][6];
    for (short t = 0; t < 9; t++) {
      BOOL *f[6] = {&Sim.Res_Stat[t],    &Sim.Res_1Mom_Stat[t],    &Sim.Res_1MomAve_Stat[t],
                    &Sim.Res_2Mom_Stat[t], &Sim.Res_2MomAve_Stat[t], &Sim.Res_Bin_WtStat[t]};
      for (int k = 0; k < 6; k++) {
        keep[t][k] = *f[k];
        *f[k] = t == s && k < 5 ? 1 : 0;
      }
    }
    // Nobody looks at a rebuild started now: a changed channel is named.
    ResidualMomentsPass(dc, FALSE);
    const RESIDUALOUTCOME &r = ResidualOutcome(s);
    const std::string set = WideToUtf8(Sim.Chn_Lbl_TList[s]) + " [" + WideToUtf8(Sim.Dsp_TFlnm[s]) + "]";
    const std::string chn = std::to_string(d) + " [" + WideToUtf8(Dsp.TFlnm[d]) + "]";
    if (r.invalid > 0)
      fprintf(stderr, "vexa: residual of simulation set %s: %s\n", set.c_str(),
              WideToUtf8(ChannelInvalidText(d, r.invalid, r.nan).c_str()).c_str());
    if (!r.ran || !r.withheld.empty()) {
      fprintf(stderr, "vexa: residual of simulation set %s on channel %s not computed: %s\n", set.c_str(), chn.c_str(),
              r.ran ? WideToUtf8(r.withheld.c_str()).c_str() : "the pass did not run");
      all = FALSE;
    } else if (r.compared == 0) {
      fprintf(stderr, "vexa: residual of simulation set %s on channel %s not computed: %s\n", set.c_str(), chn.c_str(),
              r.invalid > 0 ? "no point holds a finite number" : "every value of the channel is 0, no point compared");
      all = FALSE;
    } else {
      printf("vexa: residual of simulation set %s on channel %s, simulation minus data over %lu points: "
             "first moment (mean) %.3e, second moment (rms) %.3e\n",
             set.c_str(), chn.c_str(), (unsigned long)Dsp.Fl_Sz[3][d], Sim.Res_1Mom[s], Sim.Res_2Mom[s]);
    }
    for (short t = 0; t < 9; t++) {
      BOOL *f[6] = {&Sim.Res_Stat[t],    &Sim.Res_1Mom_Stat[t],    &Sim.Res_1MomAve_Stat[t],
                    &Sim.Res_2Mom_Stat[t], &Sim.Res_2MomAve_Stat[t], &Sim.Res_Bin_WtStat[t]};
      for (int k = 0; k < 6; k++) *f[k] = keep[t][k];
    }
  }
  ReleaseDC(Win.Parent_Hwnd, dc);
  fflush(stdout);
  fflush(stderr);
  return all;
}

// Boxes of the run that say a job failed: every error box, and a warning
// that ends its job (the program's warnings say so with "ABORTING"). The
// run's box handler counts them and hands every box on to the handler it
// replaced (which writes it to standard error).
static std::atomic<int> ErrorBoxes{0};
static MessageBoxHandler ShownBy = nullptr;

static int CountingMessageBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type) {
  const UINT icon = type & MB_ICONMASK;
  if (icon == MB_ICONERROR || (caption != nullptr && wcscmp(caption, L"Error") == 0) ||
      (icon == MB_ICONWARNING && text != nullptr && wcsstr(text, L"ABORTING") != nullptr))
    ErrorBoxes++;
  return ShownBy != nullptr ? ShownBy(owner, text, caption, type) : ConsoleMessageBox(owner, text, caption, type);
}

int HeadlessErrorBoxes(void) { return ErrorBoxes.load(); }

static void HeadlessLook(HWND, UINT, UINT_PTR id, DWORD) {
  if (!HeadlessRunSettled()) return;
  KillTimer(nullptr, id);
  UpdateWindow(Win.Parent_Hwnd);
  TCHAR folder[1000] = L"", path[1100];
  if (_wgetcwd(folder, 1000) == nullptr) folder[0] = 0;
  PlatformPathJoin(path, 1100, folder, HEADLESS_PICTURE_FLNM);
  // What went wrong in the run goes to standard error; any of it ends the
  // run with 1.
  BOOL failed = VexaStartUpFailed();
  for (const std::wstring &text : VexaStartUpFaults()) {
    fprintf(stderr, "vexa: start-up: %s\n", WideToUtf8(text.c_str()).c_str());
    failed = TRUE;
  }
  if (!WorkFileLastReadOk()) {
    fprintf(stderr, "vexa: the working file %s could not be read\n", WideToUtf8(Dsp.Dir_WkFlnm).c_str());
    failed = TRUE;
  }
  for (const std::wstring &text : ViewBuildFailures()) {
    fprintf(stderr, "vexa: view build: %s\n", WideToUtf8(text.c_str()).c_str());
    failed = TRUE;
  }
  // View files that failed their check and were rebuilt: said, not failed.
  for (const std::wstring &text : ViewFileNotices())
    fprintf(stderr, "vexa: view files: %s\n", WideToUtf8(text.c_str()).c_str());
  if (SavePicture(path)) {
    printf("vexa: picture of the window: %s\n", WideToUtf8(path).c_str());
    fflush(stdout);
    if (!HeadlessResidualReport()) failed = TRUE;
  } else {
    fprintf(stderr, "vexa: could not write the picture of the window to %s\n", WideToUtf8(path).c_str());
    failed = TRUE;
  }
  if (HeadlessErrorBoxes() > 0) {
    fprintf(stderr, "vexa: %d box%s of an error or an aborted job shown in the run\n", HeadlessErrorBoxes(),
            HeadlessErrorBoxes() == 1 ? "" : "es");
    failed = TRUE;
  }
  fflush(stdout);
  fflush(stderr);
  DestroyWindow(Win.Parent_Hwnd);
  PostQuitMessage(failed ? 1 : 0);
}

void HeadlessRunArm(void) {
  ShownBy = SetMessageBoxHandler(CountingMessageBox);
  SetTimer(nullptr, 0, HEADLESS_LOOK_MS, HeadlessLook);
}
