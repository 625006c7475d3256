// The child plot windows: ten window sets (0-9) of three kinds (0 TIME,
// 1 FREQ, 2 DATA), in which other units show what they compute beside the
// main plot. A unit fills the child-plot members of Cnl (or its own display
// flags) and calls ChildWindowOpenClose; the window paints itself through
// PaintChildWindow, loads its data with ChildDataRead and turns its toolbar,
// keys and mouse into changes of its view, with feedback in its four-part
// status bar.
#pragma once

#include "platform/types.h"

// Control ids of a child window's toolbar and status bar, and the status
// refresh command sent after every opening.
#define CHILD_TOOLBAR_ID 50
#define CHILD_STATUSBAR_ID 101
#define CHILD_CMD_STATUS 70
// The toolbar's command ids (also the main toolbar's where they are shared).
#define CHILD_CMD_SCALE_UP 71
#define CHILD_CMD_SCALE_DOWN 72
#define CHILD_CMD_ZOOM_IN 73
#define CHILD_CMD_ZOOM_OUT 74
#define CHILD_CMD_SHIFT_RIGHT 75
#define CHILD_CMD_SHIFT_LEFT 76
#define CHILD_CMD_MARK_LOW 82
#define CHILD_CMD_MARK_HIGH 83
#define CHILD_CMD_TOGGLE 84
#define CHILD_CMD_FIX_OFFSET 85

// The window set of the window being created (-1 outside a creation): the
// window procedure binds its handle to that set at its first message.
extern short Win_Set;

// Opens (open_stat TRUE) or closes child window win_type (0 TIME, 1 FREQ,
// 2 DATA) of window set win_set (0-9); the one entry point of every unit.
// Opening creates the window when it is not open (a failure says "CHILD
// WINDOW [set] NOT CREATED" and returns FALSE), then repaints it and sends it
// the status refresh (command 70); TRUE, or FALSE when the paint closed the
// window because its data could not be loaded. Closing destroys an open window;
// FALSE whether or not one was open. Callers store the result in
// Win.Child_Stat[win_set][win_type].
BOOL ChildWindowOpenClose(BOOL open_stat, short win_set, short win_type);
// Registers the kind's class and creates the window at the remembered
// rectangle (Win.Child_XPos, _YPos, _Width, _Height), owned by the main
// window; FALSE (after an Error box) when it cannot be created.
BOOL InitChildInstance(short win_set, short win_type);
// The toolbar (id 50, ten buttons of strip 301) and the four-part status bar
// (id 101, into Win.ChildStatusBar_Hwnd) of a child window under creation;
// returns the toolbar (null when it cannot be made).
HWND CreateChildToolBarStatusBar(HWND hwndDlg, short win_set, short win_type);

// Window procedures of the TIME, FREQ and DATA windows.
LRESULT ChildWndProc0(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam);
LRESULT ChildWndProc1(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam);
LRESULT ChildWndProc2(HWND hwndDlg, UINT Message, WPARAM wParam, LPARAM lParam);

// Paints child window [win_set][win_type] (toolbar_hwnd its toolbar) through
// an off-screen bitmap: frame, the window's data or special display, marks,
// transform interval, cursor cross. A window whose data cannot be loaded is
// closed. Always TRUE.
BOOL PaintChildWindow(HWND hwnd, HWND toolbar_hwnd, short win_set, short win_type);
// Loads the data of an ASCII or binary display of window [win_set][win_type]
// into the Cnl draw arrays when its update flag is set, under
// Win.ChildRead_lpCritSect. TRUE when there was nothing to load or the load
// succeeded; FALSE when it failed or was cancelled.
BOOL ChildDataRead(short win_set, short win_type);
// The window's cursor cross into its memory bitmap during a paint; nothing
// outside a paint.
void ChildCursorCross(LONG xl_pos, LONG yl_pos, short win_set, short win_type);

// Writes a formatted text into part `part` of the status bar of child window
// [win_set][win_type] while the window exists.
void ChildStatus(short win_set, short win_type, short part, const TCHAR *fmt, ...);
