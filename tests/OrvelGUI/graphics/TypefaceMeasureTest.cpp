// Measuring glyph sheets, deriving cache paths and looking up glyphs by character code; none of
// it needs OpenGL.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphics/OrvelTypeface.h"

namespace {

using Rects = std::array<GlyphRect, OrvelTypeface::kGlyphCount>;

// An RGBA sheet, bottom row first, with ink placed by cell and column.
struct Sheet {
  int width, height;
  std::vector<unsigned char> pixels;
  Sheet(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
  // Inks one pixel of glyph i's cell (cell size 10 x 10 on a 100 x 100 sheet).
  void ink(int glyph, int column, int row, unsigned char alpha = 255) {
    const int x = (glyph % 10) * (width / 10) + column;
    const int y = (glyph / 10) * (height / 10) + row;
    unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = alpha;
  }
};

TEST(TypefaceMeasure, GlyphBoxesFollowTheInk) {
  Sheet sheet(100, 100);
  for (int column = 2; column <= 6; ++column) sheet.ink(33, column, 5);  // 'A': columns 2 to 6
  sheet.ink(41, 4, 0);                                                   // 'I': a single column
  sheet.ink(99, 0, 9);                                                   // code 131: both edges
  sheet.ink(99, 9, 0);
  sheet.ink(50, 3, 1, 1);  // faint ink counts as ink, whatever its colour
  sheet.ink(50, 7, 8, 1);
  Rects rects;
  const float tallest = OrvelTypeface::measureGlyphs(sheet.pixels.data(), 100, 100, rects);
  EXPECT_FLOAT_EQ(tallest, 0.1f);

  struct Case {
    int glyph;
    float x, y, width, height;
  };
  const Case cases[] = {
      {0, 0.0f, 0.0f, 0.0f, 0.0f},     // the space: no ink, a zero box at the cell's corner
      {33, 0.32f, 0.3f, 0.04f, 0.1f},  // the rightmost inked column bounds the glyph, excluded
      {41, 0.14f, 0.4f, 0.0f, 0.1f},   // one inked column: no width, still a cell high
      {99, 0.9f, 0.9f, 0.09f, 0.1f},   // the top-right cell holds code 131
      {50, 0.03f, 0.5f, 0.04f, 0.1f}, {98, 0.8f, 0.9f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("glyph " + std::to_string(c.glyph));
    EXPECT_NEAR(rects[c.glyph].x, c.x, 1e-6);
    EXPECT_NEAR(rects[c.glyph].y, c.y, 1e-6);
    EXPECT_NEAR(rects[c.glyph].width, c.width, 1e-6);
    EXPECT_EQ(rects[c.glyph].height, c.height);
  }
}

TEST(TypefaceMeasure, SheetsWithoutInkOrTooSmallForCellsGiveEmptyGlyphs) {
  Sheet blank(100, 100);
  Sheet tiny(9, 9);  // cells of 0 pixels
  tiny.pixels.assign(tiny.pixels.size(), 255);
  for (Sheet* sheet : {&blank, &tiny}) {
    Rects rects;
    EXPECT_EQ(OrvelTypeface::measureGlyphs(sheet->pixels.data(), sheet->width, sheet->height, rects), 0.0f);
    for (const GlyphRect& r : rects) {
      EXPECT_EQ(r.width, 0.0f);
      EXPECT_EQ(r.height, 0.0f);
    }
  }
  Rects rects;
  EXPECT_EQ(OrvelTypeface::measureGlyphs(nullptr, 0, 0, rects), 0.0f);
}

TEST(TypefaceMeasure, CachePathReplacesTheLastPngOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"Fonts/DejaVuSans.png", "Fonts/DejaVuSans.fuc"},
      {"fonts.png/sheet.png", "fonts.png/sheet.fuc"},
      {"sheet.png.png", "sheet.png.fuc"},
      {"Fonts/sheet", "Fonts/sheet.fuc"},
      {"", ".fuc"},
  };
  for (const auto& [sheet, cache] : cases) EXPECT_EQ(OrvelTypeface::cachePathFor(sheet), cache) << sheet;
}

TEST(TypefaceMeasure, OnlyCodes32To131HaveGlyphs) {
  const std::pair<int, int> cases[] = {
      {32, 0},
      {65, 33},
      {127, 95},
      {131, 99},  // the sheet's range
      {31, -1},
      {132, -1},
      {0, -1},
      {9, -1},
      {10, -1},                                // control characters and beyond the sheet
      {static_cast<signed char>('\xc3'), -1},  // a byte of UTF-8 text, as a signed character
      {-1, -1},
      {255, -1},
  };
  for (const auto& [code, index] : cases) EXPECT_EQ(OrvelTypeface::glyphIndex(code), index) << code;
}

}  // namespace
