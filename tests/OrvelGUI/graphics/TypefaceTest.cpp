// Typefaces built from a small glyph sheet and read back from their caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstring>

#include "TypefaceTestSupport.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "support/GLTestContext.h"

namespace bfs = boost::filesystem;

namespace {

// Builds from the sheet the fixture wrote, with no cache yet, and expects nothing on the error
// printer; maxGlyphHeight 0.1 is one 10-pixel cell over the 100-pixel sheet height.
TEST_F(TypefaceTest, BuildsFromTheSheetWithMeasuredGlyphs) {
  PrinterCapture errors(errorPrinter);
  OrvelTypeface face(sheet);
  EXPECT_EQ(errors.text(), "");
  EXPECT_FLOAT_EQ(face.maxGlyphHeight, 0.1f);
  // One texture per code from 32 to 131, so 100 in all.
  ASSERT_EQ(face.glyphTextures.size(), 100u);
  EXPECT_NE(face.fontTextureBlock->id, 0u);

  struct Case {
    char code;
    // Worked widths: 'A' inks columns 2 to 6 and the rightmost column is excluded, giving 4 pixels
    // and 0.04 of the sheet; 'w' inks 1 to 8, giving 7 and 0.07; 'I' and the space have no width
    // but still get a texture one pixel wide.
    int pixelWidth;  // the inked columns less the rightmost one; the float cut may lose one more
    float width;
  };
  const Case cases[] = {{'A', 4, 0.04f}, {'I', 1, 0.0f}, {'w', 7, 0.07f}, {' ', 1, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.code));
    Texture* glyph = face.glyphTexture(c.code);
    ASSERT_NE(glyph, nullptr);
    EXPECT_LE(glyph->width, c.pixelWidth);
    // The lower bound allows one pixel lost when the float width is cut to pixels, but never less
    // than 1, because a glyph with no width still has a one-pixel texture.
    EXPECT_GE(glyph->width, std::max(1, c.pixelWidth - 1));
    EXPECT_NEAR(face.glyphMetric(c.code).width, c.width, 1e-6);
    EXPECT_TRUE(face.fontTextureBlock->hasTexture(glyph));
    // Once the glyph is packed, its own pixel buffer is released and only the atlas holds the
    // pixels.
    EXPECT_EQ(glyph->image_data, nullptr) << "the atlas keeps the pixels";
  }
  EXPECT_EQ(face.glyphTexture('A')->height, 10) << "an inked glyph is one cell high";
  // A glyph with no ink gets a one-pixel-high texture instead of a full cell.
  EXPECT_EQ(face.glyphTexture(' ')->height, 1);

  // The glyph's pixels reached the atlas: the first inked column of 'A' is red.
  const TextureBlock::PixelRect placed = face.fontTextureBlock->getPixelRect(face.glyphTexture('A'));
  // The pixel rect includes the atlas border, so the border is added to reach the glyph's own
  // pixels; row 5 is where 'A' was inked, and its texture starts at the first inked column.
  const int border = static_cast<int>(face.fontTextureBlock->border);
  const unsigned char* red = face.fontTextureBlock->pixel(placed.x + border, placed.y + border + 5);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(red[3], 255);

  // Codes without a glyph draw nothing and take no room.
  for (int code : {0, 9, 10, 31, 132, -61, -1}) {
    EXPECT_EQ(face.glyphTexture(code), nullptr) << code;
    EXPECT_EQ(face.glyphMetric(code).width, 0.0f) << code;
  }
  // Building from the sheet also writes the cache beside it.
  EXPECT_TRUE(bfs::exists(cache));
}

TEST_F(TypefaceTest, CacheRoundTripsAndIsPreferredWhileFresh) {
  OrvelTypeface built(sheet);
  ASSERT_TRUE(bfs::exists(cache));
  // The cache's time is kept so the read below can be shown not to rewrite it.
  const std::time_t written = bfs::last_write_time(cache);

  // With the sheet gone only the cache can supply the glyphs.
  bfs::rename(sheet, scratch.file("moved.png"));
  PrinterCapture errors(errorPrinter);
  OrvelTypeface read(sheet);
  EXPECT_EQ(errors.text(), "");
  expectSameGlyphs(built, read);
  EXPECT_NE(read.fontTextureBlock->id, 0u);
  EXPECT_EQ(bfs::last_write_time(cache), written) << "reading leaves the cache alone";
}

TEST_F(TypefaceTest, CacheOlderThanTheSheetIsRebuilt) {
  { OrvelTypeface first(sheet); }
  const std::time_t sheetTime = bfs::last_write_time(sheet);
  // A cache one second older than the sheet counts as stale and is rewritten.
  bfs::last_write_time(cache, sheetTime - 1);
  OrvelTypeface second(sheet);
  EXPECT_GE(bfs::last_write_time(cache), sheetTime) << "the rebuild rewrote the cache";

  // With equal times the cache is accepted; removing the sheet proves the third face's 0.1 height
  // came from the cache.
  bfs::last_write_time(cache, sheetTime);  // equal times keep the cache
  bfs::remove(sheet);
  OrvelTypeface third(sheet);
  EXPECT_FLOAT_EQ(third.maxGlyphHeight, 0.1f);
}

TEST_F(TypefaceTest, DamagedCachesAreRebuiltFromTheSheet) {
  OrvelTypeface reference(sheet);
  const std::vector<unsigned char> whole = readFileBytes(cache);
  // More than 64 bytes keeps the half-length truncation distinct from the 10-byte one.
  ASSERT_GT(whole.size(), 64u);

  std::vector<unsigned char> flipped = whole;
  // XORs every seventh byte from byte 20 on, leaving the first 20 bytes as they were.
  for (size_t i = 20; i < flipped.size(); i += 7) flipped[i] ^= 0x5a;
  const std::vector<std::vector<unsigned char>> damaged = {
      std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2),  // truncated
      std::vector<unsigned char>(whole.begin(), whole.begin() + 10),                // not even a header
      flipped,                                                                      // garbled data
      {},                                                                           // empty file
  };
  for (size_t k = 0; k < damaged.size(); ++k) {
    SCOPED_TRACE("damage " + std::to_string(k));
    writeFileBytes(cache, damaged[k]);
    // The cache is made newer than the sheet, so only the damage, never its age, can cause the
    // rebuild.
    bfs::last_write_time(cache, bfs::last_write_time(sheet) + 10);
    PrinterCapture errors(errorPrinter);
    OrvelTypeface rebuilt(sheet);
    EXPECT_TRUE(errors.contains("rebuilding")) << errors.text();
    expectSameGlyphs(reference, rebuilt);
    // The rewritten cache has the full size of the original, not the damaged length.
    EXPECT_EQ(readFileBytes(cache).size(), whole.size()) << "a whole cache was written again";
  }
}

TEST_F(TypefaceTest, MissingSheetGivesEmptyGlyphsAndNoCache) {
  PrinterCapture errors(errorPrinter);
  OrvelTypeface face(scratch.file("absent.png"));
  EXPECT_TRUE(errors.contains("absent.png")) << errors.text();
  ASSERT_EQ(face.glyphTextures.size(), 100u);
  for (int code = 32; code <= 131; ++code) {
    ASSERT_NE(face.glyphTexture(code), nullptr);
    // Without a sheet, every code still gets a one-pixel placeholder texture and no width.
    EXPECT_EQ(face.glyphTexture(code)->width, 1);
    EXPECT_EQ(face.glyphMetric(code).width, 0.0f);
  }
  EXPECT_EQ(face.maxGlyphHeight, 0.0f);
  // A failed build writes no cache.
  EXPECT_FALSE(scratch.exists("absent.fuc"));
}

}  // namespace
