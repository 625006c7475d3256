// FTMW spectrometer conversions on fixtures written byte by byte from the
// file layouts. Every measurement value equals its own frequency, so a
// correct conversion is the ramp Init + k step between its zero ends.
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "instr_fixture.h"
#include "platform/msgbox.h"
#include "support/file_size_limit.h"
#include "vexa/core/text.h"
#include "vexa/instruments/ftmw_convert.h"
#include "vexa/instruments/ftmw_header.h"
#include "vexa/records/cnv.h"
#include "vexa/records/dsp.h"

namespace {

struct KorvalScan {
  int32_t points = 1000;
  double init = 1000.0, inc = 0.01, step = 6.0;
  int measurements = 3;
  int extra_values = 0;  // values of an incomplete last measurement
  std::string version = "FTMW v3";
};

class FtmwTest : public InstrTest {
protected:
  void SetUp() override {
    InstrTest::SetUp();
    std::wcscpy(Cnv.FTMW_In_Path, L"scan.bin");
    std::wcscpy(Cnv.FTMW_BinOut_TFlnm, L"MW");
    Cnv.FTMW_Ascii_Stat = FALSE;
  }

  // The 1,680-byte header field by field at its offsets, then the values.
  static Bytes KorvalBytes(const KorvalScan &s) {
    Bytes b(1680);
    b.PutText(0, "OCS J=1-0");
    b.PutText(512, "cold jet");
    b.PutText(576, "03/05/2019");
    b.PutText(640, "14:02:11");
    b.PutText(704, s.version);
    b.PutText(768, "rev 7");
    b.Put32(1280, s.points);
    b.PutD(1360, s.init);
    b.PutD(1368, s.inc);
    b.PutD(1376, s.step);
    const int p = s.measurements > 0 ? std::abs(s.points) : 0;
    for (int m = 0; m < s.measurements; m++)
      for (int i = 0; i < p; i++) b.AppendF((float)(s.init + m * s.step + i * s.inc));
    for (int i = 0; i < s.extra_values; i++) b.AppendF(-1.0f);
    return b;
  }
  // VOSK records: frequency f(m, i), value the frequency.
  static Bytes VoskBytes(int measurements, int points, double f0, double jump, double step, int tail = 0) {
    Bytes b;
    auto rec = [&](double f) {
      b.AppendD(f);
      b.AppendF((float)f);
    };
    for (int m = 0; m < measurements; m++)
      for (int i = 0; i < points; i++) rec(f0 + m * jump + i * step);
    for (int i = 0; i < tail; i++) rec(f0 + measurements * jump + i * step);
    return b;
  }
  static BOOL Convert(TCHAR *kind) { return CnvFTMWFileRead(kind, 2); }

  // Output k equals Init + k step inside [lo, hi) and 0 outside.
  static void ExpectRamp(const std::vector<float> &out, size_t lo, size_t hi, double tol) {
    for (size_t k = 0; k < out.size(); k++) {
      if (k < lo || k >= hi)
        ASSERT_EQ(out[k], 0.0f) << k;
      else
        ASSERT_NEAR(out[k], Dsp.Init_FrqAbs + k * Dsp.Frq_Stp[3], tol) << k;
    }
  }
};

TEST_F(FtmwTest, HeaderFieldsAreReadAtTheirOffsets) {
  Bytes b = KorvalBytes({});
  std::string full64(64, 'R');
  b.PutText(768, full64);  // a text of 64 characters has no terminator
  b.Put32(1284, -7);
  b.Put32(1312, 12345);
  b.Put32(1356, 99);
  b.PutD(1424, 2.75);
  b.PutD(1672, -8.5);
  WriteBytes("scan.bin", b.b);
  TCHAR kind[16] = {};
  ASSERT_TRUE(CnvFTMWFileRead(kind, 1));
  EXPECT_STREQ(kind, L"KORVAL");
  const HEADSERIESPAR &h = HeadSeriesPar;
  EXPECT_EQ(HeadText(h.name), "OCS J=1-0");
  EXPECT_EQ(HeadText(h.comment), "cold jet");
  EXPECT_EQ(HeadText(h.revision), full64);
  EXPECT_EQ(h.number_of_points_per_measurement, 1000);
  EXPECT_EQ(h.unit_flag, -7);
  EXPECT_EQ(h.aux_elements, 12345);
  EXPECT_EQ(h.reservedints[10], 99);
  EXPECT_EQ(h.initial_frequency_MHz, 1000.0);
  EXPECT_EQ(h.frequency_increment_MHz, 0.01);
  EXPECT_EQ(h.frequency_step_per_measurement_MHz, 6.0);
  EXPECT_EQ(h.aux_step_value, 2.75);
  EXPECT_EQ(h.reserveddoubles[30], -8.5);
  EXPECT_EQ(Status(2), L"KORVAL FTMW VERSION FTMW v3 " + std::wstring(full64.begin(), full64.end()));
  // Classifying touches no output.
  EXPECT_FALSE(Exists("MW"));
}

TEST_F(FtmwTest, ShortFileOrOtherVersionIsVosk) {
  TCHAR kind[16] = {};
  WriteBytes("scan.bin", VoskBytes(2, 4, 10.0, 0.5, 0.25).b);
  ASSERT_TRUE(CnvFTMWFileRead(kind, 1));
  EXPECT_STREQ(kind, L"VOSK");
  EXPECT_EQ(Status(2), L"VOSK FTMW VERSION");
  KorvalScan s;
  s.version = "FTMX";
  WriteBytes("scan.bin", KorvalBytes(s).b);
  ASSERT_TRUE(CnvFTMWFileRead(kind, 1));
  EXPECT_STREQ(kind, L"VOSK");
}

// 1,000 points of 0.01 MHz, 6 MHz between measurements: 200 zeros, 600
// values per measurement, 200 zeros, 100 points per 1 MHz; a negative point
// count is taken as its size.
TEST_F(FtmwTest, KorvalForwardKeepsTheCentresBetweenZeroEnds) {
  for (int32_t points : {1000, -1000}) {
    SCOPED_TRACE(points);
    KorvalScan s;
    s.points = points;
    WriteBytes("scan.bin", KorvalBytes(s).b);
    TCHAR kind[16] = {};
    if (Exists("MW")) Answer({IDYES});
    ASSERT_TRUE(Convert(kind));
    std::vector<float> out = ReadFloats("MW");
    ASSERT_EQ(out.size(), 200u + 3 * 600 + 200);
    EXPECT_EQ(Dsp.Init_FrqAbs, 1000.0);
    EXPECT_EQ(Dsp.Pts_FSR, 100);
    EXPECT_NEAR(Dsp.Fsr, 1.0, 1e-9);
    EXPECT_NEAR(Dsp.Frq_Stp[3], 0.01, 1e-11);
    ExpectRamp(out, 200, 2000, 2e-4);
    EXPECT_EQ(Status(3), L"MAX ERROR IN INTV [6.000000]=[0.000000]");
    EXPECT_STREQ(Dsp.Comment_TStr, L"OCS J=1-0 - cold jet");
    EXPECT_STREQ(Dsp.Date_TStr, L"03/05/2019");
    EXPECT_STREQ(Dsp.Time_TStr, L"14:02:11");
  }
}

// Measurements stepping down while their points step up are written in
// reverse; the descending result is turned round with its axis.
TEST_F(FtmwTest, KorvalReverseOrderEndsAscending) {
  KorvalScan s;
  s.step = -6.0;
  WriteBytes("scan.bin", KorvalBytes(s).b);
  TCHAR kind[16] = {};
  Answer({IDYES});  // the reversal replaces the file by itself
  ASSERT_TRUE(Convert(kind));
  EXPECT_EQ(CountBoxes(L"Question", L"I/O FILENAMES ARE IDENTICAL"), 1);
  std::vector<float> out = ReadFloats("MW");
  ASSERT_EQ(out.size(), 2200u);
  EXPECT_NEAR(Dsp.Init_FrqAbs, 1000.0 - 12.0, 1e-9);
  EXPECT_NEAR(Dsp.Fsr, 1.0, 1e-9);
  ExpectRamp(out, 200, 2000, 2e-4);
  // Declining the reversal's question is a failed conversion.
  Answer({IDYES, IDNO});
  EXPECT_FALSE(Convert(kind));
  EXPECT_TRUE(SawText(L"CnvB2BFile()\n\nFILE REVERSAL ERROR!\n\nABORTING"));
}

TEST_F(FtmwTest, KorvalIncompleteLastMeasurementKeepsTheOthers) {
  KorvalScan s;
  s.measurements = 2;
  s.extra_values = 500;
  WriteBytes("scan.bin", KorvalBytes(s).b);
  TCHAR kind[16] = {};
  ASSERT_TRUE(Convert(kind));
  EXPECT_TRUE(SawText(L"NUMBER OF POINTS IN INTERVAL [1000] != NUMBER READ [500]!\n\nABORTING"));
  std::vector<float> out = ReadFloats("MW");
  ASSERT_EQ(out.size(), 200u + 2 * 600 + 200);
  ExpectRamp(out, 200, 1400, 2e-4);
}

TEST_F(FtmwTest, VoskForwardAndItsShortLastBlock) {
  // 8 records of 0.25 MHz, 1.5 MHz between measurements: points 1 to 6 kept.
  for (int tail : {0, 3}) {
    SCOPED_TRACE(tail);
    WriteBytes("scan.bin", VoskBytes(4, 8, 100.0, 1.5, 0.25, tail).b);
    TCHAR kind[16] = {};
    if (Exists("MW")) Answer({IDYES});
    ASSERT_TRUE(Convert(kind));
    EXPECT_STREQ(kind, L"VOSK");
    std::vector<float> out = ReadFloats("MW");
    // A last block of fewer records is no measurement: it is left out, not
    // filled with the values of the block before.
    ASSERT_EQ(out.size(), 1u + 4 * 6 + 1);
    EXPECT_EQ(CountBoxes(L"Warning", L"NUMBER OF POINTS IN INTERVAL [8] != NUMBER READ [3]"), tail ? 1 : 0);
    EXPECT_EQ(Dsp.Init_FrqAbs, 100.0);
    EXPECT_NEAR(Dsp.Frq_Stp[3], 0.25, 1e-12);
    ExpectRamp(out, 1, 25, 1e-5);
  }
}

TEST_F(FtmwTest, VoskDescendingRecordsAreTurnedRound) {
  // The second frequency below the first: one record per measurement.
  WriteBytes("scan.bin", VoskBytes(6, 1, 200.0, -0.5, 0.0).b);
  TCHAR kind[16] = {};
  Answer({IDYES});
  ASSERT_TRUE(Convert(kind));
  std::vector<float> out = ReadFloats("MW");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_NEAR(Dsp.Init_FrqAbs, 197.5, 1e-12);
  EXPECT_NEAR(Dsp.Fsr, 50.0, 1e-9);
  ExpectRamp(out, 0, 6, 1e-5);
}

// Files whose geometry puts the kept part outside a measurement, whose
// frequency fields are not finite, beyond 1e12 MHz or denormal, or whose axis
// could not be drawn are refused with the field named; the output, the axis
// and the display texts stay as they were.
TEST_F(FtmwTest, UnusableGeometryIsRefusedBeforeTheOutput) {
  struct Case {
    const char *what;
    Bytes bytes;
    const wchar_t *part;
  };
  KorvalScan zero, minimum, flat, wide, huge, nan_init, inf_init, far_init, huge_inc, tiny_step, still;
  zero.points = 0;
  minimum.points = INT_MIN;
  minimum.measurements = 0;
  flat.inc = 0.0;
  wide.step = 12.0;
  huge.points = 1000000;
  huge.measurements = 0;
  nan_init.init = std::nan("");
  inf_init.init = HUGE_VAL;
  far_init.init = 1e13;
  huge_inc.inc = 1e308;  // a measurement wider than a double holds
  tiny_step.step = 4.9e-324;
  still.init = 1e12;  // a step of 1e-6 MHz does not move 1e12 MHz
  still.inc = 1e-6;
  still.step = 6e-4;
  Bytes denormal = VoskBytes(1, 90, 4.9e-324, 0.0, 4.9e-324);
  denormal.b.resize(1000);  // shorter than a header: a VOSK file
  std::vector<Case> cases = {
      {"NaN first frequency", KorvalBytes(nan_init), L"initial_frequency_MHz [nan] IS NOT A FREQUENCY"},
      {"infinite first frequency", KorvalBytes(inf_init), L"initial_frequency_MHz [inf]"},
      {"first frequency beyond 1e12 MHz", KorvalBytes(far_init), L"initial_frequency_MHz [1e+13]"},
      {"point step beyond 1e12 MHz", KorvalBytes(huge_inc), L"frequency_increment_MHz [1e+308]"},
      {"denormal step between measurements", KorvalBytes(tiny_step), L"frequency_step_per_measurement_MHz [4.94066e-324]"},
      {"axis that does not move", KorvalBytes(still), L"FREQUENCY AXIS OF FIRST POINT [1e+12]"},
      {"VOSK NaN frequency", VoskBytes(2, 4, std::nan(""), 0.5, 0.25), L"FREQUENCY OF RECORD [0] [nan]"},
      {"VOSK 1,000 bytes of denormal frequencies", denormal, L"FREQUENCY OF RECORD [0] [4.94066e-324]"},
      {"VOSK second frequency beyond 1e12 MHz", VoskBytes(1, 2, 5.0, 0.0, 2e12), L"FREQUENCY OF RECORD [1] [2e+12]"},
      {"no points", KorvalBytes(zero), L"POINTS PER MEASUREMENT [0]"},
      {"INT_MIN points", KorvalBytes(minimum), L"POINTS PER MEASUREMENT [-2147483648]"},
      {"zero point step", KorvalBytes(flat), L"STEP BETWEEN POINTS"},
      {"measurements apart", KorvalBytes(wide), L"WIDER THAN A MEASUREMENT"},
      {"points beyond the file", KorvalBytes(huge), L"NO COMPLETE MEASUREMENT"},
      {"one record", VoskBytes(1, 1, 5.0, 0.0, 0.0), L"FEWER THAN TWO RECORDS"},
      {"equal first frequencies", VoskBytes(1, 2, 5.0, 0.0, 0.0), L"FIRST TWO FREQUENCIES EQUAL"},
      {"empty", Bytes(), L"HAS ZERO LENGTH!"},
  };
  WriteBytes("MW", {1, 2, 3, 4});
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    WriteBytes("scan.bin", c.bytes.b);
    TCHAR kind[16] = {};
    Dsp.Init_FrqAbs = 7.0;
    Dsp.Fsr = 3.0;
    std::wcscpy(Dsp.Comment_TStr, L"kept");
    if (c.part == std::wstring(L"FREQUENCY AXIS OF FIRST POINT [1e+12]")) Answer({IDYES});  // MW exists
    EXPECT_FALSE(Convert(kind));
    ASSERT_EQ(boxes_.size(), c.part == std::wstring(L"FREQUENCY AXIS OF FIRST POINT [1e+12]") ? 2u : 1u);
    EXPECT_EQ(boxes_.back().caption, L"Warning");
    EXPECT_NE(boxes_.back().text.find(c.part), std::wstring::npos) << WideToUtf8(boxes_.back().text.c_str());
    EXPECT_EQ(ReadBytes("MW"), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(Dsp.Init_FrqAbs, 7.0);
    EXPECT_EQ(Dsp.Fsr, 3.0);
    EXPECT_STREQ(Dsp.Comment_TStr, L"kept");
  }
}

TEST_F(FtmwTest, DeclinedReplacementAndFailedWritesKeepTheOldOutput) {
  WriteBytes("scan.bin", KorvalBytes({}).b);
  WriteBytes("MW", {9, 9, 9, 9});
  TCHAR kind[16] = {};
  Answer({IDNO});
  EXPECT_FALSE(Convert(kind));
  EXPECT_TRUE(SawText(L"CONVERSION ABORTED!"));
  EXPECT_EQ(ReadBytes("MW"), (std::vector<unsigned char>{9, 9, 9, 9}));
  // The text table named for the dialog's text output is asked about too.
  Cnv.FTMW_Ascii_Stat = TRUE;
  std::wcscpy(Cnv.FTMW_AsciiOut_TFlnm, L"FTMW.txt");
  WriteBytes("FTMW.txt", {1});
  Answer({IDYES, IDNO});
  EXPECT_FALSE(Convert(kind));
  EXPECT_TRUE(SawText(L"OVERWRITE EXISTING FILE [FTMW.txt]?"));
  EXPECT_EQ(ReadBytes("MW").size(), 4u);
  Cnv.FTMW_Ascii_Stat = FALSE;
  double init = Dsp.Init_FrqAbs;
  {
    FileSizeLimit limit(4096);
    Answer({IDYES});
    EXPECT_FALSE(Convert(kind));
  }
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO WRITE BINARY OUTPUT FILE [MW]"), 1);
  EXPECT_EQ(ReadBytes("MW"), (std::vector<unsigned char>{9, 9, 9, 9}));
  EXPECT_EQ(Dsp.Init_FrqAbs, init);
  // No temporary file is left behind.
  for (auto &e : std::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind("__vx", 0), std::string::npos) << e.path();
}

}  // namespace
