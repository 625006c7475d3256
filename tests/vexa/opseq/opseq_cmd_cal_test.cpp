// Peak, jump, axis-calibration, normalization and linearization commands:
// the settings they fill, the calls they make through the calibration links
// (stand-ins here) and the failures that now end the run.
#include "opseq_script.h"

#include <fstream>

#include "vexa/opseq/file_ops.h"

namespace {

// Each link function appends one line naming itself and its arguments here, so a test can check
// the whole order of calls against a single vector.
std::vector<std::string> g_calls;
// Return value of the link functions that report success; SetUp puts it back to TRUE before each
// test, because the global outlives a test.
BOOL g_ok = TRUE;
// Spacing that MarkersStandIn writes into Cnl.C_Ave_Dif; a value of 0 makes that function return
// FALSE, so setting it to 0 drives the zero-spacing path.
LONG g_ave_dif = 25;

// Records the set number with the marker and position names read from Cnl at call time, so the
// entry shows what the command filled in before the call.
BOOL PeakStandIn(short set) {
  g_calls.push_back("peak " + std::to_string(set) + " " + WideToUtf8(Cnl.C_MkFlnm) + " " + WideToUtf8(Cnl.C_PosFlnm));
  return g_ok;
}
// Writes "shown" or "quiet" for the prompt flag, then copies g_ave_dif into Cnl.C_Ave_Dif, the
// spacing that commands read back after this call.
BOOL MarkersStandIn(BOOL prompt) {
  g_calls.push_back(std::string("markers ") + (prompt ? "shown" : "quiet"));
  Cnl.C_Ave_Dif = g_ave_dif;
  return g_ave_dif != 0;
}
BOOL JumpStandIn(short set, short proc) {
  g_calls.push_back("jump " + std::to_string(set) + " " + std::to_string(proc));
  return g_ok;
}
BOOL PowerFitStandIn(short set, TCHAR *in, TCHAR *nrm, LONG lo, LONG hi, double rej) {
  g_calls.push_back("fit " + std::to_string(set) + " " + WideToUtf8(in) + " " + WideToUtf8(nrm) + " " + std::to_string(lo) +
                    " " + std::to_string(hi) + " " + std::to_string(rej));
  return g_ok;
}
// Takes no arguments, so it reads the input and output names from Cnl.L_InFlnm and Cnl.L_OutFlnm,
// which LINEARIZE must fill before it calls here.
int SplineStandIn() {
  g_calls.push_back("spline " + WideToUtf8(Cnl.L_InFlnm) + " " + WideToUtf8(Cnl.L_OutFlnm));
  return g_ok ? 1 : 0;
}
BOOL THzStandIn(short set, short phase, BOOL prompt) {
  g_calls.push_back("thz " + std::to_string(set) + " " + std::to_string(phase) + (prompt ? " asks" : ""));
  return g_ok;
}

class CmdCal : public OpseqScriptTest {
protected:
  // Runs the base SetUp first, then resets the three globals and points six OpsLinks entries at
  // the recording functions above.
  void SetUp() override {
    OpseqScriptTest::SetUp();
    g_calls.clear();
    g_ok = TRUE;
    g_ave_dif = 25;
    OpsLinks.PeakFindHWHM = PeakStandIn;
    OpsLinks.CsMkOpenRead = MarkersStandIn;
    OpsLinks.JumpPointFind = JumpStandIn;
    OpsLinks.LsfPowerNrm = PowerFitStandIn;
    OpsLinks.CsF2ISetup = SplineStandIn;
    OpsLinks.THzLinearization = THzStandIn;
  }
};

// The expected Pts_FSR of 25 is the C_Ave_Dif that MarkersStandIn writes from g_ave_dif. "Ramp?"
// reaches the peak call as "Ramp1", and the marker call comes second.
TEST_F(CmdCal, PeakFindSetsTheAxisFromTheMarkerSpacing) {
  ASSERT_TRUE(Run("PEAKFIND\nMks Ramp? 8 0.33 0.1 0 1 0\n"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"peak 1 Ramp1 Mks", "markers shown"}));
  EXPECT_EQ(Dsp.Pts_FSR, 25);
  EXPECT_EQ(Cnl.C_Ave_Pts, 8);
  EXPECT_TRUE(Cnl.C_CutMinOnly_Stat);
  // A spacing of 0 or a failed peak search now fails the command.
  g_ave_dif = 0;
  // With a spacing of 0, one warning and a Pts_FSR still at 25 show that the run stopped at
  // PEAKFIND, so the CALIB line after it never changed the axis.
  ASSERT_TRUE(Run("PEAKFIND\nMks Ramp? 8 0.33 0.1 0 1 0\nCALIB\n1 1 0 0\n"));
  EXPECT_EQ(Dsp.Pts_FSR, 25);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings()[0].find(L"AVE DIFF=[0]"), std::wstring::npos);
  g_ok = FALSE;
  // With g_ok FALSE the peak call itself fails, and the command ends with the general failure
  // text.
  ASSERT_TRUE(Run("PEAKFIND\nMks Ramp 8 0.33 0.1 0 1 0\n"));
  EXPECT_EQ(Warnings().back(), L"PEAKFIND\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
}

TEST_F(CmdCal, JumpFindAndCalib) {
  // Each "?" in a name becomes 1 in what the test expects: Mks1 for the position file and
  // Wave1.dat for the wavemeter file. Only the jump link is called.
  ASSERT_TRUE(Run("JUMPFIND\n0 Mks? Ramp? Wave?.dat 0.5 8 0\n"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"jump 1 0"}));
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"Mks1");
  EXPECT_EQ(std::wstring(Aom.WaveMeter_TFlnm), L"Wave1.dat");
  struct Case {
    std::string line;
    double step, init;
    LONG pts;
  };
  // A negative first field gives a negative step, while Init_FrqAbs and Pts_FSR match the positive
  // case.
  for (const Case &c : std::vector<Case>{{"150 300 900.0 100", 0.5, 850.0, 300}, {"-150 300 900.0 100", -0.5, 850.0, 300}}) {
    ASSERT_TRUE(Run("CALIB\n" + c.line + "\n"));
    EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], c.step);
    EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, c.init);
    EXPECT_EQ(Dsp.Pts_FSR, c.pts);
  }
  // The first CALIB has three fields where four are needed.
  ASSERT_TRUE(Run("CALIB\n150 300 900.0\nCALIB\n150 0 1 1\n"));
  EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 850.0); // both refused, the axis as it was
  ASSERT_EQ(Warnings().size(), 1u);         // the first refusal ends the run
  EXPECT_TRUE(Begins(Warnings()[0], L"CALIB\n\n[CALIB] WRONG NUMBER [NEED 4] OF PARAMETER AR")) << WideToUtf8(Warnings()[0].c_str());
}

TEST_F(CmdCal, NormalizeWithAndWithoutTheFit) {
  WriteFloats("sig.bin", Ramp(20, 1.0f, 0.5f));
  WriteFloats("pow.bin", std::vector<float>(20, 2.0f));
  // These values are set before the first NORMALIZE. With Vm 0 and no fit, the command keeps them
  // and shows the Info box checked below.
  Cnl.N_Vm_Mult = 3.0f;
  Cnl.N_Vp_Ofs = 0.25f;
  Cnl.N_Vs_Ofs = 0.5f;
  // Vm 0 and no fit: the values already set are used.
  ASSERT_TRUE(Run("NORMALIZE\n4 sig.bin n1.bin pow.bin 0 0 0 Vp Vs 0 0 0 4\n"));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(Cnl.N_Vm_Mult, 3.0f);
  EXPECT_EQ(std::wstring(Dsp.TFlnm[4]), L"n1.bin");
  EXPECT_EQ(CountBoxes(L"Info", L"NORMALIZE\n\nDIALOG VALUES USED"), 1);
  // Vm 2, a word for Vp and 0.5 for Vs, with the fit.
  ASSERT_TRUE(Run("NORMALIZE\n4 sig.bin n2.bin pow.bin 0 0 2 cursor 0.75 0.1 1 0 4\n"));
  // The word "cursor" leaves N_Vp_Ofs at 0.25 and brings up the cursor Info box, while Vs and Vm
  // take 0.75 and 2 from the line.
  EXPECT_EQ(Cnl.N_Vp_Ofs, 0.25f);
  EXPECT_EQ(Cnl.N_Vs_Ofs, 0.75f);
  EXPECT_EQ(Cnl.N_Vm_Mult, 2.0f);
  EXPECT_EQ(CountBoxes(L"Info", L"CURSOR DIALOG VALUES USED FOR OFFSETS"), 1);
  // Only the fit link is called: set 1, the signal and power names, low and high limits of 0, and
  // the rejection level already in Cnl.N_LsfRejLv.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fit 1 sig.bin pow.bin 0 0 " + std::to_string(Cnl.N_LsfRejLv)}));
  EXPECT_TRUE(std::filesystem::exists("n2.bin"));
  // A failed fit now fails the command and writes nothing.
  g_ok = FALSE;
  ASSERT_TRUE(Run("NORMALIZE\n4 sig.bin n3.bin pow.bin 0 0 2 1 1 0.1 1 0 4\n"));
  EXPECT_FALSE(std::filesystem::exists("n3.bin"));
  EXPECT_EQ(Warnings().back(), L"NORMALIZE\n\nOPERATIONAL SEQUENCE COMMAND FAILED\n\nABORTING");
}

TEST_F(CmdCal, LinearizeSetsItsFilesAndLimits) {
  ASSERT_TRUE(Run("LINEARIZE\n0 in? out? mks? 100 50.0 20 800\n"));
  // The marker reading runs before the spline, and every "?" name gets 1.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"markers shown", "spline in1 out1"}));
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"mks1");
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 0.5);
  EXPECT_TRUE(Cnl.L_NearMk_Stat);
  EXPECT_FALSE(Cnv.Limit_Stat[1]);
  // With a zero spacing, LINEARIZE shows one warning box and clears L_NearMk_Stat. The next
  // script, with seven fields, is refused for its count.
  g_ave_dif = 0;
  ASSERT_TRUE(Run("LINEARIZE\n0 in out mks 100 50.0 20 0\n"));
  EXPECT_FALSE(Cnl.L_NearMk_Stat);
  EXPECT_EQ(CountBoxes(L"Warning", L"LINEARIZE\n\nMARKER POSITIONS NOT DEFINED | DIFFERENCE ZERO"), 1);
  ASSERT_TRUE(Run("LINEARIZE\n0 in out mks 100 50.0 20\n"));
  EXPECT_TRUE(Begins(Warnings().back(), L"LINEARIZE\n\n[LINEARIZE] WRONG NUMBER [NEED 6+")) << WideToUtf8(Warnings().back().c_str());
}

TEST_F(CmdCal, THzLinearizationFillsRolesAxisAndIntervals) {
  WriteFloats("raw1", Ramp(520));
  // A "#" line sits between the argument lines, yet the command still gets both of its later
  // lines, and the log below counts three argument lines.
  ASSERT_TRUE(Run("THZLINEARIZE\n2 3 5\n# the files\nraw? lin? ramp? wave?.dat 0.1 50 0.25 6 0.01\n1000 2000 999.5\n"));
  // The THz link is called twice for set 1: phase 1, then phase 2.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"thz 1 1", "thz 1 2"}));
  // The role line "2 3 5" puts the raw, ramp and linearized names into Out_TFlnm[1] at channels 2,
  // 3 and 5.
  EXPECT_EQ(std::wstring(Cnv.Out_TFlnm[1][2]), L"raw1");
  EXPECT_EQ(std::wstring(Cnv.Out_TFlnm[1][5]), L"lin1");
  EXPECT_EQ(std::wstring(Cnv.Out_TFlnm[1][3]), L"ramp1");
  EXPECT_EQ(Aom.THz_UpperMk, 10);
  EXPECT_EQ(Aom.THz_FrqTotPts, 10);
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 25.0);
  EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 0.25);
  EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 999.5);
  EXPECT_EQ(Cnv.FFT_Win, 6.0f);
  // The log holds all three argument lines.
  int args = 0;
  // rfind with a start of 0 can only match at position 0, so this counts the log lines that begin
  // with the prefix.
  for (auto &l : Log()) args += l.rfind("   OPSEQ ARGS=[", 0) == 0;
  EXPECT_EQ(args, 3);
  struct Case {
    std::string script;
    std::wstring warning;
  };
  // The cases are a channel outside 0 to 8, a point count of 0 and an argument line one field
  // short. Each must be refused before the THz link is called.
  for (const Case &c : std::vector<Case>{
           {"THZLINEARIZE\n2 3 9\n", L"ROLE CHANNEL=[9] NOT 0 TO 8"},
           {"THZLINEARIZE\n2 3 5\nraw? lin? ramp? wave 0.1 0 0.25 6 0.01\n1 2 3\n", L"POINTS PER INTERVAL=[0] NOT > 0"},
           {"THZLINEARIZE\n2 3 5\nraw? lin? ramp? wave 0.1 50 0.25 6\n", L"THZLINEARIZE\n\n[THZLINEARIZE] WRONG NUMBER [NEED 9]"},
       }) {
    g_calls.clear();
    ASSERT_TRUE(Run(c.script));
    // Some warnings begin with the expected text and others hold it further in, so either match
    // passes.
    EXPECT_EQ(Warnings().back().substr(0, c.warning.size()) == c.warning ||
                  Warnings().back().find(c.warning) != std::wstring::npos,
              true)
        << c.script;
    EXPECT_TRUE(g_calls.empty());
  }
}

TEST_F(CmdCal, RepeatLinearizationReadsItsFiveLines) {
  const std::string lines = "TRUE\n0 4 1 3 2 6\nin? out? ramp? mk? e1? e2?\n0 ramp.dat 2.0 1 0.3 100 50.0 pos?\n"
                            "1 0 1 wave? rep? 1000 2000 50 5 0.1 0.25 0.01 1.5 0.02 -1 0.7\n";
  // substr(0, 0) is empty and substr(4) drops the leading "TRUE", so the script reads
  // "REPEATLINEARIZE\nFALSE\n0 4 1 3 2 6\n..." with five lines after the command.
  ASSERT_TRUE(Run("REPEATLINEARIZE\n" + lines.substr(0, 0) + "FALSE" + lines.substr(4)));
  // One THz call is made, for set 1 with phase 3.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"thz 1 3"}));
  // Indexed by role. Role 5 is not checked, so its entry is nullptr and the loop below leaves it
  // out.
  const wchar_t *expect[7] = {L"in1", L"ramp1", L"e11", L"mk1", L"out1", nullptr, L"e21"};
  for (int role : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(std::wstring(Cnv.Out_TFlnm[1][Aom.Radio_Chn[role]]), expect[role]) << role;
  EXPECT_EQ(std::wstring(Cnl.C_PosFlnm), L"pos1");
  EXPECT_EQ(std::wstring(Aom.RmpCal_TFlnm), L"ramp.dat");
  EXPECT_EQ(std::wstring(Aom.RepeatPos_TFlnm), L"rep1");
  EXPECT_DOUBLE_EQ(Aom.Out_Frq_Stp, 0.25);
  EXPECT_DOUBLE_EQ(Dsp.Fsr, 25.0);
  EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 0.0);
  EXPECT_EQ(Cnv.CCNStps_LAry[1], -1);
  // Lower-case "true" is refused, because the debug line must be TRUE or FALSE.
  ASSERT_TRUE(Run("NLLSF_FIT\ntrue\n"));
  EXPECT_EQ(Warnings().back(), L"DEBUG STRING MISSING IN [Run1.dat] - TRUE | FALSE NEEDED\ntrue");
  // The role line has five values where six are needed; the warning caption reads LSFFIT.
  ASSERT_TRUE(Run("NLLSF_FIT\nFALSE\n0 4 1 3 2\n"));
  EXPECT_TRUE(Begins(Warnings().back(), L"LSFFIT\n\n[NLLSF_FIT] WRONG NUMBER [NEED 6]")) << WideToUtf8(Warnings().back().c_str());
}

} // namespace
