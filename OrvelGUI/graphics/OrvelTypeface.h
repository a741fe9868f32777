// A bitmap font: 100 glyphs for the character codes 32 to 131, cut from a glyph sheet of 10 x 10
// cells (rows counted from the bottom), measured by their ink and packed into one atlas. A binary
// cache beside the sheet spares the cutting and packing on later runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ResourceWrapper.h"

class Texture;
class TextureBlock;

// A glyph's box on its sheet, as fractions of the sheet's width (x, width) and height (y, height);
// (x, y) is the lower-left corner, row 0 being the sheet's bottom row.
struct GlyphRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

class OrvelTypeface : public ResourceWrapper {
 public:
  static constexpr int kFirstCode = 32;
  static constexpr int kGlyphCount = 100;
  static constexpr int kLastCode = kFirstCode + kGlyphCount - 1;

  TextureBlock* fontTextureBlock;
  // Entry i is the glyph of code 32 + i. Text code should reach glyphs through glyphTexture and
  // glyphMetric, which answer safely for every code.
  std::vector<Texture*> glyphTextures;
  std::array<GlyphRect, kGlyphCount> glyphRects;
  std::array<GlyphRect, kGlyphCount> glyphMetrics;
  float maxGlyphHeight;

  explicit OrvelTypeface(const std::string& sheetPath);
  // A typeface without glyph textures whose metrics the creator fills in: text layout can then be
  // measured without an OpenGL context.
  OrvelTypeface();
  ~OrvelTypeface() override;

  // Reads the cache beside the sheet when it is fresh and whole; otherwise builds from the sheet
  // and writes the cache. A sheet that cannot be read leaves a typeface of 100 empty glyphs.
  void load(const std::string& sheetPath);
  // Reads the typeface from its cache; false (with the typeface empty again) when the cache is
  // missing, truncated or inconsistent.
  bool loadFontFile(const std::string& cachePath);
  // Builds the typeface from its sheet and writes the cache; false when the sheet cannot be read.
  bool createFontFile(const std::string& sheetPath, const std::string& cachePath);

  float getVersion() override;
  int32_t getResourceType() override;
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  // The glyph index of a character code, or -1 for codes without a glyph: control characters and
  // the bytes of multi-byte UTF-8 text (negative as signed characters) draw nothing.
  static int glyphIndex(int code);
  // Null for a code without a glyph.
  Texture* glyphTexture(int code) const;
  // A zero box for a code without a glyph, so such a character takes no room.
  const GlyphRect& glyphMetric(int code) const;

  // The sheet path up to its last ".png" (the whole path when it has none), then ".fuc".
  static std::string cachePathFor(const std::string& sheetPath);
  // Measures the glyph cells of a sheet of RGBA pixels, bottom row first: each glyph runs from its
  // leftmost inked column up to, not including, its rightmost one, and is one cell high. A cell
  // without ink keeps a zero box. Answers the tallest height (0.1 when any cell has ink, else 0).
  static float measureGlyphs(const unsigned char* pixels, int width, int height,
                             std::array<GlyphRect, kGlyphCount>& rects);

 private:
  // Cuts the measured glyphs out of the sheet (1 x 1 transparent ones for a missing sheet),
  // packs them into the atlas and uploads it.
  void cutGlyphs(const unsigned char* pixels, int width, int height);
  // Drops every glyph and the atlas and starts again from an empty atlas.
  void clear();
  // Reads the record after beginRead; false for a short, damaged or inconsistent record.
  bool readRecord(Orvel::stream& stream);
  bool readOk = false;
};
