// The main loop of the walkthrough (docs/walkthrough.md), done on the example working set
// as a user does it, on the whole program (every subsystem joined as in
// vexa): open the example and see set A over the spectrum, zoom through the
// four views, tick "JKK(M) QN" so that "j" lists the lines under the cursor,
// assign lines with "k", write them with "WRT", read Band.in in the rigid
// rotor dialog, RUN qor on the assignments, READ its result and install it as
// set A. The fit returns the constants the data were made with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/test.h"
#include "example_session.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "vexa/core/gui_hooks.h"
#include "vexa/core/links.h"
#include "vexa/display/display_links.h"
#include "vexa/records/dsp.h"
#include "vexa/records/mti.h"
#include "vexa/records/qor.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"
#include "vexa/resources/assignment_ids.h"
#include "vexa/resources/resources.h"
#include "vexa/resources/simulation_ids.h"
#include "vexa/shell/main_window.h"

namespace {

namespace fs = std::filesystem;

// Controls of the rigid rotor options dialog (200).
enum {
  kReadFile = 8150, kAsnFlnm = 8121, kAsnLines = 8122, kCycles = 8616, kExcitedVar = 8222, kOriginVar = 8800,
  kRun = 8153, kRead = 8156, kInstallA = 8157, kStatus = 8131, kCalcLines = 8132, kOmc = 8133, kAsnLns = 8134
};

std::wstring StatusText(int part) { return ExampleStatusText(part); }

std::wstring Text(HWND dlg, int id) {
  TCHAR text[600] = {};
  GetDlgItemText(dlg, id, text, 600);
  return text;
}

// A character as the keyboard gives it.
void Char(TCHAR ch) {
  if (ch >= L'a' && ch <= L'z')
    TestKey(Win.Parent_Hwnd, ch - L'a' + L'A');
  else if (ch >= L'A' && ch <= L'Z')
    TestKey(Win.Parent_Hwnd, ch, TRUE);
  else
    TestKey(Win.Parent_Hwnd, ch);
  TestPump();
}

// A left click on the plot at column x (the cursor goes there).
void Click(LONG x) {
  int y = Win.ToolBar_YOffSet + Win.Y_Data_Sz / 2;
  TestMouseDown(Win.Parent_Hwnd, (int)x, y, 0);
  TestMouseUp(Win.Parent_Hwnd, (int)x, y, 0);
  TestPump();
}

std::vector<float> ReadChannel(const fs::path &file) {
  std::vector<float> v(fs::file_size(file) / 4);
  std::ifstream in(file, std::ios::binary);
  in.read((char *)v.data(), (std::streamsize)(v.size() * 4));
  return v;
}

// The lines to assign: the strongest lines of set A with no other line
// within 0.01 cm-1, at most four of each J' - J" (P, Q, R), twelve in all.
std::vector<LONG> LinesToAssign() {
  const LONG n = Sim.FI_Lines[0];
  std::vector<LONG> order(n);
  for (LONG i = 0; i < n; i++) order[i] = i;
  std::sort(order.begin(), order.end(), [](LONG a, LONG b) { return Sim.FI_Sim_Itn[0][a] > Sim.FI_Sim_Itn[0][b]; });
  std::vector<LONG> pick;
  int per_branch[3] = {0, 0, 0};
  for (LONG i : order) {
    bool alone = true;
    for (LONG k = 0; k < n && alone; k++)
      if (k != i && std::fabs(Sim.FI_Sim_Erg[0][k] - Sim.FI_Sim_Erg[0][i]) < 0.01) alone = false;
    int branch = Sim.FI_Jkk_Lbl[0][6 * i] - Sim.FI_Jkk_Lbl[0][6 * i + 3] + 1;
    if (!alone || branch < 0 || branch > 2 || per_branch[branch] == 4) continue;
    per_branch[branch]++;
    pick.push_back(i);
    if (pick.size() == 12) break;
  }
  return pick;
}

// The constants Band.in was made with (both states, then the origin).
struct Constant {
  int state, index;
  double value;
};
const Constant kMadeWith[] = {{1, 0, 0.59}, {1, 1, 0.248}, {1, 2, 0.179}, {1, 22, 2995.0}};

class Walkthrough : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ExampleProgramSetUp(); }
};

TEST_F(Walkthrough, AssignFitAndLoadTheFitOnTheExample) {
  TempDir dir("vexa_walkthrough_");
  const fs::path work = dir.Path() / "work";
  TestBoxResponderInstall(IDOK);

  // 1. vexa opens the example: three channels, the spectrum active, set A
  // (Band.VXS) drawn over it, in the widest of four views.
  StartExampleSession(dir);
  if (HasFatalFailure()) return;
  EXPECT_EQ(StatusText(2), L"TOTAL VIEWS=[4]: USE ANALYSIS MENU TO CHANGE");
  const wchar_t *files[3] = {L"power.bin", L"etalon.bin", L"spectrum.bin"};
  for (int c = 0; c < 3; c++) {
    EXPECT_STREQ(Dsp.TFlnm[c], files[c]);
    EXPECT_EQ(Dsp.Dsp_Stat[c], 1) << c;
  }
  EXPECT_EQ(Win.Act_ChnNo, 2);
  EXPECT_STREQ(Sim.Dsp_TFlnm[0], L"Band");
  EXPECT_EQ(Sim.Dsp_Stat[0], 1);
  EXPECT_EQ(Sim.Dsp_Assoc_Chn[0], 2);
  EXPECT_EQ(Sim.FI_Lines[0], 226);
  EXPECT_EQ(Win.X_View, 0);
  EXPECT_NEAR(Dsp.Pts_Pxl[0], 125000.0 / 1279.0, 1e-9);

  // 2. Click a line and zoom in three times: MED1, MED2, RAW, the cursor
  // staying on its frequency.
  const LONG strongest = LinesToAssign()[0];
  const double f0 = Sim.FI_Sim_Erg[0][strongest];
  Click(AbsFrq2ScreenPos(0, Win.X_Data_Init, f0));
  const wchar_t *views[3] = {L"VIEW=[MED1]", L"VIEW=[MED2]", L"VIEW=[RAW]"};
  const double per_column[3] = {125000.0 / 6395.0, 125000.0 / 31975.0, 1.0};
  for (int v = 0; v < 3; v++) {
    Char(L'x');
    EXPECT_EQ(StatusText(2), views[v]);
    EXPECT_EQ(Win.X_View, v + 1);
    EXPECT_NEAR(Dsp.Pts_Pxl[v + 1], per_column[v], 1e-9);
    EXPECT_NEAR(ScreenPos2AbsFrq(Win.X_View, Win.X_Data_Init, Win.X_Cursor), f0, Dsp.Frq_Stp[0]) << views[v];
  }
  for (int v = 0; v < 3; v++) Char(L'o');
  EXPECT_EQ(Win.X_View, 0);

  // 3. "c" opens the simulation control panel; "JKK(M) QN" of set A opens
  // its JKK QN dialog.
  Char(L'c');
  ASSERT_EQ(Sim.Control_Stat, 1);
  HWND panel = Sim.Control_Hwnd;
  ASSERT_NE(panel, nullptr);
  TestClick(panel, IDC_SC_JKK);
  TestPump();
  HWND jkk = Sim.Jkk_QN_Hwnd[0];
  ASSERT_NE(jkk, nullptr);
  EXPECT_TRUE(IsWindowVisible(jkk));

  // 4. For each line: click its stick in LOW, "x" three times to RAW, click
  // the top of the measured line, "j" lists the lines under the cursor
  // window, "k" assigns the first (selected) row; back to LOW.
  const std::vector<float> data = ReadChannel(work / "spectrum.bin");
  EXPECT_EQ(Win.CW_X_Width, 10) << "the cursor window: 10 columns on either side";
  const std::vector<LONG> lines = LinesToAssign();
  ASSERT_EQ(lines.size(), 12u);
  int assigned = 0;
  for (LONG i : lines) {
    const double f = Sim.FI_Sim_Erg[0][i];
    SCOPED_TRACE(f);
    Click(AbsFrq2ScreenPos(0, Win.X_Data_Init, f));
    for (int v = 0; v < 3; v++) Char(L'x');
    ASSERT_EQ(Win.X_View, 3);
    // The top of the line: the highest point of the data smoothed over the
    // width of a few columns, within 0.005 cm-1 of the simulated line.
    const LONG near = (LONG)std::lround((f - Dsp.Init_FrqAbs) / Dsp.Frq_Stp[3]);
    LONG top = near;
    double best = -1e30;
    for (LONG p = near - 50; p <= near + 50; p++) {
      double sum = 0;
      for (LONG q = p - 5; q <= p + 5; q++) sum += data[(size_t)q];
      if (sum > best) best = sum, top = p;
    }
    Click(top - Win.X_Data_Init);
    Char(L'j');
    // The dialog lists the line: band letter, quantum numbers, calculated frequency.
    TCHAR band[2] = {(TCHAR)Sim.FI_BT_Lbl[0][i], 0};
    EXPECT_EQ(Text(jkk, IDC_ASN_BAND), band);
    for (int q = 0; q < 6; q++)
      EXPECT_EQ(Text(jkk, IDC_ASN_QN + q), std::to_wstring(Sim.FI_Jkk_Lbl[0][6 * i + q])) << q;
    TCHAR frq[40];
    swprintf(frq, 40, L"%.4lf", f);
    EXPECT_EQ(Text(jkk, IDC_ASN_SIMFRQ), frq);
    EXPECT_TRUE(Sim.FI_BT_Lbl[0][i] == 'A' || Sim.FI_BT_Lbl[0][i] == 'B') << Sim.FI_BT_Lbl[0][i];
    Char(L'k');
    assigned++;
    swprintf(frq, 40, L"%.4lf", Dsp.Init_FrqAbs + top * Dsp.Frq_Stp[3]);
    EXPECT_EQ(Text(jkk, IDC_ASN_EXPFRQ), frq);
    EXPECT_EQ(StatusText(0), L"[A] SIM [Band] JKK ASN ADDED=[" + std::to_wstring(assigned) + L"]");
    EXPECT_DOUBLE_EQ(Sim.FI_Exp_Erg[0][i], Dsp.Init_FrqAbs + top * Dsp.Frq_Stp[3]);
    EXPECT_NEAR(Sim.FI_Exp_Erg[0][i], f, 3e-4);
    for (int v = 0; v < 3; v++) Char(L'o');
  }
  EXPECT_EQ(Sim.FI_AsnLns[0], 12);

  // 5. "WRT" writes the assignments to SimA.asn (the name the save dialog
  // proposes) and makes it the rotor program's assignment file.
  TestFilePickerReset();
  TestFilePickerAnswer(PlatformFromUtf8((work / "SimA.asn").string()));
  TestClick(panel, IDC_SC_WRT);
  TestPump();
  ASSERT_FALSE(TestFilePickerRecords().empty());
  EXPECT_NE(TestFilePickerRecords()[0].proposed.find(L"SimA.asn"), std::wstring::npos)
      << PlatformToUtf8(TestFilePickerRecords()[0].proposed);
  EXPECT_STREQ(Qor.Asn_TFlnm, L"SimA.asn");
  std::ifstream asn(work / "SimA.asn");
  std::vector<std::string> rows;
  for (std::string row; std::getline(asn, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows.back(), "//");

  // 6. "&RotCalc": READ FILE reads Band.in (copying its constants to
  // CALC/FIT), ASN FLNM names SimA.asn with its 12 lines; CYCS 3, the
  // excited state's A, B, C and the origin varied, RUN, and READ once qor
  // has written its next input file (the last thing it does).
  const size_t boxes_before = TestBoxResponderRecords().size();
  TestDriveNextModal([&](HWND dlg) {
    TestFilePickerReset();
    TestFilePickerAnswer(PlatformFromUtf8((work / "Band.in").string()));
    TestBoxResponderQueue(IDYES);
    TestClick(dlg, kReadFile);
    EXPECT_NE(TestFilePickerRecords().at(0).proposed.find(L"Band.in"), std::wstring::npos);
    EXPECT_EQ(Text(dlg, kAsnFlnm), L"SimA.asn");
    EXPECT_EQ(Text(dlg, kAsnLines), L"12");
    TestType(dlg, kCycles, L"3");
    for (int k = 0; k < 3; k++) TestClick(dlg, kExcitedVar + k);
    TestClick(dlg, kOriginVar);
    TestClick(dlg, kRun);
    ASSERT_TRUE(TestPumpUntil(
        [&] {
          std::ifstream in(work / "QOR.in");
          std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          return fs::exists(work / "QOR.VXS") && text.find("A, B AND C ROTATIONAL") != std::string::npos &&
                 text.size() > 80 && text.compare(text.size() - 81, 81, std::string(80, '#') + "\n") == 0;
        },
        120000));
    TestClick(dlg, kRead);
    EXPECT_EQ(Text(dlg, kStatus), L"SIM_READ");
    EXPECT_EQ(Text(dlg, kAsnLns), L"12");
    EXPECT_EQ(Text(dlg, kCalcLines), std::to_wstring(Qor.Sim_Lines));
    // The rms of observed minus calculated: the cursor's raw points lie
    // within about a point (0.0001 cm-1) of the lines' centres.
    EXPECT_LT(std::stod(Text(dlg, kOmc)), 3e-4) << PlatformToUtf8(Text(dlg, kOmc));
    for (const Constant &c : kMadeWith) {
      EXPECT_NEAR(Qor.RC_Prm_A[c.state][c.index], c.value, std::max(4.0 * Qor.RC_StdDev[c.state][c.index], 1e-6))
          << c.index << " +- " << Qor.RC_StdDev[c.state][c.index];
      EXPECT_GT(Qor.RC_StdDev[c.state][c.index], 0.0) << c.index;
    }
    // 7. "A" installs the result as set A over its older file.
    TestBoxResponderQueue(IDYES);
    TestClick(dlg, kInstallA);
    TestClick(dlg, IDOK);
  });
  TestMenuCommand(Win.Parent_Hwnd, IDM_ROTCALC);
  TestPump();
  std::vector<TestBoxRecord> boxes = TestBoxResponderRecords();
  ASSERT_EQ(boxes.size(), boxes_before + 2);
  EXPECT_EQ(boxes[boxes_before].text, L"QOR FILE VERSION [v5.6]\n\nCOPY PRMS TO CALC/FIT VALUES?");
  // The set's lines were changed by the assignments (written since).
  EXPECT_EQ(boxes[boxes_before + 1].text,
            L"[A] SIM [Band]\n\nSIM EXISTS\n\nSIM PRMS HAVE BEEN MODIFIED\n\nOVERWRITE [YES] | ABORT [NO]?");
  // Set A is the fit: its constants, its lines, shown again.
  EXPECT_STREQ(Sim.Dsp_TFlnm[0], L"Band");
  EXPECT_EQ(Sim.Dsp_Stat[0], 1);
  EXPECT_GT(Sim.FI_Lines[0], 200);
  for (const Constant &c : kMadeWith)
    EXPECT_NEAR(Sim.FI_Prm[0][c.state][c.index], Qor.RC_Prm_A[c.state][c.index], 1e-7 * std::fabs(c.value)) << c.index;
  EXPECT_TRUE(fs::exists(work / "Band.log"));
  EXPECT_FALSE(fs::exists(work / "QOR.VXS"));

  TestBoxResponderRemove();
  TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000);
  for (HWND w : {Sim.Jkk_QN_Hwnd[0], Sim.Control_Hwnd, Dsp.MsgPostKill_Hwnd})
    if (w != nullptr && IsWindow(w)) DestroyWindow(w);
  DestroyWindow(Win.Parent_Hwnd);
  TestPump();
}

}  // namespace
