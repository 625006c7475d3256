// The token reader of the parameter text files (see inline.h).
#include "vexa/rotor/inline.h"

#include <cstring>
#include <cwchar>

#include "vexa/rotor/rotor_text.h"

static bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads and drops everything up to and including the next line end.
static void DropRestOfLine(FILE *fp) {
  int c;
  while ((c = fgetc(fp)) != EOF && c != '\n') {
  }
}

// Skips white space and reads one token, keeping at most `max` characters of
// it (the rest is read and dropped). The character after the token stays in
// the stream. Returns false at end of file before any token character.
static bool ReadToken(FILE *fp, std::string &tok, size_t max, bool *cut) {
  tok.clear();
  *cut = false;
  int c;
  do {
    c = fgetc(fp);
  } while (c != EOF && IsBlank(c));
  if (c == EOF) return false;
  while (c != EOF && !IsBlank(c)) {
    if (tok.size() < max) tok += (char)c;
    else *cut = true;
    c = fgetc(fp);
  }
  if (c != EOF) ungetc(c, fp);
  return true;
}

// Appends the rest of the current line, line end included ("\r\n" read as
// "\n"), keeping at most `room` characters.
static void AppendRestOfLine(FILE *fp, std::string &line, size_t room) {
  std::string rest;
  int c;
  while ((c = fgetc(fp)) != EOF) {
    rest += (char)c;
    if (c == '\n') break;
  }
  size_t n = rest.size();
  if (n >= 2 && rest[n - 1] == '\n' && rest[n - 2] == '\r') rest.erase(n - 2, 1);
  if (rest.size() > room) rest.resize(room);
  line += rest;
}

void InLineUtf8(FILE *fp, std::string &line, short arg_no, BOOL *eof_stat) {
  const size_t cap = INLINE_SIZE - 1;
  if (eof_stat) *eof_stat = FALSE;
  line.clear();
  int want = arg_no;
  if (want < 0) {
    want = -want;
    DropRestOfLine(fp);
  }
  int count = 0;
  std::string tok;
  bool cut = false;
  for (;;) {
    if (!ReadToken(fp, tok, cap, &cut)) {
      if (eof_stat) *eof_stat = TRUE;
      // A separating blank added after the last token is not part of the result.
      if (!line.empty() && line.back() == ' ') line.pop_back();
      return;
    }
    if (tok[0] == '#') {
      DropRestOfLine(fp);
      continue;
    }
    // A token that is cut or does not fit is left out whole: the caller's scan
    // then finds fewer values than it asked for instead of a changed value.
    bool fits = !cut && line.size() + tok.size() <= cap;
    if (fits) line += tok;
    if (want == 0) {
      if (fits) AppendRestOfLine(fp, line, cap - line.size());
      else DropRestOfLine(fp);
      return;
    }
    if (++count >= want) {
      if (!line.empty() && line.back() == ' ') line.pop_back();
      return;
    }
    if (fits && line.size() < cap) line += ' ';
  }
}

TCHAR *InLine(FILE *fp, TCHAR *line, short arg_no) {
  std::string s;
  InLineUtf8(fp, s, arg_no, nullptr);
  std::wstring w = RotorWide(s);
  if (w.size() > INLINE_SIZE - 1) w.resize(INLINE_SIZE - 1);
  wmemcpy(line, w.c_str(), w.size() + 1);
  return line;
}

char *InLineA(FILE *fp, char *line, short arg_no, BOOL *eof_stat) {
  std::string s;
  InLineUtf8(fp, s, arg_no, eof_stat);
  if (s.size() > INLINE_SIZE - 1) s.resize(INLINE_SIZE - 1);
  memcpy(line, s.c_str(), s.size() + 1);
  return line;
}
