// The rotor's dialogs: the modal options dialogs (rigid rotor 200, non-rigid
// 201 and 202, combination differences 209) and the per-set modeless
// trackbar dialogs (rotor constants 203-206, band-type percentages 207,
// temperatures 208, first-order quadrupole 8001, V3 barrier 4150).
#pragma once

#include "platform/types.h"

INT_PTR QorCalcProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorPertPrmsProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorPert2PrmsProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorCombDiffProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Creators of the per-set dialogs: create on first show, refresh and show, or
// hide; each returns the resulting shown state, which the caller stores in
// the kind's open flag of the set.
BOOL QorABCDervDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL QorCoriolisDervDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL QorCrossTermDervDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL QorDDistortionDervDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL QorTDMDipoleDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL QorTempDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL Quad1stOrderDialog(short sim_set, BOOL show_stat, HWND hwnd);
BOOL W36DervDialog(short sim_set, BOOL show_stat, HWND hwnd);

INT_PTR QorABCDervProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorCoriolisDervProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorCrossTermDervProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorDDistortionDervProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorTDMDipoleProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR QorTempProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR Quad1stOrderProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR W36DervProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// After a set was loaded: when its V3 dialog exists, prepares the barrier
// anew, refreshes the dialog and recomputes the E-state constants. Runs on
// the GUI thread; a call from another thread waits while the GUI thread runs it.
void W36Refresh(short sim_set);
