// Typed heap arrays: zero fill, resizing, freeing, failure paths and traces.
#include "vexa/core/typed_arrays.h"

#include <gtest/gtest.h>

#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include <cstdint>
#include <functional>

#include "vexa/core/debug_log.h"

#define DEBUG_LOG_FLNM_UTF8 "Vexa_Debug.log"

namespace {

// One type letter's 1-D routines, so one set of cases runs for every letter.
template <class T, short (*A)(T **, LONG), short (*R)(T **, LONG), void (*F)(T **)>
struct Letter1 {
  using Elem = T;
  // Each static member forwards to the routine given as a template argument, so the typed cases
  // below reach every letter through the same three names Alloc, ReAlloc and Free.
  static short Alloc(T **p, LONG n) { return A(p, n); }
  static short ReAlloc(T **p, LONG n) { return R(p, n); }
  static void Free(T **p) { F(p); }
};

// The same three forwarding members as Letter1, written out for the long long routines; in Letters
// it runs like any other letter, between LONG and ULONG.
struct LetterLL {
  using Elem = long long;
  static short Alloc(long long **p, LONG n) { return LLAlloc1Dim(p, n); }
  static short ReAlloc(long long **p, LONG n) { return LLReAlloc1Dim(p, n); }
  static void Free(long long **p) { LLFree1Dim(p); }
};

using Letters = ::testing::Types<
    Letter1<TCHAR, TAlloc1Dim, TReAlloc1Dim, TFree1Dim>, Letter1<char, CAlloc1Dim, CReAlloc1Dim, CFree1Dim>,
    Letter1<BOOL, BAlloc1Dim, BReAlloc1Dim, BFree1Dim>, Letter1<short, SAlloc1Dim, SReAlloc1Dim, SFree1Dim>,
    Letter1<unsigned short, USAlloc1Dim, USReAlloc1Dim, USFree1Dim>, Letter1<int, IAlloc1Dim, IReAlloc1Dim, IFree1Dim>,
    Letter1<LONG, LAlloc1Dim, LReAlloc1Dim, LFree1Dim>, LetterLL, Letter1<ULONG, ULAlloc1Dim, ULReAlloc1Dim, ULFree1Dim>,
    Letter1<float, FAlloc1Dim, FReAlloc1Dim, FFree1Dim>, Letter1<double, DAlloc1Dim, DReAlloc1Dim, DFree1Dim>>;

template <class L>
class TypedArray1D : public ::testing::Test {};
// Each TYPED_TEST below runs once for every one of the eleven entries in Letters.
TYPED_TEST_SUITE(TypedArray1D, Letters);

// An Alloc on a live pointer still returns 1 and hands back a fresh zeroed block; the trace test
// below shows the old block is freed first in one dimension.
TYPED_TEST(TypedArray1D, AllocReplacesLiveArrayWithZeroFilledOne) {
  using T = typename TypeParam::Elem;
  T *p = nullptr;
  ASSERT_EQ(TypeParam::Alloc(&p, 8), 1);
  // Values from 1 upward are nonzero in every letter, including BOOL and char, so the zero check
  // after the second Alloc shows a fresh fill and not leftovers.
  for (int i = 0; i < 8; i++) p[i] = (T)(i + 1);
  ASSERT_EQ(TypeParam::Alloc(&p, 16), 1);
  for (int i = 0; i < 16; i++) EXPECT_EQ(p[i], (T)0) << i;
  TypeParam::Free(&p);
  EXPECT_EQ(p, nullptr);
  TypeParam::Free(&p);  // a second free is harmless
  EXPECT_EQ(p, nullptr);
}

// ReAlloc from null acts as a zero-filled Alloc, growing and shrinking keep the leading values,
// and a count of 0 frees the block and still reports success.
TYPED_TEST(TypedArray1D, ReAllocKeepsValuesFreesAtZeroAndAllocatesFromNull) {
  using T = typename TypeParam::Elem;
  T *p = nullptr;
  ASSERT_EQ(TypeParam::ReAlloc(&p, 4), 1);  // from null: zero filled
  for (int i = 0; i < 4; i++) EXPECT_EQ(p[i], (T)0);
  for (int i = 0; i < 4; i++) p[i] = (T)(10 + i);
  // Growing from 4 to 1000 elements must carry 10 to 13 into the new block.
  ASSERT_EQ(TypeParam::ReAlloc(&p, 1000), 1);
  for (int i = 0; i < 4; i++) EXPECT_EQ(p[i], (T)(10 + i));
  ASSERT_EQ(TypeParam::ReAlloc(&p, 2), 1);
  EXPECT_EQ(p[1], (T)11);
  ASSERT_EQ(TypeParam::ReAlloc(&p, 0), 1);
  EXPECT_EQ(p, nullptr);
}

TYPED_TEST(TypedArray1D, NegativeSizeFails) {
  using T = typename TypeParam::Elem;
  T *p = nullptr;
  // A negative count is refused with -1 before anything is allocated, so p stays null.
  EXPECT_EQ(TypeParam::Alloc(&p, -1), -1);
  EXPECT_EQ(p, nullptr);
}

// Limits every block to fewer bytes than the test's big request for the
// lifetime of the object.
struct FailAbove {
  // Sets the fail limit for the object's lifetime; the destructor puts it back to 0, the setting
  // the other tests run under.
  explicit FailAbove(unsigned long long bytes) { TypedArraySetFailLimit(bytes); }
  ~FailAbove() { TypedArraySetFailLimit(0); }
};

TEST(TypedArrays, FailedResizeKeepsTheCallersBlockAndData) {
  float *p = nullptr;
  ASSERT_EQ(FAlloc1Dim(&p, 10), 1);
  for (int i = 0; i < 10; i++) p[i] = 0.5f * i;
  float *before = p;
  {
    FailAbove limit(1000);
    // 1000 floats need 4,000 bytes, over the 1,000-byte limit, so the resize fails with -1.
    EXPECT_EQ(FReAlloc1Dim(&p, 1000), -1);
  }
  // After the failure the caller's pointer and its ten values 0, 0.5, ..., 4.5 must be exactly as
  // before.
  ASSERT_EQ(p, before);
  for (int i = 0; i < 10; i++) EXPECT_EQ(p[i], 0.5f * i);
  FFree1Dim(&p);
}

TEST(TypedArrays, LongLongSizesBeyond32Bits) {
  long long *p = nullptr;
  // More elements than a 32-bit count holds: refused by the limit, not cut.
  FailAbove limit(1ull << 40);
  // 2^40 elements of 8 bytes ask for 2^43 bytes, above the 2^40-byte limit, so the call returns -1
  // without really reserving that much.
  EXPECT_EQ(LLAlloc1Dim(&p, 1ll << 40), -1);
  EXPECT_EQ(p, nullptr);
}

TEST(TypedArrays, ReAlloc2DimGrowsAndShrinksRows) {
  double **a = nullptr;
  ASSERT_EQ(DAlloc2Dim(&a, 3, 4), 1);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) a[i][j] = 10 * i + j;
  // Old row count 3, new row count 5, column count 2: rows 0 to 2 keep their first two values,
  // e.g. a[2][1] stays 21, and rows 3 and 4 are new.
  ASSERT_EQ(DReAlloc2Dim(&a, 3, 5, 2), 1);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 2; j++) EXPECT_EQ(a[i][j], 10 * i + j);
  a[3][1] = 31;
  a[4][1] = 41;
  // Shrinking from 5 rows back to 3 keeps column 1 of the surviving rows.
  ASSERT_EQ(DReAlloc2Dim(&a, 5, 3, 2), 1);
  for (int i = 0; i < 3; i++) EXPECT_EQ(a[i][1], 10 * i + 1);
  // DFree2Dim needs the current row count, 3 here, to free each row before the pointer array.
  DFree2Dim(&a, 3);
  EXPECT_EQ(a, nullptr);
  // From a null array every row is new.
  LONG **l = nullptr;
  // An old row count of 0 with a null array makes every row new, so l[1][1] is writable.
  ASSERT_EQ(LReAlloc2Dim(&l, 0, 2, 2), 1);
  l[1][1] = 7;
  LFree2Dim(&l, 2);
  EXPECT_EQ(l, nullptr);
}

TEST(TypedArrays, FailedTwoAndThreeDimAllocationsLeaveNothingBehind) {
  // Records every message box, so the end of the test can show that a failed allocation shows
  // none.
  MsgBoxRecorder boxes;
  float **a2 = nullptr;
  float ***a3 = nullptr;
  {
    FailAbove limit(1000);  // the pointer arrays fit, the 4,000-byte rows do not
    EXPECT_EQ(FAlloc2Dim(&a2, 3, 1000), -1);
    EXPECT_EQ(FAlloc3Dim(&a3, 2, 2, 1000), -1);
  }
  EXPECT_EQ(a2, nullptr);
  EXPECT_EQ(a3, nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(TypedArrays, FailedRowResizeLeavesEveryCallerRowValid) {
  float **a = nullptr;
  ASSERT_EQ(FAlloc2Dim(&a, 4, 8), 1);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 8; j++) a[i][j] = (float)(i * 8 + j);
  float **before = a;
  {
    FailAbove limit(1000);
    // Old row count 4, new row count 6 with 1000 columns: each 4,000-byte row is over the limit,
    // so the call fails and all four old rows keep their values.
    EXPECT_EQ(FReAlloc2Dim(&a, 4, 6, 1000), -1);
  }
  ASSERT_EQ(a, before);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 8; j++) EXPECT_EQ(a[i][j], (float)(i * 8 + j));
  FFree2Dim(&a, 4);
}

TEST(TypedArrays, ThreeDimensionsHoldIndependentBlocks) {
  double ***a = nullptr;
  ASSERT_EQ(DAlloc3Dim(&a, 2, 3, 4), 1);
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 4; k++) a[i][j][k] = 100 * i + 10 * j + k;
  EXPECT_EQ(a[1][2][3], 123);
  EXPECT_EQ(a[0][1][0], 10);
  DFree3Dim(&a, 2, 3);
  EXPECT_EQ(a, nullptr);
}

TEST(TypedArrays, NonNullPointerToMultiDimAllocatorWarnsWithItsName) {
  struct Case {
    std::function<short(void)> call;
    std::wstring text;
  };
  float **f2 = nullptr;
  double ***d3 = nullptr;
  ASSERT_EQ(FAlloc2Dim(&f2, 1, 1), 1);
  ASSERT_EQ(DAlloc3Dim(&d3, 1, 1, 1), 1);
  float **f2_old = f2;
  double ***d3_old = d3;
  // The two routines word the warning differently, one with blank lines and one with a dash.
  const Case cases[] = {
      {[&] { return FAlloc2Dim(&f2, 2, 2); }, L"FAlloc2Dim()\n\nPOINTER SHOULD BE NULL"},
      {[&] { return DAlloc3Dim(&d3, 1, 1, 1); }, L"DAlloc3Dim() - POINTER SHOULD BE NULL"},
  };
  for (const Case &c : cases) {
    // A fresh recorder per case means each case sees exactly its own single box.
    MsgBoxRecorder boxes;
    EXPECT_EQ(c.call(), 1);
    auto got = boxes.Boxes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, c.text);
    EXPECT_EQ(got[0].caption, L"Warning");
  }
  // The old arrays were replaced, not freed: the caller still owns them.
  FFree2Dim(&f2_old, 1);
  DFree3Dim(&d3_old, 1, 1);
  FFree2Dim(&f2, 2);
  DFree3Dim(&d3, 1, 1);
}

TEST(TypedArrays, TraceLinesWhileAllocationAreaIsOn) {
  TempDir dir;
  MsgBoxRecorder boxes;
  // Tracing starts with the allocation area; the expected log shows the second FAlloc1Dim on a
  // live p writes FFree1Dim first, and FFree2Dim writes a single line, not one per row.
  DebugOpenClose(DEBUG_AREA_ALLOC, FALSE, FALSE);
  float *p = nullptr;
  ASSERT_EQ(FAlloc1Dim(&p, 5), 1);
  ASSERT_EQ(FAlloc1Dim(&p, 7), 1);
  float **a = nullptr;
  ASSERT_EQ(FAlloc2Dim(&a, 2, 3), 1);
  FFree2Dim(&a, 2);
  FFree1Dim(&p);
  // Closing with area 0 before reading, so the log holds every line.
  DebugOpenClose(0, FALSE, FALSE);
  EXPECT_EQ(TempDir::ReadText(DEBUG_LOG_FLNM_UTF8),
            "FAlloc1Dim [5]\nFFree1Dim\nFAlloc1Dim [7]\nFAlloc2Dim [2][3]\nFFree2Dim\nFFree1Dim\n");
  // Nothing is traced in any other area.
  DebugOpenClose(DEBUG_AREA_FILE, FALSE, FALSE);
  ASSERT_EQ(FAlloc1Dim(&p, 5), 1);
  FFree1Dim(&p);
  DebugOpenClose(0, FALSE, FALSE);
  // After the reopen with the file area the log is empty, so none of the earlier lines remain and
  // no allocation line was added.
  EXPECT_EQ(TempDir::ReadText(DEBUG_LOG_FLNM_UTF8), "");
}

}  // namespace

namespace {

// Size returns a 64-byte aligned block, reusing it while the request fits and replacing it when
// larger.
TEST(WorkArrayTest, KeepsItsBlockWhileLargeEnoughAndHonoursTheFailLimit) {
  WorkArray<double> w;
  EXPECT_EQ(w.Data(), nullptr);
  double *a = w.Size(1000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ((uintptr_t)a % 64, 0u);
  for (int i = 0; i < 1000; i++) a[i] = i;
  // Smaller and equal requests reuse the block and leave its contents.
  EXPECT_EQ(w.Size(10), a);
  EXPECT_EQ(w.Size(1000), a);
  EXPECT_EQ(a[999], 999.0);
  EXPECT_EQ(w.Data(), a);
  // A larger one replaces it; the new block is as aligned and as usable.
  double *b = w.Size(100000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ((uintptr_t)b % 64, 0u);
  b[99999] = 1.0;
  // Size(0) fits in any block, so it returns the current one.
  EXPECT_EQ(w.Size(0), b);
  // The fail limit refuses a request at or over it even from the kept block.
  TypedArraySetFailLimit(8 * 1000);
  EXPECT_EQ(w.Size(1000), nullptr);
  EXPECT_EQ(w.Size(999), b);
  TypedArraySetFailLimit(0);
  EXPECT_EQ(w.Size(-1), nullptr);
  w.Free();
  EXPECT_EQ(w.Data(), nullptr);
  // After Free the next request allocates anew.
  EXPECT_NE(w.Size(3), nullptr);
}

}  // namespace
