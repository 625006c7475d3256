// The four parts of a status bar, the main window's and every child window's:
// the bar writes in the GUI font, each of the first three parts holds 42 of
// the capitals, digits and brackets its texts are made of, and the last part
// takes the rest of the width.
#pragma once

#include <string>

#include "platform/window.h"

// Width of one status-text character in the bar's font, in pixels: the mean
// advance of a typical status text, never less than the font's average
// character width.
int StatusBarCharWidth(HWND bar);

// Gives the bar the GUI font and its four parts.
void SetStatusBarParts(HWND bar);

// Width in pixels of `text` in the bar's font.
int StatusBarTextWidth(HWND bar, const TCHAR *text);
// The widest text the last part can show when a notice takes the room the
// other three parts can spare (each keeps four characters).
int StatusBarNoticeRoom(HWND bar);
// The main status bar while a notice stands in its last part: the part gets
// room for a text `pixels` wide (at most StatusBarNoticeRoom), the other
// three share the rest, never more than their usual width. 0 gives the bar
// its four parts back.
void SetStatusBarNoticeParts(HWND bar, int pixels);

// The form of a notice that fits `room` pixels of the bar: the whole text
// when it fits; otherwise its start stays whole up to the first name in
// brackets that is no number (the channel number and the file name: "[2]
// [spectrum.bin]", "VIEW FOLDER [DARURAR]") and the rest loses its middle
// behind "\u2026", so that the start and the end of what happened stay.
// A start too long to stand whole in two thirds of the room is shortened
// in its middle with the rest.
std::wstring StatusBarNoticeFit(HWND bar, const std::wstring &text, int room);
