// Message boxes. Every unit reports through MessageBox; what answers depends on
// who installed the handler: the GUI layer shows a real box on the GUI thread
// (or, with no display present, the console form below), console programs
// use the console form, tests answer with a chosen button. This header and
// its default handler need no GUI library.
#pragma once

#include <cstdio>

#include "platform/types.h"

// Buttons.
#define MB_OK 0x0000u
#define MB_OKCANCEL 0x0001u
#define MB_YESNOCANCEL 0x0003u
#define MB_YESNO 0x0004u
#define MB_BUTTONMASK 0x000Fu
// Icons.
#define MB_ICONERROR 0x0010u
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONSTOP MB_ICONERROR
#define MB_ICONQUESTION 0x0020u
#define MB_ICONWARNING 0x0030u
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONINFORMATION 0x0040u
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_ICONMASK 0x00F0u
// Modality.
#define MB_APPLMODAL 0x0000u
#define MB_SYSTEMMODAL 0x1000u
#define MB_TASKMODAL 0x2000u
#define MB_DEFBUTTON1 0x0000u
#define MB_DEFBUTTON2 0x0100u
#define MB_SETFOREGROUND 0x10000u
#define MB_TOPMOST 0x40000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// A handler shows (or answers) one box and returns the button pressed.
typedef int (*MessageBoxHandler)(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type);

// Installs the handler used by MessageBox from any thread; returns the previous one.
// Passing nullptr restores the console handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a box through the installed handler.
int MessageBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type);

// The answer of a box that nobody answers, the one that changes nothing: OK
// for an OK box, NO for yes/no, CANCEL for a box with a Cancel button.
int MessageBoxDefaultAnswer(UINT type);
// The console form of a box, the default handler: writes the box to standard
// error ("caption: " and the text, one line per line of text, blank lines
// left out). An OK box needs no answer and returns IDOK. A box that needs an
// answer asks for it on the terminal when standard input and standard error
// are both terminals; otherwise no one can answer, and the box takes
// MessageBoxDefaultAnswer and says so on standard error.
int ConsoleMessageBox(HWND owner, const TCHAR *text, const TCHAR *caption, UINT type);
// The same on given streams: the answer is read from `answer_from` (null: no
// one can answer; its end of input counts the same), the box written to `out`.
int ConsoleMessageBoxOn(FILE *answer_from, FILE *out, const TCHAR *text, const TCHAR *caption, UINT type);

// The icon and buttons a caption stands for: "Warning" warning/OK, "Error"
// error/OK, "Question" question/Yes-No, "Info" information/OK, "Corrupted Line"
// warning/OK. Other captions: information/OK.
UINT MessageBoxTypeForCaption(const TCHAR *caption);
