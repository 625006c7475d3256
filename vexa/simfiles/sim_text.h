// Text helpers of the simulation files: UTF-8 <-> wide conversion of header
// texts and file names, the test of a file by wide name, and the owner window and
// message formatting used for the message boxes of this folder.
#pragma once

#include <cstdio>
#include <string>

#include "platform/msgbox.h"
#include "platform/types.h"
#include "vexa/core/report.h"

// UTF-8 text of a wide text (at most max_chars characters of the source).
std::string SimWideToUtf8(const TCHAR *src, size_t max_chars = 499);
// Wide text of UTF-8 bytes into dst of dst_n characters, always NUL-terminated.
void SimUtf8ToWide(const char *src, TCHAR *dst, size_t dst_n);
// Copies a wide text into dst of dst_n characters, cut and NUL-terminated.
void SimCopyText(TCHAR *dst, size_t dst_n, const TCHAR *src);
// Writes the UTF-8 form of a wide text into the 8-bit field dst of width n,
// cut to n - 1 bytes and zero-filled behind the text.
void SimWideToField(const TCHAR *src, char *dst, size_t n);

// TRUE when the file exists.
BOOL SimFileExists(const TCHAR *name);
// TRUE when name is a bare file name: not empty and without folder parts
// ("/", "\\", ":" or a name of only dots).
BOOL SimBareName(const TCHAR *name);

// A "Question" box with Yes, No and Cancel, its text formatted like
// ShellMessage; returns the button pressed.
int SimAskYesNoCancel(const TCHAR *fmt, ...);

// The "[%s] SIM [%s]" prefix of a set's messages: its label and base name.
const TCHAR *SimLbl(short sim_set);
const TCHAR *SimName(short sim_set);
