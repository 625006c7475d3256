// Comb integration: means or sums of a comb of windows in every sequence,
// the window edges as marker positions and the X:Y text file.
#include "opseq_fixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/readback_values.h"
#include "vexa/opseq/file_ops.h"
#include "vexa/records/cnl.h"

namespace {

// Every test uses processing set 0, the first argument of OSIFile, so Settings writes only that
// set's entries.
class Comb : public OpseqTest {
protected:
  // w is the half-width: a window centred at c spans c - w to c + w, for example 40 to 60 at c =
  // 50, w = 10.
  void Settings(LONG seq, double sp, double lo, double hi, LONG w) {
    Cnv.Seq_Sz[0] = seq;
    Cnv.CombSpacing_DAry[0] = sp;
    Cnv.CombLimLo_DAry[0] = lo;
    Cnv.CombLimHi_DAry[0] = hi;
    Cnv.CombWidth_LAry[0] = w;
  }
  // Stops at the first token that is not an integer; a missing file gives an empty vector.
  static std::vector<long> Lines(const std::string &name) {
    std::ifstream f(name);
    std::vector<long> v;
    long x;
    while (f >> x) v.push_back(x);
    return v;
  }
  // Mean (or sum) of points a..b of a sequence whose point p holds p.
  static float Window(long first, long a, long b, bool sum) {
    // Sums in double so that the reference itself adds no float rounding.
    double s = 0.0;
    for (long p = a; p <= b; ++p) s += (double)(first + p);
    // The count b - a + 1 is inclusive: Window(0, 40, 60, false) divides 1050 by 21 and gives 50.
    return (float)(sum ? s : s / (double)(b - a + 1));
  }
};

TEST_F(Comb, MeansOfTheWindowsOfEverySequence) {
  WriteFloats("in.bin", Ramp(2000));
  // 2000 points at 1000 per sequence make two sequences, each with centres 50, 150 up to 950: 20
  // outputs.
  Settings(1000, 100.0, 50.0, 950.0, 10);
  ASSERT_TRUE(OSIFile(0, 0, OSI_COMBINTG, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), 20u);
  std::vector<long> edges;
  for (long s = 0; s < 2; ++s)
    for (long j = 0; j < 10; ++j) {
      const long c = 50 + 100 * j;
      EXPECT_FLOAT_EQ(out[(size_t)(s * 10 + j)], Window(s * 1000, c - 10, c + 10, false)) << s << " " << j;
      // Edges are absolute point numbers in the file, so the second sequence adds 1000; each
      // window gives its first point, then its last.
      edges.push_back(s * 1000 + c - 10);
      edges.push_back(s * 1000 + c + 10);
    }
  EXPECT_EQ(Lines("out.bin.mks"), edges);
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"out.bin.mks");
}

TEST_F(Comb, SumsAndANewXYFile) {
  WriteFloats("in.bin", Ramp(1000));
  // The test expects negative limit and width to be stored back as their magnitudes while
  // selecting sums and the X:Y file.
  Settings(1000, 100.0, 50.0, -950.0, -10);
  ASSERT_TRUE(OSIFile(0, 0, OSI_COMBINTG, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(Cnv.CombWidth_LAry[0], 10);
  EXPECT_EQ(Cnv.CombLimHi_DAry[0], 950.0);
  std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), 10u);
  EXPECT_FLOAT_EQ(out[3], Window(0, 340, 360, true));
  std::ifstream xy("in.bin.txt");
  std::string line;
  int n = 0;
  while (std::getline(xy, line)) {
    std::istringstream row(line);
    double x, y;
    row >> x >> y;
    // Each row gives the window centre, then its sum.
    EXPECT_EQ(x, 50.0 + 100.0 * n);
    EXPECT_FLOAT_EQ((float)y, Window(0, (long)x - 10, (long)x + 10, true));
    ++n;
  }
  EXPECT_EQ(n, 10);
}

// The windows' values span decades: the X:Y file gives a weak one back
// within a relative 1e-6 and never as 0 (six decimals wrote it as 0); the
// centres keep their six decimals.
TEST_F(Comb, XYFileGivesWeakWindowsBackWithinTheirDigits) {
  WriteFloats("in.bin", Ramp(1000, 1e-12f, 1e-12f));
  Settings(1000, 100.0, 50.0, -950.0, -10);
  ASSERT_TRUE(OSIFile(0, 0, OSI_COMBINTG, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  const std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), 10u);
  std::ifstream xy("in.bin.txt");
  std::string line;
  size_t n = 0;
  while (std::getline(xy, line)) {
    std::istringstream row(line);
    std::string x;
    double y = 0.0;
    row >> x >> y;
    // std::to_string prints six decimals, so x must read exactly "50.000000", "150.000000" and so
    // on.
    EXPECT_EQ(x, std::to_string(50.0 + 100.0 * (double)n));  // "%lf"
    ASSERT_LT(n, out.size());
    EXPECT_TRUE(DecadeClose(y, out[n])) << line;
    ++n;
  }
  EXPECT_EQ(n, 10u);
}

TEST_F(Comb, ALastWindowPastTheSequenceEndDividesByItsOwnCount) {
  WriteFloats("in.bin", Ramp(100));
  Settings(100, 30.0, 15.0, 95.0, 10);
  ASSERT_TRUE(OSIFile(0, 0, OSI_COMBINTG, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  std::vector<float> out = ReadFloats("out.bin");
  // Windows at 15, 45, 75 and 105: the last holds only points 95 to 99.
  ASSERT_EQ(out.size(), 4u);
  // Points 5 to 25 average to 15.
  EXPECT_FLOAT_EQ(out[0], Window(0, 5, 25, false));
  EXPECT_FLOAT_EQ(out[2], Window(0, 65, 85, false));
  // Dividing 485 by its own 5 points gives 97; dividing by a full window's 21 would give about
  // 23.1.
  EXPECT_FLOAT_EQ(out[3], Window(0, 95, 99, false));
}

TEST_F(Comb, RefusesWhatCannotBeIntegrated) {
  WriteFloats("empty.bin", {});
  WriteFloats("in.bin", Ramp(100));
  Settings(0, 10.0, 5.0, 50.0, 2);
  EXPECT_FALSE(OSIFile(0, 0, OSI_COMBINTG, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  Settings(100, 0.0, 5.0, 50.0, 2);
  EXPECT_FALSE(OSIFile(0, 0, OSI_COMBINTG, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  Settings(100, 10.0, 5.0, 50.0, 2);
  EXPECT_FALSE(OSIFile(0, 0, OSI_COMBINTG, Name(L"empty.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"INPUT FILE=[empty.bin] HAS ZERO LENGTH"), 1);
  // The confirmation answered No.
  Answer({IDNO});
  // With the final argument TRUE a confirmation is asked; the No answer makes the call fail, and
  // the file list shows that neither this call nor the refusals above left any output or marker
  // file.
  EXPECT_FALSE(OSIFile(0, 0, OSI_COMBINTG, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, TRUE));
  EXPECT_EQ(Files(), (std::vector<std::string>{"empty.bin", "in.bin"}));
}

} // namespace
