// Command dispatch of the main window: one table from command identifier to
// handler for the menu, the toolbar and the right-click menu. A command whose
// subsystem is not linked (its ShellLink member is null) says so in status-bar
// part 3 instead of acting.
#include <cwchar>

#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/links.h"
#include "vexa/core/text.h"
#include "vexa/records/debug.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/resources.h"
#include "vexa/shell/main_window.h"

// Each handler receives the window, the command identifier (kept so that NotConnected can name it)
// and the message's lParam, which the key-forwarding handlers pass on to the key handler.
typedef void (*MAINCMDPROC)(HWND hwnd, int id, LPARAM lParam);

// One row of the dispatch table; MainCommand compares id against each row in order.
struct MAINCMD {
  int id;
  MAINCMDPROC proc;
};

// Only called after a handler reports a change, or unconditionally by QNToggle, so a command that
// changes nothing causes no repaint.
static void Repaint(HWND hwnd) { WindowUpdate(L"MAIN_CMD", hwnd, TRUE); }

// The fixed text plus an int of at most 11 characters fits the 100-character buffer. MainCommand
// has already emptied part 3, so this notice is the only text there.
static void NotConnected(int id) {
  TCHAR text[100];
  TStrPrintf(text, 100, L"COMMAND [%d] NOT AVAILABLE IN THIS BUILD", id);
  StatusBarText(3, text);
}

// The command acts as if the key had been typed in the main window. It repaints only when the key
// handler returns nonzero, so a key it ignores costs no redraw.
static void KeyChar(HWND hwnd, int id, TCHAR key, LPARAM lParam) {
  if (ShellLink.CaseKeyChar == nullptr) {
    NotConnected(id);
    return;
  }
  if (ShellLink.CaseKeyChar(hwnd, (WPARAM)key, lParam)) Repaint(hwnd);
}

// The virtual-key handler gets 1 as its first argument and the command's second value as lParam,
// so the same handler serves keyboard and menu.
static void KeyVirtual(HWND hwnd, int id, int vkey, int code) {
  if (ShellLink.CaseKeyVirtual == nullptr) {
    NotConnected(id);
    return;
  }
  if (ShellLink.CaseKeyVirtual(1, hwnd, (WPARAM)vkey, (LPARAM)code)) Repaint(hwnd);
}

// Runs a modal dialog of a later subsystem; repaints when it ends with OK.
static void Modal(HWND hwnd, int id, int dialog, DLGPROC proc) {
  // A null dialog procedure means the dialog's subsystem is not linked, so DialogBox is never
  // called with it.
  if (proc == nullptr) {
    NotConnected(id);
    return;
  }
  // DialogBox returns IDOK only when the dialog ends with OK. A cancel, or the -1 of a failed
  // creation, leaves the view unpainted.
  if (DialogBox(Win.HInstance, MAKEINTRESOURCE(dialog), hwnd, proc) == IDOK) Repaint(hwnd);
}

// The scale and scroll commands reuse the arrow keys. The second value travels as the lParam code,
// for example VK_UP with VK_LBUTTON for doubling.
static void CmdScaleDouble(HWND h, int id, LPARAM) { KeyVirtual(h, id, VK_UP, VK_LBUTTON); }
static void CmdScaleHalf(HWND h, int id, LPARAM) { KeyVirtual(h, id, VK_DOWN, VK_RBUTTON); }
// These commands forward a single character through KeyChar, so they behave exactly like the typed
// key, repaint rule included.
static void CmdViewFiner(HWND h, int id, LPARAM l) { KeyChar(h, id, L'x', l); }
static void CmdViewCoarser(HWND h, int id, LPARAM l) { KeyChar(h, id, L'o', l); }
static void CmdScrollRight(HWND h, int id, LPARAM) { KeyVirtual(h, id, VK_RIGHT, VK_SHIFT); }
static void CmdScrollLeft(HWND h, int id, LPARAM) { KeyVirtual(h, id, VK_LEFT, VK_SHIFT); }
static void CmdSimA(HWND h, int id, LPARAM l) { KeyChar(h, id, L'[', l); }
static void CmdSimB(HWND h, int id, LPARAM l) { KeyChar(h, id, L']', l); }
static void CmdSimSum(HWND h, int id, LPARAM l) { KeyChar(h, id, L'+', l); }
static void CmdMarkLow(HWND h, int id, LPARAM l) { KeyChar(h, id, L'm', l); }
static void CmdMarkHigh(HWND h, int id, LPARAM l) { KeyChar(h, id, L'M', l); }

// The quantum-number button of set A (0) or B (1): shows the assignment
// window with a line search at the cursor, or hides it with the set's
// first-order quadrupole dialog.
static void QNToggle(HWND hwnd, short set, LPARAM lParam) {
  // The active channel is set first, so the key handler and the quadrupole dialog both work on
  // this set.
  Sim.Act_ChnNo = set;
  // The state flips between 0 and 1; any nonzero value counts as on and becomes 0.
  Sim.Jkk_QN_Stat[set] = Sim.Jkk_QN_Stat[set] ? 0 : 1;
  // 'j' is sent when the state turns on and 'J' when it turns off. Without a key handler only the
  // stored state flips.
  if (ShellLink.CaseKeyChar) ShellLink.CaseKeyChar(hwnd, Sim.Jkk_QN_Stat[set] ? L'j' : L'J', lParam);
  // The first-order dialog runs only when the state turns off, and its return value becomes the
  // set's QC1st state.
  if (!Sim.Jkk_QN_Stat[set] && ShellLink.Quad1stQNDialog)
    Sim.QC1st_QN_Stat[set] = ShellLink.Quad1stQNDialog(set, FALSE, Win.Parent_Hwnd);
  // This repaint is unconditional, unlike KeyChar's, because the stored state has changed either
  // way.
  Repaint(hwnd);
}
// These handlers ignore the identifier and never call NotConnected, so a missing subsystem shows
// no notice here.
static void CmdQNA(HWND h, int, LPARAM l) { QNToggle(h, 0, l); }
static void CmdQNB(HWND h, int, LPARAM l) { QNToggle(h, 1, l); }

// The flag is read by the file pickers' Propose: at 1, with a non-empty Dir_Path, proposed names
// are placed in that folder.
static void CmdTogglePath(HWND, int, LPARAM) {
  Dsp.SetCWDPath_Stat = Dsp.SetCWDPath_Stat ? 0 : 1;
  StatusBarText(2, Dsp.SetCWDPath_Stat ? L"TITLE BAR PATH USED FOR FILE OPEN DIALOG"
                                       : L"LAST OPEN PATH USED FOR FILE OPEN DIALOG");
}

// The update flag is stored before the link check, so it stays set even when the file subsystem is
// not linked. Open passes 0 with update 1, Save passes 1 with 0, and Update Save passes 1 with 1.
static void WorkFile(HWND hwnd, int id, short io_cmd, BOOL update) {
  Sim.FI_GlobalUpdate_Stat = update;
  if (ShellLink.WorkFileWin95 == nullptr) {
    NotConnected(id);
    return;
  }
  ShellLink.WorkFileWin95(io_cmd, hwnd);
}
static void CmdOpen(HWND h, int id, LPARAM) { WorkFile(h, id, 0, 1); }
static void CmdSave(HWND h, int id, LPARAM) { WorkFile(h, id, 1, 0); }
static void CmdUpdateSave(HWND h, int id, LPARAM) { WorkFile(h, id, 1, 1); }

static void CmdPrint(HWND h, int id, LPARAM) {
  if (ShellLink.PrintMainPlot == nullptr)
    NotConnected(id);
  else
    ShellLink.PrintMainPlot(h);
}

// The window is destroyed only when WinExit returns nonzero, so a declined exit leaves it open
// with the new update flag still stored.
static void Exit(HWND hwnd, BOOL update) {
  Sim.FI_GlobalUpdate_Stat = update;
  if (WinExit(hwnd)) DestroyWindow(hwnd);
}
static void CmdExit(HWND h, int, LPARAM) { Exit(h, 0); }
static void CmdUpdateExit(HWND h, int, LPARAM) { Exit(h, 1); }

static void CmdDebugFile(HWND, int, LPARAM) { DebugOpenClose(DEBUG_AREA_FILE, TRUE, TRUE); }
// The local debug area toggles between 0 and DEBUG_AREA_MESSAGE; any other nonzero value also goes
// to 0.
static void CmdDebugMessage(HWND, int, LPARAM) { Debug.Local = Debug.Local == 0 ? DEBUG_AREA_MESSAGE : 0; }

// The numbers are the dialog template identifiers that Modal hands to DialogBox through
// MAKEINTRESOURCE.
static void CmdAnalysis(HWND h, int id, LPARAM) { Modal(h, id, 101, ShellLink.AnalysisProc); }
static void CmdConversion(HWND h, int id, LPARAM) { Modal(h, id, 211, ShellLink.ManConvProc); }
// The hint is written after MainCommand has cleared the parts, so it stays visible while the
// conversion dialog runs.
static void CmdAsciiOutput(HWND h, int id, LPARAM l) {
  StatusBarText(2, L"USE BIN-2-ASCII DIALOG OPTION");
  CmdConversion(h, id, l);
}
static void CmdAsciiInput(HWND h, int id, LPARAM) { Modal(h, id, 103, ShellLink.ManA2BConvProc); }
static void CmdAOMCalibration(HWND h, int id, LPARAM) { Modal(h, id, 110, ShellLink.ManAOMCalProc); }
static void CmdCalNormLinear(HWND h, int id, LPARAM) { Modal(h, id, 112, ShellLink.ManCalNrmLinProc); }
static void CmdRotCalc(HWND h, int id, LPARAM) { Modal(h, id, 200, ShellLink.QorCalcProc); }
static void CmdVibCalc(HWND h, int id, LPARAM) { Modal(h, id, 30000, ShellLink.FgCalcProc); }
static void CmdSpecialInput(HWND h, int id, LPARAM) { Modal(h, id, 210, ShellLink.FTMWProc); }
static void CmdGenetic(HWND h, int id, LPARAM) { Modal(h, id, 20001, ShellLink.GaDialogProc); }

static void CmdAbout(HWND, int, LPARAM) {
  // The version index is clamped to the three texts: a value of 5, or of -1, selects entry 2.
  short v = Win.Vexa_Version_No >= 0 && Win.Vexa_Version_No < 3 ? Win.Vexa_Version_No : 2;
  MessageBox(Win.Parent_Hwnd, Win.Vexa_Version_TStr[v], L"Info", MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
}

// A modeless dialog's show function: flip the wanted state, store what the
// function reports.
static void Modeless(int id, BOOL *stat, BOOL (*show)(BOOL, HWND)) {
  // The stored state is whatever the show function returns, not the state requested, so a show
  // that fails leaves the state off.
  if (show == nullptr) {
    NotConnected(id);
    return;
  }
  *stat = *stat ? 0 : 1;
  *stat = show(*stat, Win.Parent_Hwnd);
}
static void CmdScalarOffset(HWND, int id, LPARAM) {
  Modeless(id, &Dsp.SO_TrackBar_Stat, ShellLink.DspScalarOffSetDialog);
}
static void CmdSimControl(HWND, int id, LPARAM) { Modeless(id, &Sim.Control_Stat, ShellLink.SimControlDialog); }
static void CmdCursorInfo(HWND, int id, LPARAM) { Modeless(id, &Win.CursorInfo_Stat, ShellLink.WinCursorInfoDialog); }

// The sole varying argument is the section command: 1 replaces the section, 0 zeroes it, 2 zeroes
// the offset. Every other argument is fixed.
static void ReplaceSection(int id, short cmd_id) {
  if (ShellLink.CnvReplaceFile == nullptr) {
    NotConnected(id);
    return;
  }
  ShellLink.CnvReplaceFile(0, cmd_id, 0, nullptr, nullptr, 1, 0, 0, 0, TRUE);
}
static void CmdReplaceSection(HWND, int id, LPARAM) { ReplaceSection(id, 1); }
static void CmdZeroSection(HWND, int id, LPARAM) { ReplaceSection(id, 0); }
static void CmdZeroOffset(HWND, int id, LPARAM) { ReplaceSection(id, 2); }

// MainCommand stops at the first row whose identifier matches, so the first of any duplicate
// identifiers wins.
static const MAINCMD main_commands[] = {
    {IDM_SCALE_DOUBLE, CmdScaleDouble},
    {IDM_SCALE_HALF, CmdScaleHalf},
    {IDM_VIEW_FINER, CmdViewFiner},
    {IDM_VIEW_COARSER, CmdViewCoarser},
    {IDM_SCROLL_RIGHT, CmdScrollRight},
    {IDM_SCROLL_LEFT, CmdScrollLeft},
    {IDM_SIM_A, CmdSimA},
    {IDM_SIM_B, CmdSimB},
    {IDM_SIM_SUM, CmdSimSum},
    {IDM_QN_A, CmdQNA},
    {IDM_QN_B, CmdQNB},
    {IDM_MARK_LOW, CmdMarkLow},
    {IDM_MARK_HIGH, CmdMarkHigh},
    {IDM_TOGGLEPATH, CmdTogglePath},
    {IDM_OPEN, CmdOpen},
    {IDM_PRINT, CmdPrint},
    {IDM_SAVE, CmdSave},
    {IDM_UPDATE_SAVE, CmdUpdateSave},
    {IDM_EXIT, CmdExit},
    {IDM_UPDATE_EXIT, CmdUpdateExit},
    {IDM_DEBUG_FILE, CmdDebugFile},
    {IDM_DEBUG_MESSAGE, CmdDebugMessage},
    {IDM_ANALYSIS, CmdAnalysis},
    {IDM_ASCII_OUTPUT, CmdAsciiOutput},
    {IDM_ASCII_INPUT, CmdAsciiInput},
    {IDM_CONVERSION, CmdConversion},
    {IDM_AOM_CALIBRATION, CmdAOMCalibration},
    {IDM_CAL_NORM_LINEAR, CmdCalNormLinear},
    {IDM_ROTCALC, CmdRotCalc},
    {IDM_VIBCALC, CmdVibCalc},
    {IDM_SPECIAL_INPUT, CmdSpecialInput},
    {IDM_GENETIC, CmdGenetic},
    {IDM_ABOUT, CmdAbout},
    {IDM_RC_SCALAR_OFFSET, CmdScalarOffset},
    {IDM_RC_SIM_CONTROL, CmdSimControl},
    {IDM_RC_CURSOR_INFO, CmdCursorInfo},
    {IDM_RC_REPLACE_SECTION, CmdReplaceSection},
    {IDM_RC_ZERO_SECTION, CmdZeroSection},
    {IDM_RC_ZERO_OFFSET, CmdZeroOffset},
};

// Unknown identifiers fall through the scan silently and leave the status parts untouched; wParam
// is not used.
void MainCommand(HWND hwnd, int id, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  for (const MAINCMD &c : main_commands) {
    if (c.id == id) {
      // The results and notices of the previous command go: what the parts
      // show afterwards belongs to this one (part 0 is the live readout).
      for (int part = 1; part <= 3; part++) StatusBarText(part, L"");
      // Exactly one handler runs per matched command, after the status parts have been cleared.
      c.proc(hwnd, id, lParam);
      return;
    }
  }
}
