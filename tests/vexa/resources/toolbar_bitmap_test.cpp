// The toolbar strip drawn by the program: its size, its grey ground and the
// colours that make each picture recognisable.
#include <gtest/gtest.h>

#include <map>

#include "vexa/resources/resources.h"

namespace {

enum Hue { kRed, kYellow, kGreen, kBlue, kOther };

Hue HueOf(uint32_t p) {
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  if (r > 200 && g < 60 && b < 60) return kRed;
  if (r > 200 && g > 200 && b < 60) return kYellow;
  if (g > 140 && r < 60 && b < 60) return kGreen;
  if (b > 200 && r < 60 && g < 60) return kBlue;
  return kOther;
}

TEST(ToolbarStrip, EachImageCarriesItsColours) {
  const uint32_t *px = ToolbarStripPixels();
  const int w = TOOLBAR_IMAGE_SIZE * TOOLBAR_IMAGE_COUNT;
  ASSERT_EQ(w, 360);
  // Expected colours per image (at least 8 pixels each), none of the others.
  struct Want {
    std::vector<Hue> hues;
  } want[TOOLBAR_IMAGE_COUNT] = {
      {{kRed}},   {{kRed}},   {{kYellow}}, {{kYellow}}, {{kGreen}},           {{kGreen}},
      {{kBlue}},  {{kRed}},   {{kBlue, kYellow, kRed}},  {{kBlue}},  {{kRed}},
      {{kGreen}}, {{kGreen}}, {{kBlue}},   {{kRed}},
  };
  for (int img = 0; img < TOOLBAR_IMAGE_COUNT; img++) {
    std::map<Hue, int> count;
    for (int y = 0; y < TOOLBAR_IMAGE_SIZE; y++)
      for (int x = 0; x < TOOLBAR_IMAGE_SIZE; x++) count[HueOf(px[y * w + img * TOOLBAR_IMAGE_SIZE + x])]++;
    for (Hue h : {kRed, kYellow, kGreen, kBlue}) {
      bool expected = false;
      for (Hue e : want[img].hues) expected |= e == h;
      if (expected)
        EXPECT_GE(count[h], 8) << "image " << img << " hue " << h;
      else
        EXPECT_EQ(count[h], 0) << "image " << img << " hue " << h;
    }
    // The corners show the light grey ground.
    EXPECT_EQ(px[img * TOOLBAR_IMAGE_SIZE] & 0xFFFFFF, 0xC0C0C0u) << img;
  }
}

TEST(ToolbarStrip, ArrowsPointTheWayTheyShould) {
  const uint32_t *px = ToolbarStripPixels();
  const int w = 360;
  // Image 4 points left: its tip column (few coloured pixels) lies left of its tail.
  auto column_count = [&](int img, int x) {
    int n = 0;
    for (int y = 0; y < TOOLBAR_IMAGE_SIZE; y++) n += HueOf(px[y * w + img * TOOLBAR_IMAGE_SIZE + x]) == kGreen;
    return n;
  };
  EXPECT_GT(column_count(4, 7), column_count(4, 18));   // head wide, shaft narrow
  EXPECT_GT(column_count(5, 16), column_count(5, 5));
}

}  // namespace
