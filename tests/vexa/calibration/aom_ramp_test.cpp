// AOM ramp calibration table, ramp polynomial and demodulation.
#include <cmath>
#include <filesystem>
#include <random>

#include "cal_fixture.h"
#include "support/special_files.h"
#include "platform/msgbox.h"
#include "vexa/calibration/aom.h"
#include "vexa/numerics/splines.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnv.h"

namespace {

// Builds the ramp table into the three table pointers of Aom and evaluates it as a spline; each
// test starts from the fixture's state, with no calibration file unless the test writes one.
class AomRampTest : public CalTest {
 protected:
  BOOL Build() { return AomRFCalib(&Aom.RmpVolt_pt, &Aom.RmpFrq_pt, &Aom.RmpV2F_pt); }
  float At(double v) {
    float f = 0.0f;
    // The pointers go in one below the table so that the spline routine's index 1 falls on element
    // 0; a return of 1 is the routine's success.
    EXPECT_EQ(FSplint(Aom.RmpVolt_pt - 1, Aom.RmpFrq_pt - 1, Aom.RmpV2F_pt - 1, Aom.Volt_RmpPts, (float)v, &f), 1);
    return f;
  }
  // Only the row count varies between tests; the RF limits 185 and 315 MHz fix the band that row
  // frequencies are counted from.
  static std::string Header(int rows) {
    return "RF 185.0 315.0 AVE 1 2 ROWS " + std::to_string(rows) + " 25 A B C\n";
  }
};

TEST_F(AomRampTest, LinearRampGivesOffsetsFromTheBandEdge) {
  ASSERT_TRUE(Build());
  // With no file, 100 linear points run from 1.24 V to 9.595 V, and frequencies run from 0 to (315
  // - 185) * 4 = 520; the mid voltage giving 260 shows the spline is a straight line.
  EXPECT_EQ(CountBoxes(L"Info", L"CALIBRATION FILE [AomRamp.dat] NOT FOUND\n\nLINEAR CALIBRATION USED"), 1);
  ASSERT_EQ(Aom.Volt_RmpPts, 100);
  EXPECT_EQ(Aom.RF_Aves, 25);
  EXPECT_FLOAT_EQ(Aom.RmpVolt_pt[0], 1.24f);
  EXPECT_FLOAT_EQ(Aom.RmpVolt_pt[99], 9.595f);
  // The RF band 185 to 315 MHz times 4, counted from its lower edge.
  EXPECT_FLOAT_EQ(Aom.RmpFrq_pt[0], 0.0f);
  EXPECT_NEAR(Aom.RmpFrq_pt[99], 520.0f, 1e-3);
  EXPECT_NEAR(At(0.5 * (1.24 + 9.595)), 260.0f, 1e-3);
  // A reversed ramp swaps the ends: the first voltage maps to 520, the last to 0.
  Aom.RF_RevRmp_Stat = 1;
  ASSERT_TRUE(Build());
  EXPECT_NEAR(Aom.RmpFrq_pt[0], 520.0f, 1e-3);
  EXPECT_NEAR(Aom.RmpFrq_pt[99], 0.0f, 1e-3);
}

TEST_F(AomRampTest, RampFileRowsAreOffsetsAndSetTheVoltageRange) {
  // CRLF and LF line ends are mixed on purpose. Rows become offsets from the band edge times 4:
  // (200 - 185) * 4 = 60 and (300 - 185) * 4 = 460.
  WriteText("AomRamp.dat", Header(3) + "2.5 200.0 0\r\n4.0 250.0 0\n6.5 300.0 0\n");
  Aom.RmpCal_Stat = 1;
  ASSERT_TRUE(Build());
  EXPECT_EQ(Aom.RmpCal_Stat, 1);
  ASSERT_EQ(Aom.Volt_RmpPts, 3);
  EXPECT_FLOAT_EQ(Aom.RmpVolt_pt[0], 2.5f);
  EXPECT_FLOAT_EQ(Aom.RmpFrq_pt[0], 60.0f);
  EXPECT_FLOAT_EQ(Aom.RmpFrq_pt[2], 460.0f);
  EXPECT_FLOAT_EQ(Aom.VO_Min, 2.5f);
  EXPECT_FLOAT_EQ(Aom.VO_Max, 6.5f);
  // A file that is used is only noted in the message log; no box appears.
  EXPECT_TRUE(MsgHas(L"   AOM CALIBRATION FILE USED [AomRamp.dat]\n"));
  EXPECT_EQ(Boxes().size(), 0u);
}

TEST_F(AomRampTest, ShortRampFileKeepsTheRowsRead) {
  std::string rows;
  for (int i = 0; i < 60; i++) rows += std::to_string(1.0 + 0.1 * i) + " " + std::to_string(190.0 + i) + " 0\n";
  // The header claims 100 rows but 60 follow: the 60 rows read are kept and a warning names the
  // file.
  WriteText("AomRamp.dat", Header(100) + rows);
  Aom.RmpCal_Stat = 1;
  ASSERT_TRUE(Build());
  EXPECT_EQ(Aom.Volt_RmpPts, 60);
  EXPECT_EQ(CountBoxes(L"Warning", L"PREMATURE READ EOF IN AOM CALIBRATION FILE [AomRamp.dat]"), 1);
}

TEST_F(AomRampTest, UnusableTablesAreRefused) {
  // These are an empty body, one row, two equal voltages and a descending pair; each is refused
  // with no table left and RmpCal_Stat cleared.
  const char *bodies[] = {"", "2.5 200 0\n", "2.5 200 0\n2.5 210 0\n", "3.0 200 0\n2.5 210 0\n"};
  for (const char *body : bodies) {
    // Boxes are cleared on each pass so that the count belongs to that body alone.
    ClearBoxes();
    WriteText("AomRamp.dat", Header(2) + body);
    Aom.RmpCal_Stat = 1;
    EXPECT_FALSE(Build()) << body;
    EXPECT_EQ(CountBoxes(L"Warning", L"NEEDS 2 OR MORE ROWS OF STRICTLY ASCENDING VOLTAGE"), 1) << body;
    EXPECT_EQ(Aom.RmpVolt_pt, nullptr);
    EXPECT_EQ(Aom.RmpCal_Stat, 0);
  }
  // A header that says a billion rows allocates only what is there.
  ClearBoxes();
  WriteText("AomRamp.dat", Header(1000000000) + "1 190 0\n2 200 0\n");
  Aom.RmpCal_Stat = 1;
  EXPECT_TRUE(Build());
  EXPECT_EQ(Aom.Volt_RmpPts, 2);
}

TEST_F(AomRampTest, BrokenHeaderFallsBackToTheLinearRamp) {
  // A header cut after its first field is a format error, but the linear ramp of 100 points still
  // stands in and succeeds.
  WriteText("AomRamp.dat", "RF 185.0\n");
  Aom.RmpCal_Stat = 1;
  ASSERT_TRUE(Build());
  EXPECT_EQ(Aom.RmpCal_Stat, 0);
  EXPECT_EQ(Aom.Volt_RmpPts, 100);
  EXPECT_EQ(CountBoxes(L"Warning", L"FORMAT ERROR IN AOM CALIBRATION FILE [AomRamp.dat]"), 1);
}

// Numbers that are no finite number, or give a table value beyond the
// float range, are refused where they are read, naming the file, the line
// and the value; no table is made (the linear ramp is not put in its place).
TEST_F(AomRampTest, NonFiniteValuesAreRefusedWithTheirLine) {
  struct Case {
    const char *what;
    std::string text;
    const wchar_t *box;
  };
  const Case cases[] = {
      {"RF of 1e300", Header(3) + "2.5 200.0 0\n4.0 1e300 0\n6.5 300.0 0\n",
       L"AOM CALIBRATION FILE [AomRamp.dat]\n\nLINE [3]: RF FREQUENCY [1e300] IS NOT A FINITE NUMBER WITHIN THE FLOAT "
       L"RANGE\n\nABORTING"},
      {"RF of 1e38 (a table frequency beyond the floats)", Header(2) + "2.5 200.0 0\n4.0 1e38 0\n",
       L"AOM CALIBRATION FILE [AomRamp.dat]\n\nLINE [3]: RF FREQUENCY (AS A TABLE FREQUENCY) [1e38] IS NOT A FINITE "
       L"NUMBER WITHIN THE FLOAT RANGE\n\nABORTING"},
      {"a nan voltage", Header(2) + "2.5 200.0 0\nnan 250.0 0\n",
       L"AOM CALIBRATION FILE [AomRamp.dat]\n\nLINE [3]: RAMP VOLTAGE [nan] IS NOT A FINITE NUMBER WITHIN THE FLOAT "
       L"RANGE\n\nABORTING"},
      {"a NaN header", "RF NaN 315.0 AVE 1 2 ROWS 2 25 A B C\n2.5 200.0 0\n4.0 250.0 0\n",
       L"AOM CALIBRATION FILE [AomRamp.dat]\n\nLINE [1]: LOWER RF LIMIT [NaN] IS NOT A FINITE NUMBER WITHIN THE FLOAT "
       L"RANGE\n\nABORTING"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ClearBoxes();
    WriteText("AomRamp.dat", c.text);
    Aom.RmpCal_Stat = 1;
    EXPECT_FALSE(Build());
    // Exactly one box is shown, and it is the refusal; no "LINEAR CALIBRATION USED" box follows,
    // unlike the broken header case.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.box);
    EXPECT_EQ(CountBoxes(L"Info", L"LINEAR CALIBRATION USED"), 0);
    EXPECT_EQ(Aom.RmpVolt_pt, nullptr);
    EXPECT_EQ(Aom.RmpCal_Stat, 0);
  }
}

// When the linear ramp stands in, the message names why: a file that is
// there but is no regular file, or a header that is not complete, is not
// called missing.
TEST_F(AomRampTest, TheLinearRampSaysWhyItIsUsed) {
  // The two listed cases are passed with the message's prefix and suffix, and the helper returns
  // the full set of file kinds to try.
  const std::vector<SpecialMessage> cases = PresentNoRegularMessages(
      L"CALIBRATION FILE [AomRamp.dat] ", L"\n\nLINEAR CALIBRATION USED",
      {{"missing", SpecialFile::kMissing, L"CALIBRATION FILE [AomRamp.dat] NOT FOUND\n\nLINEAR CALIBRATION USED"},
       {"a short header", SpecialFile::kThreeBytes,
        L"CALIBRATION FILE [AomRamp.dat] NOT USED: ITS HEADER IS INCOMPLETE\n\nLINEAR CALIBRATION USED"}});
  for (const SpecialMessage &c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all clears whatever kind of entry the previous case made before the next one is
    // created.
    std::filesystem::remove_all("AomRamp.dat");
    MakeSpecialFile(c.kind, "AomRamp.dat");
    ClearBoxes();
    Aom.RmpCal_Stat = 1;
    ASSERT_TRUE(Build());
    EXPECT_EQ(CountBoxes(L"Info", c.text), 1);
    // Every kind falls back to the 100-point linear ramp.
    EXPECT_EQ(Aom.Volt_RmpPts, 100);
  }
}

TEST_F(AomRampTest, PolynomialMatchesItsCoefficients) {
  EXPECT_NEAR(AOMPolyFit(0.0f), -108.27f, 1e-4);
  for (double v : {1.5, 4.0, 9.5}) {
    // At v = 0 this gives 250 - 358.27 = -108.27, matching the check above; the absolute 1e-4 term
    // covers values near zero, where the relative term vanishes.
    double ref = 250.0 - 358.27 + 80.675 * v - 5.705 * v * v + 0.5433 * v * v * v - 0.01548 * v * v * v * v;
    EXPECT_NEAR(AOMPolyFit((float)v), ref, 1e-4 * std::fabs(ref) + 1e-4) << v;
  }
}

// Tests for the demodulation: signal, reference and output files are named for the radio channels
// the fixture reads, and the second output appears as Out1.
class DemodTest : public CalTest {
 protected:
  void SetUp() override {
    CalTest::SetUp();
    wcscpy(Cnv.Out_TFlnm[0][Aom.Radio_Chn[0]], L"Sig");
    wcscpy(Cnv.Out_TFlnm[0][Aom.Radio_Chn[5]], L"Ref");
    wcscpy(Cnv.Out_TFlnm[0][Aom.Radio_Chn[4]], L"Out");
  }
  // Means of the runs of data over which the reference stays above or below
  // the threshold, found by walking the runs; the last run is open.
  static void Runs(const std::vector<float> &data, const std::vector<float> &ref, size_t delay, double cut,
                   std::vector<float> *plus, std::vector<float> *minus) {
    // The walk starts in the high state. A flip happens when the reference magnitude crosses the
    // cut against the current state, and the mean of the run just ended goes to plus if it was
    // high, else to minus.
    bool hi = true;
    double s = 0;
    long n = 0;
    float last = 0;
    // The reference is read delay samples ahead of the data, and the walk stops at the end of
    // either file.
    for (size_t t = 0; t + delay < ref.size() && t < data.size(); t++) {
      double p = std::fabs(ref[t + delay]);
      bool flip = hi ? p < cut : p > cut;
      if (flip) {
        // An empty run (a flip at t = 0) repeats the previous mean, which starts at 0; the final
        // run is never pushed.
        if (n) last = (float)(s / n);
        (hi ? plus : minus)->push_back(last);
        hi = !hi;
        s = 0;
        n = 0;
      }
      s += data[t];
      n++;
    }
  }
};

TEST_F(DemodTest, SquareWaveGivesTheRunMeans) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 3.0f);
  std::vector<float> data(10000), ref(10000);
  for (size_t t = 0; t < data.size(); t++) {
    data[t] = u(rng);
    // The seed is fixed, so the runs are the same on every run; the periods 7 and 11 make run
    // lengths vary.
    ref[t] = (t / 7 + t / 11) % 2 ? 0.0f : -0.8f;  // uneven runs, both polarities
  }
  WriteFloats("Sig", data);
  WriteFloats("Ref", ref);
  ASSERT_TRUE(DemodProc(0, 0, 0));
  std::vector<float> plus, minus;
  Runs(data, ref, 0, Aom.MarkLock_Volt, &plus, &minus);
  // More than 100 runs makes the comparison cover many run boundaries.
  ASSERT_GT(plus.size(), 100u);
  std::vector<float> got = ReadFloats("Out"), got1 = ReadFloats("Out1");
  ASSERT_EQ(got.size(), plus.size());
  ASSERT_EQ(got1.size(), minus.size());
  for (size_t i = 0; i < plus.size(); i++) EXPECT_NEAR(got[i], plus[i], 1e-5) << i;
  for (size_t i = 0; i < minus.size(); i++) EXPECT_NEAR(got1[i], minus[i], 1e-5) << i;
}

TEST_F(DemodTest, DelayedReferenceAndEdgeRuns) {
  std::vector<float> data(100), ref(200, 1.0f);
  for (size_t t = 0; t < data.size(); t++) data[t] = (float)t;
  for (size_t t = 40; t < 60; t++) ref[t] = 0.0f;
  WriteFloats("Sig", data);
  WriteFloats("Ref", ref);
  // With a delay of 10, the reference's low samples 40..59 fall on data 30..49. The high run 0..29
  // has mean 14.5 and the low run has mean 39.5; the run from 50 stays open and is not written.
  Aom.Err_Frq[0] = 10.0;
  ASSERT_TRUE(DemodProc(0, 0, 99));
  // Reference samples t + 10: low for data samples 30..49.
  EXPECT_EQ(ReadFloats("Out"), std::vector<float>{14.5f});
  EXPECT_EQ(ReadFloats("Out1"), std::vector<float>{39.5f});
  // A reference shorter than the delayed interval.
  Answer({IDYES});
  EXPECT_FALSE(DemodProc(0, 0, 190));
  EXPECT_EQ(CountBoxes(L"Warning", L"PREMATURE READ EOF"), 1);
  EXPECT_EQ(ReadFloats("Out"), std::vector<float>{14.5f});  // the older output stays
}

// A reference low from the start flips at t = 0 with no samples, so the zero mean is written
// first. A reference that never goes low never flips, so both outputs are empty.
TEST_F(DemodTest, ReferenceLowAtOnceWritesZeroFirstAndHighNeverWritesNothing) {
  WriteFloats("Sig", std::vector<float>(50, 2.0f));
  WriteFloats("Ref", std::vector<float>(50, 0.0f));
  ASSERT_TRUE(DemodProc(0, 0, 0));
  EXPECT_EQ(ReadFloats("Out"), std::vector<float>{0.0f});
  WriteFloats("Ref", std::vector<float>(50, 1.0f));
  // Out already exists from the first call, so the overwrite question is answered yes.
  Answer({IDYES});
  ASSERT_TRUE(DemodProc(0, 0, 0));
  EXPECT_TRUE(ReadFloats("Out").empty());
  EXPECT_TRUE(ReadFloats("Out1").empty());
}

TEST_F(DemodTest, DeclinedOverwriteKeepsTheOldOutput) {
  WriteFloats("Sig", std::vector<float>(50, 2.0f));
  WriteFloats("Ref", std::vector<float>(50, 0.0f));
  WriteFloats("Out", {5.0f});
  // Declining the overwrite question leaves the old Out as it was and never creates Out1.
  Answer({IDNO});
  EXPECT_FALSE(DemodProc(0, 0, 0));
  EXPECT_EQ(CountBoxes(L"Info", L"OUTPUT FILE [Out] NOT OVERWRITTEN"), 1);
  EXPECT_EQ(ReadFloats("Out"), std::vector<float>{5.0f});
  EXPECT_FALSE(Exists("Out1"));
}

} // namespace
