// Joins the subsystems linked into vexa to the main window and to each other:
// each subsystem puts its functions into the members of ShellLink that it
// provides (keys and painting of the main plot, the working-file save, the
// dialogs behind the menu), and the worker libraries, which know no window,
// get the GUI services they report through. A member left empty makes its
// command report that it is not available in this build.
#include "platform/window.h"
#include "vexa/calibration/aom.h"
#include "vexa/calibration/gui/calibration_dialogs.h"
#include "vexa/calibration/jump_points.h"
#include "vexa/calibration/marker_spline.h"
#include "vexa/calibration/peak_find.h"
#include "vexa/calibration/power_norm.h"
#include "vexa/calibration/wavemeter.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/display/display_links.h"
#include "vexa/display/gui/child_windows.h"
#include "vexa/display/gui/display_dialogs.h"
#include "vexa/display/gui/keys.h"
#include "vexa/display/gui/main_plot.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/gui/fit_dialogs.h"
#include "vexa/fitting/nlf_file.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/instruments/gui/ftmw_dialog.h"
#include "vexa/instruments/gui/transform_dialog.h"
#include "vexa/instruments/netcdf_import.h"
#include "vexa/ga/ga_chain.h"
#include "vexa/ga/ga_file.h"
#include "vexa/ga/ga_links.h"
#include "vexa/ga/gui/ga_dialogs.h"
#include "vexa/models/fg_model.h"
#include "vexa/models/gui/fg_dialog.h"
#include "vexa/models/gui/quad_dialog.h"
#include "vexa/models/model_links.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"
#include "vexa/models/quad_exchange.h"
#include "vexa/numerics/ascii_import.h"
#include "vexa/numerics/exp_transform.h"
#include "vexa/opseq/cross_corr.h"
#include "vexa/opseq/file_coadd.h"
#include "vexa/opseq/flnm_numbering.h"
#include "vexa/opseq/gui/ascii_input_dialog.h"
#include "vexa/opseq/gui/conversion_dialog.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/opseq/ops_report.h"
#include "vexa/opseq/pulse_height.h"
#include "vexa/opseq/replace_file.h"
#include "vexa/opseq/saturation.h"
#include "vexa/records/fg.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/rotor/backend.h"
#include "vexa/rotor/frames.h"
#include "vexa/rotor/gui/rotor_dialogs.h"
#include "vexa/shell/backend_paths.h"
#include "vexa/shell/file_pickers.h"
#include "vexa/shell/main_window.h"
#include "vexa/shell/message_windows.h"
#include "vexa/shell/palette.h"
#include "vexa/shell/printing.h"
#include "vexa/shell/start_up.h"
#include "vexa/shell/work_dialogs.h"
#include "vexa/simfiles/gui/assignment_dialogs.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simfiles/vxs_file.h"
#include "vexa/simulation/binary_spectrum.h"
#include "vexa/simulation/gui/hitran_dialog.h"
#include "vexa/simulation/gui/simulation_gui.h"
#include "vexa/simulation/ht_line.h"
#include "vexa/simulation/ht_sets.h"
#include "vexa/simulation/ht_synthesis.h"
#include "vexa/simulation/ht_units.h"
#include "vexa/simulation/line_intensity.h"
#include "vexa/simulation/line_shape.h"
#include "vexa/simulation/set_dialogs.h"
#include "vexa/simulation/synthesis.h"
#include "vexa/simulation/tips.h"
#include "vexa/simulation/vib_bands.h"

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

// The analysis dialog renumbers the channel file names through its own slot.
BOOL RenumberChannelName(TCHAR *in_flnm, TCHAR *out_flnm, TCHAR *sub_flnm) {
  return CnvFlnmNumSub(in_flnm, out_flnm, sub_flnm);
}

// Loading a simulation file that carries quadrupole data reads the set's
// quadrupole assignment file.
BOOL QuadReadSetAsn(short set) { return QuadReadAsnFile(set, &Quad, &Sim); }

// The plot's keys assign quadrupole components and derive line centres from
// them on the global records.
BOOL QuadMakeComponentAsn(short set, short asn_stat, LONG quad_ln, LONG sim_ln) {
  return QuadMakeAsn(set, asn_stat, quad_ln, sim_ln, &Quad);
}
BOOL QuadLineCentres(short set, LONG sim_mat) { return QuadAsnCtrFrq(set, sim_mat, &Quad, &Sim); }

// The readers and writers of the quadrupole and exciton files that the file
// pickers run, on the global records.
BOOL QuadReadInput(short st) { return QuadReadInputPrm(st, &Quad); }
BOOL QuadWriteInput(short set, short st, TCHAR *name) { return QuadWriteInputPrm(set, st, name, &Quad); }
BOOL QuadWriteAsn(short set, TCHAR *name) { return QuadWriteAsnFile(set, name, &Quad, &Sim); }
BOOL FgReadInput(void) { return FgReadInputPrm(&Fg); }
BOOL FgWriteInput(TCHAR *name) { return FgWriteInputPrm(&Fg, name); }
// The set loader asks for the set's dialogs after every load.
void ModelessDialogUpdate(short sim_set, BOOL update_stat) { SimModelessDialogUpdate(sim_set, update_stat); }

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
  OpsLinks.SimFIWriteBin = SimFIWriteBinScratch;  // every caller reads it back and deletes it
  DisplayLink.SimFIPlot = SimFIPlot;
  SimSynthLink.QuadCalc = QuadCalc;
  SimSynthLink.QuadGetAsn = QuadGetAsn;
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
  FitLink.SimFuncSineDialog = SimDialogRow<&SIMDIALOGLINKDEF::SimFuncSineDialog>;
  DisplayLink.ResidualDialog = SimDialogRow<&SIMDIALOGLINKDEF::ResidualDialog>;
}

// The fits and the transforms write a finished line into a part of a child
// window's status bar.
void ChildStatusLine(short win_set, short win_type, int part, const TCHAR *text) {
  ChildStatus(win_set, win_type, (short)part, L"%ls", text);
}

} // namespace

void ShellConnect(void) {
  ShellLink.SimFIUpdateVXS = SimFIUpdateVXS;
  SimHooks.RefreshDialog = RefreshDialog;
  SimHooks.TransMomentConvert = TransMomentConvert;
  SimHooks.SimFIItnCalc = SimFIItnCalc;
  SimHooks.QuadReadAsnFile = QuadReadSetAsn;
  ShellLink.FgCalcProc = FgCalcProc;
  ShellLink.Quad2ndOrderProc = Quad2ndOrderProc;
  ModelLinks.ExeResourceFile = ExeResourceFile;
  SimHooks.DspEditPostKillDialog = DspEditPostKillDialog;
  OpsSetRepaintHandler(RepaintMainWindow);
  // File operations: the conversion dialogs, the section edits of the
  // right-click menu, and the shell services the operations ask for.
  ShellLink.ManConvProc = ManConvProc;
  ShellLink.ManA2BConvProc = ManA2BConvProc;
  ShellLink.CnvReplaceFile = CnvReplaceFile;
  OpsLinks.DspEditPostKillDialog = DspEditPostKillDialog;
  OpsLinks.DspSetCurrentDir = DspSetCurrentDir;
  // Cross-correlation, co-adding, saturation and pulse-height analysis.
  OpsLinks.DspListPostKill = DspListPostKill;
  OpsLinks.CrossCorrArys = CrossCorrArys;
  OpsLinks.CrossCorrFiles = CrossCorrFiles;
  OpsLinks.CrossCorr2Files = CrossCorr2Files;
  OpsLinks.CrossCorrSeqFileFix = CrossCorrSeqFileFix;
  OpsLinks.CrossCorrSeqAryFix = CrossCorrSeqAryFix;
  OpsLinks.ManBinFileCoadd = ManBinFileCoadd;
  OpsLinks.PMTDiscLvl = PMTDiscLvl;
  OpsLinks.SatnCorrFile = SatnCorrFile;
  OpsLinks.SatnNLLsfRun = SatnNLLsfRun;
  DisplayLink.CnvFlnmNumSub = RenumberChannelName;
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
  // The child plot windows every unit opens and closes.
  ShellLink.ChildWindowOpenClose = ChildWindowOpenClose;
  FilePickersConnect();
  PickerServices.QuadReadInputPrm = QuadReadInput;
  PickerServices.QuadWriteInputPrm = QuadWriteInput;
  PickerServices.QuadWriteAsnFile = QuadWriteAsn;
  PickerServices.FgReadInputPrm = FgReadInput;
  PickerServices.FgWriteInputPrm = FgWriteInput;
  SimulationConnect();
  // The fits: the per-set dialogs and the fit set-up of the dialog table
  // (the main plot refreshes them through it), the cavity modes of the
  // child window [9][0], the parameter file behind the "NLF" picker, the
  // pickers of the fit dialogs.
  SimDialogLink.LsfVoigtDialog = LsfVoigtDialog;
  SimDialogLink.LsfVoigt2Dialog = LsfVoigt2Dialog;
  SimDialogLink.LsfRdfDialog = LsfRdfDialog;
  SimDialogLink.VoigtNLLsfAlloc = VoigtNLLsfAlloc;
  DisplayLink.VoigtNLLsfAlloc = VoigtNLLsfAlloc;
  DisplayLink.CavityModeCalc = CavityModeCalc;
  PickerServices.VoigtIOLogFile = VoigtIOLogFile;
  // Frequency calibration and linearization: the dialogs 110 and 112 and the
  // tools the operation sequence runs.
  ShellLink.ManAOMCalProc = ManAOMCalProc;
  ShellLink.ManCalNrmLinProc = ManCalNrmLinProc;
  OpsLinks.THzLinearization = THzLinearization;
  OpsLinks.AomCalibrate = AomCalibrate;
  OpsLinks.CsMkOpenRead = CsMkOpenRead;
  // A marker-spacing plot of a child window reloads the marker list.
  DisplayLink.CsMkOpenRead = CsMkOpenRead;
  OpsLinks.CsF2ISetup = CsF2ISetup;
  OpsLinks.LsfPowerNrm = LsfPowerNrm;
  OpsLinks.JumpPointFind = JumpPointFind;
  OpsLinks.PeakFindHWHM = PeakFindHWHM;
  // The rotor: the rigid rotor options dialog behind "&RotCalc", the per-set
  // trackbar and barrier dialogs in the dialog table (the main plot and the
  // simulation panel open them through it), the barrier refresh after a
  // load, and the back-end path file of the rotor runs.
  ShellLink.QorCalcProc = QorCalcProc;
  SimDialogLink.QorABCDervDialog = QorABCDervDialog;
  SimDialogLink.QorCoriolisDervDialog = QorCoriolisDervDialog;
  SimDialogLink.QorCrossTermDervDialog = QorCrossTermDervDialog;
  SimDialogLink.QorDDistortionDervDialog = QorDDistortionDervDialog;
  SimDialogLink.QorTDMDipoleDialog = QorTDMDipoleDialog;
  SimDialogLink.QorTempDialog = QorTempDialog;
  SimDialogLink.Quad1stOrderDialog = Quad1stOrderDialog;
  SimDialogLink.W36DervDialog = W36DervDialog;
  SimHooks.W36Refresh = W36Refresh;
  // HITRAN lines and hot bands: the partition sums of the loader, the
  // mountain-averaged profiles of the line shapes and the Voigt fit, the
  // hot-band model of the Voigt+ fit.
  SimHooks.HTTipFunc = HTTipFunc;
  SimHTLineCalcHook = SimHTLineCalcBuf;
  FitLink.VibAnharmCalc = VibAnharmCalc;
  FitLink.VibAllocFree = VibAllocFree;
  FitLink.VibAnharmCombPartCalc = VibAnharmCombPartCalc;
  SimSynthLink.HTSetUp = SimHTSynthSetUp;
  SimSynthLink.HTLine = SimHTSynthLine;
  SimSynthLink.HTFinish = SimHTSynthFinish;
  SimSynthLink.VibAnharmCalc = VibAnharmCalc;
  // HITRAN sets: units around loads, writes and unit changes, the conditions
  // dialog, and the fit sets built from them ("VXS" of the panel and of the
  // Voigt+ dialog, the refresh and the sequence conditions of the fit).
  SimHooks.SimHTUnitsChange = SimHTUnitsChange;
  SimDialogLink.SimHitranDialog = SimHitranDialog;
  SimDialogLink.SimHT2VXSSum = SimHT2VXSSum;
  FitLink.SimHT2VXSSum = SimHT2VXSSum;
  FitLink.SimHT2VXSUpd = SimHT2VXSUpd;
  FitLink.SimHT2LSFSum = SimHT2LSFSum;
  // Printing of the main plot and strip charts; the ASCII spectrum import
  // behind dialog 103 and the operation sequence.
  ShellLink.PrintMainPlot = PrintMainPlot;
  OpsLinks.CnvA2BFile = CnvA2BFile;
  OpsLinks.CnvA2BFileProgress = CnvA2BFileProgress;
  // Instruments: the netCDF import on the long-conversion thread, the FTMW
  // conversion dialog behind "&Special Input", and the transform of a
  // channel with its dialog, reached from the analysis dialog and the child
  // windows.
  OpsLinks.NetCDFFileRead = NetCDFFileRead;
  ShellLink.FTMWProc = FTMWProc;
  DisplayLink.FFTwUpdate = FFTwUpdate;
  DisplayLink.ExpTransformPrmDialog = ExpTransformPrmDialog;
  ShellGui.ChildStatusText = ChildStatusLine;
  // Assigning lines: the JKK QN, combination-difference, quadrupole QN,
  // filter and residual dialogs of each set in the dialog table, and the
  // quadrupole assignment of a component by the plot's keys.
  SimDialogLink.JkkQNDialog = JkkQNDialog;
  SimDialogLink.JkkCombDiffDialog = JkkCombDiffDialog;
  SimDialogLink.Quad1stQNDialog = Quad1stQNDialog;
  SimDialogLink.JkkFilterDialog = JkkFilterDialog;
  SimDialogLink.ResidualDialog = ResidualDialog;
  DisplayLink.QuadMakeAsn = QuadMakeComponentAsn;
  DisplayLink.QuadAsnCtrFrq = QuadLineCentres;
  // The genetic-algorithm fits: the options dialog behind "&Genetic
  // Algorithms", the reader and writer of the "GA" input-file picker and the
  // update thread's calls on the GUI thread.
  ShellLink.GaDialogProc = GaDialogProc;
  PickerServices.GaMultiReadInputPrm = GaMultiReadInputPrm;
  PickerServices.GaWriteInputPrm = GaWriteSet0;
  GaLinks.GuiThreadCall = GaGuiThreadCall;
}
