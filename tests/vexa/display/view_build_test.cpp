// Reduced views built from ramp, step and random channels against block
// maxima and averages computed here from the raw samples; an aborted build
// restarted; views rebuilt when the channel file is newer.
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "view_fixture.h"

namespace {

// View point j of a view with d raw points per view point gathers the raw
// points k with d*j - d/2 < k <= d*j + d/2 (the first point only the upper
// half); with one interpolation point per raw sample the spline returns the
// samples themselves.
std::vector<float> BlockReference(const std::vector<float> &raw, long d, long points, bool max) {
  std::vector<float> out(points);
  for (long j = 0; j < points; j++) {
    long lo = (long)std::floor(d * j - d / 2.0) + 1, hi = (long)std::floor(d * j + d / 2.0);
    lo = std::max(lo, 0L);
    double best = -1e20, sum = 0;
    for (long k = lo; k <= hi; k++) {
      double y = std::fabs(raw[k]) >= 1e18 ? 0.0 : raw[k];
      best = std::max(best, y);
      sum += y;
    }
    out[j] = (float)(max ? best : sum / (hi - lo + 1));
  }
  return out;
}

struct Shape {
  const char *name;
  long n;
  std::function<float(long, long)> f;
};

uint32_t Lcg(uint32_t &s) { return s = s * 1664525u + 1013904223u; }

std::vector<float> MakeRaw(const Shape &s) {
  std::vector<float> raw(s.n);
  for (long i = 0; i < s.n; i++) raw[i] = s.f(i, s.n);
  return raw;
}

class ViewBuild : public ViewTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(ViewBuild, ViewsEqualBlockMaximaAndAverages) {
  const Shape &s = GetParam();
  std::vector<float> raw = MakeRaw(s);
  WriteChannel("chan.bin", raw);
  // 100 pixel columns; pages 1, 10 and 50 give whole numbers of raw points per
  // view point.
  SetChannel(0, L"chan.bin", 1, 10, 50, 0, 1, 0);
  MsgBoxRecorder boxes;
  RunPass();
  ASSERT_EQ(Mti.FuncThread_Stat[0], 0);
  ASSERT_TRUE(StatusSeen(L"VIEW PROCESSING COMPLETE"));
  const char *ext[3] = {".VXOm", ".VXIa", ".VXMm"};
  const char *other[3] = {".VXOa", ".VXIm", ".VXMa"};
  long sizes[3] = {100, 1000, 5000};
  for (int v = 0; v < 3; v++) {
    SCOPED_TRACE(v);
    long d = s.n / sizes[v];
    std::vector<float> ref = BlockReference(raw, d, sizes[v], Win.View_Type[v][0] == 0);
    ASSERT_EQ(Dsp.Fl_Sz[v][0], (ULONG)sizes[v]);
    ASSERT_NE(Dsp.Fl_Pt[v][0], nullptr);
    for (long j = 0; j < sizes[v]; j++)
      ASSERT_NEAR(Dsp.Fl_Pt[v][0][j], ref[j], 1e-4 * (1 + std::fabs(ref[j]))) << "point " << j;
    std::vector<float> file = ReadFloats(std::string("DARURAR/chan.bin") + ext[v]);
    ASSERT_EQ(file.size(), (size_t)sizes[v]);
    EXPECT_EQ(0, memcmp(file.data(), Dsp.Fl_Pt[v][0], file.size() * sizeof(float)));
    EXPECT_FALSE(std::filesystem::exists(std::string("DARURAR/chan.bin") + other[v]));
    EXPECT_DOUBLE_EQ(Dsp.Pts_Pxl[v], (double)d);
  }
  EXPECT_EQ(Dsp.VxiVxo_Upd_Stat[0], 0);
  EXPECT_EQ(Dsp.Dsp_Stat[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ViewBuild,
                         ::testing::Values(Shape{"ramp", 50000, [](long i, long) { return (float)(0.5 * i - 3000.0); }},
                                           Shape{"step", 50000,
                                                 [](long i, long n) {
                                                   return i < n / 3 ? 0.0f : i < 2 * n / 3 ? 5.0f : -2.0f;
                                                 }},
                                           Shape{"random", 50000,
                                                 [](long i, long) {
                                                   static uint32_t seed = 7;
                                                   if (i == 0) seed = 7;
                                                   return (float)(Lcg(seed) >> 8) / (float)(1 << 24) - 0.5f;
                                                 }},
                                           // 50, 5 and 1 raw points per view point.
                                           Shape{"random_short", 5000,
                                                 [](long i, long) {
                                                   static uint32_t seed = 5;
                                                   if (i == 0) seed = 5;
                                                   return (float)(Lcg(seed) >> 8) / (float)(1 << 24) - 0.5f;
                                                 }},
                                           // Three blocks of the streaming build, with an invalid sample inside.
                                           Shape{"random_three_blocks", 2500000,
                                                 [](long i, long) {
                                                   static uint32_t seed = 11;
                                                   if (i == 0) seed = 11;
                                                   float y = (float)(Lcg(seed) >> 8) / (float)(1 << 24);
                                                   return i == 1500001 ? 3e20f : y;
                                                 }}),
                         [](const auto &info) { return std::string(info.param.name); });

// Between the samples the views take the spline's values. A ramp and a
// sine of 40 samples a period whose second derivative vanishes at both ends
// of the file are what the natural spline reproduces (straight lines between
// the samples would miss the sine's peaks by 3e-3); each view point gathers the interpolation
// points k fs_in up to the middle between it and the next view point.
struct Curve {
  const char *name;
  std::function<double(double)> f;
  double tol;
};

class ViewSpline : public ViewTest, public ::testing::WithParamInterface<Curve> {};

TEST_P(ViewSpline, ViewsBetweenSamplesFollowTheCurve) {
  const Curve &c = GetParam();
  const long n = 33333;  // 333.33 raw points per LOW point: not a whole number
  std::vector<float> raw(n);
  for (long i = 0; i < n; i++) raw[i] = (float)c.f((double)i);
  WriteChannel("curve.bin", raw);
  SetChannel(0, L"curve.bin", 1, 10, 50, 0, 1, 1);
  MsgBoxRecorder boxes;
  RunPass();
  ASSERT_TRUE(StatusSeen(L"VIEW PROCESSING COMPLETE"));
  for (int v = 0; v < 3; v++) {
    SCOPED_TRACE(v);
    const double fs_out = Dsp.Pts_Pxl[v];  // raw step 1
    const long d = (long)(fs_out + 0.5);
    const double fs_in = fs_out / d;
    const bool max = Win.View_Type[v][0] == 0;
    std::vector<double> ref;
    double best = -1e20, sum = 0;
    long count = 0;
    for (long k = 0; k * fs_in < n; k++) {
      double x = k * fs_in, y = c.f(x);
      best = std::max(best, y);
      sum += y;
      count++;
      if (x + fs_in / 2 >= fs_out * (ref.size() + 0.499999)) {
        ref.push_back(max ? best : sum / count);
        best = -1e20;
        sum = 0;
        count = 0;
      }
    }
    ULONG points = Dsp.Fl_Sz[v][0];
    ASSERT_GE(ref.size(), (size_t)points - 1);
    for (ULONG j = 0; j < points && j < ref.size(); j++)
      ASSERT_NEAR(Dsp.Fl_Pt[v][0][j], ref[j], c.tol) << "point " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, ViewSpline,
                         ::testing::Values(Curve{"ramp", [](double x) { return 0.25 * x - 1000.0; }, 2e-3},
                                           Curve{"sine", [](double x) { return std::sin(1667 * M_PI * x / 33332.0); },
                                                 1e-4}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ViewTest, InvalidSamplesCountAsZeroAndAreReported) {
  std::vector<float> raw(50000, 1.0f);
  raw[10] = 1e20f;
  raw[20] = -2e19f;
  raw[30] = std::nanf("");
  WriteChannel("bad.bin", raw);
  SetChannel(0, L"bad.bin", 1, 10, 50, 1, 1, 1);
  MsgBoxRecorder boxes;
  RunPass();
  auto b = boxes.Boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].text, L"DSP VXI&VXM&VXO PREP\n\nNUMBER OF POINTS WHERE MAX FLOAT EXCEEDED OR NOT A NUMBER (NaN)=[3]");
  // MED2 has 10 raw points per view point: point 1 holds samples 6..15, one of
  // them 0; point 3 holds samples 26..35, the NaN among them 0 as well.
  EXPECT_NEAR(Dsp.Fl_Pt[2][0][1], 0.9f, 1e-6);
  EXPECT_NEAR(Dsp.Fl_Pt[2][0][3], 0.9f, 1e-6);
}

// The build polls the abort request once per block; the status text after
// the first block asks for it here, half-way through the file.
void AbortAfterFirstBlock(int part, const TCHAR *text) {
  if (part == 2 && wcsstr(text, L"LNS=") != nullptr) SetEvent(Mti.FuncAlive_EHwnd[0]);
}

TEST_F(ViewTest, AbortedBuildRestartedGivesTheSameFiles) {
  std::vector<float> raw(2500000);
  uint32_t seed = 3;
  for (auto &y : raw) y = (float)(Lcg(seed) >> 9);
  WriteChannel("long.bin", raw);
  MsgBoxRecorder boxes;
  SetChannel(0, L"long.bin", 1, 10, 50, 0, 1, 1);
  StatusSpy() = AbortAfterFirstBlock;
  RunPass();
  StatusSpy() = nullptr;
  EXPECT_TRUE(StatusSeen(L"0:VIEW PROCESSING RETURNING"));
  EXPECT_FALSE(StatusSeen(L"VIEW PROCESSING COMPLETE"));
  EXPECT_EQ(Dsp.Dsp_Stat[0], 0);
  EXPECT_EQ(Dsp.VxiVxo_Upd_Stat[0], 1);
  EXPECT_EQ(WaitForSingleObject(Mti.FuncDone_EHwnd[0], 0), WAIT_OBJECT_0);
  EXPECT_EQ(Mti.FuncThread_Stat[0], 0);
  // Nothing half-written is left.
  for (auto &e : std::filesystem::directory_iterator("DARURAR")) ADD_FAILURE() << e.path();

  // Started again with the same settings, as the analysis dialog does.
  SetChannel(0, L"long.bin", 1, 10, 50, 0, 1, 1);
  RunPass();
  ASSERT_TRUE(StatusSeen(L"VIEW PROCESSING COMPLETE"));
  std::vector<std::vector<float>> restarted;
  for (const char *e : {".VXOm", ".VXIa", ".VXMa"})
    restarted.push_back(ReadFloats(std::string("DARURAR/long.bin") + e));

  // A build from scratch, never aborted.
  std::filesystem::remove_all("DARURAR");
  SetChannel(0, L"long.bin", 1, 10, 50, 0, 1, 1);
  RunPass();
  int i = 0;
  for (const char *e : {".VXOm", ".VXIa", ".VXMa"}) {
    std::vector<float> fresh = ReadFloats(std::string("DARURAR/long.bin") + e);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh, restarted[i++]) << e;
  }
}

TEST_F(ViewTest, ViewsAreRebuiltWhenTheChannelFileIsNewer) {
  std::vector<float> raw(50000);
  for (long i = 0; i < 50000; i++) raw[i] = (float)(i % 97);
  WriteChannel("scan.bin", raw);
  MsgBoxRecorder boxes;
  SetChannel(0, L"scan.bin", 1, 10, 50, 0, 1, 1);
  RunPass();
  ASSERT_EQ(Dsp.VxiVxo_Upd_Stat[0], 0);
  const std::vector<float> ref = BlockReference(raw, 500, 100, true);
  // A LOW view file of the right size but other values, dated after the
  // channel: its values are not the channel's, so it is named and rebuilt.
  std::vector<float> sentinel(100, 42.0f);
  WriteChannel("DARURAR/scan.bin.VXOm", sentinel);
  auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time("scan.bin", now - std::chrono::seconds(100));
  std::filesystem::last_write_time("DARURAR/scan.bin.VXOm", now - std::chrono::seconds(50));
  RunPass();
  EXPECT_TRUE(StatusSeen(L"3:[0] [scan.bin.VXOm] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT"));
  EXPECT_FALSE(StatusSeen(L"VXM&VXI&VXO OUT-OF-DATE"));
  EXPECT_EQ(Dsp.Fl_Pt[0][0][5], ref[5]);
  EXPECT_EQ(ReadFloats("DARURAR/scan.bin.VXOm"), ref);

  // The channel written again after its views, less than a second later than
  // the view file: rebuilt as out of date.
  WriteChannel("DARURAR/scan.bin.VXOm", sentinel);
  std::filesystem::last_write_time("DARURAR/scan.bin.VXOm", now - std::chrono::seconds(50));
  std::filesystem::last_write_time("scan.bin", now - std::chrono::seconds(50) + std::chrono::milliseconds(300));
  StatusLog().clear();
  RunPass();
  EXPECT_TRUE(StatusSeen(L"VXM&VXI&VXO OUT-OF-DATE"));
  EXPECT_FALSE(StatusSeen(L"DOES NOT MATCH"));
  EXPECT_EQ(Dsp.Fl_Pt[0][0][5], ref[5]);
  EXPECT_EQ(ReadFloats("DARURAR/scan.bin.VXOm"), ref);
}

TEST_F(ViewTest, BlankChannelGivesZeroViews) {
  for (const wchar_t *name : {L"blank", L"Blank", L"BLANK"}) {
    SCOPED_TRACE(PlatformToUtf8(name));
    WriteChannel(PlatformToUtf8(name), std::vector<float>(5000, 7.0f));
    SetChannel(0, name, 1, 10, 0, 0, 1, 2);
    MsgBoxRecorder boxes;
    RunPass();
    ASSERT_NE(Dsp.Fl_Pt[0][0], nullptr);
    std::vector<float> low = ReadFloats("DARURAR/" + PlatformToUtf8(name) + ".VXOm");
    ASSERT_EQ(low.size(), 100u);
    EXPECT_TRUE(std::all_of(low.begin(), low.end(), [](float y) { return y == 0.0f; }));
  }
}

}  // namespace
