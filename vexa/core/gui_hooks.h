// The few things Qt-free services ask of the GUI when one runs: a text in the
// main status bar or in a child plot window's status bar, showing or hiding
// the message window and pressing its OK button, and an immediate repaint of
// a window. The GUI part installs the hooks at start-up; in the console
// programs they stay empty and the calls do nothing.
#pragma once

#include "platform/types.h"

struct SHELLGUIHOOKS {
  void (*StatusText)(int part, const TCHAR *text);
  BOOL (*MsgWindowShow)(BOOL show_stat);
  void (*MsgWindowOk)();
  void (*WindowUpdate)(const TCHAR *fun_txt, HWND hwnd, BOOL bg_stat);
  void (*ChildStatusText)(short win_set, short win_type, int part, const TCHAR *text);
  void (*StatusNotice)(const TCHAR *text);
  void (*NoticeBox)(const TCHAR *text);
};

extern SHELLGUIHOOKS ShellGui;

// Writes text into part `part` of the main status bar, when there is one.
void ShellStatusText(int part, const TCHAR *text);
// A notice in the main status bar that the user must be able to read (a
// channel that changed, views rebuilt, a residual withheld, a channel taken
// off the display): it stays, whole, until the user acts (a key, a button, a
// command of the main window); the plain texts written to its part meanwhile
// wait behind it. Without a GUI that keeps it, it is a plain text of part 3.
void ShellStatusNotice(const TCHAR *text);
// A Warning box that the GUI shows once the message under way is handled
// (never inside a paint); without a GUI that defers it, the box at once.
void ShellNoticeBox(const TCHAR *text);
// Writes text into part `part` of the status bar of child plot window
// [win_set][win_type], when that window is open.
void ShellChildStatusText(short win_set, short win_type, int part, const TCHAR *text);
// Appends Dsp.MsgPostKill_DspStr to the message window (TRUE) or hides it
// (FALSE); returns the new shown state, FALSE without a GUI.
BOOL ShellMsgWindowShow(BOOL show_stat);
// Presses OK of the message window, which keeps it open and shows the debug text.
void ShellMsgWindowOk();
// Repaints hwnd at once when a GUI runs (the paint runs on the GUI thread
// even when a worker calls); fun_txt names the calling place.
void ShellWindowUpdate(const TCHAR *fun_txt, HWND hwnd, BOOL bg_stat);
