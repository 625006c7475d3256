// The one way every unit reports to the user: a formatted message box owned by
// the main window, whose caption ("Warning", "Error", "Question", "Info",
// "Corrupted Line") decides icon and buttons, and a formatted status-bar text.
// Needs no GUI library: vexa shows the box, console programs print it, tests
// answer it through the message-box handler.
#pragma once

#include "platform/types.h"

// Formats the wide printf text and shows it system-modal; returns the button.
int ShellMessage(const TCHAR *caption, const TCHAR *fmt, ...);

// As ShellMessage, application-modal (allocation failures of the file readers).
int ShellMessageAppl(const TCHAR *caption, const TCHAR *fmt, ...);

// Formats the wide printf text into part `part` of the main window's status bar.
void ShellStatus(short part, const TCHAR *fmt, ...);
