// Painting of the main plot on the real main window: rows and columns of the
// channels by the mapping, the cursor cross, simulations with residuals and
// sums, the residual file and moments, markers and marks, point marks,
// suspended painting, printed pages and start-up inside the first paint.
#include <chrono>
#include <cmath>

#include "plot_fixture.h"
#include "support/input_change.h"
#include "support/msgbox_recorder.h"

namespace {

std::vector<float> Constant(size_t n, float v) { return std::vector<float>(n, v); }

// The averaged moments of the residual entries d (0 for the points not
// compared) over the m compared points, computed here in double: the mean,
// and the rms about it of the entries rounded to single precision.
void AveragedMoments(const std::vector<double> &d, LONG m, double *mean1, double *rms) {
  double sum = 0, mean = 0, sq = 0;
  for (double r : d) sum += r;
  for (double r : d) mean += (float)r;
  mean /= m;
  for (double r : d) sq += ((float)r - mean) * ((float)r - mean);
  *mean1 = sum / m;
  *rms = std::sqrt(sq / m);
}

TEST_F(PlotTest, ConstantChannelsLieOnTheRowsOfTheirMapping) {
  WriteChannel("a.bin", Constant(1000, 3.3f));
  WriteChannel("d.bin", Constant(1000, 23.7f));
  Show(1, L"d.bin", 0.02, 4.1, 5);
  Dsp.Dig_Stat[1] = 1;
  Show(0, L"a.bin", 1.0, 0.55, 2);
  Paint();
  ASSERT_GT(Win.Y_Data_Sz, 100);
  EXPECT_EQ(Win.X_Data_Sz, Win.Page_Pixels);
  int r0 = RowOf(0, 3.3f), r1 = RowOf(1, 23.7f);
  ASSERT_NE(r0, r1);
  for (int x : {5, 100, 400}) {
    EXPECT_EQ(Pixel(x, r0), DspColor(2)) << x;
    EXPECT_EQ(Pixel(x, r0 - 1), Background()) << x;
    EXPECT_EQ(Pixel(x, r0 + 1), Background()) << x;
    EXPECT_EQ(Pixel(x, r1), DspColor(5)) << x;
  }
  EXPECT_EQ(Win.Act_NChns, 2);
  EXPECT_EQ(Win.Act_ChnList[0], 0);
  EXPECT_EQ(Win.Act_ChnList[1], 1);
  // The pixel rows kept for the residual traces are the unclamped rows.
  EXPECT_NEAR(Win.P_DrawAry[0][10], Win.Y_Scr_Bot - Win.Y_Data_Sz * (3.3f + 0.55) / 10.0, 1e-3);
}

TEST_F(PlotTest, RawPointsFallOnTheirColumnsAndValuesBeyondTheFrameOnItsEdges) {
  std::vector<float> v(1000, 0.05f);
  v[250] = 1e10f;                                  // far above the top
  v[400] = -1e10f;                                 // far below the bottom
  v[500] = std::numeric_limits<float>::quiet_NaN();  // not a number
  WriteChannel("s.bin", v);
  Show(0, L"s.bin", 1.0, 0.0, 3);
  Win.X_Data_Init = 100;
  Paint();
  EXPECT_EQ(Win.X_Data_Init, 100);
  int base = RowOf(0, 0.05f);
  // Raw point p is column p - 100: the spike rises at column 150, clamped to row 0.
  EXPECT_EQ(Pixel(150, 1), DspColor(3));
  EXPECT_EQ(Pixel(147, 1), Background());
  EXPECT_EQ(Pixel(300, Win.Y_Scr_Bot), DspColor(3));
  EXPECT_EQ(Pixel(200, base), DspColor(3));
  EXPECT_EQ(Pixel(200, 1), Background());
}

// Channels of different lengths lie on one axis: a line at the same raw
// point is drawn at the same column in every channel, in the raw view from a
// window start the shorter channel ends in, and in the reduced view LOW,
// where the shorter channel's view (as many points as the active one's)
// spans half the data.
TEST_F(PlotTest, ChannelsOfDifferentLengthsLieOnOneAxis) {
  std::vector<float> longer(20000, 0.5f), shorter(10000, 0.5f);
  for (int i = 4000 - 20; i <= 4000 + 20; i++) longer[(size_t)i] = shorter[(size_t)i] = 9.0f;
  for (int i = 9800 - 2; i <= 9800 + 2; i++) longer[(size_t)i] = shorter[(size_t)i] = 9.0f;
  WriteChannel("short.bin", shorter);
  WriteChannel("long.bin", longer);
  Show(1, L"short.bin", 1.0, 0.4, 5);
  Show(0, L"long.bin", 1.0, 0.0, 2);
  // Raw view, window from raw point 9600: the short channel ends 400 points
  // on, and is drawn there, not from a start of its own.
  Win.X_Data_Init = 9600;
  Paint();
  EXPECT_EQ(Win.X_Data_Init, 9600);
  const int top_long = RowOf(0, 9.0f), top_short = RowOf(1, 9.0f);
  EXPECT_EQ(Pixel(200, top_long), DspColor(2));
  EXPECT_EQ(Pixel(200, top_short), DspColor(5));
  EXPECT_EQ(Pixel(499, top_short), Background());
  EXPECT_EQ(Pixel(450, RowOf(1, 0.5f)), Background()) << "nothing beyond the short channel's end";
  EXPECT_EQ(Pixel(690, RowOf(0, 0.5f)), DspColor(2));

  // LOW: the views built by a pass at this window's width.
  Win.X_View = 0;
  Win.X_Data_Init = 0;
  ASSERT_TRUE(DisplayViewBuildStart(FALSE, TRUE));
  ASSERT_TRUE(TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0; }, 20000));
  Paint();
  ASSERT_EQ(Dsp.Fl_Sz[0][0], Dsp.Fl_Sz[0][1]);
  const double step = Dsp.Pts_Pxl[0];
  ASSERT_NEAR(step, 20000.0 / Dsp.Fl_Sz[0][0], 1e-9);
  const int col = (int)std::lround(4000.0 / step);
  EXPECT_EQ(Pixel(col, top_long), DspColor(2));
  EXPECT_EQ(Pixel(col, top_short), DspColor(5));
  // Not at the column of its own view point (twice as far out).
  EXPECT_EQ(Pixel(2 * col, top_short), Background());
}

TEST_F(PlotTest, CursorCrossWithDopplerBarsOnlyWithAnActiveChannel) {
  WriteChannel("a.bin", Constant(1000, 9.5f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  MakeSet(0, {500.0});
  Sim.Dsp_Stat[0] = 1;
  Win.CW_X_Width = 10;
  Win.X_Cursor = 300;
  Paint();
  Win.Y_Cursor = 200 + Win.ToolBar_YOffSet;
  Paint();  // the first paint met a displayed set: Doppler bars from now on
  ASSERT_EQ(Win.CW_DopplerLine_Stat, 1);
  const COLORREF b = Border();
  for (int x : {290, 295, 309}) EXPECT_EQ(Pixel(x, 200), b) << x;
  EXPECT_EQ(Pixel(311, 200), Background());
  for (int y : {190, 199, 209}) EXPECT_EQ(Pixel(300, y), b) << y;
  for (int y : {191, 205, 210}) {
    EXPECT_EQ(Pixel(290, y), b) << y;
    EXPECT_EQ(Pixel(310, y), b) << y;
  }
  // The readout of the cross: part 1, with the value under it.
  EXPECT_EQ(StatusText(1).substr(0, 7), L"[0] X(M");
  EXPECT_NE(StatusText(1).find(L" Pt    300"), std::wstring::npos) << StatusText(1);
  // Cursor window frequencies follow the cross.
  EXPECT_DOUBLE_EQ(Win.CW_XFrq_Low, ScreenPos2AbsFrq(3, 0, 290));
  EXPECT_DOUBLE_EQ(Win.CW_XFrq_High, ScreenPos2AbsFrq(3, 0, 310));
  // No active channel: channels still drawn, no cross.
  WinActiveChannelMake(9);
  Paint();
  EXPECT_EQ(Pixel(295, 200), Background());
  EXPECT_EQ(Pixel(10, RowOf(0, 9.5f)), DspColor(2));
}

TEST_F(PlotTest, SuspendedPaintingShowsTheBackgroundOnly) {
  WriteChannel("a.bin", Constant(1000, 5.25f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  Dsp.ScrUpdate_Stat = 0;
  Paint();
  EXPECT_EQ(Pixel(100, RowOf(0, 5.25f)), Background());
  Dsp.ScrUpdate_Stat = 1;
  Paint();
  EXPECT_EQ(Pixel(100, RowOf(0, 5.25f)), DspColor(2));
}

TEST_F(PlotTest, SimulationWithResidualTraceOverItsChannel) {
  std::vector<float> data(1000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (float)(1.5 + 0.5 * std::sin(i * 0.01));
  WriteChannel("a.bin", data);
  Show(0, L"a.bin", 1.0, 0.0, 2);
  MakeSet(0, {500.0});
  Sim.Dsp_Stat[0] = 1;
  Sim.Dsp_Assoc_Chn[0] = 0;
  Sim.Res_Stat[0] = 1;
  Sim.Res_Mult[0] = 1.0;
  Sim.Res_OffSet[0] = 0.3;
  Paint();
  int x = 700 / 2;
  double sim_row = Win.Y_Scr_Bot - Win.Y_Data_Sz * Profile(0).At(x) / 10.0;
  double data_row = Win.Y_Scr_Bot - Win.Y_Data_Sz * data[x] / 10.0;
  EXPECT_EQ(Pixel(x, (int)sim_row), SimColor(Sim.Color_No[0]));
  // The residual rises where the data exceed the simulation.
  double b = Win.Y_Scr_Bot - 0.3 * Win.Y_Data_Sz;
  int res_row = (int)(b - (sim_row - data_row));
  // Rows are differences of rows kept as floats: the trace is within a row.
  int hits = 0;
  for (int y = res_row - 1; y <= res_row + 1; y++) hits += Pixel(x, y) == SimColor(Sim.Color_No[0]);
  EXPECT_GE(hits, 1);
  EXPECT_LT(res_row, (int)b);
  EXPECT_EQ(Pixel(20, (int)b), DspColor(9));  // zero line
}

struct ResidualCase {
  const char *name;
  BOOL limits;
  LONG lo, hi;
  BOOL ave;
  LONG n;  // points of the channel
};

class ResidualFile : public PlotTest, public ::testing::WithParamInterface<ResidualCase> {};

// Res.bin holds simulation - data per raw point (0 where the data are 0);
// the moments are recomputed here in double.
TEST_P(ResidualFile, HoldsSimulationMinusDataAndTheMomentsMatch) {
  const ResidualCase &c = GetParam();
  const LONG N = c.n;
  std::vector<float> data(N);
  for (LONG i = 0; i < N; i++) data[i] = (i % 97 == 0) ? 0.0f : (float)(1.0 + 0.3 * std::cos(i * 0.02));
  WriteChannel("a.bin", data);
  Show(0, L"a.bin", 1.0, 0.0, 2);
  MakeSet(0, {1000.0});
  Sim.Dsp_Stat[0] = 1;
  Sim.Dsp_Assoc_Chn[0] = 9;  // synthesised in the plot's scale
  Dsp.Mult[0] = 2.0;
  Dsp.OffSet[0] = -0.25;
  Sim.Res_Stat[0] = 1;
  Sim.Res_1Mom_Stat[0] = Sim.Res_2Mom_Stat[0] = 1;
  Sim.Res_1MomAve_Stat[0] = Sim.Res_2MomAve_Stat[0] = c.ave;
  Sim.Res_Bin_WtStat[0] = 1;
  Cnv.Limit_Stat[0] = c.limits;
  Win.Mark_LAry[0][0] = c.lo;
  Win.Mark_LAry[0][1] = c.hi;
  Paint();
  EXPECT_EQ(Sim.Res_Bin_WtStat[0], 0);
  LONG lower = c.limits ? c.lo : 0;
  LONG upper = c.limits && c.hi > c.lo && c.hi <= N ? c.hi : N;
  std::vector<float> file = ReadFloats("Res.bin");
  ASSERT_EQ((LONG)file.size(), upper - lower);
  auto sim_in_data_units = [&](LONG p) { return Profile(0).At(p) / Dsp.Mult[0] - Dsp.OffSet[0]; };
  for (LONG p = lower; p < upper; p++) {
    float want = data[p] == 0.0f ? 0.0f : (float)(sim_in_data_units(p) - data[p]);
    ASSERT_NEAR(file[p - lower], want, 1e-5) << p;
  }
  LONG last = std::min(upper, N - 1);
  double sum = 0, sq = 0;
  LONG n = 0, m = 0;
  std::vector<double> d;
  for (LONG p = lower; p <= last; p++, n++) {
    double r = data[p] == 0.0f ? 0.0 : sim_in_data_units(p) - data[p];
    if (data[p] != 0.0f) m++;
    d.push_back(r);
  }
  for (double r : d) sum += r;
  if (c.ave) {
    double mean1, rms;
    AveragedMoments(d, m, &mean1, &rms);
    EXPECT_NEAR(Sim.Res_1Mom[0], mean1, 1e-9);
    EXPECT_NEAR(Sim.Res_2Mom[0], rms, 1e-9);
  } else {
    for (double r : d) sq += r * r;
    EXPECT_NEAR(Sim.Res_1Mom[0], sum, 1e-6 * std::fabs(sum) + 1e-6);  // the synthesis is in floats
    EXPECT_NEAR(Sim.Res_2Mom[0], sq, 1e-6 * sq);
  }
  EXPECT_EQ(StatusText(3), L"ZERO POINTS REJECTED IN MOMENT CALC=[" + std::to_wstring(n - m) + L"]");
}

INSTANTIATE_TEST_SUITE_P(Cases, ResidualFile,
                         ::testing::Values(ResidualCase{"WholeChannel", FALSE, 0, 0, FALSE, 3000},
                                           ResidualCase{"BetweenMarks", TRUE, 1000, 2000, TRUE, 3000},
                                           ResidualCase{"MarkBeyondTheEnd", TRUE, 2500, 9000, TRUE, 3000},
                                           // Many blocks: the moments are summed as the pass goes.
                                           ResidualCase{"LongChannel", FALSE, 0, 0, TRUE, 400000}),
                         [](const ::testing::TestParamInfo<ResidualCase> &i) { return std::string(i.param.name); });

// A channel of zeros (a writer that failed) has no point to compare: no
// moments (not zeros, which read as a simulation that lies on its data),
// said beside the rejected count, whichever form the moments take.
TEST_F(PlotTest, AllPointsRejectedGiveNoMomentsAndSummedSetsCountOnce) {
  WriteChannel("z.bin", Constant(800, 0.0f));
  WriteChannel("a.bin", Constant(800, 1.25f));
  Show(0, L"z.bin", 1.0, 0.0, 2);
  MakeSet(0, {100.0});
  Sim.Dsp_Stat[0] = 1;
  Sim.Dsp_Assoc_Chn[0] = 0;
  Sim.Res_Stat[0] = Sim.Res_1Mom_Stat[0] = Sim.Res_2Mom_Stat[0] = 1;
  for (BOOL averaged : {TRUE, FALSE}) {
    Sim.Res_1MomAve_Stat[0] = Sim.Res_2MomAve_Stat[0] = averaged;
    Sim.Res_1Mom[0] = Sim.Res_2Mom[0] = 7.0;
    Paint();
    EXPECT_TRUE(std::isnan(Sim.Res_1Mom[0])) << averaged;
    EXPECT_TRUE(std::isnan(Sim.Res_2Mom[0])) << averaged;
    EXPECT_EQ(ResidualOutcome(0).compared, 0);
    EXPECT_EQ(StatusText(3),
              L"ZERO POINTS REJECTED IN MOMENT CALC=[800] - RESIDUAL OF SET [A] NOT COMPUTED: NO POINT COMPARED");
  }
  Sim.Res_1MomAve_Stat[0] = Sim.Res_2MomAve_Stat[0] = 1;
  // Two summed sets against channel 0: the first runs the pass for the sum.
  Show(0, L"a.bin", 1.0, 0.0, 2);
  MakeSet(1, {200.0});
  for (short s = 0; s < 2; s++) {
    Sim.Dsp_Stat[s] = 1;
    Sim.Sum_Stat[s] = 1;
    Sim.Dsp_Assoc_Chn[s] = 0;
    Sim.Res_Stat[s] = Sim.Res_1Mom_Stat[s] = 1;
    Sim.Res_1MomAve_Stat[s] = 0;
    Sim.Res_1Mom[s] = 7.0;
    Sim.Res_2Mom_Stat[s] = 0;
  }
  Profile(1).base = 0.5;
  Paint();
  double sum = 0;
  for (LONG p = 0; p < 800; p++) sum += Profile(0).At(p) + Profile(1).At(p) - 1.25;
  EXPECT_NEAR(Sim.Res_1Mom[0], sum, 1e-3 * std::fabs(sum));
  EXPECT_EQ(Sim.Res_1Mom[1], 7.0);
}

// A residual file that cannot be written (its folder is missing) names the
// system's reason in its warning; the request is done and the moments are
// still computed.
TEST_F(PlotTest, ResidualFileThatCannotBeWrittenNamesTheReason) {
  WriteChannel("a.bin", std::vector<float>(500, 1.0f));
  ResidualOn(0, L"a.bin", 250.0, TRUE);
  ChannelNoteViewsRead(0);
  TCHAR kept[200];
  wcscpy(kept, Sim.Res_BinFlnm);
  wcscpy(Sim.Res_BinFlnm, L"nodir/Res.bin");
  Sim.Res_Bin_WtStat[0] = 1;
  Sim.Res_1Mom[0] = 7.0;
  MsgBoxRecorder boxes;
  Paint();
  wcscpy(Sim.Res_BinFlnm, kept);
  int named = 0;
  for (const RecordedBox &b : boxes.Boxes())
    named += b.caption == L"Warning" &&
             b.text.find(L"FAILED TO OPEN BINARY FILE [nodir/Res.bin] FOR WRITING: No such file or directory") !=
                 std::wstring::npos;
  EXPECT_EQ(named, 1);
  EXPECT_EQ(Sim.Res_Bin_WtStat[0], 0);
  EXPECT_NE(Sim.Res_1Mom[0], 7.0);
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}

struct ChannelChange {
  const char *name;
  LONG points_after;  // the channel's points after the change
  const wchar_t *cause;
};

class ResidualOfAChangedChannel : public PlotTest, public ::testing::WithParamInterface<ChannelChange> {};

// The channel file changes after its views were built: cut to half, or cut
// and grown again with zeros (as a writer that starts over leaves it). The
// paint neither ends the program nor takes the file as data: the residual
// file stays as it was, the moments are none (NaN, no earlier value left as
// if it were the data's) and the status bar names the file until the user
// acts, also after the repaint that ends the rebuild.
// Once the views are rebuilt the residual is that of the file as it now is.
TEST_P(ResidualOfAChangedChannel, IsNamedWithheldAndFollowsTheRebuild) {
  const ChannelChange &c = GetParam();
  std::vector<float> data(1000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (float)(1.2 + 0.3 * std::sin(i * 0.05));
  WriteChannel("a.bin", data);
  ResidualOn(0, L"a.bin", 500.0, TRUE);
  ChannelNoteViewsRead(0);  // as the view build notes the file it used
  Sim.Res_1Mom[0] = Sim.Res_2Mom[0] = 7.0;
  Sim.Res_Bin_WtStat[0] = 1;
  std::ofstream("Res.bin", std::ios::binary) << "earlier";
  const auto written = std::filesystem::last_write_time("a.bin");
  std::filesystem::resize_file("a.bin", 4 * 500);
  std::filesystem::resize_file("a.bin", 4 * (uintmax_t)c.points_after);
  std::filesystem::last_write_time("a.bin", written + std::chrono::seconds(2));
  // In LOW, where the residual pass is the first to read the file (the raw
  // view's reader would name the change first). The builder is busy: the
  // paint alone shows what the pass does.
  Win.X_View = 0;
  Mti.FuncThread_Stat[0] = 1;
  Paint();
  Mti.FuncThread_Stat[0] = 0;
  const std::wstring notice =
      std::wstring(L"[0] [a.bin] ") + c.cause + L" - RESIDUAL OF SET [A] NOT COMPUTED, VIEWS REBUILT";
  EXPECT_NE(NoticeText().find(notice), std::wstring::npos) << PlatformToUtf8(NoticeText());
  // Shown in a narrow window: its channel and file first, its end last.
  EXPECT_EQ(StatusText(3).rfind(L"[0] [a.bin] ", 0), 0u) << PlatformToUtf8(StatusText(3));
  EXPECT_EQ(TestStatusPartShown(Win.StatusBar_Hwnd, 3), StatusText(3));
  // No earlier moment stands as the data's.
  EXPECT_TRUE(std::isnan(Sim.Res_1Mom[0]));
  EXPECT_TRUE(std::isnan(Sim.Res_2Mom[0]));
  EXPECT_EQ(TempDir::ReadBytes("Res.bin"), std::vector<unsigned char>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  EXPECT_EQ(Sim.Res_Bin_WtStat[0], 1) << "the request waits for the rebuilt views";
  EXPECT_EQ(Dsp.VxiVxo_Upd_Stat[0], 1);

  // The next paint starts the rebuild; its end repaints with the residual.
  Paint();
  ASSERT_TRUE(TestPumpUntil([] { return Mti.FuncThread_Stat[0] == 0 && ResidualOutcome(0).withheld.empty() &&
                                        ResidualOutcome(0).ran; }, 20000));
  EXPECT_EQ(Dsp.Fl_Sz[3][0], (ULONG)c.points_after);
  EXPECT_EQ(TempDir::ReadBytes("Res.bin").size(), 4u * (size_t)c.points_after);
  double sum = 0;
  LONG m = 0;
  for (LONG p = 0; p < 500; p++, m++) sum += Profile(0).At(p) - data[(size_t)p];
  EXPECT_NEAR(Sim.Res_1Mom[0], sum / m, 1e-5);
  EXPECT_EQ(ResidualOutcome(0).compared, 500);
  // The repaint after the rebuild does not hide what the user has not seen;
  // the next key does, and the moments' line is there behind it.
  EXPECT_NE(NoticeText().find(notice), std::wstring::npos) << PlatformToUtf8(NoticeText());
  TestKey(Win.Parent_Hwnd, VK_SHIFT);
  TestPump();
  EXPECT_EQ(StatusText(3), L"ZERO POINTS REJECTED IN MOMENT CALC=[" + std::to_wstring(c.points_after - 500) + L"]");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResidualOfAChangedChannel,
    ::testing::Values(
        ChannelChange{"Cut", 500, L"HOLDS [500] POINTS, ITS VIEWS WERE BUILT FROM [1000]: THE FILE CHANGED SINCE"},
        ChannelChange{"RegrownWithZeros", 1000, L"WAS WRITTEN AFTER ITS VIEWS WERE BUILT: THE FILE CHANGED SINCE"}),
    [](const auto &info) { return std::string(info.param.name); });

// Values that are no finite numbers count as 0, as the values beyond 1e18
// do: they are left out of the moments and named with their NaN. A channel
// of NaN alone has no point to compare.
TEST_F(PlotTest, ResidualLeavesOutAndNamesValuesThatAreNoFiniteNumbers) {
  std::vector<float> data(2000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (float)(1.0 + 0.2 * std::cos(i * 0.03));
  for (size_t i = 5; i < data.size(); i += 50) data[i] = std::nanf("");
  data[7] = INFINITY;
  data[9] = -3e20f;
  WriteChannel("n.bin", data);
  ResidualOn(0, L"n.bin", 700.0, TRUE);
  Paint();
  LONG m = 0;
  std::vector<double> d;
  for (LONG p = 0; p < 2000; p++) {
    const float v = data[(size_t)p];
    const bool ok = std::isfinite(v) && std::fabs(v) <= 1e18f;
    d.push_back(ok ? Profile(0).At(p) - v : 0.0);
    m += ok;
  }
  double mean1, rms;
  AveragedMoments(d, m, &mean1, &rms);
  EXPECT_NEAR(Sim.Res_1Mom[0], mean1, 1e-6);
  EXPECT_NEAR(Sim.Res_2Mom[0], rms, 1e-6);
  EXPECT_EQ(ResidualOutcome(0).invalid, 42);
  EXPECT_EQ(ResidualOutcome(0).nan, 40);
  EXPECT_EQ(StatusText(3),
            L"ZERO POINTS REJECTED IN MOMENT CALC=[42] - [0] [n.bin] HOLDS [42] VALUES THAT ARE NO FINITE NUMBERS, "
            L"OF THEM [40] NaN AND [2] INFINITE OR BEYOND 1e18: TAKEN AS 0");

  WriteChannel("n.bin", std::vector<float>(2000, std::nanf("")));
  Sim.Res_1Mom[0] = Sim.Res_2Mom[0] = 7.0;
  Paint();
  EXPECT_TRUE(std::isnan(Sim.Res_1Mom[0]));
  EXPECT_TRUE(std::isnan(Sim.Res_2Mom[0]));
  EXPECT_EQ(ResidualOutcome(0).compared, 0);
  EXPECT_EQ(ResidualOutcome(0).nan, 2000);
}

TEST_F(PlotTest, MarkersMarksAndPointMarks) {
  WriteChannel("a.bin", Constant(2000, 8.75f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  // Marker positions are 1-based; entry 0 (the start of the file) is no marker.
  LONG pos[4] = {300, 120, 450, 5000};
  Cnl.Mks_Pos = pos;
  Cnl.Mks_UPts = 3;
  Win.Marker_Stat[0] = 1;
  Win.Mark_LAry[0][0] = 200;
  Win.Mark_LAry[0][1] = 600;
  Paint();
  Cnl.Mks_Pos = nullptr;
  EXPECT_EQ(Pixel(120, 30), DspColor(9));
  EXPECT_EQ(Pixel(450, Win.Y_Scr_Bot - 5), DspColor(9));
  EXPECT_EQ(Pixel(200, 40), DspColor(3));
  EXPECT_EQ(Pixel(600, 40), DspColor(3));
  EXPECT_EQ(Pixel(300, 40), Background());
  // Repeated marker positions from their file, in pen 2, up to the first
  // position beyond the window.
  Win.Marker_Stat[0] = 0;
  std::ofstream("MksRepeat") << "130\n333\n5000\n340\n";
  Win.Marker_Stat[1] = 1;
  Paint();
  EXPECT_EQ(Pixel(130, 30), DspColor(2));
  EXPECT_EQ(Pixel(333, 30), DspColor(2));
  EXPECT_EQ(Pixel(340, 30), Background());
  EXPECT_EQ(Pixel(120, 30), Background());
  Win.Marker_Stat[1] = 0;
  // Point marks: the border colour, no line between the points.
  Dsp.DrawPts_Stat = 1;
  Dsp.Line_Width = 1;
  Paint();
  int r = RowOf(0, 8.75f);
  EXPECT_EQ(Pixel(51, r), Border());
  EXPECT_EQ(Pixel(52, r - 1), Border());
}

// Marker files are read line by line up to the first position beyond the
// window (a bad line after it is never read, one before it is named), and
// one written to while the paint reads it (its modification time put back)
// draws none of its markers and says so.
TEST_F(PlotTest, MarkerFilesAreReadUpToTheWindowsEndAndChecked) {
  WriteChannel("a.bin", Constant(2000, 8.75f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  Win.Marker_Stat[0] = 1;
  Cnl.MksLockIn_Stat = 1;
  wcscpy(Cnl.C_PosFlnm, L"MksLock");
  const std::string head = "0.5 0.5 0.5 8.75 130\n0.5 0.5 0.5 0.5 8.75 333\n";
  std::ofstream("MksLock") << head << "0.5 0.5 0.5 8.75 5000\n1.5 2.5 3.5 4.5\n";
  Paint();
  EXPECT_EQ(Pixel(130, Win.Y_Scr_Bot - 5), DspColor(9));
  EXPECT_EQ(Pixel(333, Win.Y_Scr_Bot - 5), DspColor(9));
  EXPECT_EQ(StatusText(2).find(L"BAD STR"), std::wstring::npos) << "a line after the window's end was read";
  std::ofstream("MksLock", std::ios::trunc) << head << "1.5 2.5 3.5 4.5\n0.5 0.5 0.5 8.75 5000\n";
  Paint();
  EXPECT_EQ(StatusText(2), L"BAD STR [1.5 2.5 3.5 4.5] IN [MksLock]");
  Win.Marker_Stat[0] = 0;
  Cnl.MksLockIn_Stat = 0;
  for (const char *name : {"MksLock", "MksRepeat"}) {
    SCOPED_TRACE(name);
    const bool lock_in = name[3] == 'L';
    Win.Marker_Stat[0] = lock_in ? 1 : 0;
    Cnl.MksLockIn_Stat = lock_in ? 1 : 0;
    Win.Marker_Stat[1] = lock_in ? 0 : 1;
    std::ofstream(name, std::ios::trunc) << (lock_in ? head : std::string("130\n333\n"));
    std::filesystem::last_write_time(name, std::filesystem::last_write_time(name) - std::chrono::hours(24));
    ChangeInputAtCheck(name, InputChange::kRewrittenTimeKept);
    Paint();
    ChangeInputAtCheck("", InputChange::kNone);
    EXPECT_EQ(Pixel(130, Win.Y_Scr_Bot - 5), Background());
    EXPECT_EQ(Pixel(333, Win.Y_Scr_Bot - 5), Background());
    EXPECT_EQ(StatusText(2), std::wstring(L"MARKER FILE [") + (lock_in ? L"MksLock" : L"MksRepeat") +
                                 L"] CHANGED WHILE IT WAS READ: NOT DRAWN");
  }
  Win.Marker_Stat[0] = Win.Marker_Stat[1] = 0;
  Cnl.MksLockIn_Stat = 0;
}

TEST_F(PlotTest, APrintedPageSpreadsTheScreenWidthAndDrawsItsFrame) {
  WriteChannel("a.bin", Constant(1000, 5.5f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  Paint();
  LONG page_pixels = Win.Page_Pixels;
  HDC screen = GetDC(Win.Parent_Hwnd);
  HDC paper = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 2000, 1000);
  HGDIOBJ old = SelectObject(paper, bmp);
  RECT all = {0, 0, 2000, 1000};
  FillRect(paper, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(PaintParentWindowPaper(3, Win.Parent_Hwnd, Win.ToolBar_Hwnd, paper));
  EXPECT_EQ(Prt.X_Scr_Lt, 100);
  EXPECT_EQ(Prt.X_Scr_Rt, 1900);
  EXPECT_EQ(Prt.Y_Scr_Top, 100);
  EXPECT_EQ(Prt.Y_Scr_Bot, 900);
  EXPECT_EQ(Win.Page_Pixels, page_pixels);
  EXPECT_EQ(GetPixel(paper, 1000, 100), Border());
  int row = (int)(900 - 800 * 5.5 / 10.0);
  EXPECT_EQ(GetPixel(paper, 1000, row), DspColor(2));
  EXPECT_EQ(GetPixel(paper, 1000, row + 2), RGB(255, 255, 255));
  SelectObject(paper, old);
  DeleteObject(bmp);
  DeleteDC(paper);
  ReleaseDC(Win.Parent_Hwnd, screen);
}

int refreshes[3] = {};
BOOL ResidualDialogSpy(short s, BOOL show, HWND) {
  refreshes[0]++;
  EXPECT_EQ(s, 0);
  return show;
}
BOOL LineShapeDialogSpy(short, BOOL show, HWND) {
  refreshes[1]++;
  return show;
}
BOOL VoigtAllocSpy(short op, short proc, short s) {
  refreshes[2]++;
  EXPECT_EQ(op, 1);
  EXPECT_EQ(proc, 0);
  Lsf.FI_Lines_Save[s] = Sim.FI_Lines[s];
  return TRUE;
}

// After a screen paint with an active channel the open per-set dialogs of the
// displayed sets are refreshed; the selected line's widths become the set's
// when it uses individual widths; the update flag is consumed.
TEST_F(PlotTest, OpenDialogsOfDisplayedSetsAreRefreshedAfterAScreenPaint) {
  WriteChannel("a.bin", Constant(1000, 5.5f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  MakeSet(0, {100.0, 200.0});
  MakeSet(1, {300.0});
  Sim.Dsp_Stat[0] = 1;
  refreshes[0] = refreshes[1] = refreshes[2] = 0;
  DisplayLink.ResidualDialog = ResidualDialogSpy;
  DisplayLink.SimLineShapeDialog = LineShapeDialogSpy;
  DisplayLink.VoigtNLLsfAlloc = VoigtAllocSpy;
  DisplayLink.LsfVoigtDialog = LineShapeDialogSpy;
  Sim.Res_Stat[0] = 1;
  Sim.LS_TrackBar_Stat[1] = 1;  // set 1 is not displayed: no refresh
  Lsf.VoigtDialog_Stat[0] = 1;
  Lsf.FI_Lines_Save[0] = 0;
  ASSERT_EQ(LAlloc1Dim(&Sim.FI_QN_List_Ary[0], 2), 1);
  Sim.FI_QN_List_Ary[0][1] = 1;
  Sim.FI_QN_List_Tot[0] = Sim.FI_QN_List_Sz[0] = 2;
  Sim.FI_QN_List_Sel[0] = 1;
  Sim.FI_LS_IdvWidth_Stat[0] = 1;
  ASSERT_EQ(FReAlloc1Dim(&Sim.FI_Lor_FWHM[0], 2), 1);
  ASSERT_EQ(FReAlloc1Dim(&Sim.FI_Gau_FWHM[0], 2), 1);
  Sim.FI_Lor_FWHM[0][1] = 0.25f;
  Sim.FI_Gau_FWHM[0][1] = 0.5f;
  Sim.FI_Jkk_Update_Stat = 1;
  Paint();
  EXPECT_EQ(refreshes[0], 1);
  EXPECT_EQ(refreshes[1], 1);  // the Voigt dialog of set 0, not set 1's line shape
  EXPECT_EQ(refreshes[2], 1);
  EXPECT_EQ(Lsf.Ln_Sel[0], 1);
  EXPECT_DOUBLE_EQ(Sim.LS_Lor_FWHM[0], 0.25);
  EXPECT_DOUBLE_EQ(Sim.LS_Gau_FWHM[0], 0.5);
  EXPECT_EQ(Sim.FI_Jkk_Update_Stat, 0);
  // Without an active channel nothing is refreshed.
  WinActiveChannelMake(9);
  Paint();
  EXPECT_EQ(refreshes[0], 1);
  LFree1Dim(&Sim.FI_QN_List_Ary[0]);
  Lsf.VoigtDialog_Stat[0] = 0;
}

int startups = 0;
BOOL StartUpFails(void) {
  startups++;
  return FALSE;
}

TEST_F(PlotTest, AFailedStartUpIsNotRetriedAndLaterPaintsShowTheBackground) {
  WriteChannel("a.bin", Constant(1000, 5.5f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  startups = 0;
  Dsp.WorkingFileRead_Stat = 0;
  ShellLink.VexaInitialize = StartUpFails;
  ShellLink.VexaDrawingReady = [] { return (BOOL)(startups == 0); };
  Paint();
  Paint();
  EXPECT_EQ(startups, 1);
  EXPECT_EQ(Dsp.WorkingFileRead_Stat, 1);
  EXPECT_EQ(Pixel(100, RowOf(0, 5.5f)), Background());
}

TEST_F(PlotTest, AutoCentringOutsideTheDataSaysSoAndKeepsTheWindow) {
  WriteChannel("a.bin", Constant(1000, 5.5f));
  Show(0, L"a.bin", 1.0, 0.0, 2);
  MakeSet(0, {100.0, 200.0});
  Sim.Act_ChnNo = 0;
  Sim.FI_AutoCtr_Stat = 1;
  Sim.FI_QN_Sel_Stat[0] = Sim.FI_AsnList_Stat[0] = 1;
  Sim.FI_Jkk_Update_Stat = 1;
  ASSERT_EQ(LAlloc1Dim(&Sim.FI_QN_List_Ary[0], 2), 1);
  Sim.FI_QN_List_Sz[0] = Sim.FI_QN_List_Tot[0] = 2;
  Sim.FI_QN_List_Ary[0][0] = 0;
  Sim.FI_QN_List_Ary[0][1] = 1;
  Sim.FI_QN_List_Sel[0] = 1;
  Sim.FI_Exp_Erg[0][1] = 1e7;
  Win.X_Data_Init = 40;
  Paint();
  EXPECT_EQ(Win.X_Data_Init, 40);
  EXPECT_EQ(StatusText(0), L"FRQ [10000000.000000] NOT IN EXPT DATA RANGE");
  EXPECT_EQ(Sim.FI_Jkk_Update_Stat, 0);
  LFree1Dim(&Sim.FI_QN_List_Ary[0]);
}

}  // namespace

namespace {

// A picture of the whole main window: a spectrum and an etalon channel on a
// white background, a simulation with its residual, markers, the two marks
// and the cursor; then the same with point marks. Saved in the scratch folder
// (and copied to $VEXA_KEEP_PNG when set, to be looked at).
TEST_F(PlotTest, WholeWindowPictures) {
  const int n = 2000;
  std::vector<float> spectrum(n), etalon(n);
  for (int i = 0; i < n; i++) {
    double x = i;
    spectrum[i] = (float)(6.0 - 3.0 * std::exp(-std::pow((x - 500) / 12.0, 2)) -
                          2.0 * std::exp(-std::pow((x - 560) / 10.0, 2)) - 0.02 * std::sin(x * 0.7));
    etalon[i] = (float)(1.0 + 0.8 * std::pow(std::cos(x * 3.14159265 / 80.0), 8));
  }
  WriteChannel("spectrum.bin", spectrum);
  WriteChannel("etalon.bin", etalon);
  Show(1, L"etalon.bin", 1.0, 0.5, 2);
  Show(0, L"spectrum.bin", 1.0, 0.0, 1);
  MakeSet(0, {500.0});
  Profile(0) = StandInProfile{-3.0, 500.0, 12.0, 6.0};
  Sim.Dsp_Stat[0] = 1;
  Sim.Dsp_Assoc_Chn[0] = 0;
  Sim.Color_No[0] = 3;
  Sim.Res_Stat[0] = 1;
  Sim.Res_Mult[0] = 4.0;
  Sim.Res_OffSet[0] = 0.75;
  std::vector<LONG> marks = {0};
  for (LONG p = 40; p < n; p += 80) marks.push_back(p);
  Cnl.Mks_Pos = marks.data();
  Cnl.Mks_UPts = (ULONG)marks.size() - 1;
  Win.Marker_Stat[0] = 1;
  Win.Mark_LAry[0][0] = 430;
  Win.Mark_LAry[0][1] = 620;
  Win.X_Data_Init = 150;
  Win.X_Cursor = 350;
  Win.Y_Cursor = 250;
  Paint();
  Paint();
  EXPECT_EQ(Pixel(430 - 150, 20), DspColor(3));
  const char *keep = getenv("VEXA_KEEP_PNG");
  for (int k = 0; k < 2; k++) {
    std::string name = k == 0 ? "main_plot_lines.png" : "main_plot_points.png";
    ASSERT_TRUE(TestSaveWindowFramePng(Win.Parent_Hwnd, PlatformFromUtf8(name)));
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(TestReadPng(PlatformFromUtf8(name), &w, &h, &px));
    EXPECT_GE(w, kWidth - 20);
    if (keep != nullptr) std::filesystem::copy_file(name, std::filesystem::path(keep) / name,
                                                     std::filesystem::copy_options::overwrite_existing);
    Dsp.DrawPts_Stat = 1;
    Paint();
  }
  Cnl.Mks_Pos = nullptr;
}

}  // namespace
