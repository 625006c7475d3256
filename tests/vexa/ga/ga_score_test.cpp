// The GA experimental data file and the overall-scalar fit: the numeric
// cases worked out by hand in one table, the refusals, and the choices of
// the data file before a run (including its export from a channel).
#include <cmath>
#include <thread>

#include "tests/vexa/ga/ga_fixture.h"
#include "vexa/core/text.h"
#include "vexa/ga/ga_score.h"
#include "vexa/records/mti.h"

namespace {

using ga_test::ReadText;
using ga_test::WriteText;

// The spectrum the stand-in synthesis gives at frequency f.
double Model(double f) { return 1.0 + 0.5 * std::sin(0.7 * f) * std::sin(0.7 * f) + 0.01 * f; }

// What the stand-in saw of the display grid, and on which thread.
struct SynthSeen {
  int calls = 0;
  double start = 0, step = 0, fsr = 0;
  ULONG points = 0;
  BOOL sine = TRUE;
  std::thread::id thread;
  LONG extra = 0;  // values written beyond the grid
};
SynthSeen seen;

// Writes the set's spectrum on the display grid of its channel as floats.
BOOL StandInWriteBin(TCHAR *out_flnm, short sim_set, BOOL sine_stat) {
  short c = Sim.Dsp_Assoc_Chn[sim_set];
  seen.calls++;
  seen.start = Dsp.Init_FrqAbs;
  seen.step = Dsp.Frq_Stp[3];
  seen.fsr = Dsp.Fsr;
  seen.points = Dsp.Fl_Sz[3][c];
  seen.sine = sine_stat;
  seen.thread = std::this_thread::get_id();
  std::vector<float> v;
  for (ULONG i = 0; i < Dsp.Fl_Sz[3][c] + seen.extra; i++) v.push_back((float)Model(Dsp.Init_FrqAbs + i * Dsp.Frq_Stp[3]));
  FILE *fp = fopen(WideToUtf8(out_flnm).c_str(), "wb");
  if (!fp) return FALSE;
  fwrite(v.data(), sizeof(float), v.size(), fp);
  fclose(fp);
  return TRUE;
}

// The GUI-thread call of the update: counted, then run at once.
int gui_calls = 0;
void CountingGuiCall(void (*fn)(void *), void *arg) {
  gui_calls++;
  fn(arg);
}

void WriteData(const std::vector<double> &f, const std::vector<double> &y) {
  std::string t = "# frequency intensity\n";
  char row[100];
  for (size_t i = 0; i < f.size(); i++) {
    std::snprintf(row, sizeof row, "%-16.8lf %-16.12lf 0.0\n", f[i], y[i]);
    t += row;
  }
  WriteText("Mutra_ExptData.dat", t);
}

// One case of the fit: data frequencies and a rule for the intensities, the
// set's display values before, and what must come out.
struct FitCase {
  const char *name;
  std::vector<double> f;
  double (*y)(double f, double m, size_t i);
  double scalar, offset, slope, intercept;
  double frq_scalar;  // 0: the frequency scalar is not varied
  short sine_set;
  BOOL ok;
  double grid_start, grid_step;
  double new_scalar, new_offset;
};

double Twice(double, double m, size_t) { return 2.0 * m; }
double Triple(double, double m, size_t) { return 3.0 * m; }
// Scalar 2, offset 0.2 (b0 = 0.4), factor 0.5.
double Half(double, double m, size_t) { return 0.5 * (m - 0.4) + 0.4; }
// Zeros where the simulation is far from the data take no part.
double WithGaps(double, double m, size_t i) { return i % 3 == 1 ? 0.0 : 2.0 * m; }
// Slope 0.01 about the intercept 100: t = 0.01 (f - 100).
double Sloped(double f, double m, size_t) {
  double t = 0.01 * (f - 100.0);
  return 1.5 * (m - t) + t;
}
// The sine baseline of set 4: amplitude 0.2, period 0.05, phase 0.1 about
// the intercept 0.
double WithSine(double f, double m, size_t) { return 2.5 * m + 0.2 * (1.0 + std::sin(2.0 * M_PI * (f * 0.05 + 0.1))); }

std::vector<double> Grid(double start, double step, int n) {
  std::vector<double> f;
  for (int i = 0; i < n; i++) f.push_back(start + step * i);
  return f;
}

}  // namespace

class GaScoreTest : public GaTest {
 protected:
  void SetUp() override {
    GaTest::SetUp();
    saved_dsp_ = std::make_unique<DSPDEF>(Dsp);
    seen = SynthSeen{};
    OpsLinks.SimFIWriteBin = StandInWriteBin;
    gui_calls = 0;
    GaLinks.GuiThreadCall = CountingGuiCall;
    // The display grid: point 0 at 90, 0.5 per point, 200 points of channel 3.
    Dsp.Init_FrqAbs = 90.0;
    Dsp.Pts_FSR = 2;
    Dsp.Fsr = 1.0;
    Dsp.Frq_Stp[3] = 0.5;
    Dsp.Fl_Sz[3][3] = 200;
    Sim.Dsp_Assoc_Chn[0] = 3;
    Sim.Dsp_Scalar[0] = 1.0;
    Sim.Dsp_OffSet[0] = 0.0;
    Sim.Dsp_Slope[0] = 0.0;
    Sim.Dsp_Intercept[0] = 0.0;
    wcscpy(Sim.Dsp_TFlnm[0], L"GaFit");
  }
  void TearDown() override {
    Dsp = *saved_dsp_;
    GaTest::TearDown();
  }
  std::unique_ptr<DSPDEF> saved_dsp_;
};

TEST_F(GaScoreTest, OverallScalarCases) {
  const FitCase cases[] = {
      {"two_points", {100.0, 102.0}, Twice, 1.0, 0.0, 0.0, 0.0, 0.0, -1, TRUE, 100.0, 2.0, 2.0, 0.0},
      {"frequency_scalar", {100.0, 101.0, 102.0}, Triple, 1.0, 0.0, 0.0, 0.0, 1.5, -1, TRUE, 100.0, 1.5, 3.0, 0.0},
      {"offset_kept", Grid(100.0, 0.25, 40), Half, 2.0, 0.2, 0.0, 0.0, 0.0, -1, TRUE, 100.0, 0.25, 1.0, 0.4},
      {"zero_intensities", Grid(95.0, 0.5, 30), WithGaps, 1.0, 0.0, 0.0, 0.0, 0.0, -1, TRUE, 95.0, 0.5, 2.0, 0.0},
      {"slope_about_intercept", Grid(100.0, 0.5, 30), Sloped, 1.0, 0.0, 0.01, 100.0, 0.0, -1, TRUE, 100.0, 0.5,
       1.5, 0.0},
      {"sine_baseline", Grid(100.0, 0.5, 60), WithSine, 1.0, 0.0, 0.0, 0.0, 0.0, 4, TRUE, 100.0, 0.5, 2.5, 0.0},
      {"one_point", {100.0}, Twice, 1.0, 0.0, 0.0, 0.0, 0.0, -1, FALSE, 0, 0, 1.0, 0.0},
      {"equal_ends", {100.0, 101.0, 100.0}, Twice, 1.0, 0.0, 0.0, 0.0, 0.0, -1, FALSE, 0, 0, 1.0, 0.0},
  };
  Sim.Dsp_SineAmp[4][0] = 0.2;
  Sim.Dsp_SinePeriod_Beg[4][0] = 0.05;
  Sim.Dsp_SinePhase[4][0] = 0.1;
  for (const FitCase &c : cases) {
    seen = SynthSeen{};
    gui_calls = 0;
    boxes_.Clear();
    Sim.Dsp_Scalar[0] = c.scalar;
    Sim.Dsp_OffSet[0] = c.offset;
    Sim.Dsp_Slope[0] = c.slope;
    Sim.Dsp_Intercept[0] = c.intercept;
    Ga[0].Expt_FrqScalar_Stat = c.frq_scalar != 0.0;
    Ga[0].Expt_FrqScalar = c.frq_scalar;
    Sine_Set = c.sine_set;
    // The data on the grid the fit will use, with the stand-in's spectrum.
    std::vector<double> y;
    double step = c.f.size() > 1 ? (c.f.back() - c.f.front()) / (c.f.size() - 1) : 0.0;
    if (c.frq_scalar != 0.0) step *= c.frq_scalar;
    for (size_t i = 0; i < c.f.size(); i++) {
      double g = c.f[0] + step * i;
      y.push_back(c.y(g, (float)Model(g), i));
    }
    WriteData(c.f, y);
    EXPECT_EQ(GaScoreResults(&Ga[0], 0), c.ok) << c.name;
    EXPECT_NEAR(Sim.Dsp_Scalar[0], c.new_scalar, 1e-6 * c.new_scalar) << c.name;
    EXPECT_NEAR(Sim.Dsp_OffSet[0], c.new_offset, 1e-6) << c.name;
    // The display grid is back, the scratch file gone.
    EXPECT_DOUBLE_EQ(Dsp.Init_FrqAbs, 90.0) << c.name;
    EXPECT_DOUBLE_EQ(Dsp.Frq_Stp[3], 0.5) << c.name;
    EXPECT_DOUBLE_EQ(Dsp.Fsr, 1.0) << c.name;
    EXPECT_EQ(Dsp.Fl_Sz[3][3], 200u) << c.name;
    EXPECT_FALSE(std::filesystem::exists("Sim__Tmp.bin")) << c.name;
    if (!c.ok) {
      EXPECT_EQ(seen.calls, 0) << c.name;
      continue;
    }
    EXPECT_TRUE(Texts().empty()) << c.name;
    // The synthesis saw the data grid, without its sine, on the GUI-thread call.
    EXPECT_EQ(seen.calls, 1) << c.name;
    EXPECT_EQ(gui_calls, seen.calls) << c.name;
    EXPECT_NEAR(seen.start, c.grid_start, 1e-9) << c.name;
    EXPECT_NEAR(seen.step, c.grid_step, 1e-9) << c.name;
    EXPECT_NEAR(seen.fsr, c.grid_step * 2, 1e-9) << c.name;
    EXPECT_EQ(seen.points, c.f.size()) << c.name;
    EXPECT_FALSE(seen.sine) << c.name;
    EXPECT_STREQ(Sim.FI_BinFlnm, L"Sim__Tmp.bin");
    EXPECT_TRUE(std::filesystem::exists("LLsf.log"));
    // The marks span the data on the display grid.
    double last = c.f[0] + step * (c.f.size() - 1);
    EXPECT_EQ(Win.Mark_LAry[0][0], (LONG)std::floor((c.f[0] - 90.0) / 0.5 + 0.5)) << c.name;
    EXPECT_EQ(Win.Mark_LAry[0][1], (LONG)std::floor((last - 90.0) / 0.5 + 0.5)) << c.name;
  }
  auto t = Texts();
  ASSERT_EQ(t.size(), 1u);  // one point: no message; equal ends: refused
  EXPECT_EQ(t[0], L"[A] SIM [GaFit]\n\nEXPT DATA FILE [Mutra_ExptData.dat] HAS EQUAL FIRST AND LAST FREQUENCIES\n\nABORTING");
}

TEST_F(GaScoreTest, Refusals) {
  WriteData({100.0, 100.5, 101.0}, {1.0, 2.0, 3.0});
  // Without an associated channel nothing is read or written.
  Sim.Dsp_Assoc_Chn[0] = 9;
  EXPECT_FALSE(GaScoreResults(&Ga[0], 0));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0],
            L"[A] SIM [GaFit]\n\nASSOCIATED EXPT CHN IN SIM CONTROL DIALOG MUST BE DEFINED\n\nABORTING");
  EXPECT_FALSE(std::filesystem::exists("LLsf.log"));
  Sim.Dsp_Assoc_Chn[0] = 3;
  // A spectrum of another length.
  boxes_.Clear();
  seen.extra = 1;
  EXPECT_FALSE(GaScoreResults(&Ga[0], 0));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], L"EXPT DATA FILE [Mutra_ExptData.dat] SZ [3] != SIM FILE SZ [4]\n\nABORTING");
  EXPECT_FALSE(std::filesystem::exists("Sim__Tmp.bin"));
  // No synthesis in the build.
  boxes_.Clear();
  OpsLinks.SimFIWriteBin = nullptr;
  EXPECT_FALSE(GaScoreResults(&Ga[0], 0));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find(L"NOT AVAILABLE"), std::wstring::npos);
  // No data file.
  boxes_.Clear();
  std::filesystem::remove("Mutra_ExptData.dat");
  EXPECT_FALSE(GaScoreResults(&Ga[0], 0));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], L"[A] SIM [GaFit]\n\nASCII FILE [Mutra_ExptData.dat] NEEDED FOR FIT NOT PRESENT\n\nABORTING");
  EXPECT_DOUBLE_EQ(Sim.Dsp_Scalar[0], 1.0);
}

// A view build under way reads the display grid: the synthesis waits for it.
TEST_F(GaScoreTest, WaitsForTheViewBuilder) {
  WriteData(Grid(100.0, 0.5, 10), std::vector<double>(10, 1.0));
  Mti.FuncThread_Stat[0] = 1;
  std::thread builder([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(seen.calls, 0);
    Mti.FuncThread_Stat[0] = 0;
  });
  EXPECT_TRUE(GaScoreResults(&Ga[0], 0));
  builder.join();
  EXPECT_EQ(seen.calls, 1);
}

// The data file before a run: not needed, kept, refused, or exported from
// the active channel.
TEST_F(GaScoreTest, DataFileBeforeARun) {
  GADEF &g = Ga[0];
  // "AWG": no question.
  g.Score_Func_Sel = 3;
  EXPECT_TRUE(GaWriteAsciiDataFile(&g));
  EXPECT_TRUE(Texts().empty());
  g.Score_Func_Sel = 0;
  // No generations: only the triplet question; the file is left alone.
  g.Num_Gen = 0;
  boxes_.Queue(IDNO);
  EXPECT_FALSE(GaWriteAsciiDataFile(&g));
  EXPECT_TRUE(GaWriteAsciiDataFile(&g));
  EXPECT_EQ(g.ExptDisk_Stat, 1);
  EXPECT_EQ(Texts()[0], L"GaWriteAsciiDataFile()\n\nRUNNING TRIPLET LINE FIT PROGRAM\n\nCONTINUE [YES] | ABORT [NO]?");
  EXPECT_FALSE(std::filesystem::exists("Mutra_ExptData.dat"));
  g.Num_Gen = 500;
  // The file is missing while DISK is set: warning, DISK cleared.
  boxes_.Clear();
  EXPECT_FALSE(GaWriteAsciiDataFile(&g));
  EXPECT_EQ(g.ExptDisk_Stat, 0);
  EXPECT_EQ(Texts().back(),
            L"FAILED TO OPEN ASCII DATA FILE [Mutra_ExptData.dat] FOR READING\n\nDISK STAT NOW UNCHECKED SO RETRY\n\n"
            L"ABORTING");
  // The file exists: USE FILE sets DISK, and the next run asks whether it is used.
  WriteText("Mutra_ExptData.dat", "1 2\n3 4\n");
  boxes_.Clear();
  boxes_.Queue(IDNO);
  EXPECT_TRUE(GaWriteAsciiDataFile(&g));
  EXPECT_EQ(g.ExptDisk_Stat, 1);
  EXPECT_EQ(Texts()[0],
            L"STARTING GA RUN FOR [500] GENERATIONS\n\nDATA FILE [Mutra_ExptData.dat] EXISTS\n\nOVERWRITE [YES] | USE "
            L"FILE [NO] | ABORT [CANCEL]?");
  EXPECT_EQ(boxes_.Boxes()[0].type & MB_BUTTONMASK, (UINT)MB_YESNOCANCEL);
  EXPECT_EQ(ReadText("Mutra_ExptData.dat"), "1 2\n3 4\n");
  boxes_.Clear();
  EXPECT_TRUE(GaWriteAsciiDataFile(&g));
  EXPECT_EQ(Texts()[0],
            L"STARTING GA RUN FOR [500] GENERATIONS\n\nDATA FILE [Mutra_ExptData.dat] WILL BE USED\n\nCONTINUE [YES] | "
            L"ABORT [NO]?");
  g.ExptDisk_Stat = 0;
  boxes_.Queue(IDCANCEL);
  EXPECT_FALSE(GaWriteAsciiDataFile(&g));
  // Written from channel 3, raw data without the display scalar.
  std::filesystem::remove("Mutra_ExptData.dat");
  const float chan[4] = {1.5f, 2.5f, 0.0f, 4.25f};
  TempDir::WriteBytes("Chan3.bin", std::vector<unsigned char>((const unsigned char *)chan, (const unsigned char *)(chan + 4)));
  wcscpy(Dsp.TFlnm[3], L"Chan3.bin");
  Dsp.Dsp_Stat[3] = 0;
  WinActiveChannelMake(3);
  Cnv.Limit_Stat[0] = 0;
  boxes_.Clear();
  boxes_.Queue(IDYES);
  boxes_.Queue(IDNO);
  EXPECT_TRUE(GaWriteAsciiDataFile(&g));
  EXPECT_EQ(g.ExptDisk_Stat, 1);
  EXPECT_EQ(Texts()[0],
            L"STARTING GA RUN FOR [500] GENERATIONS\n\nDATA FILE [Mutra_ExptData.dat] WILL BE CREATED FROM DISPLAYED "
            L"DATA [Chan3.bin]\n\nCONTINUE [YES] | ABORT [NO]?");
  std::string data = ReadText("Mutra_ExptData.dat");
  EXPECT_EQ(data.substr(0, 35), "90.00000000      1.500000e+00     \n");
  double f = 0, v = 0;
  ASSERT_EQ(std::sscanf(data.c_str() + data.rfind("\n", data.size() - 2) + 1, "%lf %lf", &f, &v), 2);
  EXPECT_DOUBLE_EQ(f, 91.5);
  EXPECT_DOUBLE_EQ(v, 4.25);
}
