// Jump points, TTL transitions, transmission points and wavemeter repairs.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cal_fixture.h"
#include "platform/msgbox.h"
#include "vexa/calibration/jump_points.h"
#include "vexa/records/aom.h"
#include "vexa/records/cnl.h"
#include "vexa/records/cnv.h"
#include "vexa/records/win.h"

namespace {

class JumpTest : public CalTest {
 protected:
  void SetUp() override {
    CalTest::SetUp();
    wcscpy(Cnl.C_MkFlnm, L"Ramp");
    wcscpy(Cnl.C_PosFlnm, L"Mks");
    wcscpy(Aom.WaveMeter_TFlnm, L"Wave.dat");
    Cnl.C_Jump_Diff = 0.5;
    Cnl.C_Ave_Pts = 1;
    Cnl.C_Intv_Pts = 0;
  }
};

TEST_F(JumpTest, RampJumpsSkipTheFollowingPoints) {
  WriteFloats("Ramp", {0, 0, 5, 5, 5, 5});
  ASSERT_TRUE(JumpPointFind(0, 0));
  EXPECT_EQ(ReadText("Mks"), "2\n");
  EXPECT_EQ(Cnl.C_Tot_UPts[9][0], 1u);
  EXPECT_EQ(CountBoxes(L"Info", L"   JUMP POINTS WRITTEN=[1]"), 1);
  EXPECT_TRUE(MsgHas(L"   JUMP FIND [0]:\n"));
  EXPECT_TRUE(MsgHas(L"      JUMP POINTS WRITTEN=[1]"));
  // Each jump is shifted back by half an interval; the point after the
  // skipped ones is a new reference, not a jump.
  WriteFloats("Ramp", {0, 0, 5, 0, 0, 0, 9, 9});
  Cnl.C_Intv_Pts = 4;
  ASSERT_TRUE(JumpPointFind(0, 0));
  EXPECT_EQ(ReadText("Mks"), "0\n4\n");
}

TEST_F(JumpTest, MissingRampKeepsTheMarkerFile) {
  WriteText("Mks", "7\n");
  EXPECT_FALSE(JumpPointFind(0, 0));
  EXPECT_EQ(CountBoxes(L"Warning", L"FAILED TO OPEN BINARY FILE [Ramp] FOR READING"), 1);
  EXPECT_EQ(ReadText("Mks"), "7\n");
  EXPECT_TRUE(JumpPointFind(0, 9));
}

TEST_F(JumpTest, WavemeterLogJumpsOverTheWholeFileOrTheMarks) {
  WriteText("Wave.dat", "100.0\n100.1\n-103.0\n103.1\n103.2\n107.0\n107.1\n");
  Cnl.C_Intv_Pts = 10;
  Cnl.C_Ave_Pts = 0;
  Answer({IDYES});
  ASSERT_TRUE(JumpPointFind(0, 1));
  EXPECT_EQ(ReadText("Mks"), "0\n20\n50\n70\n");
  EXPECT_EQ(Cnl.C_Tot_UPts[9][0], 4u);
  EXPECT_TRUE(MsgHas(L"      INTERVALS FOUND = [3]\n"));
  // Marks 15 and 55 in reverse order, used: lines 2 .. 5.
  Win.Mark_LAry[0][0] = 55;
  Win.Mark_LAry[0][1] = 15;
  Answer({IDYES, IDNO});
  EXPECT_FALSE(JumpPointFind(0, 1));
  EXPECT_EQ(ReadText("Mks"), "15\n50\n55\n");
  EXPECT_STREQ(Aom.RepeatPos_TFlnm, L"Mks");
  EXPECT_EQ(Win.Marker_Stat[1], 1);
}

TEST_F(JumpTest, ReadErrorRepairTakesTheNeighboursDigits) {
  // A shifted decimal point and a wrong hundreds digit between good readings;
  // a flagged (negative) reading and an error code (above 11900).
  WriteText("Wave.dat", "11123.40\n11123.41\n1112.342\n11123.43\n11523.44\n11123.45\n-11123.46\n11999.0\n11123.47\n");
  Cnl.C_Jump_Diff = 0.5;
  ASSERT_TRUE(JumpPointFind(0, 2));
  std::istringstream out(ReadText("Wave.datF"));
  std::vector<double> v;
  std::vector<long> det;
  double x;
  long d;
  while (out >> x >> d) {
    v.push_back(x);
    det.push_back(d);
  }
  std::vector<double> want = {11123.40, 11123.41, 11123.42, 11123.43, 11123.44, 11123.45, -11123.46, 11123.47};
  ASSERT_EQ(v.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(v[i], want[i], 1e-6) << i;
  EXPECT_EQ(det.back(), 2);
  EXPECT_TRUE(MsgHas(L"DETECTED ERRS\t=[2]\n      DECIMAL ERRS\t=[1]"));
  EXPECT_TRUE(Boxes().empty());  // no question with INTV PTS 0
}

TEST_F(JumpTest, ReadErrorRepairAsksAndCancelStops) {
  WriteText("Wave.dat", "11123.40 1\n11123.41 2\n11523.42 3\n11123.43 4\n11123.44 5\n");
  Cnl.C_Intv_Pts = 1;
  Answer({IDNO});  // the average instead of the corrected value
  ASSERT_TRUE(JumpPointFind(0, 2));
  EXPECT_EQ(CountBoxes(L"Question", L"(2) BURLEIGH WAVEMETER NUMERICAL ERROR REPAIR\n\nLINE NO=[4]"), 1);
  EXPECT_NE(ReadText("Wave.datF").find("11123.420000 3 1\n"), std::string::npos);
  Answer({IDCANCEL});
  EXPECT_FALSE(JumpPointFind(0, 2));
  EXPECT_EQ(ReadText("Wave.datF"), "11123.400000 1 0\n11123.410000 2 0\n");
  EXPECT_TRUE(MsgHas(L"NUMERICAL ERROR SUMMARY"));
}

TEST_F(JumpTest, HighFinesseRepairFillsCounterGaps) {
  WriteText("Wave.dat", "100.0 1\n100.1 2\n999.0 7 1.5\n100.2 3\n100.5 6\n");
  Cnl.C_Ave_Pts = -2;
  ASSERT_TRUE(JumpPointFind(0, 2));
  EXPECT_EQ(Cnl.C_Ave_Pts, 2);
  EXPECT_EQ(ReadText("Wave.datF"),
            "100.000000 1 2 0\n100.100000 2 3 0\n100.200000 3 4 0\n"
            "100.350000 4 4 1 0 100.500000 100.100000\n100.500000 6 4 1\n");
}

TEST_F(JumpTest, RepeatedReadingsBecomeAStaircase) {
  WriteText("Wave.dat", "100.0\n100.1\n100.2\n100.2\n100.2\n100.2\n100.2\n100.2\n100.3\n");
  ASSERT_TRUE(JumpPointFind(0, 3));
  EXPECT_EQ(ReadText("Wave.datF"),
            "100.000000 0\n100.100000 0\n100.200000 0\n100.200000 1\n100.200000 1\n100.300000 1\n100.300000 1\n"
            "100.300000 1\n100.300000 1\n");
  EXPECT_EQ(CountBoxes(L"Info", L"CORRD ERRS=[1]"), 1);
  // Nothing repeated or negative: every reading as it was, no box.
  ClearBoxes();
  WriteText("Wave.dat", "100.0 7\n100.1 8\n103.0 9\n");
  ASSERT_TRUE(JumpPointFind(0, 3));
  EXPECT_EQ(ReadText("Wave.datF"), "100.000000 7 0\n100.100000 8 0\n103.000000 9 0\n");
  EXPECT_TRUE(Boxes().empty());
}

// The repaired copy is read again as a wavemeter file (a second repair here,
// the linearization in a run): each reading stands in the six decimals of
// its column ("%lf", printf the oracle), whatever its size, and comes back
// as those hold it, the field numbers with it.
TEST_F(JumpTest, RepairedReadingsReadBackAsTheirColumnHoldsThem) {
  const std::vector<double> readings = {15798.123456789012, 15799.5, 0.0, 0.1234567, 0.5,
                                        7.25, 12345.678901234567, 1e7, 1e30};
  std::string text;
  char line[64];
  for (size_t k = 0; k < readings.size(); k++) {
    snprintf(line, sizeof line, "%.17g %zu\n", readings[k], k + 1);
    text += line;
  }
  WriteText("Wave.dat", text);
  ASSERT_TRUE(JumpPointFind(0, 3));
  wcscpy(Aom.WaveMeter_TFlnm, L"Wave.datF");
  ASSERT_TRUE(JumpPointFind(0, 3));
  std::istringstream again(ReadText("Wave.datFF"));
  for (size_t k = 0; k < readings.size(); k++) {
    SCOPED_TRACE(readings[k]);
    std::string v;
    long field = 0, count = -1;
    ASSERT_TRUE(again >> v >> field >> count);
    char held[400];
    snprintf(held, sizeof held, "%lf", readings[k]);
    EXPECT_EQ(v, held);
    EXPECT_EQ(field, (long)k + 1);
  }
}

// A TTL signal between 2 and 5 (an offset the midpoint level sees) with
// falling edges at 10, 30, 50 and 70.
std::vector<float> Ttl() {
  std::vector<float> s(90, 5.0f);
  for (int e : {10, 30, 50, 70})
    for (int k = 0; k < 3; k++) s[(size_t)(e + k)] = 2.0f;
  return s;
}

TEST_F(JumpTest, TtlEdgesAtTheMidpointLevel) {
  WriteFloats("Ramp", Ttl());
  ASSERT_TRUE(JumpPointFind(0, 4));
  EXPECT_EQ(ReadText("Mks"), "10\n30\n50\n70\n");
  EXPECT_EQ(CountBoxes(L"Info", L"TTL NEGATIVE GOING TRANSITIONS WRITTEN=[4]"), 1);
  // Between the marks: absolute positions, up to the high mark.
  Cnv.Limit_Stat[0] = 1;
  Win.Mark_LAry[0][0] = 25;
  Win.Mark_LAry[0][1] = 60;
  ASSERT_TRUE(JumpPointFind(0, 4));
  EXPECT_EQ(ReadText("Mks"), "30\n50\n");
}

TEST_F(JumpTest, TtlGroups) {
  WriteFloats("Ramp", Ttl());
  Cnl.C_Intv_Pts = 25;
  Cnl.C_Pts_FSR = 2;
  ASSERT_TRUE(JumpPointFind(0, 4));
  EXPECT_EQ(ReadText("Mks"), "  0        2   0\n  0        2   0\n");
  EXPECT_EQ(Cnl.C_Tot_UPts[9][0], 2u);
  EXPECT_TRUE(MsgHas(L"TTL GROUPS WRITTEN=[2] OVER INTV SZ=[25]"));
}

TEST_F(JumpTest, TransmissionPointsOverTheWholeFile) {
  WriteText("Wave.dat", "100.0\n100.01\n100.02\n100.03\n100.04\n100.05\n102.0\n102.01\n");
  Cnl.C_Ave_Pts = 10;
  Cnl.C_Jump_Diff = 3.0;
  ASSERT_TRUE(JumpPointFind(0, 5));
  EXPECT_EQ(ReadText("Mks"), "0\n60\n80\n");
  EXPECT_TRUE(MsgHas(L"TRANSMISSION POINTS OLD PROC"));
}

TEST_F(JumpTest, SectionRepairReadsTheSectionsReadings) {
  std::ostringstream s;
  const double v[] = {100.0, 100.1, 105.0, 100.3, 100.4, 100.5, 100.6};
  for (int k = 0; k < 7; k++) s << v[k] << " " << k << "\n";
  WriteText("Wave.dat", s.str());
  // One reading per interval of 100 points: the section 0 .. 500 is readings 0 .. 4.
  Aom.Asychron_Stat = 0;
  Aom.THz_ItnTotPts = 100;
  Aom.THz_MkLimLo_ULVal = 0;
  Aom.THz_MkLimHi_ULVal = 500;
  ASSERT_TRUE(JumpPointFind(0, 6));
  EXPECT_EQ(ReadText("Wave.datF"),
            "100.000000 0 0\n100.100000 1 1\n100.100000 2 1\n100.300000 3 1\n100.400000 4 1\n");
  // The next section is appended.
  Aom.THz_MkLimLo_ULVal = 500;
  Aom.THz_MkLimHi_ULVal = 700;
  ASSERT_TRUE(JumpPointFind(0, 6));
  EXPECT_EQ(ReadText("Wave.datF"),
            "100.000000 0 0\n100.100000 1 1\n100.100000 2 1\n100.300000 3 1\n100.400000 4 1\n"
            "100.500000 5 0\n100.600000 6 0\n");
  EXPECT_TRUE(MsgHas(L"      MARKER LIMITS \t=[500] - [700]\n"));
}

} // namespace
