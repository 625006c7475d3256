// The message window "INFO" (dialog 300, modeless) into which any unit or
// thread appends lines, the error window (a second instance of it), the list
// printer that shows numbers page by page in message boxes, and the input
// dialog "INPUT" (302, modal) that asks for one word. Their texts travel
// through members of Dsp.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

// Most lines the message and error windows show before they start anew.
#define MSG_WINDOW_MAX_LINES 50

// TRUE: appends Dsp.MsgPostKill_DspStr to the message window and shows it on
// top; FALSE: hides it unless the user keeps it open. hwnd owns the window
// when it is first created. Returns show_stat, or FALSE when the window
// cannot be created. The text starts anew after 50 lines (after a pause of
// one second on the calling thread) and when a line would not fit.
BOOL DspMsgPostKillDialog(BOOL show_stat, HWND hwnd);
INT_PTR DspMsgPostKillProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
// The same for the error window and the ErrPostKill members (no pause).
BOOL DspErrPostKillDialog(BOOL show_stat, HWND hwnd);
INT_PTR DspErrPostKillProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Shows ary_sz entries of prt_fary and/or prt_dary (divided by scalar) in pages
// of page_sz entries laid out in col_sz columns, one information box a page.
// Nothing when prt_stat is FALSE or both arrays are null. Always TRUE.
BOOL DspListPostKill(BOOL prt_stat, const TCHAR *header_str, LONG col_sz, LONG page_sz, LONG ary_sz,
                     const float *prt_fary, const double *prt_dary, BOOL e_stat, double scalar);

// Runs the input dialog with the prompt Dsp.EditPostKill_DspStr and the
// default Dsp.EditPostKill_InputStr; the first word typed replaces the default.
// Repaints the main window afterwards. TRUE when closed with OK.
BOOL DspEditPostKillDialog(void);
INT_PTR DspEditPostKillProc(HWND hwndDlg, UINT message, WPARAM wParam, LPARAM lParam);
