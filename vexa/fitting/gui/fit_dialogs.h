// The dialogs of the fits: the Voigt fit dialog (1401), the Voigt+ dialog
// (1402) and the ringdown fit dialog (1406) of each simulation set, the cavity
// mode structure dialog (10300), the drawing of the cavity modes in their
// child plot window, and the refresh that the simulation control panel asks
// for. (The painting of the main window refreshes the Voigt fit and ringdown
// dialogs through the display's link slots.)
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

// Show functions of the per-set dialogs: create on first use, refresh
// (WM_INITDIALOG) and show (show_stat TRUE), or hide (FALSE). They return the
// new shown state (show_stat as passed, also when called from inside a
// refresh), or FALSE with an Error box when the dialog cannot be made; the
// caller stores it in the set's wanted-state flag.
BOOL LsfVoigtDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL LsfVoigt2Dialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL LsfRdfDialog(short sim_set, BOOL show_stat, HWND hwnd);
// The cavity mode structure dialog (one for all sets).
BOOL ManRdfCavityModeDialog(BOOL show_stat, HWND hwnd);

INT_PTR LsfVoigtProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR LsfVoigt2Proc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR LsfRdfProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ManRdfCavityModeProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Recomputes the cavity modes and the stick rows of the cavity child window
// [9][0] and writes their labels on hDc (ave_pts data points per drawn
// column); the window's painting draws the rows. TRUE.
BOOL CavityModeCalc(HDC hDc, LONG ave_pts);

// The fit part of the per-set dialog update of the simulation control panel:
// the Voigt fit, Voigt+ and ringdown dialogs of set sim_set shown while wanted
// and the set is displayed (the Voigt fit dialog after its per-line arrays
// are made), hidden otherwise. TRUE when a dialog was hidden.
BOOL LsfFitDialogsUpdate(short sim_set);
