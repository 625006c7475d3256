// The parts of the status bars and the measures of their texts: the width
// of a status character, the notice part and the form of a notice that fits it.
#include "vexa/display/gui/status_parts.h"

#include <cwchar>
#include <string>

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

namespace {

// The text with only its first characters and its last ones, as many as
// fit `room` pixels together with the ellipsis between them (the start gets
// the odd one), a word cut at either side given up whole where it is short;
// just the ellipsis when nothing more fits.
std::wstring ElideMiddle(HWND bar, const std::wstring &text, int room) {
  if (StatusBarTextWidth(bar, text.c_str()) <= room) return text;
  static const std::wstring dots = L"\u2026";
  auto form = [&](size_t n) { return text.substr(0, (n + 1) / 2) + dots + text.substr(text.size() - n / 2); };
  size_t lo = 0, hi = text.size() - 1;  // the most characters kept that fit lie in [lo, hi]
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (StatusBarTextWidth(bar, form(mid).c_str()) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  // Whole words on both sides of the cut, when that costs a few characters.
  const size_t kWordMost = 12;
  size_t head = (lo + 1) / 2, tail = text.size() - lo / 2;
  if (head > 0 && head < text.size() && text[head - 1] != L' ' && text[head] != L' ') {
    const size_t blank = text.rfind(L' ', head - 1);
    if (blank != std::wstring::npos && head - blank <= kWordMost) head = blank + 1;
  }
  if (tail > 0 && tail < text.size() && text[tail - 1] != L' ' && text[tail] != L' ') {
    const size_t blank = text.find(L' ', tail);
    if (blank != std::wstring::npos && blank - tail <= kWordMost) tail = blank;
  }
  if (head >= tail) return form(lo);
  return text.substr(0, head) + dots + text.substr(tail);
}

// Characters of the notice's start that stay whole: through the first name
// in brackets that is no number, and the blank after it; 0 when there is none.
size_t NoticeHead(const std::wstring &text) {
  size_t at = 0;
  while ((at = text.find(L'[', at)) != std::wstring::npos) {
    const size_t end = text.find(L']', at);
    if (end == std::wstring::npos) return 0;
    const std::wstring inside = text.substr(at + 1, end - at - 1);
    if (inside.empty() || inside.find_first_not_of(L"0123456789") != std::wstring::npos)
      return end + 1 < text.size() && text[end + 1] == L' ' ? end + 2 : end + 1;
    at = end + 1;
  }
  return 0;
}

}  // namespace

std::wstring StatusBarNoticeFit(HWND bar, const std::wstring &text, int room) {
  if (room <= 0 || StatusBarTextWidth(bar, text.c_str()) <= room) return text;
  const size_t head = NoticeHead(text);
  const int head_width = head > 0 ? StatusBarTextWidth(bar, text.substr(0, head).c_str()) : 0;
  if (head == 0 || head >= text.size() || 3 * head_width > 2 * room) return ElideMiddle(bar, text, room);
  return text.substr(0, head) + ElideMiddle(bar, text.substr(head), room - head_width);
}
