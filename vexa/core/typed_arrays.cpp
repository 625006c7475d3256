// Typed heap arrays: one template per shape, instantiated for each type
// letter under the routine names the program calls.
#include "vexa/core/typed_arrays.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "platform/msgbox.h"
#include "vexa/core/debug_log.h"
#include "vexa/core/text.h"
#include "vexa/records/win.h"

// The limit is atomic because a test may set it while worker threads are allocating.
static std::atomic<unsigned long long> fail_limit{0};

void TypedArraySetFailLimit(unsigned long long bytes) { fail_limit = bytes; }

// Byte count of n elements in 64 bits; false when negative or beyond size_t.
static bool ByteCount(long long n, size_t elem, size_t *bytes) {
  if (n < 0) return false;
  // For example, 1000 doubles give 8000 bytes. A product that wraps fails the division check,
  // because b / elem no longer gives n.
  unsigned long long b = (unsigned long long)n * elem;
  if (elem != 0 && b / elem != (unsigned long long)n) return false;
  unsigned long long lim = fail_limit.load();
  // A count equal to the limit fails too: with a limit of 4096, 512 doubles (4096 bytes) are
  // refused.
  if (lim != 0 && b >= lim) return false;
  *bytes = (size_t)b;
  return true;
}

// malloc and realloc that never ask for 0 bytes, so a null result always
// means failure.
static void *BlockAlloc(size_t bytes) { return malloc(bytes ? bytes : 1); }
static void *BlockRealloc(void *p, size_t bytes) { return realloc(p, bytes ? bytes : 1); }

static void AllocTrace(const TCHAR *fmt, long long a, long long b = 0) {
  // A trace line is written only when the debug area is allocation and the log is open; a null
  // format, as Alloc3's cleanup passes, writes nothing.
  if (fmt == nullptr || Debug.Local != DEBUG_AREA_ALLOC || Debug.fp == nullptr) return;
  TCHAR line[200];
  TStrPrintf(line, 200, fmt, a, b);
  DebugWrite(line);
}

static void NotNullWarning(const TCHAR *text) {
  MessageBox(Win.Parent_Hwnd, text, L"Warning", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

template <class T>
static void Free1(T **ptpt, const TCHAR *trace) {
  // A null pointer is allowed, and the pointer is nulled afterwards, so freeing twice does nothing
  // more.
  if (*ptpt != nullptr) free(*ptpt);
  *ptpt = nullptr;
  AllocTrace(trace, 0);
}

template <class T, class SZ>
static short Alloc1(T **ptpt, SZ sz, const TCHAR *trace, const TCHAR *free_trace) {
  // The live array is freed before the size is checked, so a failed Alloc leaves the pointer null,
  // not holding the old array.
  if (*ptpt != nullptr) Free1(ptpt, free_trace);
  size_t bytes;
  if (!ByteCount(sz, sizeof(T), &bytes)) return -1;
  // Zeroed by calloc, which leaves fresh pages to be zeroed by the system
  // when they are first written instead of touching every page here.
  T *p = (T *)calloc(bytes ? bytes : 1, 1);
  if (p == nullptr) return -1;
  *ptpt = p;
  AllocTrace(trace, (long long)sz);
  return 1;
}

template <class T, class SZ>
static short ReAlloc1(T **ptpt, SZ sz, const TCHAR *trace, const TCHAR *alloc_trace, const TCHAR *free_trace) {
  // Size 0 frees the array and counts as success.
  if (sz == 0) {
    Free1(ptpt, free_trace);
    return 1;
  }
  // A null pointer goes through Alloc1 and so is zero-filled. Growing a live block through realloc
  // leaves the added elements unset.
  if (*ptpt == nullptr) return Alloc1(ptpt, sz, alloc_trace, free_trace);
  size_t bytes;
  if (!ByteCount(sz, sizeof(T), &bytes)) return -1;
  T *p = (T *)BlockRealloc(*ptpt, bytes);
  if (p == nullptr) return -1;  // the old block stays with the caller
  *ptpt = p;
  AllocTrace(trace, (long long)sz);
  return 1;
}

template <class T>
static void Free2(T ***ptptpt, LONG sz, const TCHAR *trace) {
  T **rows = *ptptpt;
  if (rows != nullptr) {
    for (LONG i = 0; i < sz; i++) {
      free(rows[i]);
      rows[i] = nullptr;
    }
    free(rows);
  }
  *ptptpt = nullptr;
  AllocTrace(trace, 0);
}

// Rows 0 .. n-1 of a freshly built row array, released after a failure.
template <class T>
static void ReleaseRows(T **rows, LONG n) {
  for (LONG i = 0; i < n; i++) free(rows[i]);
  free(rows);
}

template <class T>
static short Alloc2(T ***ptptpt, LONG sz1, LONG sz2, const TCHAR *trace, const TCHAR *warning) {
  // A live array only brings up the warning and is not freed here; on success the pointer is
  // replaced.
  if (*ptptpt != nullptr) NotNullWarning(warning);
  size_t row_bytes, bytes;
  // Both counts are checked before any block is made. An sz1 of 0 gives a one-byte row array with
  // no rows.
  if (!ByteCount(sz1, sizeof(T *), &row_bytes) || !ByteCount(sz2, sizeof(T), &bytes)) return -1;
  T **rows = (T **)BlockAlloc(row_bytes);
  if (rows == nullptr) return -1;
  for (LONG i = 0; i < sz1; i++) {
    rows[i] = (T *)BlockAlloc(bytes);
    if (rows[i] == nullptr) {
      // Only rows 0 .. i - 1 exist at this point, so only they are freed.
      ReleaseRows(rows, i);
      return -1;
    }
  }
  *ptptpt = rows;
  AllocTrace(trace, sz1, sz2);
  return 1;
}

// Resizes to sz1 rows of sz2 elements. When a row cannot be resized the new
// row array is released, rows added by this call are freed, and the rows
// already resized are written back into the caller's old array, so every row
// the caller holds is still a valid block; the caller's pointer is unchanged.
template <class T>
static short ReAlloc2(T ***ptptpt, LONG sz1_old, LONG sz1, LONG sz2, const TCHAR *trace) {
  size_t row_bytes, bytes;
  if (sz1_old < 0 || !ByteCount(sz1, sizeof(T *), &row_bytes) || !ByteCount(sz2, sizeof(T), &bytes)) return -1;
  T **old_rows = *ptptpt;
  // A null old array counts as 0 rows, whatever sz1_old says.
  LONG n_old = old_rows != nullptr ? sz1_old : 0;
  T **rows = (T **)BlockAlloc(row_bytes);
  if (rows == nullptr) return -1;
  // From 5 rows to 3, kept is 3 and rows 3 and 4 are freed at the end. From 3 to 5, rows 3 and 4
  // start null, and realloc of null allocates them.
  LONG kept = n_old < sz1 ? n_old : sz1;
  for (LONG i = 0; i < sz1; i++) rows[i] = i < kept ? old_rows[i] : nullptr;
  for (LONG i = 0; i < sz1; i++) {
    T *p = (T *)BlockRealloc(rows[i], bytes);
    if (p == nullptr) {
      // Rows below i may have been moved by realloc, so their new addresses go back into the old
      // array. Rows not reached still hold their old pointers.
      for (LONG k = 0; k < kept; k++) old_rows[k] = rows[k];
      for (LONG k = kept; k < i; k++) free(rows[k]);
      free(rows);
      return -1;
    }
    rows[i] = p;
  }
  // The surplus rows are freed only after every resize has worked, so a failure leaves them in
  // place.
  for (LONG i = sz1; i < n_old; i++) free(old_rows[i]);
  free(old_rows);
  *ptptpt = rows;
  AllocTrace(trace, sz1, sz2);
  return 1;
}

template <class T>
static void Free3(T ****pt, LONG sz1, LONG sz2, const TCHAR *trace) {
  T ***top = *pt;
  if (top != nullptr) {
    for (LONG i = 0; i < sz1; i++) {
      // A null middle array is skipped, since a failed Alloc3 can leave top[i] null.
      if (top[i] != nullptr) {
        for (LONG j = 0; j < sz2; j++) {
          free(top[i][j]);
          top[i][j] = nullptr;
        }
        free(top[i]);
      }
      top[i] = nullptr;
    }
    free(top);
  }
  *pt = nullptr;
  AllocTrace(trace, 0);
}

template <class T>
static short Alloc3(T ****pt, LONG sz1, LONG sz2, LONG sz3, const TCHAR *trace, const TCHAR *warning) {
  if (*pt != nullptr) NotNullWarning(warning);
  size_t top_bytes, mid_bytes, bytes;
  if (!ByteCount(sz1, sizeof(T **), &top_bytes) || !ByteCount(sz2, sizeof(T *), &mid_bytes) ||
      !ByteCount(sz3, sizeof(T), &bytes))
    return -1;
  T ***top = (T ***)BlockAlloc(top_bytes);
  if (top == nullptr) return -1;
  // Every pointer is set to null before any block is made, so the Free3 cleanup over all sz1 × sz2
  // slots frees only blocks that exist.
  for (LONG i = 0; i < sz1; i++) top[i] = nullptr;
  bool ok = true;
  for (LONG i = 0; i < sz1 && ok; i++) {
    top[i] = (T **)BlockAlloc(mid_bytes);
    if (top[i] == nullptr) {
      ok = false;
      break;
    }
    for (LONG j = 0; j < sz2; j++) top[i][j] = nullptr;
    for (LONG j = 0; j < sz2; j++) {
      top[i][j] = (T *)BlockAlloc(bytes);
      if (top[i][j] == nullptr) {
        ok = false;
        break;
      }
    }
  }
  if (!ok) {
    T ***tmp = top;
    // The block is released through a copy, so the caller's pointer stays as it was; the null
    // trace writes no line.
    Free3(&tmp, sz1, sz2, nullptr);
    return -1;
  }
  *pt = top;
  AllocTrace(trace, sz1, sz2);
  return 1;
}

// Token pasting builds the routine names and their wide trace texts: with P as D, DAlloc1Dim
// traces "DAlloc1Dim [%lld]\n".
#define VEXA_DEFINE_1DIM(P, T, SZ, FMT)                                                                        \
  short P##Alloc1Dim(T **ptpt, SZ sz) { return Alloc1(ptpt, sz, L## #P L"Alloc1Dim [" FMT L"]\n", L## #P L"Free1Dim\n"); } \
  short P##ReAlloc1Dim(T **ptpt, SZ sz) {                                                                      \
    return ReAlloc1(ptpt, sz, L## #P L"ReAlloc1Dim [" FMT L"]\n", L## #P L"Alloc1Dim [" FMT L"]\n", L## #P L"Free1Dim\n"); \
  }                                                                                                            \
  void P##Free1Dim(T **ptpt) { Free1(ptpt, L## #P L"Free1Dim\n"); }

#define VEXA_DEFINE_2DIM(P, T)                                                                 \
  short P##Alloc2Dim(T ***ptptpt, LONG sz1, LONG sz2) {                                        \
    return Alloc2(ptptpt, sz1, sz2, L## #P L"Alloc2Dim [%lld][%lld]\n",                        \
                  L## #P L"Alloc2Dim()\n\nPOINTER SHOULD BE NULL");                            \
  }                                                                                            \
  short P##ReAlloc2Dim(T ***ptptpt, LONG sz1_old, LONG sz1, LONG sz2) {                        \
    return ReAlloc2(ptptpt, sz1_old, sz1, sz2, L## #P L"ReAlloc2Dim [%lld][%lld]\n");          \
  }                                                                                            \
  void P##Free2Dim(T ***ptptpt, LONG sz) { Free2(ptptpt, sz, L## #P L"Free2Dim\n"); }

VEXA_DEFINE_1DIM(T, TCHAR, LONG, L"%lld")
VEXA_DEFINE_1DIM(C, char, LONG, L"%lld")
VEXA_DEFINE_1DIM(B, BOOL, LONG, L"%lld")
VEXA_DEFINE_1DIM(S, short, LONG, L"%lld")
VEXA_DEFINE_1DIM(US, unsigned short, LONG, L"%lld")
VEXA_DEFINE_1DIM(I, int, LONG, L"%lld")
VEXA_DEFINE_1DIM(L, LONG, LONG, L"%lld")
VEXA_DEFINE_1DIM(LL, long long, long long, L"%lld")
VEXA_DEFINE_1DIM(UL, ULONG, LONG, L"%lld")
VEXA_DEFINE_1DIM(F, float, LONG, L"%lld")
VEXA_DEFINE_1DIM(D, double, LONG, L"%lld")

VEXA_DEFINE_2DIM(T, TCHAR)
VEXA_DEFINE_2DIM(C, char)
VEXA_DEFINE_2DIM(L, LONG)
VEXA_DEFINE_2DIM(F, float)
VEXA_DEFINE_2DIM(D, double)

short FAlloc3Dim(float ****pt, LONG sz1, LONG sz2, LONG sz3) {
  return Alloc3(pt, sz1, sz2, sz3, L"FAlloc3Dim [%lld][%lld]\n", L"FAlloc3Dim()\n\nPOINTER SHOULD BE NULL");
}
void FFree3Dim(float ****pt, LONG sz1, LONG sz2) { Free3(pt, sz1, sz2, L"FFree3Dim\n"); }
short DAlloc3Dim(double ****pt, LONG sz1, LONG sz2, LONG sz3) {
  return Alloc3(pt, sz1, sz2, sz3, L"DAlloc3Dim [%lld][%lld]\n", L"DAlloc3Dim() - POINTER SHOULD BE NULL");
}
void DFree3Dim(double ****pt, LONG sz1, LONG sz2) { Free3(pt, sz1, sz2, L"DFree3Dim\n"); }

void *WorkBlock::Reserve(size_t bytes) {
  size_t checked;
  // The request is passed through ByteCount with an element size of 1, so the fail limit applies
  // even when the kept block would do. It is first held to INT64_MAX, so the signed cast cannot
  // turn negative.
  if (!ByteCount((long long)(bytes > (size_t)INT64_MAX ? INT64_MAX : bytes), 1, &checked)) return nullptr;
  if (p_ != nullptr && bytes <= bytes_) return p_;
  // The old block is freed before the new one is asked for, so on failure the object is empty
  // (null, 0 bytes) rather than still holding the old block.
  Free();
  // Whole 64-byte lines, so that vector loops may read to the end of a line.
  size_t rounded = (bytes + 63) / 64 * 64;
  // A request of 0 still gets one line, so success never returns null.
  if (rounded == 0) rounded = 64;
  void *p = nullptr;
  if (posix_memalign(&p, 64, rounded) != 0) return nullptr;
  p_ = p;
  bytes_ = rounded;
  return p_;
}

void WorkBlock::Free() {
  free(p_);
  // Setting bytes_ back to 0 makes the next Reserve allocate again instead of reusing a freed
  // pointer.
  p_ = nullptr;
  bytes_ = 0;
}
