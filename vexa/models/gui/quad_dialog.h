// Dialog 8000 "2ND ORDER QUADRUPOLE OPTIONS DIALOG": the second-order
// constants of the quadrupole record with their fit flags, the set's
// quadrupole assignments, the run of the outside second-order program and
// the reading of its output, the line-shape fit and the centre frequencies.
// Opened modally from the rigid rotor dialog (button "QUAD PRMS").
#pragma once

#include "platform/dialog.h"

INT_PTR Quad2ndOrderProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// TRUE while the second-order program started by RUN is still running.
BOOL QuadProgramRunning(void);
