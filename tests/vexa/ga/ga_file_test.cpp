// The GA input file: the "v3.0" round trip of every member the file holds,
// the older layouts and short forms typed as fixtures, the checked rows, the
// bounded names and the atomic, checked write.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/readback_values.h"
#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/ga/ga_file.h"

namespace {

using ga_test::CopyFixture;
using ga_test::ReadText;
using ga_test::WriteText;

// Distinct values in every member the writer puts in the file, each exact
// in the format of its row.
void FillSet(GADEF &g) {
  wcscpy(g.Comment_TStr, L"ROUND TRIP OF EVERY MEMBER\n");
  wcscpy(g.BaseOut_TFlnm, L"Trip");
  wcscpy(g.ExptData_TFlnm, L"Trip_Data.dat");
  wcscpy(g.NextInput_TFlnm, L"Next.gai");
  g.Num_Gen = 321;
  g.Pop_Size = 64;
  g.Repl_Size = 17;
  g.Cross_Prob = 0.75f;
  g.Mut_Prob = 0.125f;
  g.Seed = 42;
  g.Score_Func_Sel = 2;
  g.Score_CCRadius = 11;
  g.Score_Threshold = 3.5f;
  g.Score_Weight = 2.25f;
  g.J_Max = 47;
  g.DK_Order = 4;
  g.Itn_Cut = 0.0125;
  for (int i = 0; i < 4; i++) g.NSpin_Wt[i] = 5 + i;
  g.TDM_Method = 1;
  g.TDM_Frame = 1;
  g.OneState_Stat = 1;
  g.BpCBmC_Stat = 1;
  g.AReduction_Stat = 3;
  wcscpy(g.Erg_Units_TStr, L"CM-1");
  g.LS_NumLWs = 13;
  g.ECyc_Update = 1;
  g.RestorePop_Stat = 1;
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&g, rows);
  for (int i = 0; i < GA_GENE_ROWS; i++) {
    *rows[i].stat = i % 3 == 0;
    *rows[i].lo = -(i + 1) * 0.5;
    *rows[i].hi = (i + 1) * 1.25;
    *rows[i].val = (i + 1) * 0.375;
  }
  g.RC_Prm[0][0] = 3123.456789;
  g.RC_Prm[1][11] = -2.5e-7;
  g.Origin = 31234.56789012;
  g.TDM_Ang[0] = 1.0;
}

struct Member {
  const char *name;
  double got, want;
};

}  // namespace

class GaFileTest : public GaTest {};

// Every member the writer puts in a "v3.0" file reads back, but the three
// the reader clears or derives.
TEST_F(GaFileTest, CurrentLayoutRoundTrip) {
  GADEF &g = Ga[0];
  FillSet(g);
  GADEF want = g;
  ASSERT_TRUE(GaWriteInputPrm(&g, L"Trip.gai"));
  EXPECT_EQ(g.Gene_Tot, 17);  // rows 0, 3, ..., 48 are varied
  g = saved_ga_[1];           // a set of other values
  g.Score_Func_Sel = 0;
  ASSERT_TRUE(GaReadInputPrm(&g, L"Trip.gai"));
  EXPECT_STREQ(g.Comment_TStr, want.Comment_TStr);
  EXPECT_STREQ(g.BaseOut_TFlnm, L"Trip");
  EXPECT_STREQ(g.ExptData_TFlnm, L"Trip_Data.dat");
  EXPECT_STREQ(g.NextInput_TFlnm, L"Next.gai");
  EXPECT_STREQ(g.Erg_Units_TStr, L"CM-1");
  EXPECT_STREQ(g.Func_Name, L"SIM");
  const Member scalars[] = {
      {"Num_Gen", (double)g.Num_Gen, 321},          {"Pop_Size", (double)g.Pop_Size, 64},
      {"Repl_Size", (double)g.Repl_Size, 17},       {"Cross_Prob", g.Cross_Prob, 0.75},
      {"Mut_Prob", g.Mut_Prob, 0.125},              {"Seed", (double)g.Seed, 42},
      {"Score_Func_Sel", (double)g.Score_Func_Sel, 2}, {"Score_CCRadius", (double)g.Score_CCRadius, 11},
      {"Score_Threshold", g.Score_Threshold, 3.5},  {"J_Max", (double)g.J_Max, 47},
      {"DK_Order", (double)g.DK_Order, 4},          {"Itn_Cut", g.Itn_Cut, 0.0125},
      {"TDM_Frame", (double)g.TDM_Frame, 1},        {"OneState_Stat", (double)g.OneState_Stat, 1},
      {"BpCBmC_Stat", (double)g.BpCBmC_Stat, 1},    {"AReduction_Stat", (double)g.AReduction_Stat, 3},
      {"LS_NumLWs", (double)g.LS_NumLWs, 13},       {"ECyc_Update", (double)g.ECyc_Update, 1},
      {"Origin", g.Origin, want.Origin},            {"Gene_Tot", (double)g.Gene_Tot, 17},
      // Cleared or derived by the reader.
      {"Score_Weight", g.Score_Weight, 0},          {"RestorePop_Stat", (double)g.RestorePop_Stat, 0},
      {"TDM_Method", (double)g.TDM_Method, 0},      {"Dev_Stat", (double)g.Dev_Stat, 0},
  };
  for (const Member &m : scalars) EXPECT_DOUBLE_EQ(m.got, m.want) << m.name;
  for (int i = 0; i < 4; i++) EXPECT_EQ(g.NSpin_Wt[i], 5 + i);
  GAGENEROW got[GA_GENE_ROWS], exp[GA_GENE_ROWS];
  GaGeneRows(&g, got);
  GaGeneRows(&want, exp);
  for (int i = 0; i < GA_GENE_ROWS; i++) {
    EXPECT_EQ(*got[i].stat, *exp[i].stat) << "gene " << i;
    EXPECT_DOUBLE_EQ(*got[i].lo, *exp[i].lo) << "gene " << i;
    EXPECT_DOUBLE_EQ(*got[i].hi, *exp[i].hi) << "gene " << i;
    EXPECT_NEAR(*got[i].val, *exp[i].val, 1e-9 * std::fabs(*exp[i].val)) << "gene " << i;
  }
  // Names of the outputs follow the base name; no ".gap" file: ".gaq".
  EXPECT_STREQ(g.ScorePrm_TFlnm, L"Trip.gao");
  EXPECT_STREQ(g.Pop_TFlnm, L"Trip.gaq");
  // The percentages follow the angles (magnitude 1, A-BC 16.125, B-C 16.5 degrees).
  double a1 = 16.125 * M_PI / 180, a2 = 16.5 * M_PI / 180;
  EXPECT_NEAR(g.TDM_Pc[0], 100.0 * std::pow(std::cos(a1), 2), 1e-9);
  EXPECT_NEAR(g.TDM_Pc[1], 100.0 * std::pow(std::sin(a1) * std::cos(a2), 2), 1e-9);
  // A population file of the base name turns the name to ".gap".
  WriteText("Trip.gap", "x");
  ASSERT_TRUE(GaReadInputPrm(&g, L"Trip.gai"));
  EXPECT_STREQ(g.Pop_TFlnm, L"Trip.gap");
}

// What a column gives back: the value its printf form holds (printf is the
// oracle), in the member's type; a column that spans decades (decade) also
// within a relative 1e-6 and never as 0.
void ExpectHeld(const std::string &name, double got, double v, const char *form, bool decade, bool as_float = false) {
  char text[400];
  std::snprintf(text, sizeof text, form, as_float ? (double)(float)v : v);
  double want = std::strtod(text, nullptr);
  if (as_float) want = (float)want;
  EXPECT_EQ(got, want) << name << ": " << text;
  const double held = as_float ? (double)(float)v : v;
  if (decade && held != 0.0) {
    EXPECT_NE(got, 0.0) << name;
    EXPECT_LE(std::fabs(got - held), 1e-6 * std::fabs(held)) << name << ": " << text;
  }
}

// Every column of the file with values of every size: the constants, the
// origin, the inertial defects, the angles, the temperatures, the frequency
// scalar, the probabilities, the threshold, the harmonic phases and the
// filter keep their rows' forms; the weight of T2, the widths, the slope,
// the offset and the simulation scalar of the data, the intensity cut and
// the harmonic amplitudes span decades (before, six decimals wrote a value
// below 5e-7 as 0).
TEST_F(GaFileTest, EveryColumnGivesBackWhatItsFormHolds) {
  // The forms of the gene rows, by row: bounds and value.
  auto row_form = [](int i, bool value) -> const char * {
    if (i < 30) return value ? "%.9le" : "%-18.9le";
    if (i >= 31 && i <= 38) return value ? "%.9lf" : "%-18.9lf";
    if (i == 30 || i == 41 || i == 44 || i == 45 || i == 46 || i == 47 || i == 49) return value ? "%.6le" : "%-18.6le";
    return value ? "%.6lf" : "%-18.6lf";
  };
  auto row_decade = [](int i) { return i == 41 || i == 44 || i == 45 || i == 46 || i == 47 || i == 49; };
  for (short score : {0, 3}) {
    for (double v : ReadBackValues()) {
      SCOPED_TRACE(testing::Message() << "score " << score << " value " << v);
      GADEF &g = Ga[0];
      FillSet(g);
      g.Score_Func_Sel = score;
      GAGENEROW rows[GA_GENE_ROWS];
      GaGeneRows(&g, rows);
      for (int i = 0; i < GA_GENE_ROWS; i++) *rows[i].lo = *rows[i].hi = *rows[i].val = v;
      for (int c = 0; c < 2; c++) {
        for (int h = 0; h < 5; h++)
          g.HarmAmp_Lo[c][h] = g.HarmAmp_Hi[c][h] = g.Harm_Amp[c][h] = g.HarmPhase_Lo[c][h] = g.HarmPhase_Hi[c][h] =
              g.Harm_Phase[c][h] = v;
        g.Filt_Lo[c] = g.Filt_Hi[c] = g.Filt_Prm[c] = v;
      }
      g.Cross_Prob = g.Mut_Prob = g.Score_Threshold = (float)v;
      g.Itn_Cut = v;
      g.Origin = v;
      ASSERT_TRUE(GaWriteInputPrm(&g, L"Whole.gai"));
      GADEF &r = Ga[1];
      r = saved_ga_[1];
      r.Score_Func_Sel = score;  // the score the reader takes the rows by
      const BOOL read = GaReadInputPrm(&r, L"Whole.gai");
      ASSERT_TRUE(read) << (boxes_.Boxes().empty() ? std::wstring() : boxes_.Boxes().back().text).size();
      for (const RecordedBox &b : boxes_.Boxes()) ADD_FAILURE() << std::string(b.text.begin(), b.text.end());
      ExpectHeld("Cross_Prob", r.Cross_Prob, v, "%-18.6f", false, true);
      ExpectHeld("Mut_Prob", r.Mut_Prob, v, "%-18.6f", false, true);
      ExpectHeld("Score_Threshold", r.Score_Threshold, v, "%-18.6f", false, true);
      ExpectHeld("Itn_Cut", r.Itn_Cut, v, "%.6le", true);
      if (score == 3) {
        for (int c = 0; c < 2; c++) {
          for (int h = 0; h < 5; h++) {
            ExpectHeld("HarmAmp_Lo", r.HarmAmp_Lo[c][h], v, "%.6le", true);
            ExpectHeld("Harm_Amp", r.Harm_Amp[c][h], v, "%.6le", true);
            ExpectHeld("HarmPhase_Hi", r.HarmPhase_Hi[c][h], v, "%lf", false);
          }
          ExpectHeld("Filt_Prm", r.Filt_Prm[c], v, "%lf", false);
        }
      } else {
        ExpectHeld("Origin", r.Origin, v, "%.12le", false);
        GAGENEROW got[GA_GENE_ROWS];
        GaGeneRows(&r, got);
        for (int i = 0; i < GA_GENE_ROWS; i++) {
          const std::string name = "gene " + std::to_string(i);
          ExpectHeld(name + " low", *got[i].lo, v, row_form(i, false), row_decade(i));
          ExpectHeld(name + " high", *got[i].hi, v, row_form(i, false), row_decade(i));
          ExpectHeld(name + " value", *got[i].val, v, row_form(i, true), row_decade(i));
        }
      }
    }
  }
}

// Bounds that fill their columns of 18 keep a blank before the next number
// (printf ran "%-18.9lf" of 10000000.000000000 into the next bound).
TEST_F(GaFileTest, FullColumnsStayApart) {
  GADEF &g = Ga[0];
  GAGENEROW rows[GA_GENE_ROWS];
  GaGeneRows(&g, rows);
  *rows[33].stat = 1;
  *rows[33].lo = -10000000.0;
  *rows[33].hi = 10000000.0;
  *rows[33].val = 5.0;
  g.Cross_Prob = 12345678848.0f;
  g.Mut_Prob = 0.5f;
  ASSERT_TRUE(GaWriteInputPrm(&g, L"Full.gai"));
  std::string t = ReadText("Full.gai");
  EXPECT_NE(t.find("\n  1   -10000000.000000000 10000000.000000000 5.000000000\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\n  12345678848.000000 0.500000          0\n"), std::string::npos) << t;
  GADEF &r = Ga[1];
  r = saved_ga_[1];
  r.Score_Func_Sel = 0;
  ASSERT_TRUE(GaReadInputPrm(&r, L"Full.gai"));
  GAGENEROW got[GA_GENE_ROWS];
  GaGeneRows(&r, got);
  EXPECT_EQ(*got[33].lo, -10000000.0);
  EXPECT_EQ(*got[33].hi, 10000000.0);
  EXPECT_EQ(*got[33].val, 5.0);
  EXPECT_EQ(r.Cross_Prob, 12345678848.0f);
  EXPECT_EQ(r.Mut_Prob, 0.5f);
}

// The layout written, line by line at its start.
TEST_F(GaFileTest, WrittenLayout) {
  ASSERT_TRUE(GaWriteInputPrm(&Ga[0], L"Mutra.gai"));
  std::string t = ReadText("Mutra.gai");
  std::string rule(80, '#');
  EXPECT_EQ(t.substr(0, 81 + 81 + 81),
            rule + "\n#                         GA INPUT FILE : VERSION v3.0                         #\n" + rule + "\n");
  EXPECT_NE(t.find("# COMMENT LINE (< 500 CHARACTERS WITH NEW LINE END):\n  NO COMMENT\n\n# BASE OUTPUT"),
            std::string::npos);
  EXPECT_NE(t.find("  Mutra              Mutra_ExptData.dat None.gai\n\n"), std::string::npos);
  EXPECT_NE(t.find("  500               300               150\n\n"), std::string::npos);
  EXPECT_NE(t.find("  1.000000          0.025000          0\n\n"), std::string::npos);
  EXPECT_NE(t.find("# GROUND STATE A, B & C ROTATIONAL (EXC - DELTA) CONSTANTS:\n"
                   "  0   0.000000000e+00   0.000000000e+00   0.000000000e+00\n"),
            std::string::npos);
  EXPECT_NE(t.find("# ORIGIN OFFSET\n  0.000000000000e+00\n\n\n"), std::string::npos);
  EXPECT_NE(t.find("# SIMULATION SCALAR\n  0   0.000000e+00      0.000000e+00      0.000000e+00\n" + rule + "\n"),
            std::string::npos);
}

// A "v3.0" file of the builds before the exponent columns (the weight, the
// widths, the offset and the scalar in six decimals, the cut in six) reads as
// before.
TEST_F(GaFileTest, FileOfTheFixedColumnsStillReads) {
  CopyFixture("fixed_v30.gai");
  GADEF &g = Ga[1];
  g = saved_ga_[1];
  g.Score_Func_Sel = 0;
  ASSERT_TRUE(GaReadInputPrm(&g, L"fixed_v30.gai"));
  EXPECT_EQ(g.Itn_Cut, 0.005);
  EXPECT_EQ(g.RC_Prm[0][0], 3123.456789);
  EXPECT_EQ(g.RC_Prm[1][11], -2.5e-7);
  EXPECT_EQ(g.Origin, 31234.56789012);
  EXPECT_EQ(g.RTemp[0], 8.0);
  EXPECT_EQ(g.RTemp_Wt, 0.015);
  EXPECT_EQ(g.LS_Lor_FWHM, 0.0012);
  EXPECT_EQ(g.LS_Gau_FWHM, 0.0031);
  EXPECT_EQ(g.Sim_Scalar, 0.25);
}

// The fixtures of the older layouts and of the short forms.
TEST_F(GaFileTest, OlderLayoutsAndShortForms) {
  for (const char *f : {"old_v20.gai", "old_v22.gai", "old_v10.gai", "line.gai", "sine.gai"}) CopyFixture(f);
  GADEF &g = Ga[0];
  // "v2.0": two names (the next input keeps its value), no inertial defect,
  // the state row without the B+C/B-C switch.
  wcscpy(g.NextInput_TFlnm, L"Kept.gai");
  g.BpCBmC_Stat = 1;
  g.DeltaI[0] = 9.0;
  g.Sim_Scalar = 7.0;
  ASSERT_TRUE(GaReadInputPrm(&g, L"old_v20.gai"));
  EXPECT_STREQ(g.Comment_TStr, L"OLD TWO-NAME FILE\n");
  EXPECT_STREQ(g.BaseOut_TFlnm, L"Old20");
  EXPECT_STREQ(g.ExptData_TFlnm, L"Old20_Data.dat");
  EXPECT_STREQ(g.NextInput_TFlnm, L"Kept.gai");
  EXPECT_EQ(g.Num_Gen, 250);
  EXPECT_EQ(g.Repl_Size, 60);
  EXPECT_FLOAT_EQ(g.Mut_Prob, 0.05f);
  EXPECT_EQ(g.Score_Func_Sel, 1);
  EXPECT_DOUBLE_EQ(g.Itn_Cut, 0.01);
  EXPECT_EQ(g.NSpin_Wt[2], 3);
  EXPECT_EQ(g.TDM_Method, 0);  // forced
  EXPECT_EQ(g.TDM_Frame, 1);
  EXPECT_EQ(g.BpCBmC_Stat, 0);
  EXPECT_EQ(g.AReduction_Stat, 2);
  EXPECT_STREQ(g.Erg_Units_TStr, L"CM-1");
  EXPECT_EQ(g.LS_NumLWs, 12);
  EXPECT_EQ(g.ECyc_Update, 1);
  EXPECT_EQ(g.Dev_Stat, 0);
  EXPECT_EQ(g.RestorePop_Stat, 0);  // cleared after every read
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], 3000.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm_Lo[0][1], 1190.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm[1][0], -1.5);
  EXPECT_DOUBLE_EQ(g.RC_Prm[1][15], 12.5);
  EXPECT_DOUBLE_EQ(g.Origin, 35000.25);
  EXPECT_DOUBLE_EQ(g.DeltaI[0], 9.0);
  EXPECT_DOUBLE_EQ(g.AR_The_DC[1], 2.5);
  EXPECT_DOUBLE_EQ(g.RTemp[0], 5.0);
  EXPECT_DOUBLE_EQ(g.TDM_Ang[1], 30.0);
  EXPECT_DOUBLE_EQ(g.LS_Gau_FWHM, 0.3);
  EXPECT_DOUBLE_EQ(g.Sim_Scalar, 7.0);
  EXPECT_EQ(g.Gene_Tot, 6);
  // "v2.2": the B+C/B-C switch and the inertial-defect rows; a J-max row of
  // two values and an update row of one.
  ASSERT_TRUE(GaReadInputPrm(&g, L"old_v22.gai"));
  EXPECT_EQ(g.BpCBmC_Stat, 1);
  EXPECT_EQ(g.OneState_Stat, 1);
  EXPECT_EQ(g.AReduction_Stat, 3);
  EXPECT_DOUBLE_EQ(g.Itn_Cut, 0.005);
  EXPECT_EQ(g.ECyc_Update, 4);
  EXPECT_EQ(g.Dev_Stat, 1);
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][2], 400.0);
  EXPECT_DOUBLE_EQ(g.DeltaI[0], 0.125);
  EXPECT_DOUBLE_EQ(g.DeltaI_Lo[0], -0.5);
  EXPECT_DOUBLE_EQ(g.DeltaI[1], -0.25);
  EXPECT_DOUBLE_EQ(g.LS_Lor_FWHM, 0.75);
  EXPECT_EQ(g.Gene_Tot, 2);
  // "1.0", declined and accepted.
  boxes_.Queue(IDNO);
  EXPECT_FALSE(GaReadInputPrm(&g, L"old_v10.gai"));
  EXPECT_STREQ(g.ExptData_TFlnm, L"Old22_Data.dat");
  ASSERT_TRUE(GaReadInputPrm(&g, L"old_v10.gai"));
  auto t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], L"GA INPUT VERSION 1.0 [YES] | ABORT [NO]?");
  EXPECT_EQ(g.Dev_Stat, 0);
  EXPECT_STREQ(g.ExptData_TFlnm, L"V10_Data.dat");
  EXPECT_STREQ(g.Update_TFlnm, L"V10.upd");
  EXPECT_EQ(g.Num_Gen, 100);
  EXPECT_EQ(g.Pop_Size, 40);
  EXPECT_EQ(g.Repl_Size, 10);  // 0.25 of 40
  EXPECT_FLOAT_EQ(g.Cross_Prob, 0.8f);
  EXPECT_EQ(g.Score_CCRadius, 12);
  EXPECT_EQ(g.Score_Func_Sel, 0);  // 9 is above 3
  EXPECT_EQ(g.Seed, 5);
  EXPECT_DOUBLE_EQ(g.RC_Prm_Hi[0][0], 3100.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm[1][1], 0.5);
  EXPECT_DOUBLE_EQ(g.Origin, 123.5);
  EXPECT_DOUBLE_EQ(g.RTemp[0], 4.0);
  EXPECT_DOUBLE_EQ(g.TDM_Ang[2], 20.0);
  EXPECT_DOUBLE_EQ(g.LS_Gau_FWHM, 0.15);
  EXPECT_EQ(g.LS_NumLWs, 6);
  EXPECT_EQ(g.AReduction_Stat, 2);
  // The score and population names follow the base name, not the file.
  EXPECT_STREQ(g.ScorePrm_TFlnm, L"Old22.gao");
  // "LINE" and "SINE".
  ASSERT_TRUE(GaReadInputPrm(&g, L"line.gai"));
  EXPECT_STREQ(g.Func_Name, L"LINE");
  EXPECT_STREQ(g.NextInput_TFlnm, L"None.gai");
  EXPECT_EQ(g.Gene_Tot, 0);
  ASSERT_TRUE(GaReadInputPrm(&g, L"sine.gai"));
  EXPECT_STREQ(g.Func_Name, L"SINE");
  EXPECT_DOUBLE_EQ(g.Func1, 0.005);
  EXPECT_DOUBLE_EQ(g.Func1_Hi, 0.01);
  EXPECT_DOUBLE_EQ(g.Func2, 1.5);
  EXPECT_DOUBLE_EQ(g.LS_Lor_FWHM, 0.25);
  EXPECT_DOUBLE_EQ(g.LS_Gau_FWHM, 0.02);
  EXPECT_EQ(g.Gene_Tot, 2);
}

// With set 0's score function "AWG" every set holds the harmonic rows.
TEST_F(GaFileTest, HarmonicRowsOfTheAwgScore) {
  GADEF &g = Ga[0];
  g.Score_Func_Sel = 3;
  g.HarmAmp_Stat[1][4] = 1;
  g.Harm_Amp[1][4] = 0.625;
  g.HarmPhase_Lo[0][2] = 0.25;
  g.Filt_Stat[1] = 1;
  g.Filt_Prm[1] = 0.75;
  g.RC_Prm[0][0] = 1234.0;
  ASSERT_TRUE(GaWriteInputPrm(&g, L"Awg.gai"));
  EXPECT_EQ(g.Gene_Tot, 2);
  std::string t = ReadText("Awg.gai");
  // Harmonic 4: channel 0, then channel 1, then an empty line.
  EXPECT_NE(t.find("0 0.000000e+00 1.000000e+00 1.000000e+00\n1 0.000000e+00 1.000000e+00 6.250000e-01\n\n\n"
                   "# CHN 0 & 1 CHN HARM PHASES:"),
            std::string::npos);
  EXPECT_EQ(t.find("ROTATIONAL"), std::string::npos);
  EXPECT_NE(t.find("# CHN 0 & 1 CHN FILTER PRMS:\n0 0.100000 1.000000 0.500000\n1 0.100000 1.000000 0.750000\n"),
            std::string::npos);
  GADEF &h = Ga[1];
  ASSERT_TRUE(GaReadInputPrm(&h, L"Awg.gai"));
  EXPECT_EQ(h.HarmAmp_Stat[1][4], 1);
  EXPECT_DOUBLE_EQ(h.Harm_Amp[1][4], 0.625);
  EXPECT_DOUBLE_EQ(h.HarmPhase_Lo[0][2], 0.25);
  EXPECT_DOUBLE_EQ(h.Filt_Prm[1], 0.75);
  EXPECT_EQ(h.Gene_Tot, 2);
  EXPECT_STREQ(h.Update_TFlnm, L"Mutra.upd");
  EXPECT_STREQ(h.Selector_TStr, L"UNIFORM");
  EXPECT_EQ(h.Selector_Sel, 0);
  EXPECT_DOUBLE_EQ(h.RC_Prm[0][0], saved_ga_[1].RC_Prm[0][0]);
}

// A file that ends after the frequency-scalar row: that row is the
// simulation scalar and the frequency scalar starts again at 1.
TEST_F(GaFileTest, MissingSimulationScalarRow) {
  GADEF &g = Ga[0];
  g.Expt_FrqScalar_Stat = 1;
  g.Expt_FrqScalar_Lo = 0.5;
  g.Expt_FrqScalar_Hi = 2.5;
  g.Expt_FrqScalar = 1.75;
  ASSERT_TRUE(GaWriteInputPrm(&g, L"Short.gai"));
  std::string t = ReadText("Short.gai");
  WriteText("Short.gai", t.substr(0, t.find("# SIMULATION SCALAR")));
  ASSERT_TRUE(GaReadInputPrm(&Ga[1], L"Short.gai"));
  const GADEF &h = Ga[1];
  EXPECT_EQ(h.Sim_Scalar_Stat, 1);
  EXPECT_DOUBLE_EQ(h.Sim_Scalar_Lo, 0.5);
  EXPECT_DOUBLE_EQ(h.Sim_Scalar_Hi, 2.5);
  EXPECT_DOUBLE_EQ(h.Sim_Scalar, 1.75);
  EXPECT_EQ(h.Expt_FrqScalar_Stat, 0);
  EXPECT_DOUBLE_EQ(h.Expt_FrqScalar, 1.0);
  EXPECT_DOUBLE_EQ(h.Expt_FrqScalar_Hi, 1.1);
  EXPECT_LT(h.Expt_FrqScalar_Lo, 1.0);
}

// Rows that do not give their values, names too long for their members and
// files without a version word are refused.
TEST_F(GaFileTest, RefusedFiles) {
  ASSERT_TRUE(GaWriteInputPrm(&Ga[0], L"Good.gai"));
  const std::string good = ReadText("Good.gai");
  auto with = [&](const std::string &from, const std::string &to) {
    std::string t = good;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  const std::string long_name(200, 'N');
  struct Case {
    const char *name;
    std::string text;
    std::wstring box;  // text of the one box shown
    std::wstring caption;
  } cases[] = {
      {"long_base_name", with("Mutra              Mutra_ExptData", long_name + " Mutra_ExptData"),
       std::wstring(long_name.begin(), long_name.end()) + L" Mutra_ExptData.dat None.gai", L"Corrupted Line"},
      {"long_unit_word", with("MHz", std::string(25, 'U')), L"", L"Corrupted Line"},
      {"bad_size_row", with("  500               300               150", "  500  300  many"), L"500 300 many",
       L"Corrupted Line"},
      {"comment_word", with("  NO COMMENT", "  #NO COMMENT"), L"", L"Corrupted Line"},
      {"no_version_word", with("GA INPUT FILE : VERSION v3.0", "GA INPUT FILE"),
       L"GaReadInputPrm()\n\nGA INPUT FILE [Bad.gai] HAS UNKNOWN VERSION NUMBER []\n\nABORTING", L"Warning"},
  };
  for (const Case &c : cases) {
    WriteText("Bad.gai", c.text);
    boxes_.Clear();
    GADEF &g = Ga[1];
    g = saved_ga_[1];
    EXPECT_FALSE(GaReadInputPrm(&g, L"Bad.gai")) << c.name;
    auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].caption, c.caption) << c.name;
    if (!c.box.empty()) {
      EXPECT_EQ(boxes[0].text, c.box) << c.name;
    }
    if (std::string(c.name) != "comment_word") {
      EXPECT_STREQ(g.BaseOut_TFlnm, saved_ga_[1].BaseOut_TFlnm) << c.name;
    }
  }
  // A missing file is refused without a message.
  boxes_.Clear();
  EXPECT_FALSE(GaReadInputPrm(&Ga[1], L"Missing.gai"));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// A write that fails leaves the earlier file whole and no scratch file.
TEST_F(GaFileTest, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(GaWriteInputPrm(&Ga[0], L"Keep.gai"));
  const std::string before = ReadText("Keep.gai");
  wcscpy(Ga[0].Comment_TStr, L"CHANGED\n");
  {
    FileSizeLimit limit(512);
    EXPECT_FALSE(GaWriteInputPrm(&Ga[0], L"Keep.gai"));
  }
  EXPECT_EQ(ReadText("Keep.gai"), before);
  int files = 0;
  for (auto &e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(GaWriteInputPrm(&Ga[0], L""));
}
