// Reporting of the file operations: message boxes owned by the main window,
// status-bar texts and lines for the shared message window (through the
// shell's GUI hooks) and repaint requests. The library knows no window: the
// GUI program installs a receiver for repaints; without a GUI those texts go
// nowhere (console programs, tests), while message boxes always go through
// MessageBox.
#pragma once

#include "platform/msgbox.h"
#include "platform/types.h"

typedef void (*OpsRepaintHandler)(const TCHAR *caller);

// Installs the receiver of repaint requests; returns the previous one.
OpsRepaintHandler OpsSetRepaintHandler(OpsRepaintHandler handler);

// Shows a box with the given caption ("Error", "Warning", "Info", "Question");
// the caption decides icon and buttons. The text is a wide printf format
// (wide strings as %ls). Returns the button pressed (IDYES, IDNO, IDOK ...).
int OpsMessage(const TCHAR *caption, const TCHAR *fmt, ...);
// A "Question" box with Yes, No and Cancel; returns IDYES, IDNO or IDCANCEL.
int OpsAskYesNoCancel(const TCHAR *fmt, ...);
// Sends a formatted text to part `part` (0-3) of the main window's status bar.
void OpsStatus(short part, const TCHAR *fmt, ...);
// Appends a formatted line to the shared message window.
void OpsMsgWindow(const TCHAR *fmt, ...);
// Asks for a repaint of the main window; `caller` only names the caller.
void OpsRepaint(const TCHAR *caller);
