// What the synthesis shows on screen: the drawn synthesis of a set (its
// decorations on a device context), the simulation control panel 11500 and
// the per-set dialogs of scalar, offset and slope (1201), sine baseline
// (1203), Chebyshev baseline, power normalisation and chirp (1280) and line
// shape (1300), with the creators that create, show and hide them and the
// bookkeeping that keeps every per-set dialog of a set in line with its
// wanted flag.
#pragma once

#include "platform/types.h"

// Synthesises set sim_set into Win.PM_DrawAry (at most 20000 points) as
// SimFISynthesize does, on the scale of the device context's plot (the main
// plot's memory context or none, a child window's context, or a printed page
// for paint_id 3), and draws its labels, sticks and marks on hDc. FALSE when
// x_data_sz exceeds the buffer (status text, nothing computed) or the
// synthesis failed. A caller that reads Win.PM_DrawAry afterwards while other
// threads may synthesise holds SimPlot_lpCritSect across the call and the
// reading.
BOOL SimFIPlot(HDC hDc, short paint_id, short sim_set, short win_view, LONG init_xdsp, LONG x_data_sz,
               BOOL sine_stat, short win_set, short win_type);

// Creators: create the dialog on first use (owner hwnd), refresh and show it,
// or hide it; return the new shown state for the caller's wanted flag. Called
// from another thread they do their window work on the GUI thread.
BOOL SimControlDialog(BOOL show_stat, HWND hwnd);
BOOL SimScalarOffSetDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL SimFuncSineDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL SimChebyPrmDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL SimLineShapeDialog(short sim_set, BOOL show_stat, HWND hwnd);

// The dialog procedures.
INT_PTR SimControlDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SimScalarOffSetProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SimFuncSineProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SimChebyPrmProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SimLineShapeProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Shows or hides every per-set dialog of sim_set to match its wanted flag and
// the set's display switch, refusing (flag cleared, panel box unticked,
// message) a dialog whose data the set lacks or that this build does not
// have. With update_stat the main window is repainted when a dialog went away
// that the plot draws. Runs on the GUI thread; always TRUE.
BOOL SimModelessDialogUpdate(short sim_set, BOOL update_stat);
// Repaints the colour bar of every open dialog of set sim_set + set_ofs and
// the main window; TRUE.
BOOL SimColorUpdate(short sim_set, short set_ofs);
