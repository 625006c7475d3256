// Reporting of the file operations: message boxes owned by the main window,
// status-bar texts and lines for the shared message window (through the
// shell's GUI hooks) and repaint requests. The library knows no window: the
// GUI program installs a receiver for repaints; without a GUI those texts go
// nowhere (console programs, tests), while message boxes always go through
// MessageBox.
#pragma once

#include "platform/msgbox.h"
#include "platform/types.h"
#include "vexa/core/report.h"

typedef void (*OpsRepaintHandler)(const TCHAR *caller);

// Installs the receiver of repaint requests; returns the previous one.
OpsRepaintHandler OpsSetRepaintHandler(OpsRepaintHandler handler);

// A "Question" box with Yes, No and Cancel; returns IDYES, IDNO or IDCANCEL.
int OpsAskYesNoCancel(const TCHAR *fmt, ...);
// Appends a formatted line to the shared message window.
void OpsMsgWindow(const TCHAR *fmt, ...);
// Asks for a repaint of the main window; `caller` only names the caller.
void OpsRepaint(const TCHAR *caller);
