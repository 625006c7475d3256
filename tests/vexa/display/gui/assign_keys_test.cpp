// The assignment keys on the main window: the search at the cursor, stepping
// through the list, assigning and deleting in normal and edit mode, the
// quadrupole components, the fix sets that follow an assignment, and the
// quantum-number dialog hidden by "J".
#include "plot_fixture.h"
#include "vexa/simfiles/comb_diff.h"

namespace {

std::vector<std::wstring> &LinkCalls() {
  static std::vector<std::wstring> calls;
  return calls;
}
BOOL QuadMakeAsnSpy(short set, short add, LONG quad_ln, LONG sim_ln) {
  LinkCalls().push_back(L"quad " + std::to_wstring(set) + L" " + std::to_wstring(add) + L" " +
                        std::to_wstring(quad_ln) + L" " + std::to_wstring(sim_ln));
  Quad.Asn_Lns[set] += add ? 1 : -1;
  return TRUE;
}
BOOL JkkQNDialogSpy(short set, BOOL show, HWND) {
  LinkCalls().push_back(L"jkk " + std::to_wstring(set) + L" " + std::to_wstring(show));
  return show;
}

class AssignKeysTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    LinkCalls().clear();
    DisplayLink.QuadMakeAsn = QuadMakeAsnSpy;
    SimHooks.JkkQNDialog = JkkQNDialogSpy;
    WriteChannel("a.bin", std::vector<float>(1000, 1.0f));
    Show(0, L"a.bin", 1.0, 0.0, 2);
    Dsp.Init_FrqAbs = 0.0;
    Dsp.Frq_Stp[3] = 1.0;
    // Lines 0, 1, 2 at 150, 150 and 200; the search list holds lines 1 and 2
    // in rows 0 and 1 of five allocated rows.
    MakeSet(0, {150.0, 150.0, 200.0});
    for (int q = 0; q < 6; q++) {
      Sim.FI_Jkk_Lbl[0][q] = (short)(10 + q);
      Sim.FI_Jkk_Lbl[0][6 + q] = (short)(20 + q);
      Sim.FI_Jkk_Lbl[0][12 + q] = (short)(30 + q);
    }
    Sim.Dsp_Stat[0] = 1;
    Sim.Act_ChnNo = 0;
    ASSERT_EQ(LAlloc1Dim(&Sim.FI_QN_List_Ary[0], 5), 1);
    Sim.FI_QN_List_Ary[0][0] = 1;
    Sim.FI_QN_List_Ary[0][1] = 2;
    Sim.FI_QN_List_Sz[0] = 5;
    Sim.FI_QN_List_Tot[0] = 2;
    Sim.FI_QN_Sel_Stat[0] = 1;
    Win.X_Cursor = 150;
    Win.X_Data_Init = 0;
  }
  void TearDown() override {
    LFree1Dim(&Sim.FI_QN_List_Ary[0]);
    CombDiffFixFree(0);
    SimHooks.JkkQNDialog = nullptr;
    PlotTest::TearDown();
  }
  static void Key(TCHAR ch) {
    SendMessage(Win.Parent_Hwnd, WM_CHAR, (WPARAM)ch, 0);
    TestPump();
  }
};

TEST_F(AssignKeysTest, SearchMarksEveryDisplayedSetAndTheCursorWindow) {
  Win.CW_X_Width = 4;
  Sim.Quad_Global_Stat[0] = 1;
  EXPECT_TRUE(CaseKeyChar(Win.Parent_Hwnd, L'j', 0));
  EXPECT_EQ(Sim.FI_Jkk_Search_Stat[0], 1);
  EXPECT_EQ(Quad.F_Search_Stat[0], 1);
  EXPECT_EQ(Sim.FI_Jkk_Search_Stat[1], 0);
  EXPECT_EQ(Sim.FI_Jkk_Update_Stat, 1);
  EXPECT_EQ(Sim.FI_QN_ScrX, 150);
  EXPECT_DOUBLE_EQ(Win.CW_XFrq_Low, 146.0);
  EXPECT_DOUBLE_EQ(Win.CW_XFrq_High, 154.0);
  Quad.F_Search_Stat[0] = 0;
}

TEST_F(AssignKeysTest, SpaceStepsFiveRowsAtATimeAndWraps) {
  ASSERT_EQ(LReAlloc1Dim(&Sim.FI_QN_List_Ary[0], 7), 1);
  Sim.FI_QN_List_Tot[0] = Sim.FI_QN_List_Sz[0] = 7;
  const LONG sel[8] = {1, 2, 3, 4, 5, 6, 0, 1};
  const LONG beg[8] = {0, 0, 0, 0, 1, 2, 0, 0};
  for (int i = 0; i < 8; i++) {
    CaseKeyChar(Win.Parent_Hwnd, L' ', 0);
    EXPECT_EQ(Sim.FI_QN_List_Sel[0], sel[i]) << i;
    EXPECT_EQ(Sim.FI_QN_List_Beg[0], beg[i]) << i;
  }
}

TEST_F(AssignKeysTest, AssignAndDeleteInNormalMode) {
  Sim.FI_Truncate[0] = 100.0;
  Key(L'k');
  // Row 0 is line 1; the frequency is the cursor's less the set's offset.
  EXPECT_DOUBLE_EQ(Sim.FI_Exp_Erg[0][1], 50.0);
  EXPECT_FLOAT_EQ(Sim.FI_Exp_Unc[0][1], Sim.FI_Std_Unc[0]);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][0], 0.0);
  EXPECT_EQ(Sim.FI_AsnLns[0], 1);
  EXPECT_EQ(Sim.FI_AsnMod_Stat[0], 1);
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] JKK ASN ADDED=[1]");
  Key(L'K');
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 0.0);
  EXPECT_EQ(Sim.FI_AsnLns[0], 0);
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] JKK ASN DELETED=[0]");
  // Nothing selected: nothing changes.
  Sim.FI_QN_Sel_Stat[0] = 0;
  Key(L'k');
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] ASNS NOT MODIFIED");
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 0.0);
}

TEST_F(AssignKeysTest, EditModePlacesALineWithTheLabelsOfTheListedLineAtTheCursor) {
  Sim.VXS_Edit_Stat[0] = 1;
  Sim.Dsp_Scalar[0] = 2.0;
  Sim.Dsp_OffSet[0] = 0.5;
  Win.Y_Cursor = Win.ToolBar_YOffSet + Win.Y_Scr_Bot - (LONG)(0.3 * Win.Y_Data_Sz);
  Key(L'k');
  ASSERT_EQ(Sim.FI_Lines[0], 4);
  // Lines at 150 after the sort: the two old ones and the new one, which took
  // the labels of line 1 (row 0), not those of line 0 (not in the list).
  int with_l1 = 0, at_150 = 0;
  double y = (double)(LONG)(0.3 * Win.Y_Data_Sz) / (Win.Y_Data_Sz / 10.0);
  for (LONG i = 0; i < 4; i++) {
    if (Sim.FI_Sim_Erg[0][i] != 150.0) continue;
    at_150++;
    if (Sim.FI_Jkk_Lbl[0][6 * i] != 20) continue;
    with_l1++;
    if (Sim.FI_Sim_Itn[0][i] != 1.0f) {
      EXPECT_NEAR(Sim.FI_Sim_Itn[0][i], (y - 2.0 * 0.5) / 2.0, 1e-5);
    }
  }
  EXPECT_EQ(at_150, 3);
  EXPECT_EQ(with_l1, 2);
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
  // A set scale of 0 leaves the placed line's intensity alone.
  Sim.Dsp_Scalar[0] = 0.0;
  Sim.FI_QN_List_Tot[0] = 2;
  Sim.FI_QN_List_Sel[0] = 0;
  Key(L'k');
  ASSERT_EQ(Sim.FI_Lines[0], 5);
  for (LONG i = 0; i < 5; i++) EXPECT_TRUE(std::isfinite(Sim.FI_Sim_Itn[0][i])) << i;
}

TEST_F(AssignKeysTest, QuadrupoleComponentsTakeTheKeysForThemselves) {
  ASSERT_EQ(DAlloc1Dim(&Quad.Exp_Frq_1st[0], 3), 1);
  ASSERT_EQ(FAlloc1Dim(&Quad.Exp_Unc_1st[0], 3), 1);
  Quad.QN_Sel_Stat[0] = 1;
  Quad.QN_List_Tot[0] = 1;
  Quad.QN_Sel[0] = 2;
  Quad.Std_Unc[0] = 0.05f;
  Quad.Asn_Lns[0] = 0;
  Key(L'k');
  EXPECT_DOUBLE_EQ(Quad.Exp_Frq_1st[0][2], 150.0);
  EXPECT_FLOAT_EQ(Quad.Exp_Unc_1st[0][2], 0.05f);
  EXPECT_EQ(Sim.Quad_Global_Stat[0], 1);
  EXPECT_EQ(Quad.AsnMod_Stat[0], 1);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 0.0);  // the line itself is not assigned
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] QUAD ASN ADDED=[1]");
  Key(L'K');
  EXPECT_EQ(Quad.Exp_Frq_1st[0][2], 0.0);
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] QUAD ASN DELETED=[0]");
  ASSERT_EQ(LinkCalls().size(), 2u);
  EXPECT_EQ(LinkCalls()[0], L"quad 0 1 2 1");
  EXPECT_EQ(LinkCalls()[1], L"quad 0 0 2 1");
  DFree1Dim(&Quad.Exp_Frq_1st[0]);
  FFree1Dim(&Quad.Exp_Unc_1st[0]);
  Quad.QN_Sel_Stat[0] = 0;
  Quad.QN_List_Tot[0] = 0;
  Quad.AsnMod_Stat[0] = 0;
  Sim.Quad_Global_Stat[0] = 0;
}

// Deleting an assignment of a line whose fix set is applied takes the set back
// and applies it again with the remaining assignments, without the warnings of
// a second save.
TEST_F(AssignKeysTest, DeletingInAnAppliedFixSetAppliesItAgain) {
  Sim.FI_CD_Fix_Stat[0] = 1;
  Sim.FI_CD_Fix_Tot[0] = 1;
  Sim.FI_CD_Fix_Sel[0] = 0;
  ASSERT_EQ(BAlloc1Dim(&Sim.FI_CD_FixSel_Stat[0], 1), 1);
  ASSERT_EQ(LAlloc1Dim(&Sim.FI_CD_FixSet_Tot[0], 1), 1);
  ASSERT_EQ(LAlloc2Dim(&Sim.FI_CD_FixSet_Idx[0], 1, 2), 1);
  ASSERT_EQ(DAlloc2Dim(&Sim.FI_CD_FixSet_Erg[0], 1, 2), 1);
  Sim.FI_CD_FixSet_Tot[0][0] = 2;
  Sim.FI_CD_FixSet_Idx[0][0][0] = 1;
  Sim.FI_CD_FixSet_Idx[0][0][1] = 2;
  // Applied with shift 1: calculated 151 and 201, saved 150 and 200.
  Sim.FI_CD_FixSel_Stat[0][0] = 1;
  Sim.FI_CD_FixSet_Erg[0][0][0] = 150.0;
  Sim.FI_CD_FixSet_Erg[0][0][1] = 200.0;
  Sim.FI_Sim_Erg[0][1] = 151.0;
  Sim.FI_Sim_Erg[0][2] = 201.0;
  Sim.FI_Exp_Erg[0][1] = 150.5;
  Sim.FI_Exp_Erg[0][2] = 201.0;
  Sim.FI_AsnLns[0] = 2;
  Key(L'K');
  EXPECT_TRUE(TestBoxResponderRecords().empty());
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 0.0);
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][1], 151.0);  // 150 + (201 - 200)
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[0][2], 201.0);
  EXPECT_DOUBLE_EQ(Sim.FI_CD_FixSet_Erg[0][0][0], 150.0);
}

TEST_F(AssignKeysTest, HideKeyHidesTheQuantumNumberDialog) {
  Sim.Jkk_QN_Stat[0] = 1;
  Key(L'J');
  ASSERT_FALSE(LinkCalls().empty());
  EXPECT_EQ(LinkCalls()[0], L"jkk 0 0");
  EXPECT_EQ(Sim.Jkk_QN_Stat[0], 0);
}

}  // namespace
