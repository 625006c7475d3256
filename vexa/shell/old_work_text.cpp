// Words, numbers and lines of the older working files, and the naming and
// replace question of their conversion.
#include "vexa/shell/old_work_text.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/input_files.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/numerics/checked_input.h"

// Only on success are text_ and pos_ replaced and the fault cleared. On failure the earlier text
// and position stay.
BOOL OldWorkText::Load(const TCHAR *name) {
  // Only a regular file, opened without waiting: a FIFO would hold the read
  // and a device such as /dev/zero never end. It is read whole, as long as
  // it was at its open, and refused when it changed while it was read.
  CheckedInput in;
  if (!in.Open(name)) {
    load_fault_ = in.OpenFault();
    return FALSE;
  }
  std::string bytes;
  // Any failure of ReadAll is reported with the system's out-of-memory message.
  if (!in.ReadAll(&bytes)) {
    load_fault_ = L"IS PRESENT BUT CANNOT BE READ: " + PlatformFromUtf8(std::strerror(ENOMEM));
    return FALSE;
  }
  // A fault reported after a complete read refuses the text as well, even though the bytes
  // arrived.
  const std::wstring cause = in.Fault();
  if (!cause.empty()) {
    load_fault_ = cause;
    return FALSE;
  }
  load_fault_.clear();
  text_ = PlatformFromUtf8(bytes);
  pos_ = 0;
  return TRUE;
}

void OldWorkText::SkipBlanks() {
  while (pos_ < text_.size() && std::iswspace(text_[pos_])) pos_++;
}

BOOL OldWorkText::Word(std::wstring *word) {
  SkipBlanks();
  size_t start = pos_;
  while (pos_ < text_.size() && !std::iswspace(text_[pos_])) pos_++;
  word->assign(text_, start, pos_ - start);
  return pos_ > start;
}

BOOL OldWorkText::Long(long *value) {
  std::wstring w;
  if (!Word(&w)) return FALSE;
  TCHAR *end = nullptr;
  // Only the leading number must scan, so "12abc" gives 12. The word is consumed either way.
  long v = std::wcstol(w.c_str(), &end, 10);
  if (end == w.c_str()) return FALSE;
  *value = v;
  return TRUE;
}

BOOL OldWorkText::Real(double *value) {
  std::wstring w;
  if (!Word(&w)) return FALSE;
  TCHAR *end = nullptr;
  double v = std::wcstod(w.c_str(), &end);
  if (end == w.c_str()) return FALSE;
  *value = v;
  return TRUE;
}

BOOL OldWorkText::Real(float *value) {
  double v = 0.0;
  if (!Real(&v)) return FALSE;
  *value = (float)v;
  return TRUE;
}

// TStrCopyMsg runs only when a word was read.
BOOL OldWorkText::Text(TCHAR *member, size_t size, const TCHAR *what) {
  std::wstring w;
  return Word(&w) && TStrCopyMsg(member, size, w.c_str(), what);
}

void OldWorkText::DropLine() {
  while (pos_ < text_.size() && text_[pos_] != L'\n') pos_++;
  if (pos_ < text_.size()) pos_++;
}

// FALSE only at the end of the text. An empty line gives TRUE with an empty string.
BOOL OldWorkText::Line(std::wstring *line, size_t max) {
  if (pos_ >= text_.size()) return FALSE;
  size_t start = pos_;
  DropLine();
  size_t end = pos_;
  // Stripping "\n" and then "\r" handles both LF and CRLF ends.
  if (end > start && text_[end - 1] == L'\n') end--;
  if (end > start && text_[end - 1] == L'\r') end--;
  // With "ab\r\ncd" and max 1, the line is "a" and the position is left at "c".
  line->assign(text_, start, end - start < max ? end - start : max);
  return TRUE;
}

// On failure the position is left at the end of the text.
BOOL OldWorkText::PastEquals() {
  while (pos_ < text_.size() && text_[pos_] != L'=') pos_++;
  if (pos_ >= text_.size()) return FALSE;
  pos_++;
  return TRUE;
}

BOOL OldWorkNumber(const std::wstring &word, double *value) {
  if (word.empty()) return FALSE;
  TCHAR *end = nullptr;
  errno = 0;
  double v = std::wcstod(word.c_str(), &end);
  // The whole word must scan, since end must reach the terminator. isfinite rejects "nan", "inf"
  // and overflow, where wcstod returns HUGE_VAL.
  if (end == word.c_str() || *end != 0 || !std::isfinite(v)) return FALSE;
  *value = v;
  return TRUE;
}

BOOL OldWorkWhole(const std::wstring &word, long long lo, long long hi, long long *value) {
  if (word.empty()) return FALSE;
  TCHAR *end = nullptr;
  // errno is reset so that only an ERANGE from this conversion rejects the word. wcstoll clamps an
  // overflowing value, so its result alone cannot show the overflow.
  errno = 0;
  long long v = std::wcstoll(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != 0 || errno == ERANGE || v < lo || v > hi) return FALSE;
  *value = v;
  return TRUE;
}

BOOL OldWorkFields::Fail(const std::wstring &text) {
  // Always FALSE, so callers can return its result directly.
  if (fault_.empty()) fault_ = text;
  return FALSE;
}

BOOL OldWorkFields::Next(std::wstring *word, const TCHAR *field) {
  // After a fault nothing more is consumed from the text.
  if (!Ok()) return FALSE;
  if (t_.Word(word)) return TRUE;
  return Fail(std::wstring(field) + L" IS MISSING: THE FILE ENDS BEFORE IT");
}

// A word as the messages quote it: at most 40 characters.
static std::wstring Quoted(const std::wstring &word) {
  // A 45-character word is shown as its first 40 characters plus "...", in brackets.
  return L"[" + (word.size() > 40 ? word.substr(0, 40) + L"..." : word) + L"]";
}

BOOL OldWorkFields::Name(std::wstring *word, size_t size, const TCHAR *field) {
  std::wstring w;
  if (!Next(&w, field)) return FALSE;
  // size counts the terminator, so size 8 allows 7 characters.
  if (w.size() + 1 > size)
    return Fail(std::wstring(field) + L" " + Quoted(w) + L" IS LONGER THAN [" + std::to_wstring(size - 1) +
                L"] CHARACTERS");
  *word = w;
  return TRUE;
}

BOOL OldWorkFields::Real(double *value, const TCHAR *field) {
  std::wstring w;
  if (!Next(&w, field)) return FALSE;
  if (!OldWorkNumber(w, value)) return Fail(std::wstring(field) + L" " + Quoted(w) + L" IS NOT A FINITE NUMBER");
  return TRUE;
}

BOOL OldWorkFields::Real(float *value, const TCHAR *field) {
  double v = 0.0;
  if (!Real(&v, field)) return FALSE;
  // Values above FLT_MAX are refused. Tiny values pass and may narrow to zero.
  if (std::fabs(v) > FLT_MAX)
    return Fail(std::wstring(field) + L" [" + std::to_wstring(v) + L"] IS OUT OF THE RANGE OF A FLOAT");
  *value = (float)v;
  return TRUE;
}

BOOL OldWorkFields::Whole(long *value, long lo, long hi, const TCHAR *field) {
  std::wstring w;
  if (!Next(&w, field)) return FALSE;
  long long v = 0;
  if (!OldWorkWhole(w, lo, hi, &v))
    return Fail(std::wstring(field) + L" " + Quoted(w) + L" IS NOT A WHOLE NUMBER FROM [" + std::to_wstring(lo) +
                L"] TO [" + std::to_wstring(hi) + L"]");
  *value = (long)v;
  return TRUE;
}

BOOL OldWorkFields::Line(std::wstring *line, size_t max, const TCHAR *field) {
  if (!Ok()) return FALSE;
  if (t_.Line(line, max)) return TRUE;
  return Fail(std::wstring(field) + L" IS MISSING: THE FILE ENDS BEFORE IT");
}

BOOL OldWorkFields::Equals(int n) {
  if (!Ok()) return FALSE;
  if (t_.PastEquals()) return TRUE;
  return Fail(L"FIELD " + std::to_wstring(n) + L" IS MISSING: THE FILE ENDS BEFORE ITS \"=\"");
}

BOOL WorkFileVxwName(const TCHAR *old_name, TCHAR *out) {
  std::wstring name = old_name;
  size_t part = name.find_last_of(L"\\/");
  size_t dot = name.rfind(L'.');
  // A dot inside a directory name is ignored. For example, "a.b\file" becomes "a.b\file.VXW",
  // while "data.old" becomes "data.VXW".
  if (dot != std::wstring::npos && (part == std::wstring::npos || dot > part))
    name.erase(dot + 1);
  else
    name += L'.';
  name += L"VXW";
  return TStrCopyMsg(out, 200, name.c_str(), L"CONVERTED WORKING FILE NAME");
}

BOOL WorkFileMayReplace(const TCHAR *new_name, const TCHAR *old_name) {
  // An existing file is replaced only when the user answers Yes.
  if (!PlatformFileExists(new_name)) return TRUE;
  return ShellMessage(L"Question",
                      L"WORKING FILE [%ls] ALREADY EXISTS\n\nREPLACE IT BY THE CONVERSION OF [%ls] [YES] | ABORT "
                      L"[NO]?",
                      new_name, old_name) == IDYES;
}
