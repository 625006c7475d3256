// The combination-difference dialog (744/745) on a hand-made level scheme
// whose level energies the test knows: the partners listed share the selected
// line's upper (or lower) level and their frequency differences are the
// differences of the other levels' energies; rows, scrolling, the keys on a
// row, fixes of one upper level and of all, the F/M layout.
#include <algorithm>
#include <cmath>
#include <map>

#include "tests/vexa/simfiles/gui/asn_fixture.h"

namespace {

struct Level {
  short j, ka, kc;
  double e;
};
// Upper levels U1, U2 and lower levels G1 - G4 (MHz).
const Level U1{2, 1, 2, 2000.0}, U2{3, 0, 3, 2003.0};
const Level G1{1, 0, 1, 995.0}, G2{2, 0, 2, 993.5}, G3{3, 1, 3, 992.25}, G4{1, 1, 1, 996.0};

AsnLine Transition(const Level &u, const Level &g, float itn) {
  return {u.e - g.e, itn, {u.j, u.ka, u.kc, g.j, g.ka, g.kc}};
}

// 1004.0 U1-G4, 1005.0 U1-G1, 1006.5 U1-G2, 1007.75 U1-G3, 1008.0 U2-G1, 1009.5 U2-G2.
std::vector<AsnLine> Scheme() {
  return {Transition(U1, G4, 1.0f), Transition(U1, G1, 6.0f), Transition(U1, G2, 3.0f),
          Transition(U1, G3, 4.0f), Transition(U2, G1, 2.0f), Transition(U2, G2, 5.0f)};
}

std::wstring T(HWND dlg, int id) {
  TCHAR buf[300] = {};
  GetDlgItemText(dlg, id, buf, 300);
  return buf;
}

class CombDiff : public AsnTest {
 protected:
  // The JKK QN dialog after "j" at line `line`, and the CD box ticked there.
  static HWND Open(short s, LONG line) {
    HWND jkk = OpenJkk(s, Sim.FI_Sim_Erg[s][line]);
    EXPECT_NE(jkk, nullptr);
    TestClick(jkk, IDC_JKK_CD);
    return Sim.CD_Hwnd[s];
  }
  static std::vector<LONG> List(short s) {
    return std::vector<LONG>(Sim.FI_CD_List_Ary[s][2], Sim.FI_CD_List_Ary[s][2] + Sim.FI_CD_List_Tot[s][2]);
  }
  static const short *Q(short s, LONG i) { return Sim.FI_Jkk_Lbl[s] + 6 * i; }
};

// The level energy of the lower (st 1) or upper (st 0) level of line i, from the scheme.
double Energy(const short *q, int st) {
  for (const Level *l : {&U1, &U2, &G1, &G2, &G3, &G4})
    if (l->j == q[3 * st] && l->ka == q[3 * st + 1] && l->kc == q[3 * st + 2]) return l->e;
  ADD_FAILURE() << "no such level";
  return 0.0;
}

TEST_F(CombDiff, PartnersShareALevelAndDifferByTheOtherLevels) {
  MakeLines(0, Scheme());
  const LONG sel = 1;  // U1 - G1 at 1005.0
  HWND dlg = Open(0, sel);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_EQ(Sim.FI_QN_Sel[0], sel);
  // Upper-level search: the lines of U1, the selected one last (intensity order).
  std::vector<LONG> list = List(0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.back(), sel);
  for (LONG l : list) {
    for (int q = 0; q < 3; q++) EXPECT_EQ(Q(0, l)[q], Q(0, sel)[q]);
    // nu(sel) - nu(l) = E(lower of l) - E(lower of sel)
    EXPECT_NEAR(Sim.FI_Sim_Erg[0][sel] - Sim.FI_Sim_Erg[0][l], Energy(Q(0, l), 1) - Energy(Q(0, sel), 1), 1e-9);
  }
  // Rows: quantum numbers, intensity, O-C of assigned lines only.
  EXPECT_EQ(T(dlg, IDC_ASN_QN + 0), std::to_wstring(U1.j));
  EXPECT_EQ(T(dlg, IDC_ASN_QN + 3), std::to_wstring(Q(0, list[0])[3]));
  EXPECT_EQ(T(dlg, IDC_ASN_ITN), L"1.000000");
  EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ), L"");
  EXPECT_EQ(T(dlg, IDC_ASN_QN + 6 * 4), L"");  // row 4: no entry
  EXPECT_TRUE(Checked(dlg, IDC_CD_US));
  EXPECT_FALSE(Checked(dlg, IDC_CD_LS));
  SavePng(dlg, "cd_744");
  // Lower-level search too: the lines of G1 follow, then the loop closers.
  TestClick(dlg, IDC_CD_LS);
  EXPECT_EQ(StatusText(0), L"CD FOR BOTH STATES + LOOPS");
  const LONG n0 = Sim.FI_CD_List_Tot[0][0];
  ASSERT_EQ(n0, 2);  // U1 - G1, U2 - G1
  for (LONG k = 0; k < n0; k++) {
    const LONG l = Sim.FI_CD_List_Ary[0][0][k];
    for (int q = 3; q < 6; q++) EXPECT_EQ(Q(0, l)[q], Q(0, sel)[q]);
    EXPECT_NEAR(Sim.FI_Sim_Erg[0][l] - Sim.FI_Sim_Erg[0][sel], Energy(Q(0, l), 0) - Energy(Q(0, sel), 0), 1e-9);
  }
  // U2 - G2 closes the loop U1-G1, U1-G2, U2-G1, U2-G2.
  EXPECT_EQ(List(0).back(), 5);
  EXPECT_EQ(Sim.FI_CD_List_Tot[0][2], 2 + 4 + 1);
  // Loops alone list nothing while no closer is assigned.
  TestClick(dlg, IDC_CD_LOOP);
  EXPECT_EQ(Sim.FI_CD_List_Tot[0][2], 0);
  EXPECT_EQ(Sim.FI_CD_Loop_Stat[0], 1);
}

TEST_F(CombDiff, RowsScrollAndTheKeysActOnTheRow) {
  // Ten lines of one upper level.
  std::vector<AsnLine> lines;
  for (short k = 0; k < 10; k++) {
    Level g{(short)(k + 1), 0, (short)(k + 1), 999.0 - 0.5 * k};
    lines.push_back(Transition(U1, g, (float)(k + 1)));
  }
  std::sort(lines.begin(), lines.end(), [](const AsnLine &a, const AsnLine &b) { return a.frq < b.frq; });
  MakeLines(0, lines);
  Sim.FI_QN_ItnOrder_Stat[0] = 0;
  HWND dlg = Open(0, 0);
  ASSERT_EQ(List(0).size(), 10u);
  // Scrolling down from entry 4 moves the first row with it.
  for (int k = 0; k < 4; k++) TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEDOWN);
  EXPECT_EQ(Sim.FI_CD_List_Sel[0], 4);
  EXPECT_EQ(Sim.FI_CD_Sel_Stat[0], 1);
  EXPECT_EQ(Sim.FI_QN_Sel_Stat[0], 0);
  TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEDOWN);
  EXPECT_EQ(Sim.FI_CD_List_Sel[0], 5);
  EXPECT_EQ(Sim.FI_CD_List_Beg[0], 1);
  EXPECT_TRUE(Checked(dlg, IDC_ASN_SEL + 4));  // refreshed by the paint, the list kept
  TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEUP);
  EXPECT_EQ(Sim.FI_CD_List_Sel[0], 4);
  EXPECT_EQ(Sim.FI_CD_List_Beg[0], 0);
  // Row 4 with two entries below the first row: the last entry.
  Sim.FI_CD_List_Beg[0] = 8;
  TestClick(dlg, IDC_ASN_SEL + 4);
  EXPECT_EQ(Sim.FI_CD_List_Sel[0], 9);
  // ASSIGN gives the row's line the cursor frequency.
  TestClick(dlg, IDC_ASN_SEL + 0);
  EXPECT_EQ(Sim.FI_CD_List_Sel[0], 8);
  const LONG line = List(0)[8];
  Win.X_Cursor = Column(1003.33);
  TestClick(dlg, IDC_ASN_ASSIGN);
  EXPECT_DOUBLE_EQ(Sim.FI_Exp_Erg[0][line], CursorFrequency());
  TCHAR omc[40];
  swprintf(omc, 40, L"%.4lf", CursorFrequency() - Sim.FI_Sim_Erg[0][line]);
  EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ), omc);
  TestClick(dlg, IDC_ASN_CLEAR);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][line], 0.0);
  // Closing drops the lists.
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Sim.CD_Stat[0], 0);
  EXPECT_EQ(Sim.FI_CD_List_Tot[0][2], 0);
  EXPECT_FALSE(IsWindowVisible(dlg));
}

// A fix set shifts every line of the upper level by the mean O-C of its
// assigned lines (+0.2 and +0.4 give +0.3) and undoes it exactly.
TEST_F(CombDiff, FixOfOneUpperLevelAndOfAll) {
  std::vector<AsnLine> lines = Scheme();
  lines[0].exp = lines[0].frq + 0.2;  // U1 - G4
  lines[2].exp = lines[2].frq + 0.4;  // U1 - G2
  lines[4].exp = lines[4].frq - 0.1;  // U2 - G1
  MakeLines(0, lines);
  std::vector<double> calc(Sim.FI_Sim_Erg[0], Sim.FI_Sim_Erg[0] + 6);
  HWND dlg = Open(0, 1);
  // Not with the lower-level search on.
  TestClick(dlg, IDC_CD_LS);
  TestClick(dlg, IDC_CD_FIX);
  EXPECT_FALSE(Checked(dlg, IDC_CD_FIX));
  EXPECT_EQ(Sim.FI_CD_Fix_Stat[0], 0);
  TestClick(dlg, IDC_CD_LS);
  TestClick(dlg, IDC_CD_FIX);
  ASSERT_EQ(Sim.FI_CD_Fix_Stat[0], 1);
  EXPECT_TRUE(Checked(dlg, IDC_CD_FIX));
  for (LONG i : {0, 1, 2, 3}) EXPECT_NEAR(Sim.FI_Sim_Erg[0][i], calc[i] + 0.3, 1e-9) << i;
  for (LONG i : {4, 5}) EXPECT_EQ(Sim.FI_Sim_Erg[0][i], calc[i]);
  TestClick(dlg, IDC_CD_FIX);
  for (LONG i = 0; i < 6; i++) EXPECT_EQ(Sim.FI_Sim_Erg[0][i], calc[i]) << i;
  // ALL: one fix set per upper level with an assigned line.
  TestBoxResponderQueue(IDYES);
  TestClick(dlg, IDC_CD_ALL);
  EXPECT_TRUE(HasBox(L"Question", L"[A] SIM [NoName]\n\nAPPLY CD FIXS TO ALL ASN LINES [YES] | REMOVE ALL CD FIXS [NO] | "
                                  L"ABORT [CANCEL]?"));
  for (LONG i : {0, 1, 2, 3}) EXPECT_NEAR(Sim.FI_Sim_Erg[0][i], calc[i] + 0.3, 1e-9) << i;
  for (LONG i : {4, 5}) EXPECT_NEAR(Sim.FI_Sim_Erg[0][i], calc[i] - 0.1, 1e-9) << i;
  EXPECT_FALSE(HasBox(L"WARNING", L"CombDiffFixRestore()\n\nORIG FRQ TO SAVE IS ALREADY NON-ZERO\nSKIPPING (PROGRAM BUG)"));
  TestBoxResponderQueue(IDCANCEL);
  TestClick(dlg, IDC_CD_ALL);
  EXPECT_NEAR(Sim.FI_Sim_Erg[0][5], calc[5] - 0.1, 1e-9);
  TestBoxResponderQueue(IDNO);
  TestClick(dlg, IDC_CD_ALL);
  for (LONG i = 0; i < 6; i++) EXPECT_EQ(Sim.FI_Sim_Erg[0][i], calc[i]) << i;
}

TEST_F(CombDiff, EmptySearchAndTheFMLayout) {
  MakeLines(0, Scheme());
  HWND dlg = Open(0, 1);
  Sim.FI_CD_Fix_Stat[0] = 1;
  SearchAt(1002.0);  // nothing under the cursor
  EXPECT_EQ(Sim.FI_CD_List_Tot[0][2], 0);
  EXPECT_EQ(Sim.FI_CD_Fix_Stat[0], 0);
  for (int r = 0; r < 5; r++) EXPECT_EQ(T(dlg, IDC_ASN_QN + 6 * r), L"");
  // F/M labels: the dialog is built from 745, with their fields and without
  // searches or fixes; the searches keep their states.
  ASSERT_TRUE(SimFMLabelsAdd(0));
  SearchAt(1005.0);
  HWND fm = Sim.CD_Hwnd[0];
  ASSERT_NE(fm, nullptr);
  EXPECT_NE(fm, dlg);
  EXPECT_EQ(GetDlgItem(fm, IDC_CD_LS), nullptr);
  EXPECT_EQ(GetDlgItem(fm, IDC_CD_ALL), nullptr);
  EXPECT_EQ(Sim.FI_CD_Match_Stat[0][1], 1);
  EXPECT_EQ(T(fm, IDC_ASN_FM), std::to_wstring(U1.j) + L".0");
  EXPECT_EQ(T(fm, IDC_ASN_FM + 1), L"1.0");  // G4 has J = 1
  SavePng(fm, "cd_745");
}

}  // namespace
