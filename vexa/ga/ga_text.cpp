// Rows of typed fields and name tests of the GA files.
#include "vexa/ga/ga_text.h"

#include <cwchar>
#include <cwctype>

#include "vexa/core/text.h"

// Splits on any wide whitespace, not just blanks; a null or empty text gives no words, and a run
// of whitespace never gives an empty word.
std::vector<std::wstring> GaWords(const TCHAR *text) {
  std::vector<std::wstring> words;
  const TCHAR *p = text;
  while (p && *p) {
    while (*p && std::iswspace(*p)) p++;
    const TCHAR *b = p;
    while (*p && !std::iswspace(*p)) p++;
    // The test matters at the end of text: trailing whitespace leaves b equal to p, so nothing is
    // added.
    if (p > b) words.emplace_back(b, p);
  }
  return words;
}

// Scans one word into one field; FALSE when it does not scan or fit.
static BOOL ScanField(const std::wstring &w, const GAFIELD &f) {
  const TCHAR *s = w.c_str();
  switch (f.kind) {
    case 'i': return swscanf(s, L"%d", (int *)f.dst) == 1;
    case 'l': {
      long v;
      // The range test keeps only values that fit the 32-bit LONG, which matters where long is
      // wider.
      if (swscanf(s, L"%ld", &v) != 1 || v < INT32_MIN || v > INT32_MAX) return FALSE;
      *(LONG *)f.dst = (LONG)v;
      return TRUE;
    }
    case 'h': return swscanf(s, L"%hd", (short *)f.dst) == 1;
    case 'f': return swscanf(s, L"%f", (float *)f.dst) == 1;
    case 'g': return swscanf(s, L"%lf", (double *)f.dst) == 1;
    case 's': return TStrCopy((TCHAR *)f.dst, f.size, s);
    // The word is used up without writing anything, so later fields stay aligned with later words.
    case 'x': return TRUE;
  }
  // An unknown kind counts as a failed scan and stops the row.
  return FALSE;
}

int GaScanRow(const TCHAR *row, const GAFIELD *fields, int count) {
  std::vector<std::wstring> words = GaWords(row);
  int taken = 0;
  while (taken < count && taken < (int)words.size() && ScanField(words[(size_t)taken], fields[taken])) taken++;
  return taken;
}

BOOL GaExtIs(const TCHAR *name, const TCHAR *lower, const TCHAR *upper) {
  // Only the last dot counts, so "a.b.gai" is tested as ".gai". The match is case-exact, which is
  // why both spellings are passed.
  const TCHAR *dot = wcsrchr(name, L'.');
  return dot != nullptr && (wcscmp(dot, lower) == 0 || wcscmp(dot, upper) == 0);
}
