// Palettes, pens and brushes: defaults, the background swap, width changes
// and the exit step's deletions.
#include "vexa/shell/palette.h"

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/test.h"
#include "vexa/records/dsp.h"
#include "vexa/records/sim.h"
#include "vexa/records/win.h"

namespace {

class PaletteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestGuiInit(); }
  void SetUp() override {
    // A white background is forced so each test starts from the black-on-white mapping, where
    // colour 0 is the border pen and entry 10 the background fill.
    Dsp.White_Bkg_Stat = 1;
    Dsp.Line_Width = 1;
    // With these flags set the palette is built from scratch; TearDown's call, with only the
    // second flag, is the exit step, which the last test shows clearing entries 1 to 9.
    WinPensBrushes(TRUE, FALSE, TRUE, FALSE, TRUE);
  }
  void TearDown() override {
    WinPensBrushes(FALSE, TRUE, FALSE, FALSE, FALSE);
    // Restored after the exit step because the background-swap test leaves it at 0.
    Dsp.White_Bkg_Stat = 1;
  }
};

TEST_F(PaletteTest, StartUpColours) {
  // Eleven RGB entries, expected identical in the display and simulation tables.
  const unsigned short want[11][3] = {{0, 0, 0},     {0, 0, 255},     {255, 0, 0},  {0, 170, 0},
                                      {255, 0, 255}, {255, 144, 0},   {0, 255, 0},  {0, 255, 255},
                                      {255, 255, 0}, {160, 160, 160}, {255, 255, 255}};
  for (int e = 0; e < 11; e++)
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(Dsp.RGB[e][i], want[e][i]);
      EXPECT_EQ(Sim.RGB[e][i], want[e][i]);
    }
  EXPECT_EQ(Dsp.Color_No[0], 0);
  EXPECT_EQ(Sim.Color_No[0], 1);  // A blue
  EXPECT_EQ(Sim.Color_No[1], 2);  // B red
  EXPECT_EQ(Sim.Color_No[8], 9);  // I grey
  EXPECT_EQ(Win.BRDLinePen_Color_No, 0);
  EXPECT_EQ(Win.BKGFillBrush_Color_No, 10);
  for (int e = 0; e < 11; e++) {
    EXPECT_NE(Dsp.Pen_Colors[e], nullptr);
    EXPECT_NE(Sim.Brush_Colors[e], nullptr);
  }
  // Red goes in the low byte and green is multiplied by 256: entry 5 (255, 144, 0) gives 255 + 256
  // * 144 = 37119.
  EXPECT_EQ(PaletteColor(Dsp.RGB[5]), 255u + 256u * 144u);
}

TEST_F(PaletteTest, BackgroundSwapsBlackAndWhiteCurves) {
  // On a black background, colour 0 (black) becomes 10 (white); other colours keep their numbers.
  Dsp.Color_No[3] = 4;  // magenta stays magenta
  // A simulation curve set to black must swap to white as well.
  Sim.Color_No[2] = 0;
  Dsp.White_Bkg_Stat = 0;
  WinPensBrushes(FALSE, FALSE, TRUE, FALSE, FALSE);
  EXPECT_EQ(Dsp.Color_No[0], 10);
  EXPECT_EQ(Dsp.Color_No[3], 4);
  EXPECT_EQ(Sim.Color_No[2], 10);
  EXPECT_EQ(Win.BRDLinePen_Color_No, 10);
  EXPECT_EQ(Win.BKGFillBrush_Color_No, 0);
  // Going back to white reverses the swap for colour 0 and the border pen, and leaves magenta
  // alone.
  Dsp.White_Bkg_Stat = 1;
  WinPensBrushes(FALSE, FALSE, TRUE, FALSE, FALSE);
  EXPECT_EQ(Dsp.Color_No[0], 0);
  EXPECT_EQ(Dsp.Color_No[3], 4);
  EXPECT_EQ(Win.BRDLinePen_Color_No, 0);
}

TEST_F(PaletteTest, WidthRenewsPensOnlyAndExitDeletesEntriesOneToNine) {
  HBRUSH brushes[11];
  // Brush handles are saved so the check below can show that a width change (fourth flag) replaces
  // pens but keeps every brush.
  for (int e = 0; e < 11; e++) brushes[e] = Dsp.Brush_Colors[e];
  Dsp.Line_Width = 3;
  WinPensBrushes(FALSE, FALSE, FALSE, TRUE, FALSE);
  for (int e = 0; e < 11; e++) EXPECT_EQ(Dsp.Brush_Colors[e], brushes[e]);
  // A 3-pixel pen of entry 2 draws red three rows deep.
  HDC dc = CreateCompatibleDC(nullptr);
  // A 20 x 20 bitmap is filled white, then a line at row 10 is drawn with pen 2; a 3-pixel pen
  // covers rows 9 to 11, so row 5 stays white.
  HBITMAP bm = CreateCompatibleBitmap(dc, 20, 20);
  SelectObject(dc, bm);
  RECT all = {0, 0, 20, 20};
  FillRect(dc, &all, Dsp.Brush_Colors[10]);
  SelectObject(dc, Dsp.Pen_Colors[2]);
  MoveToEx(dc, 0, 10, nullptr);
  LineTo(dc, 20, 10);
  EXPECT_EQ(GetPixel(dc, 10, 9), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 11), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 5), RGB(255, 255, 255));
  DeleteDC(dc);
  DeleteObject(bm);
  // The width goes back to 1 before the exit step.
  Dsp.Line_Width = 1;

  WinPensBrushes(FALSE, TRUE, FALSE, FALSE, FALSE);
  for (int e = 1; e <= 9; e++) {
    EXPECT_EQ(Dsp.Pen_Colors[e], nullptr);
    EXPECT_EQ(Sim.Brush_Colors[e], nullptr);
  }
  // Entries 0 and 10 survive the exit step.
  EXPECT_NE(Dsp.Pen_Colors[0], nullptr);
  EXPECT_NE(Dsp.Brush_Colors[10], nullptr);
}

}  // namespace
