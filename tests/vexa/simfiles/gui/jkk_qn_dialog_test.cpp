// The JKK QN dialog (800/801) driven as a user does: the lines found by "j"
// in the plot shown by the paint, the number formats, every row field typed
// in place (a table of the field, the text and the records after it, with the
// fields that store what they show and the read-only ones), line editing with
// the blank entry and the F/M offer, assigning and clearing through the plot's
// keys, the scroll walk, the assigned-line list, the uncertainty for all
// lines, closing, and pictures of both layouts.
#include <algorithm>
#include <functional>

#include "tests/vexa/simfiles/gui/asn_fixture.h"
#include "support/dialog_test_util.h"
#include "vexa/simfiles/ht_records.h"

namespace {

// Lines near 1005 MHz with different quantum numbers and branches.
std::vector<AsnLine> Band() {
  return {
      {1004.90, 1.0f, {3, 0, 3, 2, 0, 2}}, {1004.97, 2.0f, {2, 1, 2, 2, 1, 1}}, {1005.01, 3.0f, {4, 0, 4, 3, 0, 3}},
      {1005.04, 4.0f, {3, 1, 2, 4, 1, 3}}, {1005.08, 5.0f, {5, 0, 5, 4, 0, 4}}, {1005.11, 6.0f, {3, 2, 2, 3, 2, 1}},
      {1005.13, 7.0f, {6, 1, 6, 5, 1, 5}}, {1005.20, 8.0f, {4, 2, 2, 3, 2, 1}},
  };
}

std::wstring T(HWND dlg, int id) { return DialogText(dlg, id); }
bool ReadOnly(HWND dlg, int id) { return (GetWindowLongPtr(GetDlgItem(dlg, id), GWL_STYLE) & ES_READONLY) != 0; }
void Refresh(HWND dlg) { SendMessage(dlg, WM_INITDIALOG, 0, 0); }
void Close(HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); }
int QN(int row, int q) { return IDC_ASN_QN + 6 * row + q; }

class JkkQN : public AsnTest {
 protected:
  // The candidate list of set s set by hand (entries = line indices) and the
  // dialog shown by its creator.
  static HWND Manual(short s, const std::vector<LONG> &entries) {
    LFree1Dim(&Sim.FI_QN_List_Ary[s]);
    EXPECT_EQ(LAlloc1Dim(&Sim.FI_QN_List_Ary[s], (LONG)entries.size() + 1), 1);
    for (size_t k = 0; k < entries.size(); k++) Sim.FI_QN_List_Ary[s][k] = entries[k];
    Sim.FI_QN_List_1DSz_Old[s] = Sim.FI_QN_List_Sz[s] = (LONG)entries.size();
    Sim.FI_QN_List_Tot[s] = (LONG)entries.size();
    Sim.FI_QN_List_Beg[s] = Sim.FI_QN_List_Sel[s] = 0;
    Sim.FI_QN_Flag[s] = 1;
    Sim.FI_QN_Sel_Stat[s] = 1;
    Sim.Jkk_QN_Stat[s] = JkkQNDialog(s, TRUE, Win.Parent_Hwnd);
    return Sim.Jkk_QN_Hwnd[s];
  }
};

// "j" in the plot: the paint builds the candidate list from the lines inside
// the cursor window and shows them in the dialog, most intense first.
TEST_F(JkkQN, SearchShowsTheLinesUnderTheCursorWindow) {
  MakeLines(0, Band());
  HWND dlg = OpenJkk(0, 1005.05);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  std::vector<LONG> want;
  for (LONG i = 0; i < Sim.FI_Lines[0]; i++)
    if (Sim.FI_Sim_Erg[0][i] >= Win.CW_XFrq_Low && Sim.FI_Sim_Erg[0][i] <= Win.CW_XFrq_High) want.push_back(i);
  ASSERT_EQ(want.size(), 6u);
  std::vector<LONG> got = Candidates(0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  // Most intense first; rows 0-4 show the first five entries.
  EXPECT_EQ(Candidates(0).front(), 6);
  for (int r = 0; r < 5; r++) {
    const LONG L = Sim.FI_QN_List_Ary[0][r];
    EXPECT_EQ(T(dlg, QN(r, 0)), std::to_wstring(Sim.FI_Jkk_Lbl[0][6 * L]));
    TCHAR f[40];
    swprintf(f, 40, L"%.4lf", Sim.FI_Sim_Erg[0][L]);
    EXPECT_EQ(T(dlg, IDC_ASN_SIMFRQ + r), f);
    EXPECT_EQ(T(dlg, IDC_ASN_BAND + r), L"A");
    EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ + r), L"");
  }
  EXPECT_TRUE(Checked(dlg, IDC_ASN_SEL));
  EXPECT_EQ(T(dlg, IDC_ASN_UNC), L"1.0000");
  Refresh(dlg);
  EXPECT_EQ(GetFocus(), Win.Parent_Hwnd);  // after a refresh typed keys go on to the plot
  SavePng(dlg, "jkk_800");
  // A valid but empty list empties the rows; a list not built leaves them.
  SearchAt(1002.0);
  EXPECT_EQ(Sim.FI_QN_List_Tot[0], 0);
  EXPECT_EQ(T(dlg, QN(0, 0)), L"");
  SetDlgItemText(dlg, QN(0, 0), L"9");
  Sim.FI_QN_Flag[0] = 0;
  Refresh(dlg);
  EXPECT_EQ(T(dlg, QN(0, 0)), L"9");
}

struct FormatCase {
  const char *name;
  float itn;
  float unc;
  const wchar_t *itn_text;
  const wchar_t *unc_text;
};

class JkkFormats : public JkkQN, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(JkkFormats, IntensityAndUncertainty) {
  const FormatCase &c = GetParam();
  MakeLines(0, {{1005.0, c.itn, {1, 0, 1, 0, 0, 0}, 'A', 1005.01}});
  Sim.FI_Exp_Unc[0][0] = c.unc;
  HWND dlg = Manual(0, {0});
  EXPECT_EQ(T(dlg, IDC_ASN_ITN), c.itn_text);
  EXPECT_EQ(T(dlg, IDC_ASN_EXPUNC), c.unc_text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JkkFormats,
    ::testing::Values(FormatCase{"Thousand", 1000.0f, 100.0f, L"1000.000000", L"100.0000"},
                      FormatCase{"AboveTheBand", 1000.5f, 150.0f, L"1.0005e+03", L"1.50e+02"},
                      FormatCase{"BelowTheBand", 0.0009f, 0.0005f, L"9.0000e-04", L"5.00e-04"},
                      FormatCase{"Zero", 0.0f, 0.0f, L"0.0000e+00", L""},
                      FormatCase{"LowerEdge", 0.001f, 0.001f, L"0.001000", L"0.0010"}),
    [](const ::testing::TestParamInfo<FormatCase> &i) { return std::string(i.param.name); });

// One typed field of row 0 (line 0 at 1005 MHz, line 1 at 1005.05 MHz).
struct EditCase {
  const char *name;
  std::function<void()> setup;
  int id;
  const wchar_t *text;
  std::function<void(HWND dlg)> check;
};

class JkkEdits : public JkkQN, public ::testing::WithParamInterface<EditCase> {};

// A HITRAN set: molecule 2, isotopologue 1; lower-level energies 10 and 20,
// pressure shift -0.005 per unit at pressure 2.
void HitranSet() {
  Sim.HT_Global_Stat[0] = 1;
  ASSERT_EQ(SAlloc1Dim(&Sim.HT_Mol_Lbl[0], 2), 1);
  ASSERT_EQ(FAlloc1Dim(&Sim.HT_Air_Delta[0], 2), 1);
  ASSERT_EQ(DAlloc1Dim(&Sim.FI_HamErg_Vector[0][0], 2), 1);
  ASSERT_EQ(LAlloc1Dim(&Sim.FI_Erg_Idx[0][0], 2), 1);
  Sim.FI_Erg_Sz[0] = 2;
  for (int i = 0; i < 2; i++) {
    Sim.HT_Mol_Lbl[0][i] = 21;
    Sim.HT_Air_Delta[0][i] = -0.005f;
    Sim.FI_HamErg_Vector[0][0][i] = 10.0 * (i + 1);
    Sim.FI_Erg_Idx[0][0][i] = i;
  }
  Sim.HT_Air_Pres[0] = 2.0;
}

TEST_P(JkkEdits, FieldStoresWhatItShows) {
  const EditCase &c = GetParam();
  MakeLines(0, {{1005.0, 2.0f, {3, 1, 2, 2, 1, 1}}, {1005.05, 1.0f, {4, 0, 4, 3, 0, 3}}});
  Sim.Dsp_Stat[0] = 0;  // the paints leave the dialog alone; the test refreshes it
  c.setup();
  HWND dlg = Manual(0, {0, 1});
  TestType(dlg, c.id, c.text);
  Refresh(dlg);
  c.check(dlg);
  Sim.HT_Global_Stat[0] = 0;
}

double &Exp0() { return Sim.FI_Exp_Erg[0][0]; }

std::vector<EditCase> EditCases() {
  auto none = [] {};
  return {
      {"BandLetter", none, IDC_ASN_BAND, L"c",
       [](HWND) {
         EXPECT_EQ(Sim.FI_BT_Lbl[0][0], 'c');
         EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
         EXPECT_EQ(Sim.FI_AsnMod_Stat[0], 0);  // not assigned
       }},
      {"QuantumNumberOfAssignedLine", [] { Exp0() = 1005.02; }, QN(0, 2), L"7",
       [](HWND dlg) {
         EXPECT_EQ(Sim.FI_Jkk_Lbl[0][2], 7);
         EXPECT_EQ(Sim.FI_AsnMod_Stat[0], 1);
         EXPECT_EQ(T(dlg, QN(0, 2)), L"7");
       }},
      {"TextThatIsNoNumberChangesNothing", none, QN(0, 0), L"x7",
       [](HWND dlg) {
         EXPECT_EQ(Sim.FI_Jkk_Lbl[0][0], 3);
         EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 0);
         EXPECT_EQ(T(dlg, QN(0, 0)), L"3");
       }},
      {"RowBelowTheListActsOnTheLastEntry", none, QN(4, 3), L"9",
       [](HWND) {
         EXPECT_EQ(Sim.FI_Jkk_Lbl[0][6 + 3], 9);
         EXPECT_EQ(Sim.FI_QN_List_Sel[0], 1);
       }},
      {"DrawnIntensityOverTheWeighting",
       [] {
         Sim.TDM_Global_Stat[0] = 1;
         Sim.FI_TDM_Pc[0][0] = 40.0;  // band A: drawn = stored x 0.4
       },
       IDC_ASN_ITN, L"3",
       [](HWND dlg) {
         EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[0][0], 7.5f);
         EXPECT_EQ(T(dlg, IDC_ASN_ITN), L"3.000000");
         EXPECT_EQ(Sim.FI_AsnMod_Stat[0], 0);
         Sim.TDM_Global_Stat[0] = 0;
       }},
      {"IntensityWithoutWeightingIsReadOnly",
       [] {
         Sim.TDM_Global_Stat[0] = 1;
         Sim.FI_Amp_Stat[0] = 1;  // drawn from the amplitudes, not the stored intensity
         ASSERT_EQ(FAlloc1Dim(&Sim.FI_ABC_RealAmp[0], 6), 1);
       },
       IDC_ASN_ITN, L"3",
       [](HWND dlg) {
         EXPECT_TRUE(ReadOnly(dlg, IDC_ASN_ITN));
         EXPECT_EQ(Sim.FI_Sim_Itn[0][0], 2.0f);
         Sim.TDM_Global_Stat[0] = Sim.FI_Amp_Stat[0] = 0;
         FFree1Dim(&Sim.FI_ABC_RealAmp[0]);
       }},
      {"ObservedFrequency", none, IDC_ASN_EXPFRQ, L"1005.0123",
       [](HWND dlg) {
         EXPECT_DOUBLE_EQ(Exp0(), 1005.0123);
         EXPECT_EQ(Sim.FI_AsnLns[0], 1);
         EXPECT_EQ(Sim.FI_AsnMod_Stat[0], 1);
         EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ), L"1005.0123");
       }},
      {"ObservedMinusCalculatedStoresTheObserved",
       [] {
         Exp0() = 1005.02;
         Sim.FI_OmC_Stat[0] = 1;
       },
       IDC_ASN_EXPFRQ, L"0.0300",
       [](HWND dlg) {
         EXPECT_NEAR(Exp0(), 1005.03, 1e-9);
         EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ), L"0.0300");
         Sim.FI_OmC_Stat[0] = 0;
       }},
      {"Uncertainty", [] { Exp0() = 1005.02; }, IDC_ASN_EXPUNC, L"0.25",
       [](HWND dlg) {
         EXPECT_FLOAT_EQ(Sim.FI_Exp_Unc[0][0], 0.25f);
         EXPECT_EQ(T(dlg, IDC_ASN_EXPUNC), L"0.2500");
       }},
      {"HitranOneDigitIsTheIsotopologue", HitranSet, IDC_ASN_BAND, L"3",
       [](HWND dlg) {
         EXPECT_EQ(Sim.HT_Mol_Lbl[0][0], 23);
         EXPECT_EQ(T(dlg, IDC_ASN_BAND), L"3");
       }},
      {"HitranTwoDigitsAreTheLabel", HitranSet, IDC_ASN_BAND, L"22",
       [](HWND dlg) {
         EXPECT_EQ(Sim.HT_Mol_Lbl[0][0], 22);
         EXPECT_EQ(T(dlg, IDC_ASN_BAND), L"2");
       }},
      {"HitranFrequencyIsShownAndTypedWithItsShift", HitranSet, IDC_ASN_SIMFRQ, L"1005.0000",
       [](HWND dlg) {
         EXPECT_NEAR(Sim.FI_Sim_Erg[0][0], 1005.01, 1e-9);
         EXPECT_EQ(T(dlg, IDC_ASN_SIMFRQ), L"1005.0000");
       }},
      {"HitranWeakLineTypedZeroDrawsNothing",
       [] {
         // A line far below the float's range: its float is 0 already.
         HitranSet();
         ASSERT_EQ(DAlloc1Dim(&Sim.HT_Itn296[0], 2), 1);
         Sim.HT_Itn296[0][0] = 1e-50;
         Sim.HT_Itn296[0][1] = 1.0;
         Sim.FI_Sim_Itn[0][0] = 0.0f;
       },
       IDC_ASN_ITN, L"0",
       [](HWND) {
         EXPECT_EQ(Sim.HT_Itn296[0][0], 0.0);
         EXPECT_EQ(HtLineStrength(0, 0), 0.0);
         EXPECT_EQ(HtLineStrength(0, 1), 1.0);
         EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
         DFree1Dim(&Sim.HT_Itn296[0]);
       }},
      {"HitranEnergyAndIndexAreReadOnly", HitranSet, IDC_ASN_EXPFRQ, L"1005.5",
       [](HWND dlg) {
         EXPECT_EQ(Exp0(), 0.0);
         EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ), L"1.0000e+01");
         EXPECT_EQ(T(dlg, IDC_ASN_EXPUNC + 1), L"1");
         EXPECT_TRUE(ReadOnly(dlg, IDC_ASN_EXPFRQ));
         EXPECT_TRUE(ReadOnly(dlg, IDC_ASN_EXPUNC));
       }},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, JkkEdits, ::testing::ValuesIn(EditCases()),
                         [](const ::testing::TestParamInfo<EditCase> &i) { return std::string(i.param.name); });

// Line editing: entry 0 is the blank entry. Its fields are refused, its BAND
// offers F/M labels (the dialog is then built from 801), and a frequency
// typed into it defines a line.
TEST_F(JkkQN, BlankEntryRefusesFieldsAndOffersFMLabels) {
  MakeLines(0, {{1005.0, 2.0f, {3, 1, 2, 2, 1, 1}}, {1005.05, 1.0f, {4, 0, 4, 3, 0, 3}}});
  Sim.VXS_Edit_Stat[0] = 1;
  HWND dlg = Manual(0, {0, 0, 1});
  EXPECT_EQ(T(dlg, QN(0, 0)), L"");  // the blank entry
  EXPECT_EQ(T(dlg, QN(1, 0)), L"3");
  TestType(dlg, QN(0, 0), L"5");
  EXPECT_TRUE(HasBox(L"Warning", L"ENTRY DISCARDED\n\nADD LINE FIRST BY ENTERING SIM FRQ | USING [ASSIGN] BUTTON"));
  EXPECT_EQ(Sim.FI_Jkk_Lbl[0][0], 3);
  // BAND: the offer, declined.
  TestBoxResponderQueue(IDNO);
  TestType(dlg, IDC_ASN_BAND, L"Z");
  EXPECT_TRUE(HasBox(L"Question", L"[A] SIM [NoName]\n\nADD 4TH (F/M) LABEL TO SIM LINES [YES] | ABORT [NO]?"));
  EXPECT_EQ(Sim.FI_FM_Stat[0], 0);
  // Accepted: every line gets F/M = J, and the next show builds 801.
  TestBoxResponderQueue(IDYES);
  TestType(dlg, IDC_ASN_BAND, L"Z");
  ASSERT_EQ(Sim.FI_FM_Stat[0], 1);
  EXPECT_EQ(Sim.FI_FM_Lbl[0][0], 3.0f);
  EXPECT_EQ(Sim.FI_FM_Lbl[0][3], 3.0f);
  Sim.Jkk_QN_Stat[0] = JkkQNDialog(0, TRUE, Win.Parent_Hwnd);
  HWND fm = Sim.Jkk_QN_Hwnd[0];
  ASSERT_NE(fm, nullptr);
  EXPECT_FALSE(IsWindow(dlg));
  TCHAR title[80] = {};
  GetWindowText(fm, title, 80);
  EXPECT_STREQ(title, L"JKK F/M QN DIALOG");
  EXPECT_EQ(T(fm, IDC_ASN_FM + 2), L"3.0");  // row 1: line 0's upper F/M
  EXPECT_EQ(T(fm, IDC_ASN_FM + 5), L"3.0");  // row 2: line 1's lower F/M
  SavePng(fm, "jkk_801");
  // With F/M labels there is no offer, only the refusal.
  TestType(fm, IDC_ASN_BAND, L"Z");
  EXPECT_TRUE(HasBox(L"Warning", L"ENTRY DISCARDED\n\nADD LINE FIRST BY ENTERING SIM FRQ | USING ASSIGN BUTTON"));
  // Typing F/M labels of a line.
  TestType(fm, IDC_ASN_FM + 3, L"2.5");
  EXPECT_EQ(Sim.FI_FM_Lbl[0][1], 2.5f);
}

TEST_F(JkkQN, FrequencyOfTheBlankEntryDefinesALine) {
  MakeLines(0, {{1005.0, 2.0f, {3, 1, 2, 2, 1, 1}}, {1006.0625, 0.5f, {4, 0, 4, 3, 0, 3}, 'B', 1006.06}});
  Sim.VXS_Edit_Stat[0] = 1;
  HWND dlg = Manual(0, {0, 0, 1});
  // At a listed line's frequency (to a thousandth): its labels and values.
  TestType(dlg, IDC_ASN_SIMFRQ, L"1006.0629");
  ASSERT_EQ(Sim.FI_Lines[0], 3);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][2], 1006.0629);  // sorted last
  EXPECT_EQ(Sim.FI_BT_Lbl[0][2], 'B');
  EXPECT_EQ(Sim.FI_Jkk_Lbl[0][12], 4);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][2], 1006.06);
  EXPECT_EQ(Sim.FI_Sim_Itn[0][2], 0.5f);
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 1);
  EXPECT_EQ(Sim.FI_AutoCtr_Stat, 1);
  EXPECT_NEAR(CursorFrequency(), 1006.0629, 0.006);  // the plot centred on it and searched there:
  EXPECT_EQ(Candidates(0).size(), 3u);                // the blank entry and the two lines
  // Elsewhere: intensity 1 and no labels, sorted into place.
  Manual(0, {0, 0, 1});
  TestType(dlg = Sim.Jkk_QN_Hwnd[0], IDC_ASN_SIMFRQ, L"1002.5");
  ASSERT_EQ(Sim.FI_Lines[0], 4);
  EXPECT_EQ(Sim.FI_Sim_Erg[0][0], 1002.5);
  EXPECT_EQ(Sim.FI_Sim_Itn[0][0], 1.0f);
  EXPECT_EQ(Sim.FI_Jkk_Lbl[0][0], 0);
  EXPECT_EQ(Sim.FI_BT_Lbl[0][0], 'N');
  // Outside the data: refused, nothing added.
  Manual(0, {0, 0, 1});
  TestType(Sim.Jkk_QN_Hwnd[0], IDC_ASN_SIMFRQ, L"1200");
  EXPECT_TRUE(HasBox(L"Warning", L"FRQ [1200.000000] NOT IN EXPT DATA RANGE\n\nDISCARDING"));
  EXPECT_EQ(Sim.FI_Lines[0], 4);
}

// ASSIGN takes the marked row (or, with none marked, the entry selected
// before) and "k" gives it the cursor frequency less the set's offset and the
// standard uncertainty; CLEAR removes it again.
TEST_F(JkkQN, AssignAndClearThroughThePlotKeys) {
  MakeLines(0, Band());
  Sim.FI_QN_ItnOrder_Stat[0] = 0;  // line order
  Sim.FI_Std_Unc[0] = 0.05f;
  HWND dlg = OpenJkk(0, 1005.05);
  ASSERT_EQ(Candidates(0), (std::vector<LONG>{1, 2, 3, 4, 5, 6}));
  Sim.FI_Truncate[0] = 0.5;
  TestClick(dlg, IDC_ASN_SEL + 2);
  EXPECT_EQ(Sim.FI_QN_List_Sel[0], 2);
  EXPECT_TRUE(Checked(Sim.Jkk_QN_Hwnd[0], IDC_ASN_SEL + 2));  // the paint refreshed the mark
  Win.X_Cursor = Column(1005.045);
  TestClick(dlg, IDC_ASN_ASSIGN);
  EXPECT_DOUBLE_EQ(Sim.FI_Exp_Erg[0][3], CursorFrequency() - 0.5);
  EXPECT_EQ(Sim.FI_Exp_Unc[0][3], 0.05f);
  EXPECT_EQ(Sim.FI_AsnLns[0], 1);
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] JKK ASN ADDED=[1]");
  TCHAR f[40];
  swprintf(f, 40, L"%.4lf", CursorFrequency() - 0.5);
  EXPECT_EQ(T(dlg, IDC_ASN_EXPFRQ + 2), f);
  EXPECT_EQ(T(dlg, IDC_ASN_EXPUNC + 2), L"0.0500");
  // No row marked: the entry selected before.
  for (int r = 0; r < 5; r++) CheckDlgButton(dlg, IDC_ASN_SEL + r, BST_UNCHECKED);
  Win.X_Cursor = Column(1005.12);
  TestClick(dlg, IDC_ASN_ASSIGN);
  EXPECT_DOUBLE_EQ(Sim.FI_Exp_Erg[0][3], CursorFrequency() - 0.5);
  TestClick(dlg, IDC_ASN_SEL + 4);
  TestClick(dlg, IDC_ASN_CLEAR);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][5], 0.0);
  TestClick(dlg, IDC_ASN_SEL + 2);
  TestClick(dlg, IDC_ASN_CLEAR);
  EXPECT_EQ(Sim.FI_Exp_Erg[0][3], 0.0);
  EXPECT_EQ(Sim.FI_AsnLns[0], 0);
}

// The scroll bar walks the selection over the five rows, then the list.
TEST_F(JkkQN, ScrollWalk) {
  std::vector<AsnLine> lines;
  for (int i = 0; i < 10; i++) lines.push_back({1001.0 + i * 0.5, 1.0f, {(short)i, 0, 0, 0, 0, 0}});
  MakeLines(0, lines);
  HWND dlg = Manual(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const LONG down[10][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {9, 5}, {9, 5}};
  for (const auto &w : down) {
    TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEDOWN);
    ASSERT_EQ(Sim.FI_QN_List_Sel[0], w[0]);
    ASSERT_EQ(Sim.FI_QN_List_Beg[0], w[1]);
    ASSERT_TRUE(Checked(dlg, IDC_ASN_SEL + (int)(w[0] - w[1])));
  }
  EXPECT_EQ(T(dlg, QN(4, 0)), L"9");
  const LONG up[6][2] = {{8, 4}, {7, 3}, {6, 2}, {5, 1}, {4, 0}, {3, 0}};
  for (const auto &w : up) {
    TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEUP);
    ASSERT_EQ(Sim.FI_QN_List_Sel[0], w[0]);
    ASSERT_EQ(Sim.FI_QN_List_Beg[0], w[1]);
  }
  EXPECT_EQ(Sim.FI_QN_Sel_Stat[0], 1);
  // Positions left from a longer list are brought back before they are used.
  Sim.FI_QN_List_Tot[0] = 2;
  TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEDOWN);
  EXPECT_EQ(Sim.FI_QN_List_Sel[0], 1);
  EXPECT_EQ(Sim.FI_QN_List_Beg[0], 0);
  // Entries naming lines that no longer exist show as empty rows.
  Sim.FI_QN_List_Tot[0] = 10;
  Sim.FI_QN_List_Ary[0][1] = 99;
  Sim.FI_QN_List_Beg[0] = 0;
  Refresh(dlg);
  EXPECT_EQ(T(dlg, QN(1, 0)), L"");
  TestType(dlg, QN(1, 0), L"4");
  EXPECT_EQ(Sim.FI_VXSMod_Stat[0], 0);
}

// ASN LIST: the assigned lines, from the remembered position; switched off it
// remembers the selection. The uncertainty typed then may go to all of them.
TEST_F(JkkQN, AssignedLineListAndOneUncertaintyForAll) {
  std::vector<AsnLine> lines = Band();
  for (LONG i : {1, 3, 6}) lines[i].exp = lines[i].frq + 0.001;
  MakeLines(0, lines);
  HWND dlg = Manual(0, {0});
  Sim.AsnList_LastLn[0] = 2;
  TestClick(dlg, IDC_JKK_ASNLIST);
  dlg = Sim.Jkk_QN_Hwnd[0];
  ASSERT_EQ(Sim.FI_AsnList_Stat[0], 1);
  EXPECT_EQ(Candidates(0), (std::vector<LONG>{1, 3, 6}));
  EXPECT_EQ(Sim.FI_QN_List_Sel[0], 2);
  EXPECT_TRUE(Checked(dlg, IDC_JKK_ASNLIST));
  EXPECT_EQ(StatusText(0), L"[A] SIM [NoName] - ASN LINES=[3]");
  // The paint centred the plot on the selected assignment (AUTO CTR came on).
  EXPECT_EQ(Sim.FI_AutoCtr_Stat, 1);
  EXPECT_NEAR(CursorFrequency(), lines[6].exp, 0.006);
  TestBoxResponderQueue(IDYES);
  TestType(dlg, IDC_ASN_UNC, L"0.03");
  EXPECT_TRUE(HasBox(L"Question",
                     L"[A] SIM [NoName]\n\nASN SAME UNCERTAINTY TO ALL LINES [YES] | ABORT [NO]?\n\nUNCHECK [NRM] IN "
                     L"RIGID ROTOR DIALOG TO USE UNCERTAINTIES"));
  for (LONG i = 0; i < Sim.FI_Lines[0]; i++)
    EXPECT_EQ(Sim.FI_Exp_Unc[0][i], lines[i].exp != 0.0 ? 0.03f : 0.0f) << i;
  TestScroll(dlg, IDC_ASN_SCROLL, SB_LINEUP);
  TestClick(dlg, IDC_JKK_ASNLIST);
  EXPECT_EQ(Sim.FI_AsnList_Stat[0], 0);
  EXPECT_EQ(Sim.AsnList_LastLn[0], 1);
  // Nothing assigned: the box stays off.
  for (LONG i = 0; i < Sim.FI_Lines[0]; i++) Sim.FI_Exp_Erg[0][i] = 0.0;
  SimFIAsnCalc(0, FALSE, FALSE);
  TestClick(Sim.Jkk_QN_Hwnd[0], IDC_JKK_ASNLIST);
  EXPECT_TRUE(HasBox(L"Info", L"[A] SIM [NoName]\n\nNO ASSIGNED LINES FOUND"));
  EXPECT_EQ(Sim.FI_AsnList_Stat[0], 0);
}

// The CD box shows the combination differences; closing the JKK QN dialog
// hides it and the quadrupole QN dialog too.
TEST_F(JkkQN, CloseHidesTheSetsAssignmentDialogs) {
  MakeLines(0, Band());
  HWND dlg = OpenJkk(0, 1005.05);
  TestClick(dlg, IDC_JKK_CD);
  ASSERT_EQ(Sim.CD_Stat[0], 1);
  ASSERT_NE(Sim.CD_Hwnd[0], nullptr);
  EXPECT_TRUE(IsWindowVisible(Sim.CD_Hwnd[0]));
  EXPECT_GT(Sim.FI_CD_List_Tot[0][2], 0);
  Sim.QC1st_QN_Stat[0] = Quad1stQNDialog(0, TRUE, Win.Parent_Hwnd);
  Close(dlg);
  EXPECT_EQ(Sim.Jkk_QN_Stat[0], 0);
  EXPECT_EQ(Sim.CD_Stat[0], 0);
  EXPECT_EQ(Sim.QC1st_QN_Stat[0], 0);
  for (HWND h : {dlg, Sim.CD_Hwnd[0], Sim.QC1st_QN_Hwnd[0]}) EXPECT_FALSE(IsWindowVisible(h));
  // The CD box switched off drops the lists.
  Sim.Jkk_QN_Stat[0] = JkkQNDialog(0, TRUE, Win.Parent_Hwnd);
  TestClick(dlg, IDC_JKK_CD);
  TestClick(dlg, IDC_JKK_CD);
  EXPECT_EQ(Sim.CD_Stat[0], 0);
  EXPECT_EQ(Sim.FI_CD_List_Tot[0][2], 0);
  EXPECT_EQ(Sim.FI_CD_List_Ary[0][2], nullptr);
}

}  // namespace
