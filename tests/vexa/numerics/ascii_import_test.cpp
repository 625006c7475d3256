// ASCII spectrum import: straight lines come out exact on the output grid
// (a natural spline reproduces a line) for even, uneven and falling scans;
// the grid sizes and their warnings; title lines, "xyt" files, gaps and
// repeated frequencies; appending with resampling and substitution between
// the marks; and refusals and aborts that leave every output as it was.
#include "vexa/numerics/ascii_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_size_limit.h"
#include "support/msgbox_recorder.h"
#include "support/temp_dir.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/numerics/array_files.h"
#include "vexa/numerics/grid_linearize.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"
#include "vexa/records/win.h"

namespace {

// The records as the program starts with them.
const CNVDEF *const kCnvStart = new CNVDEF(Cnv);
// SetUp copies both saved records back into Cnv and Dsp, so each test starts from the program's
// initial settings whatever an earlier test changed.
const DSPDEF *const kDspStart = new DSPDEF(Dsp);

// Every table is filled with this line, and a natural spline reproduces a line, so the expected
// output at any grid frequency is this value: Line(100) = 55, Line(200) = 130.
double Line(double f) { return 0.75 * f - 20.0; }

// from, from + step, ... up to `to`.
std::vector<double> Range(double from, double to, double step) {
  // The value is computed as from + i * step rather than summed, so rounding does not build up
  // over many steps; Range(100, 200, 1) gives 101 values and Range(200, 100, -1) gives 200 down to
  // 100.
  std::vector<double> x;
  for (int i = 0;; i++) {
    double f = from + i * step;
    // The 1e-9 slack keeps `to` itself when from + i * step lands a hair past it; the test flips
    // with the sign of step so falling ranges stop below `to`.
    if (step > 0 ? f > to + 1e-9 : f < to - 1e-9) break;
    x.push_back(f);
  }
  return x;
}

class AsciiImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Cnv = *kCnvStart;
    Dsp = *kDspStart;
    // The display is given 100 points per full range; the dialog test expects Dsp.Fsr to come out
    // as one per point of it.
    Dsp.Pts_FSR = 100;
    // Both marks at zero, so no marked region limits a conversion unless a test sets one.
    Win.Mark_LAry[0][0] = Win.Mark_LAry[0][1] = 0;
    WinActiveChannelMake(9);
    ItnScl_DVal = 1.0;
    Cnv.A2B_Cnv_Chn[1] = 2;  // Y1 from column 2
    SetPath("table.txt");
  }
  // The allocation limit a test sets is reset here so it does not carry into the next test.
  void TearDown() override { TypedArraySetFailLimit(0); }

  static void SetPath(const std::string &name) {
    // Each char is widened on its own, which is enough for the plain ASCII names these tests use.
    std::wstring w(name.begin(), name.end());
    wcscpy(Cnv.A2B_Ascii_Path, w.c_str());
  }
  // A table of "x y" rows.
  static void WriteRows(const std::string &name, const std::vector<double> &x, std::function<double(double)> y,
                        const std::string &head = "", const std::string &tail = "") {
    std::ostringstream out;
    // Twelve digits keep the written frequencies and values close enough that the 2e-5 checks on
    // the output test the spline, not the text.
    out.precision(12);
    out << head;
    for (double f : x) out << f << " " << y(f) << "\n";
    out << tail;
    // Binary mode writes exactly "\n" line ends, so the line numbers the import reports match the
    // rows written.
    std::ofstream(name, std::ios::binary) << out.str();
  }
  static std::vector<float> Floats(const TCHAR *name) {
    float *f = nullptr;
    ULONG n = 0;
    std::vector<float> v;
    // A file that cannot be read gives an empty vector, so the size checks in the tests fail
    // instead of reading stale data.
    if (ManBinFileRead(name, nullptr, &f, nullptr, ARRAY_FILE_FLOAT, 0, 0, &n, FALSE)) v.assign(f, f + n);
    FFree1Dim(&f);
    return v;
  }
  static bool TempFilesLeft() {
    for (auto &e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().rfind("__a2b", 0) == 0) return true;
    return false;
  }
  bool Seen(const std::wstring &text) {
    for (auto &b : boxes_.Boxes())
      if (b.text == text) return true;
    return false;
  }
  // The grid value j of the current settings.
  static double GridFrq(long j) { return Cnv.A2B_OutFrq_L + j * Cnv.A2B_OutDig_Res * Cnv.A2B_FrqScan_Dir; }

  TempDir dir_;
  // The recorder is built with IDNO; tests that expect a question queue their own answer with
  // Queue before the call.
  MsgBoxRecorder boxes_{IDNO};
};

struct LineCase {
  const char *name;
  std::vector<double> x;
  double out_step;
};

class LineOnGrid : public AsciiImportTest, public ::testing::WithParamInterface<LineCase> {};

std::vector<double> Uneven() {
  std::vector<double> x;
  // Steps are 1 plus at most ±0.6 from the sine term, so spacing ranges from 0.4 to 1.6 and the
  // frequencies still only rise.
  for (int i = 0; i <= 100; i++) x.push_back(100.0 + i + 0.3 * std::sin(1.7 * i));
  return x;
}

TEST_P(LineOnGrid, ComesOutExactAtEveryGridPoint) {
  const LineCase &c = GetParam();
  WriteRows("table.txt", c.x, Line);
  Cnv.A2B_OutDig_Res = c.out_step;
  // The first call fills the range, direction and valid-line count checked below; the second
  // writes the output files.
  ASSERT_TRUE(CnvA2BFile(0, TRUE, FALSE));
  ASSERT_TRUE(CnvA2BFile(2, FALSE, FALSE));
  const double span = std::fabs(c.x.back() - c.x.front());
  // Rounds span / step to whole steps and adds the end point: a span of 100 at step 1 gives
  // (long)(101.5) = 101 points.
  const long points = (long)(span / c.out_step + 1.5);
  EXPECT_NEAR(Cnv.A2B_InFrq_L, c.x.front(), 1e-8);
  EXPECT_NEAR(Cnv.A2B_InFrq_H, c.x.back(), 1e-8);
  EXPECT_EQ(Cnv.A2B_OutFrq_L, Cnv.A2B_InFrq_L);
  EXPECT_EQ(Cnv.A2B_OutFrq_H, Cnv.A2B_InFrq_H);
  EXPECT_EQ(Cnv.A2B_FrqScan_Dir, c.x.back() > c.x.front() ? 1.0 : -1.0);
  EXPECT_EQ(Cnv.A2B_Valid_Lns, (LONG)c.x.size());
  std::vector<float> out = Floats(L"Output1.bin");
  ASSERT_EQ((long)out.size(), points);
  // The step is adjusted so that whole steps span the input range exactly, which is why the
  // frequencies from GridFrq land on both ends.
  EXPECT_NEAR(Cnv.A2B_OutDig_Res * (points - 1), span, 1e-8);
  for (long j = 0; j < points; j++) EXPECT_NEAR(out[j], Line(GridFrq(j)), 2e-5) << "grid point " << j;
  // Only Y1 is given a column in SetUp, so only the first output is expected.
  EXPECT_FALSE(std::filesystem::exists("Output2.bin"));
  EXPECT_FALSE(std::filesystem::exists("Output3.bin"));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The case names become the test names through the last argument.
INSTANTIATE_TEST_SUITE_P(Scans, LineOnGrid,
                         ::testing::Values(LineCase{"EvenSteps101Points", Range(100, 200, 1), 1.0},
                                           LineCase{"UnevenStepsQuarterGrid", Uneven(), 0.25},
                                           LineCase{"FallingScan", Range(200, 100, -1), 1.0}),
                         [](const ::testing::TestParamInfo<LineCase> &i) { return std::string(i.param.name); });

TEST_F(AsciiImportTest, DialogCallPutsTheOutputIntoTheDisplay) {
  WriteRows("table.txt", Range(100, 200, 1), Line);
  // Answers the auto-scale question the dialog call asks once the output is written.
  boxes_.Queue(IDYES);  // AUTO SCALE & OFFSET?
  ASSERT_TRUE(CnvA2BFile(2, TRUE, TRUE));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, L"AUTO SCALE & OFFSET?");
  EXPECT_EQ(std::wstring(Dsp.TFlnm[1]), L"Output1.bin");
  EXPECT_TRUE(Dsp.Dsp_Stat[1]);
  EXPECT_EQ(Win.Act_ChnNo, 1);
  EXPECT_EQ(Dsp.Init_FrqAbs, 100.0);
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 1.0 * Dsp.Pts_FSR);
  double mn = Line(100), mx = Line(200);
  EXPECT_FLOAT_EQ(Cnv.A2B_MinValue[1], (float)mn);
  EXPECT_FLOAT_EQ(Cnv.A2B_MaxValue[1], (float)mx);
  // mn = 55 and mx = 130 span 75, so Mult = 9.8 / 75 ≈ 0.1307 and the offset below is -55 + 0.75 =
  // -54.25.
  EXPECT_NEAR(Dsp.Mult[1], 9.8 / (mx - mn), 1e-6);
  EXPECT_NEAR(Dsp.OffSet[1], -mn + 0.01 * (mx - mn), 1e-4);
}

TEST_F(AsciiImportTest, TitleLineOfAChosenFileMovesTheFirstDataLine) {
  WriteRows("table.txt", Range(100, 200, 1), Line, "frequency intensity\n");
  ASSERT_TRUE(CnvA2BFile(2, TRUE, FALSE));
  EXPECT_EQ(Cnv.A2B_Header_Lns, 2);
  EXPECT_EQ(Cnv.A2B_Tailer_Lns, 102);
  EXPECT_EQ(Floats(L"Output1.bin").size(), 101u);
  // A one-line file without a number tries line 2 once and gives up.
  std::ofstream("title.txt") << "frequency intensity\n";
  SetPath("title.txt");
  // The call still succeeds on a file with no data, and the first data line stays where it was
  // set.
  Cnv.A2B_Header_Lns = 1;
  EXPECT_TRUE(CnvA2BFile(1, TRUE, FALSE));
  EXPECT_EQ(Cnv.A2B_Header_Lns, 1);
}

struct GridCase {
  const char *name;
  double out_step;
  double expect_step;
  // The exact text of the one box expected, or null when the call must show none.
  const wchar_t *warning;  // null: none
};

class GridSize : public AsciiImportTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridSize, WholeStepsSpanTheRange) {
  const GridCase &c = GetParam();
  WriteRows("table.txt", Range(100, 200, 1), Line);
  Cnv.A2B_OutDig_Res = c.out_step;
  // A scan of the settings makes no array: a limit far below the grid
  // would make any allocation fail with a box.
  TypedArraySetFailLimit(1 << 16);
  ASSERT_TRUE(CnvA2BFile(0, FALSE, FALSE));
  // 100 / 0.3 = 333.3 steps becomes 333 whole steps (334 points); 1e-9 would give 1e11 points and
  // is held to 2^28 points, a step of 100 / (2^28 - 1); 1000 exceeds the span and gives two
  // points, a step of 100.
  EXPECT_DOUBLE_EQ(Cnv.A2B_OutDig_Res, c.expect_step);
  if (c.warning) {
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, c.warning);
  } else {
    EXPECT_TRUE(boxes_.Boxes().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GridSize,
    ::testing::Values(GridCase{"Step0p3Gives334Points", 0.3, 100.0 / 333, nullptr},
                      GridCase{"TooLongGivesTheLimit", 1e-9, 100.0 / ((1 << 28) - 1),
                               L"OUTPUT FILE SIZE TOO LONG: [1.0000e+11] POINTS PER CHANNEL ABOVE THE LIMIT OF "
                               L"[268435456]\n\nREDEFINING OUTPUT RESOLUTION"},
                      GridCase{"TooShortGivesTwoPoints", 1000.0, 100.0,
                               L"OUTPUT FILE SIZE TOO SHORT (<2 POINTS)\n\nREDEFINING OUTPUT RESOLUTION"}),
    [](const ::testing::TestParamInfo<GridCase> &i) { return std::string(i.param.name); });

// Two-line tables over huge ranges: the grid is held to the limit with a
// warning naming it, whatever the step asked (1.0 included).
TEST_F(AsciiImportTest, HugeRangesMeetTheGridLimitWithAWarning) {
  struct Case {
    const char *what;
    const char *table;
    double step;
    double span;
  };
  const Case cases[] = {
      {"1e9 at 1e-3", "0 1\n1e9 2\n", 1e-3, 1e9},
      {"1e150 at 1", "0 1\n1e150 2\n", 1.0, 1e150},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    // Truncating rewrites the table for each case, so a shorter table leaves no rows from the
    // previous one.
    std::ofstream("table.txt", std::ios::binary | std::ios::trunc) << c.table;
    // Cleared so each case's grid comes from its own table, not from the range the previous case
    // left.
    Cnv.A2B_OutFrq_L = Cnv.A2B_OutFrq_H = 0.0;
    Cnv.A2B_OutDig_Res = c.step;
    TypedArraySetFailLimit(1 << 16);
    ASSERT_TRUE(CnvA2BFile(1, FALSE, FALSE));
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text.rfind(L"OUTPUT FILE SIZE TOO LONG: [", 0), 0u);
    EXPECT_NE(boxes_.Boxes()[0].text.find(L"] POINTS PER CHANNEL ABOVE THE LIMIT OF [268435456]"), std::wstring::npos);
    // The step becomes the span over 2^28 - 1 steps, 2^28 points, even when the asked step of 1.0
    // would already be far above the limit.
    EXPECT_DOUBLE_EQ(Cnv.A2B_OutDig_Res, c.span / ((1 << 28) - 1));
  }
}

// Tables whose numbers give no finite grid are refused where they are read,
// naming the file and the line, and the outputs stay as they were: a range
// whose spline step is not finite (the 12-byte "0 1" / "1e300 2", which made
// 1 GiB of non-finite values), a frequency of "inf", an intensity of "nan".
TEST_F(AsciiImportTest, TablesWithoutAFiniteGridAreRefusedWithTheirLine) {
  struct Case {
    const char *what;
    const char *table;
    const wchar_t *box;
  };
  const Case cases[] = {
      {"a range of 1e300", "0 1\n1e300 2\n",
       L"ASCII FILE [table.txt]\n\nFREQUENCIES [0.000000e+00] TO [1.000000e+300] OF LINES [1] TO [2] SPAN "
       L"[1.000000e+300]: THE GRID STEP IS NOT FINITE\n\nABORTING"},
      {"an infinite last frequency", "0 1\n1 2\ninf 3\n",
       L"ASCII FILE [table.txt]\n\nLINE [3]: FREQUENCY [inf] IS NOT A FINITE NUMBER\n\nABORTING"},
      {"a nan intensity", "0 1\n1 nan\n2 3\n3 4\n",
       L"ASCII FILE [table.txt]\n\nLINE [2]: VALUE [nan] IS NOT A FINITE NUMBER\n\nABORTING"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    std::ofstream("table.txt", std::ios::binary | std::ios::trunc) << c.table;
    // Four known bytes in the output show whether a refused conversion wrote to it.
    TempDir::WriteBytes("Output1.bin", {1, 2, 3, 4});
    Cnv.A2B_OutFrq_L = Cnv.A2B_OutFrq_H = 0.0;
    // Header and tail counts are set for every case so each reads its whole table, not the range a
    // previous case left.
    Cnv.A2B_Header_Lns = 1;
    Cnv.A2B_Tailer_Lns = 0;
    Cnv.A2B_OutDig_Res = 1.0;
    EXPECT_FALSE(CnvA2BFile(2, FALSE, FALSE));
    EXPECT_TRUE(Seen(c.box));
    EXPECT_EQ(TempDir::ReadBytes("Output1.bin"), std::vector<unsigned char>({1, 2, 3, 4}));
    EXPECT_FALSE(TempFilesLeft());
  }
}

// A grid above ten million points is converted from the dialog only after a
// question (No changes nothing and makes no array); a script is not asked,
// and an array that cannot be made is named.
TEST_F(AsciiImportTest, LargeGridsAreAskedFromTheDialogAndFailedArraysNamed) {
  TempDir::WriteBytes("Output1.bin", {1, 2, 3, 4});
  // A span of 20000000 at step 1 gives 20000001 points; at 4 bytes each that is 80000004 bytes,
  // the 76 MB in the question.
  std::ofstream("table.txt", std::ios::binary) << "0 1\n20000000 2\n";
  Cnv.A2B_OutDig_Res = 1.0;
  Cnv.A2B_Min_FrqSp = 1.0;
  Cnv.A2B_Max_FrqSp = 1e9;
  // A 65536-byte allocation limit guarantees the grid array cannot be made, so the second call's
  // failure must be the one named in its box.
  TypedArraySetFailLimit(1 << 16);
  boxes_.Queue(IDNO);
  // With the third argument TRUE the question is asked; the queued No ends the call with no array
  // made and Output1.bin untouched.
  EXPECT_FALSE(CnvA2BFile(2, FALSE, TRUE));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            L"OUTPUT GRID OF [20000001] POINTS PER CHANNEL\n\n[1] OUTPUT FILE(S) OF [76] MB EACH\n\nCONVERT [YES] | "
            L"ABORT [NO]?");
  EXPECT_EQ(TempDir::ReadBytes("Output1.bin"), std::vector<unsigned char>({1, 2, 3, 4}));
  EXPECT_FALSE(TempFilesLeft());
  boxes_.Clear();
  // With the third argument FALSE nothing is asked, so the call goes on to allocate the grid and
  // fails with the allocation box.
  EXPECT_FALSE(CnvA2BFile(2, FALSE, FALSE));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, L"CnvA2BFile()/o_itn_fpt - CORE ALLOCATION ERROR\n\n[20000001] FLOATS");
  EXPECT_EQ(TempDir::ReadBytes("Output1.bin"), std::vector<unsigned char>({1, 2, 3, 4}));
}

struct ProgressLog {
  std::vector<std::pair<double, double>> calls;
  // The number of the report at which RecordProgress returns FALSE.
  size_t stop_at = 0;  // 0: never
};
BOOL RecordProgress(void *ctx, double done, double total) {
  ProgressLog *log = (ProgressLog *)ctx;
  log->calls.emplace_back(done, total);
  // Keeps returning TRUE while fewer than stop_at reports are logged, so stop_at = 1 stops at the
  // very first report.
  return log->stop_at == 0 || log->calls.size() < log->stop_at;
}

// The conversion reports its progress up to the whole work; a stop at any
// report ends it with every output as it was.
TEST_F(AsciiImportTest, ProgressReachesTheWholeAndAStopLeavesTheOutputs) {
  WriteRows("table.txt", Range(100, 200, 1), Line);
  // A span of 100 at step 1e-4 is 1e6 steps, 1000001 points, enough work for many progress
  // reports.
  Cnv.A2B_OutDig_Res = 1e-4;  // a grid of a million points
  ProgressLog full;
  ASSERT_TRUE(CnvA2BFileProgress(2, FALSE, FALSE, RecordProgress, &full));
  ASSERT_GE(full.calls.size(), 10u);
  for (size_t i = 1; i < full.calls.size(); i++) {
    EXPECT_GE(full.calls[i].first, full.calls[i - 1].first) << i;
    EXPECT_LE(full.calls[i].first, full.calls[i].second) << i;
  }
  EXPECT_EQ(full.calls.back().first, full.calls.back().second);
  EXPECT_EQ(Floats(L"Output1.bin").size(), 1000001u);
  // Stops at the first report, a middle one and the next-to-last, each of which must leave the
  // prefilled output as it was.
  for (size_t stop_at : {(size_t)1, full.calls.size() / 2, full.calls.size() - 1}) {
    SCOPED_TRACE(stop_at);
    TempDir::WriteBytes("Output1.bin", {1, 2, 3, 4});
    boxes_.Clear();
    ProgressLog stopped;
    stopped.stop_at = stop_at;
    EXPECT_FALSE(CnvA2BFileProgress(2, FALSE, FALSE, RecordProgress, &stopped));
    // The stopped log holding exactly stop_at calls shows that no report comes after the callback
    // returns FALSE.
    EXPECT_EQ(stopped.calls.size(), stop_at) << "no report after the stop";
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(TempDir::ReadBytes("Output1.bin"), std::vector<unsigned char>({1, 2, 3, 4}));
    EXPECT_FALSE(TempFilesLeft());
  }
}

TEST_F(AsciiImportTest, ExistingDataResampledBeyondTheLimitIsRefused) {
  WriteRows("table.txt", Range(100, 200, 1), Line);
  std::vector<float> old(1000, 3.0f);
  // 4000 raw bytes are 1000 floats of 3.0, written without any header.
  std::ofstream("Output1.bin", std::ios::binary).write((const char *)old.data(), 4000);
  Cnv.A2B_FlAppend_Stat[1] = TRUE;
  Cnv.A2B_Fl_Sz[1] = 0;
  Dsp.Init_FrqAbs = 100.0;
  // Existing data of 1000 points at a step of 1e6 would need 1000 × 1e6 = 1e9 points on the new
  // step of 1.0, the [1.0000e+09] in the box, far above 2^28.
  Dsp.Frq_Stp[3] = 1e6;
  Cnv.A2B_OutDig_Res = 1.0;
  TypedArraySetFailLimit(1 << 20);
  EXPECT_FALSE(CnvA2BFile(2, FALSE, FALSE));
  EXPECT_TRUE(Seen(L"EXISTING DATA OF [1] FILE [Output1.bin] ON THE NEW STEP WOULD HOLD [1.0000e+09] POINTS, ABOVE THE "
                   L"LIMIT OF [268435456]\n\nABORTING"));
  EXPECT_EQ(Floats(L"Output1.bin"), old);
  EXPECT_FALSE(TempFilesLeft());
}

TEST_F(AsciiImportTest, XytFileStartsAtLine9LeavesThreeLinesAndScalesBy1000) {
  std::string head;
  for (int i = 1; i <= 8; i++) head += "header line " + std::to_string(i) + "\n";
  WriteRows("scan.xyt", Range(10, 18, 1), Line, head, "999 999\n999 999\n999 999\n");
  SetPath("scan.xyt");
  ASSERT_TRUE(CnvA2BFile(2, TRUE, FALSE));
  EXPECT_EQ(Cnv.A2B_Header_Lns, 9);
  EXPECT_EQ(Cnv.A2B_Tailer_Lns, 17);
  EXPECT_EQ(Cnv.A2B_InFrq_H, 18.0);
  std::vector<float> out = Floats(L"Output1.bin");
  ASSERT_EQ(out.size(), 9u);
  // Line(10) = -12.5 becomes -12500 after the factor of 1000; the 0.05 tolerance fits floats of
  // that size.
  for (size_t j = 0; j < out.size(); j++) EXPECT_NEAR(out[j], 1000 * Line(10 + j), 0.05);
  // The factor stays for later conversions of the same file.
  ASSERT_TRUE(CnvA2BFile(2, FALSE, FALSE));
  EXPECT_NEAR(Floats(L"Output1.bin")[0], 1000 * Line(10), 0.05);
}

TEST_F(AsciiImportTest, GapIsCountedAndZeroedRepeatedFrequencyDropped) {
  std::vector<double> x = Range(0, 50, 1);
  // Frequencies 0 to 50 with 10 written twice make 52 rows, and the 21 rows from 80 to 100 follow
  // after a jump of 30.
  x.insert(x.begin() + 11, 10.0);  // 10 twice
  for (double f : Range(80, 100, 1)) x.push_back(f);
  WriteRows("table.txt", x, Line);
  ASSERT_TRUE(CnvA2BFile(1, TRUE, FALSE));
  EXPECT_EQ(Cnv.A2B_Min_FrqLns, 1);
  EXPECT_EQ(Cnv.A2B_Max_FrqLns, 1) << "the line after the jump 50 -> 80 marks the gap";
  EXPECT_EQ(Cnv.A2B_Cnv_FrqLns, 0);
  // Of the 73 rows written, two are not counted as valid.
  EXPECT_EQ(Cnv.A2B_Valid_Lns, (LONG)x.size() - 2);
  ASSERT_TRUE(CnvA2BFile(2, FALSE, FALSE));
  std::vector<float> out = Floats(L"Output1.bin");
  ASSERT_EQ(out.size(), 101u);
  for (int j = 0; j <= 100; j++) {
    // Output points 51 to 81 inside the gap must be zeros, and every other point of 0 to 100 must
    // lie on the line.
    if (j > 50 && j <= 81)
      EXPECT_EQ(out[j], 0.0f) << j;
    else
      EXPECT_NEAR(out[j], Line(j), 2e-5) << j;
  }
}

TEST_F(AsciiImportTest, KeptMemoryOfAThreadGivesTheBytesOfAFreshThread) {
  // This thread imports a long three-column table first, so that its kept
  // arrays hold values beyond a short table's; the short table must then give
  // the bytes that a new thread, with nothing kept, gives for it.
  auto rows = [](const std::string &name, int n, double step) {
    std::ofstream out(name, std::ios::binary);
    out.precision(12);
    for (int i = 0; i < n; i++) {
      // The wobble is at most 0.2 of a step, so frequencies always rise; columns 2 to 4 hold sin
      // f, cos 3f and a ramp, read by outputs 1 to 3.
      const double f = 100.0 + i * step + 0.2 * step * std::sin(0.9 * i);
      out << f << " " << std::sin(f) << " " << std::cos(3 * f) << " " << 0.01 * i << "\n";
    }
  };
  rows("long.txt", 5000, 0.01);
  rows("short.txt", 300, 0.05);
  auto import = [](const TCHAR *table, double step) {
    Cnv.A2B_Header_Lns = 1;
    Cnv.A2B_Tailer_Lns = 0;
    Cnv.A2B_OutFrq_L = Cnv.A2B_OutFrq_H = 0.0;
    Cnv.A2B_Min_FrqSp = Cnv.A2B_Max_FrqSp = 0.0;
    Cnv.A2B_OutDig_Res = step;
    for (int k = 1; k <= 3; k++) Cnv.A2B_Cnv_Chn[k] = (short)(k + 1);
    wcscpy(Cnv.A2B_Ascii_Path, table);
    return CnvA2BFile(2, FALSE, FALSE);
  };
  std::vector<float> fresh[4];
  BOOL fresh_ok = FALSE;
  // Joining at once means the fresh result is fixed before this thread imports anything.
  std::thread([&] {
    fresh_ok = import(L"short.txt", 0.02);
    for (int k = 1; k <= 3; k++) fresh[k] = Floats(Cnv.A2B_Bin_TFlnm[k]);
  }).join();
  ASSERT_TRUE(fresh_ok);
  // The long table at a finer step is imported first so this thread keeps arrays larger than the
  // short table needs.
  ASSERT_TRUE(import(L"long.txt", 0.003));
  ASSERT_TRUE(import(L"short.txt", 0.02));
  for (int k = 1; k <= 3; k++) {
    const std::vector<float> kept = Floats(Cnv.A2B_Bin_TFlnm[k]);
    ASSERT_EQ(kept.size(), fresh[k].size()) << k;
    ASSERT_FALSE(kept.empty());
    // Byte comparison rather than a tolerance: any value left over from the long import changes
    // the bytes.
    EXPECT_EQ(std::memcmp(kept.data(), fresh[k].data(), kept.size() * sizeof(float)), 0) << "output " << k;
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(AsciiImportTest, TextLinesInsideTheDataArePassedOverWithoutStaleValues) {
  WriteRows("table.txt", Range(100, 150, 1), Line, "", "# lamp changed\n");
  // The text line sits between rows 150 and 151, so rows 100 to 151 give 52 grid points.
  std::ofstream("table.txt", std::ios::app) << "151 " << Line(151) << "\n";
  ASSERT_TRUE(CnvA2BFile(1, TRUE, FALSE));
  EXPECT_EQ(Cnv.A2B_Cnv_FrqLns, 1);
  ASSERT_TRUE(CnvA2BFile(2, FALSE, FALSE));
  std::vector<float> out = Floats(L"Output1.bin");
  ASSERT_EQ(out.size(), 52u);
  for (int j = 0; j <= 51; j++) EXPECT_NEAR(out[j], Line(100 + j), 2e-5) << j;
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(AsciiImportTest, LinesWithoutIntensityAskAndCancelStopsAsking) {
  std::vector<double> x = Range(100, 150, 1);
  WriteRows("table.txt", x, [](double f) { return Line(f); });
  // Two rows lose their intensity.
  std::string text = TempDir::ReadText("table.txt");
  for (const char *row : {"120 ", "130 "}) {
    // Searching for the newline before "120 " finds the row of frequency 120, not a value that
    // happens to contain those digits.
    size_t at = text.find(std::string("\n") + row) + 1;
    // std::string(row, 3) is just "120" or "130", so the row keeps its frequency and loses its
    // intensity.
    text.replace(at, text.find('\n', at) - at, std::string(row, 3));
  }
  std::ofstream("table.txt", std::ios::binary | std::ios::trunc) << text;
  boxes_.Queue(IDCANCEL);
  ASSERT_TRUE(CnvA2BFile(2, TRUE, FALSE));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text.rfind(L"SCAN FIELD ERROR ON LINE [21]\nSTRING=\n120\n", 0), 0u)
      << std::string(boxes_.Boxes()[0].text.begin(), boxes_.Boxes()[0].text.end());
  std::vector<float> out = Floats(L"Output1.bin");
  // The rows without intensity still leave all 51 grid points from 100 to 150 on the line.
  ASSERT_EQ(out.size(), 51u);
  for (int j = 0; j <= 50; j++) EXPECT_NEAR(out[j], Line(100 + j), 2e-5) << j;
}

TEST_F(AsciiImportTest, EmptyLastLineConvertsNothing) {
  // The table ends with one blank line after its last row.
  WriteRows("table.txt", Range(100, 200, 1), Line, "", "\n");
  // The call returns TRUE although it shows the box and writes no output.
  EXPECT_TRUE(CnvA2BFile(2, FALSE, FALSE));
  EXPECT_TRUE(Seen(L"FIRST | LAST ASCII LINE INVALID"));
  EXPECT_FALSE(std::filesystem::exists("Output1.bin"));
}

TEST_F(AsciiImportTest, AppendingResamplesTheExistingDataAndKeepsItOutsideTheNew) {
  // Existing output: 100 .. 140 at step 2, a line of its own.
  std::vector<float> old;
  // The old output is 3f + 1 at f = 100, 102, ..., 140, 21 points, so its values differ from the
  // new table's constant 500.
  for (int i = 0; i <= 20; i++) old.push_back((float)(3.0 * (100 + 2 * i) + 1));
  ASSERT_TRUE(ManBinFileWrite(L"Output1.bin", nullptr, old.data(), nullptr, ARRAY_FILE_FLOAT, 0, 21, FALSE, FALSE));
  Dsp.Init_FrqAbs = 100.0;
  Dsp.Frq_Stp[3] = 2.0;
  WriteRows("table.txt", Range(110, 120, 1), [](double) { return 500.0; });
  ASSERT_TRUE(CnvA2BFile(0, TRUE, FALSE));
  Cnv.A2B_FlAppend_Stat[1] = 1;
  Cnv.A2B_Fl_Sz[1] = 21;
  boxes_.Queue(IDYES);  // the resampled data reach one point beyond the grid
  ASSERT_TRUE(CnvA2BFile(2, FALSE, FALSE));
  // The grid widens from the table's 110 to 120 to the whole 100 to 140 of the existing data, 41
  // points at step 1.
  EXPECT_EQ(Cnv.A2B_OutFrq_L, 100.0);
  EXPECT_EQ(Cnv.A2B_OutFrq_H, 140.0);
  EXPECT_TRUE(Seen(L"EXISTING DATA IN [1] FILE [Output1.bin] TRUNCATED BY [1] POINTS\n\nCONTINUE [YES] | ABORT "
                   L"CONVERSION [NO]?"));
  std::vector<float> out = Floats(L"Output1.bin");
  ASSERT_EQ(out.size(), 41u);
  for (int j = 0; j <= 40; j++) {
    double f = 100 + j;
    // Inside 110 to 120 the new values win; outside it the old line resampled to step 1 must
    // remain.
    EXPECT_NEAR(out[j], f >= 110 && f <= 120 ? 500.0 : 3 * f + 1, 1e-3) << f;
  }
}

TEST_F(AsciiImportTest, SubstitutionReplacesOnlyTheMarkedStretch) {
  std::vector<float> old(101, -7.0f);
  ASSERT_TRUE(ManBinFileWrite(L"Output1.bin", nullptr, old.data(), nullptr, ARRAY_FILE_FLOAT, 0, 101, FALSE, FALSE));
  Dsp.Init_FrqAbs = 100.0;
  Dsp.Frq_Stp[3] = 1.0;
  WriteRows("table.txt", Range(100, 200, 1), Line);
  ASSERT_TRUE(CnvA2BFile(0, TRUE, FALSE));
  Cnv.A2B_FlAppend_Stat[1] = 1;
  Cnv.A2B_Fl_Sz[1] = 101;
  Cnv.A2B_LimitSet_Stat = 1;
  Win.Mark_LAry[0][0] = 60;
  // A first mark above the second is refused before anything is written.
  Win.Mark_LAry[0][1] = 30;
  EXPECT_FALSE(CnvA2BFile(2, FALSE, FALSE));
  EXPECT_TRUE(Seen(L"MARK VALID REGION TO MAKE SUBSTITUTION\n\nABORTING"));
  EXPECT_EQ(Floats(L"Output1.bin"), old);
  Win.Mark_LAry[0][0] = 30;
  Win.Mark_LAry[0][1] = 60;
  ASSERT_TRUE(CnvA2BFile(2, FALSE, FALSE));
  std::vector<float> out = Floats(L"Output1.bin");
  ASSERT_EQ(out.size(), 101u);
  for (int j = 0; j <= 100; j++) {
    // Only points 30 to 59 take the table's values; point 60 and all others keep the old -7.
    if (j >= 30 && j < 60)
      EXPECT_NEAR(out[j], Line(100 + j), 2e-5) << j;
    else
      EXPECT_EQ(out[j], -7.0f) << j;
  }
}

// Two outputs exist; whatever stops the conversion leaves both as they were.
class AbortLeavesOutputs : public AsciiImportTest {
 protected:
  void SetUp() override {
    AsciiImportTest::SetUp();
    // Eight known bytes in each output show whether an aborted conversion wrote to it.
    for (const char *name : {"Output1.bin", "Output2.bin"}) TempDir::WriteBytes(name, {1, 2, 3, 4, 5, 6, 7, 8});
    // Y2 reads column 3, which holds -Line(f), so both outputs would be written by a finished
    // conversion.
    Cnv.A2B_Cnv_Chn[2] = 3;
    std::ostringstream t;
    for (int f = 100; f <= 200; f++) t << f << " " << Line(f) << " " << -Line(f) << "\n";
    std::ofstream("table.txt", std::ios::binary) << t.str();
  }
  void ExpectUntouched() {
    for (const char *name : {"Output1.bin", "Output2.bin"})
      EXPECT_EQ(TempDir::ReadBytes(name), std::vector<unsigned char>({1, 2, 3, 4, 5, 6, 7, 8})) << name;
    EXPECT_FALSE(TempFilesLeft());
  }
};

TEST_F(AbortLeavesOutputs, WhenTheUserAbortsAtABadLine) {
  std::ofstream("table.txt", std::ios::app) << "201 5\n202 6 7\n";
  boxes_.Queue(IDYES);  // SCAN FIELD ERROR: abort
  EXPECT_FALSE(CnvA2BFile(2, TRUE, FALSE));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text.rfind(L"SCAN FIELD ERROR ON LINE [102]\nSTRING=\n201 5\n", 0), 0u);
  ExpectUntouched();
}

TEST_F(AbortLeavesOutputs, WhenAWriteFails) {
  {
    // 101 floats need 404 bytes, more than the 200 allowed while limit lives, so writing an output
    // fails.
    FileSizeLimit limit(200);
    EXPECT_FALSE(CnvA2BFile(2, TRUE, FALSE));
  }
  EXPECT_TRUE(Seen(L"FAILED TO CREATE BINARY [1] FILE [Output1.bin] FOR WRITING\n\nABORTING"));
  ExpectUntouched();
}

TEST_F(AbortLeavesOutputs, WhenTheInputIsAnOutputByAnotherName) {
  // "./table.txt" is the input under another spelling, and must still be caught before anything is
  // written.
  wcscpy(Cnv.A2B_Bin_TFlnm[2], L"./table.txt");
  std::string before = TempDir::ReadText("table.txt");
  EXPECT_FALSE(CnvA2BFile(2, TRUE, FALSE));
  EXPECT_TRUE(Seen(L"INPUT & OUTPUT [2] FILES [./table.txt] HAVE THE SAME NAME\n\nABORTING"));
  EXPECT_EQ(TempDir::ReadText("table.txt"), before);
  ExpectUntouched();
}

TEST_F(AbortLeavesOutputs, WhenTwoOutputsReadOneColumn) {
  // Y1 and Y2 both reading column 2 is refused before any output is written.
  Cnv.A2B_Cnv_Chn[2] = 2;
  EXPECT_FALSE(CnvA2BFile(2, TRUE, FALSE));
  EXPECT_TRUE(Seen(L"Y1 AND Y2 BOTH READ COLUMN [2]\n\nGIVE EACH ITS OWN COLUMN\n\nABORTING"));
  ExpectUntouched();
}

TEST_F(AsciiImportTest, MissingTextFileIsNamedWithItsCause) {
  SetPath("absent.txt");
  EXPECT_FALSE(CnvA2BFile(0, TRUE, FALSE));
  // A file that cannot be opened leaves the file status at 0.
  EXPECT_EQ(Cnv.A2B_Filestat, 0);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find(L"absent.txt] FOR READING\n\nTHE FILE DOES NOT EXIST\n\nABORTING"),
            std::wstring::npos);
}

}  // namespace
