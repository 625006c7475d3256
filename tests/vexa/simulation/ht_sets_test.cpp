// Fit sets built from HITRAN sets: the questions of the build, lines taken
// between the marks above the cutoff with their sidebands and added lines,
// sorted with their sources, long intervals, refusals; the refresh from the
// sources; and the sequence conditions from pressure, temperature and path
// series files.
#include "vexa/simulation/ht_sets.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/temp_dir.h"
#include "tests/vexa/simulation/ht_fixture.h"
#include "vexa/core/picker_links.h"
#include "vexa/records/lsf.h"
#include "vexa/simfiles/sim_hooks.h"
#include "vexa/simulation/ht_line.h"

namespace {

// A line at raw point p of the fixture's axis (1000 + p / 64), before its
// pressure shift of -0.005 per atm.
HtLine At(LONG p, float s, short lbl = 11) {
  return {kInit + p * kRawStep + 0.005, s, 0.16f, 0.8f, 0.7f, -0.005f, 200.0, lbl};
}

class HtSets : public HtFixture {
 protected:
  static inline std::vector<std::wstring> cutoffs;   // answers of the input box, in order
  static inline std::vector<short> saved;            // sets the save dialog was opened for

  static BOOL InputBox() {
    if (cutoffs.empty()) return FALSE;
    std::wcscpy(Dsp.EditPostKill_InputStr, cutoffs.front().c_str());
    cutoffs.erase(cutoffs.begin());
    return TRUE;
  }
  static BOOL SaveDialog(HWND, short form, short s) {
    if (form == 2) saved.push_back(s);
    return TRUE;
  }

  void SetUp() override {
    HtFixture::SetUp();
    Lsf = kLsf0;
    for (short f = 0; f < SIM_SETS; f++) FreeRelations(f);
    cutoffs.clear();
    saved.clear();
    SimHooks.DspEditPostKillDialog = InputBox;
    FilePickerLink.SimFIWriteWin95 = SaveDialog;
    Dsp.Fl_Sz[3][0] = 1000;
    box_answer = IDYES;
  }
  void TearDown() override {
    SimHooks.DspEditPostKillDialog = nullptr;
    FilePickerLink.SimFIWriteWin95 = nullptr;
    for (short f = 0; f < SIM_SETS; f++) FreeRelations(f);
    HtFixture::TearDown();
  }
  static void FreeRelations(short f) {
    SFree1Dim(&Lsf.UpdHT_Sim_Idx[f]);
    LFree1Dim(&Lsf.UpdHT_Lin_Idx[f]);
    SFree1Dim(&Lsf.UpdHT_GroupLbl_Set[f]);
    BFree1Dim(&Lsf.UpdHT_Var_Stat[f]);
    DFree1Dim(&Sim.FI_Sim_ItnSave[f]);
    Sim.FI_Sim_ItnSave_Sz[f] = 0;
  }
  static void Marks(LONG m0, LONG m1) {
    Win.Mark_LAry[0][0] = m0;
    Win.Mark_LAry[0][1] = m1;
  }
  // The HITRAN values of line i of set s after a synthesis.
  static double Frq(short s, LONG i) { return Sim.FI_Sim_HTFrq[s][i]; }
};

// Set A (current, HITRAN) and set C (summed) into set I, with sidebands:
// every line above the cutoff, sorted by centre, each with its source; the
// sidebands name their parents at their sorted places.
TEST_F(HtSets, TwoHitranSetsIntoSetIWithSidebands) {
  BuildHitran(0, {At(300, 1e-20f), At(700, 2e-20f), At(100, 1e-24f)});
  BuildHitran(2, {At(500, 3e-20f)});
  Sim.Sum_Stat[2] = TRUE;
  Sim.Dsp_Assoc_Chn[0] = 0;
  Lsf.UpdHT_EOM_Stat[8] = TRUE;
  Lsf.UpdHT_EOM_CtrFrq[8] = 1010.0;
  Lsf.UpdHT_EOM_ItnScl[8] = 0.5f;
  Marks(50, 900);
  cutoffs = {L"0.001", L""};  // set A's cutoff leaves out its weak line; set C's is 0.01
  ASSERT_TRUE(SimHT2VXSSum(0, TRUE, 0, 0));
  const short f = 8;
  ASSERT_EQ(Sim.FI_Lines[f], 6);
  EXPECT_EQ(Lsf.UpdHT_ItnCut[f][0], 0.001f);
  EXPECT_EQ(Lsf.UpdHT_ItnCut[f][2], 0.01f);
  EXPECT_EQ(Lsf.UpdHT_Lines[f][0], 4);
  EXPECT_EQ(Lsf.UpdHT_Lines[f][2], 2);
  for (LONG i = 1; i < 6; i++) EXPECT_LE(Sim.FI_Sim_Erg[f][i - 1], Sim.FI_Sim_Erg[f][i]);
  int hitran = 0;
  for (LONG i = 0; i < 6; i++) {
    const short src = Lsf.UpdHT_Sim_Idx[f][i];
    const LONG j = Lsf.UpdHT_Lin_Idx[f][i];
    if (src != f) {
      hitran++;
      EXPECT_EQ(Sim.FI_Sim_Erg[f][i], Frq(src, j));
      EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[f][i], Sim.FI_Sim_HTItn[src][j]);
      EXPECT_EQ(Sim.FI_Lor_FWHM[f][i], Sim.FI_Lor_FWHM[src][j]);
      EXPECT_EQ(Sim.FI_BT_Lbl[f][i], src == 0 ? 'A' : 'C');
    } else {
      // A sideband: its parent is a HITRAN line at its sorted place.
      ASSERT_GE(j, 0);
      ASSERT_LT(j, 6);
      EXPECT_NE(Lsf.UpdHT_Sim_Idx[f][j], f);
      EXPECT_NEAR(Sim.FI_Sim_Erg[f][i], 1010.0 + (1010.0 - Sim.FI_Sim_Erg[f][j]) / 2.0, 1e-9);
      EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[f][i], Sim.FI_Sim_Itn[f][j] * 0.5f);
      EXPECT_FLOAT_EQ(Sim.FI_Lor_FWHM[f][i], Sim.FI_Lor_FWHM[f][j] / 2.0f);
      EXPECT_EQ(Sim.FI_BT_Lbl[f][i], Lsf.UpdHT_Sim_Idx[f][j] == 0 ? 'a' : 'c');
    }
    const short g = Lsf.UpdHT_GroupLbl_Set[f][i];
    ASSERT_LT(g, 18);
    EXPECT_EQ(Lsf.UpdHT_GroupLbl_TList[f][g][0], Sim.FI_BT_Lbl[f][i]);
  }
  EXPECT_EQ(hitran, 3);
  EXPECT_EQ(Lsf.UpdHT_GroupLbl_Tot[f], 4);
  EXPECT_EQ(std::wstring(Sim.SimType_TStr[f]), L"VIB");
  EXPECT_TRUE(Sim.FI_LS_IdvWidth_Stat[f] && Sim.FI_LS_NLLsf_Stat[f] && Sim.LS_Nrm_Stat[f]);
  EXPECT_FALSE(Sim.Dsp_Stat[f]);  // built from a HITRAN set: not displayed
  EXPECT_EQ(saved, std::vector<short>{8});
  EXPECT_TRUE(HasBox(L"Question|SIM HITRAN CONVERSION TO VXS FILE\n\nMARKER RANGE FROM [50] TO [900]"));
  EXPECT_TRUE(HasBox(L"Question|[C] SIM [Synth]\n\nCOADD [YES]"));
  EXPECT_TRUE(HasBox(L"Info|[I] SIM [NoName]\n\nSIM LINES=[4] ASSIGNED BETWEEN LIMITS"));
  EXPECT_TRUE(HasStatus(L"3|[A] SIM [Synth] - LENGTH/SCALAR/OFFSET SET TO EXPT CHN=[0]"));
}

TEST_F(HtSets, CutoffOfAllLinesAndOfNone) {
  BuildHitran(0, {At(300, 1e-20f), At(400, 1e-30f)});
  Sim.Dsp_Assoc_Chn[0] = 0;
  Marks(0, 0);  // no range marked: the whole channel
  cutoffs = {L"-1.0"};
  ASSERT_TRUE(SimHT2VXSSum(0, TRUE, 0, 0));
  EXPECT_EQ(Sim.FI_Lines[8], 2);
  EXPECT_TRUE(HasBox(L"Question|SIM HITRAN CONVERSION TO VXS FIT FILE\n\nMARKER RANGE NOT SET"));
  cutoffs = {L"1e10"};
  boxes.clear();
  EXPECT_FALSE(SimHT2VXSSum(0, TRUE, 0, 0));
  EXPECT_TRUE(HasBox(L"Error|[I] SIM [NoName]\n\nZERO SIM LINES ACCEPTED\n\nREDUCE CUTOFF\n\nABORTING"));
  // Cancelling the cutoff ends the build.
  boxes.clear();
  EXPECT_FALSE(SimHT2VXSSum(0, TRUE, 0, 0));
}

// A current set that is not HITRAN becomes the fit set; a summed set answered
// No is left out and the next one taken.
TEST_F(HtSets, CurrentSetBecomesTheFitSet) {
  BuildSet(4, {{1003.0, 1.0f, 'A'}, {1004.0, 1.0f, 'A'}});
  BuildHitran(1, {At(200, 1e-20f)});
  BuildHitran(2, {At(600, 1e-20f), At(650, 1e-20f)});
  Sim.Sum_Stat[1] = Sim.Sum_Stat[2] = TRUE;
  WinActiveChannelMake(0);  // no associated channel: the active one
  Marks(100, 800);
  cutoffs = {L""};
  // Set B's co-add answered No, set C's Yes.
  SetMessageBoxHandler([](HWND, const TCHAR *text, const TCHAR *caption, UINT type) -> int {
    boxes.push_back(std::wstring(caption) + L"|" + text);
    if ((type & MB_BUTTONMASK) == MB_OK) return IDOK;
    return std::wstring(text).find(L"[C] SIM") != std::wstring::npos ? IDYES : IDNO;
  });
  ASSERT_TRUE(SimHT2VXSSum(4, TRUE, 0, 0));
  EXPECT_EQ(Sim.FI_Lines[4], 2);
  for (LONG i = 0; i < 2; i++) EXPECT_EQ(Lsf.UpdHT_Sim_Idx[4][i], 2);
  EXPECT_TRUE(Sim.Dsp_Stat[4]);
  EXPECT_TRUE(HasStatus(L"ACTIVE EXPT CHN=[0]"));
  EXPECT_EQ(saved, std::vector<short>{4});
}

// The whole marked interval is converted, also beyond one drawing buffer.
TEST_F(HtSets, LongIntervalsGoThroughTheSynthesisInPieces) {
  BuildHitran(0, {At(5000, 1e-20f), At(25000, 1e-20f), At(47000, 1e-20f)});
  LONG all = 0;
  EXPECT_TRUE(SimHT2VXS(0, 8, &all, 0, 50000, FALSE));
  EXPECT_EQ(all, 3);
  EXPECT_EQ(Sim.FI_Idx_Beg[0], 0);
  EXPECT_EQ(Sim.FI_Idx_End[0], 2);
}

TEST_F(HtSets, RefusalsOfTheConversion) {
  BuildHitran(0, {At(300, 1e-20f)});
  BuildSet(3, {{1003.0, 1.0f, 'A'}});
  LONG all = 0;
  EXPECT_FALSE(SimHT2VXS(0, 8, &all, 800, 100, FALSE));
  EXPECT_TRUE(HasBox(L"Warning|[A] SIM [Synth]\n\nMARKS IN REVERSE ORDER [800] > [100]\n\nABORTING"));
  EXPECT_FALSE(SimHT2VXS(0, 0, &all, 100, 800, FALSE));  // a set into itself
  EXPECT_FALSE(SimHT2VXS(3, 8, &all, 100, 800, FALSE));  // not HITRAN
  EXPECT_FALSE(SimHT2VXS(0, 8, &all, 600, 800, FALSE));  // no line in the window
  EXPECT_TRUE(HasBox(L"Error|[A] SIM [Synth]\n\nZERO SIM LINES BETWEEN LIMITS\n\nREDEFINE LIMITS\n\nABORTING"));
  EXPECT_EQ(all, 0);
  // No HITRAN set to convert into a current set that is not HITRAN.
  Sim.Dsp_Assoc_Chn[3] = 0;
  Marks(100, 800);
  EXPECT_FALSE(SimHT2VXSSum(3, TRUE, 0, 0));
  EXPECT_TRUE(HasBox(L"Warning|[D] SIM [Synth]\n\nNO HITRAN SET CONVERTED"));
  EXPECT_EQ(Sim.FI_Lines[3], 1);
  // Nothing to refer to.
  Sim.Dsp_Assoc_Chn[0] = 9;
  WinActiveChannelMake(9);
  EXPECT_FALSE(SimHT2VXSSum(0, TRUE, 0, 0));
  EXPECT_TRUE(HasStatus(L"3|[A] SIM [Synth] DEFINE ASSOCIATED EXPT CHN"));
}

// Added lines (with the conversion that starts the set) at half the widths
// of the first line's source; the fit flags come back when the count stays.
TEST_F(HtSets, AddedLinesAndTheFitFlags) {
  BuildHitran(0, {At(300, 1e-20f), At(400, 2e-20f)});
  Sim.Dsp_Assoc_Chn[0] = 0;
  Lsf.UpdHT_AddLn_Stat[8] = TRUE;
  Lsf.UpdHT_AddLn_Tot[8] = 1;
  double frq = 1005.0;
  float itn = 0.3f;
  Lsf.UpdHT_AddLn_Frq[8] = &frq;
  Lsf.UpdHT_AddLn_Itn[8] = &itn;
  Marks(100, 800);
  cutoffs = {L""};
  ASSERT_TRUE(SimHT2VXSSum(0, TRUE, 0, 0));
  ASSERT_EQ(Sim.FI_Lines[8], 3);
  LONG z = -1;
  for (LONG i = 0; i < 3; i++)
    if (Sim.FI_BT_Lbl[8][i] == 'z') z = i;
  ASSERT_GE(z, 0);
  EXPECT_EQ(Lsf.UpdHT_Lin_Idx[8][z], -1);
  EXPECT_EQ(Sim.FI_Sim_Erg[8][z], 1005.0);
  EXPECT_FLOAT_EQ(Sim.FI_Lor_FWHM[8][z], Sim.FI_Lor_FWHM[0][0] / 2.0f);
  // The flags of a fit survive a rebuild of the same size (asked first).
  for (LONG k = 0; k < 15; k++) Sim.FI_LS_VarStat[8][k] = k % 2;
  cutoffs = {L""};
  ASSERT_TRUE(SimHT2VXSSum(0, TRUE, 0, 0));
  for (LONG k = 0; k < 15; k++) EXPECT_EQ(Sim.FI_LS_VarStat[8][k], k % 2) << k;
  EXPECT_TRUE(HasBox(L"Question|[I] SIM [NoName]\n\nRESTORE VARIATION STATS FOR LSF PARAMETERS [YES] | SKIP [NO]?"));
  Lsf.UpdHT_AddLn_Frq[8] = nullptr;
  Lsf.UpdHT_AddLn_Itn[8] = nullptr;
}

// The refresh takes each line from its source at the source's conditions.
TEST_F(HtSets, RefreshFromTheSources) {
  BuildHitran(0, {At(300, 1e-20f), At(400, 2e-20f)});
  LONG all = 0;
  ASSERT_TRUE(SimHT2VXS(0, 8, &all, 0, 1000, FALSE));
  Sim.HT_Air_Pres[0] = 0.5;
  Sim.HT_Air_Temp[0] = 250.0;
  ASSERT_TRUE(SimHT2VXSUpd(8));
  for (LONG i = 0; i < 2; i++) {
    HT2SIMDEF r{};
    r.HT_Set = 0;
    r.HT_Ln = Lsf.UpdHT_Lin_Idx[8][i];
    r.AirPres_DVal = 0.5;
    r.SelfPres_DVal = 0.01;
    r.AirTemp_DVal = 250.0;
    r.PathLength = 0.1;
    ASSERT_TRUE(SimHTLineCalc(TRUE, &r));
    EXPECT_EQ(Sim.FI_Sim_Erg[8][i], r.SimFrq_DVal);
    EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[8][i], (float)r.SimItn_DVal);
    EXPECT_FLOAT_EQ(Sim.FI_Lor_FWHM[8][i], (float)r.LorWid_DVal);
  }
  EXPECT_EQ(Sim.LS_Lor_FWHM[8], (double)Sim.FI_Lor_FWHM[8][1]);
  // A fit set with lines but no sources is refused.
  BuildSet(5, {{1003.0, 1.0f, 'A'}});
  EXPECT_FALSE(SimHT2VXSUpd(5));
}

// Series files of float32 values, read forward.
void WriteSeries(const char *name, const std::vector<float> &v) {
  FILE *fp = std::fopen(name, "wb");
  std::fwrite(v.data(), 4, v.size(), fp);
  std::fclose(fp);
}

TEST_F(HtSets, SequenceConditionsFromSeriesFiles) {
  TempDir dir;
  BuildHitran(0, {At(300, 1e-20f)});
  LONG all = 0;
  ASSERT_TRUE(SimHT2VXS(0, 8, &all, 0, 1000, FALSE));
  WriteSeries("p.bin", {700, 760, 820, 100});
  WriteSeries("t.bin", {20, 22, 24, 30});
  WriteSeries("l.bin", {1, 2, 3, 4});
  Lsf.UpdHT_Pres_Fd[8] = _wopen(L"p.bin", O_RDONLY);
  Lsf.UpdHT_Temp_Fd[8] = _wopen(L"t.bin", O_RDONLY);
  Lsf.UpdHT_Path_Fd[8] = _wopen(L"l.bin", O_RDONLY);
  Lsf.UpdHT_Pres_Stat[8] = Lsf.UpdHT_Temp_Stat[8] = Lsf.UpdHT_Path_Stat[8] = TRUE;
  Lsf.UpdHT_PTPAve[8] = 3;
  Lsf.SeqCyc_Ct = 0;
  ASSERT_TRUE(SimHT2LSFSum(8));
  EXPECT_NEAR(Sim.HT_Air_Pres[0], 760.0 / 760.0, 1e-12);
  EXPECT_NEAR(Sim.HT_Air_Temp[0], 22.0 + 273.15, 1e-9);
  EXPECT_NEAR(Sim.HT_PathLength[0], 2.0 * 1.49896229, 1e-12);
  EXPECT_TRUE(HasStatus(L"1|PRES=[760.000] TEMP=[22.000][295.150] PATH=[2.000]"));
  HT2SIMDEF r{};
  r.HT_Set = 0;
  r.AirPres_DVal = 1.0;
  r.SelfPres_DVal = 0.01;
  r.AirTemp_DVal = 295.15;
  r.PathLength = 2.0 * 1.49896229;
  ASSERT_TRUE(SimHTLineCalc(TRUE, &r));
  EXPECT_FLOAT_EQ(Sim.FI_Sim_Itn[8][0], (float)r.SimItn_DVal);
  // One value left of each: no whole average; the pass read is dropped.
  ASSERT_TRUE(SimHT2LSFSum(8));
  EXPECT_TRUE(HasBox(L"Warning|[I] SIM [NoName]\n\nPRESSURES FOR AVERAGE=[1] OF [3] NOT READ FROM"));
  EXPECT_NEAR(Sim.HT_Air_Pres[0], 100.0 / 760.0, 1e-12);
  // Nothing left: the defaults.
  boxes.clear();
  ASSERT_TRUE(SimHT2LSFSum(8));
  EXPECT_TRUE(HasBox(L"Warning|[I] SIM [NoName]\n\nAVERAGE COUNT ZERO"));
  EXPECT_NEAR(Sim.HT_Air_Pres[0], 1.0, 1e-12);
  EXPECT_NEAR(Sim.HT_Air_Temp[0], 22.85 + 273.15, 1e-9);
  EXPECT_NEAR(Sim.HT_PathLength[0], 1000.0 * 1.49896229, 1e-9);
  for (int fd : {Lsf.UpdHT_Pres_Fd[8], Lsf.UpdHT_Temp_Fd[8], Lsf.UpdHT_Path_Fd[8]}) _close(fd);
}

}  // namespace
