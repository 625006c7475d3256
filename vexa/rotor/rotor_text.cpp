// Text helpers of the rotor parameter files: UTF-8 conversion, bounded copies
// into fixed members, tokens and locale-independent numbers.
#include "vexa/rotor/rotor_text.h"

#include "vexa/core/line_print.h"
#include "platform/file.h"

#include <cmath>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <locale.h>

#include "platform/msgbox.h"
#include "vexa/records/win.h"

// A null pointer gives an empty string instead of reaching PlatformToUtf8.
std::string RotorUtf8(const wchar_t *text) {
  return text ? PlatformToUtf8(text) : std::string();
}

std::wstring RotorWide(const std::string &s) {
  return PlatformFromUtf8(s);
}

// The text is converted first, so the check counts wide characters plus the terminating zero. For
// example, n = 4 takes "abc" (3 + 1) but refuses "abcd", and dst is not touched then.
BOOL RotorSetText(wchar_t *dst, size_t n, const std::string &text) {
  std::wstring w = RotorWide(text);
  if (w.size() + 1 > n) return FALSE;
  wmemcpy(dst, w.c_str(), w.size() + 1);
  return TRUE;
}

// The check counts UTF-8 bytes, not characters, so a text with multi-byte characters needs more
// room than its letters suggest.
BOOL RotorSetText(char *dst, size_t n, const std::string &text) {
  if (text.size() + 1 > n) return FALSE;
  memcpy(dst, text.c_str(), text.size() + 1);
  return TRUE;
}

// Characters past `max` are still read but dropped, so the next call starts at the next line.
// `any` separates an empty line ("\n" gives true and "") from the end of file. A last line without
// "\n" still returns true.
bool QorReadLine(FILE *fp, std::string &line, size_t max) {
  line.clear();
  int c;
  bool any = false;
  while ((c = fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < max) line += (char)c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// The six C white-space characters are tested one by one rather than through isspace, so the
// process locale cannot change the split. An empty or all-blank line gives no tokens.
std::vector<std::string> RotorTokens(const std::string &line) {
  std::vector<std::string> out;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r' ||
                     line[i] == '\v' || line[i] == '\f'))
      ++i;
    size_t b = i;
    while (i < n && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r' ||
                      line[i] == '\v' || line[i] == '\f'))
      ++i;
    // A run of blanks at the end leaves i == b, so no empty token is added.
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

// Whether the whole token is written as a decimal number (see rotor_text.h);
// *nonzero tells whether a digit of its mantissa is not 0.
static bool DecimalShape(const std::string &tok, bool *nonzero) {
  const char *p = tok.c_str(), *e = p + tok.size();
  if (p < e && (*p == '+' || *p == '-')) ++p;
  *nonzero = false;
  size_t digits = 0;
  auto run = [&] {
    for (; p < e && *p >= '0' && *p <= '9'; ++p, ++digits)
      if (*p != '0') *nonzero = true;
  };
  // Digits are counted over the integer and fraction parts together, so ".5" and "5." pass but "."
  // and "-" do not.
  run();
  if (p < e && *p == '.') {
    ++p;
    run();
  }
  if (digits == 0) return false;
  if (p < e && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    const char *exp = p;
    while (p < e && *p >= '0' && *p <= '9') ++p;
    // An exponent mark needs at least one digit, so "1e" and "1e+" are refused.
    if (p == exp) return false;
  }
  // Anything left over, such as a letter, a comma, a second point or "0x5" stopping at 'x', makes
  // the token no number.
  return p == e;
}

RotorNumberFault RotorNumberReal(const std::string &tok, double *val) {
  const char *b = tok.c_str(), *e = b + tok.size();
  bool nonzero;
  if (!DecimalShape(tok, &nonzero)) {
    // NaN and infinity, in any of their spellings, are numbers but no finite ones.
    const char *p = b + (b < e && (*b == '+' || *b == '-'));
    double v = 0.0;
    auto res = std::from_chars(p, e, v);
    bool special = p < e && res.ec == std::errc() && res.ptr == e && !std::isfinite(v);
    return special ? ROTOR_NUMBER_NOT_FINITE : ROTOR_NUMBER_NONE;
  }
  // DecimalShape passed, so the token is not empty. The '-' is left for from_chars.
  if (*b == '+') ++b;
  double v = 0.0;
  auto res = std::from_chars(b, e, v);
  // from_chars reports out of range for both overflow and underflow without telling them apart.
  // strtod returns HUGE_VAL only on overflow, so "1e400" becomes TOO_LARGE and "1e-400" TOO_SMALL.
  // If newlocale fails, the answer is TOO_LARGE.
  if (res.ec == std::errc::result_out_of_range) {
    // Below the smallest or beyond the largest double: what strtod of the C
    // locale makes of it tells which.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    double w = c != (locale_t)0 ? strtod_l(b, nullptr, c) : HUGE_VAL;
    if (c != (locale_t)0) freelocale(c);
    return std::isinf(w) ? ROTOR_NUMBER_TOO_LARGE : ROTOR_NUMBER_TOO_SMALL;
  }
  if (res.ec != std::errc() || res.ptr != e) return ROTOR_NUMBER_NONE;
  // A result of 0 from a mantissa with a non-zero digit is underflow. "0.000e-400" has only zero
  // digits and is read as 0.
  if (v == 0.0 && nonzero) return ROTOR_NUMBER_TOO_SMALL;
  if (!std::isfinite(v)) return ROTOR_NUMBER_TOO_LARGE;
  *val = v;
  return ROTOR_NUMBER_OK;
}

RotorNumberFault RotorNumberWhole(const std::string &tok, long long *val) {
  const char *b = tok.c_str(), *e = b + tok.size();
  // One sign at most: a "-" stays for from_chars, a "+" is passed over.
  const char *first = b + (b < e && (*b == '+' || *b == '-'));
  // A digit must follow the single sign, so "+-1", "-+1", "+" and "" are refused before
  // from_chars. "1e3" stops at 'e' with no error and goes on to the real check below.
  bool digits = first < e && *first >= '0' && *first <= '9';
  if (*b == '+') ++b;
  long long v = 0;
  auto res = digits ? std::from_chars(b, e, v) : std::from_chars_result{b, std::errc::invalid_argument};
  if (res.ec == std::errc() && res.ptr == e) {
    *val = v;
    return ROTOR_NUMBER_OK;
  }
  // The token is all digits but outside 64 bits, e.g. "99999999999999999999".
  if (res.ec == std::errc::result_out_of_range && res.ptr == e) return ROTOR_NUMBER_TOO_LARGE;
  // Not a whole number: a real one ("1.5", "1e3") or no number at all.
  double d;
  RotorNumberFault real = RotorNumberReal(tok, &d);
  // For example, "1.5" and "1e3" give NOT_WHOLE, "abc" gives NONE, and "1e-400" keeps TOO_SMALL.
  return real == ROTOR_NUMBER_OK ? ROTOR_NUMBER_NOT_WHOLE : real;
}

const char *RotorNumberFaultText(RotorNumberFault fault) {
  switch (fault) {
    case ROTOR_NUMBER_OK: return "IS A NUMBER";
    case ROTOR_NUMBER_NONE: return "IS NOT A NUMBER IN DECIMAL NOTATION";
    case ROTOR_NUMBER_NOT_FINITE: return "IS NOT FINITE";
    case ROTOR_NUMBER_TOO_LARGE: return "IS TOO LARGE FOR ITS TYPE";
    case ROTOR_NUMBER_TOO_SMALL: return "IS NOT 0 BUT BELOW THE SMALLEST DOUBLE (IT WOULD BE READ AS 0)";
    case ROTOR_NUMBER_NOT_WHOLE: return "IS NOT A WHOLE NUMBER";
  }
  // This is reached only by a value outside the enumeration.
  return "IS NOT A NUMBER";
}

// The readers assign *val only on ROTOR_NUMBER_OK, so a refused token leaves it unchanged.
BOOL RotorParseDouble(const std::string &tok, double *val) {
  return RotorNumberReal(tok, val) == ROTOR_NUMBER_OK ? TRUE : FALSE;
}

BOOL RotorParseLong(const std::string &tok, long long *val) {
  return RotorNumberWhole(tok, val) == ROTOR_NUMBER_OK ? TRUE : FALSE;
}

// The C numeric locale is set for this thread only through uselocale and restored before
// returning, so "%lf" writes '.' while other threads keep their locale.
std::string RotorFormat(const char *fmt, ...) {
  locale_t c = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
  locale_t old = uselocale(c);
  va_list ap;
  va_start(ap, fmt);
  std::string out;
  VLinePrintf(&out, fmt, ap);
  va_end(ap);
  uselocale(old);
  freelocale(c);
  return out;
}

int RotorMessage(const char *caption, const std::string &text_utf8) {
  std::wstring cap = RotorWide(caption);
  std::wstring txt = RotorWide(text_utf8);
  // The box type comes from the caption through MessageBoxTypeForCaption. MB_SYSTEMMODAL keeps the
  // box above other windows until it is answered.
  return MessageBox(Win.Parent_Hwnd, txt.c_str(), cap.c_str(), MessageBoxTypeForCaption(cap.c_str()) | MB_SYSTEMMODAL);
}

int RotorAsk3(const std::string &text_utf8) {
  std::wstring txt = RotorWide(text_utf8);
  // The return value is MessageBox's answer, one of IDYES, IDNO or IDCANCEL.
  return MessageBox(Win.Parent_Hwnd, txt.c_str(), L"Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL);
}
