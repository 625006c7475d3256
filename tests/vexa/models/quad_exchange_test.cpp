// The quadrupole input file, the second-order program's output, and a whole
// second-order run through the test stand-in of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/process.h"
#include "platform/thread.h"
#include "tests/support/msgbox_recorder.h"
#include "tests/support/readback_values.h"
#include "tests/support/temp_dir.h"
#include "tests/vexa/models/quad_fixture.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"
#include "vexa/models/quad_exchange.h"
#include "vexa/core/text.h"

namespace {

class QuadExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Quad;
    std::memset(Quad.Rc_2nd, 0, sizeof Quad.Rc_2nd);
    std::memset(Quad.Rc_SD_2nd, 0, sizeof Quad.Rc_SD_2nd);
    std::memset(Quad.LsfStat_2nd, 0, sizeof Quad.LsfStat_2nd);
    BuildLinearSet(0, 3, 5000.0, -4.7, 1.0, L"Lin");
    Quad.Itn_Cut[0] = 0.0f;
  }
  void TearDown() override {
    QuadResetSet(0);
    std::memcpy(Quad.Rc_2nd, saved_.Rc_2nd, sizeof Quad.Rc_2nd);
    std::memcpy(Quad.LsfStat_2nd, saved_.LsfStat_2nd, sizeof Quad.LsfStat_2nd);
    Quad.NSpin_2nd = saved_.NSpin_2nd;
    wcscpy(Quad.Input_TFlnm, saved_.Input_TFlnm);
    wcscpy(Quad.Output_TFlnm, saved_.Output_TFlnm);
  }
  static std::vector<std::string> Lines(const char *name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  QUADDEF saved_;
  TempDir dir_;
};

// "Quad.in" carries no assignment lines; eQq(zz) and dK varied give the
// order line 3 4 5 1 6 7 8 9 10 11 2; B+C and B-C, eQq(zz) and the
// difference come back as B, C and a traceless tensor.
TEST_F(QuadExchangeTest, InputFileRoundTrip) {
  Quad.Rc_2nd[0][1] = 3000.0, Quad.Rc_2nd[0][2] = 2000.0, Quad.Rc_2nd[0][0] = 9000.0;
  Quad.Rc_2nd[0][3] = -70.0, Quad.Rc_2nd[0][4] = 35.0, Quad.Rc_2nd[0][5] = 35.0, Quad.Rc_2nd[0][11] = 1.5e-6;
  Quad.LsfStat_2nd[0][3] = Quad.LsfStat_2nd[0][11] = 1;
  ASSERT_TRUE(QuadWriteInputPrm(0, 0, L"Quad.in", &Quad));
  auto lines = Lines("Quad.in");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "HEXO.EXE - PEMLOW'S QUAD_MOD PROGRAM");
  EXPECT_EQ(lines[1], "0 2 2");
  EXPECT_EQ(lines[4], "3 4 5 1 6 7 8 9 10 11 2 ");
  EXPECT_EQ(lines[5], "5000.000000 1000.000000 9000.000000");
  EXPECT_EQ(lines[6], "-70.000000 0.000000 0.000000");
  std::memset(Quad.Rc_2nd, 0, sizeof Quad.Rc_2nd);
  std::memset(Quad.LsfStat_2nd, 0, sizeof Quad.LsfStat_2nd);
  wcscpy(Quad.Input_TFlnm, L"Quad.in");
  ASSERT_TRUE(QuadReadInputPrm(0, &Quad));
  for (int k = 0; k < 12; k++) EXPECT_EQ(Quad.LsfStat_2nd[0][k], k == 3 || k == 11 ? 1 : 0) << k;
  EXPECT_EQ(Quad.Rc_2nd[0][1], 3000.0);
  EXPECT_EQ(Quad.Rc_2nd[0][2], 2000.0);
  EXPECT_EQ(Quad.Rc_2nd[0][3], -70.0);
  EXPECT_EQ(Quad.Rc_2nd[0][4], 35.0);
  EXPECT_EQ(Quad.Rc_2nd[0][5], 35.0);
  EXPECT_NEAR(Quad.Rc_2nd[0][11], 1.5e-6, 1e-12);
}

// Every constant of the input file stands in the file's columns ("%lf" for
// the rotational and coupling constants, "%le" for the distortion
// constants; printf the oracle), whatever its size, and comes back as those
// hold it: B with C 0 (so that B+C and B-C give it back), a traceless
// coupling tensor.
TEST_F(QuadExchangeTest, EveryConstantComesBackAsItsColumnHoldsIt) {
  auto held = [](const char *form, double v) {
    char text[400];
    snprintf(text, sizeof text, form, v);
    return std::strtod(text, nullptr);
  };
  for (double v : ReadBackValues()) {
    SCOPED_TRACE(v);
    double *rc = Quad.Rc_2nd[0];
    rc[0] = v, rc[1] = v, rc[2] = 0.0;
    rc[3] = v, rc[4] = -v / 2.0, rc[5] = -v / 2.0, rc[6] = v;
    for (int k = 7; k <= 11; k++) rc[k] = v;
    ASSERT_TRUE(QuadWriteInputPrm(0, 0, L"Quad.in", &Quad));
    std::memset(Quad.Rc_2nd, 0, sizeof Quad.Rc_2nd);
    wcscpy(Quad.Input_TFlnm, L"Quad.in");
    ASSERT_TRUE(QuadReadInputPrm(0, &Quad));
    const double *got = Quad.Rc_2nd[0];
    // The file holds B+C, B-C and A; eQq(zz), eQq(xx)-eQq(yy) and eQq(xz).
    EXPECT_EQ(got[1] + got[2], held("%lf", v));
    EXPECT_EQ(got[1] - got[2], held("%lf", v));
    EXPECT_EQ(got[0], held("%lf", v));
    EXPECT_EQ(got[3], held("%lf", v));
    EXPECT_EQ(got[4], -held("%lf", v) / 2.0);  // eQq(xx)-eQq(yy) is 0: the trace gives both
    EXPECT_EQ(got[5], -held("%lf", v) / 2.0);
    EXPECT_EQ(got[6], held("%lf", v));
    for (int k = 7; k <= 11; k++) EXPECT_EQ(got[k], held("%le", v)) << k;
  }
}

// More varied constants than assigned components: refused, nothing written.
TEST_F(QuadExchangeTest, TooFewAssignmentsRefused) {
  ASSERT_TRUE(QuadCalc(0, 1, &Sim, &Quad));
  for (LONG c = 0; c < 2; c++) {
    Quad.Exp_Frq_1st[0][c] = Quad.Sim_Frq_1st[0][c];
    Quad.Exp_Unc_1st[0][c] = 0.01f;
    ASSERT_TRUE(QuadMakeAsn(0, 1, c, 1, &Quad));
  }
  Quad.LsfStat_2nd[0][0] = Quad.LsfStat_2nd[0][2] = Quad.LsfStat_2nd[0][3] = 1;
  MsgBoxRecorder boxes;
  EXPECT_FALSE(QuadWriteInputPrm(0, 0, QUAD_RUN_DAT_FLNM, &Quad));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"NUMBER OF ASN LNS [2] < NUMBER OF PRMS VARIED [3]\n\nABORTING");
  EXPECT_FALSE(std::filesystem::exists("quad_mod.dat"));
}

struct OutCase {
  const char *name;
  std::string text;
  int answer;
  BOOL ok;
  LONG lines;
  const wchar_t *box;
};

std::string OutputText(long n, const std::string &records, const std::string &tail) {
  std::string t = "x\nx\nNUMBER OF CALCULATED LINES = " + std::to_string(n) + "\n";
  for (int i = 0; i < 15; i++) t += "-\n";
  return t + records + tail;
}

const std::string kRec1 = "10001.0 : 10001.5 -0.5 2.0 1 0 1 : 1.0 0 0 0 0 0\n";
const std::string kRec2 = "0.0 : 10003.0 0.0 1.0 1 0 1 : 1.0 0 0 0 0 0\n";

class QuadOutputRead : public QuadExchangeTest, public ::testing::WithParamInterface<OutCase> {};

// The output's line count is checked against the lines that follow: a file
// that ends early is refused and changes nothing.
TEST_P(QuadOutputRead, Forms) {
  const OutCase &c = GetParam();
  std::ofstream("quad_mod.out") << c.text;
  Quad.LsfStat_2nd[0][3] = 1;
  Quad.Rc_2nd[0][3] = -1.0;
  MsgBoxRecorder boxes(c.answer);
  EXPECT_EQ(QuadReadOutputFrq(0, &Quad), c.ok);
  EXPECT_EQ(Quad.FrqStat_2nd[0], c.ok);
  if (c.ok) {
    EXPECT_EQ(Quad.Lines_2nd[0], c.lines);
    EXPECT_EQ(Quad.Rc_2nd[0][3], -4.5);
  } else {
    EXPECT_EQ(Quad.Rc_2nd[0][3], -1.0);
  }
  if (*c.box) {
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_NE(boxes.Boxes()[0].text.find(c.box), std::wstring::npos) << boxes.Boxes()[0].text;
  } else {
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  Quad.FrqStat_2nd[0] = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Files, QuadOutputRead,
    ::testing::Values(
        OutCase{"TwoLines", OutputText(2, kRec1 + kRec2, "\n\n-4.5 +- 0.01\n"), IDOK, TRUE, 2, L""},
        OutCase{"NineValuesSkipped", OutputText(2, kRec1 + "1.0 : 2.0 3.0 1.0 1 0 1 : 1.0 0 0\n", "\n\n-4.5 +- 0\n"),
                IDYES, TRUE, 1, L"INPUT QUAD CONVERSION ERROR - SKIPPPING LINE"},
        OutCase{"NoLines", OutputText(0, "", ""), IDOK, FALSE, 0, L"NO CALC LNS IN [quad_mod.out]"},
        OutCase{"EndsBeforeItsLines", OutputText(900000000, kRec1, ""), IDOK, FALSE, 0, L"READ ERROR"},
        OutCase{"MissingConstant", OutputText(1, kRec1, "\n\n"), IDOK, FALSE, 0, L"READ ERROR"}),
    [](const auto &info) { return std::string(info.param.name); });

// A whole second-order run: the components of a linear molecule at
// eQq(zz) = -4.7 MHz assigned on the lines J'' = 0..3 (those whose frequency
// the file form holds exactly), the run files written, the stand-in started
// with the argument "." in the working folder, its output read: eQq(zz)
// comes back as -4.7 and the observed minus calculated as 0.
TEST_F(QuadExchangeTest, SecondOrderRunThroughTheStandIn) {
  LONG assigned = AssignExactComponents(0, 3);
  ASSERT_GE(assigned, 6);
  Quad.Rc_2nd[0][1] = Quad.Rc_2nd[0][2] = 5000.0;
  Quad.Rc_2nd[0][3] = -4.0;
  Quad.LsfStat_2nd[0][3] = 1;
  Quad.NSpin_2nd = 1.0;
  MsgBoxRecorder boxes;
  ASSERT_TRUE(QuadWriteInputPrm(0, 0, QUAD_RUN_DAT_FLNM, &Quad));
  HANDLE h = PlatformStartProgram({Utf8ToWide(HEXO_STANDIN), L"."}, L"");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, 60000), WAIT_OBJECT_0);
  CloseHandle(h);
  ASSERT_TRUE(QuadReadOutputFrq(0, &Quad));
  EXPECT_NEAR(Quad.Rc_2nd[0][3], -4.7, 1e-6);
  EXPECT_NEAR(Quad.Rc_2nd[0][1], 5000.0, 1e-9);
  EXPECT_EQ(Quad.Sim_AsnLns[0], assigned);
  EXPECT_LT(Quad.OmC_2nd[0], 1e-6);
  EXPECT_TRUE(boxes.Boxes().empty());
  // The second-order frequencies now stand in for the first-order ones.
  Quad.SubStat_2nd[0] = 1;
  ASSERT_TRUE(QuadCalc(0, 2, &Sim, &Quad));
  EXPECT_GT(Quad.Lns_tot[0], 0);
}

}  // namespace
