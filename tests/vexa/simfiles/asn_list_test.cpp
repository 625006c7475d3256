// The assigned-line list (positions remembered, filters, the failures), the
// walks of a five-row list, and the lines defined by hand: the labels of a
// listed line at the same frequency and F/M labels from the J values.
#include <functional>

#include "support/msgbox_recorder.h"
#include "tests/vexa/simfiles/sim_fixture.h"
#include "vexa/simfiles/asn_list.h"
#include "vexa/simfiles/line_edits.h"

namespace {

// Fixture for the list tests: SetUp gives set 0 twelve assigned lines and an empty list with no
// remembered position, and TearDown frees the list array that the tests or SimAsnListCreate
// allocate.
class AsnListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSets();
    // Twelve lines, all assigned; J' - J" = +1, 0, -1 in turn, Kc' = i % 4.
    BuildSet(0, 12, 0);
    for (LONG i = 0; i < 12; i++) {
      short *q = Sim.FI_Jkk_Lbl[0] + 6 * i;
      q[0] = 5;
      q[3] = (short)(4 + i % 3);
      q[2] = (short)(i % 4);
      Sim.FI_Exp_Erg[0][i] = LineFrq(i) + 0.01;
    }
    // Recounts the assigned lines from the frequencies; a case that clears a frequency must call
    // it again, as UnassignedLinesAreLeftOut does.
    SimFIAsnCalc(0, FALSE, FALSE);
    Sim.AsnList_LastLn[0] = 0;
    Sim.FI_QN_List_Tot[0] = 0;
  }
  void TearDown() override {
    LFree1Dim(&Sim.FI_QN_List_Ary[0]);
    Sim.FI_QN_List_1DSz_Old[0] = Sim.FI_QN_List_Tot[0] = 0;
    ResetSets();
  }
  // Copies only the first FI_QN_List_Tot entries, so stale entries past the total never enter a
  // comparison.
  static std::vector<LONG> List() {
    return std::vector<LONG>(Sim.FI_QN_List_Ary[0], Sim.FI_QN_List_Ary[0] + Sim.FI_QN_List_Tot[0]);
  }
};

// One table row: setup changes the set or the filters before SimAsnListCreate runs, and sel and
// beg are the expected selected entry and first shown row.
struct ListCase {
  const char *name;
  std::function<void()> setup;
  BOOL result;
  std::vector<LONG> lines;  // the list
  LONG sel, beg;
};

class AsnListCases : public AsnListTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(AsnListCases, Build) {
  const ListCase &c = GetParam();
  c.setup();
  MsgBoxRecorder boxes;
  // Set beforehand so that the check below proves the list build clears it.
  Sim.VXS_Edit_Stat[0] = 1;
  EXPECT_EQ(SimAsnListCreate(0), c.result);
  EXPECT_EQ(List(), c.lines);
  EXPECT_EQ(Sim.FI_QN_List_Sel[0], c.sel);
  EXPECT_EQ(Sim.FI_QN_List_Beg[0], c.beg);
  EXPECT_EQ(Sim.VXS_Edit_Stat[0], 0);
  EXPECT_EQ(Sim.FI_AutoCtr_Stat, 1);
  EXPECT_TRUE(boxes.Boxes().empty());
  // The selected line follows the first list entry only when the list is not empty.
  if (!c.lines.empty()) {
    EXPECT_EQ(Sim.FI_QN_Sel[0], c.lines[0]);
  }
}

std::vector<LONG> All() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, AsnListCases,
    ::testing::Values(
        ListCase{"RememberedSevenShowsInTheFirstRow", [] { Sim.AsnList_LastLn[0] = 7; }, TRUE, All(), 7, 7},
        ListCase{"RememberedThreeKeepsTheTop", [] { Sim.AsnList_LastLn[0] = 3; }, TRUE, All(), 3, 0},
        ListCase{"RememberedBeyondTheListIsIgnored", [] { Sim.AsnList_LastLn[0] = 12; }, TRUE, All(), 0, 0},
        ListCase{"UnassignedLinesAreLeftOut",
                 [] {
                   Sim.FI_Exp_Erg[0][4] = Sim.FI_Exp_Erg[0][5] = 0.0;
                   SimFIAsnCalc(0, FALSE, FALSE);
                   Sim.AsnList_LastLn[0] = 9;
                 },
                 TRUE, {0, 1, 2, 3, 6, 7, 8, 9, 10, 11}, 9, 9},
        ListCase{"UpperKcTwo",
                 [] {
                   // Column 2 of the six labels is Kc', so keeping Kc' = 2 leaves lines with i % 4
                   // == 2: 2, 6 and 10.
                   Sim.AsnList_LastLn[0] = 1;  // not used while filtered
                   Sim.FI_QN_Match_Stat[0] = 1;
                   Sim.FI_QN_Match[0] = 2;
                   Sim.FI_QN_Value[0] = 2;
                 },
                 TRUE, {2, 6, 10}, 0, 0},
        ListCase{"BranchR",
                 [] {
                   // DJ = +1 keeps the lines with i % 3 == 0: 0, 3, 6 and 9.
                   Sim.FI_DJ_Match_Stat[0] = 1;
                   Sim.FI_DJ_Match[0] = 1;
                 },
                 TRUE, {0, 3, 6, 9}, 0, 0},
        ListCase{"BranchPAndKcOne",
                 [] {
                   SimQNFilterWords(0, 3, 1);
                   Sim.FI_QN_Value[0] = 1;
                 },
                 TRUE, {5}, 0, 0},
        ListCase{"NothingPassesTheFilter",
                 [] {
                   SimQNFilterWords(0, 1, 0);
                   // No line has Kc' or J of 99, so the list is empty and the build reports FALSE.
                   Sim.FI_QN_Value[0] = 99;
                 },
                 FALSE, {}, 0, 0}),
    [](const ::testing::TestParamInfo<ListCase> &i) { return std::string(i.param.name); });

TEST_F(AsnListTest, FailuresTellAndKeepWhatTheyMust) {
  MsgBoxRecorder boxes;
  // Nothing assigned: the Info box, the list as it was.
  ASSERT_EQ(LAlloc1Dim(&Sim.FI_QN_List_Ary[0], 3), 1);
  Sim.FI_QN_List_Ary[0][0] = 5;
  Sim.FI_QN_List_Tot[0] = 1;
  Sim.FI_QN_List_1DSz_Old[0] = 3;
  const LONG asn = Sim.FI_AsnLns[0];
  Sim.FI_AsnLns[0] = 0;
  EXPECT_FALSE(SimAsnListCreate(0));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Info");
  EXPECT_EQ(boxes.Boxes()[0].text, L"[A] SIM [Test]\n\nNO ASSIGNED LINES FOUND");
  EXPECT_EQ(List(), (std::vector<LONG>{5}));
  // More assigned lines than counted: the Warning, the first ones kept.
  boxes.Clear();
  // Two fewer than the twelve assigned lines makes the count disagree with what the walk finds.
  Sim.FI_AsnLns[0] = asn - 2;
  EXPECT_FALSE(SimAsnListCreate(0));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Warning");
  EXPECT_EQ(boxes.Boxes()[0].text,
            L"SimAsnListCreate()\n\nLIST TOT[11] != ASN SIM LINES[10] (PROGRAM BUG)\nCONTINUING");
  EXPECT_EQ(List(), (std::vector<LONG>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Row picks add the row to the first shown entry and clamp into the list: beg 8 + row 4 = 12 lies
// past the ten entries, so entry 9 is taken; a shorter list or negative positions also end up
// inside 0..tot-1.
TEST(ListWalk, RowsAndSteps) {
  struct Pick {
    LONG tot, sel, beg;
    int row;
    BOOL ok;
    LONG want_sel, want_beg;
  };
  const Pick picks[] = {
      {10, 0, 0, 3, TRUE, 3, 0},   // a row of the list
      {10, 0, 8, 4, TRUE, 9, 8},   // row 4 with two entries below the first row: the last entry
      {0, 2, 1, 1, FALSE, 2, 1},   // empty list: nothing changes
      {3, 7, 6, 0, TRUE, 2, 2},    // positions left from a longer list
      {3, -4, -1, 1, TRUE, 1, 0},  // and negative ones
  };
  for (const Pick &p : picks) {
    LONG sel = p.sel, beg = p.beg;
    EXPECT_EQ(SimListPickRow(p.tot, &sel, &beg, p.row), p.ok);
    EXPECT_EQ(sel, p.want_sel);
    EXPECT_EQ(beg, p.want_beg);
  }
  LONG sel = 4, beg = 0;
  // Moving from entry 4 to 5 pushes the five-row window down by one; at entry 9 of 10 it cannot
  // move.
  SimListLineDown(10, &sel, &beg);
  EXPECT_EQ(sel, 5);
  EXPECT_EQ(beg, 1);
  SimListLineUp(&sel, &beg);
  EXPECT_EQ(sel, 4);
  EXPECT_EQ(beg, 0);
  sel = 9, beg = 5;
  SimListLineDown(10, &sel, &beg);  // at the end
  EXPECT_EQ(sel, 9);
  EXPECT_EQ(beg, 5);
}

TEST_F(AsnListTest, EntriesNameOnlyExistingLines) {
  ASSERT_EQ(LAlloc1Dim(&Sim.FI_QN_List_Ary[0], 4), 1);
  // -1 and 12 name no line of a twelve-line set, and entry 3 lies past the total of 3.
  const LONG entries[4] = {3, -1, 12, 11};
  for (int k = 0; k < 4; k++) Sim.FI_QN_List_Ary[0][k] = entries[k];
  Sim.FI_QN_List_Tot[0] = 3;
  EXPECT_EQ(SimQNListLine(0, 0), 3);
  EXPECT_EQ(SimQNListLine(0, 1), -1);
  EXPECT_EQ(SimQNListLine(0, 2), -1);  // beyond the set
  EXPECT_EQ(SimQNListLine(0, 3), -1);  // beyond the list
  EXPECT_EQ(SimQNListLine(0, -1), -1);
  EXPECT_EQ(SimQNListLine(1, 0), -1);  // no list
}

TEST_F(AsnListTest, ANewLineTakesTheLabelsOfAListedLineAtItsFrequency) {
  BuildSet(1, 4, OPT_FM | OPT_WIDTH | OPT_NLLSF);
  ASSERT_EQ(LAlloc1Dim(&Sim.FI_QN_List_Ary[1], 3), 1);
  Sim.FI_QN_List_Ary[1][0] = 1;
  Sim.FI_QN_List_Ary[1][1] = 2;
  Sim.FI_QN_List_Ary[1][2] = 3;
  Sim.FI_QN_List_Tot[1] = 3;
  // LineFrq(2) = 1020.25: the same to a thousandth, truncated.
  EXPECT_EQ(SimQNListMatch(1, 1020.2509, 2, -1), 2);
  EXPECT_EQ(SimQNListMatch(1, 1020.2511, 2, -1), -1);
  EXPECT_EQ(SimQNListMatch(1, 1020.2509, 2, 2), -1);  // the line itself is skipped
  EXPECT_EQ(SimQNListMatch(1, LineFrq(3), 1, -1), -1);  // beyond the last entry searched
  SimFICopyLine(1, 3, 0);
  EXPECT_EQ(Sim.FI_BT_Lbl[1][0], Sim.FI_BT_Lbl[1][3]);
  for (int q = 0; q < 6; q++) EXPECT_EQ(Sim.FI_Jkk_Lbl[1][q], Sim.FI_Jkk_Lbl[1][18 + q]);
  EXPECT_EQ(Sim.FI_FM_Lbl[1][1], Sim.FI_FM_Lbl[1][7]);
  EXPECT_EQ(Sim.FI_Exp_Erg[1][0], Sim.FI_Exp_Erg[1][3]);
  EXPECT_EQ(Sim.FI_Exp_Unc[1][0], Sim.FI_Exp_Unc[1][3]);
  EXPECT_EQ(Sim.FI_Sim_Itn[1][0], Sim.FI_Sim_Itn[1][3]);
  EXPECT_EQ(Sim.FI_Lor_FWHM[1][0], Sim.FI_Lor_FWHM[1][3]);
  EXPECT_EQ(Sim.FI_LS_StdDev[1][4], Sim.FI_LS_StdDev[1][19]);
  EXPECT_NE(Sim.FI_Sim_Erg[1][0], Sim.FI_Sim_Erg[1][3]);  // the frequency stays
  LFree1Dim(&Sim.FI_QN_List_Ary[1]);
  Sim.FI_QN_List_Tot[1] = 0;
}

TEST_F(AsnListTest, FMLabelsFromTheJValues) {
  // Each line's two F/M labels are its J' and J" as floats.
  ASSERT_TRUE(SimFMLabelsAdd(0));
  EXPECT_EQ(Sim.FI_FM_Stat[0], 1);
  for (LONG i = 0; i < 12; i++) {
    EXPECT_EQ(Sim.FI_FM_Lbl[0][2 * i], (float)Sim.FI_Jkk_Lbl[0][6 * i]);
    EXPECT_EQ(Sim.FI_FM_Lbl[0][2 * i + 1], (float)Sim.FI_Jkk_Lbl[0][6 * i + 3]);
  }
}

}  // namespace
