// Index sorts (heapsort on an index table) and the reorder routines that apply an
// index table to parallel 1-based arrays of records.
#include "vexa/numerics/sorting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "vexa/numerics/report.h"

// Heapsort of the index table: the heap is built on indx[l..ir] by sifting each
// parent down; then the largest key is moved to the end of the table repeatedly.
// This routine defines the order of equal keys; the faster paths below give
// exactly its result.
template <typename T>
static short IndexHeap(LONG n, const T *key, LONG *indx)
{
  for (LONG j = 1; j <= n; j++) indx[j] = j;
  if (n < 2) return 1;
  LONG l = n / 2 + 1;
  LONG ir = n;
  for (;;) {
    LONG t;
    T q;
    if (l > 1) {
      l--;
      t = indx[l];
      q = key[t];
    } else {
      t = indx[ir];
      q = key[t];
      indx[ir] = indx[1];
      if (--ir == 1) {
        indx[1] = t;
        return 1;
      }
    }
    LONG i = l;
    LONG j = l + l;
    while (j <= ir) {
      if (j < ir && key[indx[j]] < key[indx[j + 1]]) j++;
      if (q < key[indx[j]]) {
        indx[i] = indx[j];
        i = j;
        j += j;
      } else {
        break;
      }
    }
    indx[i] = t;
  }
}

namespace {

// A key with its 1-based position, so that the sorts below read keys without
// going through the index table.
template <typename T>
struct KeyPos {
  T key;
  LONG pos;
};

// The same heapsort as IndexHeap, step for step, on a table of key-position
// pairs: the keys are read beside their positions instead of through the
// index table. a[1..n] holds the pairs in their original order.
template <typename T>
void KeyPosHeap(LONG n, KeyPos<T> *a, LONG *indx)
{
  LONG l = n / 2 + 1;
  LONG ir = n;
  for (;;) {
    KeyPos<T> x;
    if (l > 1) {
      x = a[--l];
    } else {
      x = a[ir];
      a[ir] = a[1];
      if (--ir == 1) {
        a[1] = x;
        break;
      }
    }
    LONG i = l;
    LONG j = l + l;
    while (j <= ir) {
      if (j < ir && a[j].key < a[j + 1].key) j++;
      if (!(x.key < a[j].key)) break;
      a[i] = a[j];
      i = j;
      j += j;
    }
    a[i] = x;
  }
  for (LONG j = 1; j <= n; j++) indx[j] = a[j].pos;
}

// Moves each of a[1..n] left past larger keys, giving up after about 8n moves
// in all (the order is then partly sorted, still a permutation). TRUE when the
// table is sorted. Lines of a set re-simulated by a small parameter step are
// nearly in order, and then this is the fastest sort.
template <typename T>
bool InsertionSortBounded(LONG n, KeyPos<T> *a)
{
  long long budget = 8 * (long long)n + 64;
  for (LONG i = 2; i <= n; i++) {
    if (!(a[i].key < a[i - 1].key)) continue;
    KeyPos<T> x = a[i];
    LONG j = i - 1;
    do {
      a[j + 1] = a[j];
      j--;
    } while (j >= 1 && x.key < a[j].key);
    a[j + 1] = x;
    budget -= i - 1 - j;
    if (budget < 0) return false;
  }
  return true;
}

template <typename T>
bool IsNan(T v)
{
  if constexpr (std::is_floating_point_v<T>)
    return std::isnan(v);
  else
    return false;
}

// Tables up to this size go straight to IndexHeap.
const LONG kSmallTable = 16;

// Index of key[1..n] exactly as IndexHeap gives it. Keys already in strictly
// ascending order give the identity at once. Without NaNs the keys are sorted
// as pairs with their positions (nearly sorted tables by insertion, others by
// std::sort); when no two keys are equal the ascending order is unique, so it
// is IndexHeap's. Equal keys take the pair heapsort, which is IndexHeap on
// another table, NaNs IndexHeap itself.
template <typename T>
short IndexExact(LONG n, const T *key, LONG *indx, WorkBlock *work, BOOL *distinct)
{
  BOOL found_distinct = FALSE;
  if (!distinct) distinct = &found_distinct;
  *distinct = FALSE;
  if (n < kSmallTable) return IndexHeap(n, key, indx);
  bool ascending = true, nan = false, adjacent_equal = false;
  for (LONG j = 1; j < n; j++) {
    ascending = ascending && key[j] < key[j + 1];
    adjacent_equal = adjacent_equal || key[j] == key[j + 1];
    nan = nan || IsNan(key[j]);
  }
  nan = nan || IsNan(key[n]);
  if (ascending) {
    for (LONG j = 1; j <= n; j++) indx[j] = j;
    *distinct = TRUE;
    return 1;
  }
  if (nan) return IndexHeap(n, key, indx);
  const size_t bytes = ((size_t)n + 1) * sizeof(KeyPos<T>);
  KeyPos<T> *a = (KeyPos<T> *)(work ? work->Reserve(bytes) : malloc(bytes));
  if (!a) return IndexHeap(n, key, indx);
  for (LONG j = 1; j <= n; j++) a[j] = {key[j], j};
  bool unique = false;
  if (!adjacent_equal) {
    if (!InsertionSortBounded(n, a))
      std::sort(a + 1, a + n + 1, [](const KeyPos<T> &u, const KeyPos<T> &v) { return u.key < v.key; });
    unique = true;
    for (LONG j = 1; j < n && unique; j++) unique = a[j].key < a[j + 1].key;
  }
  if (unique) {
    for (LONG j = 1; j <= n; j++) indx[j] = a[j].pos;
    *distinct = TRUE;
  } else {
    for (LONG j = 1; j <= n; j++) a[j] = {key[j], j};
    KeyPosHeap(n, a, indx);
  }
  if (!work) free(a);
  return 1;
}

} // namespace

short DIndexx(LONG n, double *arrin, LONG *indx) { return IndexExact(n, arrin, indx, nullptr, nullptr); }
short DIndexxWith(LONG n, double *arrin, LONG *indx, WorkBlock *work, BOOL *distinct)
{
  return IndexExact(n, arrin, indx, work, distinct);
}
short FIndexx(LONG n, float *arrin, LONG *indx) { return IndexExact(n, arrin, indx, nullptr, nullptr); }
short LIndexx(LONG n, LONG *arrin, LONG *indx) { return IndexExact(n, arrin, indx, nullptr, nullptr); }

// Reorders the records of one array by idx through a temporary copy. Records are
// `width` elements wide; record j starts at j*width. FALSE when the copy cannot
// be made.
template <typename T>
static BOOL ReorderRecords(LONG n, const LONG *idx, T *var, LONG width)
{
  if (n <= 0) return TRUE;
  size_t count = (size_t)(n + 1) * (size_t)width;
  T *wksp = (T *)calloc(count, sizeof(T));
  if (!wksp) return FALSE;
  // Records 1..n only: callers often pass a 0-based block shifted by one, so
  // record 0 is not theirs to read.
  memcpy(wksp + width, var + width, (size_t)n * (size_t)width * sizeof(T));
  for (LONG j = 1; j <= n; j++) {
    memcpy(var + (size_t)j * width, wksp + (size_t)idx[j] * width, sizeof(T) * (size_t)width);
  }
  free(wksp);
  return TRUE;
}

short LldSort123(LONG n, LONG *idx, LONG *lvar1, LONG *lvar2, double *dvar3)
{
  // Both temporaries are made before anything moves, so a failure reorders nothing.
  LONG *lwksp = (LONG *)calloc((size_t)n + 1, sizeof(LONG));
  if (!lwksp) {
    ShellMessage(L"Error", L"LldSort123()/lwksp - CORE ALLOCATION ERROR");
    return -1;
  }
  double *dwksp = (double *)calloc((size_t)n + 1, sizeof(double));
  if (!dwksp) {
    free(lwksp);
    ShellMessage(L"Error", L"LldSort123()/dwksp - CORE ALLOCATION ERROR");
    return -1;
  }
  LONG *lv[2] = {lvar1, lvar2};
  for (LONG *v : lv) {
    if (!v) continue;
    memcpy(lwksp, v, sizeof(LONG) * ((size_t)n + 1));
    for (LONG j = 1; j <= n; j++) v[j] = lwksp[idx[j]];
  }
  if (dvar3) {
    memcpy(dwksp, dvar3, sizeof(double) * ((size_t)n + 1));
    for (LONG j = 1; j <= n; j++) dvar3[j] = dwksp[idx[j]];
  }
  free(lwksp);
  free(dwksp);
  return 1;
}

short Csi6sfdrddASort(LONG n, LONG *idx, char *cvar, BOOL *bvar, short *svar, LONG *lvar, short *s6var,
                      float *fvar, double *dvar, LONG dvs_no)
{
  NumFuncTrace trace_fn(3, L"Csi6sfdrddASort()");
  static const TCHAR *fn = L"Csi6sfdrddASort()";
  LONG w = dvs_no > 0 ? dvs_no : 1;
  BOOL trace = NumTraceOn(115);
  if (cvar) {
    if (trace) NumTrace(L"CSI SORT - CHAR\n");
    if (!ReorderRecords(n, idx, cvar, w)) return (ShellMessage(L"Error", L"%ls/cwksp - CORE ALLOCATION ERROR", fn), -1);
  }
  if (bvar) {
    if (trace) NumTrace(L"CSI SORT - BOOL\n");
    if (!ReorderRecords(n, idx, bvar, w)) return (ShellMessage(L"Error", L"%ls/bwksp - CORE ALLOCATION ERROR", fn), -1);
  }
  if (svar) {
    if (trace) NumTrace(L"CSI SORT - SHORT\n");
    if (!ReorderRecords(n, idx, svar, w)) return (ShellMessage(L"Error", L"%ls/swksp - CORE ALLOCATION ERROR", fn), -1);
  }
  if (lvar) {
    if (trace) NumTrace(L"CSI SORT - INTEGER\n");
    if (!ReorderRecords(n, idx, lvar, w)) return (ShellMessage(L"Error", L"%ls/lwksp - CORE ALLOCATION ERROR", fn), -1);
  }
  if (fvar) {
    if (trace) NumTrace(L"CSI SORT - FLOAT\n");
    if (!ReorderRecords(n, idx, fvar, w)) return (ShellMessage(L"Error", L"%ls/fwksp - CORE ALLOCATION ERROR", fn), -1);
  }
  if (dvar) {
    if (trace) NumTrace(L"CSI SORT - DOUBLE\n");
    if (!ReorderRecords(n, idx, dvar, w)) return (ShellMessage(L"Error", L"%ls/dwksp - CORE ALLOCATION ERROR", fn), -1);
  }
  if (s6var) {
    if (trace) NumTrace(L"CSI SORT - SHORT6\n");
    if (!ReorderRecords(n, idx, s6var, 6)) return (ShellMessage(L"Error", L"%ls/swksp - CORE ALLOCATION ERROR", fn), -1);
  }
  return 1;
}

short Csi6sfdrddSort(LONG n, LONG *idx, char *cvar, short *svar, LONG *lvar, short *s6var, float *fvar,
                     double *dvar, LONG dvs_no)
{
  static const TCHAR *fn = L"Csi6sfdrddSort()";
  LONG w = dvs_no > 0 ? dvs_no : 1;
  if (cvar && !ReorderRecords(n, idx, cvar, 1)) return (ShellMessage(L"Error", L"%ls/cwksp - CORE ALLOCATION ERROR", fn), -1);
  if (svar && !ReorderRecords(n, idx, svar, 1)) return (ShellMessage(L"Error", L"%ls/swksp - CORE ALLOCATION ERROR", fn), -1);
  if (lvar && !ReorderRecords(n, idx, lvar, 1)) return (ShellMessage(L"Error", L"%ls/lwksp - CORE ALLOCATION ERROR", fn), -1);
  if (s6var && !ReorderRecords(n, idx, s6var, 6)) return (ShellMessage(L"Error", L"%ls/swksp - CORE ALLOCATION ERROR", fn), -1);
  if (fvar && !ReorderRecords(n, idx, fvar, 1)) return (ShellMessage(L"Error", L"%ls/fwksp - CORE ALLOCATION ERROR", fn), -1);
  if (dvar && !ReorderRecords(n, idx, dvar, w)) return (ShellMessage(L"Error", L"%ls/dwksp - CORE ALLOCATION ERROR", fn), -1);
  return 1;
}
