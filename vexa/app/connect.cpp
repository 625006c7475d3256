// Joins the subsystems linked into vexa to the main window and to each other:
// each subsystem puts its functions into the members of ShellLink that it
// provides (keys and painting of the main plot, the working-file save, the
// dialogs behind the menu), and the worker libraries, which know no window,
// get the GUI services they report through. A member left empty makes its
// command report that it is not available in this build.
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/display/gui/display_dialogs.h"
#include "vexa/display/gui/keys.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/records/win.h"
#include "vexa/rotor/frames.h"
#include "vexa/shell/file_pickers.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/message_windows.h"
#include "vexa/shell/palette.h"
#include "vexa/shell/start_up.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/line_intensity.h"

namespace {

// A modeless dialog shows the records' current values when it gets
// WM_INITDIALOG again.
void RefreshDialog(HWND hwnd) {
  if (hwnd) SendMessage(hwnd, WM_INITDIALOG, 0, 0);
}

// File operations ask for a repaint of the main window when they change what
// it shows.
void RepaintMainWindow(const TCHAR *caller) {
  WindowUpdate(caller, Win.Parent_Hwnd, TRUE);
}

} // namespace

void ShellConnect(void) {
  ShellLink.SimFIUpdateVXS = SimFIUpdateVXS;
  SimHooks.RefreshDialog = RefreshDialog;
  SimHooks.TransMomentConvert = TransMomentConvert;
  SimHooks.SimFIItnCalc = SimFIItnCalc;
  SimHooks.DspEditPostKillDialog = DspEditPostKillDialog;
  OpsSetRepaintHandler(RepaintMainWindow);
  WorkingSetConnect();
  // The spectrum on screen: painting, keys and mouse, the display dialogs;
  // the file pickers of the shell for every subsystem.
  ShellLink.PaintParentWindowPaper = PaintParentWindowPaper;
  ShellLink.CaseKeyChar = CaseKeyChar;
  ShellLink.CaseKeyVirtual = CaseKeyVirtual;
  ShellLink.AnalysisProc = AnalysisProc;
  ShellLink.DspScalarOffSetDialog = DspScalarOffSetDialog;
  ShellLink.WinCursorInfoDialog = WinCursorInfoDialog;
  ShellLink.VexaDrawingReady = VexaDrawingReady;
  ShellLink.WinPensBrushes = WinPensBrushes;
  FilePickersConnect();
}
