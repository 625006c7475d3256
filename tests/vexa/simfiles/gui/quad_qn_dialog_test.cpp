// The quadrupole QN dialog (8002) over the hyperfine components of a line of a
// linear rotor (nuclear spin 3/2): the components the search computes, typed
// assignments going into the quadrupole assignment table (observed - calculated
// read back as observed), uncertainties, the plot's keys on a component, the
// "2ND ORDER" refusal, the settings and the list walk.
#include <cmath>

#include "tests/vexa/simfiles/gui/asn_fixture.h"

namespace {

std::wstring T(HWND dlg, int id) {
  TCHAR buf[300] = {};
  GetDlgItemText(dlg, id, buf, 300);
  return buf;
}

class QuadQN : public AsnTest {
 protected:
  // R-branch lines J" = 0, 1, 2 of a linear rotor with B = C = 251.25 MHz (the
  // J" = 1 line at 1005 MHz), its frequency derivatives, spin 3/2 and eQq = 2 MHz.
  static void LinearSet() {
    std::vector<AsnLine> lines;
    for (short j = 0; j < 3; j++) lines.push_back({4.0 * 251.25 * (j + 1) / 2.0, 1.0f, {(short)(j + 1), 0, (short)(j + 1), j, 0, j}});
    MakeLines(0, lines);
    Sim.Dvs_Stat[0] = 1;
    Sim.FI_Dvs_No[0][0] = Sim.FI_Dvs_No[1][0] = 3;
    ASSERT_EQ(DAlloc1Dim(&Sim.FI_Dev[0], 18), 1);
    for (LONG i = 0; i < 3; i++) {
      const double jl = (double)i, ju = jl + 1.0;
      double *d = Sim.FI_Dev[0] + 6 * i;
      d[0] = 0.0, d[1] = d[2] = -jl * (jl + 1) / 2.0;
      d[3] = 0.0, d[4] = d[5] = ju * (ju + 1) / 2.0;
    }
    Quad.NSpin_1st[0] = 1.5;
    for (int st = 0; st < 2; st++) {
      Quad.eQq_1st[0][st][0] = 2.0;
      Quad.eQq_1st[0][st][1] = Quad.eQq_1st[0][st][2] = -1.0;
    }
    Quad.Std_Unc[0] = 0.002f;
    Quad.Itn_Cut[0] = 0.01f;
    Quad.OmC_Stat[0] = Quad.SubStat_2nd[0] = Quad.FrqStat_2nd[0] = 0;
    Quad.LW_Search = 10.0;
    Sim.Quad_Global_Stat[0] = 1;
  }
  // "j" at the line: the JKK QN and quadrupole QN dialogs shown by the paint.
  static HWND Open() {
    Sim.QC1st_QN_Stat[0] = 1;
    OpenJkk(0, 1005.0);
    return Sim.QC1st_QN_Hwnd[0];
  }
  // The assignment row of component c of line 1; -1 when none.
  static LONG Row(LONG c) {
    for (LONG r = 0; r < Quad.Asn_Lns[0]; r++) {
      const double *a = Quad.Asn_TList[0] + 5 * r;
      if ((LONG)a[3] == 1 && a[1] == Quad.QN_Lbl_1st[0][2 * c] && a[2] == Quad.QN_Lbl_1st[0][2 * c + 1]) return r;
    }
    return -1;
  }
};

TEST_F(QuadQN, ComponentsAndTypedAssignments) {
  LinearSet();
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(Sim.FI_QN_Sel[0], 1);
  const LONG comps = Quad.Lns_tot[0];
  ASSERT_GE(comps, 6);
  ASSERT_EQ(Quad.QN_List_Tot[0], comps);
  EXPECT_EQ(Quad.QN_Sel_Stat[0], 1);
  // Rows: F' F", intensity, frequency; unassigned components show no
  // observed frequency or uncertainty (their uncertainty is 1e30 inside).
  const LONG beg = Quad.QN_List_Beg[0];
  for (int r = 0; r < 5 && beg + r < comps; r++) {
    const LONG c = beg + r;
    TCHAR buf[40];
    swprintf(buf, 40, L"%.1lf", Quad.QN_Lbl_1st[0][2 * c]);
    EXPECT_EQ(T(dlg, IDC_ASN_QN + 2 * r), buf);
    swprintf(buf, 40, L"%.4lf", Quad.Sim_Frq_1st[0][c]);
    EXPECT_EQ(T(dlg, IDC_ASN_SIMFRQ + r), buf);
    EXPECT_LT(std::fabs(Quad.QN_Lbl_1st[0][2 * c] - Quad.QN_Lbl_1st[0][2 * c + 1]), 1.01);
    EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ + r), L"");
    EXPECT_EQ(T(dlg, IDC_ASN_EXPUNC + r), L"");
  }
  EXPECT_EQ(T(dlg, IDC_QQN_ITNCUT), L"0.010000");
  EXPECT_EQ(T(dlg, IDC_QQN_WIN), L"10");
  EXPECT_EQ(T(dlg, IDC_ASN_UNC), L"0.0020");
  SavePng(dlg, "quad_8002");
  // A component picked and given an observed frequency: stored with the
  // standard uncertainty, row added.
  TestClick(dlg, IDC_ASN_SEL + 1);
  const LONG c1 = Quad.QN_Sel[0];
  EXPECT_EQ(c1, beg + 1);
  TestType(dlg, IDC_ASN_EXPFRQ + 1, L"1005.1234");
  const LONG r1 = Row(c1);
  ASSERT_GE(r1, 0);
  EXPECT_EQ(Quad.Asn_TList[0][5 * r1], 1005.1234);
  EXPECT_FLOAT_EQ((float)Quad.Asn_TList[0][5 * r1 + 4], 0.002f);
  EXPECT_EQ(Quad.AsnMod_Stat[0], 1);
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
  EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ + 1), L"1005.1234");
  EXPECT_EQ(T(dlg, IDC_ASN_EXPUNC + 1), L"0.0020");
  // Its uncertainty; an unassigned component's uncertainty is not taken.
  TestType(dlg, IDC_ASN_EXPUNC + 1, L"0.05");
  EXPECT_FLOAT_EQ((float)Quad.Asn_TList[0][5 * r1 + 4], 0.05f);
  const LONG rows = Quad.Asn_Lns[0];
  TestType(dlg, IDC_ASN_EXPUNC + 2, L"0.05");
  EXPECT_EQ(Quad.Asn_Lns[0], rows);
  EXPECT_EQ(Row(beg + 2), -1);
  // O-C shown and typed: the observed frequency is calculated + typed. (The
  // search O-C runs selects the component under the cursor; the list is
  // shown from the top again.)
  TestClick(dlg, IDC_ASN_OMC);
  EXPECT_EQ(Quad.OmC_Stat[0], 1);
  Quad.QN_List_Beg[0] = 0;
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  ASSERT_EQ(c1, 1);
  TCHAR omc[40];
  swprintf(omc, 40, L"%.4lf", 1005.1234 - Quad.Sim_Frq_1st[0][c1]);
  EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ + 1), omc);
  TestType(dlg, IDC_ASN_EXPFRQ + 1, L"0.0100");
  EXPECT_NEAR(Quad.Asn_TList[0][5 * Row(c1)], Quad.Sim_Frq_1st[0][c1] + 0.01, 1e-9);
  EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ + 1), L"0.0100");
  // The standard uncertainty given to every quadrupole assignment.
  Sim.FI_AsnList_Stat[0] = 1;
  TestBoxResponderQueue(IDYES);
  TestType(dlg, IDC_ASN_UNC, L"0.007");
  EXPECT_TRUE(HasBox(L"Question",
                     L"[A] SIM [NoName]\n\nASSIGN THIS STANDARD UNCERTAINTY TO ALL QUAD LINES [YES] | ABORT [NO]?"));
  EXPECT_FLOAT_EQ(Quad.Std_Unc[0], 0.007f);
  EXPECT_FLOAT_EQ((float)Quad.Asn_TList[0][5 * Row(c1) + 4], 0.007f);
  Sim.FI_AsnList_Stat[0] = 0;
  TestType(dlg, IDC_QQN_WIN, L"20");
  EXPECT_EQ(Quad.LW_Search, 20.0);
}

// ASSIGN and CLEAR act on the component picked last through the plot's keys.
TEST_F(QuadQN, KeysOnTheComponentAndTheSettings) {
  LinearSet();
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  TestClick(dlg, IDC_ASN_SEL + 0);
  const LONG c = Quad.QN_Sel[0];
  Win.X_Cursor = Column(1005.3);
  TestClick(dlg, IDC_ASN_ASSIGN);
  const LONG r = Row(c);
  ASSERT_GE(r, 0);
  EXPECT_DOUBLE_EQ(Quad.Asn_TList[0][5 * r], CursorFrequency());
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] QUAD ASN ADDED=[1]");
  EXPECT_EQ(Sim.FI_Exp_Erg[0][1], 0.0);
  TestClick(dlg, IDC_ASN_CLEAR);
  EXPECT_EQ(Row(c), -1);
  EXPECT_EQ(Quad.Asn_Lns[0], 0);
  // No second-order line set: the warning, the box stays off.
  TestClick(dlg, IDC_QQN_2ND);
  EXPECT_TRUE(HasBox(L"Warning", L"READ 2ND ORDER LINESET FIRST\n\nUSE OPTION RotCalc/QUAD PRMS/RD"));
  EXPECT_EQ(Quad.SubStat_2nd[0], 0);
  EXPECT_FALSE(Checked(dlg, IDC_QQN_2ND));
  Quad.FrqStat_2nd[0] = 1;
  TestClick(dlg, IDC_QQN_2ND);
  EXPECT_EQ(Quad.SubStat_2nd[0], 1);
  Quad.SubStat_2nd[0] = Quad.FrqStat_2nd[0] = 0;
  // A one-state set: the excited-state constants follow the ground state's.
  Sim.OneState_Stat[0] = 1;
  Quad.eQq_1st[0][1][0] = 7.0;
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  EXPECT_EQ(Quad.eQq_1st[0][1][0], 2.0);
  Sim.OneState_Stat[0] = 0;
}

TEST_F(QuadQN, ListWalkAndReopening) {
  LinearSet();
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  const LONG n = Quad.QN_List_Tot[0];
  Quad.QN_List_Sel[0] = Quad.QN_List_Beg[0] = 0;
  for (LONG k = 1; k < n + 2; k++) {
    TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEDOWN);
    const LONG want = k < n ? k : n - 1;
    ASSERT_EQ(Quad.QN_List_Sel[0], want);
    ASSERT_EQ(Quad.QN_Sel[0], want);
    ASSERT_LE(Quad.QN_List_Sel[0] - Quad.QN_List_Beg[0], 4);
  }
  EXPECT_TRUE(Checked(dlg, IDC_ASN_SEL + (int)(Quad.QN_List_Sel[0] - Quad.QN_List_Beg[0])));
  TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEUP);
  EXPECT_EQ(Quad.QN_List_Sel[0], n - 2);
  // A refresh keeps the position; hidden and shown again it starts at the top.
  Sim.QC1st_QN_Stat[0] = Quad1stQNDialog(0, TRUE, Win.Parent_Hwnd);
  EXPECT_EQ(Quad.QN_List_Sel[0], n - 2);
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Sim.QC1st_QN_Stat[0], 0);
  EXPECT_FALSE(IsWindowVisible(dlg));
  Sim.QC1st_QN_Stat[0] = Quad1stQNDialog(0, TRUE, Win.Parent_Hwnd);
  EXPECT_EQ(Quad.QN_List_Sel[0], 0);
  EXPECT_EQ(Quad.QN_List_Beg[0], 0);
  // Entries naming components that do not exist are empty rows and no pick.
  Quad.QN_List[0][1] = 999;
  SendMessage(dlg, WM_INITDIALOG, 0, 0);
  EXPECT_EQ(T(dlg, IDC_ASN_SIMFRQ + 1), L"");
  TestClick(dlg, IDC_ASN_SEL + 1);
  EXPECT_EQ(Quad.QN_List_Sel[0], 1);
  EXPECT_NE(Quad.QN_Sel[0], 999);
}

}  // namespace
