// Joins the subsystems linked into vexa to the main window and to each other:
// each subsystem puts its functions into the members of ShellLink that it
// provides (keys and painting of the main plot, the working-file save, the
// dialogs behind the menu), and the worker libraries, which know no window,
// get the GUI services they report through. A member left empty makes its
// command report that it is not available in this build.
#include "platform/window.h"
#include "vexa/core/links.h"
#include "vexa/display/display_links.h"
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
#include "vexa/simulation/binary_spectrum.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/line_intensity.h"
#include "vexa/simulation/set_dialogs.h"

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

// The set loader asks for the set's dialogs after every load.
void ModelessDialogUpdate(short sim_set, BOOL update_stat) { SimModelessDialogUpdate(sim_set, update_stat); }

BOOL VoigtNLLsfAlloc(short op_no, short proc_set, short sim_set) {
  return SimDialogLink.VoigtNLLsfAlloc != nullptr && SimDialogLink.VoigtNLLsfAlloc(op_no, proc_set, sim_set);
}

// The synthesis drawn on every repaint, the simulation control panel and the
// per-set dialogs: this subsystem's own rows of the dialog table, and every
// other unit that shows a per-set dialog calls it through that table.
void SimulationConnect(void) {
  ShellLink.SimControlDialog = SimControlDialog;
  SimDialogLink.SimScalarOffSetDialog = SimScalarOffSetDialog;
  SimDialogLink.SimFuncSineDialog = SimFuncSineDialog;
  SimDialogLink.SimChebyPrmDialog = SimChebyPrmDialog;
  SimDialogLink.SimLineShapeDialog = SimLineShapeDialog;
  SimHooks.SimModelessDialogUpdate = ModelessDialogUpdate;
  SimHooks.JkkQNDialog = SimDialogRow<&SIMDIALOGLINKDEF::JkkQNDialog>;
  ShellLink.Quad1stQNDialog = SimDialogRow<&SIMDIALOGLINKDEF::Quad1stQNDialog>;
  PickerServices.SimFIWriteBin = SimFIWriteBin;
  DisplayLink.SimFIPlot = SimFIPlot;
  DisplayLink.JkkCombDiffDialog = SimDialogRow<&SIMDIALOGLINKDEF::JkkCombDiffDialog>;
  DisplayLink.QorABCDervDialog = SimDialogRow<&SIMDIALOGLINKDEF::QorABCDervDialog>;
  DisplayLink.QorCoriolisDervDialog = SimDialogRow<&SIMDIALOGLINKDEF::QorCoriolisDervDialog>;
  DisplayLink.QorCrossTermDervDialog = SimDialogRow<&SIMDIALOGLINKDEF::QorCrossTermDervDialog>;
  DisplayLink.QorDDistortionDervDialog = SimDialogRow<&SIMDIALOGLINKDEF::QorDDistortionDervDialog>;
  DisplayLink.Quad1stOrderDialog = SimDialogRow<&SIMDIALOGLINKDEF::Quad1stOrderDialog>;
  DisplayLink.W36DervDialog = SimDialogRow<&SIMDIALOGLINKDEF::W36DervDialog>;
  DisplayLink.QorTDMDipoleDialog = SimDialogRow<&SIMDIALOGLINKDEF::QorTDMDipoleDialog>;
  DisplayLink.QorTempDialog = SimDialogRow<&SIMDIALOGLINKDEF::QorTempDialog>;
  DisplayLink.LsfVoigtDialog = SimDialogRow<&SIMDIALOGLINKDEF::LsfVoigtDialog>;
  DisplayLink.LsfRdfDialog = SimDialogRow<&SIMDIALOGLINKDEF::LsfRdfDialog>;
  DisplayLink.SimLineShapeDialog = SimDialogRow<&SIMDIALOGLINKDEF::SimLineShapeDialog>;
  DisplayLink.SimScalarOffSetDialog = SimDialogRow<&SIMDIALOGLINKDEF::SimScalarOffSetDialog>;
  DisplayLink.SimFuncSineDialog = SimDialogRow<&SIMDIALOGLINKDEF::SimFuncSineDialog>;
  DisplayLink.ResidualDialog = SimDialogRow<&SIMDIALOGLINKDEF::ResidualDialog>;
  DisplayLink.VoigtNLLsfAlloc = VoigtNLLsfAlloc;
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
  SimulationConnect();
}
