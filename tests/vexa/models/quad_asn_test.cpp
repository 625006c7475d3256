// Quadrupole assignments: the list in memory, centre frequencies, and the
// assignment file in its latest and old forms and in the run form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/msgbox_recorder.h"
#include "tests/support/readback_values.h"
#include "tests/support/temp_dir.h"
#include "tests/vexa/models/quad_fixture.h"
#include "vexa/models/quad_asn.h"
#include "vexa/models/quad_calc.h"

namespace {

class QuadAsnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildLinearSet(0, 3, 5000.0, -4.7, 1.5, L"Lin");
    Quad.Itn_Cut[0] = 0.0f;
  }
  void TearDown() override { QuadResetSet(0); }

  // Assigns component c of line l at the given frequency.
  void Assign(LONG l, LONG c, double frq) {
    ASSERT_TRUE(QuadCalc(0, l, &Sim, &Quad));
    Quad.Exp_Frq_1st[0][c] = frq;
    Quad.Exp_Unc_1st[0][c] = 0.01f;
    ASSERT_TRUE(QuadMakeAsn(0, 1, c, l, &Quad));
  }
  static void WriteFile(const char *name, const std::string &text) { std::ofstream(name) << text; }
  TempDir dir_;
};

// The same component assigned twice keeps one row with the new values;
// removing the only row releases the list, and writing then refuses.
TEST_F(QuadAsnTest, AssignReplaceRemove) {
  Assign(1, 2, 100.0);
  Assign(1, 2, 101.0);
  ASSERT_EQ(Quad.Asn_Lns[0], 1);
  EXPECT_EQ(Quad.Asn_TList[0][0], 101.0);
  EXPECT_EQ(Quad.Asn_TList[0][3], 1.0);
  ASSERT_TRUE(QuadGetAsn(0, 1, 2, &Quad));
  EXPECT_EQ(Quad.Exp_Frq_1st[0][2], 101.0);
  EXPECT_FALSE(QuadGetAsn(0, 1, 0, &Quad));
  EXPECT_EQ(Quad.Exp_Unc_1st[0][0], 1e30f);
  ASSERT_TRUE(QuadMakeAsn(0, 0, 2, 1, &Quad));
  EXPECT_EQ(Quad.Asn_Lns[0], 0);
  EXPECT_EQ(Quad.Asn_TList[0], nullptr);
  EXPECT_FALSE(QuadMakeAsn(0, 1, 0, -1, &Quad));
  MsgBoxRecorder boxes;
  EXPECT_FALSE(QuadWriteAsnFile(0, L"user.asn", &Quad, &Sim));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find(L"NO QUADRUPOLE ASSIGNMENTS TO WRITE"), std::wstring::npos);
  EXPECT_FALSE(std::filesystem::exists("user.asn"));
}

// Components of one line assigned 0.5 below their calculated frequencies
// move the line's observed centre 0.5 below its calculated frequency; the
// line is handled once however many of its components are assigned.
TEST_F(QuadAsnTest, CentreFrequencies) {
  ASSERT_TRUE(QuadCalc(0, 2, &Sim, &Quad));
  double c0 = Quad.Sim_Frq_1st[0][0], c3 = Quad.Sim_Frq_1st[0][3];
  Assign(2, 0, c0 - 0.25);
  Assign(2, 3, c3 - 0.75);
  Assign(0, 1, 0.0);  // an unassigned row: frequency 0
  MsgBoxRecorder boxes;
  ASSERT_TRUE(QuadAsnCtrFrq(0, -2, &Quad, &Sim));
  EXPECT_NEAR(Sim.FI_Exp_Erg[0][2], Sim.FI_Sim_Erg[0][2] - 0.5, 1e-12);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][0], 0.0);
  EXPECT_EQ(Sim.FI_AsnLns[0], 1);
  // Two components found against three rows kept: the count warning.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find(L"QUAD ASN FOUND [2] != NUMBER IN MEMORY [3]"), std::wstring::npos);
}

// A user file lists only the assigned components, each line once, clears
// the modified flag and reads back into the same rows.
TEST_F(QuadAsnTest, WriteReadRoundTrip) {
  Assign(1, 0, 20001.5);
  Assign(1, 2, 20003.25);
  Assign(3, 1, 40002.125);
  Quad.AsnMod_Stat[0] = 1;
  MsgBoxRecorder boxes(IDYES);
  ASSERT_TRUE(QuadWriteAsnFile(0, L"QuadA.asn", &Quad, &Sim));
  EXPECT_EQ(Quad.AsnMod_Stat[0], 0);
  std::string text = TempDir::ReadText("QuadA.asn");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  std::vector<double> before(Quad.Asn_TList[0], Quad.Asn_TList[0] + 15);
  ASSERT_TRUE(QuadReadAsnFile(0, &Quad, &Sim));
  ASSERT_EQ(Quad.Asn_Lns[0], 3);
  for (int r = 0; r < 3; r++) {
    EXPECT_NEAR(Quad.Asn_TList[0][5 * r], before[5 * r], 1e-4);
    for (int k = 1; k < 4; k++) EXPECT_EQ(Quad.Asn_TList[0][5 * r + k], before[5 * r + k]);
    EXPECT_NEAR(Quad.Asn_TList[0][5 * r + 4], 0.01, 1e-9);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The observed frequency and the uncertainty stand in the file's columns
// ("%-11.4lf", "%-5.0e"; printf the oracle), whatever their size, and come
// back as those hold them (a frequency that prints as 0.0000 would be an
// unassigned component, and is left out).
TEST_F(QuadAsnTest, FrequencyAndUncertaintyComeBackAsTheirColumnsHoldThem) {
  const std::vector<double> uncs = ReadBackPositiveValues();
  size_t u = 1;
  for (double v : ReadBackValues()) {
    if (std::fabs(v) < 5e-5) continue;  // prints as 0: the component is not assigned
    SCOPED_TRACE(v);
    const float unc = (float)uncs[u++ % uncs.size()] + 0.0015f;
    Assign(1, 2, v);
    ASSERT_EQ(Quad.Asn_Lns[0], 1);
    Quad.Asn_TList[0][4] = unc;
    MsgBoxRecorder boxes(IDYES);
    ASSERT_TRUE(QuadWriteAsnFile(0, L"Whole.asn", &Quad, &Sim));
    char frq[400], un[80];
    snprintf(frq, sizeof frq, "%-11.4lf", v);
    snprintf(un, sizeof un, "%-5.0e", (double)unc);
    const std::string text = TempDir::ReadText("Whole.asn");
    EXPECT_EQ(text.rfind(std::string(frq) + " " + un + " ", 0), 0u) << text;
    wcscpy(Quad.Asn_TFlnm[0], L"Whole.asn");
    ASSERT_TRUE(QuadReadAsnFile(0, &Quad, &Sim)) << text;
    ASSERT_EQ(Quad.Asn_Lns[0], 1);
    EXPECT_EQ(Quad.Asn_TList[0][0], std::strtod(frq, nullptr));
    EXPECT_EQ((float)Quad.Asn_TList[0][4], std::strtof(un, nullptr));
    ASSERT_TRUE(QuadMakeAsn(0, 0, 2, 1, &Quad));
  }
}

// The run form writes every component of each assigned line; with PREDICT
// ALL every component of every line, unassigned ones as 0 and 1e+30.
TEST_F(QuadAsnTest, RunFormAndPredictAll) {
  Assign(2, 1, 30001.0);
  MsgBoxRecorder boxes;
  ASSERT_TRUE(QuadWriteAsnFile(0, QUAD_RUN_ASN_FLNM, &Quad, &Sim));
  ASSERT_TRUE(QuadCalc(0, 2, &Sim, &Quad));
  std::string text = TempDir::ReadText("quad_mod.asn");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), Quad.Lns_tot[0]);
  EXPECT_NE(text.find("1e+30"), std::string::npos);
  Quad.AllCalc_Stat = 1;
  ASSERT_TRUE(QuadWriteAsnFile(0, QUAD_RUN_ASN_FLNM, &Quad, &Sim));
  LONG all = 0;
  for (LONG l = 0; l < Sim.FI_Lines[0]; l++) {
    QuadCalc(0, l, &Sim, &Quad);
    all += Quad.Lns_tot[0];
  }
  text = TempDir::ReadText("quad_mod.asn");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), all);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// More components than the file holds: the predict-all form stops at 5000
// lines with the "EXCEEDED MAXIMUM NUMBER" warning.
TEST_F(QuadAsnTest, PredictAllStopsAtTheLimit) {
  BuildLinearSet(0, 400, 500.0, -4.7, 4.5, L"Big");
  Quad.Itn_Cut[0] = 0.0f;
  Assign(2, 1, 3001.0);
  Quad.AllCalc_Stat = 1;
  MsgBoxRecorder boxes;
  ASSERT_TRUE(QuadWriteAsnFile(0, QUAD_RUN_ASN_FLNM, &Quad, &Sim));
  std::string text = TempDir::ReadText("quad_mod.asn");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), QUAD_ASN_MAX);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_NE(boxes.Boxes()[0].text.find(L"EXCEEDED MAXIMUM NUMBER [5000]"), std::wstring::npos);
}

struct ReadCase {
  const char *name;
  std::string file;
  BOOL ok;
  LONG rows;
  double unc;                // uncertainty of the first row
  const wchar_t *box;        // text of the first message box ("" none)
};

class QuadAsnRead : public QuadAsnTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(QuadAsnRead, FileForms) {
  const ReadCase &c = GetParam();
  WriteFile("QuadA.asn", c.file);
  MsgBoxRecorder boxes(IDYES);
  EXPECT_EQ(QuadReadAsnFile(0, &Quad, &Sim), c.ok);
  EXPECT_EQ(Quad.Asn_Lns[0], c.rows);
  if (c.rows > 0) {
    EXPECT_NEAR(Quad.Asn_TList[0][4], c.unc, c.unc * 1e-6);
  }
  if (*c.box) {
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_NE(boxes.Boxes()[0].text.find(c.box), std::wstring::npos) << boxes.Boxes()[0].text;
  } else {
    EXPECT_TRUE(boxes.Boxes().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, QuadAsnRead,
    ::testing::Values(
        ReadCase{"LatestElevenTokens", "10001.0 2e-03 2.5 1 0 1 1.5 0 0 0 extra\n", TRUE, 1, 0.002, L""},
        ReadCase{"LatestZeroUncertainty", "10001.0 0 2.5 1 0 1 1.5 0 0 0\r\n", TRUE, 1, 1e30, L""},
        ReadCase{"OldFormTakesStdUnc", "10001.0 2.5 1 0 1 1.5 0 0 0\n10000.0 0.5 1 0 1 1.5 0 0 0\n", TRUE, 2, 0.002,
                 L""},
        ReadCase{"EightTokensRefused", "10001.0 2.5 1 0 1 1.5 0 0\n", FALSE, 0, 0, L"DOES NOT HAVE CORRECT FORMAT"},
        ReadCase{"UnknownLineNextYes", "10001.0 1e-2 2.5 1 0 1 1.5 0 0 0\n9.0 1e-2 2.5 9 0 9 1.5 8 0 8\n", TRUE, 1,
                 0.01, L"NOT MATCHED - CHECK J MAX"},
        ReadCase{"ShortLineMissed", "10001.0 1e-2 2.5 1 0 1 1.5 0 0 0\n10001.0 1e-2\n", TRUE, 1, 0.01,
                 L"QUAD ASN NOT MATCHED WITH JKK LNS=[1]"}),
    [](const auto &info) { return std::string(info.param.name); });

// F values the spin does not have: the spin of the second-order model is
// offered; declining empties the list.
TEST_F(QuadAsnTest, UnknownFOffersSecondOrderSpin) {
  WriteFile("QuadA.asn", "10001.0 1e-2 3.5 1 0 1 2.5 0 0 0\n");
  Quad.NSpin_2nd = 2.5;
  {
    MsgBoxRecorder boxes(IDYES);
    EXPECT_TRUE(QuadReadAsnFile(0, &Quad, &Sim));
    EXPECT_EQ(Quad.NSpin_1st[0], 2.5);
    EXPECT_EQ(Quad.Asn_Lns[0], 1);
  }
  Quad.NSpin_1st[0] = 1.5;
  MsgBoxRecorder boxes(IDNO);
  EXPECT_FALSE(QuadReadAsnFile(0, &Quad, &Sim));
  EXPECT_EQ(Quad.Asn_Lns[0], 0);
  EXPECT_NE(boxes.Boxes()[0].text.find(L"USE SPIN OF [2.500]"), std::wstring::npos);
  Quad.NSpin_2nd = 1.5;
}

// A file that cannot be opened is reported and leaves the list in memory.
TEST_F(QuadAsnTest, UnopenableFileKeepsTheList) {
  Assign(1, 0, 20001.5);
  MsgBoxRecorder boxes;
  wcscpy(Quad.Asn_TFlnm[0], L"missing.asn");
  EXPECT_FALSE(QuadReadAsnFile(0, &Quad, &Sim));
  EXPECT_EQ(Quad.Asn_Lns[0], 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find(L"FAILED TO OPEN ASCII FILE [missing.asn]"), std::wstring::npos);
}

// Modified assignments are only replaced after a Yes.
TEST_F(QuadAsnTest, ModifiedListAsksFirst) {
  Assign(1, 0, 20001.5);
  Quad.AsnMod_Stat[0] = 1;
  WriteFile("QuadA.asn", "10001.0 1e-2 2.5 1 0 1 1.5 0 0 0\n");
  MsgBoxRecorder boxes(IDNO);
  EXPECT_FALSE(QuadReadAsnFile(0, &Quad, &Sim));
  EXPECT_EQ(Quad.Asn_TList[0][0], 20001.5);
  EXPECT_EQ(Quad.AsnMod_Stat[0], 1);
}

}  // namespace
