// Combination differences on a small hand-made level scheme: the lists of
// lines sharing a level, the loops of four, fix sets and the ".acd" list.
#include <cmath>

#include "tests/vexa/simfiles/sim_fixture.h"
#include "tests/vexa/simfiles/sim_test_util.h"
#include "vexa/core/gui_hooks.h"

namespace {

std::vector<std::wstring> g_status;

struct SchemeLine {
  short up[3], lo[3];
  double frq;
  float itn;
};

// Upper levels U1 (2 0 2), U2 (3 1 3), U3 (4 0 4); lower levels L1 (1 0 1),
// L2 (2 1 2), L3 (0 0 0), L4 (3 0 3), L5 (1 1 0).
const SchemeLine kScheme[] = {
    {{2, 0, 2}, {1, 0, 1}, 100.0, 5.0f},   // 0: U1-L1, the selected line
    {{2, 0, 2}, {2, 1, 2}, 110.0, 3.0f},   // 1: U1-L2 shares the upper level
    {{3, 1, 3}, {1, 0, 1}, 120.0, 2.0f},   // 2: U2-L1 shares the lower level
    {{3, 1, 3}, {2, 1, 2}, 130.0, 1.0f},   // 3: U2-L2 closes the loop 0, 1, 3, 2
    {{4, 0, 4}, {3, 0, 3}, 140.0, 9.0f},   // 4: unrelated
    {{2, 0, 2}, {1, 1, 0}, 150.0, 1.5f},   // 5: U1-L5 shares the upper level
    {{2, 0, 2}, {0, 0, 0}, 5000.0, 1.0f},  // 6: U1-L3, outside the window
};
const LONG kLines = 7;

class CombDiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSets();
    BuildSet(0, kLines, 0, L"CD");
    for (LONG i = 0; i < kLines; i++) {
      for (int k = 0; k < 3; k++) {
        Sim.FI_Jkk_Lbl[0][6 * i + k] = kScheme[i].up[k];
        Sim.FI_Jkk_Lbl[0][6 * i + 3 + k] = kScheme[i].lo[k];
      }
      Sim.FI_Sim_Erg[0][i] = kScheme[i].frq;
      Sim.FI_Sim_Itn[0][i] = kScheme[i].itn;
      Sim.FI_Exp_Erg[0][i] = 0.0;
      Sim.FI_Exp_Unc[0][i] = 0.0f;
    }
    Sim.FI_QN_ItnOrder_Stat[0] = 0;
    g_status.clear();
    old_ = ShellGui.StatusText;
    ShellGui.StatusText = [](int part, const TCHAR *t) { g_status.push_back(std::to_wstring(part) + L":" + t); };
  }
  void TearDown() override {
    ShellGui.StatusText = old_;
    ResetSets();
  }
  std::vector<LONG> List(int k) {
    return std::vector<LONG>(Sim.FI_CD_List_Ary[0][k], Sim.FI_CD_List_Ary[0][k] + Sim.FI_CD_List_Tot[0][k]);
  }
  void (*old_)(int, const TCHAR *) = nullptr;
};

TEST_F(CombDiffTest, NoSelectedLineOnlyTellsSo) {
  EXPECT_TRUE(CombDiffFind(0, -1, 50.0, 200.0));
  ASSERT_EQ(g_status.size(), 1u);
  EXPECT_EQ(g_status[0], L"0:[A] SIM [CD] - CD ERROR - SELECT SIM LINE FIRST");
  EXPECT_EQ(Sim.FI_CD_List_Tot[0][2], 0);
}

TEST_F(CombDiffTest, ListsAndLoops) {
  using V = std::vector<LONG>;
  struct Case {
    BOOL lower, upper, loops;
    V list0, list1, list2;
    const wchar_t *status;
  } cases[] = {
      {FALSE, TRUE, FALSE, V{}, V{0, 1, 5}, V{0, 1, 5}, L"2:[A] SIM [CD] - CD BS:LS:US=[ 3][ 0][ 3]"},
      {TRUE, FALSE, FALSE, V{0, 2}, V{}, V{0, 2}, L"2:[A] SIM [CD] - CD BS:LS:US=[ 2][ 2][ 0]"},
      {TRUE, TRUE, FALSE, V{0, 2}, V{0, 1, 5}, V{0, 2, 0, 1, 5, 3}, L"2:[A] SIM [CD] - CD BS:LS:US=[ 6][ 2][ 3]"},
      {TRUE, TRUE, TRUE, V{0, 2}, V{0, 1, 5}, V{}, L"2:[A] SIM [CD] - CD BS:LS:US=[ 0][ 2][ 3]"},
  };
  for (const Case &c : cases) {
    g_status.clear();
    Sim.FI_CD_Match_Stat[0][0] = c.lower;
    Sim.FI_CD_Match_Stat[0][1] = c.upper;
    Sim.FI_CD_Loop_Stat[0] = c.loops;
    EXPECT_TRUE(CombDiffFind(0, 0, 50.0, 200.0));
    EXPECT_EQ(List(0), c.list0);
    EXPECT_EQ(List(1), c.list1);
    EXPECT_EQ(List(2), c.list2);
    ASSERT_FALSE(g_status.empty());
    EXPECT_EQ(g_status.back(), c.status);
  }
  // With the closing line assigned, the loop lists selected, closer, a, b.
  Sim.FI_Exp_Erg[0][3] = 130.01;
  EXPECT_TRUE(CombDiffFind(0, 0, 50.0, 200.0));
  EXPECT_EQ(List(2), (V{0, 3, 2, 1}));
  // The loop really is one: the two differences agree.
  EXPECT_DOUBLE_EQ(kScheme[0].frq - kScheme[1].frq, kScheme[2].frq - kScheme[3].frq);
}

TEST_F(CombDiffTest, IntensityOrderPutsTheSelectedLineLast) {
  Sim.FI_QN_ItnOrder_Stat[0] = 1;
  Sim.FI_CD_Match_Stat[0][0] = 1;
  Sim.FI_CD_Match_Stat[0][1] = 1;
  EXPECT_TRUE(CombDiffFind(0, 0, 50.0, 200.0));
  EXPECT_EQ(List(0), (std::vector<LONG>{2, 0}));
  EXPECT_EQ(List(1), (std::vector<LONG>{5, 1, 0}));
  EXPECT_EQ(List(2), (std::vector<LONG>{2, 0, 5, 1, 0, 3}));
}

TEST_F(CombDiffTest, FixSetShiftsByTheMeanOffsetAndRestoresExactly) {
  Sim.FI_CD_Fix_Stat[0] = 1;
  Sim.FI_Exp_Erg[0][0] = 100.2;
  Sim.FI_Exp_Erg[0][1] = 110.4;
  ASSERT_TRUE(CombDiffFind(0, 0, 50.0, 200.0));
  ASSERT_EQ(Sim.FI_CD_Fix_Tot[0], 1);
  EXPECT_EQ(Sim.FI_CD_Fix_Sel[0], 0);
  EXPECT_EQ(g_status.back(), L"3:[A] SIM [CD] - CD SET NEW   [ 0] CD [ 3]");
  std::vector<double> before(Sim.FI_Sim_Erg[0], Sim.FI_Sim_Erg[0] + kLines);
  Sim.FI_CD_FixSel_Stat[0][0] = 1;
  EXPECT_TRUE(CombDiffFixRestore(0, 0));
  double ofs = ((100.2 - 100.0) + (110.4 - 110.0)) / 2.0;
  EXPECT_NEAR(ofs, 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][0], 100.0 + ofs);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][1], 110.0 + ofs);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][5], 150.0 + ofs);  // unassigned member shifted alike
  EXPECT_EQ(Sim.FI_Sim_Erg[0][2], 120.0);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][0], 100.2);

  // The ".acd" list holds the applied set's members with their shift.
  TempWorkDir dir;
  TCHAR name[MAX_PATH] = L"SimA";
  EXPECT_TRUE(CombDiffWrite(name, 0));
  EXPECT_STREQ(name, L"SimA.acd");
  char row[200];
  std::string expect;
  LONG members[3] = {0, 1, 5};
  for (LONG i : members) {
    snprintf(row, sizeof row, "%2c%4hd%4hd%4hd%6hd%4hd%4hd %15.4lf %15.4f %15.4lf\n", Sim.FI_BT_Lbl[0][i],
             kScheme[i].up[0], kScheme[i].up[1], kScheme[i].up[2], kScheme[i].lo[0], kScheme[i].lo[1],
             kScheme[i].lo[2], Sim.FI_Exp_Erg[0][i], 0.0, ofs);
    expect += row;
  }
  std::string got = ReadText(dir.Work() / "SimA.acd");
  EXPECT_EQ(got, expect);
  EXPECT_NE(got.find("       0.0000"), std::string::npos);

  Sim.FI_CD_FixSel_Stat[0][0] = 0;
  EXPECT_TRUE(CombDiffFixRestore(0, 0));
  EXPECT_EQ(std::vector<double>(Sim.FI_Sim_Erg[0], Sim.FI_Sim_Erg[0] + kLines), before);

  // Undoing again is a program error: reported, nothing changes.
  BoxRecorder boxes;
  EXPECT_TRUE(CombDiffFixRestore(0, 0));
  EXPECT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"WARNING");
  EXPECT_EQ(boxes.Boxes()[0].text, L"CombDiffFixRestore()\n\nFRQ TO RESTORE IS ZERO\nSKIPPING (PROGRAM BUG)");
}

TEST_F(CombDiffTest, FixSetsAreFoundFormedAndReused) {
  Sim.FI_CD_Fix_Stat[0] = 1;
  Sim.FI_Exp_Erg[0][1] = 110.1;
  ASSERT_TRUE(CombDiffFind(0, 0, 50.0, 200.0));  // set 0: lines 0, 1, 5
  ASSERT_TRUE(CombDiffFind(0, 5, 50.0, 200.0));  // a member: the same set
  EXPECT_EQ(Sim.FI_CD_Fix_Tot[0], 1);
  EXPECT_EQ(Sim.FI_CD_Fix_Sel[0], 0);
  EXPECT_EQ(g_status.back(), L"3:[A] SIM [CD] - CD SET OLD   [ 0] CD [ 3]");
  ASSERT_TRUE(CombDiffFind(0, 2, 50.0, 200.0));  // U2: lines 2, 3 - a new set
  EXPECT_EQ(Sim.FI_CD_Fix_Tot[0], 2);
  EXPECT_EQ(Sim.FI_CD_Fix_Sel[0], 1);
  EXPECT_EQ(Sim.FI_CD_FixSet_Tot[0][1], 2);
  // Set 1 has no assigned member: the next new selection reuses it, undone first.
  Sim.FI_CD_FixSel_Stat[0][1] = 1;
  CombDiffFixRestore(0, 1);
  ASSERT_TRUE(CombDiffFind(0, 4, 50.0, 200.0));
  EXPECT_EQ(Sim.FI_CD_Fix_Tot[0], 2);
  EXPECT_EQ(Sim.FI_CD_Fix_Sel[0], 1);
  EXPECT_EQ(Sim.FI_CD_FixSel_Stat[0][1], 0);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][2], 120.0);
  EXPECT_EQ(g_status.back(), L"3:[A] SIM [CD] - CD SET EMPTY [ 1] CD [ 1]");
  EXPECT_EQ(Sim.FI_CD_FixSet_Idx[0][1][0], 4);
  // With both searches the selected line is a member once.
  Sim.FI_CD_Match_Stat[0][0] = 1;
  Sim.FI_Exp_Erg[0][4] = 140.5;
  ASSERT_TRUE(CombDiffFind(0, 3, 50.0, 200.0));
  LONG k = Sim.FI_CD_Fix_Sel[0];
  std::vector<LONG> members(Sim.FI_CD_FixSet_Idx[0][k], Sim.FI_CD_FixSet_Idx[0][k] + Sim.FI_CD_FixSet_Tot[0][k]);
  EXPECT_EQ(std::count(members.begin(), members.end(), 3), 1);
}

}  // namespace
