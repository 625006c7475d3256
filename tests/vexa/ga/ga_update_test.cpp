// The GA simulation update: the choice and order of the sets (with the real
// qor), a "SINE" set's baseline, "LINE" sets, the genes applied to a loaded
// set, the scalars of the further sets and their fit, the frequency-scale
// check worked out by hand, and the refusals: a missing program, a qor that
// overstays its time (ended, never finishing later) and a second update.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "platform/thread.h"
#include "support/input_spoil.h"
#include "tests/vexa/ga/ga_answers.h"
#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/core/text.h"
#include "vexa/ga/ga_rotor_copy.h"
#include "vexa/ga/ga_update.h"
#include "vexa/records/mti.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/simfiles/sim_lines.h"

namespace {

namespace fs = std::filesystem;
using ga_test::WriteText;

using ga_test::Asked;
using ga_test::Has;

// A spectrum for the fit: the set's lines do not matter here.
double Model(double f) { return 2.0 + std::cos(0.9 * f); }
BOOL StandInWriteBin(TCHAR *out_flnm, short sim_set, BOOL) {
  short c = Sim.Dsp_Assoc_Chn[sim_set];
  std::vector<float> v;
  for (ULONG i = 0; i < Dsp.Fl_Sz[3][c]; i++) v.push_back((float)Model(Dsp.Init_FrqAbs + i * Dsp.Frq_Stp[3]));
  FILE *fp = fopen(WideToUtf8(out_flnm).c_str(), "wb");
  if (!fp) return FALSE;
  fwrite(v.data(), sizeof(float), v.size(), fp);
  fclose(fp);
  return TRUE;
}

void RunUpdate(short s0) { GaRunProcessThread((LPVOID)(uintptr_t)s0); }

}  // namespace

class GaUpdateTest : public GaTest {
 protected:
  void SetUp() override {
    GaTest::SetUp();
    answers_ = std::make_unique<ga_test::AnswerScope>();
    saved_dsp_ = std::make_unique<DSPDEF>(Dsp);
    for (short s = 0; s < 9; s++) wcscpy(Sim.Dsp_TFlnm[s], (L"GaSim" + std::wstring(1, L'A' + s)).c_str());
    // qor's example molecule as GA sets 0 to 2, origins 1000 MHz apart.
    ASSERT_TRUE(ga_test::LoadExampleRotor(8));
    for (int g = 0; g < 3; g++) {
      Ga2QorPrmCopy(&Ga[g], FALSE);
      wcscpy(Ga[g].Func_Name, L"SIM");
      Ga[g].Origin += 1000.0 * g;
    }
    for (short s = 0; s < 9; s++) wcscpy(Sim.Asn_TFlnm[s], L"Example.asn");
    Ga[0].Num_Sets = 1;
    Dsp.ScrUpdate_Stat = 1;
  }
  void TearDown() override {
    GaSetQorWaitMs(GA_QOR_WAIT_MS);
    Mti.FuncThread_Stat[0] = 0;
    for (short s = 0; s < 9; s++) SimFIFreeVXS(s, &Sim, FALSE);
    Dsp = *saved_dsp_;
    answers_.reset();
    GaTest::TearDown();
  }
  std::unique_ptr<ga_test::AnswerScope> answers_;
  std::unique_ptr<DSPDEF> saved_dsp_;
};

// Three sets from simulation set 7: 7 + 3 - 1 is not below 9, so only GA set
// 0 is computed, into set 7, with the set's genes applied.
TEST_F(GaUpdateTest, OneSetWhenTheChainDoesNotFit) {
  Ga[0].Num_Sets = 3;
  Ga[0].Expt_OffSet = 0.3;
  Ga[0].Expt_Slope = 0.002;
  Ga[0].LS_Gau_FWHM = 1.25;
  Ga[0].LS_Lor_FWHM = 0.5;
  Ga[0].LS_NumLWs = 7;
  Ga[0].RTemp[0] = 6.0;
  Ga[0].RTemp[1] = 2.0;
  Ga[0].RTemp_Wt = 0.25;
  Sim.Dsp_Scalar[7] = 2.0;
  WriteText("Mutra_ExptData.dat", "  1234.5  1.0\n1235.0 2.0\n");
  ga_test::SetRules({{L"ADJUST SCALARS", IDNO}, {L"PERFORM FIT", IDNO}});
  RunUpdate(7);
  auto t = Asked();
  EXPECT_FALSE(Has(t, L"RUN CALC FOR ALL"));
  EXPECT_TRUE(Has(t, L"ADJUST SCALARS FOR REMAINING [2] GA SETS: [YES] | IGNORE [NO]?"));
  ASSERT_GT(Sim.FI_Lines[7], 0);
  EXPECT_EQ(Sim.FI_Lines[8], 0);
  EXPECT_TRUE(fs::exists("GaSimH.VXS"));
  EXPECT_EQ(Sim.Dsp_Stat[7], 1);
  EXPECT_EQ(Sim.FI_TDM_Nrm_Stat[7], 1);
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(Sim.FI_TDM_Pc[7][i], Ga[0].TDM_Pc[i]);
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[7][0], 6.0);
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[7][1], 12.0);
  EXPECT_DOUBLE_EQ(Sim.FI_RTemp[7][2], 0.25);
  EXPECT_DOUBLE_EQ(Sim.Dsp_OffSet[7], -0.15);
  EXPECT_DOUBLE_EQ(Sim.Dsp_Slope[7], -0.002);
  EXPECT_DOUBLE_EQ(Sim.Dsp_Intercept[7], 1234.5);
  EXPECT_DOUBLE_EQ(Sim.LS_Gau_FWHM[7], 1.25);
  EXPECT_DOUBLE_EQ(Sim.LS_Lor_FWHM[7], 0.5);
  EXPECT_EQ(Sim.LS_NumLWs[7], 7);
  EXPECT_EQ(Sim.TDM_TrackBar_Stat[7], 1);
  EXPECT_EQ(Sim.Temp_TrackBar_Stat[7], 1);
  EXPECT_EQ(Sim.FI_Jkk_Update_Stat, 1);
  EXPECT_STREQ(Qor.Sim_TFlnm, L"NO_SIM");
  EXPECT_EQ(Qor.Sim_Lines, 0);
  EXPECT_EQ(Dsp.ScrUpdate_Stat, 1);
  EXPECT_FALSE(fs::exists("QOR.VXS"));  // renamed to the set's name
}

// Three sets from set 0, all chosen: GA sets 2, 1, 0 into simulation sets
// 2, 1, 0, in this order.
TEST_F(GaUpdateTest, AllSetsHighestFirst) {
  Ga[0].Num_Sets = 3;
  ga_test::SetRules({{L"ADJUST SCALARS", IDNO}, {L"PERFORM FIT", IDNO}});
  RunUpdate(0);
  EXPECT_TRUE(Has(Asked(), L"GA SIM UPDATE\n\nRUN CALC FOR ALL [3] GA SETS | SINGLE SET: [YES] | [NO]?"));
  for (short s = 0; s < 3; s++) ASSERT_GT(Sim.FI_Lines[s], 0) << s;
  EXPECT_EQ(Sim.FI_Lines[1], Sim.FI_Lines[0]);
  for (short s = 1; s < 3; s++)
    for (LONG i = 0; i < Sim.FI_Lines[0]; i += 7)
      EXPECT_NEAR(Sim.FI_Sim_Erg[s][i] - Sim.FI_Sim_Erg[0][i], 1000.0 * s, 1e-6) << s << " " << i;
  auto t2 = fs::last_write_time("GaSimC.VXS"), t1 = fs::last_write_time("GaSimB.VXS"),
       t0 = fs::last_write_time("GaSimA.VXS");
  EXPECT_LT(t2, t1);
  EXPECT_LT(t1, t0);
}

// A rotor set followed by a "SINE" set, from set 3: the sine genes become the
// baseline of set 3, which then takes the rotor result; set 4 is not loaded
// and the scaling stops at the "SINE" set.
TEST_F(GaUpdateTest, SineSetGivesTheBaselineOfTheSetBefore) {
  Ga[0].Num_Sets = 2;
  GADEF &sine = Ga[1];
  wcscpy(sine.Func_Name, L"SINE");
  sine.Func1 = 0.004;
  sine.Func2 = 0.75;
  sine.LS_Lor_FWHM = 0.125;
  sine.LS_Gau_FWHM = 0.01;
  ga_test::SetRules({{L"PERFORM FIT", IDNO}});
  RunUpdate(3);
  EXPECT_EQ(Sine_Set, 3);
  EXPECT_EQ(Sim.Sine_TrackBar_Stat[3], 1);
  EXPECT_DOUBLE_EQ(Sim.Dsp_SinePeriod_Beg[3][0], 0.004);
  EXPECT_DOUBLE_EQ(Sim.Dsp_SineAmp[3][0], 0.75);
  EXPECT_DOUBLE_EQ(Sim.Dsp_SinePhase[3][0], 0.125);
  EXPECT_DOUBLE_EQ(Sim.Dsp_SineDamp[3], 0.01);
  EXPECT_GT(Sim.FI_Lines[3], 0);
  EXPECT_EQ(Sim.FI_Lines[4], 0);
  EXPECT_FALSE(fs::exists("GaSimE.VXS"));
  EXPECT_EQ(Sim.Sum_Stat[3], 0);
  EXPECT_EQ(Sim.Sum_Stat[4], 0);
}

// "LINE" at GA set 1: simulation set 1 is left alone and the scaling of step
// 5 stops there; the rescaling after the fit passes over it.
TEST_F(GaUpdateTest, LineSetStopsTheScaling) {
  Ga[0].Num_Sets = 3;
  wcscpy(Ga[0].Func_Name, L"LINE");
  wcscpy(Ga[1].Func_Name, L"LINE");
  Ga[2].Sim_Scalar = 0.5;
  Sim.Dsp_Scalar[0] = 4.0;
  Sim.Dsp_Scalar[1] = 9.0;
  Sim.Dsp_Scalar[2] = 7.0;
  ga_test::SetRules({{L"PERFORM FIT", IDNO}});
  RunUpdate(0);
  EXPECT_EQ(Sim.FI_Lines[1], 0);
  EXPECT_GT(Sim.FI_Lines[2], 0);
  EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[1], 9.0);
  EXPECT_EQ(Sim.Sum_Stat[0], 0);
  EXPECT_EQ(Sim.Sum_Stat[2], 0);
  EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[2], 2.0);  // from the last step, which passes "LINE" sets over
}

// Scalar 4 and a second set of scalar 0.5 give 2 with both summing flags;
// the fit with the factor 0.5 makes the first 2 and the second 1.
TEST_F(GaUpdateTest, ScalarsOfTheFurtherSetsFollowTheFit) {
  Ga[0].Num_Sets = 2;
  wcscpy(Ga[0].Func_Name, L"LINE");
  Ga[1].Sim_Scalar = 0.5;
  Sim.Dsp_Scalar[0] = 4.0;
  Sim.Dsp_OffSet[0] = 0.0;
  Sim.Dsp_Slope[0] = 0.0;
  Sim.Dsp_Assoc_Chn[0] = 2;
  Dsp.Init_FrqAbs = 500.0;
  Dsp.Pts_FSR = 4;
  Dsp.Fsr = 1.0;
  Dsp.Frq_Stp[3] = 0.25;
  Dsp.Fl_Sz[3][2] = 400;
  OpsLinks.SimFIWriteBin = StandInWriteBin;
  std::string data;
  char row[80];
  for (int i = 0; i < 50; i++) {
    double f = 510.0 + 0.25 * i;
    std::snprintf(row, sizeof row, "%.8lf %.12lf\n", f, 0.5 * (float)Model(f));
    data += row;
  }
  WriteText("Mutra_ExptData.dat", data);
  ga_test::SetRules({{L"RUN CALC FOR ALL", IDNO}});
  RunUpdate(0);
  auto t = Asked();
  EXPECT_TRUE(Has(t, L"PERFORM FIT OF OVERALL SCALAR TO GA EXPT DATA [Mutra_ExptData.dat] FILE [YES] | ABORT "
                     L"[NO]?\n\nDATA IN FILE MAY BE DIFFERENT FROM THE DISPLAYED DATA"));
  EXPECT_EQ(Sim.Sum_Stat[0], 1);
  EXPECT_EQ(Sim.Sum_Stat[1], 1);
  EXPECT_NEAR(Sim.Dsp_Scalar[0], 2.0, 1e-6);
  EXPECT_NEAR(Sim.Dsp_Scalar[1], 1.0, 1e-6);
  EXPECT_EQ(ga_test::LastStatus(3), L"LS-FIT COMPLETE - UPDATING SIM(S)");
  EXPECT_EQ(Win.Mark_LAry[0][0], 40);
  EXPECT_EQ(Win.Mark_LAry[0][1], 89);
}

// The frequency-scale check, worked out by hand for a grid of 0.5 from 1000.
TEST_F(GaUpdateTest, FrequencyScaleCheck) {
  struct Case {
    const char *name;
    double f0, step, scalar;
    int answer;
    const wchar_t *text;
    double new_step, new_start;
  } cases[] = {
      {"on_the_grid", 1003.0, 0.5, 1.0, IDYES,
       L"X FRQ STP VARIED IN GA\n\nNEW STP\t\t=[0.5000000000]\nDATA STP RATIO\t=[1.0000000000]\nUPD RATIO\t=[1.0000000000]\n"
       L"INIT ABS FRQ SHIFT\t=[0.000000]\n\nNO ADJUSTMENT NEEDED",
       0.5, 1000.0},
      // d = 3.2: k = 6 (6.4 rounded), new step 0.505, start 1003.2 - 6 x 0.505.
      {"scaled_above", 1003.2, 0.5, 1.01, IDYES,
       L"X FRQ STP VARIED IN GA\n\nNEW STP\t\t=[0.5050000000]\nDATA STP RATIO\t=[1.0000000000]\nUPD RATIO\t=[1.0100000000]\n"
       L"INIT ABS FRQ SHIFT\t=[0.170000]\n\nADJUST CALIBRATION FACTORS: [YES] | [NO]?",
       0.505, 1000.17},
      // d = -3.2: k = -6, start 996.8 + 6 x 0.505; a data step of 0.25 halves the ratio.
      {"scaled_below", 996.8, 0.25, 1.01, IDYES,
       L"X FRQ STP VARIED IN GA\n\nNEW STP\t\t=[0.2525000000]\nDATA STP RATIO\t=[0.5000000000]\nUPD RATIO\t=[0.5050000000]\n"
       L"INIT ABS FRQ SHIFT\t=[-1.685000]\n\nADJUST CALIBRATION FACTORS: [YES] | [NO]?",
       0.2525, 998.315},
      {"declined", 1003.2, 0.5, 1.01, IDNO, nullptr, 0.5, 1000.0},
  };
  wcscpy(Ga[0].Func_Name, L"LINE");
  Ga[0].Expt_FrqScalar_Stat = 1;
  for (const Case &c : cases) {
    Dsp.Init_FrqAbs = 1000.0;
    Dsp.Frq_Stp[3] = 0.5;
    Dsp.Pts_FSR = 2;
    Dsp.Fsr = 1.0;
    Mti.FuncThread_Stat[0] = 1;  // a build under way: no new one is started
    Ga[0].Expt_FrqScalar = c.scalar;
    std::string data;
    char row[80];
    for (int i = 0; i < 11; i++) {
      std::snprintf(row, sizeof row, "%.8lf 1.0\n", c.f0 + c.step * i);
      data += row;
    }
    WriteText("Mutra_ExptData.dat", data);
    ga_test::ClearAsked();
    ga_test::SetRules({{L"PERFORM FIT", IDNO}, {L"ADJUST CALIBRATION", c.answer}});
    RunUpdate(0);
    auto t = Asked();
    ASSERT_EQ(t.size(), 2u) << c.name;
    if (c.text) {
      EXPECT_EQ(t[0], c.text) << c.name;
    }
    EXPECT_NEAR(Dsp.Frq_Stp[3], c.new_step, 1e-12) << c.name;
    EXPECT_NEAR(Dsp.Init_FrqAbs, c.new_start, 1e-9) << c.name;
    EXPECT_NEAR(Dsp.Fsr, 2.0 * c.new_step, 1e-12) << c.name;
    EXPECT_EQ(Dsp.ScrUpdate_Stat, 1) << c.name;
  }
  // Equal first and last frequencies are refused.
  WriteText("Mutra_ExptData.dat", "1000.0 1.0\n1001.0 1.0\n1000.0 1.0\n");
  ga_test::ClearAsked();
  RunUpdate(0);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_NE(Asked()[0].find(L"EQUAL FIRST AND LAST FREQUENCIES"), std::wstring::npos);
  std::filesystem::remove("Mutra_ExptData.dat");
  ga_test::ClearAsked();
  RunUpdate(0);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0],
            L"ASCII FILE [Mutra_ExptData.dat] NEEDED FOR FRQ SCALE ADJUSTMENT NOT PRESENT\n\nABORTING");
}

// A missing program ends the update with painting on again; a qor that
// overstays its time (named with ".exe") is ended and never finishes later.
TEST_F(GaUpdateTest, MissingProgramAndTimeOut) {
  wcscpy(Qor.Exe_Path, L"/nonexistent/qor");
  RunUpdate(0);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0], L"PROGRAM [/nonexistent/qor] NOT FOUND\n\nCHECK PATH");
  EXPECT_EQ(Dsp.ScrUpdate_Stat, 1);
  EXPECT_FALSE(fs::exists("QOR.in"));
  ga_test::ClearAsked();
  // The back-end path file names programs with ".exe": the name without it runs.
  wcscpy(Qor.Exe_Path, (fs::path(SLOW_PROGRAM).wstring() + L".exe").c_str());
  WriteText("slow_ms.txt", "1500");
  GaSetQorWaitMs(300);
  auto begin = std::chrono::steady_clock::now();
  RunUpdate(0);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1400));
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0], L"QOR CALC TIMED OUT\n\nABORTING");
  EXPECT_TRUE(fs::exists("slow_started"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1700));
  EXPECT_FALSE(fs::exists("slow_finished"));
  EXPECT_EQ(Dsp.ScrUpdate_Stat, 1);
}

// A second update while one runs is refused; the first ends by itself.
TEST_F(GaUpdateTest, SecondUpdateIsRefused) {
  wcscpy(Qor.Exe_Path, fs::path(SLOW_PROGRAM).wstring().c_str());
  WriteText("slow_ms.txt", "600");
  ga_test::SetRules({{L"OPEN LOG FILE", IDNO}});
  ASSERT_TRUE(GaRunProcessStart(0));
  EXPECT_TRUE(GaRunProcessRunning());
  EXPECT_FALSE(GaRunProcessStart(0));
  EXPECT_TRUE(Has(Asked(), L"GA SIM UPDATE STILL RUNNING\n\nWAIT FOR IT TO FINISH"));
  for (int i = 0; i < 500 && GaRunProcessRunning(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(GaRunProcessRunning());
  EXPECT_TRUE(fs::exists("slow_finished"));
  EXPECT_TRUE(Has(Asked(), L"QOR FAILED"));
}

// The data file whose first number becomes the intercept of the updated set:
// one that is no regular file, or that changed while it was read or before
// the set's file is written again with it, ends the update with a warning
// naming it and the cause; the set keeps its intercept and is not shown as
// updated.
struct DataSpoil {
  SpoilKind spoil;
  int check;
};
void PrintTo(const DataSpoil &d, std::ostream *os) { *os << d.spoil.name << " " << d.check; }
class GaUpdateDataFile : public GaUpdateTest, public ::testing::WithParamInterface<DataSpoil> {
 protected:
  void TearDown() override {
    UnspoilInputs();
    GaUpdateTest::TearDown();
  }
};

TEST_P(GaUpdateDataFile, ASpoiledDataFileEndsTheUpdate) {
  WriteText("Mutra_ExptData.dat", "  1234.5  1.0\n1235.0 2.0\n");
  Sim.Dsp_Intercept[7] = 7.0;
  SpoilInput("Mutra_ExptData.dat", GetParam().spoil.spoil, GetParam().check);
  RunUpdate(7);
  UnspoilInputs();
  EXPECT_EQ(Sim.Dsp_Intercept[7], 7.0);
  EXPECT_EQ(Sim.Dsp_Stat[7], 0);
  bool named = false;
  for (const std::wstring &t : Asked())
    named = named || (t.find(L"[Mutra_ExptData.dat]") != std::wstring::npos &&
                      t.find(GetParam().spoil.cause) != std::wstring::npos);
  EXPECT_TRUE(named);
  EXPECT_EQ(Dsp.ScrUpdate_Stat, 1);
}

std::vector<DataSpoil> DataSpoils() {
  std::vector<DataSpoil> v;
  for (const SpoilKind &s : Spoils()) {
    if (!s.cause) continue;  // an empty file or one without a number gives the intercept 0
    v.push_back({s, 1});
    if (SpoilIsChange(s.spoil)) v.push_back({s, 2});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Spoils, GaUpdateDataFile, ::testing::ValuesIn(DataSpoils()), [](const auto &info) {
  return std::string(info.param.spoil.name) + (info.param.check > 1 ? "BeforeTheSetIsWritten" : "");
});
