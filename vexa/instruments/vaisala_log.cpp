// Extract of the weather station's text log into a table.
#include "vexa/instruments/vaisala_log.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/file.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/report.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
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
  // The log is read whole at once and checked: a log cut, grown or rewritten
  // while it was read gives no table.
  CheckedInput in;
  std::vector<std::wstring> lines;
  const std::wstring fault = CheckedReadText(&in, ascii_flnm, &lines);
  if (!fault.empty()) {
    if (!in.IsOpen())
      ShellMessage(L"Warning", L"FAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nTHE FILE %ls\n\nABORTING", ascii_flnm,
                   in.OpenFault().c_str());
    else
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
  // Lines of at most kLineLen - 1 characters are taken; a longer one is cut.
  for (std::wstring &l : lines)
    if (l.size() > (size_t)kLineLen - 1) l.resize((size_t)kLineLen - 1);
  const long total = (long)lines.size();
  // The three value tables and the two text tables of the log, one row per line.
  double *t = nullptr, *rh = nullptr, *p = nullptr;
  TCHAR **times = nullptr, **codes = nullptr;
  if (total > 0 && (DAlloc1Dim(&t, total) != 1 || DAlloc1Dim(&rh, total) != 1 || DAlloc1Dim(&p, total) != 1 ||
                    TAlloc2Dim(&times, total, 9) != 1 || TAlloc2Dim(&codes, total, 4) != 1)) {
    DFree1Dim(&t);
    DFree1Dim(&rh);
    DFree1Dim(&p);
    if (times) TFree2Dim(&times, total);
    ShellMessage(L"Error", L"SimVaisalaExtract()/vtemp [%ld]\n\nCORE ALLOCATION ERROR", total);
    Trace(1);
    return FALSE;
  }
  long accepted = 0;
  for (size_t k = 0; accepted < total && k < lines.size(); k++) {
    VAISALALINE v;
    if (!ParseLine(lines[k].c_str(), &v)) continue;
    std::wmemcpy(times[accepted], v.time, 9);
    std::wmemcpy(codes[accepted], v.code, 4);
    t[accepted] = v.t;
    rh[accepted] = v.rh;
    p[accepted] = v.p;
    accepted++;
  }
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
    for (long i = 0; i < accepted; i++) {
      if (std::wcscmp(codes[i], L"0R2") != 0) continue;
      std::fprintf(out, "%s %s T=%lf RH=%lf PH=%lf PT=%lf\n", WideToUtf8(times[i]).c_str(),
                   WideToUtf8(codes[i]).c_str(), t[i], rh[i], p[i], p[i] / kHpaPerTorr);
      std::fflush(out);
    }
  }
  DFree1Dim(&t);
  DFree1Dim(&rh);
  DFree1Dim(&p);
  if (times) TFree2Dim(&times, total);
  if (codes) TFree2Dim(&codes, total);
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
