// The two analyses on a set's derivatives and level energies: re-simulation of
// the frequencies from the constants, and the combination-difference error
// analysis against the ground-state energies.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/records/qor.h"
#include "vexa/simfiles/cd_error.h"
#include "vexa/simfiles/sim_devrun.h"

namespace {

class DevRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSets(); }
  void TearDown() override { ResetSets(); }
  // Three lines; constants A (0) and B (1) of state 0 and A of state 1 flagged.
  void Build(BOOL one_state) {
    BuildSet(0, 3, OPT_DVS, L"Dev");
    std::memset(Sim.FI_DevStat[0], 0, sizeof Sim.FI_DevStat[0]);
    Sim.OneState_Stat[0] = one_state;
    Sim.FI_DevStat[0][0][0] = Sim.FI_DevStat[0][0][1] = 1;
    Sim.FI_Dvs_No[0][0] = 2;
    Sim.FI_Dvs_No[1][0] = one_state ? 0 : 1;
    if (!one_state) Sim.FI_DevStat[0][1][0] = 1;
    Sim.FI_Prm[0][0][0] = 3000.0;
    Sim.FI_Prm[0][0][1] = 2000.0;
    Sim.FI_Prm[0][1][0] = 2990.0;
    Sim.FI_Prm[0][1][22] = 100.0;
    LONG n = one_state ? 4 : 3;
    DFree1Dim(&Sim.FI_Dev[0]);
    DAlloc1Dim(&Sim.FI_Dev[0], 3 * n);
  }
};

TEST_F(DevRunTest, FrequenciesAreSumsOfConstantTimesDerivative) {
  Build(FALSE);
  double dev[3][3] = {{1.0, 0.0, -1.0}, {2.0, 1.0, -2.0}, {0.5, 0.5, 0.0}};
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) Sim.FI_Dev[0][3 * i + k] = dev[i][k];
  ASSERT_TRUE(SimFIDevRun(0, &Sim));
  // 3000 - 2990 + 100 = 110; 6000 + 2000 - 5980 + 100 = 2120; 1500 + 1000 + 100 = 2600.
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][0], 110.0);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][1], 2120.0);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][2], 2600.0);
  // The band origin moves every line alike and keeps the order.
  Sim.FI_Prm[0][1][22] += 1.0;
  ASSERT_TRUE(SimFIDevRun(0, &Sim));
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][0], 111.0);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][2], 2601.0);
  // A larger A re-sorts the lines, derivatives with them.
  Sim.FI_Prm[0][0][0] = 10000.0;
  ASSERT_TRUE(SimFIDevRun(0, &Sim));
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][2], 20000.0 + 2000.0 - 5980.0 + 101.0);
  EXPECT_EQ(Sim.FI_Dev[0][3 * 2], 2.0);
}

TEST_F(DevRunTest, StarkDipoleAndOneStateSets) {
  Build(TRUE);
  // One-state: both halves of each line use the lower state's constants.
  for (int i = 0; i < 3; i++) {
    Sim.FI_Dev[0][4 * i + 0] = 1.0;
    Sim.FI_Dev[0][4 * i + 1] = 0.0;
    Sim.FI_Dev[0][4 * i + 2] = -0.5 * i;
    Sim.FI_Dev[0][4 * i + 3] = 1.0;
  }
  ASSERT_TRUE(SimFIDevRun(0, &Sim));
  for (int i = 0; i < 3; i++)
    EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][2 - i], 3000.0 * (1.0 - 0.5 * i) + 2000.0 + 100.0);

  // Stark mode: a dipole component (constant 7) of 1 D moves a line by
  // 0.50341125 x field x its derivative.
  Build(FALSE);
  Sim.DM_Global_Stat[0] = 1;
  Sim.DM_Field[0] = 1000.0;
  Sim.FI_DevStat[0][0][1] = 0;
  Sim.FI_DevStat[0][0][7] = 1;
  Sim.FI_Prm[0][0][7] = 1.0;
  for (int i = 0; i < 3; i++) {
    Sim.FI_Dev[0][3 * i + 0] = 0.0;
    Sim.FI_Dev[0][3 * i + 1] = 2.0 * (i + 1);
    Sim.FI_Dev[0][3 * i + 2] = 0.0;
  }
  ASSERT_TRUE(SimFIDevRun(0, &Sim));
  for (int i = 0; i < 3; i++) EXPECT_NEAR(Sim.FI_Sim_Erg[0][i], 100.0 + 0.50341125 * 1000.0 * 2.0 * (i + 1), 1e-9);
}

TEST_F(DevRunTest, SetsWithoutMatchingDerivativesAreRefused) {
  BuildSet(0, 3, 0, L"NoDev");
  std::vector<double> before(Sim.FI_Sim_Erg[0], Sim.FI_Sim_Erg[0] + 3);
  BoxRecorder boxes;
  EXPECT_FALSE(SimFIDevRun(0, &Sim));
  EXPECT_EQ(boxes.Boxes().back().text, L"[A] SIM [NoDev]\n\nNUMBER OF DERIVATIVES ZERO\n\nABORTING");
  EXPECT_EQ(std::vector<double>(Sim.FI_Sim_Erg[0], Sim.FI_Sim_Erg[0] + 3), before);
  Build(FALSE);
  Sim.FI_DevStat[0][0][5] = 1;  // one flagged constant more than derivatives
  EXPECT_FALSE(SimFIDevRun(0, &Sim));
  EXPECT_NE(boxes.Boxes().back().text.find(L"NUMBER OF DERIVATIVES INCORRECT"), std::wstring::npos);
}

class CDErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSets();
    wcscpy(Qor.CD_Out_TFlnm, L"Out.cd");
    Qor.CD_Slp = 1.0;
    Qor.CD_Intp = 0.0;
  }
  void TearDown() override { ResetSets(); }
  // Lines (upper level, observed frequency, lower-level energy).
  void Build(const std::vector<std::tuple<int, double, double>> &lines) {
    LONG n = (LONG)lines.size();
    BuildSet(0, n, OPT_RTEMP, L"Err");
    Sim.FI_Erg_Sz[0] = n;
    DReAlloc1Dim(&Sim.FI_HamErg_Vector[0][0], n);
    for (LONG i = 0; i < n; i++) {
      auto [up, obs, erg] = lines[(size_t)i];
      for (int k = 0; k < 3; k++) Sim.FI_Jkk_Lbl[0][6 * i + k] = (short)(up + k);
      Sim.FI_Exp_Erg[0][i] = obs;
      Sim.FI_HamErg_Vector[0][0][i] = erg;
      Sim.FI_Erg_Idx[0][0][i] = i;
    }
  }
  TempWorkDir dir;
};

TEST_F(CDErrorTest, WorkedExample) {
  Build({{1, 100.5, 20.0}, {7, 105.0, 3.0}, {1, 110.7, 9.9}});
  BoxRecorder boxes;
  ASSERT_TRUE(CDErrorAnalysis(0, 50.0, 200.0));
  EXPECT_TRUE(boxes.Boxes().empty());
  // One pair: D = 20.0 - 9.9 and the difference of the two lines minus D,
  // 0.1 up to the rounding of the arithmetic, both in their columns of four
  // decimals, which the fit reads back.
  EXPECT_EQ(ReadText(dir.Work() / "Out.cd"), "10.1000        0.1000        \n");
  EXPECT_EQ(Qor.CD_Match_ULns, 1u);
  EXPECT_NEAR(Qor.CD_Slp, 0.1 / 10.1, 1e-9);
  EXPECT_EQ(Qor.CD_Intp, 0.0);
}

TEST_F(CDErrorTest, DuplicatesZeroDifferencesAndTheWindow) {
  // Three pairs of the same D = 10 (different upper levels), one pair with D = 0.
  Build({{1, 100.0, 20.0}, {1, 110.5, 10.0}, {4, 200.0, 30.0}, {4, 210.7, 20.0}, {7, 300.0, 15.0},
         {7, 310.2, 5.0}, {9, 400.0, 1.0}, {9, 401.0, 1.0}});
  BoxRecorder boxes;
  ASSERT_TRUE(CDErrorAnalysis(0, 50.0, 500.0));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            L"COMBINATION DIFFERENCE ANALYSIS\n\nNON-DUPLICATES & NON-ZERO ENERGIES=[1] OUT OF CD MATCHES=[4]");
  EXPECT_EQ(Qor.CD_Match_ULns, 1u);
  std::string text = ReadText(dir.Work() / "Out.cd");
  EXPECT_EQ(text.substr(0, 8), "10.0000 ");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  // Lines exactly at the window's ends take no part.
  BoxRecorder none;
  EXPECT_FALSE(CDErrorAnalysis(0, 100.0, 110.5));
  EXPECT_EQ(none.Boxes().back().text,
            L"COMBINATION DIFFERENCE ANALYSIS\n\nNO COMBINATION DIFFERENCES FOUND!\n\nABORTING");
}

TEST_F(CDErrorTest, NeedsGroundStateEnergies) {
  BuildSet(0, 3, 0, L"NoErg");
  BoxRecorder boxes;
  EXPECT_FALSE(CDErrorAnalysis(0, 0.0, 1e9));
  EXPECT_EQ(boxes.Boxes().back().text,
            L"COMBINATION DIFFERENCE ANALYSIS\n\nGROUND STATE MW ENERGIES NOT FOUND!\n\nRERUN QOR WITH T1=[0]");
}

}  // namespace
