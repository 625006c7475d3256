// Reading columns of ASCII tables and writing a two-column table sorted by its
// first column.
#include "platform/file.h"
#include "vexa/core/line_print.h"
#include "vexa/numerics/ascii_files.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/report.h"
#include "vexa/numerics/sorting.h"

// Line buffer: at most 498 characters are read at a time.
#define ASCII_LINE_BUF 499

// Selects the "C" numeric conventions for the calling thread while it lives.
class CNumericLocale {
 public:
  CNumericLocale()
  {
    c_ = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    if (c_) old_ = uselocale(c_);
  }
  ~CNumericLocale()
  {
    if (c_) {
      uselocale(old_);
      freelocale(c_);
    }
  }

 private:
  locale_t c_ = (locale_t)0;
  locale_t old_ = (locale_t)0;
};

// Scan format that skips col-1 numbers and reads one with `last`.
static std::string ColumnFormat(short col, const char *last)
{
  std::string f;
  for (short c = 1; c < col; c++) f += "%*lf";
  return f + last;
}

// Reads one column into an array of type T with the given conversion; returns the
// number of values read, or -1 when the array cannot be made.
template <typename T>
static long ReadColumn(FILE *fp, ULONG n, short col, T **arr, short (*realloc1)(T **, LONG), const char *conv,
                       const TCHAR *name, const TCHAR *type_text, BOOL msg_stat)
{
  if (realloc1(arr, (LONG)n + 1) != 1) {
    ShellMessage(L"Error", L"ManAsciiFileRead()/%ls - CORE ALLOCATION ERROR", name);
    return -1;
  }
  std::string fmt = ColumnFormat(col, conv);
  rewind(fp);
  char line[ASCII_LINE_BUF];
  ULONG i = 0;
  while (i <= n && fgets(line, sizeof line, fp)) {
    T v;
    if (sscanf(line, fmt.c_str(), &v) == 1) (*arr)[i++] = v;
  }
  if (i == n + 1 && msg_stat == 1) ShellMessage(L"Warning", L"ManAsciiFileRead()/FILE READ ERROR (%ls)", type_text);
  return (long)i;
}

// Opens a table for reading as a regular file only, noting its size and time.
static FILE *OpenTable(const TCHAR *flnm, PLATFORMINPUT *info, BOOL msg_stat)
{
  FILE *fp = PlatformFOpenInput(flnm, info);
  if (!fp && msg_stat == 1)
    ShellMessage(L"Warning", L"ManAsciiFileRead()\n\nFAILED TO OPEN ASCII FILE [%ls] FOR READING\n\nABORTING", flnm);
  return fp;
}

// Closes a table read whole; FALSE, with a warning naming it, when it was
// written to or cut while it was read: its values would mix two contents.
static BOOL CloseTable(FILE *fp, const TCHAR *flnm, const PLATFORMINPUT *info, BOOL msg_stat)
{
  BOOL same = !ferror(fp) && PlatformInputUnchanged(fileno(fp), info);
  fclose(fp);
  if (!same && msg_stat == 1)
    ShellMessage(L"Warning", L"ManAsciiFileRead()\n\nASCII FILE [%ls] CHANGED WHILE IT WAS READ\n\nABORTING", flnm);
  return same;
}

void (*ManAsciiFileReadHook)(const TCHAR *flnm) = nullptr;

// Number of data lines: lines on which a first number is read.
static ULONG CountDataLines(FILE *fp, const TCHAR *flnm)
{
  char line[ASCII_LINE_BUF];
  ULONG n = 0;
  while (fgets(line, sizeof line, fp)) {
    double v;
    if (sscanf(line, "%lf", &v) == 1) n++;
  }
  if (ManAsciiFileReadHook) ManAsciiFileReadHook(flnm);
  return n;
}

BOOL ManAsciiFileRead(const TCHAR *flnm, short col, LONG **io_lptpt, float **io_fptpt, double **io_dptpt,
                      ULONG *sz_ulpt, BOOL msg_stat)
{
  CNumericLocale c_numbers;
  PLATFORMINPUT info;
  FILE *fp = OpenTable(flnm, &info, msg_stat);
  if (!fp) {
    *sz_ulpt = 0;
    return FALSE;
  }
  if (col < 1) col = 1;
  ULONG n = CountDataLines(fp, flnm);
  *sz_ulpt = n;
  long got = (long)n;
  if (io_lptpt) {
    got = ReadColumn<LONG>(fp, n, col, io_lptpt, LReAlloc1Dim, "%d", L"io_lptpt", L"LONG INT TYPE", msg_stat);
    if (got < 0) return fclose(fp), FALSE;
  }
  if (io_fptpt) {
    got = ReadColumn<float>(fp, n, col, io_fptpt, FReAlloc1Dim, "%f", L"io_fptpt", L"FLOAT TYPE", msg_stat);
    if (got < 0) return fclose(fp), FALSE;
  }
  if (io_dptpt) {
    got = ReadColumn<double>(fp, n, col, io_dptpt, DReAlloc1Dim, "%lf", L"io_dptpt", L"DOUBLE TYPE", msg_stat);
    if (got < 0) return fclose(fp), FALSE;
  }
  *sz_ulpt = (ULONG)got;
  return CloseTable(fp, flnm, &info, msg_stat);
}

// Reads the pairs (column x_col, column y_col) of a table in one pass of one
// open file: a line that lacks either value gives no pair, so the two columns
// stay paired line by line whatever lines pass over one of them.
static BOOL ReadPairs(const TCHAR *flnm, short x_col, short y_col, float **x, float **y, ULONG *n_pairs)
{
  PLATFORMINPUT info;
  FILE *fp = OpenTable(flnm, &info, TRUE);
  if (!fp) return FALSE;
  ULONG n = CountDataLines(fp, flnm);
  if (FReAlloc1Dim(x, (LONG)n + 1) != 1 || FReAlloc1Dim(y, (LONG)n + 1) != 1) {
    ShellMessage(L"Error", L"ManAsciiFileRead()/io_fptpt - CORE ALLOCATION ERROR");
    fclose(fp);
    return FALSE;
  }
  std::string fx = ColumnFormat(x_col < 1 ? 1 : x_col, "%f"), fy = ColumnFormat(y_col < 1 ? 1 : y_col, "%f");
  rewind(fp);
  char line[ASCII_LINE_BUF];
  ULONG i = 0;
  while (i < n && fgets(line, sizeof line, fp)) {
    float vx, vy;
    if (sscanf(line, fx.c_str(), &vx) == 1 && sscanf(line, fy.c_str(), &vy) == 1) {
      (*x)[i] = vx;
      (*y)[i] = vy;
      i++;
    }
  }
  *n_pairs = i;
  return CloseTable(fp, flnm, &info, TRUE);
}

BOOL ManAsciiFileSort(const TCHAR *in_flnm, const TCHAR *out_flnm, short x_col, short y_col)
{
  CNumericLocale c_numbers;
  float *x = nullptr, *y = nullptr;
  LONG *idx = nullptr;
  ULONG n = 0;
  BOOL ok = ReadPairs(in_flnm, x_col, y_col, &x, &y, &n);
  if (ok && LAlloc1Dim(&idx, (LONG)n + 1) != 1) {
    ShellMessage(L"Error", L"ManAsciiFileSort()/idx_lpt - CORE ALLOCATION ERROR");
    ok = FALSE;
  }
  if (ok) {
    // The sort routines address element 1 as the first value.
    FIndexx((LONG)n, x - 1, idx);
    ok = Csi6sfdrddASort((LONG)n, idx, nullptr, nullptr, nullptr, nullptr, nullptr, x - 1, nullptr, 0) == 1 &&
         Csi6sfdrddASort((LONG)n, idx, nullptr, nullptr, nullptr, nullptr, nullptr, y - 1, nullptr, 0) == 1;
  }
  if (ok) {
    // The sorted table replaces an older file only when whole.
    PlatformReplaceFile out;
    if (!out.Open(out_flnm, L"__vxsort", L"wb")) {
      ShellMessage(L"Warning", L"ManAsciiFileSort()\n\nFAILED TO OPEN ASCII FILE [%ls] FOR WRITING\n\nABORTING",
                 out_flnm);
      ok = FALSE;
    } else {
      // The key (a frequency) in eight decimals; the value, an intensity
      // that spans decades, in seven digits of the exponent.
      for (ULONG i = 0; i < n; i++) FilePrintf(out.Fp(), "%-22.8f %.6e\n", (double)x[i], (double)y[i]);
      if (!out.Commit()) {
        ShellMessage(L"Warning", L"ManAsciiFileSort()\n\nFAILED TO OPEN ASCII FILE [%ls] FOR WRITING\n\nABORTING",
                   out_flnm);
        ok = FALSE;
      }
    }
  }
  FFree1Dim(&x);
  FFree1Dim(&y);
  LFree1Dim(&idx);
  return ok;
}
