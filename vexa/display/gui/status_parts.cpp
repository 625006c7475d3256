#include "vexa/display/gui/status_parts.h"

#include <cwchar>

#include "platform/controls.h"
#include "platform/gdi.h"

int StatusBarCharWidth(HWND bar) {
  // A status text as the view builder writes it: capitals, digits, brackets.
  static const TCHAR sample[] = L"[0] [SPECTRUM.BIN] WRT VXM&VXI&VXO FILES";
  const int n = (int)(sizeof sample / sizeof sample[0]) - 1;
  TEXTMETRIC tm = {};
  SIZE sz = {};
  // Measured in the font the bar writes its texts in.
  HDC dc = GetDC(bar);
  HGDIOBJ font = (HGDIOBJ)SendMessage(bar, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  GetTextMetrics(dc, &tm);
  GetTextExtentPoint32(dc, sample, n, &sz);
  if (old) SelectObject(dc, old);
  ReleaseDC(bar, dc);
  int text = (int)((sz.cx + n - 1) / n);
  return text > tm.tmAveCharWidth ? text : (int)tm.tmAveCharWidth;
}

void SetStatusBarParts(HWND bar) {
  SendMessage(bar, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
  int unit = StatusBarCharWidth(bar);
  int edges[4] = {42 * unit, 84 * unit, 126 * unit, -1};
  SendMessage(bar, SB_SETPARTS, 4, (LPARAM)edges);
}

int StatusBarTextWidth(HWND bar, const TCHAR *text) {
  SIZE sz = {};
  HDC dc = GetDC(bar);
  HGDIOBJ font = (HGDIOBJ)SendMessage(bar, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  GetTextExtentPoint32(dc, text, (int)wcslen(text), &sz);
  if (old) SelectObject(dc, old);
  ReleaseDC(bar, dc);
  return (int)sz.cx;
}

// A part's text stands 3 pixels inside each of its edges.
#define PART_MARGIN 8

int StatusBarNoticeRoom(HWND bar) {
  RECT r = {};
  GetClientRect(bar, &r);
  return (r.right - r.left) - 12 * StatusBarCharWidth(bar) - PART_MARGIN;
}

void SetStatusBarNoticeParts(HWND bar, int pixels) {
  if (pixels <= 0) {
    SetStatusBarParts(bar);
    return;
  }
  const int unit = StatusBarCharWidth(bar);
  RECT r = {};
  GetClientRect(bar, &r);
  const int width = r.right - r.left;
  int rest = width - pixels - PART_MARGIN;
  if (rest < 12 * unit) rest = 12 * unit;
  if (rest > 126 * unit) rest = 126 * unit;
  if (rest > width) rest = width;
  int edges[4] = {rest / 3, 2 * rest / 3, rest, -1};
  SendMessage(bar, SB_SETPARTS, 4, (LPARAM)edges);
}
