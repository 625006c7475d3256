// The fit parameter file: written and read back with its values and flags,
// header-only reads, common widths, and files that are short, corrupt or
// carry names with blanks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fit_fixture.h"
#include "support/input_spoil.h"
#include "support/readback_values.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/core/text.h"
#include "vexa/fitting/nlf_file.h"
#include "vexa/records/dsp.h"
#include "vexa/records/lsf.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/simfiles/ht_records.h"

namespace {

class NlfFile : public FitTest {
 protected:
  void SetUp() override {
    FitTest::SetUp();
    FitWriteChannel(std::vector<float>(500, 1.0f), 0.0, 1.0);
    FitMakeSet({{10.25, 1.5f, 0.5f, 0.25f}, {20.5, 0.75f, 0.625f, 0.125f}}, TRUE);
    const short s = kSet;
    for (int k = 0; k < 10; k++) {
      Sim.FI_LS_VarStat[s][k] = k % 3 == 0;
      Sim.FI_LS_StdDev[s][k] = 0.001f * (k + 1);
    }
    Sim.FI_Exp_Erg[s][1] = 20.125;
    Sim.Dsp_Slope[s] = 1.25e-3;
    Sim.Dsp_OffSet[s] = -0.5;
    Sim.Dsp_Scalar[s] = 2.0;
    Lsf.Ofs_Stat[s] = 1;
    Lsf.Ofs_SD[s] = 0.0625f;
    Sim.Dsp_SineAmp[s][0] = 0.3;
    Sim.Dsp_SinePeriod_Beg[s][1] = 7.5;
    Lsf.SinePer_Stat[s] = 1;
    Sim.FI_RTemp[s][0] = 12.0;
    Sim.FI_RTemp[s][3] = 2.0;
    Sim.FI_RTemp[s][2] = 0.25;
    Lsf.RTemp_Stat[s][3] = 1;
    Sim.FI_TDM_Pc[s][0] = 50.0;
    Lsf.TDM_Stat[s][2] = 1;
    Win.Mark_LAry[0][0] = 12;
    Win.Mark_LAry[0][1] = 99;
    Lsf.Seq_Sz = 321;
    Lsf.Seq_No = 4;
  }
  TCHAR io_out_[8] = L"OUTPUT";
  TCHAR io_in_[8] = L"INPUT";
  TCHAR name_[200] = L"Test.NLF";
};

TEST_F(NlfFile, WrittenAndReadBackKeepsValuesAndFlags) {
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  const std::vector<double> frq = {Sim.FI_Sim_Erg[kSet][0], Sim.FI_Sim_Erg[kSet][1]};
  const std::vector<float> itn = {Sim.FI_Sim_Itn[kSet][0], Sim.FI_Sim_Itn[kSet][1]};
  const std::vector<float> gau = {Sim.FI_Gau_FWHM[kSet][0], Sim.FI_Gau_FWHM[kSet][1]};
  const std::vector<float> lor = {Sim.FI_Lor_FWHM[kSet][0], Sim.FI_Lor_FWHM[kSet][1]};
  // Disturb what the file holds, then read all parameters back.
  Sim.FI_Sim_Erg[kSet][0] = 0.0;
  Sim.FI_Sim_Itn[kSet][1] = 0.0f;
  Sim.Dsp_Slope[kSet] = 0.0;
  Lsf.Ofs_Stat[kSet] = 0;
  Lsf.Seq_Sz = 1;
  Win.Mark_LAry[0][1] = 0;
  boxes_.Queue(IDNO);  // all parameters, then YES: overwrite
  ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
  ASSERT_EQ(Sim.FI_Lines[kSet], 2);
  for (int l = 0; l < 2; l++) {
    EXPECT_NEAR(Sim.FI_Sim_Erg[kSet][l], frq[l], 1e-6);
    EXPECT_NEAR(Sim.FI_Sim_Itn[kSet][l], itn[l], 1e-6);
    EXPECT_NEAR(Sim.FI_Gau_FWHM[kSet][l], gau[l], 1e-6);
    EXPECT_NEAR(Sim.FI_Lor_FWHM[kSet][l], lor[l], 1e-6);
  }
  EXPECT_NEAR(Sim.FI_Exp_Erg[kSet][1], 20.125, 1e-6);
  for (int k = 0; k < 10; k++) {
    EXPECT_EQ(Sim.FI_LS_VarStat[kSet][k], k % 3 == 0) << k;
    EXPECT_NEAR(Sim.FI_LS_StdDev[kSet][k], 0.001f * (k + 1), 1e-6) << k;
  }
  EXPECT_DOUBLE_EQ(Sim.Dsp_Slope[kSet], 1.25e-3);
  EXPECT_EQ(Lsf.Ofs_Stat[kSet], 1);
  EXPECT_FLOAT_EQ(Lsf.Ofs_SD[kSet], 0.0625f);
  EXPECT_DOUBLE_EQ(Sim.Dsp_SinePeriod_Beg[kSet][1], 7.5);
  EXPECT_EQ(Lsf.SinePer_Stat[kSet], 1);
  EXPECT_EQ(Lsf.RTemp_Stat[kSet][3], 1);
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[kSet][1], 24.0);
  EXPECT_EQ(Lsf.TDM_Stat[kSet][2], 1);
  EXPECT_DOUBLE_EQ(Sim.FI_TDM_Pc[kSet][0], 50.0);
  EXPECT_EQ(Lsf.Seq_Sz, 321);
  EXPECT_EQ(Lsf.Seq_No, 4);
  EXPECT_EQ(Win.Mark_LAry[0][0], 12);
  EXPECT_EQ(Win.Mark_LAry[0][1], 99);
}

// A HITRAN set keeps each line's exact 296 K strength beside its float: the
// value a fit's file holds is taken whole, also where its float equals the
// rounding of the exact strength there before (a weak line's 0).
TEST_F(NlfFile, ReadBackIntoAHitranSetSetsTheExactStrengths) {
  Sim.FI_Sim_Itn[kSet][1] = 0.0f;
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  ASSERT_EQ(DAlloc1Dim(&Sim.HT_Itn296[kSet], 2), 1);
  Sim.HT_Itn296[kSet][0] = 1.5;
  Sim.HT_Itn296[kSet][1] = 1e-50;
  boxes_.Queue(IDNO);
  ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
  EXPECT_EQ(HtLineStrength(kSet, 0), 1.5);
  EXPECT_EQ(HtLineStrength(kSet, 1), 0.0);
  DFree1Dim(&Sim.HT_Itn296[kSet]);
}

// How a column gives a value back: a fixed column (form: its printf form,
// the oracle) as that form holds it, a decade column (form null) within a
// relative 1e-6 and never as 0, each in the member's own type.
void ExpectHeld(const std::string &name, double got, double v, const char *form, bool as_float) {
  double want = v;
  if (form) {
    char text[400];
    std::snprintf(text, sizeof text, form, v);
    want = std::strtod(text, nullptr);
  }
  if (as_float) want = (float)want;
  if (form || want == 0.0) {
    EXPECT_EQ(got, want) << name;
    return;
  }
  EXPECT_NE(got, 0.0) << name;
  EXPECT_LE(std::fabs(got - want), 1e-6 * std::fabs(want)) << name << ": " << got << " for " << want;
}

// Every column of the file, with values of every size: the centre, the
// fifth value, T1 and the transition-moment percentages keep six decimals;
// the intensity, the widths, the baseline, sine and temperature-scale
// values and every standard deviation span decades (before, every value
// below 5e-7 of those came back 0).
TEST_F(NlfFile, EveryColumnGivesBackWhatItsFormHolds) {
  const short s = kSet;
  struct Column {
    const char *name;
    double *d;
    float *f;
    const char *form;
  };
  const Column keys[] = {
      {"SLP", &Sim.Dsp_Slope[s], nullptr, nullptr},
      {"OFS", &Sim.Dsp_OffSet[s], nullptr, nullptr},
      {"SCL", &Sim.Dsp_Scalar[s], nullptr, nullptr},
      {"SINEAMP0", &Sim.Dsp_SineAmp[s][0], nullptr, nullptr},
      {"SINEPER0", &Sim.Dsp_SinePeriod_Beg[s][0], nullptr, nullptr},
      {"SINEPHA0", &Sim.Dsp_SinePhase[s][0], nullptr, nullptr},
      {"SINEAMP1", &Sim.Dsp_SineAmp[s][1], nullptr, nullptr},
      {"SINEPER1", &Sim.Dsp_SinePeriod_Beg[s][1], nullptr, nullptr},
      {"SINEPHA1", &Sim.Dsp_SinePhase[s][1], nullptr, nullptr},
      {"T1", &Sim.FI_RTemp[s][0], nullptr, "%-15.6lf"},
      {"TS", &Sim.FI_RTemp[s][3], nullptr, nullptr},
      {"WT", &Sim.FI_RTemp[s][2], nullptr, nullptr},
      {"%A", &Sim.FI_TDM_Pc[s][0], nullptr, "%-15.6lf"},
      {"%B", &Sim.FI_TDM_Pc[s][1], nullptr, "%-15.6lf"},
      {"%C", &Sim.FI_TDM_Pc[s][2], nullptr, "%-15.6lf"},
      {"SLP SD", nullptr, &Lsf.Slp_SD[s], nullptr},
      {"OFS SD", nullptr, &Lsf.Ofs_SD[s], nullptr},
      {"SCL SD", nullptr, &Lsf.Scl_SD[s], nullptr},
      {"SINEAMP0 SD", nullptr, &Lsf.SineAmp_SD[s], nullptr},
      {"SINEPER0 SD", nullptr, &Lsf.SinePer_SD[s], nullptr},
      {"SINEPHA0 SD", nullptr, &Lsf.SinePha_SD[s], nullptr},
      {"T1 SD", nullptr, &Lsf.RTemp_SD[s][0], nullptr},
      {"TS SD", nullptr, &Lsf.RTemp_SD[s][3], nullptr},
      {"WT SD", nullptr, &Lsf.RTemp_SD[s][2], nullptr},
      {"%A SD", nullptr, &Lsf.TDM_SD[s][0], nullptr},
      {"%B SD", nullptr, &Lsf.TDM_SD[s][1], nullptr},
      {"%C SD", nullptr, &Lsf.TDM_SD[s][2], nullptr},
  };
  for (double v : ReadBackValues()) {
    SCOPED_TRACE(v);
    const float f = (float)v;
    // Line 1 holds the centre 20.5, line 0 the values of v (a read sorts the
    // lines by their centres).
    Sim.FI_Sim_Erg[s][1] = 20.5;
    SimSetLineItn(s, 0, f);
    Sim.FI_Sim_Erg[s][0] = v;
    Sim.FI_Gau_FWHM[s][0] = f;
    Sim.FI_Lor_FWHM[s][0] = f;
    Sim.FI_Exp_Erg[s][0] = v;
    for (int k = 0; k < 5; k++) Sim.FI_LS_StdDev[s][k] = f;
    for (const Column &c : keys) c.d ? (void)(*c.d = v) : (void)(*c.f = f);
    ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
    for (const Column &c : keys) c.d ? (void)(*c.d = 99.0) : (void)(*c.f = 99.0f);
    boxes_.Queue(IDNO);  // all parameters, then YES: overwrite
    boxes_.Answer(IDYES);
    ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
    ASSERT_EQ(Sim.FI_Lines[s], 2);
    // The rebuilt lines are sorted by frequency: v's line is the one whose
    // centre is not the other line's 20.5.
    const LONG l = Sim.FI_Sim_Erg[s][0] != 20.5 ? 0 : 1;
    ExpectHeld("centre", Sim.FI_Sim_Erg[s][l], v, "%15.6lf", false);
    ExpectHeld("intensity", Sim.FI_Sim_Itn[s][l], v, nullptr, true);
    ExpectHeld("Gaussian width", Sim.FI_Gau_FWHM[s][l], v, nullptr, true);
    ExpectHeld("Lorentzian width", Sim.FI_Lor_FWHM[s][l], v, nullptr, true);
    ExpectHeld("fifth value", Sim.FI_Exp_Erg[s][l], v, "%15.6lf", false);
    for (int k = 0; k < 5; k++)
      ExpectHeld("deviation of slot " + std::to_string(k), Sim.FI_LS_StdDev[s][5 * l + k], v, nullptr, true);
    for (const Column &c : keys) ExpectHeld(c.name, c.d ? *c.d : *c.f, v, c.form, c.f != nullptr);
  }
}

// The common widths of a set without individual widths, in every line's rows
// and in their own GAU and LOR rows, which a header-only read takes: widths
// and deviations span decades.
TEST_F(NlfFile, CommonWidthsComeBackWithinTheirDigits) {
  const short s = kSet;
  Sim.FI_LS_IdvWidth_Stat[s] = 0;
  for (double v : ReadBackPositiveValues()) {
    SCOPED_TRACE(v);
    Sim.LS_Gau_FWHM[s] = v;
    Sim.LS_Lor_FWHM[s] = v / 3.0;
    Sim.LS_StdDev[s][2] = (float)v;
    Sim.LS_StdDev[s][3] = (float)(v / 7.0);
    ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
    Sim.LS_Gau_FWHM[s] = Sim.LS_Lor_FWHM[s] = 99.0;
    Sim.LS_StdDev[s][2] = Sim.LS_StdDev[s][3] = 99.0f;
    boxes_.Answer(IDYES);  // the header only
    ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
    ExpectHeld("GAU", Sim.LS_Gau_FWHM[s], v, nullptr, false);
    ExpectHeld("LOR", Sim.LS_Lor_FWHM[s], v / 3.0, nullptr, false);
    ExpectHeld("GAU SD", Sim.LS_StdDev[s][2], v, nullptr, true);
    ExpectHeld("LOR SD", Sim.LS_StdDev[s][3], v / 7.0, nullptr, true);
  }
}

// A HITRAN set's lines are written with their exact strengths: the file
// gives each back within a relative 1e-6, a strength far below the float's
// range included, never as 0.
TEST_F(NlfFile, HitranStrengthsAreWrittenWithinTheirDigits) {
  ASSERT_EQ(DAlloc1Dim(&Sim.HT_Itn296[kSet], 2), 1);
  for (double v : ReadBackPositiveValues()) {
    SCOPED_TRACE(v);
    SimSetLineItn(kSet, 0, v);
    SimSetLineItn(kSet, 1, 2.5e-21);
    ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
    std::ifstream f("Test.NLF");
    std::string line;
    for (int k = 0; k < 7; k++) std::getline(f, line);
    int n = 0, flag = 0;
    double itn = -1.0;
    ASSERT_EQ(sscanf(line.c_str(), "%d %d %lf", &n, &flag, &itn), 3) << line;
    ExpectHeld(line, itn, v, nullptr, false);
  }
  DFree1Dim(&Sim.HT_Itn296[kSet]);
}

// A file written by an earlier build, every number with its column's fixed
// decimals (a weak intensity then stood there as 0.000000), still reads.
TEST_F(NlfFile, FileOfTheEarlierFormStillReads) {
  std::string text =
      "# SIM NAME                 EXPT NAME            FIT LINES       PRMS/LINE\n"
      "  Old.VXS                  Chan.dat             1               5              \n\n"
      "# TOTAL BEG & END      SEQ BEG & END        FIT BEG & END        TOTAL SEQ\n"
      "  0      500           0      123           5      50            0\n\n"
      " 0  1        0.000000   0.000000\n"
      " 0  1       42.123457   0.001000\n"
      " 0  0        0.250000   0.000000\n"
      " 0  0        0.125000   0.000000\n"
      " 0  0        0.000000   0.000000\n\n"
      "SLP             0  1.25000000e-03  0.00000000e+00\n"
      "OFS             1  -5.00000000e-01 6.25000000e-02\n"
      "SCL             0  2.00000000e+00  0.00000000e+00\n\n"
      "SINEAMP0        0  3.00000000e-01  0.00000000e+00\n"
      "SINEPER0        0  0.00000000e+00  0.00000000e+00\n"
      "SINEPHA0        0  0.00000000e+00  0.00000000e+00\n\n"
      "SINEAMP1        0  0.00000000e+00  0.00000000e+00\n"
      "SINEPER1        0  0.00000000e+00  0.00000000e+00\n"
      "SINEPHA1        0  0.00000000e+00  0.00000000e+00\n\n"
      "T1              0  12.000000       0.000000\n"
      "TS              0  2.000000        0.000000\n"
      "WT              0  0.250000        0.000000\n\n"
      "%A              0  50.000000       0.000000\n"
      "%B              0  0.000000        0.000000\n"
      "%C              0  0.000000        0.000000\n\n";
  std::ofstream("Old.NLF") << text;
  TCHAR old[200] = L"Old.NLF";
  boxes_.Queue(IDNO);
  boxes_.Answer(IDYES);
  ASSERT_TRUE(VoigtIOLogFile(io_in_, old, kSet));
  ASSERT_EQ(Sim.FI_Lines[kSet], 1);
  EXPECT_EQ(Sim.FI_Sim_Itn[kSet][0], 0.0f);
  EXPECT_EQ(Sim.FI_Sim_Erg[kSet][0], 42.123457);
  EXPECT_EQ(Sim.FI_LS_StdDev[kSet][1], 0.001f);
  EXPECT_EQ(Sim.Dsp_Slope[kSet], 1.25e-3);
  EXPECT_EQ(Lsf.Ofs_SD[kSet], 0.0625f);
  EXPECT_EQ(Sim.FI_RTemp[kSet][1], 24.0);
  EXPECT_EQ(Win.Mark_LAry[0][1], 50);
}

TEST_F(NlfFile, LayoutOfTheHeaderAndRows) {
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  std::ifstream f("Test.NLF");
  std::string l1, l2, l3, l4, l5, l6, l7;
  std::getline(f, l1);
  std::getline(f, l2);
  std::getline(f, l3);
  std::getline(f, l4);
  std::getline(f, l5);
  std::getline(f, l6);
  std::getline(f, l7);
  EXPECT_EQ(l1, "# SIM NAME                 EXPT NAME            FIT LINES       PRMS/LINE");
  EXPECT_EQ(l2.size(), 79u);
  std::istringstream words(l2);
  std::string w1, w2, w3, w4;
  words >> w1 >> w2 >> w3 >> w4;
  EXPECT_EQ(w1 + "|" + w2 + "|" + w3 + "|" + w4, "NoName|Chan.dat|2|5");
  EXPECT_EQ(l3, "");
  EXPECT_EQ(l5, "  0      500           0      321           12     99            4");
  std::stringstream all;
  all << f.rdbuf();
  EXPECT_EQ(all.str().find("GAU"), std::string::npos);
}

// printf of each row's form, the oracle of the rows.
std::string Row(const char *form, ...) {
  char text[400];
  va_list ap;
  va_start(ap, form);
  std::vsnprintf(text, sizeof text, form, ap);
  va_end(ap);
  return text;
}

// The rows of a line and the keyword rows in their columns' forms: six
// decimals for the centre, the fifth value, T1 and the percentages, seven
// or nine digits of the exponent for the rest.
TEST_F(NlfFile, RowsStandInTheFormsOfTheirColumns) {
  const short s = kSet;
  Sim.FI_Exp_Erg[s][0] = 4141.663458;
  Sim.FI_Sim_Erg[s][0] = 4141.6634581234;
  Sim.FI_RTemp[s][2] = 2.5e-9;
  Lsf.RTemp_SD[s][0] = 1.5e-7f;
  Sim.FI_TDM_Pc[s][1] = 100.0 / 3.0;
  Sim.FI_TDM_Pc[s][2] = 0.0;
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  std::ifstream f("Test.NLF");
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 38u);
  const float *sd = Sim.FI_LS_StdDev[s];
  const std::vector<std::string> want = {
      Row("%2ld %2d %15.6e %12.6e", 0L, 1, 1.5, (double)sd[0]),
      Row("%2ld %2d %15.6lf %12.6e", 0L, 0, 4141.6634581234, (double)sd[1]),
      Row("%2ld %2d %15.6e %12.6e", 0L, 0, 0.5, (double)sd[2]),
      Row("%2ld %2d %15.6e %12.6e", 0L, 1, 0.25, (double)sd[3]),
      Row("%2ld %2d %15.6lf %12.6e", 0L, 0, 4141.663458, (double)sd[4]),
      ""};
  for (size_t k = 0; k < want.size(); k++) EXPECT_EQ(lines[6 + k], want[k]) << k;
  const std::vector<std::string> keys = {
      Row("SLP             %-2d %-15.8le %.8e", 0, 1.25e-3, 0.0),
      Row("OFS             %-2d %-15.8le %.8e", 1, -0.5, 0.0625),
      Row("SCL             %-2d %-15.8le %.8e", 0, 2.0, 0.0),
      "",
      Row("SINEAMP0        %-2d %-15.8le %.8e", 0, 0.3, 0.0),
      Row("SINEPER0        %-2d %-15.8le %.8e", 1, 0.0, 0.0),
      Row("SINEPHA0        %-2d %-15.8le %.8e", 0, 0.0, 0.0),
      "",
      Row("SINEAMP1        %-2d %-15.8le %.8e", 0, 0.0, 0.0),
      Row("SINEPER1        %-2d %-15.8le %.8e", 0, 7.5, 0.0),
      Row("SINEPHA1        %-2d %-15.8le %.8e", 0, 0.0, 0.0),
      "",
      Row("T1              %-2d %-15.6lf %.8e", 0, 12.0, (double)1.5e-7f),
      Row("TS              %-2d %-15.8le %.8e", 1, 2.0, 0.0),
      Row("WT              %-2d %-15.8le %.8e", 0, 2.5e-9, 0.0),
      "",
      Row("%%A              %-2d %-15.6lf %.8e", 0, 50.0, 0.0),
      Row("%%B              %-2d %-15.6lf %.8e", 0, 100.0 / 3.0, 0.0),
      Row("%%C              %-2d %-15.6lf %.8e", 1, 0.0, 0.0),
      ""};
  for (size_t k = 0; k < keys.size(); k++) EXPECT_EQ(lines[18 + k], keys[k]) << k;
}

TEST_F(NlfFile, HeaderOnlyKeepsTheLines) {
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  Sim.FI_Sim_Erg[kSet][0] = 10.5;
  Sim.Dsp_OffSet[kSet] = 9.0;
  boxes_.Answer(IDYES);
  ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
  EXPECT_EQ(Sim.FI_Sim_Erg[kSet][0], 10.5);
  EXPECT_DOUBLE_EQ(Sim.Dsp_OffSet[kSet], -0.5);
}

TEST_F(NlfFile, CommonWidthsGoIntoEveryRowAndTheirOwnRows) {
  Sim.FI_LS_IdvWidth_Stat[kSet] = 0;
  Sim.LS_Gau_FWHM[kSet] = 0.875;
  Sim.LS_Lor_FWHM[kSet] = 0.375;
  Sim.LS_VarStat[kSet][3] = 1;
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  // Read back the header only into the same (common-width) set.
  Sim.LS_Lor_FWHM[kSet] = 0.0;
  Sim.LS_VarStat[kSet][3] = 0;
  boxes_.Answer(IDYES);
  ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
  EXPECT_DOUBLE_EQ(Sim.LS_Lor_FWHM[kSet], 0.375);
  EXPECT_EQ(Sim.LS_VarStat[kSet][3], 1);
  // All parameters turn the set into one with individual widths.
  boxes_.Queue(IDNO);
  ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
  EXPECT_EQ(Sim.FI_LS_IdvWidth_Stat[kSet], 1);
  EXPECT_FLOAT_EQ(Sim.FI_Gau_FWHM[kSet][1], 0.875f);
  EXPECT_FLOAT_EQ(Sim.FI_Lor_FWHM[kSet][0], 0.375f);
}

// A file cut short or holding a word where a number belongs changes nothing.
TEST_F(NlfFile, ShortOrCorruptFileChangesNothing) {
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  std::ifstream in("Test.NLF");
  std::stringstream text;
  text << in.rdbuf();
  const std::string good = text.str();
  for (const std::string &bad : {good.substr(0, good.size() / 2), good.substr(0, good.find("SLP")) + "SLP x y z\n",
                                 std::string("# header\n  A B 99999999999 5\n")}) {
    std::ofstream("Bad.NLF") << bad;
    boxes_.Queue(IDNO);
    TCHAR bad_name[200] = L"Bad.NLF";
    EXPECT_FALSE(VoigtIOLogFile(io_in_, bad_name, kSet));
    ASSERT_EQ(Sim.FI_Lines[kSet], 2);
    EXPECT_EQ(Sim.FI_Sim_Erg[kSet][1], 20.5);
    EXPECT_EQ(Lsf.Seq_Sz, 321);
    EXPECT_NE(boxes_.Boxes().back().text.find(L"IS SHORT OR CORRUPT"), std::wstring::npos);
  }
}

// Numbers that no member can hold are refused with the line and field (or
// keyword) named, and the set keeps everything: "nan", infinities and
// values beyond the float range of the intensity, widths and deviations.
TEST_F(NlfFile, NumbersNoMemberHoldsAreRefusedByName) {
  Sim.FI_LS_IdvWidth_Stat[kSet] = 0;
  Sim.LS_Gau_FWHM[kSet] = 0.875;
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  Sim.FI_LS_IdvWidth_Stat[kSet] = 1;
  std::stringstream text;
  text << std::ifstream("Test.NLF").rdbuf();
  const std::string good = text.str();
  // The rows of line 1, in file order: intensity, centre, widths, fifth value.
  std::vector<std::string> rows1;
  for (std::istringstream in(good); ;) {
    std::string l;
    if (!std::getline(in, l)) break;
    if (l.rfind(" 1 ", 0) == 0) rows1.push_back(l);
  }
  ASSERT_EQ(rows1.size(), 5u);
  const std::string i1 = rows1[0], c1 = rows1[1], g1 = rows1[2], f1 = rows1[4];
  struct Case {
    const char *name;
    std::string from, to;
    BOOL header_only;
    const wchar_t *part;
  } cases[] = {
      {"NaN intensity", i1, " 1  1 nan 0.006", FALSE, L"LINE [1] INTENSITY [nan] IS NOT A FINITE NUMBER"},
      {"infinite centre", c1, " 1  0 inf 0.007", FALSE, L"LINE [1] CENTRE [inf] IS NOT A FINITE NUMBER"},
      {"intensity beyond a float", i1, " 1  1 1e39 0.006", FALSE, L"LINE [1] INTENSITY [1e39] IS NOT A FINITE NUMBER OF THE FLOAT RANGE"},
      {"width beyond a float", g1, " 1  0 -4e38 0.008", FALSE, L"LINE [1] GAUSSIAN WIDTH [-4e38]"},
      {"deviation not a number", f1, " 1  0 20.125 -nan", FALSE, L"LINE [1] FIFTH VALUE STANDARD DEVIATION [-nan]"},
      {"centre past a double", c1, " 1  0 1e999 0.007", FALSE, L"LINE [1] CENTRE [1e999]"},
      {"NaN in a line row read for the header only", i1, " 1  1 nan 0.006", TRUE, L"LINE [1] INTENSITY [nan]"},
      {"NaN slope", "SLP             0  1.25000000e-03", "SLP 0 nan", TRUE, L"SLP [nan] IS NOT A FINITE NUMBER"},
      {"infinite temperature", "T1              0  12.000000", "T1 0 inf", TRUE, L"T1 [inf]"},
      {"NaN common width", "GAU  0 8.750000e-01", "GAU  0 nan", TRUE, L"GAU [nan]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = good;
    const size_t at = bad.find(c.from);
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, c.from.size(), c.to);
    std::ofstream("Bad.NLF") << bad;
    Sim.FI_LS_IdvWidth_Stat[kSet] = c.header_only ? 0 : 1;
    boxes_.Clear();
    boxes_.Queue(c.header_only ? IDYES : IDNO);
    TCHAR bad_name[200] = L"Bad.NLF";
    EXPECT_FALSE(VoigtIOLogFile(io_in_, bad_name, kSet));
    ASSERT_FALSE(boxes_.Boxes().empty());
    EXPECT_NE(boxes_.Boxes().back().text.find(c.part), std::wstring::npos)
        << WideToUtf8(boxes_.Boxes().back().text.c_str());
    EXPECT_NE(boxes_.Boxes().back().text.find(L"NOTHING CHANGED"), std::wstring::npos);
    ASSERT_EQ(Sim.FI_Lines[kSet], 2);
    EXPECT_EQ(Sim.FI_Sim_Itn[kSet][1], 0.75f);
    EXPECT_EQ(Sim.FI_Sim_Erg[kSet][1], 20.5);
    EXPECT_DOUBLE_EQ(Sim.Dsp_Slope[kSet], 1.25e-3);
    EXPECT_EQ(Lsf.Seq_Sz, 321);
  }
}

// A line count the file's bytes cannot hold, and a line longer than the
// reader's line, are refused before anything is read into the set.
TEST_F(NlfFile, CountBeyondTheFileAndOverlongLinesAreRefused) {
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  std::stringstream text;
  text << std::ifstream("Test.NLF").rdbuf();
  const std::string good = text.str();
  const size_t count_at = good.find(" 2               5");
  ASSERT_NE(count_at, std::string::npos);
  std::string many = good;
  many.replace(count_at, 2, " 9999999");
  std::string long_row = good;
  const size_t row_at = long_row.find("SCL");
  long_row.insert(long_row.find('\n', row_at), std::string(700, ' ') + "5");
  struct Case {
    const char *name;
    std::string text;
    bool asked;  // refused after the question of what to read
    const wchar_t *part;
  } cases[] = {
      {"count beyond the bytes", many, false, L"FIT LINES [9999999] ARE MORE THAN THE FILE OF ["},
      {"long keyword row", long_row, true, L"LINE [21] IS LONGER THAN [599] CHARACTERS"},
      {"long header line", "# " + std::string(5000, 'x') + "\n" + good.substr(good.find('\n') + 1), false,
       L"LINE [1] IS LONGER THAN [599] CHARACTERS"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream("Bad.NLF") << c.text;
    boxes_.Clear();
    if (c.asked) boxes_.Queue(IDNO);
    TCHAR bad_name[200] = L"Bad.NLF";
    EXPECT_FALSE(VoigtIOLogFile(io_in_, bad_name, kSet));
    ASSERT_FALSE(boxes_.Boxes().empty());
    EXPECT_NE(boxes_.Boxes().back().text.find(c.part), std::wstring::npos)
        << WideToUtf8(boxes_.Boxes().back().text.c_str());
    ASSERT_EQ(Sim.FI_Lines[kSet], 2);
    EXPECT_EQ(Sim.FI_Sim_Erg[kSet][1], 20.5);
  }
}

TEST_F(NlfFile, NamesWithBlanksOrNoChannelStillReadBack) {
  TStrSet(Sim.Dsp_TFlnm[kSet], L"My Set");
  Sim.Dsp_Assoc_Chn[kSet] = 9;
  WinActiveChannelMake(9);
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  Sim.FI_Sim_Erg[kSet][0] = 0.0;
  boxes_.Queue(IDNO);
  ASSERT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
  EXPECT_NEAR(Sim.FI_Sim_Erg[kSet][0], 10.25, 1e-6);
}

// A fit parameter file that is no regular file, or that changes while it is
// read, sets nothing: the set keeps its lines and values, and the warning
// names the file and the cause; nothing waits on a FIFO or reads a device.
class NlfInput : public NlfFile, public ::testing::WithParamInterface<SpoilKind> {};

TEST_P(NlfInput, NoWholeFileSetsNothing) {
  const SpoilKind &k = GetParam();
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  Sim.Dsp_Slope[kSet] = 4.0;
  Lsf.Seq_Sz = 7;
  SpoilInput("Test.NLF", k.spoil);
  boxes_.Clear();
  boxes_.Queue(IDNO);  // all parameters
  boxes_.Answer(IDYES);
  EXPECT_FALSE(VoigtIOLogFile(io_in_, name_, kSet));
  UnspoilInputs();
  ASSERT_EQ(Sim.FI_Lines[kSet], 2);
  EXPECT_EQ(Sim.FI_Sim_Erg[kSet][1], 20.5);
  EXPECT_EQ(Sim.Dsp_Slope[kSet], 4.0);
  EXPECT_EQ(Lsf.Seq_Sz, 7);
  ASSERT_FALSE(boxes_.Boxes().empty());
  const std::wstring text = boxes_.Boxes().back().text;
  EXPECT_NE(text.find(L"[Test.NLF]"), std::wstring::npos) << "the file is not named";
  if (k.cause) { EXPECT_NE(text.find(k.cause), std::wstring::npos) << "the cause is not named"; }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NlfInput, ::testing::ValuesIn(Spoils()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NlfFile, RefusalsAndTheDeclinedOverwrite) {
  TCHAR missing[200] = L"Missing.NLF";
  EXPECT_FALSE(VoigtIOLogFile(io_in_, missing, kSet));
  EXPECT_NE(boxes_.Boxes().back().text.find(L"LOG FILE [Missing.NLF] DOES NOT EXIST"), std::wstring::npos);
  TCHAR nowhere[200] = L"no/such/folder/X.NLF";
  EXPECT_FALSE(VoigtIOLogFile(io_out_, nowhere, kSet));
  EXPECT_NE(boxes_.Boxes().back().text.find(L"FAILED TO CREATE NON-LINEAR LSF LOG FILE [no/such/folder/X.NLF]"),
            std::wstring::npos);
  ASSERT_TRUE(VoigtIOLogFile(io_out_, name_, kSet));
  // All parameters asked for, overwrite declined: TRUE and nothing read.
  boxes_.Clear();
  boxes_.Answer(IDNO);
  Sim.Dsp_Slope[kSet] = 4.0;
  EXPECT_TRUE(VoigtIOLogFile(io_in_, name_, kSet));
  EXPECT_EQ(Sim.Dsp_Slope[kSet], 4.0);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_NE(boxes_.Boxes()[1].text.find(L"OVERWRITE EXISTING PRMS [YES] | ABORT [NO]?"), std::wstring::npos);
  // Level energies of temperature fits forbid reading.
  Sim.RTemp_Global_Stat[kSet] = 1;
  EXPECT_FALSE(VoigtIOLogFile(io_in_, name_, kSet));
  EXPECT_NE(boxes_.Boxes().back().text.find(L"LOG FILE NOT VALID WHEN ROTATIONAL TEMPERATURE(S) FIT"),
            std::wstring::npos);
}

}  // namespace
