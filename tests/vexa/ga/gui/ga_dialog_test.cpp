// Dialog 20001 driven by the messages of clicks and typing: its first view,
// NPROC, a missing optimizer, a new base name, the score and population
// display in child plot window [0][0] (with its picture), the point limits,
// the simulation-update questions, the means and copies, UPDATE GA PRMS and
// the menu command that opens it.
#include <cmath>

#include "tests/vexa/ga/gui/ga_gui_fixture.h"
#include "vexa/ga/ga_file.h"
#include "vexa/records/mti.h"

namespace {

using ga_test::Asked;
using ga_test::Has;
using ga_test::PopBinary;
using ga_test::WriteText;

INT_PTR RunOptions(std::function<void(HWND)> drive) {
  return TestRunModal(MAKEINTRESOURCE(20001), Win.Parent_Hwnd, GaDialogProc, 0, std::move(drive));
}

// P = 300 individuals of genes A", T1 and GAUS: A" spread over the first
// fifth of its range [2900, 3400], the others on a line.
std::vector<double> Population(int P) {
  std::vector<double> v;
  for (int k = 0; k < P; k++) v.push_back(2910.0 + 80.0 * k / (P - 1));
  v.push_back(2900.0);
  v.push_back(3400.0);
  for (int k = 0; k < P; k++) v.push_back(1.0 + k);
  v.push_back(0.0);
  v.push_back(400.0);
  for (int k = 0; k < P; k++) v.push_back(0.001 * k);
  v.push_back(0.0);
  v.push_back(1.0);
  return v;
}

void WritePopulation(const char *name) {
  WriteText(name, PopBinary("v3.0", 300, 3, {"A\"", "T1", "GAUS", "EOL"}, Population(300)));
}

// A stand-in procedure behind command 116: it records the dialog it was
// given and closes it at once.
HWND opened = nullptr;
INT_PTR ClosingGaDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR r = GaDialogProc(dlg, message, wParam, lParam);
  if (message == WM_INITDIALOG && opened == nullptr) {
    opened = dlg;
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  return r;
}

}  // namespace

class GaDialogTest : public GaGuiTest {};

TEST_F(GaDialogTest, FirstViewAndWorkerCount) {
  Mti.Proc_Use = 5;
  INT_PTR r = RunOptions([&](HWND dlg) {
    EXPECT_EQ(Ga[0].Dialog_Hwnd, dlg);
    EXPECT_EQ(Text(dlg, 20010), L"Mutra.gai");
    EXPECT_EQ(Text(dlg, 20012), L"Mutra");
    EXPECT_EQ(Text(dlg, 20013), L"Mutra_ExptData.dat");
    EXPECT_EQ(Text(dlg, 20014), L"Mutra_Score.gao");
    EXPECT_EQ(Text(dlg, 20015), L"Mutra_Pop.gap");
    EXPECT_EQ(Text(dlg, 20016), L"500");
    EXPECT_EQ(Text(dlg, 20019), L"1.000000");
    EXPECT_EQ(Text(dlg, 20020), L"0.025000");
    EXPECT_EQ(Text(dlg, 20028), L"0");
    EXPECT_EQ(Text(dlg, 350), L"5");
    EXPECT_EQ(SendDlgItemMessage(dlg, 20027, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessage(dlg, 20036, LB_GETCOUNT, 0, 0), 9);
    EXPECT_EQ(SendDlgItemMessage(dlg, 20022, LB_GETCOUNT, 0, 0), 4);
    SavePng(dlg, "dialog_20001");
    TestType(dlg, 350, L"45");
    EXPECT_EQ(Mti.Proc_Use, 30);
    EXPECT_EQ(Text(dlg, 350), L"30");
    TestType(dlg, 350, L"0");
    EXPECT_EQ(Mti.Proc_Use, 0);
    // Edits that are not read keep their members whole: 0.025 stays a float 0.025.
    TestType(dlg, 20016, L"750");
    EXPECT_EQ(Ga[0].Num_Gen, 750);
    EXPECT_FLOAT_EQ(Ga[0].Mut_Prob, 0.025f);
    TestSelect(dlg, 20022, 1);
    EXPECT_EQ(Ga[0].Score_Func_Sel, 1);
    EXPECT_STREQ(Ga[0].Score_Func_TStr, L"RMS");
    TestClick(dlg, IDOK);
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(Ga[0].Dialog_Hwnd, nullptr);
}

// A missing optimizer: the warning, and neither the data file nor
// "Mutra.gai" is written; a present one (named with ".exe", as the back-end
// path file names programs) is started with its arguments.
TEST_F(GaDialogTest, RunStartsTheOptimizer) {
  RunOptions([&](HWND dlg) {
    TestType(dlg, 20009, L"/nonexistent/mutra");
    TestClick(dlg, 20008);
    EXPECT_TRUE(Has(Asked(), L"PROGRAM [/nonexistent/mutra] NOT FOUND\n\nCHECK PATH"));
    EXPECT_FALSE(std::filesystem::exists("Mutra.gai"));
    EXPECT_FALSE(std::filesystem::exists("Mutra_ExptData.dat"));
    ga_test::ClearAsked();
    TestType(dlg, 20009, std::filesystem::path(MUTRA_STANDIN).wstring() + L".exe");
    TestType(dlg, 350, L"7");
    Ga[0].Num_Gen = 0;  // the triplet fit: no data file
    TestClick(dlg, 20008);
    EXPECT_TRUE(Has(Asked(), L"RUNNING TRIPLET LINE FIT PROGRAM"));
    EXPECT_TRUE(TestPumpUntil([] { return std::filesystem::exists("mutra_done"); }, 20000));
    TestClick(dlg, IDCANCEL);
  });
  EXPECT_TRUE(std::filesystem::exists("Mutra.gai"));
  EXPECT_EQ(ga_test::ReadText("mutra_args.txt").substr(0, 22), "Mutra.gai\nMutra.out\n7\n");
  EXPECT_EQ(std::wstring(Ga[0].Exe_Path), std::filesystem::path(MUTRA_STANDIN).wstring() + L".exe");
}

// A new base name names the score and population files after it and reads
// that population; the GENE list shows its genes.
TEST_F(GaDialogTest, BaseNameReadsItsPopulation) {
  WritePopulation("Pop7.gap");
  RunOptions([&](HWND dlg) {
    TestType(dlg, 20012, L"Pop7");
    EXPECT_STREQ(Ga[0].BaseOut_TFlnm, L"Pop7");
    EXPECT_EQ(Text(dlg, 20014), L"Pop7.gao");
    EXPECT_EQ(Text(dlg, 20015), L"Pop7.gap");
    EXPECT_EQ(Ga[0].Gene_Tot, 3);
    EXPECT_NE(Ga[0].Pop_DPt, nullptr);
    EXPECT_EQ(SendDlgItemMessage(dlg, 20027, LB_GETCOUNT, 0, 0), 3);
    // GET AVE PRMS: the means of the individuals.
    TestClick(dlg, 20033);
    EXPECT_NEAR(Ga[0].RC_Prm[0][0], 2950.0, 1e-9);
    EXPECT_NEAR(Ga[0].RTemp[0], 150.5, 1e-9);
    EXPECT_NEAR(Ga[0].LS_Gau_FWHM, 0.1495, 1e-12);
    EXPECT_EQ(Ga[0].GetAve_Stat, 0);
    TestClick(dlg, IDCANCEL);
  });
}

// SHOW SCORE and SHOW POP are exclusive; the population is drawn in child
// plot window [0][0] as a distribution over the gene's range; clearing both
// closes the window; failures say so in the status bar.
TEST_F(GaDialogTest, ScoreAndPopulationDisplay) {
  WritePopulation("Show.gap");
  WriteText("Show.gao", "0 9.0 5.0 1.0\n1 8.0 4.5 1.5\n2 6.0 4.0 2.0\n");
  RunOptions([&](HWND dlg) {
    TestType(dlg, 20012, L"Show");
    TestClick(dlg, 20025);
    EXPECT_EQ(Ga[0].Dsp_Pop_Stat, 1);
    EXPECT_EQ(Ga[0].Dsp_Score_Stat, 0);
    EXPECT_EQ(MainStatus(2), L"GA - POP FILE=[Show.gap] READ");
    ASSERT_TRUE(Win.Child_Stat[0][0]);
    HWND child = Win.Child_Hwnd[0][0];
    Paint(0, 0);
    SavePng(child, "ga_population");
    // Mean 2950 and the deviation of 300 evenly spaced values over 80.
    double rms = 80.0 / 299.0 * std::sqrt(300.0 * 301.0 / 12.0);
    EXPECT_EQ(Status(0, 0, 2), Format(L"GENE=%ls AVE=%.5le RMS=%.5le", Ga[0].Gene_TList[0], 2950.0, rms));
    // The individuals fill the first fifth of the range: the distribution
    // stands there and lies on the bottom line beyond (the cursor cross in
    // the middle left out).
    const LONG B = Win.Child_X_Data_Sz[0][0];
    const int bottom = Win.Child_Y_Data_Sz[0][0];
    const COLORREF bg = Pixel(0, 0, B - 10, 10);
    auto top = [&](int x) {
      for (int y = 2; y < bottom - 1; y++)
        if (Pixel(0, 0, x, y) != bg) return y;
      return bottom;
    };
    int tallest = bottom;
    for (int x = 2; x < B / 5; x++) tallest = std::min(tallest, top(x));
    EXPECT_LT(tallest, bottom / 2);
    for (int x = B * 3 / 5; x < B - 4; x += 7) EXPECT_EQ(top(x), bottom) << x;
    // Read again while shown: the window's status bar names the file.
    TestType(dlg, 20012, L"Show");
    EXPECT_EQ(Status(0, 0, 3), L"GA POPULATION (BIN) FILE [Show.gap] READ");
    // SHOW SCORE clears SHOW POP.
    TestClick(dlg, 20024);
    EXPECT_EQ(Ga[0].Dsp_Score_Stat, 1);
    EXPECT_EQ(Ga[0].Dsp_Pop_Stat, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20025), (UINT)BST_UNCHECKED);
    EXPECT_EQ(MainStatus(2), L"GA - SCORE FILE=[Show.gao] READ");
    EXPECT_EQ(Status(0, 0, 1), L"CURRENT GENERATION=3");
    // Clearing it closes the window.
    TestClick(dlg, 20024);
    EXPECT_FALSE(Win.Child_Stat[0][0]);
    EXPECT_FALSE(IsWindow(child));
    // A missing score file; a population that cannot be read.
    std::filesystem::remove("Show.gao");
    TestClick(dlg, 20024);
    EXPECT_EQ(Ga[0].Dsp_Score_Stat, 0);
    EXPECT_EQ(MainStatus(2), L"GA - FAILED TO ACCESS SCORE FILE=[Show.gao]");
    WriteText("Show.gap", "broken");
    TestClick(dlg, 20025);
    EXPECT_EQ(Ga[0].Dsp_Pop_Stat, 0);
    EXPECT_EQ(MainStatus(2), L"GA - FAILED TO ACCESS POP FILE=[Show.gap]");
    EXPECT_FALSE(Win.Child_Stat[0][0]);
    TestClick(dlg, IDCANCEL);
  });
}

// The GENE list shows a chosen gene of the population.
TEST_F(GaDialogTest, GeneSelection) {
  WritePopulation("Genes.gap");
  RunOptions([&](HWND dlg) {
    TestType(dlg, 20012, L"Genes");
    TestSelect(dlg, 20027, 1);
    EXPECT_EQ(Ga[0].Gene_Sel, 1);
    EXPECT_EQ(Ga[0].Dsp_Pop_Stat, 1);
    ASSERT_TRUE(Win.Child_Stat[0][0]);
    Paint(0, 0);
    EXPECT_EQ(Status(0, 0, 2).substr(0, 14), L"GENE=T1       ");
    TestClick(dlg, IDCANCEL);
  });
}

// The point limits are editable only while STAT is set.
TEST_F(GaDialogTest, PointLimitsFollowStat) {
  Cnv.Limit_Stat[0] = 0;
  Win.Mark_LAry[0][0] = 11;
  RunOptions([&](HWND dlg) {
    TestType(dlg, 3502, L"123");
    EXPECT_EQ(Win.Mark_LAry[0][0], 11);
    EXPECT_EQ(Text(dlg, 3502), L"11");
    TestClick(dlg, 2341);
    EXPECT_EQ(Cnv.Limit_Stat[0], 1);
    TestType(dlg, 3502, L"123");
    EXPECT_EQ(Win.Mark_LAry[0][0], 123);
    TestClick(dlg, IDCANCEL);
  });
}

// The questions of SIM UPD by the state of the chosen set's file; NO starts
// nothing.
TEST_F(GaDialogTest, SimulationUpdateQuestions) {
  struct Case {
    const char *name;
    int set;
    bool file, modified;
    short channel;
    std::wstring question;
  } cases[] = {
      {"create", 1, false, false, 0, L"[B] SIM [UpdB]\n\nCREATE SIM [YES] | ABORT [NO]?"},
      {"exists", 2, true, false, 0, L"[C] SIM [UpdC]\n\nSIM EXISTS\n\nOVERWRITE SIM [YES] | ABORT [NO]?"},
      {"modified", 2, true, true, 0,
       L"[C] SIM [UpdC]\n\nSIM EXISTS & HAS MODIFIED JKK ASN\n\nOVERWRITE SIM [YES] | ABORT [NO]?"},
      {"no_channel", 1, false, false, 9,
       L"[B] SIM [UpdB]\n\nCREATE SIM [YES] | ABORT [NO]?\n\nASSOCIATED EXPT CHN [CHN] IN SIM CTL DIALOG SHOULD BE "
       L"DEFINED"},
  };
  for (const Case &c : cases) {
    wcscpy(Sim.Dsp_TFlnm[c.set], c.set == 1 ? L"UpdB" : L"UpdC");
    if (c.file) WriteText(c.set == 1 ? "UpdB.VXS" : "UpdC.VXS", "x");
    Sim.FI_AsnMod_Stat[c.set] = c.modified;
    Sim.Dsp_Assoc_Chn[c.set] = c.channel;
    ga_test::ClearAsked();
    ga_test::SetRules({{L"SIM [Upd", IDNO}});
    RunOptions([&](HWND dlg) {
      TestSelect(dlg, 20036, c.set);
      TestClick(dlg, IDCANCEL);
    });
    auto t = Asked();
    ASSERT_EQ(t.size(), 1u) << c.name;
    EXPECT_EQ(t[0], c.question) << c.name;
    EXPECT_STREQ(Ga[0].Chn_Lbl_TStr, Sim.Chn_Lbl_TList[c.set]) << c.name;
    EXPECT_FALSE(GaRunProcessRunning()) << c.name;
    EXPECT_FALSE(std::filesystem::exists("QOR.in")) << c.name;
  }
}

// COPY QOR-->GA and back; UPDATE GA PRMS reads "Mutra.gai" when there is
// one, else the chain from the current input name.
TEST_F(GaDialogTest, CopiesAndUpdate) {
  Qor.Fit_State = 2;
  Qor.RC_Prm_A[0][0] = 4321.0;
  Qor.RC_Prm_A[1][0] = 4300.0;
  GADEF cur = Ga[0];
  cur.RC_Prm[0][2] = 777.0;
  ASSERT_TRUE(GaWriteInputPrm(&cur, L"Cur.gai"));
  wcscpy(Ga[0].Input_TFlnm, L"Cur.gai");
  RunOptions([&](HWND dlg) {
    TestClick(dlg, 20031);
    EXPECT_DOUBLE_EQ(Ga[0].RC_Prm[0][0], 4321.0);
    EXPECT_DOUBLE_EQ(Ga[0].RC_Prm[1][0], -21.0);
    Ga[0].RC_Prm[1][0] = -50.0;
    TestClick(dlg, 20030);
    EXPECT_DOUBLE_EQ(Qor.RC_Prm_A[1][0], 4271.0);
    TestClick(dlg, 20032);
    EXPECT_STREQ(Ga[0].Input_TFlnm, L"Cur.gai");
    EXPECT_DOUBLE_EQ(Ga[0].RC_Prm[0][2], 777.0);
    EXPECT_EQ(MainStatus(3), L"GA SETS READ=[1] : [Cur.gai]");
    cur.RC_Prm[0][2] = 888.0;
    ASSERT_TRUE(GaWriteInputPrm(&cur, L"Mutra.gai"));
    TestClick(dlg, 20032);
    EXPECT_STREQ(Ga[0].Input_TFlnm, L"Mutra.gai");
    EXPECT_EQ(Text(dlg, 20010), L"Mutra.gai");
    EXPECT_DOUBLE_EQ(Ga[0].RC_Prm[0][2], 888.0);
    TestClick(dlg, IDCANCEL);
  });
}

// The menu's "&Genetic Algorithms" (116) opens dialog 20001.
TEST_F(GaDialogTest, MenuCommandOpensTheDialog) {
  opened = nullptr;
  ShellLink.GaDialogProc = ClosingGaDialogProc;
  TestMenuCommand(Win.Parent_Hwnd, 116);
  TestPump();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(StatusText(3).find(L"NOT AVAILABLE"), std::wstring::npos);
  EXPECT_EQ(Ga[0].Dialog_Hwnd, nullptr);
}
