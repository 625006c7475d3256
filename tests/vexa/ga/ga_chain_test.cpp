// Chains of GA input files and the optimizer's ".ini" parameter form.
#include <cmath>

#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/ga/ga_chain.h"
#include "vexa/ga/ga_file.h"

namespace {

using ga_test::CopyFixture;
using ga_test::LastStatus;
using ga_test::WriteText;

// Writes Ga[0] as a "SIM" set naming `next`, under `name`.
void WriteSet(const wchar_t *name, const wchar_t *next, double a = 3000.0) {
  GADEF g = Ga[0];
  wcscpy(g.NextInput_TFlnm, next);
  g.RC_Prm[0][0] = a;
  ASSERT_TRUE(GaWriteInputPrm(&g, name));
}

}  // namespace

class GaChainTest : public GaTest {};

// Identifiers 1 to 8 (4 to 8 in thousandths), the excited deltas, the
// angles, temperatures, widths and origin; four fields fix a quantity, six
// vary it, five fix it too; unknown identifiers and comment lines are
// passed over.
TEST_F(GaChainTest, ZandelForm) {
  CopyFixture("zandel.ini");
  GADEF &g = Ga[1];
  g.RC_Stat[0][12] = 1;
  g.RC_Prm[0][14] = 9.0;
  g.AR_Phi_DC_Stat[0] = 1;
  g.AR_Phi_DC[0] = 3.0;
  g.Num_Gen = 777;
  wcscpy(g.Func_Name, L"LINE");
  g.Origin = 55.0;
  ASSERT_TRUE(GaReadInputPrmZandel(&g, L"zandel.ini"));
  EXPECT_EQ(g.RC_Stat[0][0], 1);
  EXPECT_DOUBLE_EQ(g.RC_Prm_Lo[0][0], 2990.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm_Hi[0][0], 3010.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], 3000.0);
  EXPECT_EQ(g.RC_Stat[0][1], 0);
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][1], 1200.0);
  // C was varied, then fixed at 777 by a line of five fields.
  EXPECT_EQ(g.RC_Stat[0][2], 0);
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][2], 777.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm_Lo[0][2], 790.0);
  struct Thousandth {
    int id, slot;
    double value;
  } cd[] = {{4, 11, 1.5}, {5, 10, -2.0}, {6, 9, 3.0}, {7, 13, 0.25}, {8, 12, 0.5}};
  for (const Thousandth &t : cd) EXPECT_NEAR(g.RC_Prm[0][t.slot], 0.001 * t.value, 1e-15) << t.id;
  EXPECT_NEAR(g.RC_Prm_Lo[0][10], -0.003, 1e-15);
  EXPECT_EQ(g.RC_Stat[0][10], 1);
  EXPECT_EQ(g.RC_Stat[0][12], 0);  // reset, then fixed by identifier 8
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][14], 0.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm[1][0], -10.0);
  EXPECT_NEAR(g.RC_Prm[1][11], 0.0001, 1e-15);
  EXPECT_DOUBLE_EQ(g.AR_Phi_DC[1], 5.0);
  EXPECT_EQ(g.AR_Phi_DC_Stat[0], 1);  // status and bounds of the angles are kept
  EXPECT_DOUBLE_EQ(g.AR_Phi_DC[0], 0.0);
  EXPECT_DOUBLE_EQ(g.RTemp[0], 7.5);
  EXPECT_EQ(g.RTemp_Stat[0], 1);
  EXPECT_DOUBLE_EQ(g.RTemp[1], 0.5);
  EXPECT_DOUBLE_EQ(g.RTemp_Wt, 0.2);
  EXPECT_DOUBLE_EQ(g.LS_Lor_FWHM, 0.05);
  EXPECT_EQ(g.LS_Gau_Stat, 1);
  EXPECT_DOUBLE_EQ(g.RC_Prm[1][15], 150.0);
  EXPECT_DOUBLE_EQ(g.Origin, 0.0);
  // 60 then 30 degrees: fractions (sin 60 cos 30)^2, (sin 60 sin 30)^2, (cos 60)^2.
  EXPECT_NEAR(g.TDM_Pc[0], 0.5625, 1e-12);
  EXPECT_NEAR(g.TDM_Pc[1], 0.1875, 1e-12);
  EXPECT_NEAR(g.TDM_Pc[2], 0.25, 1e-12);
  EXPECT_EQ(g.Gene_Tot, 7);
  // Nothing else of the set changes.
  EXPECT_EQ(g.Num_Gen, 777);
  EXPECT_STREQ(g.Func_Name, L"LINE");
  EXPECT_TRUE(Texts().empty());
  // Identifier 83 before 82 takes the reset A-BC angle 0.
  WriteText("late.ini", "P 83 a2 30.0\nP 82 a1 60.0\n");
  ASSERT_TRUE(GaReadInputPrmZandel(&g, L"late.ini"));
  EXPECT_NEAR(g.TDM_Pc[0], 0.0, 1e-12);
  EXPECT_NEAR(g.TDM_Pc[2], 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(g.TDM_Ang[1], 60.0);
  // A word too long for its field is a corrupted line and is passed over.
  WriteText("long.ini", std::string(250, 'W') + " 1 A 1.0\nP 2 B 2.0\n");
  ASSERT_TRUE(GaReadInputPrmZandel(&g, L"long.ini"));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, L"Corrupted Line");
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][0], 0.0);
  EXPECT_DOUBLE_EQ(g.RC_Prm[0][1], 2.0);
  EXPECT_FALSE(GaReadInputPrmZandel(&g, L"missing.ini"));
}

// Only ".ini" and ".INI" names are read in the optimizer's form.
TEST_F(GaChainTest, ZandelByExtension) {
  CopyFixture("zandel.ini", "upper.INI");
  CopyFixture("zandel.ini", "mixed.Ini");
  ASSERT_TRUE(GaReadInputPrm(&Ga[1], L"upper.INI"));
  EXPECT_DOUBLE_EQ(Ga[1].RC_Prm[0][0], 3000.0);
  EXPECT_FALSE(GaReadInputPrm(&Ga[1], L"mixed.Ini"));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find(L"HAS UNKNOWN VERSION NUMBER"), std::wstring::npos);
  boxes_.Clear();
  wcscpy(Ga[1].Input_TFlnm, L"gone.ini");
  EXPECT_FALSE(GaReadInputPrm(&Ga[1], L"gone.ini"));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], L"GaReadInputPrm()\n\nFAILED TO OPEN INPUT FILE (ZANDEL) [gone.ini] FOR READING\n\nABORTING");
}

// The chain cases: one set, a missing next file, a set varying the
// simulation scalar, ten sets, a "LINE" set in the middle, a bad set 0.
TEST_F(GaChainTest, Chains) {
  // One set.
  WriteSet(L"One.gai", L"None.gai");
  wcscpy(Ga[0].Input_TFlnm, L"One.gai");
  ASSERT_TRUE(GaMultiReadInputPrm());
  EXPECT_EQ(Ga[0].Num_Sets, 1);
  EXPECT_EQ(LastStatus(2), L"");
  EXPECT_EQ(LastStatus(3), L"GA SETS READ=[1] : [One.gai]");
  EXPECT_TRUE(Texts().empty());
  // The next file is missing.
  WriteSet(L"Head.gai", L"Gone.gai");
  wcscpy(Ga[0].Input_TFlnm, L"Head.gai");
  ASSERT_TRUE(GaMultiReadInputPrm());
  EXPECT_EQ(Ga[0].Num_Sets, 1);
  EXPECT_EQ(LastStatus(2), L"[2] NEXT GA SET [Gone.gai] READ FAILED");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], L"GA SET [1]\n\nNEXT GA SET [Gone.gai] DOES NOT EXIST");
  // Set 0 varies the simulation scalar and names an existing file.
  boxes_.Clear();
  Ga[0].Sim_Scalar_Stat = 1;
  WriteSet(L"Alone.gai", L"One.gai");
  wcscpy(Ga[0].Input_TFlnm, L"Alone.gai");
  ASSERT_TRUE(GaMultiReadInputPrm());
  EXPECT_EQ(Ga[0].Num_Sets, 1);
  EXPECT_EQ(LastStatus(2), L"[1] NEXT GA SET [One.gai] READ ABORTED");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0],
            L"[0] GA SET [Alone.gai]\n\nSECONDARY SET SINCE [SIM SCL] VAR STAT TRUE\n\nSCALAR IGNORED\n\nGA SET "
            L"[1]\n\nNEXT GA SET [One.gai] EXISTS BUT NOT READ\n\nDISABLE & SAVE IF THIS SET IS PRIMARY (TOP) SET");
  Ga[0].Sim_Scalar_Stat = 0;
  // Ten "SIM" sets whose tenth names an eleventh.
  boxes_.Clear();
  for (int i = 0; i < 10; i++) {
    std::wstring name = L"S" + std::to_wstring(i) + L".gai", next = L"S" + std::to_wstring(i + 1) + L".gai";
    WriteSet(name.c_str(), next.c_str(), 3000.0 + i);
  }
  wcscpy(Ga[0].Input_TFlnm, L"S0.gai");
  ASSERT_TRUE(GaMultiReadInputPrm());
  EXPECT_EQ(Ga[0].Num_Sets, 10);
  for (int i = 0; i < 10; i++) EXPECT_DOUBLE_EQ(Ga[i].RC_Prm[0][0], 3000.0 + i);
  EXPECT_EQ(LastStatus(2), L"[10] NEXT GA SET [S10.gai] READ ABORTED");
  EXPECT_EQ(LastStatus(3).rfind(L"GA SETS READ=[10] : [S0.gai] : [S1.gai]", 0), 0u);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], L"GA SET [10]\n\nNEXT GA SET [S10.gai] DOES NOT EXIST");
  // A "LINE" set in the middle ends the chain after it.
  boxes_.Clear();
  WriteSet(L"Top.gai", L"line.gai");
  CopyFixture("line.gai");
  wcscpy(Ga[0].Input_TFlnm, L"Top.gai");
  ASSERT_TRUE(GaMultiReadInputPrm());
  EXPECT_EQ(Ga[0].Num_Sets, 2);
  EXPECT_STREQ(Ga[1].Func_Name, L"LINE");
  EXPECT_STREQ(Ga[2].Input_TFlnm, L"None.gai");
  EXPECT_EQ(LastStatus(2), L"[3] NEXT GA SET [None.gai] READ FAILED");
  // Set 0 cannot be read.
  wcscpy(Ga[0].Input_TFlnm, L"Absent.gai");
  EXPECT_FALSE(GaMultiReadInputPrm());
  EXPECT_EQ(Ga[0].Num_Sets, 0);
  EXPECT_EQ(Texts().back(), L"GA READ INPUT\n\nFAILED TO OPEN | CORRUPTED FIELDS IN [Absent.gai]\n\nABORTING");
  EXPECT_EQ(LastStatus(2), L"[1] NEXT GA SET [Absent.gai] READ FAILED");
}
