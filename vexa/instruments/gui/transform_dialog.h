// The modeless dialog 1270 "TIME/FREQ TRANSFORM PRMS" of channels 0-8: the
// channel's transform switches (time and frequency windows, real/imaginary/
// phase data, Tukey window, unwrapping), its time file, sampling interval,
// padded size, chirp rate and delay, the associated channel, and four
// sliders for the coefficients of the phase polynomial.
#pragma once

#include "platform/types.h"

// Shows (creating it on first show, owned by hwnd) or hides the dialog of
// channel win_set; returns the new shown state, which callers keep in
// Exp.Trans_TrackBar_Stat. A call made while another is under way returns
// show_stat at once. The window is never destroyed.
BOOL ExpTransformPrmDialog(short win_set, BOOL show_stat, HWND hwnd);

// The dialog procedure: it finds its channel by its window among
// Exp.Trans_TrackBar_Hwnd; a window not (yet) there is not handled.
INT_PTR ExpTransformPrmProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
