/*
 * Builds a 100-glyph bitmap font, either from its binary cache or from a glyph sheet. load prefers
 * a fresh cache and otherwise falls back to createFontFile. That path measures each sheet cell's
 * ink with measureGlyphs, cuts the glyphs with cutGlyphs into textures that fontTextureBlock owns,
 * uploads the atlas and writes the cache through serializeData. Reading back goes from
 * unserializeData to readRecord, which restores the box tables, maps each glyph to its atlas
 * member and rebuilds the atlas. readOk carries that result out to loadFontFile, and clear
 * discards whatever a failed read left behind.
 */
#include "graphics/OrvelTypeface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "graphics/ResourceCache.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"

namespace {

// Each cell therefore spans 0.1 of the sheet's width and 0.1 of its height.
constexpr int kCellsPerSide = 10;
// Header, the two rectangle tables, the tallest height and the glyph indices.
constexpr size_t kOwnBytes = 16 + 2 * 1600 + 4 + 400;

// The shared zero box that glyphMetric returns by reference for codes without a glyph.
const GlyphRect kNoGlyph{};

// A box with a NaN or infinite coordinate marks a cached record as damaged.
bool finite(const GlyphRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

OrvelTypeface::OrvelTypeface(const std::string& sheetPath)
    : fontTextureBlock(new TextureBlock(std::vector<Texture*>())), maxGlyphHeight(0) {
  glyphRects.fill(GlyphRect{});
  glyphMetrics.fill(GlyphRect{});
  load(sheetPath);
}

OrvelTypeface::OrvelTypeface()
    : fontTextureBlock(new TextureBlock(std::vector<Texture*>())), maxGlyphHeight(0) {
  glyphRects.fill(GlyphRect{});
  glyphMetrics.fill(GlyphRect{});
}

// The atlas and the glyph textures live as long as the program: text formats and the compositor
// keep pointers into them.
OrvelTypeface::~OrvelTypeface() = default;

std::string OrvelTypeface::cachePathFor(const std::string& sheetPath) {
  // For example, "fonts/a.png" gives "fonts/a.fuc", "fonts/a.png.bak" also gives "fonts/a.fuc",
  // and "sheet" gives "sheet.fuc".
  const size_t extension = sheetPath.rfind(".png");
  return (extension == std::string::npos ? sheetPath : sheetPath.substr(0, extension)) + ".fuc";
}

void OrvelTypeface::load(const std::string& sheetPath) {
  const std::string cachePath = cachePathFor(sheetPath);
  // The cache is fresh only against the sheet it was built from. A fresh cache that fails to read
  // falls through to a rebuild, which overwrites it.
  if (ResourceCache::isFresh(cachePath, {sheetPath})) {
    if (loadFontFile(cachePath)) return;
    errorPrinter.newLine() << "Typeface cache \"" << cachePath << "\" is damaged, rebuilding it from \""
                           << sheetPath << "\"";
  }
  createFontFile(sheetPath, cachePath);
}

bool OrvelTypeface::loadFontFile(const std::string& cachePath) {
  // readOk is reset first, so a stream that never reaches unserializeData cannot pass with a true
  // left over from an earlier read.
  readOk = false;
  const bool ok = ResourceCache::read(
      cachePath, [this](Orvel::stream& stream) { return unserializeCompressed(stream) && readOk; });
  // A failed read may leave atlas members and half-filled tables; clear drops them so that the
  // rebuild starts from an empty atlas.
  if (!ok) clear();
  return ok;
}

bool OrvelTypeface::createFontFile(const std::string& sheetPath, const std::string& cachePath) {
  Texture sheet(sheetPath);
  sheet.reload(false);
  // An unusable sheet still yields 100 glyphs: with no pixels, cutGlyphs makes each one a 1 x 1
  // transparent texture, and no cache is written.
  if (!sheet.loaded || !sheet.image_data || sheet.width <= 0 || sheet.height <= 0) {
    errorPrinter.newLine() << "Typeface sheet \"" << sheetPath
                           << "\" could not be read; its text will not show";
    cutGlyphs(nullptr, 0, 0);
    return false;
  }
  maxGlyphHeight =
      std::max(maxGlyphHeight, measureGlyphs(sheet.image_data, sheet.width, sheet.height, glyphRects));
  // The metrics start as a copy of the measured boxes.
  glyphMetrics = glyphRects;
  cutGlyphs(sheet.image_data, sheet.width, sheet.height);

  // The result of the cache write is not checked; the typeface returns true either way.
  ResourceCache::writeReplacing(
      cachePath, [this](Orvel::stream& stream) { return serializeCompressed(stream, nullptr); });
  return true;
}

float OrvelTypeface::measureGlyphs(const unsigned char* pixels, int width, int height,
                                   std::array<GlyphRect, kGlyphCount>& rects) {
  // The cell size is in whole pixels; for example, a sheet 320 pixels wide gives cellW 32.
  const int cellW = width / kCellsPerSide;
  const int cellH = height / kCellsPerSide;
  float tallest = 0;
  auto columnHasInk = [&](int x, int y0) {
    if (x < 0 || x >= width) return false;
    for (int j = 0; j < cellH; ++j) {
      const int y = y0 + j;
      if (y < 0 || y >= height) continue;
      // Alpha is byte 3 of each 4-byte RGBA pixel, and any nonzero alpha counts as ink.
      if (pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0) return true;
    }
    return false;
  };
  for (int i = 0; i < kGlyphCount; ++i) {
    GlyphRect& rect = rects[i];
    // For glyph 23 on a 320-wide sheet: column 3 and row 2, so x0 is 0.3, rect.y is 0.2 and px0 is
    // 96.
    const float x0 = static_cast<float>((i % kCellsPerSide) * 0.1);
    rect.x = x0;
    rect.y = static_cast<float>((i / kCellsPerSide) * 0.1);
    const int px0 = static_cast<int>(static_cast<float>(width) * x0);
    const int py0 = static_cast<int>(static_cast<float>(height) * rect.y);
    // When cellW is 0 or there are no pixels, each box stays at its cell corner with zero width
    // and height.
    if (cellW > 0 && pixels) {
      for (int k = 0; k < cellW; ++k) {
        if (columnHasInk(px0 + k, py0)) {
          rect.x = static_cast<float>(x0 + static_cast<float>(k) / static_cast<float>(cellW) * 0.1);
          break;
        }
      }
      // The rightmost inked column bounds the glyph but is not part of it.
      for (int k = cellW - 1; k >= 0; --k) {
        if (columnHasInk(px0 + k, py0)) {
          // Continuing glyph 23: with ink first at k 5 and last at k 20, x is 0.3 + 5/32 * 0.1 =
          // 0.315625, and width is (20 - 5)/32 * 0.1 = 0.046875.
          rect.width = static_cast<float>((static_cast<double>(x0) - rect.x) +
                                          static_cast<float>(k) / static_cast<float>(cellW) * 0.1);
          rect.height = 0.1f;
          break;
        }
      }
    }
    tallest = std::max(tallest, rect.height);
  }
  return tallest;
}

void OrvelTypeface::cutGlyphs(const unsigned char* pixels, int width, int height) {
  for (int i = 0; i < kGlyphCount; ++i) {
    const GlyphRect& rect = glyphRects[i];
    // Fractions turn back into pixels: with width 320, x 0.315625 gives column 101 and width
    // 0.046875 gives 15 pixels.
    const int px = static_cast<int>(static_cast<float>(width) * rect.x);
    const int py = static_cast<int>(static_cast<float>(height) * rect.y);
    int pw = static_cast<int>(static_cast<float>(width) * rect.width);
    int ph = static_cast<int>(static_cast<float>(height) * rect.height);
    // Sizes of 0 or 1 become 1, so every glyph, even one from an empty cell, gets a texture.
    if (pw < 2) pw = 1;
    if (ph < 2) ph = 1;
    Texture* glyph = new Texture(pw, ph, nullptr);
    for (int a = 0; a < pw; ++a) {
      for (int b = 0; b < ph; ++b) {
        unsigned char* target = glyph->pixel(a, b);
        const int x = px + a, y = py + b;
        if (pixels && x >= 0 && y >= 0 && x < width && y < height) {
          std::memcpy(target, pixels + (static_cast<size_t>(y) * width + x) * 4, 4);
        } else {
          // Pixels that fall outside the sheet, or every pixel when there is no sheet, are made
          // transparent white.
          const unsigned char clear[4] = {255, 255, 255, 0};
          std::memcpy(target, clear, 4);
        }
      }
    }
    glyphTextures.push_back(glyph);
    // Glyphs are appended to both lists in the same order, so glyph i is pushed as atlas member i.
    // serializeData still writes each glyph's index as the atlas reports it.
    fontTextureBlock->textures.push_back(glyph);
  }
  fontTextureBlock->build(true);
  // The atlas holds the pixels now; each glyph keeps only its size.
  for (Texture* glyph : glyphTextures) {
    delete[] glyph->image_data;
    glyph->image_data = nullptr;
  }
}

void OrvelTypeface::clear() {
  // Atlas members are deleted first. A glyph pointer is then deleted only if it was not a member,
  // found by comparing pointers without dereferencing them, so no texture is deleted twice.
  for (Texture* member : fontTextureBlock->textures) delete member;
  for (Texture* glyph : glyphTextures) {
    if (std::find(fontTextureBlock->textures.begin(), fontTextureBlock->textures.end(), glyph) ==
        fontTextureBlock->textures.end()) {
      delete glyph;
    }
  }
  glyphTextures.clear();
  delete fontTextureBlock;
  fontTextureBlock = new TextureBlock(std::vector<Texture*>());
  glyphRects.fill(GlyphRect{});
  glyphMetrics.fill(GlyphRect{});
  maxGlyphHeight = 0;
}

int OrvelTypeface::glyphIndex(int code) {
  // Code 32 maps to 0 and 131 maps to 99; 31, 132 and negative codes give -1.
  return code >= kFirstCode && code <= kLastCode ? code - kFirstCode : -1;
}

Texture* OrvelTypeface::glyphTexture(int code) const {
  const int index = glyphIndex(code);
  // glyphTextures is empty after the default constructor, so the size is checked as well.
  return index >= 0 && index < static_cast<int>(glyphTextures.size()) ? glyphTextures[index] : nullptr;
}

const GlyphRect& OrvelTypeface::glyphMetric(int code) const {
  const int index = glyphIndex(code);
  // Any index from glyphIndex other than -1 lies in 0 to 99, inside the array.
  return index >= 0 ? glyphMetrics[index] : kNoGlyph;
}

float OrvelTypeface::getVersion() { return 0.1f; }

int32_t OrvelTypeface::getResourceType() { return 6; }

// This is the atlas record plus the typeface's fixed part. Each box table holds 100 boxes of four
// 4-byte floats (1600 bytes), and the indices are 100 four-byte integers (400 bytes).
size_t OrvelTypeface::getSerializedSize() { return fontTextureBlock->getSerializedSize() + kOwnBytes; }

void OrvelTypeface::serializeData(Orvel::stream& stream) {
  const size_t requiredSize = getSerializedSize();
  // Space is checked before anything is written, so a stream that is too small gets no partial
  // record and is marked failed.
  if (!stream.canWriteBytes(requiredSize)) {
    errorPrinter.newLine() << "A typeface of " << requiredSize << " bytes does not fit its stream";
    stream.markFailed();
    return;
  }
  beginWrite(stream);
  writeHeader(stream);
  // The write order is atlas, both box tables, tallest height, then one atlas index per glyph;
  // readRecord reads in the same order.
  fontTextureBlock->serializeData(stream);
  for (const auto* table : {&glyphRects, &glyphMetrics}) {
    for (const GlyphRect& r : *table) {
      for (float value : {r.x, r.y, r.width, r.height}) Orvel::writeF32(stream, value);
    }
  }
  Orvel::writeF32(stream, maxGlyphHeight);
  for (int i = 0; i < kGlyphCount; ++i) {
    Texture* glyph = i < static_cast<int>(glyphTextures.size()) ? glyphTextures[i] : nullptr;
    // A glyph the atlas does not hold is written as index 0.
    Orvel::writeI32(stream,
                    glyph && fontTextureBlock->hasTexture(glyph) ? fontTextureBlock->textureIndex(glyph) : 0);
  }
  endWrite(stream);
}

void OrvelTypeface::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  // endRead runs even after a failed record, and readOk is true only when both the record and
  // endRead succeed.
  readOk = readRecord(stream);
  readOk = endRead(stream) && readOk;
}

bool OrvelTypeface::readRecord(Orvel::stream& stream) {
  uint64_t totalSize = 0;
  if (!readHeaderInfo(stream, &totalSize)) return false;
  // totalSize includes the 16 header bytes that kOwnBytes counts, so at least totalSize - 16 more
  // bytes must be readable before any field is read.
  if (totalSize < kOwnBytes || !stream.canReadBytes(totalSize - 16)) {
    errorPrinter.newLine() << "Typeface record is shorter than it claims";
    stream.markFailed();
    return false;
  }
  fontTextureBlock->unserializeData(stream);
  // A damaged atlas record stops the read before any box is read.
  if (!fontTextureBlock->lastRecordIntact()) return false;
  for (auto* table : {&glyphRects, &glyphMetrics}) {
    for (GlyphRect& r : *table) {
      for (float* value : {&r.x, &r.y, &r.width, &r.height}) *value = Orvel::readF32(stream);
    }
  }
  maxGlyphHeight = Orvel::readF32(stream);
  if (stream.failed() || !std::isfinite(maxGlyphHeight)) return false;

  const std::vector<Texture*>& members = fontTextureBlock->textures;
  glyphTextures.assign(kGlyphCount, nullptr);
  for (int i = 0; i < kGlyphCount; ++i) {
    const int32_t index = Orvel::readI32(stream);
    // Each glyph must name an existing, non-null atlas member and have finite boxes; a single bad
    // entry fails the whole record.
    if (stream.failed() || index < 0 || index >= static_cast<int32_t>(members.size()) || !members[index] ||
        !finite(glyphRects[i]) || !finite(glyphMetrics[i])) {
      errorPrinter.newLine() << "Typeface record names a glyph its atlas does not hold";
      return false;
    }
    glyphTextures[i] = members[index];
  }
  // Members read back from a record know only their path; give each glyph its size again.
  const int32_t border = static_cast<int32_t>(fontTextureBlock->border);
  for (size_t k = 0; k < members.size(); ++k) {
    const TextureBlock::PixelRect& placed = fontTextureBlock->getPixelRect(static_cast<int>(k));
    // With border 2, a placed rectangle 19 pixels wide gives a glyph width of 15; a negative
    // result is clamped to 0.
    members[k]->width = std::max(0, placed.width - 2 * border);
    members[k]->height = std::max(0, placed.height - 2 * border);
    members[k]->columnBytes = 4 * members[k]->height;
  }
  fontTextureBlock->build(false);
  // The record counts as loaded only when the rebuilt atlas has a nonzero id.
  return fontTextureBlock->id != 0;
}
