// The Voigt+ dialog 1402: selectors kept per set and clamped to its lists,
// lines added by hand, the sensor logs, the EOM option, range bins, the fit
// parameter file through the picker, and refusals while the fit runs.
#include <fstream>

#include "fit_gui_fixture.h"
#include "vexa/core/picker_links.h"
#include "vexa/core/text.h"
#include "vexa/core/typed_arrays.h"
#include "vexa/fitting/fit_links.h"
#include "vexa/fitting/nlf_file.h"
#include "vexa/numerics/array_files.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/vib.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/fitting/voigt_fit.h"
#include "vexa/resources/fitting_ids.h"

namespace {

// Each test opens the Voigt+ dialog of one set and drives it through clicks, typing and scrolls,
// checking records, boxes and status lines.
class Voigt2DialogTest : public FitGuiTest {
 protected:
  // Only set kSet is built here, with lines at 10 and 20 and individual widths. Other sets must be
  // prepared by the test before Open. The show result is stored as the dialog's stat, and the pump
  // lets the dialog finish creating.
  HWND Open(short s = kSet) {
    if (s == kSet) FitMakeSet({{10.0, 1.0f, 0.5f, 0.25f}, {20.0, 2.0f, 0.5f, 0.25f}}, TRUE);
    Lsf.Voigt2Dialog_Stat[s] = LsfVoigt2Dialog(s, TRUE, Win.Parent_Hwnd);
    TestPump();
    return Lsf.Voigt2Dialog_Hwnd[s];
  }
  // Group g gets intensity 1 + g, so n = 4 gives 1, 2, 3, 4. The shown intensity therefore tells
  // which group the selector is on. The SD array is allocated but left unfilled.
  static void Groups(short s, LONG n) {
    Lsf.UpdHT_GroupLbl_Tot[s] = n;
    Lsf.UpdHT_Group_Stat[s] = 1;
    FAlloc1Dim(&Lsf.UpdHT_GroupLbl_Itn[s], n);
    FAlloc1Dim(&Lsf.UpdHT_GroupLbl_Itn_SD[s], n);
    for (LONG g = 0; g < n; g++) Lsf.UpdHT_GroupLbl_Itn[s][g] = 1.0f + g;
  }
};

TEST_F(Voigt2DialogTest, ShowsItsFieldsAndAPicture) {
  HWND dlg = Open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Text(dlg, IDC_LV2_LOGFLNM), L"NLLsf.NLF");
  EXPECT_EQ(Text(dlg, IDC_LV2_PRES_FLNM), L"Vaisala_Pa_Torr_floatC.dat");
  EXPECT_EQ(Text(dlg, IDC_LV2_PATH_SCL), L"1.498962");
  EXPECT_EQ(Text(dlg, IDC_LV2_VIB_TEMP), L"298.0");
  EXPECT_EQ(Text(dlg, IDC_LV2_ITNCUT), L"0.010000");
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Picture(dlg, "vexa_voigt_plus_dialog.png", &w, &h, &px);
  EXPECT_GT(h, 300);
}

// Each set keeps its own group selector, held inside its own groups.
TEST_F(Voigt2DialogTest, GroupSelectorIsPerSetAndClamped) {
  HWND a = Open();
  Groups(kSet, 4);
  FitRefresh(a);
  // Five line-downs over four groups stop at index 3, which shows intensity 4.
  for (int k = 0; k < 5; k++) TestScroll(a, IDC_LV2_GRP_SCROLL, SB_LINEDOWN);
  EXPECT_EQ(Text(a, IDC_LV2_GRP_ITN), L"4.00000000e+00");
  // Another set with one group shows its own group 0, not group 3.
  const short other = 5;
  // Set 5 needs one line with individual widths and NLLsf stat 0 before its fit arrays are
  // allocated.
  Sim.FI_LS_IdvWidth_Stat[other] = 1;
  ASSERT_TRUE(SimFIAddDelLineVXS(TRUE, TRUE, other, &Sim, FALSE));
  Sim.FI_LS_NLLsf_Stat[other] = 0;
  ASSERT_TRUE(VoigtNLLsfAlloc(1, 0, other));
  Groups(other, 1);
  HWND b = Open(other);
  EXPECT_EQ(Text(b, IDC_LV2_GRP_ITN), L"1.00000000e+00");
  // Selecting group 0 in b marks only that set's group label 0.
  TestSelect(b, IDC_LV2_GROUP, 0);
  EXPECT_TRUE(Lsf.UpdHT_GroupLbl_Stat[other][0]);
  EXPECT_FALSE(Lsf.UpdHT_GroupLbl_Stat[other][3]);
  // Scrolling past the last group stays on it.
  FitRefresh(a);
  EXPECT_EQ(Text(a, IDC_LV2_GRP_ITN), L"4.00000000e+00");
}

TEST_F(Voigt2DialogTest, AddedLinesAppendOnePastTheLast) {
  HWND dlg = Open();
  TestClick(dlg, IDC_LV2_ADDLN);
  EXPECT_TRUE(Lsf.UpdHT_AddLn_Stat[kSet]);
  TestType(dlg, IDC_LV2_ADDLN_FRQ, L"12.5");
  ASSERT_EQ(Lsf.UpdHT_AddLn_Tot[kSet], 1);
  EXPECT_EQ(Lsf.UpdHT_AddLn_Frq[kSet][0], 12.5);
  EXPECT_EQ(Lsf.UpdHT_AddLn_Itn[kSet][0], 0.0f);
  EXPECT_TRUE(AnyStatus(L"3|VOIGT ADDED LINES: CURR=[0] TOT=[1]"));
  TestScroll(dlg, IDC_LV2_ADDLN_SCROLL, SB_LINEDOWN);
  TestScroll(dlg, IDC_LV2_ADDLN_SCROLL, SB_LINEDOWN);  // one past the last at most
  EXPECT_EQ(Text(dlg, IDC_LV2_ADDLN_FRQ), L"");
  TestType(dlg, IDC_LV2_ADDLN_ITN, L"0.25");
  ASSERT_EQ(Lsf.UpdHT_AddLn_Tot[kSet], 2);
  EXPECT_EQ(Lsf.UpdHT_AddLn_Itn[kSet][1], 0.25f);
  // Off, clearing the lines (YES).
  TestClick(dlg, IDC_LV2_ADDLN);
  EXPECT_TRUE(AnyBox(L"VOIGT ADD LINE\n\nCLEAR ALL ADDED LINES [YES] | SKIP [NO]?"));
  EXPECT_EQ(Lsf.UpdHT_AddLn_Tot[kSet], 0);
}

TEST_F(Voigt2DialogTest, PressureLogSetsEveryHitranSet) {
  const float torr[3] = {760.0f, 700.0f, 650.0f};
  // Three pressure values are written as floats.
  ASSERT_TRUE(ManBinFileWrite(L"Press.dat", nullptr, torr, nullptr, ARRAY_FILE_FLOAT, 0, 3, FALSE, FALSE));
  // Set 6 is marked global with PPM on. The first logged value 760 gives air pressure 1.0, and
  // with HT_Pres_PPM 1.0 the self pressure is 1e-6.
  Sim.HT_Global_Stat[6] = 1;
  Sim.HT_PPM_Stat[6] = 1;
  Sim.HT_Pres_PPM[6] = 1.0;
  HWND dlg = Open();
  TestType(dlg, IDC_LV2_PRES_FLNM, L"Press.dat");
  EXPECT_TRUE(Lsf.UpdHT_Pres_Stat[kSet]);
  EXPECT_EQ(Lsf.UpdHT_Pres_Sz[kSet], 3);
  EXPECT_DOUBLE_EQ(Sim.HT_Air_Pres[6], 1.0);
  EXPECT_DOUBLE_EQ(Sim.HT_Self_Pres[6], 1e-6);
  EXPECT_TRUE(AnyStatus(L"3|HITRAN PRES FILE [Press.dat] OPENED: LINES=[3] & HT SIMS UPDATED=[1]"));
  // The box closes it; a second click opens it again.
  FitStatusClear();
  // Clicking the box closes the log file: its descriptor becomes -1 and no status line is sent.
  TestClick(dlg, IDC_LV2_PRES);
  EXPECT_FALSE(Lsf.UpdHT_Pres_Stat[kSet]);
  EXPECT_EQ(Lsf.UpdHT_Pres_Fd[kSet], -1);
  EXPECT_TRUE(FitStatusTexts().empty());
  // A missing file stays closed.
  TestType(dlg, IDC_LV2_TEMP_FLNM, L"Missing.dat");
  // A temperature file that does not exist produces the box, and its stat stays off.
  EXPECT_TRUE(AnyBox(L"FAILED TO OPEN BINARY FILE [Missing.dat] FOR READING\n\nTHE FILE DOES NOT EXIST\n\nABORTING"));
  EXPECT_FALSE(Lsf.UpdHT_Temp_Stat[kSet]);
}

TEST_F(Voigt2DialogTest, EomCentreAndRangeBins) {
  Dsp.Init_FrqAbs = 1000.0;
  Dsp.Frq_Stp[3] = 5.0;
  HWND dlg = Open();
  TestClick(dlg, IDC_LV2_EOM);
  EXPECT_DOUBLE_EQ(Lsf.UpdHT_EOM_CtrFrq[kSet], 1307.5);
  // Range bins need groups first.
  TestClick(dlg, IDC_LV2_BINS);
  EXPECT_TRUE(AnyBox(L"USE [UPD SIM] FIRST"));
  EXPECT_FALSE(Sim.FI_LS_MtnAve_Stat[kSet]);
  TestType(dlg, IDC_LV2_BINS_TOT, L"12");
  // Typing 12 leaves 10 bins.
  EXPECT_EQ(Sim.FI_LS_MtnAve_Tot[kSet], 10);
  TestType(dlg, IDC_LV2_PRES_LO, L"1");
  TestType(dlg, IDC_LV2_PRES_HI, L"10");
  // With 10 bins from 1 to 10, step i is 1 + i, so entry 1 is 2.0 and entry 9 is 10.0.
  EXPECT_DOUBLE_EQ(Sim.FI_LS_MtnAve_AirPresStp[kSet][9], 10.0);
  EXPECT_DOUBLE_EQ(Sim.FI_LS_MtnAve_AirPresStp[kSet][1], 2.0);
}

// READ and WRITE go through the picker of kind "NLF", which runs the reader
// and writer with the chosen name.
TEST_F(Voigt2DialogTest, ParameterFileThroughThePicker) {
  HWND dlg = Open();
  TestClick(dlg, IDC_LV2_WRITE);
  // Before any picker is installed, WRITE only sends a status line.
  EXPECT_TRUE(AnyStatus(L"3|FIT PARAMETER FILE DIALOG NOT AVAILABLE IN THIS BUILD"));
  // The picker answers only kind NLF. It writes "Picked.NLF" into the name buffer, treats io 0 as
  // input and any other value as output, and runs VoigtIOLogFile with them.
  FilePickerLink.AsnFileWin95 = [](short io, short s, const TCHAR *kind, TCHAR *name, HWND) -> BOOL {
    if (std::wstring(kind) != L"NLF") return FALSE;
    TStrCopy(name, 200, L"Picked.NLF");
    TCHAR io_str[8];
    TStrCopy(io_str, 8, io == 0 ? L"INPUT" : L"OUTPUT");
    return VoigtIOLogFile(io_str, name, s);
  };
  TestClick(dlg, IDC_LV2_WRITE);
  EXPECT_EQ(std::wstring(Lsf.Log_TFlnm[kSet]), L"Picked.NLF");
  EXPECT_TRUE(std::ifstream("Picked.NLF").good());
  EXPECT_EQ(Text(dlg, IDC_LV2_LOGFLNM), L"Picked.NLF");
  Sim.Dsp_Slope[kSet] = 9.0;
  // YES selects reading the header only. The read resets the slope from 9 to 0 and requests a
  // repaint tagged CB2_89P.
  boxes_.Answer(IDYES);  // header only
  TestClick(dlg, IDC_LV2_READ);
  EXPECT_EQ(Sim.Dsp_Slope[kSet], 0.0);
  EXPECT_FALSE(Repaints().empty());
  EXPECT_EQ(Repaints().back(), L"CB2_89P");
}

TEST_F(Voigt2DialogTest, WhileTheFitRunsChangesAreRefused) {
  HWND dlg = Open();
  // With the run stat on, each control is refused with a box. The boxes are cleared between clicks
  // so each refusal is checked on its own.
  FitRunSetStat(kSet, TRUE);
  TestClick(dlg, IDC_LV2_ADDLN);
  EXPECT_TRUE(AnyBox(L"STOP NLLSF FIRST\n\nSTAT | PARAMETERS NOT MODIFIED"));
  EXPECT_FALSE(Lsf.UpdHT_AddLn_Stat[kSet]);
  boxes_.Clear();
  TestClick(dlg, IDC_LV2_VIB_STAT);
  EXPECT_TRUE(AnyBox(L"STOP NLLSF FIRST\n\nSTAT NOT MODIFIED"));
  boxes_.Clear();
  TestClick(dlg, IDC_LV2_PRES);
  EXPECT_TRUE(AnyBox(L"STOP NLLSF FIRST\n\nSTAT & PARAMETERS NOT MODIFIED"));
  boxes_.Clear();
  TestClick(dlg, IDC_LV2_UPDSIM);
  EXPECT_TRUE(AnyBox(L"STOP NLLSF FIRST"));
  boxes_.Clear();
  TestClick(dlg, IDC_LV2_EOM);
  EXPECT_FALSE(Lsf.UpdHT_EOM_Stat[kSet]);
  EXPECT_FALSE(boxes_.Boxes().empty());
  // The run stat is cleared again before teardown.
  FitRunSetStat(kSet, FALSE);
}

TEST_F(Voigt2DialogTest, HotBandsNeedTheirModel) {
  HWND dlg = Open();
  TestClick(dlg, IDC_LV2_VIB_STAT);
  EXPECT_FALSE(Sim.Vib_Stat[kSet]);
  EXPECT_TRUE(AnyStatus(L"3|HOT-BAND MODEL NOT AVAILABLE IN THIS BUILD"));
  // This is static because a lambda converted to a function pointer cannot capture. It holds -1
  // before any call, n when switched on, and -2 when switched off.
  static LONG lines_asked = -1;
  FitLink.VibAllocFree = [](short, BOOL on, LONG n) -> BOOL {
    lines_asked = on ? n : -2;
    return TRUE;
  };
  TestClick(dlg, IDC_LV2_VIB_STAT);
  EXPECT_TRUE(Sim.Vib_Stat[kSet]);
  // The two lines of set kSet are asked for when the hot bands are switched on.
  EXPECT_EQ(lines_asked, 2);
  TestClick(dlg, IDC_LV2_VIB_STAT);
  EXPECT_FALSE(Sim.Vib_Stat[kSet]);
  EXPECT_EQ(lines_asked, -2);
}

}  // namespace
