// Index sorts and reorder routines: known permutations, ties, reversed and
// one-element input, record widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <random>
#include <vector>

#include "num_test_util.h"
#include "tests/support/heapsort_reference.h"
#include "vexa/numerics/sorting.h"

namespace {

// Keys and expected indices are both 1-based, as the index sorts use slot 0 of neither.
struct IndexCase {
  std::vector<double> keys;      // 1-based keys (element 0 unused)
  std::vector<LONG> expected;    // expected indx[1..n]
};

// The index lists keys in ascending order: for {3, 1, 2}, key 2 is smallest, then key 3, then key
// 1, giving {2, 3, 1}. The double, float and integer versions must each return 1 and agree
// exactly, including slot 0.
TEST(IndexSort, KnownPermutations)
{
  // The tie case follows the heapsort by hand: (5, 5, 1) -> 3, 2, 1.
  std::vector<IndexCase> cases = {
      {{0, 7}, {1}},
      {{0, 3, 1, 2}, {2, 3, 1}},
      {{0, 5, 5, 1}, {3, 2, 1}},
      {{0, 5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}},
      {{0, 1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (auto &c : cases) {
    LONG n = (LONG)c.keys.size() - 1;
    std::vector<LONG> di(n + 1), fi(n + 1), li(n + 1);
    std::vector<float> fk(c.keys.begin(), c.keys.end());
    std::vector<LONG> lk(c.keys.begin(), c.keys.end());
    EXPECT_EQ(DIndexx(n, c.keys.data(), di.data()), 1);
    EXPECT_EQ(FIndexx(n, fk.data(), fi.data()), 1);
    EXPECT_EQ(LIndexx(n, lk.data(), li.data()), 1);
    std::vector<LONG> got(di.begin() + 1, di.end());
    EXPECT_EQ(got, c.expected) << "n=" << n;
    EXPECT_EQ(di, fi);
    EXPECT_EQ(di, li);
  }
}

TEST(IndexSort, RandomKeysWithTiesGiveAscendingPermutation)
{
  // Seed 7 and values 0..20 force many ties; sorting a copy of the index must give exactly 1..n,
  // and keys read through it must never decrease.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 20);
  for (LONG n : {2, 3, 17, 256, 1001}) {
    std::vector<double> key(n + 1);
    for (LONG i = 1; i <= n; i++) key[i] = pick(gen);
    std::vector<LONG> indx(n + 1);
    DIndexx(n, key.data(), indx.data());
    std::vector<LONG> seen(indx.begin() + 1, indx.end());
    std::sort(seen.begin(), seen.end());
    for (LONG i = 0; i < n; i++) ASSERT_EQ(seen[i], i + 1);
    for (LONG i = 1; i < n; i++) ASSERT_LE(key[indx[i]], key[indx[i + 1]]);
  }
}

// Key tables of the kinds the index sorts take different paths for: already
// ascending, nearly ascending (local swaps), random, with ties, with signed
// zeros, and with NaNs.
struct KeyKind {
  const char *name;
  double (*key)(LONG i, LONG n, std::mt19937 &gen);
};

// Integer division i / 5 gives runs of five equal keys; in NearlyAscendingOneTie the middle key is
// set no higher than its left neighbour; 0.0 and -0.0 compare equal; and every eleventh key, from
// i = 4, is NaN.
const KeyKind kKeyKinds[] = {
    {"Ascending", [](LONG i, LONG, std::mt19937 &) { return 0.5 * i; }},
    {"NearlyAscending",
     [](LONG i, LONG, std::mt19937 &g) { return (double)i + 3.0 * std::uniform_real_distribution<double>(0, 1)(g); }},
    {"Random", [](LONG, LONG, std::mt19937 &g) { return std::uniform_real_distribution<double>(-1e3, 1e3)(g); }},
    {"Descending", [](LONG i, LONG n, std::mt19937 &) { return (double)(n - i); }},
    {"FewValues", [](LONG, LONG, std::mt19937 &g) { return (double)(g() % 7); }},
    {"AscendingWithTies", [](LONG i, LONG, std::mt19937 &) { return (double)(i / 5); }},
    {"NearlyAscendingOneTie",
     [](LONG i, LONG n, std::mt19937 &g) {
       return i == n / 2 ? (double)(i - 1) : (double)i + 0.9 * std::uniform_real_distribution<double>(0, 1)(g);
     }},
    {"AllEqual", [](LONG, LONG, std::mt19937 &) { return 4.0; }},
    {"SignedZeros", [](LONG i, LONG, std::mt19937 &g) { return i % 3 == 0 ? (g() % 2 ? 0.0 : -0.0) : (double)(g() % 50); }},
    {"WithNaN",
     [](LONG i, LONG, std::mt19937 &g) {
       return i % 11 == 4 ? std::numeric_limits<double>::quiet_NaN() : (double)(g() % 1000);
     }},
};

// Every path of the index sorts gives the heapsort's permutation, the order of
// equal keys included, for doubles, floats and integers.
TEST(IndexSort, EqualsTheHeapsortOnEveryKindOfTable)
{
  // A fixed seed keeps the tables repeatable. One WorkBlock is shared by every kind and size, so
  // each DIndexxWith call starts from a table left by a different sort.
  std::mt19937 gen(11);
  WorkBlock kept;
  for (const KeyKind &kind : kKeyKinds)
    for (LONG n : {1, 2, 15, 16, 17, 100, 5000, 40000}) {
      std::vector<double> key(n + 1);
      for (LONG i = 1; i <= n; i++) key[i] = kind.key(i, n, gen);
      std::vector<float> fkey(key.begin(), key.end());
      std::vector<LONG> lkey(n + 1);
      // NaN cannot be converted to LONG, so it becomes -5; other keys are floored, which creates
      // new ties.
      for (LONG i = 1; i <= n; i++) lkey[i] = std::isnan(key[i]) ? -5 : (LONG)std::floor(key[i]);
      std::vector<LONG> want(n + 1), got(n + 1);
      ReferenceHeapIndex(n, key.data(), want.data());
      ASSERT_EQ(DIndexx(n, key.data(), got.data()), 1);
      ASSERT_EQ(got, want) << kind.name << " n=" << n << " (double)";
      // The same with the work table kept from the sort before, and the
      // keys found all different only when no two are equal and none is NaN.
      BOOL distinct = 2;
      std::fill(got.begin(), got.end(), 0);
      // distinct starts at 2, a non-zero value, so a call that leaves it untouched counts as
      // claiming all keys differ and fails on any table with ties.
      ASSERT_EQ(DIndexxWith(n, key.data(), got.data(), &kept, &distinct), 1);
      ASSERT_EQ(got, want) << kind.name << " n=" << n << " (double, kept table)";
      bool all_different = true;
      // Strict < along the reference order is false for any tie or NaN. For n = 1 the loop does
      // not run and the keys count as all different.
      for (LONG j = 1; j < n; j++) all_different = all_different && key[want[j]] < key[want[j + 1]];
      if (distinct) {
        EXPECT_TRUE(all_different) << kind.name << " n=" << n;
      }
      // A report of all-different keys is required only from n = 16 up; smaller tables may report
      // FALSE even when no keys are equal.
      if (all_different && n >= 16) {
        EXPECT_TRUE(distinct) << kind.name << " n=" << n;
      }
      // Float and integer keys get their own reference, since rounding to float or flooring to
      // LONG can join keys that differ as doubles.
      ReferenceHeapIndex(n, fkey.data(), want.data());
      ASSERT_EQ(FIndexx(n, fkey.data(), got.data()), 1);
      ASSERT_EQ(got, want) << kind.name << " n=" << n << " (float)";
      ReferenceHeapIndex(n, lkey.data(), want.data());
      ASSERT_EQ(LIndexx(n, lkey.data(), got.data()), 1);
      ASSERT_EQ(got, want) << kind.name << " n=" << n << " (integer)";
    }
}

TEST(Reorder, LldSort123MovesEveryGivenArray)
{
  // New slot i takes the old element idx[i]: a becomes {30, 10, 20}. Slot 0 stays, and the nullptr
  // array is skipped.
  LONG idx[] = {0, 3, 1, 2};
  LONG a[] = {-1, 10, 20, 30};
  double d[] = {-1, 1.5, 2.5, 3.5};
  EXPECT_EQ(LldSort123(3, idx, a, nullptr, d), 1);
  EXPECT_EQ(std::vector<LONG>(a, a + 4), (std::vector<LONG>{-1, 30, 10, 20}));
  EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{-1, 3.5, 1.5, 2.5}));
}

TEST(Reorder, ASortMovesWholeRecords)
{
  // Three records (n = 3) of width 3; the six-short array always moves six.
  const LONG n = 3, w = 3;
  // Record r of the result is old record idx[r]; with idx[0] = 0, record 0 stays in place. Each
  // record of width w moves as a block.
  LONG idx[] = {0, 2, 3, 1};
  std::vector<double> d((n + 1) * w);
  std::vector<char> c((n + 1) * w);
  std::vector<BOOL> b((n + 1) * w);
  std::vector<short> s6((n + 1) * 6);
  std::vector<LONG> l((n + 1) * w);
  for (LONG r = 0; r <= n; r++) {
    for (LONG k = 0; k < w; k++) {
      d[r * w + k] = r * 10 + k;
      c[r * w + k] = (char)('a' + r);
      b[r * w + k] = r;
      l[r * w + k] = 100 * r + k;
    }
    for (LONG k = 0; k < 6; k++) s6[r * 6 + k] = (short)(r * 10 + k);
  }
  ASSERT_EQ(Csi6sfdrddASort(n, idx, c.data(), b.data(), nullptr, l.data(), s6.data(), nullptr, d.data(), w), 1);
  LONG old_of[] = {0, 2, 3, 1};
  for (LONG r = 0; r <= n; r++) {
    for (LONG k = 0; k < w; k++) {
      EXPECT_EQ(d[r * w + k], old_of[r] * 10 + k);
      EXPECT_EQ(c[r * w + k], (char)('a' + old_of[r]));
      EXPECT_EQ(b[r * w + k], old_of[r]);
      EXPECT_EQ(l[r * w + k], 100 * old_of[r] + k);
    }
    for (LONG k = 0; k < 6; k++) EXPECT_EQ(s6[r * 6 + k], old_of[r] * 10 + k);
  }
}

// Here the width 4 applies to the double array only: the two records of four doubles trade places,
// while the float and short arrays move one element per index.
TEST(Reorder, SortGivesRecordWidthToDoublesOnly)
{
  const LONG n = 2, w = 4;
  LONG idx[] = {0, 2, 1};
  std::vector<double> d((n + 1) * w);
  for (size_t i = 0; i < d.size(); i++) d[i] = (double)i;
  float f[] = {0.f, 1.f, 2.f};
  short s[] = {0, 1, 2};
  ASSERT_EQ(Csi6sfdrddSort(n, idx, nullptr, s, nullptr, nullptr, f, d.data(), w), 1);
  EXPECT_EQ(std::vector<double>(d.begin() + 4, d.end()), (std::vector<double>{8, 9, 10, 11, 4, 5, 6, 7}));
  EXPECT_EQ(f[1], 2.f);
  EXPECT_EQ(f[2], 1.f);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(s[2], 1);
}

// The reorder follows the index, not the values: a one-element or identity index leaves even an
// unordered array as it was.
TEST(Reorder, OneElementAndIdentityLeaveArraysUnchanged)
{
  LONG one[] = {0, 1};
  double d1[] = {9, 4};
  EXPECT_EQ(Csi6sfdrddASort(1, one, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, d1, 0), 1);
  EXPECT_EQ(d1[1], 4);
  LONG ident[] = {0, 1, 2, 3};
  float f[] = {0, 3, 1, 2};
  EXPECT_EQ(Csi6sfdrddSort(3, ident, nullptr, nullptr, nullptr, nullptr, f, nullptr, 0), 1);
  EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{0, 3, 1, 2}));
}

TEST(Reorder, IndexThenReorderSortsParallelArrays)
{
  std::vector<float> x = {0, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::vector<double> y = {0, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
  std::vector<LONG> idx(11);
  // On the falling x, FIndexx gives 10, 9, …, 1; applying it puts x in rising order, and y, moved
  // in parallel, runs 10 to 100.
  FIndexx(10, x.data(), idx.data());
  ASSERT_EQ(Csi6sfdrddASort(10, idx.data(), nullptr, nullptr, nullptr, nullptr, nullptr, x.data(), y.data(), 0), 1);
  for (int i = 1; i <= 10; i++) {
    EXPECT_EQ(x[i], (float)i);
    EXPECT_EQ(y[i], 10.0 * i);
  }
}

}  // namespace
