// Publication table: the assigned-only and full forms of JKK and FJKK sets.
#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/simfiles/pub_table.h"

namespace {

// Each test starts and ends with ResetSets, so a set built by one test cannot reach the next. The
// tables are written into dir.Work().
class PubTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSets(); }
  void TearDown() override { ResetSets(); }
  TempWorkDir dir;
};

TEST_F(PubTableTest, AssignedLinesOfAJkkSet) {
  BuildSet(0, 4, 0, L"Pub");
  Sim.FI_Exp_Erg[0][1] = Sim.FI_Sim_Erg[0][1] + 0.0123;
  Sim.FI_Exp_Erg[0][3] = Sim.FI_Sim_Erg[0][3] - 0.004;
  BoxRecorder boxes;
  // The first question is answered yes, and the table then lists only the assigned lines.
  boxes.Answer(IDYES);
  EXPECT_TRUE(QorPubFormattedAsn(0, (TCHAR *)L"Pub.aso"));
  EXPECT_EQ(ReadText(dir.Work() / "Pub.aso"),
            "BT J' Ka' Kc' - J\" Ka\" Kc\"      Expt Frq   O-C\n"
            "B   1   2   3 -  4   5   6      1010.137  12.3\n"
            "A   3   4   5 -  6   7   8      1029.996  -4.0\n");
}

// The catalog type and the FM labels make this an FJKK table. With half-integral spin, the printed
// F values are the stored labels plus 0.5: 2.5 and 1.5 become 3.0 and 2.0, and 1.0 and 1.5 become
// 1.5 and 2.0.
TEST_F(PubTableTest, FullListOfAnFjkkCatalogSet) {
  BuildSet(0, 2, OPT_FM, L"Pub");
  wcscpy(Sim.SimType_TStr[0], L"PICKETT_8QN");
  Sim.FI_FM_Lbl[0][0] = 2.5f;
  Sim.FI_FM_Lbl[0][1] = 1.5f;
  Sim.FI_Sim_Itn[0][1] = 2.5e-21f;  // a catalog's weak line
  BoxRecorder boxes;
  // The answers are used in the order the questions come.
  boxes.Answer(IDNO);   // full list
  boxes.Answer(IDYES);  // half-integral spin
  EXPECT_TRUE(QorPubFormattedAsn(0, (TCHAR *)L"F.aso"));
  // The intensity spans decades: seven digits of the exponent (the three
  // decimals wrote the weak line as 0.000).
  EXPECT_EQ(ReadText(dir.Work() / "F.aso"),
            "BT F'   J' Ka' Kc' - F\"   J\" Ka\" Kc\"  Sim Itn      Sim Frq     Expt Frq   O-C\n"
            "A   3.0  0   1   2 -  2.0  3   4   5  1.000000e+00     1000.000\n"
            "B   1.5  1   2   3 -  2.0  4   5   6  2.500000e-21     1010.125     1010.135  10.0\n");
}

// When every experimental frequency is cleared and recounted, no line is assigned. Each form of
// the table gets its own refusal and writes no file. Each block has its own recorder, so back() is
// that block's last message.
TEST_F(PubTableTest, TablesWithoutAssignmentsAreRefused) {
  BuildSet(0, 3, 0, L"None");
  for (LONG i = 0; i < 3; i++) Sim.FI_Exp_Erg[0][i] = 0.0;
  SimFIAsnCalc(0, FALSE, FALSE);
  {
    BoxRecorder boxes;
    boxes.Answer(IDYES);
    EXPECT_FALSE(QorPubFormattedAsn(0, (TCHAR *)L"N.aso"));
    EXPECT_EQ(boxes.Boxes().back().text, L"JKK ASN LINES NOT FOUND IN [A] SIM [None]\n\nABORTING");
    EXPECT_FALSE(std::filesystem::exists(dir.Work() / "N.aso"));
  }
  {
    BoxRecorder boxes;
    boxes.Answer(IDNO);
    EXPECT_FALSE(QorPubFormattedAsn(0, (TCHAR *)L"N.aso"));
    EXPECT_EQ(boxes.Boxes().back().text, L"NO ASN LINES IN [A] SIM [None]\n\nTABLE [N.aso] NOT WRITTEN");
    EXPECT_FALSE(std::filesystem::exists(dir.Work() / "N.aso"));
  }
  BoxRecorder boxes;
  // The folder does not exist, so the file cannot be created.
  EXPECT_FALSE(QorPubFormattedAsn(0, (TCHAR *)L"no_folder/N.aso"));
  EXPECT_EQ(boxes.Boxes().back().text, L"FAILED TO CREATE ASCII OUTPUT FILE [no_folder/N.aso]\n\nABORTING");
}

}  // namespace
