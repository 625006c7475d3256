// Value transfer between dialog controls and record members.
#include "vexa/resources/dialog_fields.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "vexa/core/text.h"

const DLGNUMFMT DlgNumFmtDefault = {L"%.8lf", L"%.10le", 1e-5, 100000.0};

namespace {

DLGFIELDRECORDER g_recorder = nullptr;

// Field texts are short; a longer text is not a number of any field.
constexpr int kFieldChars = 512;

// The field's text, cut at kFieldChars - 1 characters; `whole` tells whether
// it fitted.
void FieldText(HWND dlg, int id, TCHAR *buf, bool *whole) {
  buf[0] = L'\0';
  GetDlgItemText(dlg, id, buf, kFieldChars);
  *whole = wcslen(buf) < (size_t)kFieldChars - 1;
}

bool RestIsBlank(const TCHAR *end) {
  while (*end && iswspace((wint_t)*end)) end++;
  return *end == L'\0';
}

// The exact value a show helper gave a field, kept with the control as its
// window data: the double's bytes, the serial of the control's text once the
// text is set (0 while it is being set), then the characters of the text
// shown (without the terminator).
const TCHAR kKeptName[] = L"DlgFieldValue";
constexpr size_t kKeptHead = sizeof(double) + sizeof(DWORD);
constexpr size_t kKeptBytes = kKeptHead + kFieldChars * sizeof(TCHAR);

void KeepShown(HWND field, double v, DWORD serial, const TCHAR *text) {
  const size_t chars = wcslen(text);
  if (!std::isfinite(v) || chars >= (size_t)kFieldChars - 1) {
    PlatformRemoveWindowData(field, kKeptName);
    return;
  }
  unsigned char blob[kKeptBytes];
  memcpy(blob, &v, sizeof v);
  memcpy(blob + sizeof v, &serial, sizeof serial);
  memcpy(blob + kKeptHead, text, chars * sizeof(TCHAR));
  PlatformSetWindowData(field, kKeptName, blob, kKeptHead + chars * sizeof(TCHAR));
}

void DropKept(HWND dlg, int id) {
  HWND field = GetDlgItem(dlg, id);
  if (field != nullptr) PlatformRemoveWindowData(field, kKeptName);
}

// The kept value of field id while its text is the one shown with it: not
// set again nor edited since (its serial), and `text`, the field's text now,
// equal to it. A field whose text changed loses its kept value.
bool KeptValue(HWND dlg, int id, const TCHAR *text, double *v) {
  HWND field = GetDlgItem(dlg, id);
  if (field == nullptr) return false;
  unsigned char blob[kKeptBytes];
  const size_t n = PlatformGetWindowData(field, kKeptName, blob, sizeof blob);
  if (n < kKeptHead) return false;
  DWORD serial;
  memcpy(&serial, blob + sizeof(double), sizeof serial);
  const size_t chars = (n - kKeptHead) / sizeof(TCHAR);
  if (n > sizeof blob || (serial != 0 && serial != PlatformWindowTextSerial(field)) || wcslen(text) != chars ||
      wmemcmp((const TCHAR *)(blob + kKeptHead), text, chars) != 0) {
    PlatformRemoveWindowData(field, kKeptName);
    return false;
  }
  memcpy(v, blob, sizeof(double));
  return true;
}

// Shows `text` for the value v and keeps v with it. The value is kept first
// (the text alone telling it is still shown), so that a procedure reading the
// field on the EN_CHANGE its new text sends finds it already; then with the
// serial of the text set, so that any later setting or edit of the text, the
// same text again included, drops it.
void ShowNumber(HWND dlg, int id, double v, const TCHAR *text) {
  HWND field = GetDlgItem(dlg, id);
  if (field != nullptr) KeepShown(field, v, 0, text);
  SetDlgItemText(dlg, id, text);
  if (field != nullptr) KeepShown(field, v, PlatformWindowTextSerial(field), text);
}

template <typename T>
BOOL ReadInteger(HWND dlg, int id, T *member, long long lo, long long hi) {
  TCHAR buf[kFieldChars];
  bool whole;
  FieldText(dlg, id, buf, &whole);
  long long v;
  if (!whole || !DlgParseInteger(buf, lo, hi, &v)) return FALSE;
  *member = (T)v;
  return TRUE;
}

} // namespace

void DlgFormatDouble(TCHAR *dst, size_t dst_sz, double v, const DLGNUMFMT &fmt) {
  double a = std::fabs(v);
  bool in_band = a > fmt.lo && a < fmt.hi;
  const TCHAR *f = fmt.fixed && (in_band || !fmt.expo) ? fmt.fixed : fmt.expo;
  if (!f) f = L"%g";
  TStrPrintf(dst, dst_sz, f, v);
}

void DlgSetFieldRecorder(DLGFIELDRECORDER recorder) { g_recorder = recorder; }

void DlgShowDouble(HWND dlg, int id, double v, const DLGNUMFMT &fmt) {
  TCHAR buf[kFieldChars];
  DlgFormatDouble(buf, kFieldChars, v, fmt);
  ShowNumber(dlg, id, v, buf);
  if (g_recorder == nullptr) return;
  if (fmt.fixed)
    g_recorder(dlg, id, fmt.fixed, fmt.expo && std::isfinite(fmt.hi) ? std::nextafter(fmt.hi, 0.0) : std::fabs(v));
  if (fmt.expo) g_recorder(dlg, id, fmt.expo, std::fabs(v));
}

void DlgShowDoubleAs(HWND dlg, int id, const TCHAR *printf_fmt, double v) {
  TCHAR buf[kFieldChars];
  TStrPrintf(buf, kFieldChars, printf_fmt, v);
  ShowNumber(dlg, id, v, buf);
  if (g_recorder != nullptr) g_recorder(dlg, id, printf_fmt, std::fabs(v));
}

void DlgShowLong(HWND dlg, int id, long long v) {
  TCHAR buf[32];
  TStrPrintf(buf, 32, L"%lld", v);
  DropKept(dlg, id);
  SetDlgItemText(dlg, id, buf);
  if (g_recorder != nullptr) g_recorder(dlg, id, L"%lld", std::fabs((double)v));
}

void DlgShowText(HWND dlg, int id, const TCHAR *text) {
  DropKept(dlg, id);
  SetDlgItemText(dlg, id, text ? text : L"");
}

BOOL DlgParseDouble(const TCHAR *text, double *value) {
  if (!text) return FALSE;
  TCHAR *end = nullptr;
  double v = wcstod(text, &end);
  if (end == text || !RestIsBlank(end) || !std::isfinite(v)) return FALSE;
  *value = v;
  return TRUE;
}

BOOL DlgParseInteger(const TCHAR *text, long long lo, long long hi, long long *value) {
  if (!text) return FALSE;
  TCHAR *end = nullptr;
  errno = 0;
  long long v = wcstoll(text, &end, 10);
  if (end == text || errno == ERANGE || !RestIsBlank(end) || v < lo || v > hi) return FALSE;
  *value = v;
  return TRUE;
}

BOOL DlgReadDouble(HWND dlg, int id, double *member) {
  TCHAR buf[kFieldChars];
  bool whole;
  FieldText(dlg, id, buf, &whole);
  double v;
  if (!whole || !(KeptValue(dlg, id, buf, &v) || DlgParseDouble(buf, &v))) return FALSE;
  *member = v;
  return TRUE;
}

BOOL DlgReadFloat(HWND dlg, int id, float *member) {
  double v = *member;
  if (!DlgReadDouble(dlg, id, &v) || std::fabs(v) > 3.4028234663852886e38) return FALSE;
  *member = (float)v;
  return TRUE;
}

BOOL DlgFieldUnedited(HWND dlg, int id) {
  TCHAR buf[kFieldChars];
  bool whole;
  FieldText(dlg, id, buf, &whole);
  double v;
  return whole && KeptValue(dlg, id, buf, &v) ? TRUE : FALSE;
}

BOOL DlgReadDifference(HWND dlg, int id, double *member, double base_before, double base_now) {
  if (DlgFieldUnedited(dlg, id)) {
    if (base_now != base_before) *member += base_now - base_before;
    return TRUE;
  }
  double v;
  if (!DlgReadDouble(dlg, id, &v)) return FALSE;
  *member = v + base_now;
  return TRUE;
}

BOOL DlgReadLong(HWND dlg, int id, LONG *member) { return ReadInteger(dlg, id, member, INT32_MIN, INT32_MAX); }
BOOL DlgReadULong(HWND dlg, int id, ULONG *member) { return ReadInteger(dlg, id, member, 0, UINT32_MAX); }
BOOL DlgReadShort(HWND dlg, int id, short *member) { return ReadInteger(dlg, id, member, SHRT_MIN, SHRT_MAX); }
BOOL DlgReadInt(HWND dlg, int id, int *member) { return ReadInteger(dlg, id, member, INT_MIN, INT_MAX); }

BOOL DlgReadText(HWND dlg, int id, TCHAR *member, size_t member_sz, const TCHAR *what) {
  // One character more than the member holds: a text that fills the buffer
  // does not fit, and TStrCopyMsg refuses it with its Warning.
  std::vector<TCHAR> buf(member_sz + 1, L'\0');
  GetDlgItemText(dlg, id, buf.data(), (int)buf.size());
  return TStrCopyMsg(member, member_sz, buf.data(), what);
}

BOOL DlgReadWord(HWND dlg, int id, TCHAR *member, size_t member_sz, const TCHAR *what, BOOL *empty) {
  int len = GetWindowTextLength(GetDlgItem(dlg, id));
  std::vector<TCHAR> buf((size_t)(len > 0 ? len : 0) + 2, L'\0');
  GetDlgItemText(dlg, id, buf.data(), (int)buf.size());
  const TCHAR *p = buf.data();
  while (*p != 0 && iswspace(*p)) p++;
  size_t n = 0;
  while (p[n] != 0 && !iswspace(p[n])) n++;
  if (empty != nullptr) *empty = n == 0;
  if (n == 0) return FALSE;
  std::wstring word(p, n);
  return TStrCopyMsg(member, member_sz, word.c_str(), what);
}

BOOL DlgTakeModified(HWND dlg, int id) {
  if (!SendDlgItemMessage(dlg, id, EM_GETMODIFY, 0, 0)) return FALSE;
  SendDlgItemMessage(dlg, id, EM_SETMODIFY, FALSE, 0);
  return TRUE;
}

void DlgClearModified(HWND dlg, int id) { SendDlgItemMessage(dlg, id, EM_SETMODIFY, FALSE, 0); }

void DlgShowCheck(HWND dlg, int id, BOOL on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

BOOL DlgReadCheck(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED ? TRUE : FALSE; }

void DlgSpinnerFill(HWND dlg, int id, const TCHAR *tlist, size_t width, int count, int value) {
  SendDlgItemMessage(dlg, id, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; i++) {
    const TCHAR *word = tlist + (size_t)i * width;
    if (wcscmp(word, L"EOL") == 0) break;
    SendDlgItemMessage(dlg, id, LB_ADDSTRING, 0, (LPARAM)word);
  }
  DlgSpinnerShow(dlg, id, value);
}

void DlgSpinnerShow(HWND dlg, int id, int value) {
  int n = (int)SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0);
  if (n <= 0) return;
  if (value < 0) value = 0;
  if (value >= n) value = n - 1;
  SendDlgItemMessage(dlg, id, LB_SETCURSEL, (WPARAM)value, 0);
  SendDlgItemMessage(dlg, id, LB_SETTOPINDEX, (WPARAM)value, 0);
}

int DlgSpinnerValue(HWND dlg, int id) {
  int n = (int)SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0);
  if (n <= 0) return 0;
  int top = (int)SendDlgItemMessage(dlg, id, LB_GETTOPINDEX, 0, 0);
  return top < 0 ? 0 : (top >= n ? n - 1 : top);
}
