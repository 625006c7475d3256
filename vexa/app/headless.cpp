// The end of a run without a display: start-up done and the view builder
// idle, then the picture of the window and the end of the message loop.
#include "vexa/app/headless.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "vexa/core/text.h"
#include "vexa/records/mti.h"
#include "vexa/records/win.h"
#include "vexa/shell/start_up.h"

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

static void HeadlessLook(HWND, UINT, UINT_PTR id, DWORD) {
  if (!HeadlessRunSettled()) return;
  KillTimer(nullptr, id);
  UpdateWindow(Win.Parent_Hwnd);
  TCHAR folder[1000] = L"", path[1100];
  if (_wgetcwd(folder, 1000) == nullptr) folder[0] = 0;
  PlatformPathJoin(path, 1100, folder, HEADLESS_PICTURE_FLNM);
  BOOL saved = PlatformSaveWindowFramePng(Win.Parent_Hwnd, path);
  if (saved) {
    printf("vexa: picture of the window: %s\n", WideToUtf8(path).c_str());
  } else {
    fprintf(stderr, "vexa: could not write the picture of the window to %s\n", WideToUtf8(path).c_str());
  }
  fflush(stdout);
  int code = saved && !VexaStartUpFailed() ? 0 : 1;
  DestroyWindow(Win.Parent_Hwnd);
  PostQuitMessage(code);
}

void HeadlessRunArm(void) { SetTimer(nullptr, 0, HEADLESS_LOOK_MS, HeadlessLook); }
