// The assignment dialogs of a simulation set: JKK QN (800, 801 with F/M
// labels), where the lines near the cursor or the assigned lines are shown,
// edited, assigned and cleared; the filter (802) on a quantum number or a
// branch; combination differences (744, 745) with their fixes; the
// hyperfine components of the selected line (8002); and the residual of the
// set against its channel (9001). Each set has its own copy of each dialog.
#pragma once

#include "platform/types.h"

// Creators: create the dialog of set sim_set on first use (parent hwnd),
// refresh (WM_INITDIALOG) and show it, or hide it; return the new shown state
// for the caller's wanted flag. The JKK QN and combination-difference dialogs
// are built anew when the set gains or loses F/M labels; the quadrupole QN
// dialog opens with its list at the top; hiding the filter dialog whose
// wanted flag is off switches the set's filters off.
BOOL JkkQNDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL JkkCombDiffDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL JkkFilterDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL Quad1stQNDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL ResidualDialog(short sim_set, BOOL show_stat, HWND hwnd);

// The dialog procedures.
INT_PTR JkkQNDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR JkkCombDiffProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR JkkFilterDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR Quad1stQNProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ResidualDialogProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
