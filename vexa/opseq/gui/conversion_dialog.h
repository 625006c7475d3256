// The modal dialog 211 "FILE CONVERSION DIALOG": the nine channels with their
// input and output files, the parameters of the file operations, and one
// button per operation, run once for every enabled channel on processing
// set 0; it also starts the operation sequence on the long-conversion thread.
#pragma once

#include "platform/dialog.h"

INT_PTR ManConvProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
