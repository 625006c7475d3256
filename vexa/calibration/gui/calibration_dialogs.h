// Procedures of the calibration dialogs, opened modally from the menu:
// 110 "AOM CALIBRATION DIALOG" ("&AOM Calibration", command 104) and 112
// "CALIBRATION, NORMALIZATION & LINEARIZATION DIALOG" ("&Cal/Norm/Linear",
// command 106, and "CNL DIAG" of the file conversion dialog). Both work on
// processing set 0 and child window [0][0]; TRUE only when they close.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

INT_PTR ManAOMCalProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ManCalNrmLinProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
