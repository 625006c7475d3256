// The modal dialog 210 "FTMW CONVERSION DIALOG": one FTMW spectrometer file,
// or an oscilloscope trace (".TRC"), converted into channel 1 of the working
// set or into a text table.
#pragma once

#include "platform/types.h"

// Dialog procedure; OK and CANCEL end the dialog with their id.
INT_PTR FTMWProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
