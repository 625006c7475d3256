// Extract of the weather station's text log into a table.
#include "vexa/instruments/vaisala_log.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/line_print.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/numerics/checked_input.h"

namespace {

constexpr int kLineLen = 500;
constexpr double kHpaPerTorr = 1.3332237;
const TCHAR kOutFlnm[] = L"_Vaisala.txt";

// One accepted line: time, message code and, for "0R2", the three values.
struct VAISALALINE {
  TCHAR time[9];
  TCHAR code[4];
  double t, rh, p;
};

// The number behind the next "=" at or after *pos; FALSE when there is no
// "=" or no number behind it.
BOOL NumberBehindEquals(const TCHAR *text, size_t *pos, double *value) {
  const TCHAR *eq = std::wcschr(text + *pos, L'=');
  if (eq == nullptr) return FALSE;
  TCHAR *end = nullptr;
  double v = std::wcstod(eq + 1, &end);
  if (end == eq + 1) return FALSE;
  *value = v;
  *pos = (size_t)(end - text);
  return TRUE;
}

// Parses one log line; FALSE for a line that is skipped.
BOOL ParseLine(const TCHAR *line, VAISALALINE *out) {
  const TCHAR *p = line;
  while (*p && std::iswspace(*p)) p++;
  if (*p == 0) return FALSE;
  const TCHAR *comma = std::wcschr(line, L',');
  if (comma == nullptr) return FALSE;
  const TCHAR *rest = comma + 1;
  size_t len = std::wcslen(rest);
  if (len < 12) return FALSE;
  std::wmemcpy(out->time, rest, 8);
  out->time[8] = 0;
  std::wmemcpy(out->code, rest + 9, 3);
  out->code[3] = 0;
  out->t = out->rh = out->p = 0.0;
  if (std::wcscmp(out->code, L"0R2") != 0) return TRUE;
  size_t pos = 12;
  return NumberBehindEquals(rest, &pos, &out->t) && NumberBehindEquals(rest, &pos, &out->rh) &&
         NumberBehindEquals(rest, &pos, &out->p);
}

void Trace(short ee) {
  if (Debug.Func_Stat) DebugPrint(1, L"SimVaisalaExtract()", ee);
}

}  // namespace

BOOL SimVaisalaExtract(TCHAR *ascii_flnm) {
  Trace(0);
  // The log is read line by line and checked once read: a log cut, grown or
  // rewritten while it was read gives no table.
  CheckedInput in;
  const std::wstring open_fault = CheckedOpenText(&in, ascii_flnm);
  if (!open_fault.empty()) {
    ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", ascii_flnm,
                 in.OpenFault().c_str());
    Trace(1);
    return FALSE;
  }
  // Lines of at most kLineLen - 1 characters are taken; a longer one is cut.
  // Only the accepted lines are kept, one row each.
  std::vector<VAISALALINE> rows;
  long total = 0;
  std::wstring line;
  try {
    while (in.ReadLine(&line)) {
      total++;
      if (line.size() > (size_t)kLineLen - 1) line.resize((size_t)kLineLen - 1);
      VAISALALINE v;
      if (ParseLine(line.c_str(), &v)) rows.push_back(v);
    }
  } catch (const std::bad_alloc &) {
    ShellMessage(L"Error", L"SimVaisalaExtract()/vtemp [%ld]\n\nCORE ALLOCATION ERROR", total);
    Trace(1);
    return FALSE;
  }
  const std::wstring fault = CheckedTextFault(in);
  if (!fault.empty()) {
    ShellMessage(L"Warning", L"%ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING", fault.c_str(), kOutFlnm);
    Trace(1);
    return FALSE;
  }
  // The extract replaces an older one only when whole.
  PlatformReplaceFile extract;
  FILE *out = extract.Open(kOutFlnm, L"__vxvais", L"w") ? extract.Fp() : nullptr;
  if (out == nullptr) {
    ShellMessage(L"Error", L"FAILED TO CREATE OUTPUT FILE [%ls] FOR WRITING\n\nABORTING", kOutFlnm);
    Trace(1);
    return FALSE;
  }
  const long accepted = (long)rows.size();
  if (accepted == total)
    ShellMessage(L"Warning", L"VAISALA LINES PROCESSED=[%ld]", accepted);
  else
    ShellMessage(L"Warning", L"VAISALA LINES PROCESSED=[%ld] OF TOTAL LINES [%ld]\n\nSOME LINES SKIPPED - BLANK?",
                 accepted, total);
  std::wstring companion = std::wstring(ascii_flnm) + L"Gage";
  FILE *gage = PlatformFOpenInput(companion.c_str());
  if (gage != nullptr) {
    std::fclose(gage);
  } else {
    for (const VAISALALINE &v : rows) {
      if (std::wcscmp(v.code, L"0R2") != 0) continue;
      FilePrintf(out, "%s %s T=%lf RH=%lf PH=%lf PT=%lf\n", WideToUtf8(v.time).c_str(), WideToUtf8(v.code).c_str(),
                   v.t, v.rh, v.p, v.p / kHpaPerTorr);
      std::fflush(out);
    }
  }
  // The log once more before the table replaces the old one.
  const std::wstring late = CheckedTextFault(in);
  if (!late.empty()) {
    extract.Abandon();
    ShellMessage(L"Warning", L"%ls\n\nFILE [%ls] NOT REPLACED\n\nABORTING", late.c_str(), kOutFlnm);
    Trace(1);
    return FALSE;
  }
  if (!extract.Commit()) {
    ShellMessage(L"Error", L"FAILED TO CREATE OUTPUT FILE [%ls] FOR WRITING\n\nABORTING", kOutFlnm);
    Trace(1);
    return FALSE;
  }
  Trace(1);
  return TRUE;
}
