// Toolbar strip 301, drawn here pixel by pixel: 15 images of 24 x 24 pixels
// on a light grey ground. In strip order: 0 red vertical double arrow
// pointing outward, 1 two red vertical arrows pointing inward, 2 two yellow
// horizontal arrows pointing inward, 3 two yellow horizontal arrows pointing
// outward, 4 green arrow left, 5 green arrow right, 6 blue "A" over "SIM",
// 7 red "B" over "SIM", 8 blue "A", yellow "+", red "B", 9 blue "QN",
// 10 red "QN", 11 green "M" with an arrow, 12 two green arrows meeting at a
// bar over a green "M", 13 blue "TOG" over "CHN", 14 red "FIX" over a bar
// over "OFS". Arrows carry a dark outline so that yellow shows on grey.
#include <cstring>
#include <mutex>

#include "vexa/resources/resources.h"

namespace {

const int kW = TOOLBAR_IMAGE_SIZE * TOOLBAR_IMAGE_COUNT;
const int kH = TOOLBAR_IMAGE_SIZE;
const uint32_t kGrey = 0xFFC0C0C0u;
const uint32_t kOutline = 0xFF202020u;
const uint32_t kRed = 0xFFE00000u;
const uint32_t kYellow = 0xFFFFFF00u;
const uint32_t kGreen = 0xFF00A000u;
const uint32_t kBlue = 0xFF0000E0u;

uint32_t strip[kW * kH];

void Put(int x, int y, uint32_t c) {
  if (x >= 0 && x < kW && y >= 0 && y < kH) strip[y * kW + x] = c;
}

void Box(int x0, int y0, int w, int h, uint32_t c) {
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) Put(x, y, c);
}

// An arrow along one axis from its tail to the tip of its head: a shaft 3
// pixels wide and a head 9 wide and 5 long. dir: 0 up, 1 down, 2 left, 3 right.
void ArrowShape(int ox, int tx, int ty, int len, int dir, int grow, uint32_t c) {
  for (int s = 0; s < len; s++) {
    int along = s;  // 0 at the tip
    int half = along < 5 ? along : 1;
    half += grow;
    for (int k = -half; k <= half; k++) {
      int x = tx, y = ty;
      switch (dir) {
        case 0: x = tx + k; y = ty + along; break;
        case 1: x = tx + k; y = ty - along; break;
        case 2: x = tx + along; y = ty + k; break;
        default: x = tx - along; y = ty + k; break;
      }
      Put(ox + x, y, c);
    }
  }
  // The outline also closes the tail end.
  if (grow > 0) {
    for (int k = -1 - grow; k <= 1 + grow; k++) {
      int x = tx, y = ty;
      switch (dir) {
        case 0: x = tx + k; y = ty + len; break;
        case 1: x = tx + k; y = ty - len; break;
        case 2: x = tx + len; y = ty + k; break;
        default: x = tx - len; y = ty + k; break;
      }
      Put(ox + x, y, c);
    }
  }
}

// Arrow with its tip at (tx, ty) in image img, len pixels long.
void Arrow(int img, int tx, int ty, int len, int dir, uint32_t c) {
  int ox = img * TOOLBAR_IMAGE_SIZE;
  ArrowShape(ox, tx, ty, len, dir, 1, kOutline);
  ArrowShape(ox, tx, ty, len, dir, 0, c);
}

// A 5-row pixel font for the letters the images need; '1' marks a pixel.
struct Glyph {
  char ch;
  const char *rows[5];
};
const Glyph kGlyphs[] = {
    {'A', {"010", "101", "111", "101", "101"}},     {'B', {"110", "101", "110", "101", "110"}},
    {'S', {"011", "100", "010", "001", "110"}},     {'I', {"111", "010", "010", "010", "111"}},
    {'M', {"10001", "11011", "10101", "10001", "10001"}},
    {'Q', {"0110", "1001", "1001", "1011", "0111"}}, {'N', {"1001", "1101", "1011", "1001", "1001"}},
    {'T', {"111", "010", "010", "010", "010"}},     {'O', {"111", "101", "101", "101", "111"}},
    {'G', {"111", "100", "101", "101", "111"}},     {'C', {"111", "100", "100", "100", "111"}},
    {'H', {"101", "101", "111", "101", "101"}},     {'F', {"111", "100", "110", "100", "100"}},
    {'X', {"101", "101", "010", "101", "101"}},     {'+', {"000", "010", "111", "010", "000"}},
};

const Glyph *FindGlyph(char ch) {
  for (const Glyph &g : kGlyphs)
    if (g.ch == ch) return &g;
  return nullptr;
}

int TextWidth(const char *text, int scale) {
  int w = 0;
  for (const char *p = text; *p; p++) {
    const Glyph *g = FindGlyph(*p);
    if (g) w += ((int)strlen(g->rows[0]) + 1) * scale;
  }
  return w > 0 ? w - scale : 0;
}

// Text centred across image img with its top at row y.
void Text(int img, int y, const char *text, int scale, uint32_t c) {
  int x = img * TOOLBAR_IMAGE_SIZE + (TOOLBAR_IMAGE_SIZE - TextWidth(text, scale)) / 2;
  for (const char *p = text; *p; p++) {
    const Glyph *g = FindGlyph(*p);
    if (!g) continue;
    int gw = (int)strlen(g->rows[0]);
    for (int r = 0; r < 5; r++)
      for (int k = 0; k < gw; k++)
        if (g->rows[r][k] == '1') Box(x + k * scale, y + r * scale, scale, scale, c);
    x += (gw + 1) * scale;
  }
}

// Text placed with its left edge at column x of image img.
void TextAt(int img, int x, int y, const char *text, int scale, uint32_t c) {
  int ox = img * TOOLBAR_IMAGE_SIZE + x;
  for (const char *p = text; *p; p++) {
    const Glyph *g = FindGlyph(*p);
    if (!g) continue;
    int gw = (int)strlen(g->rows[0]);
    for (int r = 0; r < 5; r++)
      for (int k = 0; k < gw; k++)
        if (g->rows[r][k] == '1') Box(ox + k * scale, y + r * scale, scale, scale, c);
    ox += (gw + 1) * scale;
  }
}

void DrawStrip() {
  for (uint32_t &p : strip) p = kGrey;
  // 0: one vertical shaft with heads at both ends, pointing outward.
  Arrow(0, 12, 2, 10, 0, kRed);
  Arrow(0, 12, 21, 10, 1, kRed);
  // 1: two vertical arrows pointing inward at the middle.
  Arrow(1, 12, 10, 8, 1, kRed);
  Arrow(1, 12, 13, 8, 0, kRed);
  // 2: two horizontal arrows pointing inward.
  Arrow(2, 10, 12, 8, 3, kYellow);
  Arrow(2, 13, 12, 8, 2, kYellow);
  // 3: two horizontal arrows pointing outward.
  Arrow(3, 2, 12, 9, 2, kYellow);
  Arrow(3, 21, 12, 9, 3, kYellow);
  // 4, 5: one green arrow left, one right.
  Arrow(4, 3, 12, 18, 2, kGreen);
  Arrow(5, 20, 12, 18, 3, kGreen);
  // 6, 7: the simulation sets A and B.
  Text(6, 2, "A", 2, kBlue);
  Text(6, 15, "SIM", 1, kBlue);
  Text(7, 2, "B", 2, kRed);
  Text(7, 15, "SIM", 1, kRed);
  // 8: the sum of A and B.
  TextAt(8, 1, 7, "A", 2, kBlue);
  TextAt(8, 9, 7, "+", 2, kYellow);
  TextAt(8, 17, 7, "B", 2, kRed);
  // 9, 10: the quantum-number windows of A and B.
  Text(9, 7, "QN", 2, kBlue);
  Text(10, 7, "QN", 2, kRed);
  // 11: a mark at the cursor: an arrow down onto an "M".
  Arrow(11, 12, 9, 8, 1, kGreen);
  Text(11, 12, "M", 2, kGreen);
  // 12: two arrows meeting at a bar, over an "M".
  Box(12 * TOOLBAR_IMAGE_SIZE + 11, 1, 2, 9, kGreen);
  Arrow(12, 9, 5, 8, 3, kGreen);
  Arrow(12, 14, 5, 8, 2, kGreen);
  Text(12, 13, "M", 2, kGreen);
  // 13: toggle channel.
  Text(13, 4, "TOG", 1, kBlue);
  Text(13, 14, "CHN", 1, kBlue);
  // 14: fix offset.
  Text(14, 2, "FIX", 1, kRed);
  Box(14 * TOOLBAR_IMAGE_SIZE + 4, 11, 16, 2, kRed);
  Text(14, 16, "OFS", 1, kRed);
}

}  // namespace

const uint32_t *ToolbarStripPixels(void) {
  static std::once_flag once;
  std::call_once(once, DrawStrip);
  return strip;
}
