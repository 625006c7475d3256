// The whole road of an assignment: qor predicts the example rotor into set A
// over a data channel; for each line of the example's assignment list "j" in
// the plot lists it in the JKK QN dialog (refreshed by the paint), its row is
// picked and ASSIGN gives it the frequency under the cursor; ASN LIST steps
// through them, the filter "R" keeps the R branch, "WRT" of the panel writes
// the assignment file. Read into a fresh set it gives the same assignments,
// and qor fits exactly those lines.
#include <filesystem>
#include <fstream>
#include <regex>

#include "support/run_program.h"
#include "tests/vexa/simfiles/gui/asn_fixture.h"
#include "vexa/records/qor.h"
#include "vexa/shell/file_pickers.h"
#include "vexa/simfiles/asn_files.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The example's assignments (all R branch) and one Q-branch line, with the
// frequencies they are given.
struct Target {
  short qn[6];
  double obs;
};
const Target kTargets[] = {
    {{7, 0, 7, 6, 0, 6}, 917329.2515}, {{6, 0, 6, 5, 0, 5}, 915073.5140}, {{7, 1, 7, 6, 1, 6}, 916964.7355},
    {{8, 0, 8, 7, 0, 7}, 919535.8768}, {{6, 1, 6, 5, 1, 5}, 914647.5951}, {{5, 0, 5, 4, 0, 4}, 912750.8093},
    {{8, 1, 8, 7, 1, 7}, 919245.7186}, {{6, 1, 5, 5, 1, 4}, 916182.3352}, {{7, 1, 6, 6, 1, 5}, 918684.0244},
    {{5, 1, 5, 4, 1, 4}, 912292.8896}, {{8, 1, 7, 7, 1, 6}, 921111.2303}, {{5, 1, 4, 4, 1, 3}, 913613.4254},
    {{7, 2, 6, 7, 1, 7}, 914353.3000},
};
constexpr int kR = 12;  // the first twelve are R lines

// A set just loaded, without the assignments qor's file carries.
void ClearAssignments(short s) {
  for (LONG i = 0; i < Sim.FI_Lines[s]; i++) Sim.FI_Exp_Erg[s][i] = 0.0;
  SimFIAsnCalc(s, FALSE, FALSE);
  Sim.FI_AsnMod_Stat[s] = 0;
}

LONG LineOf(short s, const short *qn) {
  for (LONG i = 0; i < Sim.FI_Lines[s]; i++)
    if (std::equal(qn, qn + 6, Sim.FI_Jkk_Lbl[s] + 6 * i)) return i;
  return -1;
}

// Runs qor on the example input with the given output name and assignment file.
void RunQor(const fs::path &dir, const std::string &out, const std::string &asn) {
  const fs::path ex = fs::path(VEXA_EXAMPLES) / "qor";
  std::string in = Slurp(ex / "Example.in");
  in = std::regex_replace(in, std::regex("ExampleOut"), out);
  in = std::regex_replace(in, std::regex("Example\\.asn"), asn);
  std::ofstream(dir / (out + ".in")) << in;
  ProgramRun run = RunProgram(QOR_EXE, {out + ".in"}, dir);
  ASSERT_EQ(run.code, 0) << run.out << run.err;
}

std::string LogValue(const std::string &log, const std::string &label) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(log, m, std::regex(label + " *= *([0-9]+)"))) << label;
  return m.size() > 1 ? m[1].str() : "";
}

class Road : public AsnTest {};

TEST_F(Road, AssignListFilterWriteAndFit) {
  // Set A: qor's prediction of the example rotor.
  fs::copy_file(fs::path(VEXA_EXAMPLES) / "qor" / "Example.asn", dir_->Path() / "Example.asn");
  RunQor(dir_->Path(), "Road", "Example.asn");
  wcscpy(Sim.Dsp_TFlnm[0], L"Road");
  ASSERT_TRUE(SimFIReadVXS(0, &Sim, FALSE, FALSE));
  ASSERT_GT(Sim.FI_Lines[0], 1000);
  ClearAssignments(0);
  // Channel 0: 911000 MHz onwards, 0.1 MHz a point, over the lines.
  const LONG n = 120000;
  WriteChannel("spectrum.bin", std::vector<float>(n, 0.0f));
  Show(0, L"spectrum.bin", 1.0, 0.0, 2);
  Dsp.Init_FrqAbs = 911000.0;
  Dsp.Pts_FSR = 10;
  Dsp.Fsr = 1.0;
  for (int v = 0; v < 4; v++) Dsp.Frq_Stp[v] = Dsp.Pts_Pxl[v] * 0.1;
  Sim.Dsp_Assoc_Chn[0] = 0;
  Sim.Dsp_Stat[0] = 1;
  Sim.Act_ChnNo = 0;
  Sim.Jkk_QN_Stat[0] = 1;
  Sim.FI_Std_Unc[0] = 0.05f;

  for (const Target &t : kTargets) {
    const LONG L = LineOf(0, t.qn);
    ASSERT_GE(L, 0);
    ASSERT_TRUE(AbsFrq2ScreenCtr(Win.X_View, 0, Sim.FI_Sim_Erg[0][L], &Win.X_Data_Init, &Win.X_Cursor));
    SendMessage(Win.Parent_Hwnd, WM_CHAR, (WPARAM)L'j', 0);
    Paint();
    HWND dlg = Sim.Jkk_QN_Hwnd[0];
    ASSERT_NE(dlg, nullptr);
    const std::vector<LONG> list = Candidates(0);
    const auto at = std::find(list.begin(), list.end(), L);
    ASSERT_NE(at, list.end());
    const int row = (int)(at - list.begin());
    ASSERT_LT(row, 5);
    EXPECT_EQ(Text(dlg, IDC_ASN_QN + 6 * row + 1), std::to_wstring(t.qn[1]));  // shown by the paint's refresh
    TestClick(dlg, IDC_ASN_SEL + row);
    Win.X_Cursor = Column(t.obs);
    TestClick(dlg, IDC_ASN_ASSIGN);
    ASSERT_DOUBLE_EQ(Sim.FI_Exp_Erg[0][L], CursorFrequency() - Sim.FI_Truncate[0]);
    ASSERT_NEAR(Sim.FI_Exp_Erg[0][L], t.obs, 0.06);
    ASSERT_EQ(Sim.FI_Exp_Unc[0][L], 0.05f);
  }
  EXPECT_EQ(Sim.FI_AsnLns[0], (LONG)std::size(kTargets));

  // ASN LIST: every assignment; the filter "R" keeps the R branch.
  HWND jkk = Sim.Jkk_QN_Hwnd[0];
  TestClick(jkk, IDC_JKK_ASNLIST);
  EXPECT_EQ(Sim.FI_QN_List_Tot[0], (LONG)std::size(kTargets));
  Sim.JKK_Filter_Stat[0] = JkkFilterDialog(0, TRUE, Win.Parent_Hwnd);
  TestSelect(Sim.Jkk_Filter_Hwnd[0], IDC_FLT_BRANCH, 3);
  ASSERT_EQ(Sim.FI_QN_List_Tot[0], kR);
  for (LONG k = 0; k < kR; k++) {
    const short *q = Sim.FI_Jkk_Lbl[0] + 6 * Sim.FI_QN_List_Ary[0][k];
    EXPECT_EQ(q[0] - q[3], 1);
  }

  // "WRT" of the panel, the filter applied.
  FilePickerLink.AsnFileWin95 = AsnFileWin95;
  HWND panel = OpenPanel();
  TestFilePickerAnswer((dir_->Path() / "Road.asn").wstring());
  TestBoxResponderQueue(IDYES);
  TestClick(panel, IDC_SC_WRT);
  TestPump();
  ASSERT_TRUE(fs::exists(dir_->Path() / "Road.asn"));
  EXPECT_STREQ(Qor.Asn_TFlnm, L"Road.asn");

  // Read into a fresh set: the same assignments, to the file's four decimals.
  wcscpy(Sim.Dsp_TFlnm[1], L"Road");
  ASSERT_TRUE(SimFIReadVXS(1, &Sim, FALSE, FALSE));
  ASSERT_EQ(Sim.FI_Lines[1], Sim.FI_Lines[0]);
  ClearAssignments(1);
  ASSERT_TRUE(SimFIAsnRead(1, &Sim));
  LONG read = 0;
  for (int k = 0; k < (int)std::size(kTargets); k++) {
    const LONG L = LineOf(1, kTargets[k].qn);
    if (k < kR) {
      EXPECT_NEAR(Sim.FI_Exp_Erg[1][L], Sim.FI_Exp_Erg[0][LineOf(0, kTargets[k].qn)], 0.5e-4) << k;
      read++;
    } else {
      EXPECT_EQ(Sim.FI_Exp_Erg[1][L], 0.0);
    }
  }
  LONG assigned = 0;
  for (LONG i = 0; i < Sim.FI_Lines[1]; i++) assigned += Sim.FI_Exp_Erg[1][i] != 0.0;
  EXPECT_EQ(assigned, read);

  // qor fits exactly those lines.
  RunQor(dir_->Path(), "Fit", "Road.asn");
  const std::string log = Slurp(dir_->Path() / "Fit.log");
  EXPECT_EQ(LogValue(log, "NUMBER OF ASSIGNMENTS READ"), std::to_string(kR));
  EXPECT_EQ(LogValue(log, "NUMBER OF ASSIGNED LINES"), std::to_string(kR));
}

}  // namespace
