// The view reader: window placement in a reduced view and reads of the raw
// file, with their limits.
#include <chrono>
#include <filesystem>

#include "vexa/core/typed_arrays.h"
#include "view_fixture.h"

namespace {

class ViewRead : public ViewTest {
 protected:
  // A LOW view of `size` points numbered 0, 1, ... at 5 raw points each.
  void MakeLowView(ULONG size) {
    FAlloc1Dim(&Dsp.Fl_Pt[0][0], (LONG)size);
    for (ULONG i = 0; i < size; i++) Dsp.Fl_Pt[0][0][i] = (float)i;
    Dsp.Fl_Sz[0][0] = size;
    DisplayViewPoints[0][0] = size;
    Dsp.Pts_Pxl[0] = 5.0;
  }
};

struct Window {
  const char *name;
  ULONG view_size;
  LONG init, width;
  LONG first, count, init_used;
};

class ReducedWindow : public ViewRead, public ::testing::WithParamInterface<Window> {};

TEST_P(ReducedWindow, StaysInsideTheView) {
  const Window &w = GetParam();
  MakeLowView(w.view_size);
  std::vector<float> out(w.width, -1.0f);
  LONG init = w.init, tot = -1;
  ASSERT_TRUE(DisplayVxiVxoRead(0, 0, &init, w.width, out.data(), &tot));
  EXPECT_EQ(tot, w.count);
  EXPECT_EQ(init, w.init_used);
  EXPECT_EQ(out[0], (float)w.first);
  EXPECT_EQ(out[tot - 1], (float)(w.first + tot - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReducedWindow,
                         ::testing::Values(Window{"pulled_back", 1000, 4000, 600, 700, 300, 3500},
                                           Window{"inside", 1000, 1000, 600, 200, 600, 1000},
                                           Window{"short_view", 200, 600, 600, 0, 200, 0},
                                           Window{"negative_start", 1000, -50, 100, 0, 100, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// A second channel of half the points, its LOW view as long as the active
// channel's (so each of its view points spans 2.5 raw points, the axis 5):
// every column takes its view points under the column's raw span, the
// maximum or the average, from the window start the active channel
// settled, which it does not move; the columns beyond its end get nothing.
TEST_F(ViewRead, AViewOfAnotherStepIsTakenOnTheSharedAxis) {
  MakeLowView(1000);
  DisplayViewRawPoints[0][0] = 5000;
  FAlloc1Dim(&Dsp.Fl_Pt[0][1], 1000);
  for (int j = 0; j < 1000; j++) Dsp.Fl_Pt[0][1][j] = (float)j;
  DisplayViewPoints[0][1] = 1000;
  DisplayViewRawPoints[0][1] = 2500;
  std::vector<float> out(600, -1.0f);
  for (short type : {0, 1}) {
    Win.View_Type[0][1] = type;
    LONG tot = -1;
    ASSERT_TRUE(DisplayVxiVxoReadAt(1, 0, 0, 600, out.data(), &tot));
    // Column i lies at raw point 5 i: view points 2 i - 1 and 2 i of the
    // second channel (2 i alone at the first column); it ends at column 500.
    EXPECT_EQ(tot, 501);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[100], type == 0 ? 200.0f : 199.5f);
    EXPECT_EQ(out[500], 999.0f);
    // The active channel's own view at the same start, point for point.
    ASSERT_TRUE(DisplayVxiVxoReadAt(0, 0, 0, 600, out.data(), &tot));
    EXPECT_EQ(tot, 600);
    EXPECT_EQ(out[100], 100.0f);
  }
  // A start of raw point 1000 stays where it is.
  Win.View_Type[0][1] = 0;
  LONG tot = 0;
  ASSERT_TRUE(DisplayVxiVxoReadAt(1, 0, 1000, 600, out.data(), &tot));
  EXPECT_EQ(tot, 301);
  EXPECT_EQ(out[0], 400.0f);  // raw 1000 = view point 400 of the second channel
  // Beyond its end it has nothing to deliver.
  EXPECT_FALSE(DisplayVxiVxoReadAt(1, 0, 4000, 600, out.data(), &tot));
}

// In the raw view every channel's raw point i lies at the same place: a
// shorter channel gives the points it holds from the start, never from a
// start of its own.
TEST_F(ViewRead, RawWindowAtAStartThatAShorterChannelEndsIn) {
  std::vector<float> raw(500);
  for (int i = 0; i < 500; i++) raw[i] = (float)i;
  WriteChannel("s.bin", raw);
  wcscpy(Dsp.TFlnm[0], L"s.bin");
  Dsp.Dsp_Stat[0] = 1;
  std::vector<float> out(300);
  LONG tot = 0;
  ASSERT_TRUE(DisplayVxiVxoReadAt(0, 3, 400, 300, out.data(), &tot));
  EXPECT_EQ(tot, 100);
  EXPECT_EQ(out[0], 400.0f);
  EXPECT_FALSE(DisplayVxiVxoReadAt(0, 3, 500, 300, out.data(), &tot));
  // Settled on this channel alone, the window is pulled back inside it.
  LONG init = 400;
  DisplayWindowStart(0, 3, &init, 300);
  EXPECT_EQ(init, 200);
}

TEST_F(ViewRead, UnbuiltViewDeliversNothing) {
  float out[10];
  LONG init = 0, tot = 0;
  EXPECT_FALSE(DisplayVxiVxoRead(0, 1, &init, 10, out, &tot));
}

TEST_F(ViewRead, RawWindowFromTheFile) {
  std::vector<float> raw(500);
  for (int i = 0; i < 500; i++) raw[i] = (float)i;
  raw[7] = 3e20f;
  WriteChannel("r.bin", raw);
  wcscpy(Dsp.TFlnm[0], L"r.bin");
  Dsp.Dsp_Stat[0] = 1;
  std::vector<float> out(3000);
  LONG init = 250, tot = 0;
  ASSERT_TRUE(DisplayVxiVxoRead(0, 3, &init, 3000, out.data(), &tot));
  EXPECT_EQ(tot, 500);
  EXPECT_EQ(init, 0);
  EXPECT_EQ(out[7], 0.0f);
  EXPECT_EQ(out[499], 499.0f);
  EXPECT_TRUE(StatusSeen(L"3:[0] CHN [r.bin] MAX FLOAT NUMBER=[1]"));

  init = 450;
  ASSERT_TRUE(DisplayVxiVxoRead(0, 3, &init, 100, out.data(), &tot));
  EXPECT_EQ(init, 400);
  EXPECT_EQ(out[0], 400.0f);
}

TEST_F(ViewRead, RawWindowIsLimitedToTheDrawBuffer) {
  WriteChannel("big.bin", std::vector<float>(40000, 1.5f));
  wcscpy(Dsp.TFlnm[0], L"big.bin");
  std::vector<float> out(30000);
  LONG init = 0, tot = 0;
  ASSERT_TRUE(DisplayVxiVxoRead(0, 3, &init, 30000, out.data(), &tot));
  EXPECT_EQ(tot, 20000);
}

TEST_F(ViewRead, EmptyOrMissingRawFile) {
  WriteChannel("empty.bin", {});
  wcscpy(Dsp.TFlnm[0], L"empty.bin");
  Dsp.Dsp_Stat[0] = 1;
  float out[10];
  LONG init = 0, tot = 0;
  EXPECT_FALSE(DisplayVxiVxoRead(0, 3, &init, 10, out, &tot));
  EXPECT_EQ(Dsp.Dsp_Stat[0], 1);
  wcscpy(Dsp.TFlnm[0], L"gone.bin");
  EXPECT_FALSE(DisplayVxiVxoRead(0, 3, &init, 10, out, &tot));
  EXPECT_EQ(Dsp.Dsp_Stat[0], 0);
  EXPECT_TRUE(StatusSeen(L"1:CHN=[0] FAILED TO READ FILE=[gone.bin]"));
}

// A channel file written again after its views were built (the same
// length, a new time, NaN where a value was) is named and not drawn in the
// raw view, and its views are marked for rebuild; the file its views were
// built from is drawn, NaN counted with the values beyond 1e18.
TEST_F(ViewRead, RawViewOfAFileWrittenSinceItsViewsIsNamedNotDrawn) {
  std::vector<float> raw(300, 2.0f);
  raw[3] = std::nanf("");
  WriteChannel("w.bin", raw);
  wcscpy(Dsp.TFlnm[0], L"w.bin");
  Dsp.Dsp_Stat[0] = 1;
  ChannelNoteViewsRead(0);
  std::vector<float> out(300);
  LONG init = 0, tot = 0;
  ASSERT_TRUE(DisplayVxiVxoRead(0, 3, &init, 300, out.data(), &tot));
  EXPECT_EQ(out[3], 0.0f);
  EXPECT_TRUE(StatusSeen(L"3:[0] CHN [w.bin] MAX FLOAT NUMBER=[1]"));

  raw[3] = 2.0f;
  WriteChannel("w.bin", raw);
  std::filesystem::last_write_time("w.bin", std::filesystem::last_write_time("w.bin") + std::chrono::seconds(3));
  Mti.FuncThread_Stat[0] = 1;  // the builder busy: the mark waits for its next pass
  EXPECT_FALSE(DisplayVxiVxoRead(0, 3, &init, 300, out.data(), &tot));
  Mti.FuncThread_Stat[0] = 0;
  EXPECT_TRUE(StatusSeen(L"3:[0] [w.bin] WAS WRITTEN AFTER ITS VIEWS WERE BUILT: THE FILE CHANGED SINCE: VIEWS REBUILT"));
  EXPECT_EQ(Dsp.VxiVxo_Upd_Stat[0], 1);
  EXPECT_EQ(Dsp.Dsp_Stat[0], 1);
}

}  // namespace
