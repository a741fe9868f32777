// Renders the engine's glyph sheet from a TrueType font: 10 x 10 cells holding the character
// codes 32 to 131, left to right, rows of cells counted from the bottom edge of the picture.
// Glyphs are white; their ink is their alpha.
//
// The typeface measures each glyph from its leftmost inked column up to (not including) its
// rightmost one, and uses that width as the glyph's advance. To give the text the font's own
// spacing, every glyph gets two nearly invisible marker pixels (alpha 1) on its baseline: one at the
// pen position and one at the pen position plus the advance. The measured width is then the advance.
//
// Usage: glyphsheet <font.ttf> <out.png> [sheet side in pixels] [pixels per em]

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/PngWriter.h"

namespace {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 100;
constexpr int kCellsPerSide = 10;

// Codes past the printable ASCII range: 127 is the fallback box that text code draws for characters
// the sheet lacks; 128 to 131 are the arrows in the order of the arrow key codes (left, right, up, down).
std::uint32_t unicodeFor(int code) {
  switch (code) {
    case 127:
      return 0x25A1;  // white square
    case 128:
      return 0x2190;
    case 129:
      return 0x2192;
    case 130:
      return 0x2191;
    case 131:
      return 0x2193;
    default:
      return static_cast<std::uint32_t>(code);
  }
}

// A sheet whose rows are stored bottom row first, the order in which the engine reads images.
struct Sheet {
  int side;
  std::vector<std::uint8_t> alpha;

  explicit Sheet(int s) : side(s), alpha(static_cast<size_t>(s) * s, 0) {}

  void ink(int x, int y, std::uint8_t a) {
    if (x < 0 || y < 0 || x >= side || y >= side) return;
    std::uint8_t& dst = alpha[static_cast<size_t>(y) * side + x];
    dst = std::max(dst, a);
  }

  std::vector<std::uint8_t> topDownRgba() const {
    std::vector<std::uint8_t> out(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
      const int sourceRow = side - 1 - y;
      for (int x = 0; x < side; ++x) {
        std::uint8_t* p = &out[(static_cast<size_t>(y) * side + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = alpha[static_cast<size_t>(sourceRow) * side + x];
      }
    }
    return out;
  }
};

// Where the typeface's measuring puts a cell: the same 32-bit float arithmetic, so that the ink
// written here lies inside the columns and rows the measuring scans.
int cellOrigin(int sheetSide, int index) {
  const float fraction = static_cast<float>(index * 0.1);
  return static_cast<int>(static_cast<float>(sheetSide) * fraction);
}

bool renderGlyph(FT_Face face, Sheet& sheet, int glyphIndex, int baselineOffset) {
  const int code = kFirstCode + glyphIndex;
  const int cell = sheet.side / kCellsPerSide;
  const int x0 = cellOrigin(sheet.side, glyphIndex % kCellsPerSide);
  const int y0 = cellOrigin(sheet.side, glyphIndex / kCellsPerSide);
  if (code == ' ') return true;  // the text layout spaces blanks itself; the cell stays empty

  const FT_UInt index = FT_Get_Char_Index(face, unicodeFor(code));
  if (index == 0) {
    std::fprintf(stderr, "glyphsheet: the font has no glyph for code %d\n", code);
    return false;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    std::fprintf(stderr, "glyphsheet: cannot render code %d\n", code);
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
  const int margin = 2;
  const int pen = x0 + margin + std::max(0, -slot->bitmap_left);
  const int baseline = y0 + baselineOffset;

  const int left = std::min(pen, pen + slot->bitmap_left);
  const int right = std::max(pen + advance, pen + slot->bitmap_left + static_cast<int>(bitmap.width));
  const int top = baseline + slot->bitmap_top;
  const int bottom = top - static_cast<int>(bitmap.rows);
  if (right >= x0 + cell - margin || top > y0 + cell - margin || bottom < y0 + 1) {
    std::fprintf(stderr, "glyphsheet: code %d does not fit its %d pixel cell\n", code, cell);
    return false;
  }

  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      sheet.ink(pen + slot->bitmap_left + static_cast<int>(column), top - 1 - static_cast<int>(row),
                line[column]);
    }
  }
  sheet.ink(left, baseline, 1);
  sheet.ink(right, baseline, 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <out.png> [sheet side] [pixels per em]\n", argv[0]);
    return 2;
  }
  const std::string fontPath = argv[1];
  const std::string outPath = argv[2];
  const int side = argc > 3 ? std::atoi(argv[3]) : 640;
  const int pixelsPerEm = argc > 4 ? std::atoi(argv[4]) : 44;
  if (side < 100 || side % kCellsPerSide != 0 || pixelsPerEm < 4) {
    std::fprintf(stderr, "glyphsheet: the sheet side must be a multiple of 10 of at least 100\n");
    return 2;
  }

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "glyphsheet: cannot open %s\n", fontPath.c_str());
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, pixelsPerEm);

  // Lines of text are placed 0.8 cell heights apart, so the ink keeps to the band from a tenth of
  // the cell above its bottom to about 0.85 of it: descenders of one line clear the next line's caps.
  const int cell = side / kCellsPerSide;
  const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  const int baselineOffset = cell / 10 + std::min(descender, cell / 5);

  Sheet sheet(side);
  bool ok = true;
  for (int i = 0; i < kGlyphCount; ++i) ok = renderGlyph(face, sheet, i, baselineOffset) && ok;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) return 1;
  return tools::writePng(outPath, side, side, sheet.topDownRgba()) ? 0 : 1;
}
