// Words, numbers and lines of the older working files, and the naming and
// replace question of their conversion.
#include "vexa/shell/old_work_text.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "platform/file.h"
#include "platform/msgbox.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"

BOOL OldWorkText::Load(const TCHAR *name) {
  FILE *fp = _wfopen(name, L"rb");
  if (fp == nullptr) return FALSE;
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, n);
  fclose(fp);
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

BOOL OldWorkText::Text(TCHAR *member, size_t size, const TCHAR *what) {
  std::wstring w;
  return Word(&w) && TStrCopyMsg(member, size, w.c_str(), what);
}

void OldWorkText::DropLine() {
  while (pos_ < text_.size() && text_[pos_] != L'\n') pos_++;
  if (pos_ < text_.size()) pos_++;
}

BOOL OldWorkText::Line(std::wstring *line, size_t max) {
  if (pos_ >= text_.size()) return FALSE;
  size_t start = pos_;
  DropLine();
  size_t end = pos_;
  if (end > start && text_[end - 1] == L'\n') end--;
  if (end > start && text_[end - 1] == L'\r') end--;
  line->assign(text_, start, end - start < max ? end - start : max);
  return TRUE;
}

void OldWorkText::PastEquals() {
  while (pos_ < text_.size() && text_[pos_] != L'=') pos_++;
  if (pos_ < text_.size()) pos_++;
}

BOOL WorkFileVxwName(const TCHAR *old_name, TCHAR *out) {
  std::wstring name = old_name;
  size_t part = name.find_last_of(L"\\/");
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && (part == std::wstring::npos || dot > part))
    name.erase(dot + 1);
  else
    name += L'.';
  name += L"VXW";
  return TStrCopyMsg(out, 200, name.c_str(), L"CONVERTED WORKING FILE NAME");
}

BOOL WorkFileMayReplace(const TCHAR *new_name, const TCHAR *old_name) {
  if (!PlatformFileExists(new_name)) return TRUE;
  return ShellMessage(L"Question",
                      L"WORKING FILE [%ls] ALREADY EXISTS\n\nREPLACE IT BY THE CONVERSION OF [%ls] [YES] | ABORT "
                      L"[NO]?",
                      new_name, old_name) == IDYES;
}
