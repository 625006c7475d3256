// How a dialog larger than the screen shows what it holds, for the tests that
// fit dialogs on a screen (offscreen with a test's screen area, and under a
// real X server). Such a dialog scrolls; a scroll bar takes room from the
// part it shows, so along each side where the screen still has room the
// dialog must grow by the bar and show its whole client: then no bar covers
// a control.
#pragma once

#include "platform/test.h"

#include <algorithm>
#include <string>

// What of dialog `dlg` stays hidden behind a scroll bar although the screen
// has room for it, or empty when nothing does. `outer` is the dialog's
// rectangle with frame and title bar, `screen` the free area of the screen.
// Along a side the dialog fills (the screen is too small for it) scrolling
// is the only way, and nothing is checked.
inline std::string CoveredByScrollBars(HWND dlg, const RECT &outer, const RECT &screen) {
  const bool room_across = outer.right - outer.left < screen.right - screen.left;
  const bool room_down = outer.bottom - outer.top < screen.bottom - screen.top;
  RECT client{0, 0, 0, 0};
  GetClientRect(dlg, &client);
  const RECT shown = TestVisibleClientRect(dlg);
  auto span = [](LONG from, LONG to) { return std::to_string(from) + ".." + std::to_string(to); };
  std::string covered;
  if (room_across && (shown.left > 0 || shown.right < client.right))
    covered += "columns " + span(0, client.right) + " of the client, of which " + span(shown.left, shown.right) +
               " are shown; ";
  if (room_down && (shown.top > 0 || shown.bottom < client.bottom))
    covered += "rows " + span(0, client.bottom) + " of the client, of which " + span(shown.top, shown.bottom) +
               " are shown; ";
  for (HWND c : TestChildWindows(dlg)) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(c, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(dlg, &a);
    ScreenToClient(dlg, &b);
    // The part of the control inside the client (a template may let a
    // control run past the dialog's edge).
    a = POINT{std::max(a.x, 0), std::max(a.y, 0)};
    b = POINT{std::min(b.x, client.right), std::min(b.y, client.bottom)};
    if (a.x >= b.x || a.y >= b.y) continue;
    const std::string id = "control " + std::to_string(GetDlgCtrlID(c));
    if (room_across && (a.x < shown.left || b.x > shown.right))
      covered += id + " at columns " + span(a.x, b.x) + " outside " + span(shown.left, shown.right) + "; ";
    if (room_down && (a.y < shown.top || b.y > shown.bottom))
      covered += id + " at rows " + span(a.y, b.y) + " outside " + span(shown.top, shown.bottom) + "; ";
  }
  return covered;
}

// Dialogs larger than a screen 1280 or 1366 pixels wide and 768 to 1024
// high, with the field and GO button of the owned-window tests: one wider
// than the screen with OK and CANCEL 6 units above its bottom edge (where the
// program's widest dialogs have them), one taller than the screen with its
// buttons 4 units inside its right edge, and one larger both ways.
enum { ID_FIT_WIDE = 4961, ID_FIT_TALL = 4962, ID_FIT_BOTH = 4963 };
inline const DLGITEMDEF kFitWideItems[] = {
    {302, WC_EDIT, L"", ES_LEFT | WS_BORDER | WS_TABSTOP, 4, 4, 60, 12, 0},
    {300, WC_BUTTON, L"GO", BS_PUSHBUTTON | WS_TABSTOP, 70, 4, 40, 14, 0},
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 480, 40, 60, 14, 0},
    {IDCANCEL, WC_BUTTON, L"CANCEL", BS_PUSHBUTTON | WS_TABSTOP, 1036, 40, 60, 14, 0},
};
inline const DLGITEMDEF kFitTallItems[] = {
    {302, WC_EDIT, L"", ES_LEFT | WS_BORDER | WS_TABSTOP, 4, 4, 60, 12, 0},
    {300, WC_BUTTON, L"GO", BS_PUSHBUTTON | WS_TABSTOP, 156, 4, 40, 14, 0},
    {IDOK, WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 136, 440, 60, 14, 0},
    {IDCANCEL, WC_BUTTON, L"CANCEL", BS_PUSHBUTTON | WS_TABSTOP, 136, 880, 60, 14, 0},
};
inline const DLGTEMPLATEDEF kFitDialogs[] = {
    {ID_FIT_WIDE, nullptr, L"WIDE", WS_POPUP | WS_CAPTION, 0, 0, 1100, 60, nullptr, 0, kFitWideItems, 4},
    {ID_FIT_TALL, nullptr, L"TALL", WS_POPUP | WS_CAPTION, 0, 0, 200, 900, nullptr, 0, kFitTallItems, 4},
    {ID_FIT_BOTH, nullptr, L"WIDE AND TALL", WS_POPUP | WS_CAPTION, 0, 0, 1100, 900, nullptr, 0, kFitWideItems, 4},
};
