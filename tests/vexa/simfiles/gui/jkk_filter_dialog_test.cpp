// The filter dialog (802): a quantum number with its value or a branch limits
// the candidate list of the next search (counted here from the line arrays),
// the assigned-line list and what the assignment-file writer writes; "ALL"
// and closing switch it off.
#include <fstream>
#include <sstream>

#include "tests/vexa/simfiles/gui/asn_fixture.h"
#include "vexa/simfiles/asn_files.h"

namespace {

// Lines near 1005 MHz: J' J" of every branch, Kc' 0 - 3.
std::vector<AsnLine> Lines() {
  std::vector<AsnLine> v;
  for (short i = 0; i < 12; i++) {
    const short dj = (short)(1 - i % 3);  // R, Q, P in turn
    v.push_back({1004.96 + 0.015 * i, 1.0f + i, {5, 1, (short)(i % 4), (short)(5 - dj), 1, 2}});
  }
  return v;
}

std::wstring T(HWND dlg, int id) {
  TCHAR buf[300] = {};
  GetDlgItemText(dlg, id, buf, 300);
  return buf;
}

class Filter : public AsnTest {
 protected:
  static HWND OpenFilter(short s) {
    Sim.JKK_Filter_Stat[s] = JkkFilterDialog(s, TRUE, Win.Parent_Hwnd);
    return Sim.Jkk_Filter_Hwnd[s];
  }
  // The lines inside the cursor window that pass the test, from the arrays.
  static std::vector<LONG> Expected(short s, bool (*pass)(const short *q)) {
    std::vector<LONG> v;
    for (LONG i = 0; i < Sim.FI_Lines[s]; i++) {
      const double f = Sim.FI_Sim_Erg[s][i];
      if (f >= Win.CW_XFrq_Low && f <= Win.CW_XFrq_High && pass(Sim.FI_Jkk_Lbl[s] + 6 * i)) v.push_back(i);
    }
    return v;
  }
};

TEST_F(Filter, QuantumNumberAndBranchLimitTheSearch) {
  MakeLines(0, Lines());
  Sim.FI_QN_ItnOrder_Stat[0] = 0;
  OpenJkk(0, 1005.04);
  const std::vector<LONG> all = Expected(0, [](const short *) { return true; });
  ASSERT_EQ(Candidates(0), all);
  ASSERT_GE(all.size(), 8u);
  HWND dlg = OpenFilter(0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(DlgSpinnerValue(dlg, IDC_FLT_QN), 0);
  EXPECT_EQ(T(dlg, IDC_FLT_VALUE), L"0");
  SavePng(dlg, "filter_802");
  // Kc' = 2.
  SetDlgItemText(dlg, IDC_FLT_VALUE, L"2");
  TestSelect(dlg, IDC_FLT_QN, 3);
  EXPECT_EQ(Sim.FI_QN_Match_Stat[0], 1);
  EXPECT_EQ(Sim.FI_QN_Match[0], 2);
  EXPECT_EQ(Sim.FI_QN_Value[0], 2);
  EXPECT_EQ(Candidates(0), Expected(0, [](const short *q) { return q[2] == 2; }));
  // And the R branch.
  TestSelect(dlg, IDC_FLT_BRANCH, 3);
  EXPECT_EQ(Sim.FI_DJ_Match[0], 1);
  EXPECT_EQ(Candidates(0), Expected(0, [](const short *q) { return q[2] == 2 && q[0] - q[3] == 1; }));
  // "ALL" in the quantum-number box: the branch alone.
  TestSelect(dlg, IDC_FLT_QN, 0);
  EXPECT_EQ(Sim.FI_QN_Match_Stat[0], 0);
  EXPECT_EQ(Candidates(0), Expected(0, [](const short *q) { return q[0] - q[3] == 1; }));
  TestSelect(dlg, IDC_FLT_BRANCH, 1);  // P
  EXPECT_EQ(Sim.FI_DJ_Match[0], -1);
  EXPECT_EQ(Candidates(0), Expected(0, [](const short *q) { return q[0] - q[3] == -1; }));
  TestSelect(dlg, IDC_FLT_BRANCH, 0);
  EXPECT_EQ(Sim.FI_DJ_Match_Stat[0], 0);
  EXPECT_EQ(Candidates(0), all);
}

// With the assigned-line list shown: the filter rebuilds it, a changed value
// too, the same value again does nothing, and closing rebuilds it unfiltered.
// The writer asked to filter writes the same lines.
TEST_F(Filter, AssignedLineListAndTheWriter) {
  std::vector<AsnLine> lines = Lines();
  for (AsnLine &l : lines) l.exp = l.frq + 0.002;
  MakeLines(0, lines);
  HWND jkk = OpenJkk(0, 1005.04);
  TestClick(jkk, IDC_JKK_ASNLIST);
  ASSERT_EQ(Sim.FI_AsnList_Stat[0], 1);
  ASSERT_EQ(Sim.FI_QN_List_Tot[0], 12);
  HWND dlg = OpenFilter(0);
  TestSelect(dlg, IDC_FLT_QN, 3);  // Kc' = 0
  EXPECT_EQ(Candidates(0), (std::vector<LONG>{0, 4, 8}));
  TestType(dlg, IDC_FLT_VALUE, L"3");
  EXPECT_EQ(Candidates(0), (std::vector<LONG>{3, 7, 11}));
  Sim.FI_QN_List_Sel[0] = 2;
  SetDlgItemText(dlg, IDC_FLT_VALUE, L"3");  // the same value: no rebuild
  EXPECT_EQ(Sim.FI_QN_List_Sel[0], 2);
  TestSelect(dlg, IDC_FLT_BRANCH, 2);  // Q: Kc' = 3 and J' = J"
  EXPECT_EQ(Candidates(0), (std::vector<LONG>{7}));
  // The writer, asked to apply the filter, writes just these.
  TestBoxResponderQueue(IDYES);
  TCHAR name[200] = L"Filtered.asn";
  ASSERT_TRUE(QorWriteAsnFile(0, name, 0.0));
  EXPECT_TRUE(HasBox(L"Question", L"APPLY QN FILTER WHEN SAVING ASN [YES] | SAVE ALL [NO]?"));
  std::ifstream in("Filtered.asn");
  std::string first, end;
  std::getline(in, first);
  std::getline(in, end);
  std::istringstream words(first);
  std::string band;
  int q[6];
  double frq;
  words >> band >> q[0] >> q[1] >> q[2] >> q[3] >> q[4] >> q[5] >> frq;
  EXPECT_EQ(q[2], 3);
  EXPECT_EQ(q[0], q[3]);
  EXPECT_NEAR(frq, lines[7].exp, 1e-4);
  EXPECT_EQ(end, "//");
  // Closing switches the filters off and lists every assigned line again.
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Sim.JKK_Filter_Stat[0], 0);
  EXPECT_EQ(Sim.FI_QN_Match_Stat[0], 0);
  EXPECT_EQ(Sim.FI_DJ_Match_Stat[0], 0);
  EXPECT_EQ(Sim.FI_QN_List_Tot[0], 12);
  EXPECT_FALSE(IsWindowVisible(dlg));
}

// Hidden because the set is not displayed, the dialog keeps its filters; the
// refresh shows the words of the filters in force.
TEST_F(Filter, HiddenWhileWantedKeepsTheFilters) {
  MakeLines(0, Lines());
  HWND dlg = OpenFilter(0);
  TestSelect(dlg, IDC_FLT_BRANCH, 3);
  Sim.JKK_Filter_Stat[0] = 1;
  JkkFilterDialog(0, FALSE, Win.Parent_Hwnd);
  EXPECT_EQ(Sim.FI_DJ_Match_Stat[0], 1);
  OpenFilter(0);
  EXPECT_EQ(DlgSpinnerValue(dlg, IDC_FLT_BRANCH), 3);
  Sim.JKK_Filter_Stat[0] = 0;
  JkkFilterDialog(0, FALSE, Win.Parent_Hwnd);
  EXPECT_EQ(Sim.FI_DJ_Match_Stat[0], 0);
}

}  // namespace
