// Pieces the simulation dialogs share: finding a dialog's set, the colour bar
// and its scroll steps, repaints, the creator scheme of the modeless dialogs,
// and the range sliders (bounds, factors, re-centring, slider positions and
// moves, the number format of a column).
#pragma once

#include <cstddef>

#include "platform/dialog.h"
#include "platform/types.h"
#include "vexa/resources/dialog_fields.h"

// The set whose dialog window dlg is among the nine windows; -1 when none.
short SimDialogSet(HWND dlg, const HWND *hwnds);

// The brush of set s's colour, the answer to WM_CTLCOLORSTATIC of its bar.
INT_PTR SimSwatchBrush(short s);
// Makes the colour bar (or swatch) id repaint with its brush.
void SimSwatchRefresh(HWND dlg, int id);
// A colour scroll step of set s: up lowers the index, down raises it, over
// the plot background's index by two, never leaving 0..10. FALSE for other
// codes.
BOOL SimColorStep(short s, int code);

// Repaints the main window (a caller tag names the place).
void SimRepaint(const TCHAR *tag);
// Refreshes a dialog (WM_INITDIALOG) when it exists.
void SimRefresh(HWND hwnd);
// Refreshes the simulation control panel while it is shown.
void SimRefreshPanel(void);

// One kind of modeless dialog: its template, procedure and window of each set
// (one window for the panel), the start of the dialog's own state of a set
// (its range factors and flags, which then last for the run: a dialog is
// made once per run), with the re-entry guard and shown states of the
// creator scheme.
struct SIMCREATOR {
  int templ;
  DLGPROC proc;
  HWND *hwnd;
  void (*fresh)(short s);
  int semaphore;
  BOOL shown[9];
};
// The creator scheme for set s (0 for the panel): create on first show
// (failure: the Error box `err`, FALSE), refresh, show and activate a hidden
// window; or hide. Returns the new shown state. Runs on the GUI thread.
BOOL SimCreatorRun(SIMCREATOR *c, short s, BOOL show_stat, HWND hwnd, const TCHAR *err);

// The handlers of a per-set dialog, found by its window among hwnds: the
// refresh (WM_INITDIALOG), the commands and the vertical scrolls (sliders and
// scroll bars). The colour bar (control 60) gets the set's brush.
struct SIMSETDLGDEF {
  const HWND *hwnds;
  void (*refresh)(HWND dlg, short s);
  void (*command)(HWND dlg, short s, int id, int code);
  void (*vscroll)(HWND dlg, short s, WPARAM wParam, HWND control);
};
// The dialog procedure of a per-set dialog: a window no set owns gets FALSE
// for every message.
INT_PTR SimSetDialogProc(const SIMSETDLGDEF &d, HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);

// Range sliders: values of set s between a lower and an upper bound kept in
// the records, a range factor kept by the dialog.
void SimRangeCentreMul(double v, double f, double *lo, double *hi);
void SimRangeCentreAdd(double v, double f, double *lo, double *hi);
void SimRangeOrder(double *lo, double *hi);
void SimRangeWiden(double v, double *lo, double *hi);
// Range -10000 (top, the upper bound) .. 0 (bottom), page 100, a tick every
// 5000, and the position of v; returns the slider's window.
HWND SimSliderSetUp(HWND dlg, int id, double v, double lo, double hi);
// TRUE for the scroll codes that move a value (line, page, thumb track, top, bottom).
BOOL SimSliderMoves(WPARAM wParam);
// The value at the slider's current position.
double SimSliderValue(HWND tb, double lo, double hi);
// The format a column of value and bounds uses: fixed inside the band, else
// exponent, chosen by the magnitude of `by`.
const TCHAR *SimColumnFormat(double by, const DLGNUMFMT &fmt);
// TRUE when both bounds lie strictly inside the band of fmt.
BOOL SimBoundsInBand(double lo, double hi, const DLGNUMFMT &fmt);
