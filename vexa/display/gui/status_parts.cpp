#include "vexa/display/gui/status_parts.h"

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

void SetStatusBarNoticeParts(HWND bar, int chars) {
  if (chars <= 0) {
    SetStatusBarParts(bar);
    return;
  }
  const int unit = StatusBarCharWidth(bar);
  RECT r = {};
  GetClientRect(bar, &r);
  const int width = r.right - r.left;
  // The notice's characters and the part's margins; the other parts keep
  // at least four characters each, and never more than their usual 42.
  const int want = (chars + 2) * unit;
  int rest = width - want;
  if (rest < 12 * unit) rest = 12 * unit;
  if (rest > 126 * unit) rest = 126 * unit;
  if (rest > width) rest = width;
  int edges[4] = {rest / 3, 2 * rest / 3, rest, -1};
  SendMessage(bar, SB_SETPARTS, 4, (LPARAM)edges);
}
