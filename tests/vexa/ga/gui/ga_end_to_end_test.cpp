// The whole GA road through dialog 20001: data 2.5 times the synthesised
// spectrum of qor's example molecule at known constants (computed by an
// update of GA set 0 at those constants), GA set 0 then starting 1 % off;
// RUN writes the data file from the displayed channel and "Mutra.gai" and
// starts the stand-in optimizer, whose population is centred on the known
// constants; SHOW POP reads it, GET AVE PRMS takes the means, SIM UPD runs
// the real qor on the update thread and fits the overall scalar: 2.5 times
// the old one, with the marks on the ends of the data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/vexa/ga/gui/ga_gui_fixture.h"
#include "vexa/core/text.h"
#include "vexa/ga/ga_rotor_copy.h"
#include "vexa/opseq/ops_links.h"
#include "vexa/rotor/rotor_file.h"
#include "vexa/simfiles/sim_lines.h"
#include "vexa/simulation/binary_spectrum.h"
#include "vexa/simulation/synthesis.h"

namespace {

namespace fs = std::filesystem;
using ga_test::Asked;
using ga_test::Has;

std::vector<float> Floats(const std::filesystem::path &p) {
  std::vector<unsigned char> b = TempDir::ReadBytes(p);
  std::vector<float> v(b.size() / 4);
  std::memcpy(v.data(), b.data(), v.size() * 4);
  return v;
}

}  // namespace

class GaEndToEndTest : public GaGuiTest {
 protected:
  static void SetUpTestSuite() {
    GaGuiTest::SetUpTestSuite();
    InitializeCriticalSection(&SimPlot_lpCritSect);
  }
  void SetUp() override {
    GaGuiTest::SetUp();
    saved_write_bin_ = OpsLinks.SimFIWriteBin;
    OpsLinks.SimFIWriteBin = SimFIWriteBinScratch;  // as the program links it
  }
  void TearDown() override {
    OpsLinks.SimFIWriteBin = saved_write_bin_;
    GaGuiTest::TearDown();
  }
  BOOL (*saved_write_bin_)(TCHAR *, short, BOOL) = nullptr;
};

TEST_F(GaEndToEndTest, RunReadAverageUpdateAndFit) {
  ASSERT_TRUE(ga_test::LoadExampleRotor(8));
  // The known constants as a GA set: ground A, B, C and the excited A delta varied.
  GADEF &g = Ga[0];
  Ga2QorPrmCopy(&g, FALSE);
  const int genes[4] = {0, 1, 2, 15};
  double target[4];
  std::string targets = "spread 0.05\n";
  for (int i = 0; i < 4; i++) {
    int s = genes[i] / 15, k = genes[i] % 15;
    target[i] = g.RC_Prm[s][k];
    g.RC_Stat[s][k] = 1;
    g.RC_Prm_Lo[s][k] = target[i] - 0.02 * std::fabs(target[i]);
    g.RC_Prm_Hi[s][k] = target[i] + 0.02 * std::fabs(target[i]);
    char row[80];
    std::snprintf(row, sizeof row, "%d %.17g\n", genes[i], target[i]);
    targets += row;
  }
  ga_test::WriteText("mutra_targets.txt", targets);
  // The data: an update of GA set 0 at the known constants into set A, its
  // synthesis on channel 0 (25 MHz a point around the band), times 2.5.
  g.LS_Gau_FWHM = 40.0;
  g.LS_Lor_FWHM = 5.0;
  g.Num_Sets = 1;
  Sim.Dsp_Assoc_Chn[0] = 0;
  wcscpy(Sim.Dsp_TFlnm[0], L"Truth");
  wcscpy(Sim.Asn_TFlnm[0], L"Example.asn");
  Sim.Dsp_Scalar[0] = 1.0;
  Sim.Dsp_OffSet[0] = 0.0;
  Sim.Dsp_Slope[0] = 0.0;
  Sim.Sum_Stat[0] = 0;
  Dsp.Frq_Stp[3] = 25.0;
  Dsp.Pts_Pxl[3] = 1.0;
  Dsp.Pts_FSR = 1;
  Dsp.Fsr = 25.0;
  ga_test::SetRules({{L"PERFORM FIT", IDNO}});
  GaRunProcessThread((LPVOID)0);
  ASSERT_GT(Sim.FI_Lines[0], 20);
  ASSERT_TRUE(ga_test::Asked().size() == 1) << std::string(ga_test::Asked()[0].begin(), ga_test::Asked()[0].end());
  double lo = *std::min_element(Sim.FI_Sim_Erg[0], Sim.FI_Sim_Erg[0] + Sim.FI_Lines[0]);
  double hi = *std::max_element(Sim.FI_Sim_Erg[0], Sim.FI_Sim_Erg[0] + Sim.FI_Lines[0]);
  Dsp.Init_FrqAbs = std::floor(lo) - 500.0;
  const ULONG N = (ULONG)((hi + 500.0 - Dsp.Init_FrqAbs) / 25.0);
  WriteChannel("Data.bin", std::vector<float>(N, 0.0f));
  wcscpy(Dsp.TFlnm[0], L"Data.bin");
  Dsp.Fl_Sz[3][0] = N;
  Dsp.Dsp_Stat[0] = 0;
  WinActiveChannelMake(0);
  Cnv.Limit_Stat[0] = 0;
  TCHAR truth[] = L"Truth.bin";
  ASSERT_TRUE(SimFIWriteBin(truth, 0, FALSE));
  std::vector<float> data = Floats("Truth.bin");
  ASSERT_EQ(data.size(), N);
  float top = *std::max_element(data.begin(), data.end());
  ASSERT_GT(top, 0.0f);
  for (float &v : data) v *= 2.5f;
  WriteChannel("Data.bin", data);
  SimFIFreeVXS(0, &Sim, FALSE);
  wcscpy(Sim.Dsp_TFlnm[0], L"E2ESim");
  Sim.Dsp_Scalar[0] = 1.0;
  ga_test::ClearAsked();
  // GA set 0 starts 1 % off; a small population.
  for (int i = 0; i < 4; i++) g.RC_Prm[genes[i] / 15][genes[i] % 15] *= 1.01;
  g.Pop_Size = 40;
  g.Num_Gen = 20;
  g.ExptDisk_Stat = 0;
  g.Num_Sets = 1;
  wcscpy(g.Chn_Lbl_TStr, L"B");
  ga_test::SetRules({{L"APPLY DISPLAY SCALAR", IDNO}, {L"[B] SIM", IDNO}});
  Mti.Proc_Use = 5;
  TestRunModal(MAKEINTRESOURCE(20001), Win.Parent_Hwnd, GaDialogProc, 0, [&](HWND dlg) {
    TestType(dlg, 20009, fs::path(MUTRA_STANDIN).wstring());
    TestType(dlg, 20012, L"E2E");
    TestClick(dlg, 20008);
    ASSERT_TRUE(TestPumpUntil([] { return fs::exists("mutra_done"); }, 30000));
    EXPECT_TRUE(Has(Asked(), L"DATA FILE [Mutra_ExptData.dat] WILL BE CREATED FROM DISPLAYED DATA [Data.bin]"));
    EXPECT_TRUE(fs::exists("Mutra.gai"));
    TestClick(dlg, 20025);
    ASSERT_EQ(Ga[0].Gene_Tot, 4);
    ASSERT_TRUE(Win.Child_Stat[0][0]);
    Paint(0, 0);
    SavePng(Win.Child_Hwnd[0][0], "ga_end_to_end_population");
    TestClick(dlg, 20033);
    for (int i = 0; i < 4; i++)
      EXPECT_NEAR(g.RC_Prm[genes[i] / 15][genes[i] % 15], target[i], 1e-9 * std::fabs(target[i])) << genes[i];
    TestSelect(dlg, 20036, 0);
    ASSERT_TRUE(GaRunProcessRunning() || Sim.FI_Lines[0] > 0);
    ASSERT_TRUE(TestPumpUntil([] { return !GaRunProcessRunning(); }, 60000));
    TestClick(dlg, IDOK);
  });
  auto t = Asked();
  EXPECT_TRUE(Has(t, L"[A] SIM [E2ESim]\n\nCREATE SIM [YES] | ABORT [NO]?"));
  EXPECT_TRUE(Has(t, L"PERFORM FIT OF OVERALL SCALAR TO GA EXPT DATA [Mutra_ExptData.dat]"));
  for (const std::wstring &q : t)
    EXPECT_EQ(q.find(L"ABORTING"), std::wstring::npos) << std::string(q.begin(), q.end());
  // The stand-in was started with its three arguments and read every point.
  EXPECT_EQ(ga_test::ReadText("mutra_args.txt"),
            "Mutra.gai\nE2E.out\n5\nrows 50\ndata " + std::to_string(N) + "\n");
  EXPECT_GT(Sim.FI_Lines[0], 20);
  EXPECT_NEAR(Sim.Dsp_Scalar[0], 2.5, 2.5e-6);
  EXPECT_EQ(Win.Mark_LAry[0][0], 0);
  EXPECT_EQ(Win.Mark_LAry[0][1], (LONG)N - 1);
  EXPECT_EQ(MainStatus(3), L"LS-FIT COMPLETE - UPDATING SIM(S)");
  EXPECT_TRUE(fs::exists("E2ESim.VXS"));
  EXPECT_FALSE(fs::exists("Sim__Tmp.bin"));
}
