// The contents check of view files: view points worked out again from the
// channel file against the maximum or average of the raw points under them
// (where the interpolation points fall on the raw points) and against every
// point of the views the build wrote, over several blocks, with samples that
// are no numbers and a last view point over a part of a page; and the check
// of whole files: intact files pass, a file cut to a shorter whole length or
// with a compared value changed is named, a flat channel passes either way.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/msgbox_recorder.h"
#include "view_fixture.h"

namespace {

uint32_t CheckLcg(uint32_t &s) { return s = s * 1664525u + 1013904223u; }

// A channel with lines, noise and a few samples that are no numbers.
std::vector<float> Spectrum(long n, bool invalid) {
  std::vector<float> raw((size_t)n);
  uint32_t seed = 7;
  for (long i = 0; i < n; i++) {
    const double line = 3.0 / (1.0 + std::pow((double)(i % 4099) - 2000.0, 2) / 400.0);
    raw[(size_t)i] = (float)(1.0 + line + 0.2 * std::sin(0.0007 * (double)i) + 1e-3 * (double)(CheckLcg(seed) >> 20));
  }
  if (invalid)
    for (long i = 37; i < n; i += 9973) raw[(size_t)i] = (i / 9973) % 2 ? std::nanf("") : 3e30f;
  return raw;
}

VIEWGEOMETRY GeometryOf(short c) {
  VIEWGEOMETRY g;
  g.raw_pts = Dsp.Fl_Sz[3][c];
  g.page_pixels = (double)Win.Page_Pixels;
  g.raw_step = Dsp.Frq_Stp[3];
  for (short v = 0; v < 3; v++) g.pts[v] = Win.View_Type[v][c] == 2 ? 0 : Dsp.Fl_Sz[v][c];
  return g;
}

int OpenChannel(const char *name) { return open(name, O_RDONLY); }

// With one raw point per interpolation point (an integer number of raw points
// per view point, raw step 1), a maximum view point is the largest sample
// under it and an average one their mean: view point j takes the raw points
// from d j - d/2 (excluded) to d j + d/2.
TEST_F(ViewTest, RecomputedPointsAreTheMaximumAndAverageOfTheirRawPoints) {
  const long n = 20000;
  std::vector<float> raw = Spectrum(n, true);
  WriteChannel("s.bin", raw);
  VIEWGEOMETRY g;
  g.raw_pts = n;
  g.page_pixels = 100;
  g.raw_step = 1.0;
  g.pts[0] = 100;   // 200 raw points each
  g.pts[1] = 4000;  // 5
  const int fd = OpenChannel("s.bin");
  ASSERT_GE(fd, 0);
  for (short v = 0; v < 2; v++)
    for (BOOL is_max : {TRUE, FALSE}) {
      const long d = n / (long)g.pts[v];
      for (ULONG j : {0u, 1u, g.pts[v] / 2, g.pts[v] - 1}) {
        long lo = (long)std::floor(d * (double)j - d / 2.0) + 1, hi = (long)std::floor(d * (double)j + d / 2.0);
        lo = std::max(lo, 0L);
        double best = -1e20, sum = 0;
        for (long k = lo; k <= hi; k++) {
          const double y = std::fabs(raw[(size_t)k]) < 1e18 ? raw[(size_t)k] : 0.0;
          best = std::max(best, y);
          sum += y;
        }
        const float want = (float)(is_max ? best : sum / (double)(hi - lo + 1));
        const VIEWPOINTCHECK got = ViewPointRecompute(fd, &g, v, is_max, j);
        ASSERT_TRUE(got.known);
        if (is_max)
          EXPECT_EQ(got.value, want) << v << " " << j;
        else
          EXPECT_NEAR(got.value, want, 1e-6 * std::fabs(want)) << v << " " << j;
      }
    }
  close(fd);
}

struct BuildCase {
  const char *name;
  long n;
  double pages[3];
  short types[3];
  bool invalid;
};

class ViewRecompute : public ViewTest, public ::testing::WithParamInterface<BuildCase> {};

// Every point of every view the build wrote is worked out again from the
// channel: a maximum to the float, an average to the rounding of its sum;
// and the check of each whole file passes.
TEST_P(ViewRecompute, GivesEveryPointTheBuildWrote) {
  const BuildCase &c = GetParam();
  WriteChannel("r.bin", Spectrum(c.n, c.invalid));
  Dsp.Frq_Stp[3] = 0.0004;
  SetChannel(0, L"r.bin", c.pages[0], c.pages[1], c.pages[2], c.types[0], c.types[1], c.types[2]);
  MsgBoxRecorder boxes;
  RunPass();
  ASSERT_EQ(Dsp.VxiVxo_Upd_Stat[0], 0);
  const VIEWGEOMETRY g = GeometryOf(0);
  const int fd = OpenChannel("r.bin");
  ASSERT_GE(fd, 0);
  const wchar_t *ext[3] = {L".VXO", L".VXI", L".VXM"};
  for (short v = 0; v < 3; v++) {
    if (g.pts[v] == 0) continue;
    const BOOL is_max = Win.View_Type[v][0] == 0;
    const std::wstring file = std::wstring(L"DARURAR/r.bin") + ext[v] + (is_max ? L"m" : L"a");
    const std::vector<float> built = ReadFloats(PlatformToUtf8(file.c_str()));
    ASSERT_EQ(built.size(), (size_t)g.pts[v]);
    for (ULONG j = 0; j < g.pts[v]; j++) {
      const VIEWPOINTCHECK got = ViewPointRecompute(fd, &g, v, is_max, j);
      ASSERT_TRUE(got.known) << v << " " << j;
      if (is_max)
        ASSERT_EQ(got.value, built[j]) << "view " << v << " point " << j;
      else
        ASSERT_NEAR(got.value, built[j], 4e-7 * got.scale) << "view " << v << " point " << j;
      ASSERT_TRUE(ViewPointAgrees(built[j], got, is_max));
    }
    TCHAR path[620];
    ViewFileName(0, v, is_max ? L'm' : L'a', path, 620);
    EXPECT_EQ(ViewFileContentFault(0, v, path, is_max, &g), L"");
  }
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewRecompute,
    ::testing::Values(
        // Raw points per view point 500, 50 and 10.
        BuildCase{"WholeSteps", 50000, {1, 10, 50}, {0, 1, 1}, false},
        // 123.47, 16.9 and 4.1: view points of unequal share, the last one
        // over what the channel has left.
        BuildCase{"PartPages", 12347, {1, 7.3, 30}, {1, 0, 0}, true},
        // Three blocks of the build: view points across block boundaries.
        BuildCase{"ThreeBlocks", 2300001, {1, 10, 100}, {0, 1, 0}, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A view file of the right length with other values, one with one compared
// value changed (first, middle, last), and all view files of a view cut to
// half with their time kept (the length then tells nothing): each is named.
// A flat channel's views cut to half still hold the channel's value: they
// pass.
TEST_F(ViewTest, ContentCheckNamesFilesThatAreNotTheirChannelsViews) {
  WriteChannel("x.bin", Spectrum(50000, false));
  WriteChannel("f.bin", std::vector<float>(50000, 2.5f));
  for (short c : {1, 0}) SetChannel(c, c == 0 ? L"x.bin" : L"f.bin", 1, 10, 50, 0, 1, 1);
  MsgBoxRecorder boxes;
  RunPass();
  TCHAR low[620], med[620];
  ViewFileName(0, 0, L'm', low, 620);
  ViewFileName(0, 1, L'a', med, 620);
  const std::string low8 = PlatformToUtf8(low), med8 = PlatformToUtf8(med);
  const std::vector<float> low_built = ReadFloats(low8), med_built = ReadFloats(med8);
  const VIEWGEOMETRY g = GeometryOf(0);
  ASSERT_EQ(ViewFileContentFault(0, 0, low, TRUE, &g), L"");
  ASSERT_EQ(ViewFileContentFault(0, 1, med, FALSE, &g), L"");

  ASSERT_EQ(ViewCheckPoints(&g, 0), (std::vector<ULONG>{0, 50, 99}));
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    std::vector<float> changed = low_built;
    const ULONG j0 = ViewCheckPoints(&g, 0)[i], j1 = ViewCheckPoints(&g, 1)[i];
    changed[j0] = std::nextafter(std::nextafter(changed[j0], 1e9f), 1e9f);
    WriteChannel(low8, changed);
    EXPECT_EQ(ViewFileContentFault(0, 0, low, TRUE, &g), L"[0] [x.bin.VXOm] DOES NOT MATCH ITS CHANNEL");
    changed = med_built;
    changed[j1] *= 1.0001f;
    WriteChannel(med8, changed);
    EXPECT_EQ(ViewFileContentFault(0, 1, med, FALSE, &g), L"[0] [x.bin.VXIa] DOES NOT MATCH ITS CHANNEL");
  }
  // Other values of the same length: the flat channel's views.
  TCHAR flat_low[620];
  ViewFileName(1, 0, L'm', flat_low, 620);
  WriteChannel(low8, ReadFloats(PlatformToUtf8(flat_low)));
  EXPECT_NE(ViewFileContentFault(0, 0, low, TRUE, &g), L"");

  // Cut to half: the geometry of the shorter length.
  for (short c : {0, 1}) {
    TCHAR name[620];
    ViewFileName(c, 1, L'a', name, 620);
    std::vector<float> v = ReadFloats(PlatformToUtf8(name));
    v.resize(v.size() / 2);
    WriteChannel(PlatformToUtf8(name), v);
    VIEWGEOMETRY half = GeometryOf(c);
    half.pts[1] = (ULONG)v.size();
    if (c == 0)
      EXPECT_EQ(ViewFileContentFault(c, 1, name, FALSE, &half), L"[0] [x.bin.VXIa] DOES NOT MATCH ITS CHANNEL");
    else
      EXPECT_EQ(ViewFileContentFault(c, 1, name, FALSE, &half), L"") << "a flat channel's views match anyway";
  }
}

struct Mismatch {
  const char *name;
  bool cut_all;   // every MED1 file cut to half; else the active one written with another's values
  ULONG rebuilt;  // MED1 points after the pass
};

class MismatchedViewFiles : public ViewTest, public ::testing::WithParamInterface<Mismatch> {};

// The pass on view files whose length tells nothing, the records holding no
// view sizes; MED1 was made at 7 pages (700 points). Every MED1 file cut to
// half with its time kept: the active channel's is named and rebuilt at the
// default 10 pages, the others, now of another length, are rebuilt too. The
// active channel's MED1 file written with another channel's values: named,
// and rebuilt at the 700 points on which the other channels' files, which
// hold their channels' values, agree. The other views stay as they were.
TEST_P(MismatchedViewFiles, AreNamedAndRebuilt) {
  const Mismatch &m = GetParam();
  const char *names[3] = {"p.bin", "q.bin", "r.bin"};
  for (short c = 0; c < 3; c++) {
    std::vector<float> raw = Spectrum(50000, false);
    for (float &y : raw) y *= (float)(c + 1);
    WriteChannel(names[c], raw);
    SetChannel(c, PlatformFromUtf8(names[c]).c_str(), 1, 7, 50, 0, 1, 1);
  }
  MsgBoxRecorder boxes;
  RunPass();
  ASSERT_EQ(Dsp.Fl_Sz[1][2], 700u);
  const auto low = std::filesystem::last_write_time("DARURAR/p.bin.VXOm");
  for (short c = 0; c < 3; c++) {
    const std::string name = std::string("DARURAR/") + names[c] + ".VXIa";
    const auto time = std::filesystem::last_write_time(name);
    if (m.cut_all)
      std::filesystem::resize_file(name, 4 * 350);
    else if (c == 2)
      WriteChannel(name, ReadFloats("DARURAR/p.bin.VXIa"));
    std::filesystem::last_write_time(name, time);
    for (short v = 0; v < 3; v++) Dsp.Fl_Sz[v][c] = 0;
    Dsp.Dsp_Stat[c] = 1;
  }
  WinActiveChannelMake(2);
  StatusLog().clear();
  RunPass();
  EXPECT_TRUE(StatusSeen(L"3:[2] [r.bin.VXIa] DOES NOT MATCH ITS CHANNEL: VIEW REBUILT"));
  if (m.cut_all) {
    EXPECT_TRUE(StatusSeen(L"3:[0] [p.bin.VXIa] HOLDS [350] POINTS, ITS VIEW HAS [1000]: VIEW REBUILT"));
  }
  EXPECT_EQ(Win.View_Type[1][2], 1) << "the kind of the file stays";
  EXPECT_EQ(Dsp.Fl_Sz[2][2], 5000u);
  EXPECT_EQ(std::filesystem::last_write_time("DARURAR/p.bin.VXOm") == low, !m.cut_all);
  for (short c = 0; c < 3; c++) {
    EXPECT_EQ(Dsp.Fl_Sz[1][c], m.rebuilt) << c;
    const VIEWGEOMETRY g = GeometryOf(c);
    TCHAR path[620];
    ViewFileName(c, 1, L'a', path, 620);
    EXPECT_EQ(ReadFloats(PlatformToUtf8(path)).size(), (size_t)m.rebuilt);
    EXPECT_EQ(ViewFileContentFault(c, 1, path, FALSE, &g), L"") << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MismatchedViewFiles,
                         ::testing::Values(Mismatch{"CutAlike", true, 1000u},
                                           Mismatch{"OtherValues", false, 700u}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
