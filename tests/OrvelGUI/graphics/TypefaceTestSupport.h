// The small glyph sheet and the fixture shared by the typeface and font component tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GraphicsTestSupport.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "support/GLTestContext.h"

// A 100 x 100 sheet (cells of 10 x 10 pixels) with ink in a few cells; glyph i is code 32 + i.
// Each inked pixel is red, so a glyph's pixels can be told from the transparent rest.
inline void writeSheet(const std::string& path) {
  auto* image = new Texture(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) std::memcpy(image->pixel(x, y), "\xff\xff\xff\x00", 4);
  auto ink = [&](int glyph, int column, int row) {
    std::memcpy(image->pixel((glyph % 10) * 10 + column, (glyph / 10) * 10 + row), "\xff\x00\x00\xff", 4);
  };
  for (int column = 2; column <= 6; ++column) ink(33, column, 5);  // 'A': columns 2 to 6
  ink(41, 4, 0);                                                   // 'I': one column
  for (int column = 1; column <= 8; ++column) ink(87, column, 3);  // 'w': columns 1 to 8
  ASSERT_TRUE(image->save(path));
  delete image;
}

inline void expectSameGlyphs(const OrvelTypeface& a, const OrvelTypeface& b) {
  EXPECT_EQ(a.maxGlyphHeight, b.maxGlyphHeight);
  ASSERT_EQ(b.glyphTextures.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE("glyph " + std::to_string(i));
    EXPECT_EQ(a.glyphMetrics[i].width, b.glyphMetrics[i].width);
    EXPECT_EQ(a.glyphMetrics[i].height, b.glyphMetrics[i].height);
    EXPECT_EQ(a.glyphRects[i].x, b.glyphRects[i].x);
    ASSERT_NE(b.glyphTextures[i], nullptr);
    EXPECT_EQ(a.glyphTextures[i]->width, b.glyphTextures[i]->width);
    EXPECT_EQ(a.glyphTextures[i]->height, b.glyphTextures[i]->height);
    // The glyph sits at the same place in both atlases.
    const auto& ra = a.fontTextureBlock->getInnerRect(a.glyphTextures[i]);
    const auto& rb = b.fontTextureBlock->getInnerRect(b.glyphTextures[i]);
    EXPECT_EQ(ra.x, rb.x);
    EXPECT_EQ(ra.y, rb.y);
  }
}

class TypefaceTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    sheet = scratch.file("sheet.png");
    cache = scratch.file("sheet.fuc");
    writeSheet(sheet);
  }
  GraphicsScratch scratch;
  std::string sheet, cache;
};
