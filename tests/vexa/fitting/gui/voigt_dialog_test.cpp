// The Voigt fit dialog 1401 driven by clicks and typing: what it shows, the
// line selection, flags for all lines, unity scalars, the sequence mode with
// its child window, the close box, and a live fit that takes only its run
// control while running and stops with one or two ABORTs.
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "fit_gui_fixture.h"
#include "support/sim_read_lock.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/records/cnl.h"
#include "vexa/records/dsp.h"
#include "vexa/records/quad.h"
#include "vexa/records/sim.h"
#include "vexa/resources/fitting_ids.h"
#include "vexa/simfiles/ht_records.h"
#include "vexa/simfiles/line_import.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simfiles/vxs_file.h"

namespace {

class VoigtDialogTest : public FitGuiTest {
 protected:
  HWND Open(const std::vector<TestLine> &lines) {
    FitMakeSet(lines, TRUE);
    Lsf.VoigtDialog_Stat[kSet] = LsfVoigtDialog(kSet, TRUE, Win.Parent_Hwnd);
    EXPECT_TRUE(Lsf.VoigtDialog_Stat[kSet]);
    TestPump();
    return Lsf.VoigtDialog_Hwnd[kSet];
  }
  // A spectrum big enough that one cycle of its fit takes a while.
  void LongFit(LONG lines) {
    std::vector<TestLine> set;
    std::vector<float> y(20000, 0.05f);
    for (LONG l = 0; l < lines; l++) {
      const double c = 10.0 + l * (980.0 / lines);
      set.push_back({c, 1.0f, 2.0f, 1.0f});
      for (LONG k = 0; k < 20000; k++) y[k] += (float)RefLine(k * 0.05 - c, 1.0, 2.0, 1.0);
    }
    FitWriteChannel(y, 0.0, 0.05);
    FitMakeSet(set, TRUE);
    for (LONG l = 0; l < lines; l++)
      for (int k = 0; k < 4; k++) Sim.FI_LS_VarStat[kSet][5 * l + k] = 1;
    Sim.LS_NumLWs_Stat[kSet] = TRUE;
    Lsf.Seq_Sz = 100000;
    Lsf.Tot_Cycs = 100000;
    Lsf.VoigtDialog_Stat[kSet] = LsfVoigtDialog(kSet, TRUE, Win.Parent_Hwnd);
  }
};

TEST_F(VoigtDialogTest, ShowsTheSelectedLineAndTheSettings) {
  HWND dlg = Open({{10.25, 1.5f, 0.5f, 0.25f}, {20.5, 0.75f, 0.625f, 0.125f}});
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_EQ(Text(dlg, IDC_LV_LINES), L"2");
  EXPECT_EQ(Text(dlg, IDC_LV_SEL), L"0");
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_ITN), L"1.50000000e+00");
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_CTR), L"1.02500000e+01");
  EXPECT_EQ(Text(dlg, IDC_LV_SD + LV_ROW_CTR), L"0.000e+00");
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_SCL), L"1.00000000e+00");
  EXPECT_EQ(Text(dlg, IDC_FIT_SEQ_SZ), L"123");
  EXPECT_EQ(Text(dlg, IDC_FIT_CYC), L"50");
  EXPECT_EQ(Text(dlg, IDC_LV_SIGMA), L"1.000e+00");
  EXPECT_EQ(Text(dlg, IDC_LV_DEVSCL), L"1.0");
  // Sine values are read-only until the sine is switched on.
  TestType(dlg, IDC_LV_VALUE + LV_ROW_AMP, L"5");
  EXPECT_EQ(Sim.Dsp_SineAmp[kSet][0], 0.1);
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Picture(dlg, "vexa_voigt_fit_dialog.png", &w, &h, &px);
  EXPECT_GT(w, 150);
  EXPECT_GT(h, 400);
  // A second show refreshes without making another window.
  EXPECT_TRUE(LsfVoigtDialog(kSet, TRUE, Win.Parent_Hwnd));
  EXPECT_EQ(Lsf.VoigtDialog_Hwnd[kSet], dlg);
}

TEST_F(VoigtDialogTest, NewSelectionStoresTheShownLineAndAsksTheMainPlot) {
  HWND dlg = Open({{10.0, 1.0f, 0.5f, 0.25f}, {20.0, 2.0f, 0.5f, 0.25f}});
  static std::vector<WPARAM> keys;
  keys.clear();
  ShellLink.CaseKeyChar = [](HWND, WPARAM key, LPARAM) -> BOOL {
    keys.push_back(key);
    return TRUE;
  };
  // Edit line 0's centre, then select line 1: line 0 keeps the edit.
  TestType(dlg, IDC_LV_VALUE + LV_ROW_CTR, L"11.5");
  EXPECT_DOUBLE_EQ(Sim.FI_Sim_Erg[kSet][0], 11.5);
  TestType(dlg, IDC_LV_SEL, L"1");
  EXPECT_EQ(Lsf.Ln_Sel[kSet], 1);
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_ITN), L"2.00000000e+00");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], (WPARAM)L'j');
  EXPECT_EQ(Sim.Act_ChnNo, kSet);
  EXPECT_TRUE(Sim.FI_QN_Sel_Stat[kSet]);
  // A selection outside the lines selects line 0.
  TestType(dlg, IDC_LV_SEL, L"2");
  EXPECT_EQ(Lsf.Ln_Sel[kSet], 0);
  TestType(dlg, IDC_LV_SEL, L"-1");
  EXPECT_EQ(Lsf.Ln_Sel[kSet], 0);
}

// Every click that reads the dialog (a flag box, ALL, SEL, RUN) takes every
// shown number back into its member. A field left alone gives back exactly
// the value it was shown with, though it shows it rounded; a typed field
// gives what was typed.
TEST_F(VoigtDialogTest, FieldsLeftAloneKeepTheirValuesOnEveryClickThatReadsTheDialog) {
  HWND dlg = Open({{4141.663458, 1.0f, 0.5f, 0.25f}, {4150.0, 2.0f, 0.5f, 0.25f}});
  ASSERT_NE(dlg, nullptr);
  Sim.FI_LS_IdvWidth_Stat[kSet] = 0;  // the widths common to the lines
  struct Member {
    const char *what;
    int row;  // -1: not a value row
    double *d;
    float *f;
    double value;
    const wchar_t *shown;
  } members[] = {
      {"line centre, not varied", LV_ROW_CTR, &Sim.FI_Sim_Erg[kSet][0], nullptr, 4141.663458, L"4.14166346e+03"},
      {"sine amplitude", LV_ROW_AMP, &Sim.Dsp_SineAmp[kSet][0], nullptr, 1.234567e-7, L"0.000000"},
      {"%A", LV_ROW_PCA, &Sim.FI_TDM_Pc[kSet][0], nullptr, 100.0 / 3.0, L"33.333333"},
      {"SCL", LV_ROW_SCL, &Sim.Dsp_Scalar[kSet], nullptr, 1.0 / 3.0, L"3.33333333e-01"},
      {"OFS", LV_ROW_OFS, &Sim.Dsp_OffSet[kSet], nullptr, -2.718281828459045e-3, L"-2.71828183e-03"},
      {"SLP", LV_ROW_SLP, &Sim.Dsp_Slope[kSet], nullptr, 1.2345678901234e-9, L"1.23456789e-09"},
      {"common Gaussian width", LV_ROW_GAU, &Sim.LS_Gau_FWHM[kSet], nullptr, 0.0123456789012345, L"1.23456789e-02"},
      {"common Lorentzian width", LV_ROW_LOR, &Sim.LS_Lor_FWHM[kSet], nullptr, 1.0 / 7.0, L"1.42857143e-01"},
      {"rotational temperature", LV_ROW_T1, &Sim.FI_RTemp[kSet][0], nullptr, 10.0 / 7.0, L"1.42857143e+00"},
      {"deviation scale (a float)", -1, nullptr, &Lsf.NumDev_HScl[kSet], (double)2.345678f, L"2.3"},
  };
  for (const Member &m : members) {
    if (m.d) *m.d = m.value;
    else *m.f = (float)m.value;
  }
  FitRefresh(dlg);
  for (const Member &m : members)
    EXPECT_EQ(Text(dlg, m.row >= 0 ? IDC_LV_VALUE + m.row : IDC_LV_DEVSCL), m.shown) << m.what;
  auto expect_kept = [&](const std::string &when) {
    for (const Member &m : members) EXPECT_EQ(m.d ? *m.d : (double)*m.f, m.value) << when << ": " << m.what;
  };
  struct Click {
    const char *what;
    std::function<void()> act;
  } clicks[] = {
      {"a flag box", [&] { TestClick(dlg, IDC_LV_STAT + LV_ROW_T1); }},
      {"ALL", [&] { TestClick(dlg, IDC_LV_ALL); }},
      {"SEL", [&] { TestType(dlg, IDC_LV_SEL, L"0"); }},
      {"the flag box again", [&] { TestClick(dlg, IDC_LV_STAT + LV_ROW_T1); }},
      {"RUN",
       [&] {
         TestClick(dlg, IDC_FIT_RUN);
         ASSERT_TRUE(TestPumpUntil([] { return FitRunKind() == 0; }, 60000));
       }},
  };
  for (const Click &c : clicks) {
    c.act();
    expect_kept(c.what);
  }
  // Typed fields take what was typed; the others keep their values.
  TestType(dlg, IDC_LV_VALUE + LV_ROW_SCL, L"0.5");
  EXPECT_EQ(Sim.Dsp_Scalar[kSet], 0.5);
  TestType(dlg, IDC_LV_DEVSCL, L"1.7");
  EXPECT_EQ(Lsf.NumDev_HScl[kSet], 1.7f);
  members[3].value = 0.5;
  members[9].value = (double)1.7f;
  expect_kept("typed");
  // The centre shown shifted: left alone it keeps the line's value (here one
  // whose shifted value crosses 4096, so that subtracting the shift again
  // would not give it back), typed it takes the typed value less the shift.
  members[0].value = Sim.FI_Sim_Erg[kSet][0] = 4095.987654321;
  Lsf.CtrFrq_Stat[kSet] = 1;
  Lsf.CtrFrq_Shift[kSet] = 0.1f;
  ASSERT_NE((members[0].value + (double)0.1f) - (double)0.1f, members[0].value);
  FitRefresh(dlg);
  TestClick(dlg, IDC_LV_STAT + LV_ROW_T1);
  expect_kept("shifted");
  TestType(dlg, IDC_LV_VALUE + LV_ROW_CTR, L"4142");
  EXPECT_EQ(Sim.FI_Sim_Erg[kSet][0], 4142.0 - (double)0.1f);
}

TEST_F(VoigtDialogTest, AllCopiesAFlagToEveryLine) {
  HWND dlg = Open({{10.0, 1.0f, 0.5f, 0.25f}, {20.0, 2.0f, 0.5f, 0.25f}, {30.0, 2.0f, 0.5f, 0.25f}});
  TestClick(dlg, IDC_LV_ALL);
  EXPECT_TRUE(Lsf.SetAll_Stat[kSet]);
  TestClick(dlg, IDC_LV_STAT + LV_ROW_CTR);
  for (int l = 0; l < 3; l++) EXPECT_EQ(Sim.FI_LS_VarStat[kSet][5 * l + 1], 1) << l;
  EXPECT_EQ(Sim.FI_LS_VarStat[kSet][5 * 2 + 0], 0);
}

TEST_F(VoigtDialogTest, UnityScalarsOnAndOff) {
  HWND dlg = Open({{10.0, 4.0f, 0.5f, 0.25f}, {20.0, 0.0f, 0.5f, 0.25f}});
  TestClick(dlg, IDC_LV_NRM);
  EXPECT_TRUE(Lsf.ItnUnity_Stat[kSet]);
  EXPECT_TRUE(boxes_.Boxes().empty() || boxes_.Boxes().back().text.find(L"KEEP") == std::wstring::npos);
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_ITN), L"1.00000000e+00");
  // A fitted intensity of 2 shows as the scalar 0.5 and is read back scaled.
  Sim.FI_Sim_Itn[kSet][0] = 2.0f;
  FitRefresh(dlg);
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_ITN), L"5.00000000e-01");
  TestType(dlg, IDC_LV_VALUE + LV_ROW_ITN, L"0.75");
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[kSet][0], 3.0f);
  // A line whose saved intensity is 0 is shown unscaled.
  TestType(dlg, IDC_LV_SEL, L"1");
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_ITN), L"0.00000000e+00");
  // Off: restore the originals (YES).
  boxes_.Clear();
  TestClick(dlg, IDC_LV_NRM);
  EXPECT_FALSE(Lsf.ItnUnity_Stat[kSet]);
  ASSERT_FALSE(boxes_.Boxes().empty());
  EXPECT_EQ(boxes_.Boxes().back().text, L"RESTORE ORIGINAL INTENSITIES [YES] | SHOW (FIT) INTENSITIES [NO]?");
  EXPECT_EQ(boxes_.Boxes().back().type & MB_BUTTONMASK, (UINT)MB_YESNOCANCEL);
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[kSet][0], 4.0f);
}

// A HITRAN set keeps each line's exact 296 K strength beside its float. The
// dialog shows the exact strength, takes a typed one (0 over a weak line
// whose float is already 0 included), and leaves the others exact when
// another field or box is taken or the unity scalars are restored.
TEST_F(VoigtDialogTest, HitranStrengthsAreTypedWholeAndKeptWhole) {
  const double weak = 1e-50, strong = 3.000000000123e-21;
  HWND dlg = Open({{10.0, 0.0f, 0.5f, 0.25f}, {20.0, (float)strong, 0.5f, 0.25f}});
  ASSERT_EQ(DAlloc1Dim(&Sim.HT_Itn296[kSet], 2), 1);
  Sim.HT_Itn296[kSet][0] = weak;
  Sim.HT_Itn296[kSet][1] = strong;
  FitRefresh(dlg);
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_ITN), L"1.00000000e-50");
  // Another field of the weak line taken: its strength stays whole.
  TestType(dlg, IDC_LV_VALUE + LV_ROW_CTR, L"10.5");
  TestClick(dlg, IDC_LV_STAT + LV_ROW_CTR);
  EXPECT_EQ(HtLineStrength(kSet, 0), weak);
  // 0 typed over it is drawn and saved as 0.
  TestType(dlg, IDC_LV_VALUE + LV_ROW_ITN, L"0");
  EXPECT_EQ(Sim.HT_Itn296[kSet][0], 0.0);
  EXPECT_EQ(HtLineStrength(kSet, 0), 0.0);
  // The strong line: a box clicked keeps its exact strength, which its shown
  // digits round; the unity scalars on and off (restore) keep it too.
  TestType(dlg, IDC_LV_SEL, L"1");
  TestClick(dlg, IDC_LV_STAT + LV_ROW_GAU);
  EXPECT_EQ(HtLineStrength(kSet, 1), strong);
  TestClick(dlg, IDC_LV_NRM);
  ASSERT_TRUE(Lsf.ItnUnity_Stat[kSet]);
  TestClick(dlg, IDC_LV_NRM);
  ASSERT_FALSE(Lsf.ItnUnity_Stat[kSet]);
  EXPECT_EQ(HtLineStrength(kSet, 1), strong);
  EXPECT_EQ(HtLineStrength(kSet, 0), 0.0);
  DFree1Dim(&Sim.HT_Itn296[kSet]);
}

// The unity scalars of a HITRAN set whose weak lines lie below the float's
// range (a high-temperature list): "RESTORE ORIGINAL INTENSITIES" gives back
// what the set held before the fit, exact strengths included, to every line
// the fit changed, and leaves the others alone; a save and reload keeps the
// restored strengths. The fit's final update writes a fitted intensity with
// SimSetLineItn, as the fit lines below do.
TEST_F(VoigtDialogTest, RestoreGivesBackTheExactStrengthsOfTheLinesTheFitChanged) {
  struct Row {
    const char *what;
    const char *par_strength;  // as the list gives it (HITRAN's E10.3)
    double held;               // the set's strength before the fit
    double fitted;             // what the fit wrote (0: the fit left the line)
  } rows[] = {
      {"fitted x2, float 0", "1.000E-50", 1.0e-50, 2.0e-50},
      {"fitted to 1e-40, float a subnormal 1.5x too strong", "9.500E-46", 9.5e-46, 1.0e-40},
      {"float 0, S296 4.0e-46, fitted above the float's least", "4.000E-46", 4.0e-46, 2.0e-44},
      {"not touched by the fit, more digits than the list", "3.000E-21", 3.000000000123e-21, 0.0},
  };
  const int n = 4;
  std::string par;
  for (int i = 0; i < n; i++) {
    char head[32];
    std::snprintf(head, sizeof head, " 11%12.6f %s", 1001.0 + i, rows[i].par_strength);
    par += std::string(head) +
           " 1.000E-03.06930.351  500.00000.740.000000                                3  2  1        2  1  2      "
           "345332 1 1 1 1 1 1     7.0    5.0\n";
  }
  std::FILE *f = std::fopen("hitemp.par", "w");
  ASSERT_NE(f, nullptr);
  std::fputs(par.c_str(), f);
  std::fclose(f);
  boxes_.Answer(IDNO);  // no isotopologue screening
  ASSERT_TRUE(SimFIAscii2Binary(kSet, L"hitemp.par", L"HITRAN"));
  ASSERT_EQ(Sim.FI_Lines[kSet], n);
  ASSERT_TRUE(Sim.HT_Global_Stat[kSet] && Sim.HT_Itn296[kSet] != nullptr);
  SimSetLineItn(kSet, 3, rows[3].held);
  for (int i = 0; i < n; i++) ASSERT_EQ(HtLineStrength(kSet, i), rows[i].held) << rows[i].what;
  EXPECT_EQ(Sim.FI_Sim_Itn[kSet][0], 0.0f);
  EXPECT_GT((double)Sim.FI_Sim_Itn[kSet][1], 1.4 * 9.5e-46) << "the float of a subnormal strength";
  EXPECT_EQ(Sim.FI_Sim_Itn[kSet][2], 0.0f);
  Sim.Dsp_Assoc_Chn[kSet] = kChn;
  Sim.Dsp_Stat[kSet] = 1;
  ASSERT_TRUE(VoigtNLLsfAlloc(1, 0, kSet));
  Lsf.VoigtDialog_Stat[kSet] = LsfVoigtDialog(kSet, TRUE, Win.Parent_Hwnd);
  TestPump();
  HWND dlg = Lsf.VoigtDialog_Hwnd[kSet];
  ASSERT_NE(dlg, nullptr);

  boxes_.Answer(IDYES);
  TestClick(dlg, IDC_LV_NRM);
  ASSERT_TRUE(Lsf.ItnUnity_Stat[kSet]);
  EXPECT_EQ(Text(dlg, IDC_LV_VALUE + LV_ROW_ITN), L"1.00000000e+00") << "the weak line's scalar is 1";
  // A line added after the intensities were saved has none saved.
  ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, kSet, &Sim, FALSE));
  Sim.FI_Sim_Erg[kSet][n] = 1010.0;
  SimSetLineItn(kSet, n, 7.0e-30);
  for (int i = 0; i < n; i++)
    if (rows[i].fitted != 0.0) SimSetLineItn(kSet, i, rows[i].fitted);
  TestClick(dlg, IDC_LV_NRM);
  ASSERT_FALSE(Lsf.ItnUnity_Stat[kSet]);
  ASSERT_EQ(boxes_.Boxes().back().text, L"RESTORE ORIGINAL INTENSITIES [YES] | SHOW (FIT) INTENSITIES [NO]?");

  auto expect_held = [&](const char *when) {
    for (int i = 0; i < n; i++) {
      SCOPED_TRACE(std::string(when) + ": " + rows[i].what);
      EXPECT_EQ(Sim.HT_Itn296[kSet][i], rows[i].held);
      EXPECT_EQ(HtLineStrength(kSet, i), rows[i].held);
      EXPECT_EQ(Sim.FI_Sim_Itn[kSet][i], (float)rows[i].held);
    }
    EXPECT_EQ(HtLineStrength(kSet, n), 7.0e-30) << when << ": the line added since keeps its own";
  };
  expect_held("restored");
  // The restored strengths are what the set saves and reloads.
  TestSimReadLock();
  ASSERT_TRUE(SimFIWriteVXS(kSet, &Sim));
  SimFIFreeVXS(kSet, &Sim, FALSE);
  ASSERT_TRUE(SimFIReadVXS(kSet, &Sim, FALSE, TRUE));
  ASSERT_EQ(Sim.FI_Lines[kSet], n + 1);
  expect_held("saved and reloaded");
}

TEST_F(VoigtDialogTest, SequenceModeOpensAndClosesTheFrequencyWindow) {
  FitWriteChannel(std::vector<float>(500, 1.0f), 0.0, 1.0);
  HWND dlg = Open({{10.0, 1.0f, 0.5f, 0.25f}});
  TestClick(dlg, IDC_FIT_SEQFIT);
  EXPECT_TRUE(AnyBox(L"VOIGT NLLSF\n\nDEFINE FIT INTERVAL USING MARKS FIRST\n\nABORTING"));
  EXPECT_FALSE(Lsf.VoigtSeqFit_Stat);
  Win.Mark_LAry[0][0] = 40;
  Win.Mark_LAry[0][1] = 900;  // beyond the file: the whole file
  TestClick(dlg, IDC_FIT_SEQFIT);
  EXPECT_TRUE(Lsf.VoigtSeqFit_Stat);
  EXPECT_EQ(ChildCalls().back(), L"open 1,1");
  EXPECT_EQ(Win.Child_Mark_LAry[kChn][1][0], 0);
  EXPECT_EQ(Win.Child_Mark_LAry[kChn][1][1], 500);
  EXPECT_EQ(Cnl.C_Child_Data_Type[kChn][1], 5);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FIT_SEQFIT), (UINT)BST_UNCHECKED);  // follows at the next refresh
  FitRefresh(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FIT_SEQFIT), (UINT)BST_CHECKED);
  Win.Child_Mark_LAry[kChn][1][0] = 5;
  Win.Child_Mark_LAry[kChn][1][1] = 50;
  TestClick(dlg, IDC_FIT_SEQFIT);
  EXPECT_FALSE(Lsf.VoigtSeqFit_Stat);
  EXPECT_EQ(ChildCalls().back(), L"close 1,1");
  EXPECT_EQ(Win.Mark_LAry[0][0], 5);
  EXPECT_EQ(Win.Mark_LAry[0][1], 50);
}

TEST_F(VoigtDialogTest, CloseBoxEndsTheSequenceModeAndHidesBothDialogs) {
  HWND dlg = Open({{10.0, 1.0f, 0.5f, 0.25f}});
  TestClick(dlg, IDC_LV_ADDPRMS);
  ASSERT_TRUE(Lsf.Voigt2Dialog_Stat[kSet]);
  HWND plus = Lsf.Voigt2Dialog_Hwnd[kSet];
  EXPECT_TRUE(IsWindowVisible(plus));
  Lsf.VoigtSeqFit_Stat = 1;
  SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(Lsf.VoigtSeqFit_Stat);
  EXPECT_EQ(ChildCalls().back(), L"close 1,1");
  EXPECT_FALSE(Lsf.VoigtDialog_Stat[kSet]);
  EXPECT_FALSE(Lsf.Voigt2Dialog_Stat[kSet]);
  EXPECT_FALSE(IsWindowVisible(dlg));
  EXPECT_FALSE(IsWindowVisible(plus));
}

// RUN starts the worker; while it runs only the run control is taken, and
// the first ABORT lets the running cycle finish with its results.
TEST_F(VoigtDialogTest, FirstAbortFinishesTheCycleWithResults) {
  LongFit(20);
  HWND dlg = Lsf.VoigtDialog_Hwnd[kSet];
  TestClick(dlg, IDC_FIT_RUN);
  ASSERT_TRUE(TestPumpUntil([] { return Lsf.Cur_Cyc[0] >= 1 || FitRunKind() == 0; }, 60000));
  ASSERT_TRUE(FitRunStat(kSet));
  EXPECT_TRUE(Sim.FI_VXSMod_Stat[kSet]);
  boxes_.Clear();
  TestClick(dlg, IDC_LV_STAT + LV_ROW_ITN);
  EXPECT_TRUE(AnyBox(L"STAT NOT MODIFIED\n\nSTOP NLLSF FIRST"));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_LV_STAT + LV_ROW_ITN), (UINT)BST_CHECKED);
  TestType(dlg, IDC_LV_SIGMA, L"0.5");
  EXPECT_TRUE(AnyBox(L"PARAMETERS NOT MODIFIED\n\nSTOP NLLSF FIRST"));
  EXPECT_EQ(Lsf.Sig_All[kSet], 1.0);
  boxes_.Clear();
  TestType(dlg, IDC_LV_DEVSCL, L"0.5");
  EXPECT_TRUE(AnyBox(L"PARAMETERS NOT MODIFIED"));
  EXPECT_FLOAT_EQ(Lsf.NumDev_HScl[kSet], 1.0f);
  TestType(dlg, IDC_FIT_CYC, L"99999");
  EXPECT_EQ(Lsf.Tot_Cycs, 99999);
  boxes_.Clear();
  TestClick(dlg, IDC_FIT_RUN);
  EXPECT_TRUE(AnyBox(L"NLLSF CALC RUNNING\n\nUSE ABORT TO STOP"));
  TestClick(dlg, IDC_FIT_ABORT);
  EXPECT_TRUE(AnyStatus(L"3|USE ABORT AGAIN TO HALT IMMEDIATELY"));
  ASSERT_TRUE(TestPumpUntil([] { return FitRunKind() == 0; }, 120000));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  EXPECT_GT(Sim.FI_LS_StdDev[kSet][1], 0.0f);  // the final update wrote deviations
  EXPECT_EQ(Lsf.Tot_Cycs, 100000);             // the cycle limit of the run is back
  EXPECT_FALSE(AnyBox(L"NLLSF ABORTED"));
}

// The worker is held at its first progress report, in the middle of cycle 0,
// while both ABORTs are clicked.
TEST_F(VoigtDialogTest, SecondAbortStopsAtOnce) {
  LongFit(20);
  HWND dlg = Lsf.VoigtDialog_Hwnd[kSet];
  FitStatusGateArm(L"2|NLLSF RUNNING - CYCLE=[0]");
  TestClick(dlg, IDC_FIT_RUN);
  ASSERT_TRUE(TestPumpUntil([] { return FitStatusGateHeld() || FitRunKind() == 0; }, 60000));
  ASSERT_TRUE(FitRunStat(kSet));
  TestClick(dlg, IDC_FIT_ABORT);
  EXPECT_TRUE(AnyStatus(L"3|USE ABORT AGAIN TO HALT IMMEDIATELY"));
  TestClick(dlg, IDC_FIT_ABORT);
  EXPECT_TRUE(AnyStatus(L"3|NLLSF STOPPED"));
  EXPECT_FALSE(Lsf.Run_Stat[kSet]);
  FitStatusGateOpen();
  ASSERT_TRUE(TestPumpUntil([] { return FitRunKind() == 0; }, 60000));
  EXPECT_TRUE(AnyBox(L"NLLSF ABORTED ON CYCLE"));
  EXPECT_EQ(Sim.FI_LS_StdDev[kSet][1], 0.0f);  // nothing written back
  boxes_.Clear();
  TestClick(dlg, IDC_FIT_ABORT);
  EXPECT_TRUE(AnyBox(L"NLLSF CALC NOT RUNNING"));
}

}  // namespace
