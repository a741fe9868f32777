/*
 * Packs a list of member textures into one square power-of-two atlas, builds its halved levels,
 * uploads them to OpenGL, answers where each member lies, and saves or restores all of it as a
 * record. arrange sorts the members largest first and doubles the atlas side until a first-fit
 * guillotine packing places every one, then copies each member into its slot with a border of
 * repeated edge pixels. buildLevels halves the result and uploadLevels sends the atlas and its
 * levels to OpenGL. The lookups reach the rectangle lists through textureIndices. readRecord
 * checks counts, levels and rectangles against the packed picture before installing them, and the
 * cache-file calls wrap the compressed record.
 */
#include "graphics/TextureBlock.h"

#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "graphics/ResourceCache.h"

namespace {

using PixelRect = TextureBlock::PixelRect;

// Widened to 64 bits so a large width times height cannot overflow.
int64_t area(const PixelRect& r) { return static_cast<int64_t>(r.width) * r.height; }

// For in-range values this is true only when the two integers are equal, since any nonzero integer
// difference is at least 1.
bool same(int32_t a, int32_t b) { return std::fabs(static_cast<float>(a - b)) <= 0.00001f; }

// Joins a free piece to a free rectangle it continues exactly (same columns or same rows).
bool mergeInto(std::vector<PixelRect>& freeList, const PixelRect& p) {
  // The first of four cases that matches wins: p lies directly above e, directly below it, to its
  // left or to its right, sharing the whole edge. For example e {0,10,8,6} and p {0,4,8,6} meet
  // the first case and e becomes {0,4,8,12}.
  for (PixelRect& e : freeList) {
    if (same(e.x, p.x) && same(e.y, p.y + p.height) && same(e.x + e.width, p.x + p.width)) {
      e.x = p.x;
      e.y = p.y;
      e.height += p.height;
      return true;
    }
    if (same(e.x, p.x) && same(e.y + e.height, p.y) && same(e.x + e.width, p.x + p.width)) {
      e.height += p.height;
      return true;
    }
    if (same(e.x, p.x + p.width) && same(e.y, p.y) && same(e.y + e.height, p.y + p.height)) {
      e.x = p.x;
      e.y = p.y;
      e.width += p.width;
      return true;
    }
    if (same(e.x + e.width, p.x) && same(e.y, p.y) && same(e.y + e.height, p.y + p.height)) {
      e.width += p.width;
      return true;
    }
  }
  return false;
}

double clockSeconds() { return static_cast<double>(std::clock()) * 0.000001; }

// Counts in a record are bounded so that a damaged file cannot ask for a huge list.
constexpr int32_t maximumRecordCount = 1 << 20;
constexpr int32_t maximumRecordLevels = 32;

template <typename T>
bool readList(Orvel::stream& stream, std::vector<T>& list, int32_t& count) {
  // count is written to the caller's variable before it is checked, while the list is cleared only
  // once the count is accepted.
  if (!stream.canReadBytes(4)) return false;
  stream.read(&count, 4);
  if (!stream.valid() || count < 0 || count > maximumRecordCount) return false;
  list.clear();
  for (int32_t i = 0; i < count; ++i) {
    T item;
    if (!stream.canReadBytes(sizeof(T))) return false;
    // Items are raw bytes of T, which is why both rectangle types are pinned to 16 bytes below.
    stream.read(&item, sizeof(T));
    if (!stream.valid()) return false;
    list.push_back(item);
  }
  return true;
}

template <typename T>
void writeList(Orvel::stream& stream, const std::vector<T>& list) {
  int32_t count = static_cast<int32_t>(list.size());
  // The count is a 4-byte int32, as readList reads it.
  stream.write(&count, 4);
  for (const T& item : list) stream.write(&item, sizeof(T));
}

bool readString(Orvel::stream& stream, std::string& text) {
  uint64_t length = 0;
  if (!stream.canReadBytes(8)) return false;
  stream.read(&length, 8);
  // The 8-byte length must not exceed 65536; a zero length answers an empty string without reading
  // further.
  if (!stream.valid() || length > (1u << 16)) return false;
  text.assign(length, '\0');
  if (length == 0) return true;
  if (!stream.canReadBytes(length)) return false;
  stream.read(&text[0], length);
  return stream.valid();
}

// What the atlas itself writes: pixel rectangles inside the atlas and texture-coordinate values
// that are fractions of its side. Its owners turn these into pixel counts, where a NaN or a vast
// value from a damaged record would be undefined, so a record holding one is refused.
bool insideAtlas(const PixelRect& r, int32_t atlasWidth, int32_t atlasHeight) {
  return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 &&
         static_cast<int64_t>(r.x) + r.width <= atlasWidth &&
         static_cast<int64_t>(r.y) + r.height <= atlasHeight;
}

bool isFraction(float value) { return value >= 0.0f && value <= 1.0f; }

bool insideUnitSquare(const TextureBlock::TexCoordRect& r) {
  return isFraction(r.x) && isFraction(r.y) && isFraction(r.width) && isFraction(r.height);
}

// A placed rectangle shrunk by inset pixels on each side, in texture coordinates. The packer and
// the record reader share it, so a rectangle read back compares equal to the one packed.
TextureBlock::TexCoordRect texCoordsOf(const PixelRect& p, int32_t inset, double unitFraction) {
  return TextureBlock::TexCoordRect{static_cast<float>((p.x + inset) * unitFraction),
                                    static_cast<float>((p.y + inset) * unitFraction),
                                    static_cast<float>((p.width - 2 * inset) * unitFraction),
                                    static_cast<float>((p.height - 2 * inset) * unitFraction)};
}

bool sameRect(const TextureBlock::TexCoordRect& a, const TextureBlock::TexCoordRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// How many times a power-of-two side halves before it reaches 1; -1 for any other side.
int32_t halvingsOf(int32_t side) {
  if (side <= 0 || (side & (side - 1)) != 0) return -1;
  int32_t count = 0;
  while (side > 1) {
    side /= 2;
    ++count;
  }
  return count;
}

}  // namespace

// serializeData and readRecord move these as raw 16-byte blocks, so the record layout depends on
// these sizes.
static_assert(sizeof(TextureBlock::PixelRect) == 16, "pixel rectangles are 16-byte records");
static_assert(sizeof(TextureBlock::TexCoordRect) == 16, "texture-coordinate rectangles are 16-byte records");

// The base is a texture named by an empty path, so nothing is read from a file; the member list is
// copied.
TextureBlock::TextureBlock(const std::vector<Texture*>& members)
    : Texture(std::string()), textures(members) {}

TextureBlock::~TextureBlock() { clearLevels(); }

void TextureBlock::clearLevels() {
  for (OrvelImage* level : mipLevels) delete level;
  mipLevels.clear();
}

float TextureBlock::getVersion() { return 0.1f; }

int32_t TextureBlock::getResourceType() { return 5; }

size_t TextureBlock::getSerializedSize() {
  size_t size = textureRecordSize();
  // The 32 bytes are eight 4-byte words: the level count, maxLevel, border, the member count and
  // the count heading each of the four lists.
  size += 16 * (pixelRects.size() + borderRects.size() + innerRects.size() + freeRects.size()) + 32;
  // Each path carries an 8-byte length ahead of it, as readString reads it; a null member still
  // costs the 8 bytes of an empty path.
  for (Texture* t : textures) size += 8 + (t ? t->path.size() : 0);
  for (OrvelImage* level : mipLevels) size += level->getSerializedSize();
  return size;
}

bool TextureBlock::load(const char*) { return false; }

bool TextureBlock::load(const char*, bool) { return false; }

bool TextureBlock::reload(bool) { return false; }

void TextureBlock::arrange() {
  // Null members are removed with a message first, so every later step can dereference each
  // member.
  for (size_t k = 0; k < textures.size();) {
    if (!textures[k]) {
      errorPrinter.newLine() << "Null texture in texture block";
      textures.erase(textures.begin() + static_cast<ptrdiff_t>(k));
    } else {
      ++k;
    }
  }
  if (textures.empty()) return;

  auto largerFirst = [](Texture* a, Texture* b) {
    return static_cast<int64_t>(a->width) * a->height > static_cast<int64_t>(b->width) * b->height;
  };
  // Sorting by area, largest first, places the largest member first and makes textures[0] the
  // largest, which sets the border.
  std::sort(textures.begin(), textures.end(), largerFirst);

  // Example: a largest member of 64×32 has shorter side 32, halved to 16, 8, 4 and 2, so maxLevel
  // is 4 and border 16; since border is 2^maxLevel it is still one pixel wide after maxLevel
  // halvings. A shorter side of 2 or less keeps border 1 and maxLevel 0.
  int32_t shorter = std::min(textures[0]->width, textures[0]->height);
  border = 1;
  maxLevel = 0;
  if (shorter > 2) {
    while (shorter > 2) {
      shorter /= 2;
      ++maxLevel;
    }
    border = 1u << maxLevel;
  }

  // Starting from side 1 and an empty free list, the first member always finds no space, so the
  // side becomes 2 and the pass restarts.
  int32_t side = 1;
  std::vector<PixelRect> freeList, placed;
  std::vector<Texture*> placedTextures;
  const size_t count = textures.size();
  pixelRects.assign(count, PixelRect());
  borderRects.assign(count, TexCoordRect());
  innerRects.assign(count, TexCoordRect());
  const int32_t b = static_cast<int32_t>(border);

  for (size_t i = 0; i < count;) {
    Texture* t = textures[i];
    // Restarts assign each member the same index again.
    textureIndices[t] = static_cast<int32_t>(i);
    // Each slot is the member plus b pixels on every side; a negative size counts as zero.
    const int32_t w = std::max(0, t->width) + 2 * b;
    const int32_t h = std::max(0, t->height) + 2 * b;
    size_t found = freeList.size();
    // The free list is kept sorted by area, largest first, so this first fit picks the largest
    // free rectangle that holds the slot.
    for (size_t f = 0; f < freeList.size(); ++f) {
      if (freeList[f].width >= w && freeList[f].height >= h) {
        found = f;
        break;
      }
    }
    // Nothing from the failed pass is kept: every member is placed again inside the doubled
    // square.
    if (found == freeList.size()) {
      // Every growth doubles the side, so this restarts only log2(final side) times.
      freeList.clear();
      placed.clear();
      placedTextures.clear();
      side *= 2;
      freeList.push_back(PixelRect{0, 0, side, side});
      i = 0;
      continue;
    }
    const PixelRect f = freeList[found];
    placed.push_back(PixelRect{f.x, f.y, w, h});
    placedTextures.push_back(t);
    // The longer leftover keeps the full span. Example: free {0,0,64,64} and slot 40×20 give restX
    // 24 and restY 44; restY is not smaller, so the right piece is {40,0,24,20}, only as tall as
    // the slot, and the piece below is {0,20,64,44}, the full width.
    const int32_t restX = f.width - w, restY = f.height - h;
    PixelRect xPiece, yPiece;
    if (restY < restX) {
      xPiece = PixelRect{f.x + w, f.y, restX, f.height};
      yPiece = PixelRect{f.x, f.y + h, w, restY};
    } else {
      xPiece = PixelRect{f.x + w, f.y, restX, h};
      yPiece = PixelRect{f.x, f.y + h, f.width, restY};
    }
    for (const PixelRect& piece : {xPiece, yPiece}) {
      // Pieces of area under 2 are dropped because every slot is at least 2×2 (b is at least 1),
      // so they could never be used.
      if (area(piece) >= 2 && !mergeInto(freeList, piece)) freeList.push_back(piece);
    }
    // found still points at the used rectangle, since merging only changes existing entries and
    // new pieces are appended after it.
    freeList.erase(freeList.begin() + static_cast<ptrdiff_t>(found));
    std::sort(freeList.begin(), freeList.end(),
              [](const PixelRect& a, const PixelRect& c) { return area(a) > area(c); });
    ++i;
  }

  // Example: side 256, border 8 and a 32-pixel-wide member at x 0 give an inner rectangle from
  // 8/256 = 0.03125 with width 32/256 = 0.125, while the border rectangle covers the whole
  // 48-pixel slot.
  const double unitFraction = 1.0 / side;
  for (size_t k = 0; k < placed.size(); ++k) {
    const int32_t j = textureIndices[placedTextures[k]];
    const PixelRect& p = placed[k];
    pixelRects[j] = p;
    borderRects[j] = texCoordsOf(p, 0, unitFraction);
    innerRects[j] = texCoordsOf(p, b, unitFraction);
  }

  // Four bytes per pixel, all zero, so space no member uses holds zero in every channel.
  const size_t bytes = static_cast<size_t>(side) * side * 4;
  auto* data = new unsigned char[bytes];
  std::memset(data, 0, bytes);
  replaceData(data, side, side);
  for (size_t j = 0; j < count; ++j) {
    Texture* t = textures[j];
    const PixelRect& p = pixelRects[j];
    // A member without pixels is reported and its slot stays zero, though its rectangles still
    // name it.
    if (!t->image_data || t->width <= 0 || t->height <= 0) {
      errorPrinter.newLine() << "Texture in texture block has no pixels: \"" + t->path + "\"";
      continue;
    }
    // Each atlas row repeats the member's clamped row: its edge pixels across the border on
    // either side, its own pixels copied whole in between.
    const size_t memberRow = static_cast<size_t>(t->width) * 4;
    for (int32_t r = 0; r < p.height; ++r) {
      // The member row asked for is r - b, which lies before row 0 for the first b atlas rows and
      // past the last row for the final b rows; pixelClamped answers those rows.
      const unsigned char* source = t->pixelClamped(0, r - b);
      unsigned char* target = pixel(p.x, p.y + r);
      for (int32_t a = 0; a < b; ++a) std::memcpy(target + 4 * a, source, 4);
      std::memcpy(target + 4 * b, source, memberRow);
      unsigned char* right = target + 4 * b + memberRow;
      for (int32_t a = 0; a < b; ++a) std::memcpy(right + 4 * a, source + memberRow - 4, 4);
    }
  }
  // The leftover free rectangles are kept only so the record can carry them.
  freeRects = freeList;
}

void TextureBlock::buildLevels() {
  // With mipmap set, maxLevel halvings are made, otherwise exactly one; a 256 atlas with maxLevel
  // 3 gets levels of 128, 64 and 32.
  uint32_t levels = mipmap ? maxLevel : 1;
  // Old levels are deleted before new ones are made, so repeated calls do not pile up levels.
  clearLevels();
  const unsigned char* source = image_data;
  int32_t w = width, h = height;
  // Each level is halved from the previous level, not from the atlas, and the loop stops early
  // when a side would reach 0.
  while (levels > 0 && source && w / 2 > 0 && h / 2 > 0) {
    auto* level = new OrvelImage(w / 2, h / 2);
    mipLevels.push_back(level);
    scalePixels(source, w, h, level->image_data, w / 2, h / 2);
    source = level->image_data;
    w /= 2;
    h /= 2;
    --levels;
  }
}

void TextureBlock::upload() {
  buildLevels();
  uploadLevels();
}

void TextureBlock::uploadLevels() {
  bindWithSamplingParameters();
  // Sampling is limited to levels 0 to maxLevel, the ones the border was sized for.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(maxLevel));
  // Modulate mode multiplies the texel by the incoming colour, so widgets can be tinted.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Without pixels the texture keeps its parameters but receives no image.
  if (!image_data) return;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image_data);
  for (size_t n = 0; n < mipLevels.size(); ++n) {
    OrvelImage* level = mipLevels[n];
    if (!level->image_data) continue;
    // Stored level n is OpenGL level n + 1, since level 0 is the atlas itself.
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n + 1), GL_RGBA, level->width, level->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, level->image_data);
  }
}

// Times are printed for packing and for the OpenGL part; with arrangeFirst the levels are rebuilt
// by upload, without it the levels already stored (as after readRecord) are sent unchanged.
void TextureBlock::build(bool arrangeFirst) {
  const double start = clockSeconds();
  double arranging = 0;
  if (arrangeFirst) {
    arrange();
    arranging = clockSeconds() - start;
    silentPrinter.newLine() << "Arranging time: " << arranging;
    upload();
  } else {
    arranging = clockSeconds() - start;
    silentPrinter.newLine() << "Arranging time: " << arranging;
    uploadLevels();
  }
  silentPrinter.newLine() << "OpenGL time: " << (clockSeconds() - start - arranging);
  silentPrinter.newLine() << "Size: " << width << " x " << width;
  silentPrinter.newLine() << "Textures.size: " << static_cast<int>(textures.size());
}

void TextureBlock::boundOnSelectedUnit() {
  // The level limit is set again whenever the atlas is bound, through the hook every bind calls.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(maxLevel));
}

TextureBlock::TexCoordRect TextureBlock::getTextureRect(Texture* r) {
  // The assert is gone in builds with NDEBUG, where a non-member answers member 0's rectangle
  // through the lookup.
  assert(hasTexture(r) && "OrvelGUI/TextureBlock getTextureRect: hasTexture(r)");
  return getInnerRect(r);
}

// count does not insert, unlike the texture-keyed lookups, so asking here leaves the map
// unchanged.
bool TextureBlock::hasTexture(Texture* t) const { return textureIndices.count(t) != 0; }

// The map's operator[] inserts an unknown texture with index 0, so it answers member 0 and
// hasTexture answers true for it afterwards.
int32_t TextureBlock::lookupWithInsertion(Texture* t) { return textureIndices[t]; }

int32_t TextureBlock::textureIndex(Texture* t) { return lookupWithInsertion(t); }

void TextureBlock::mapTexCoord(Texture* t, float uv[2]) {
  const TexCoordRect& inner = getInnerRect(t);
  // Scales a coordinate within the member into the atlas: inner {0.25,0.5,0.125,0.125} and uv
  // (1,0) give (0.375,0.5).
  uv[0] = inner.x + inner.width * uv[0];
  uv[1] = inner.y + inner.height * uv[1];
}

Vertex<2, float> TextureBlock::mapTexCoord(Texture* t, Vertex<2, float> uv) {
  return mapTexCoord(t, uv[0], uv[1]);
}

Vertex<2, float> TextureBlock::mapTexCoord(Texture* t, float u, float v) {
  float uv[2] = {u, v};
  mapTexCoord(t, uv);
  return Vertex<2, float>(uv[0], uv[1]);
}

namespace {
// What a lookup answers while the atlas has no member to answer for.
TextureBlock::PixelRect emptyPixelRect;
TextureBlock::TexCoordRect emptyTexCoordRect;
}  // namespace

TextureBlock::PixelRect& TextureBlock::getPixelRect(Texture* t) {
  return getPixelRect(lookupWithInsertion(t));
}

TextureBlock::TexCoordRect& TextureBlock::getBorderRect(Texture* t) {
  return getBorderRect(lookupWithInsertion(t));
}

TextureBlock::TexCoordRect& TextureBlock::getInnerRect(Texture* t) {
  return getInnerRect(lookupWithInsertion(t));
}

TextureBlock::PixelRect& TextureBlock::getPixelRect(int index) {
  // An index outside the list, such as index 0 of an empty atlas, answers a shared rectangle reset
  // to zeros; a write through it changes only that shared object, which the next miss resets.
  if (index < 0 || static_cast<size_t>(index) >= pixelRects.size()) return emptyPixelRect = PixelRect();
  return pixelRects[static_cast<size_t>(index)];
}

TextureBlock::TexCoordRect& TextureBlock::getBorderRect(int index) {
  if (index < 0 || static_cast<size_t>(index) >= borderRects.size())
    return emptyTexCoordRect = TexCoordRect();
  return borderRects[static_cast<size_t>(index)];
}

TextureBlock::TexCoordRect& TextureBlock::getInnerRect(int index) {
  if (index < 0 || static_cast<size_t>(index) >= innerRects.size()) return emptyTexCoordRect = TexCoordRect();
  return innerRects[static_cast<size_t>(index)];
}

// The field order here must match readRecord step for step.
void TextureBlock::serializeData(Orvel::stream& stream) {
  assert(stream.canWriteBytes(getSerializedSize()) && "OrvelGUI/TextureBlock serializeData");
  beginWrite(stream);
  writeTextureRecord(stream);
  int32_t m = static_cast<int32_t>(mipLevels.size());
  // The level count is written as int32 and maxLevel and border as their raw 4-byte uint32 values.
  stream.write(&m, 4);
  stream.write(&maxLevel, 4);
  stream.write(&border, 4);
  writeList(stream, pixelRects);
  writeList(stream, borderRects);
  writeList(stream, innerRects);
  writeList(stream, freeRects);
  int32_t k = static_cast<int32_t>(textures.size());
  stream.write(&k, 4);
  for (Texture* t : textures) serializeString(t ? t->path : std::string(), stream);
  for (OrvelImage* level : mipLevels) level->serializeData(stream);
  endWrite(stream);
  silentPrinter.newLine() << "Bytes written: " << static_cast<int>(stream.bytesWritten());
  silentPrinter.newLine() << "ReadSpeed: " << stream.writeMark();
}

bool TextureBlock::readRecord(Orvel::stream& stream) {
  std::vector<Texture*> members;
  std::vector<OrvelImage*> levels;
  // Levels read so far are deleted because nothing owns them yet; members, rectangles and stored
  // levels are cleared, so a refused record leaves an empty atlas, and false is returned for the
  // caller to pass on.
  auto fail = [&](const char* what) {
    for (OrvelImage* level : levels) delete level;
    errorPrinter.newLine() << std::string("Texture atlas record is ") + what;
    textures.clear();
    textureIndices.clear();
    pixelRects.clear();
    borderRects.clear();
    innerRects.clear();
    freeRects.clear();
    clearLevels();
    return false;
  };
  // readTextureRecord fills the atlas picture (width, height and pixels) that every later check
  // compares against.
  if (!readTextureRecord(stream)) return fail("damaged");
  silentPrinter.newLine() << "BytesRead: " << static_cast<int>(stream.bytesRead());
  silentPrinter.newLine() << "ReadSpeed: " << stream.readMark();
  int32_t m = 0;
  uint32_t levelLimit = 0, borderWidth = 0;
  if (!stream.canReadBytes(12)) return fail("cut short");
  stream.read(&m, 4);
  stream.read(&levelLimit, 4);
  stream.read(&borderWidth, 4);
  // A limit above 31 is refused because 1u shifted by it would not fit 32 bits.
  if (!stream.valid() || m < 0 || m > maximumRecordLevels || levelLimit > 31) return fail("damaged");
  // The levels, their limit and the border all follow from the packed picture. OpenGL draws an
  // atlas whose stored levels fall short of its limit, or one without pixels, as plain black, so
  // a record that disagrees with its picture is refused rather than drawn.
  const int32_t halvings = halvingsOf(width);
  if (!image_data) {
    if (m != 0 || levelLimit != 0) return fail("damaged: it has levels but no atlas pixels");
  } else {
    if (height != width || halvings < 0)
      return fail("damaged: its atlas is not a square with a power-of-two side");
    // The border must be 2^limit as arrange makes it: a limit of 3 needs border 8.
    if (levelLimit > static_cast<uint32_t>(halvings) || borderWidth != (1u << levelLimit))
      return fail("damaged: its level limit does not fit the atlas");
    // Example: side 256 (8 halvings) and limit 3 expect 3 stored levels with mipmap set and 1
    // without, as buildLevels makes them.
    const int32_t expectedLevels = std::min(mipmap ? static_cast<int32_t>(levelLimit) : 1, halvings);
    if (m != expectedLevels) return fail("damaged: its count of reduced levels does not fit its level limit");
  }
  std::vector<PixelRect> pixels, spaces;
  std::vector<TexCoordRect> borders, inners;
  int32_t a = 0, b = 0, c = 0, d = 0, k = 0;
  if (!readList(stream, pixels, a) || !readList(stream, borders, b) || !readList(stream, inners, c) ||
      !readList(stream, spaces, d))
    return fail("damaged");
  if (!stream.canReadBytes(4)) return fail("cut short");
  stream.read(&k, 4);
  // The atlas always writes one rectangle of each kind per member; anything else is damage.
  if (!stream.valid() || k != a || b != a || c != a) return fail("damaged");
  // Free rectangles are checked too, since they are kept and written again.
  for (const std::vector<PixelRect>* list : {&pixels, &spaces})
    for (const PixelRect& r : *list)
      if (!insideAtlas(r, width, height)) return fail("damaged: a rectangle lies outside the atlas");
  for (const std::vector<TexCoordRect>* list : {&borders, &inners})
    for (const TexCoordRect& r : *list)
      if (!insideUnitSquare(r)) return fail("damaged: a texture rectangle is not a fraction of the atlas");
  if (borderWidth > static_cast<uint32_t>(maximumSide))
    return fail("damaged: its border is wider than any atlas");
  if (a > 0 && !image_data) return fail("damaged: it has members but no atlas pixels");
  // An atlas without pixels and members has width 0, and then the fraction is 0 instead of a
  // division by zero.
  const double unitFraction = width > 0 ? 1.0 / width : 0.0;
  const int32_t inset = static_cast<int32_t>(borderWidth);
  for (int32_t i = 0; i < a; ++i) {
    const PixelRect& p = pixels[static_cast<size_t>(i)];
    // Both rectangles are recomputed with the same function and unit fraction arrange used and
    // compared bit for bit; a slot narrower than two borders would give a negative inner size.
    if (p.width < 2 * inset || p.height < 2 * inset ||
        !sameRect(borders[static_cast<size_t>(i)], texCoordsOf(p, 0, unitFraction)) ||
        !sameRect(inners[static_cast<size_t>(i)], texCoordsOf(p, inset, unitFraction)))
      return fail("damaged: a member's texture rectangles do not match its pixel rectangle");
  }
  std::vector<std::string> paths(static_cast<size_t>(k));
  for (std::string& p : paths) {
    if (!readString(stream, p)) return fail("damaged");
  }
  for (int32_t n = 0; n < m; ++n) {
    auto* level = new OrvelImage(std::string());
    levels.push_back(level);
    level->unserializeData(stream);
    if (!level->lastRecordIntact()) return fail("damaged");
    // Level n must be the atlas halved n + 1 times: 128 for n 0 of a 256 atlas.
    const int32_t side = width >> (n + 1);
    if (!level->hasData() || level->width != side || level->height != side)
      return fail("damaged: a reduced level is not the atlas halved");
  }
  // Only after every check passes are old levels deleted and the new state installed.
  clearLevels();
  mipLevels = levels;
  levels.clear();
  maxLevel = levelLimit;
  border = borderWidth;
  pixelRects = pixels;
  borderRects = borders;
  innerRects = inners;
  freeRects = spaces;
  textures.resize(static_cast<size_t>(a));
  for (int32_t i = 0; i < a; ++i) {
    // Each member is a new texture that only names its path; its pixels exist only inside the
    // atlas.
    auto* member = new Texture(paths[static_cast<size_t>(i)]);
    textures[static_cast<size_t>(i)] = member;
    textureIndices[member] = i;
  }
  return true;
}

void TextureBlock::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  // recordIntact carries the answer to readCacheFile, which cannot see readRecord's result
  // otherwise.
  recordIntact = readRecord(stream);
  endRead(stream);
}

bool TextureBlock::writeCacheFile(const std::string& destination) {
  return ResourceCache::writeReplacing(
      destination, [this](Orvel::stream& file) { return serializeCompressed(file, nullptr); });
}

bool TextureBlock::readCacheFile(const std::string& source) {
  if (!ResourceCache::exists(source)) {
    errorPrinter.newLine() << "Texture atlas cache \"" + source + "\" cannot be read";
    return false;
  }
  // Cleared first so that a read that never reaches unserializeData still counts as damaged.
  recordIntact = false;
  const bool read =
      ResourceCache::read(source, [this](Orvel::stream& file) { return unserializeCompressed(file); });
  if (!read || !recordIntact) {
    errorPrinter.newLine() << "Texture atlas cache \"" + source + "\" is damaged";
    return false;
  }
  return true;
}
