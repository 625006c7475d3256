// Shared helpers of the calibration units: owners of typed heap arrays that
// free them on every path, the lines of the shared message window, the
// questions with three answers, file sizes in points and bounded file names.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/types.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/checked_input.h"

// Debug-log areas whose detail lines the calibration units write.
#define CAL_AREA_AOM 105
#define CAL_AREA_PEAKS 107
#define CAL_AREA_THZ 119

// Length of the file-name members (Cnv.Out_TFlnm, Cnl and Aom names).
#define CAL_FLNM 200

inline short CalAlloc(float **p, LONG n) { return FAlloc1Dim(p, n); }
inline short CalAlloc(double **p, LONG n) { return DAlloc1Dim(p, n); }
inline short CalAlloc(LONG **p, LONG n) { return LAlloc1Dim(p, n); }
inline void CalFree(float **p) { FFree1Dim(p); }
inline void CalFree(double **p) { DFree1Dim(p); }
inline void CalFree(LONG **p) { LFree1Dim(p); }

// A heap array made by the typed allocators (zero-filled), freed when the
// owner goes out of scope; the numerical readers may replace it through Addr().
template <class T>
class CalArray {
 public:
  CalArray() = default;
  CalArray(const CalArray &) = delete;
  CalArray &operator=(const CalArray &) = delete;
  ~CalArray() { CalFree(&p_); }
  // FALSE when the array cannot be made (a negative or too large count).
  BOOL Alloc(long long n) {
    if (n < 0 || n > 0x7fffffffLL) return FALSE;
    return CalAlloc(&p_, (LONG)n) == 1;
  }
  void Free() { CalFree(&p_); }
  T *Get() const { return p_; }
  T **Addr() { return &p_; }
  T &operator[](size_t i) const { return p_[i]; }

 private:
  T *p_ = nullptr;
};

// Formats one line into the shared message window (it carries its own line
// end); the text is cut to the window's 500 characters.
void CalMsg(const TCHAR *fmt, ...);

// A "Question" box with the buttons Yes, No and Cancel; returns IDYES, IDNO or
// IDCANCEL.
int CalAskYesNoCancel(const TCHAR *fmt, ...);

// Points (bytes / 4) of the file in the current folder, 0 when it is missing.
ULONG CalFilePoints(const TCHAR *flnm);

// dst = base followed by suffix, both into a name member of CAL_FLNM
// characters. A name that would not fit is refused with the Warning
// "<what>\n\nFILE NAME [<base><suffix>] LONGER THAN [199] CHARACTERS\n\nABORTING"
// and FALSE; dst is then unchanged. dst may be base itself.
BOOL CalNameJoin(TCHAR *dst, const TCHAR *base, const TCHAR *suffix, const TCHAR *what);

// Formats into a trace line and writes it to the debug log while the area is
// selected (the line carries its own line end).
void CalTrace(short area, const TCHAR *fmt, ...);

// The same formatted text through DebugMsgBox with the command cmd ("DF",
// "MIBDF"), while the area is selected.
void CalTraceCmd(short area, const TCHAR *cmd, const TCHAR *fmt, ...);

// A text input of a calibration (a marker, wavemeter, phase or ramp file):
// opened as a regular file only and read line by line as PlatformReadLine
// hands them (a line longer than the buffer cut), never held whole. Input()
// is checked (CheckedInputsStand, or its Fault()) before a result made from
// it replaces an output or sets a record.
class CalText {
 public:
  // FALSE when `name` is no regular file that opens; no lines then.
  BOOL Open(const TCHAR *name);
  // The next line into `line` (at most size-1 characters); its length, or -1
  // after the last line.
  int ReadLine(TCHAR *line, int size);
  const CheckedInput &Input() const { return in_; }
  CheckedInput &Input() { return in_; }
  // After a failed Open: TRUE when nothing is there (no file, or a link to
  // nothing), FALSE for a thing that is no regular file or does not read.
  bool Absent() const { return absent_; }

 private:
  CheckedInput in_;
  bool absent_ = false;
  std::wstring line_;
};

// Reads up to n floats of a checked input at its position (a read that ends
// before the input's recorded length is noted for its check); returns the
// number of whole floats read.
size_t CalReadFloats(CheckedInput *in, float *buf, size_t n);

// Moves the descriptor to float `point` (64-bit byte offset); FALSE when the
// position cannot be set.
BOOL CalSeekPoint(int fd, long long point);

// The knot b (0-based) that opens the spline interval holding `at`, the one
// the spline routines' bisection over all n knots finds, walking forward from
// the b of an earlier, smaller `at`. Evaluating the spline on knots b and
// b + 1 alone then gives the value of the whole spline.
template <class R>
inline LONG CalBracket(const R *x, LONG n, R at, LONG b) {
  while (b + 1 < n - 1 && x[b + 1] <= at) b++;
  return b;
}
