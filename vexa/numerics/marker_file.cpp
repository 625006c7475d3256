// Position files: the format check of the first line and the toggling of one
// line, rewritten through a temporary file that replaces the file only when it
// is complete.
#include "vexa/numerics/marker_file.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/checked_input.h"
#include "vexa/numerics/report.h"
#include "vexa/records/cnl.h"
#include "vexa/records/win.h"

#define MARKER_DEBUG_AREA 133

// Reads one whole line with its end ("\n" for LF and CRLF alike, none for a
// last line without one); FALSE at the end of the file with nothing read.
static BOOL ReadWholeLine(FILE *fp, std::wstring *line) {
  wchar_t buf[512];
  line->clear();
  while (PlatformFGetWs(buf, 512, fp) != nullptr) {
    line->append(buf);
    if (!line->empty() && line->back() == L'\n') return TRUE;
  }
  return !line->empty();
}

int ManMarkerWordPosition(const std::wstring &word, LONG *pos) {
  const TCHAR *w = word.c_str();
  TCHAR *end = nullptr;
  (void)std::wcstod(w, &end);
  if (end == w) return MARKER_WORD_NONE;
  size_t i = w[0] == L'+' ? 1 : 0;
  if (i == word.size()) return MARKER_WORD_BAD;
  for (size_t k = i; k < word.size(); k++)
    if (word[k] < L'0' || word[k] > L'9') return MARKER_WORD_BAD;
  if (word.size() - i > 10) return MARKER_WORD_BAD;
  const long long v = std::wcstoll(w + i, nullptr, 10);
  if (v > 2147483647LL) return MARKER_WORD_BAD;
  *pos = (LONG)v;
  return MARKER_WORD_POSITION;
}

int ManMarkerLinePosition(const TCHAR *line, LONG field, LONG *pos) {
  std::wstring text = line, word;
  size_t at = 0;
  for (LONG k = 1; k <= field; k++) {
    while (at < text.size() && iswspace(text[at])) at++;
    size_t start = at;
    while (at < text.size() && !iswspace(text[at])) at++;
    word = text.substr(start, at - start);
    if (word.empty()) return MARKER_WORD_NONE;
    if (k == field) break;
    TCHAR *end = nullptr;
    (void)std::wcstod(word.c_str(), &end);
    if (end == word.c_str()) return MARKER_WORD_NONE;
  }
  return ManMarkerWordPosition(word, pos);
}

void ManMarkerBadWord(const TCHAR *flnm, unsigned long line_no, const std::wstring &word) {
  ShellMessage(L"Warning",
               L"MARKER FILE [%ls]\n\nLINE [%lu]: POSITION [%.40ls] IS NOT A WHOLE NUMBER FROM [0] TO [2147483647]\n"
               L"(MARKER POSITIONS ARE WRITTEN AS INTEGERS)\n\nABORTING",
               flnm, line_no, word.c_str());
}

// The position of a line in field `field` (the one the format check
// named). FALSE when it does not read; *bad for a number in that field that
// is no position.
static BOOL ScanPosition(const TCHAR *line, LONG field, LONG *pos, BOOL *bad) {
  const int kind = ManMarkerLinePosition(line, field, pos);
  *bad = kind == MARKER_WORD_BAD;
  return kind == MARKER_WORD_POSITION;
}

std::wstring ManMarkerFieldWord(const std::wstring &line, LONG field) {
  size_t at = 0, start = 0;
  for (LONG k = 1; k <= field; k++) {
    while (at < line.size() && iswspace(line[at])) at++;
    start = at;
    while (at < line.size() && !iswspace(line[at])) at++;
  }
  return line.substr(start, at - start);
}

BOOL ManMarkerChkFormat(const TCHAR *flnm, LONG int_field) {
  NumFuncTrace trace(1, L"ManMarkerChkFormat()");
  FILE *fp = PlatformFOpenInput(flnm);
  std::vector<std::wstring> fields;
  if (fp != nullptr) {
    std::wstring first;
    if (ReadWholeLine(fp, &first)) {
      std::wstring cur;
      for (wchar_t ch : first) {
        if (iswspace(ch)) {
          if (!cur.empty()) fields.push_back(cur);
          cur.clear();
        } else {
          cur += ch;
        }
      }
      if (!cur.empty()) fields.push_back(cur);
      if (fields.size() > 9) fields.resize(9);
    }
  }
  if (fields.empty()) {
    ShellStatus(3, L"NEW FILE [%ls]", flnm);
  } else {
    size_t k = 0;
    while (k < fields.size() && fields[k].find(L'.') != std::wstring::npos) k++;
    if (k == fields.size()) {
      fclose(fp);
      ShellMessage(L"Warning",
                   L"FILE [%ls] HAS WRONG FORMAT\n\nENTRIES=[%ld] CONTAIN NO INTEGER FIELD\n\nDELETE OR RENAME FILE",
                   flnm, (long)fields.size());
      return FALSE;
    }
    if ((LONG)(k + 1) != int_field) {
      fclose(fp);
      ShellMessage(L"Warning", L"FILE [%ls] HAS WRONG FORMAT\n\nFILE FIELDS=[%ld] != [%ld]\n\nDELETE | RENAME FILE",
                   flnm, (long)(k + 1), (long)int_field);
      return FALSE;
    }
  }
  if (fp != nullptr) fclose(fp);
  Cnl.C_CStr[0] = 0;
  for (LONG i = 1; i < int_field; i++) TStrAppend(Cnl.C_CStr, 200, L"%*lf");
  TStrAppend(Cnl.C_CStr, 200, L"%ld");
  if (NumTraceOn(MARKER_DEBUG_AREA)) NumTrace(L"ManMarkerChkFormat CSTR [%ls]", Cnl.C_CStr);
  return TRUE;
}

// Writes the kept lines with the new line inserted before line `insert_at`
// (n: after the last) or line `delete_at` left out. A kept line without a line
// end (the file's last line) gets one when another line follows it, so that
// two positions never join into one.
static BOOL WriteLines(const TCHAR *flnm, const std::vector<std::wstring> &lines, LONG n, const TCHAR *wrt_str,
                       LONG insert_at, LONG delete_at) {
  PLATFORMREPLACE r;
  if (!PlatformReplaceOpen(&r, flnm, L"__marker", L"w")) return FALSE;
  std::wstring out;
  auto put = [&out](const std::wstring &line) {
    if (!out.empty() && out.back() != L'\n') out += L'\n';
    out += line;
  };
  for (LONG i = 0; i < n; i++) {
    if (i == insert_at) put(wrt_str);
    if (i != delete_at) put(lines[(size_t)i]);
  }
  if (insert_at == n) put(wrt_str);
  std::string bytes = PlatformToUtf8(out);
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), r.fp) != bytes.size()) {
    PlatformReplaceAbandon(&r);
    return FALSE;
  }
  return PlatformReplaceCommit(&r, PLATFORM_NEW_FILE_BITS);
}

BOOL ManMarkerAddDelete(const TCHAR *flnm, const TCHAR *wrt_str, LONG int_field) {
  NumFuncTrace trace(1, L"ManMarkerAddDelete()");
  if (!ManMarkerChkFormat(flnm, int_field)) return FALSE;
  LONG n = 0;
  // The file as it is now, checked again before the new one replaces it:
  // a line another program added meanwhile is not lost unseen.
  CheckedInput in;
  FILE *fp = in.Open(flnm) ? in.Stream() : nullptr;
  if (fp == nullptr && !in.Absent()) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", flnm,
                 in.IsOpen() ? L"CANNOT BE READ" : in.OpenFault().c_str());
    return FALSE;
  }
  std::wstring line;
  LONG pos = 0;
  BOOL bad = FALSE;
  if (fp != nullptr) {
    for (unsigned long no = 1; ReadWholeLine(fp, &line); no++) {
      if (ScanPosition(line.c_str(), int_field, &pos, &bad)) n++;
      if (bad) {
        ManMarkerBadWord(flnm, no, ManMarkerFieldWord(line, int_field));
        return FALSE;
      }
    }
  }
  LONG *pk_lpt = nullptr;
  std::vector<std::wstring> lines;
  if (LAlloc1Dim(&pk_lpt, n + 1) != 1) {
    ShellMessageAppl(L"Error", L"ManMarkerAddDelete()/pk_lpt | tstr_tptpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  LONG cur = 0;
  if (!ScanPosition(wrt_str, int_field, &cur, &bad)) {
    LFree1Dim(&pk_lpt);
    ShellMessage(L"Warning", L"FILE [%ls]\n\nNO POSITION IN FIELD [%ld] OF NEW LINE\n\nABORTING", flnm,
                 (long)int_field);
    return FALSE;
  }
  pk_lpt[n] = cur;
  LONG insert_at = n, delete_at = -1;
  if (NumTraceOn(MARKER_DEBUG_AREA))
    NumTrace(L"BEG FL_SZ=%ld CUR POS=%ld CSTR=%ls STR_PT=%ls", (long)n, (long)cur, Cnl.C_CStr, wrt_str);
  if (n > 0) {
    rewind(fp);
    while ((LONG)lines.size() < n && ReadWholeLine(fp, &line)) {
      if (!ScanPosition(line.c_str(), int_field, &pos, &bad)) continue;
      pk_lpt[lines.size()] = pos;
      lines.push_back(line);
    }
    if ((LONG)lines.size() < n) {
      LFree1Dim(&pk_lpt);
      ShellMessage(L"Warning", L"READ ERROR IN FILE [%ls]\n\nABORTING", flnm);
      return FALSE;
    }
    for (LONG i = 0; i < n; i++) {
      if (NumTraceOn(MARKER_DEBUG_AREA))
        NumTrace(L"READ CNT=%ld PK_PT=%ld STR=%ls", (long)i, (long)pk_lpt[i], lines[(size_t)i].c_str());
    }
    for (LONG i = 0; i < n; i++) {
      if (cur == pk_lpt[i]) {
        delete_at = i;
        insert_at = -1;
        break;
      }
      if (cur < pk_lpt[i] && (i == 0 || pk_lpt[i - 1] < cur)) {
        insert_at = i;
        break;
      }
    }
    if (NumTraceOn(MARKER_DEBUG_AREA)) {
      for (LONG i = 0; i < n; i++)
        NumTrace(L"SUB CNT=%ld PK_PT=%ld STR=%ls", (long)i, (long)pk_lpt[i], lines[(size_t)i].c_str());
    }
  }
  LFree1Dim(&pk_lpt);
  if (in.IsOpen() && !CheckedInputsStand(L"ManMarkerAddDelete()", {&in}, flnm)) return FALSE;
  if (!WriteLines(flnm, lines, n, wrt_str, insert_at, delete_at)) {
    ShellMessage(L"Warning", L"FAILED TO CREATE FILE [%ls]\n\nABORTING", flnm);
    return FALSE;
  }
  if (NumTraceOn(MARKER_DEBUG_AREA)) NumTrace(L"END\n");
  Win.Mark_LAry[0][0] = 1;
  return TRUE;
}
