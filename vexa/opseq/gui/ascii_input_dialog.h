// The modal dialog 103 "ASCII DATA INPUT CONVERSION DIALOG": a text table of
// frequencies and intensities turned into up to three channel files through
// the ASCII import, with the accepted lines, the column choice, scales and
// offsets, the output range and step, and the loading of the results into
// channels 1 to 3.
#pragma once

#include "platform/dialog.h"

INT_PTR ManA2BConvProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
