// The dialogs of the display: analysis options (101, modal), cursor window
// information (1330, modeless) and display scalar/offset (1200, modeless).
#pragma once

#include "platform/types.h"

// Procedure of dialog 101 "ANALYSIS OPTIONS DIALOG": the channel table, the
// views, the frequency axis and the work's date, time and comment. Ends with
// the command word of the button that closed it (1 OK, 2 CANCEL).
INT_PTR AnalysisProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Shows (creating it on first use) or hides dialog 1330 "CURSOR WINDOW INFO";
// returns show_stat, or FALSE when it cannot be created.
BOOL WinCursorInfoDialog(BOOL show_stat, HWND hwnd);
INT_PTR WinCursorInfoProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Shows (creating it on first use) or hides dialog 1200 "DSP SCALAR/OFFSET";
// returns the new shown state, FALSE when it cannot be created.
BOOL DspScalarOffSetDialog(BOOL show_stat, HWND hwnd);
INT_PTR DspScalarOffSetProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Starts the view-building thread when its slot is idle, with the two mode
// flags given; TRUE when started.
BOOL DisplayStartViewThread(BOOL type_chg_stat, BOOL prep_stat);
// Asks a running view-building thread to stop (does not wait).
void DisplayStopViewThread(void);
// Repaints the main window at once.
void DisplayRepaintMain(const TCHAR *caller);
// The show function of a modeless display dialog: with show_stat creates the
// dialog of template_id on first use (owner hwnd) into *dialog, refreshes it
// (WM_INITDIALOG) and shows it; an Error box with fail_text and FALSE when it
// cannot be made. Without show_stat it hides the dialog. Returns the new shown
// state.
BOOL DisplayModelessShow(HWND *dialog, int template_id, INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM),
                         BOOL show_stat, HWND hwnd, const TCHAR *fail_text);
