// Whole-array and delegated operations: Allan variance, random noise,
// resizing, deletion, and the pulse-height and saturation hand-overs.
#include "opseq_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "vexa/opseq/file_ops.h"
#include "vexa/opseq/ops_control.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/records/cnl.h"

namespace {

// Adds a line counter for the Allan text files and clears the fixed noise seed after each test.
class ArrayOps : public OpseqTest {
protected:
  void SetUp() override {
    OpseqTest::SetUp();
  }
  void TearDown() override {
    // Turns off the fixed seed set in the noise test, so later tests do not inherit it.
    OpsSetNoiseSeed(FALSE, 0);
    OpseqTest::TearDown();
  }
  // Counts lines by reading to the end. A missing file gives 0.
  static int CountLines(const std::string &name) {
    std::ifstream f(name);
    std::string line;
    int n = 0;
    while (std::getline(f, line)) ++n;
    return n;
  }
};

TEST_F(ArrayOps, AllanVarianceOfARampAndOfAConstant) {
  const float m = 0.25f;
  WriteFloats("ramp.bin", Ramp(1000, 3.0f, m));
  // The answers are used in order. IDNO picks variance rather than deviation, and IDYES saves the
  // text files.
  Answer({IDNO, IDYES}); // variance; save the text files
  ASSERT_TRUE(OSIFile(0, 0, OSI_ALLANVAR, Name(L"ramp.bin"), Name(L"av.bin"), 0, FALSE, FALSE));
  std::vector<float> av = ReadFloats("av.bin");
  // The output holds half the input length: 1000 points give 500 values.
  ASSERT_EQ(av.size(), 500u);
  for (size_t i = 0; i < av.size(); i += 37) {
    const double tau = (double)(i + 1);
    // For a ramp of slope m, the Allan variance at tau is (m·tau)²/2. For example, i = 36 gives
    // tau = 37, m·tau = 9.25 and about 42.78.
    EXPECT_NEAR(av[i], (m * tau) * (m * tau) / 2.0, 1e-4 * (m * tau) * (m * tau)) << i;
  }
  EXPECT_EQ(Cnv.RSzIn_ULAry[0], 1000u);
  EXPECT_EQ(CountLines("av.binLIN.txt"), 500);
  EXPECT_EQ(CountLines("av.binLOG.txt"), 500);
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"av.binLIN.txt");
  double x0, x1;
  std::ifstream lin("av.binLIN.txt");
  lin >> x0;
  // The LIN file starts at tau = 1, and the LOG file at the log of 1, which is 0.
  EXPECT_EQ(x0, 1.0);
  std::ifstream log("av.binLOG.txt");
  log >> x1;
  EXPECT_EQ(x1, 0.0);

  WriteFloats("flat.bin", std::vector<float>(64, 2.5f));
  Answer({IDYES, IDNO}); // deviation; no text files
  ASSERT_TRUE(OSIFile(0, 0, OSI_ALLANVAR, Name(L"flat.bin"), Name(L"flat.av"), 0, FALSE, FALSE));
  // A constant input has zero deviation at every tau: 64 points give 32 zeros.
  EXPECT_EQ(ReadFloats("flat.av"), std::vector<float>(32, 0.0f));
}

TEST_F(ArrayOps, AllanNeedsFourPointsAndLimitsSelectTheRange) {
  WriteFloats("in.bin", Ramp(3));
  Answer({IDNO});
  // Three points are refused with a warning, and no output is written.
  EXPECT_FALSE(OSIFile(0, 0, OSI_ALLANVAR, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"POINTS=[3] < 4"), 1);
  WriteFloats("in.bin", Ramp(100));
  Cnv.Limit_Stat[0] = TRUE;
  Win.Mark_LAry[0][0] = 10;
  Win.Mark_LAry[0][1] = 30;
  Answer({IDNO, IDNO});
  ASSERT_TRUE(OSIFile(0, 0, OSI_ALLANVAR, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  // With limits on, the marks 10 to 30 select 20 points, which give 10 values. The second IDNO
  // keeps the text files away.
  EXPECT_EQ(ReadFloats("out.bin").size(), 10u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin", "out.bin"}));
}

TEST_F(ArrayOps, NoiseWithAFixedSeedIsReproducibleAndBounded) {
  const auto in = Ramp(5000, -3.0f, 0.001f);
  WriteFloats("in.bin", in);
  // The averaging field acts as the noise precision. At 1000 the added noise stays within ±1 and
  // its mean is near 0.
  Cnv.AvePts_LAry[0] = 1000;
  OpsSetNoiseSeed(TRUE, 42);
  ASSERT_TRUE(OSIFile(0, 0, OSI_RANDNOISE, Name(L"in.bin"), Name(L"a.bin"), 0, FALSE, FALSE));
  // The same seed twice gives identical files, while seed 43 gives a different file.
  ASSERT_TRUE(OSIFile(0, 0, OSI_RANDNOISE, Name(L"in.bin"), Name(L"b.bin"), 0, FALSE, FALSE));
  OpsSetNoiseSeed(TRUE, 43);
  ASSERT_TRUE(OSIFile(0, 0, OSI_RANDNOISE, Name(L"in.bin"), Name(L"c.bin"), 0, FALSE, FALSE));
  const auto a = ReadFloats("a.bin"), c = ReadFloats("c.bin");
  EXPECT_EQ(a, ReadFloats("b.bin"));
  EXPECT_NE(a, c);
  ASSERT_EQ(a.size(), in.size());
  double mean = 0.0;
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_LE(std::fabs(a[k] - in[k]), 1.0f + 1e-5f);
    mean += a[k] - in[k];
  }
  EXPECT_NEAR(mean / (double)a.size(), 0.0, 0.05);
  EXPECT_EQ(Cnv.RSzIn_ULAry[0], 5000u);
  // Precision 1: no noise, with the noise routine's message.
  Cnv.AvePts_LAry[0] = 1;
  ASSERT_TRUE(OSIFile(0, 0, OSI_RANDNOISE, Name(L"in.bin"), Name(L"d.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("d.bin"), in);
  EXPECT_EQ(CountBoxes(L"Info", L"RANDOM NOISE HAS NO PRECISION"), 1);
}

TEST_F(ArrayOps, ResizeKeepsAStraightLine) {
  const int n = 101;
  WriteFloats("in.bin", Ramp(n, 3.0f, 0.5f));
  Cnv.RSz_Stat[0] = TRUE;
  Cnv.RSzOut_ULAry[0] = 201;
  Cnv.RSFrqStpIn_DAry[0] = 0.0;
  Dsp.Fsr = 2.0;
  ASSERT_TRUE(OSIFile(0, 0, OSI_RESIZE, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(Cnv.RSFrqStpIn_DAry[0], 2.0); // a spacing of 0 takes the free spectral range
  EXPECT_EQ(Cnv.RSzIn_ULAry[0], (ULONG)n);
  std::vector<float> out = ReadFloats("out.bin");
  ASSERT_EQ(out.size(), 201u);
  for (int j = 0; j < 201; ++j) {
    // With 101 inputs and 201 outputs, output j lies at input position j·101/201; j = 100 is at
    // about 50.25. Only positions up to the last input are checked.
    const double x = j * (double)n / 201.0; // in input points
    if (x <= n - 1) {
      EXPECT_NEAR(out[(size_t)j], 3.0 + 0.5 * x, 1e-4) << j;
    }
  }
  // A size given negative by a script is a factor.
  Cnv.RSzScale_Stat[0] = TRUE;
  Cnv.RSzOut_ULAry[0] = 3;
  ASSERT_TRUE(OSIFile(0, 0, OSI_RESIZE, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  // Factor 3 times 101 inputs gives 303 points.
  EXPECT_EQ(ReadFloats("out.bin").size(), 303u);
}

// A size or factor above 2^31 would turn negative as a LONG (and a size be
// taken as a factor): refused as the output no memory holds, the existing
// output kept.
TEST_F(ArrayOps, ResizeSizesBeyondALongAreRefused) {
  WriteFloats("in.bin", Ramp(10));
  WriteFloats("out.bin", {9});
  Cnv.RSz_Stat[0] = TRUE;
  Cnv.RSFrqStpIn_DAry[0] = 1.0;
  for (const BOOL scale : {FALSE, TRUE})
    for (const ULONG v : {(ULONG)INT32_MAX + 1u, (ULONG)UINT32_MAX}) {
      SCOPED_TRACE(std::to_string(v) + (scale ? " as a factor" : " as a size"));
      Cnv.RSzScale_Stat[0] = scale;
      Cnv.RSzOut_ULAry[0] = v;
      // Boxes are cleared for each case, so each case expects exactly one error.
      boxes_.clear();
      EXPECT_FALSE(OSIFile(0, 0, OSI_RESIZE, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
      EXPECT_EQ(CountBoxes(L"Error", L"ResizeFileAry()\n\nout_fpt\n\nCORE ALLOCATION ERROR"), 1);
      EXPECT_EQ(ReadFloats("out.bin"), std::vector<float>{9});
    }
}

TEST_F(ArrayOps, DeleteAFileOrItsNumberedSeries) {
  WriteFloats("one.bin", Ramp(4));
  Answer({IDNO});
  // With 0, the queued IDNO declines and the file stays. With 1, no answer is queued and the file
  // goes.
  ASSERT_TRUE(OSIFile(0, 0, OSI_DELETE, Name(L"one.bin"), nullptr, 0, FALSE, FALSE));
  EXPECT_TRUE(std::filesystem::exists("one.bin"));
  ASSERT_TRUE(OSIFile(0, 0, OSI_DELETE, Name(L"one.bin"), nullptr, 1, FALSE, FALSE));
  EXPECT_FALSE(std::filesystem::exists("one.bin"));
  for (const char *f : {"scan", "scan000", "scan001", "scan002", "scan004"}) WriteFloats(f, Ramp(2));
  Cnv.DelNumFile_Stat[0] = TRUE;
  // Numbered files go from 000 up to the first missing number. scan003 is absent, so scan004
  // stays, and so does the base file "scan".
  ASSERT_TRUE(OSIFile(0, 0, OSI_DELETE, Name(L"scan"), nullptr, 1, FALSE, FALSE));
  EXPECT_EQ(Files(), (std::vector<std::string>{"scan", "scan004"}));
  // A folder is no data file: refused as the input, and it stays.
  std::filesystem::create_directory("dir.bin");
  Cnv.DelNumFile_Stat[0] = FALSE;
  EXPECT_FALSE(OSIFile(0, 0, OSI_DELETE, Name(L"dir.bin"), nullptr, 1, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY FILE [dir.bin] FOR READING\n\nTHE FILE IS A FOLDER, NOT A DATA FILE"), 1);
  EXPECT_TRUE(std::filesystem::is_directory("dir.bin"));
}

int g_pmt_calls = 0;
// Counts its calls and reads one float from the descriptor. It succeeds only if 4 bytes came and
// both names are the ones the test passes.
BOOL PmtStandIn(int fd, TCHAR *in, TCHAR *out, BOOL) {
  ++g_pmt_calls;
  float v = 0.0f;
  return ::read(fd, &v, 4) == 4 && std::wstring(in) == L"in.bin" && std::wstring(out) == L"pmt";
}
// Doubles the four floats read from the input descriptor and writes them to the output descriptor.
BOOL SatnCorrStandIn(TCHAR *, TCHAR *, int i_fd, int o_fd, BOOL) {
  float v[4];
  ssize_t n = ::read(i_fd, v, sizeof v);
  for (float &x : v) x *= 2.0f;
  return n == (ssize_t)sizeof v && ::write(o_fd, v, sizeof v) == (ssize_t)sizeof v;
}
BOOL SatnFitStandIn(BOOL) { return TRUE; }

TEST_F(ArrayOps, DelegatedOperationsGoThroughTheirLinks) {
  WriteFloats("in.bin", {1, 2, 3, 4});
  // With no links set, each delegated operation fails with "NOT AVAILABLE" and leaves no output
  // file.
  for (WPARAM id : {OSI_PMTDISC, OSI_SATNCORR, OSI_SATNFIT})
    EXPECT_FALSE(OSIFile(0, 0, id, Name(L"in.bin"), Name(L"out.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(CountBoxes(L"Warning", L"NOT AVAILABLE"), 3);
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin"}));
  OpsLinks.PMTDiscLvl = PmtStandIn;
  OpsLinks.SatnCorrFile = SatnCorrStandIn;
  OpsLinks.SatnNLLsfRun = SatnFitStandIn;
  ASSERT_TRUE(OSIFile(0, 0, OSI_PMTDISC, Name(L"in.bin"), Name(L"pmt"), 0, TRUE, FALSE));
  EXPECT_EQ(g_pmt_calls, 1);
  // Input and output share one name, and the data comes back doubled in place.
  ASSERT_TRUE(OSIFile(0, 0, OSI_SATNCORR, Name(L"in.bin"), Name(L"in.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("in.bin"), (std::vector<float>{2, 4, 6, 8}));
  // The fit writes files of its own; no empty output is left, nothing replaced.
  ASSERT_TRUE(OSIFile(0, 0, OSI_SATNFIT, Name(L"in.bin"), Name(L"in.bin"), 0, FALSE, FALSE));
  EXPECT_EQ(ReadFloats("in.bin"), (std::vector<float>{2, 4, 6, 8}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.bin"}));
}

} // namespace
