// Position files: the format check of the first line and the toggling of one
// line, rewritten through a temporary file that replaces the file only when it
// is complete.
#include "vexa/numerics/marker_file.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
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

// The position of a line scanned with Cnl.C_CStr; FALSE when it does not read.
static BOOL ScanPosition(const TCHAR *line, LONG *pos) {
  long v = 0;
  if (swscanf(line, Cnl.C_CStr, &v) != 1) return FALSE;
  *pos = (LONG)v;
  return TRUE;
}

BOOL ManMarkerChkFormat(const TCHAR *flnm, LONG int_field) {
  NumFuncTrace trace(1, L"ManMarkerChkFormat()");
  FILE *fp = _wfopen(flnm, L"r");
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
  FILE *fp = _wfopen(flnm, L"r");
  std::wstring line;
  LONG pos = 0;
  if (fp != nullptr) {
    while (ReadWholeLine(fp, &line))
      if (ScanPosition(line.c_str(), &pos)) n++;
  }
  LONG *pk_lpt = nullptr;
  std::vector<std::wstring> lines;
  if (LAlloc1Dim(&pk_lpt, n + 1) != 1) {
    if (fp != nullptr) fclose(fp);
    ShellMessageAppl(L"Error", L"ManMarkerAddDelete()/pk_lpt | tstr_tptpt - CORE ALLOCATION ERROR");
    return FALSE;
  }
  LONG cur = 0;
  if (!ScanPosition(wrt_str, &cur)) {
    if (fp != nullptr) fclose(fp);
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
      if (!ScanPosition(line.c_str(), &pos)) continue;
      pk_lpt[lines.size()] = pos;
      lines.push_back(line);
    }
    if ((LONG)lines.size() < n) {
      fclose(fp);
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
  if (fp != nullptr) fclose(fp);
  LFree1Dim(&pk_lpt);
  if (!WriteLines(flnm, lines, n, wrt_str, insert_at, delete_at)) {
    ShellMessage(L"Warning", L"FAILED TO CREATE FILE [%ls]\n\nABORTING", flnm);
    return FALSE;
  }
  if (NumTraceOn(MARKER_DEBUG_AREA)) NumTrace(L"END\n");
  Win.Mark_LAry[0][0] = 1;
  return TRUE;
}
