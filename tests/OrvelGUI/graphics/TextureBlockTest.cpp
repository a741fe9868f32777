// Packing, levels and records of the texture atlas; none of it needs OpenGL.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "GraphicsTestSupport.h"
#include "core/OrvelStreams.h"
#include "graphics/TextureBlock.h"

namespace {

using Placed = TextureBlock::PixelRect;

// Textures owned by the test; the atlas never owns its members.
struct Members {
  // The test's unique_ptrs own the textures; list is the pointer view handed to TextureBlock.
  std::vector<std::unique_ptr<Texture>> owned;
  std::vector<Texture*> list;
  // Every pixel is filled with the given RGBA, opaque black by default; the path is only set on
  // the texture.
  Texture* add(int w, int h, const char* rgba = "\x00\x00\x00\xff", const std::string& path = std::string()) {
    owned.emplace_back(new Texture(w, h));
    Texture* t = owned.back().get();
    t->path = path;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::memcpy(t->pixel(x, y), rgba, 4);
    list.push_back(t);
    return t;
  }
};

void expectRect(const TextureBlock::TexCoordRect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

}  // namespace

// The worked layouts: placements, atlas side, border, levels and the free rectangles left over.
TEST(TextureBlockPacking, Layouts) {
  // Each placed rectangle is the member plus its border on every side. A 16x16 member with border
  // 8 takes 32x32, and a 32x16 member takes 48x32. All members share one border, which comes from
  // the largest member.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> sizes;
    int side;
    uint32_t border;
    uint32_t maxLevel;
    std::vector<Placed> placed;  // in the order the sizes are listed
    std::vector<Placed> free;
  } cases[] = {
      {"one 16x16", {{16, 16}}, 32, 8, 3, {{0, 0, 32, 32}}, {}},
      {"two 16x16", {{16, 16}, {16, 16}}, 64, 8, 3, {{0, 0, 32, 32}, {0, 32, 32, 32}}, {{32, 0, 32, 64}}},
      {"three 16x16",
       {{16, 16}, {16, 16}, {16, 16}},
       64,
       8,
       3,
       {{0, 0, 32, 32}, {0, 32, 32, 32}, {32, 0, 32, 32}},
       {{32, 32, 32, 32}}},
      {"mixed sizes",
       {{32, 16}, {16, 16}, {8, 8}},
       64,
       8,
       3,
       {{0, 0, 48, 32}, {0, 32, 32, 32}, {32, 32, 24, 24}},
       {{48, 0, 16, 32}, {32, 56, 32, 8}, {56, 32, 8, 24}}},
      {"small",
       {{4, 4}, {2, 2}},
       16,
       2,
       1,
       {{0, 0, 8, 8}, {0, 8, 6, 6}},
       {{6, 8, 10, 8}, {8, 0, 8, 8}, {0, 14, 6, 2}}},
      {"smallest first in the list",
       {{2, 2}, {4, 4}},
       16,
       2,
       1,
       {{0, 8, 6, 6}, {0, 0, 8, 8}},
       {{6, 8, 10, 8}, {8, 0, 8, 8}, {0, 14, 6, 2}}},
      {"tiny", {{1, 2}}, 4, 1, 0, {{0, 0, 3, 4}}, {{3, 0, 1, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Members m;
    for (auto& s : c.sizes) m.add(s.first, s.second);
    TextureBlock block(m.list);
    block.arrange();
    // The atlas is square.
    EXPECT_EQ(block.width, c.side);
    EXPECT_EQ(block.height, c.side);
    // columnBytes is 4 bytes per pixel times the side, e.g. 4 × 64 = 256.
    EXPECT_EQ(block.columnBytes, 4 * c.side);
    EXPECT_EQ(block.border, c.border);
    EXPECT_EQ(block.maxLevel, c.maxLevel);
    for (size_t i = 0; i < c.placed.size(); ++i) {
      SCOPED_TRACE(i);
      // The expected placements follow the order of sizes in the list. "smallest first in the
      // list" gets the same layout as "small" with the entries swapped, so list order does not
      // change where members go.
      EXPECT_EQ(block.getPixelRect(m.list[i]), c.placed[i]);
      // textureIndex maps each member back to its slot in textures.
      EXPECT_EQ(block.textures[static_cast<size_t>(block.textureIndex(m.list[i]))], m.list[i]);
    }
    // The free rectangles are compared as a vector, so their order matters as well.
    EXPECT_EQ(block.freeRects, c.free);
  }
}

TEST(TextureBlockPacking, BorderAndLevelsFollowTheLargestMembersShorterSide) {
  struct Case {
    int shorter;
    uint32_t border, maxLevel;
  } cases[] = {{1, 1, 0},  {2, 1, 0},   {3, 2, 1},   {5, 2, 1},   {6, 4, 2},   {11, 4, 2},  {12, 8, 3},
               {23, 8, 3}, {24, 16, 4}, {47, 16, 4}, {48, 32, 5}, {95, 32, 5}, {96, 64, 6}, {191, 64, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shorter);
    Members m;
    // The member is one pixel taller than wide, so its width is the shorter side.
    m.add(c.shorter, c.shorter + 1);
    TextureBlock block(m.list);
    block.arrange();
    EXPECT_EQ(block.border, c.border);
    EXPECT_EQ(block.maxLevel, c.maxLevel);
  }
}

TEST(TextureBlockPacking, TextureCoordinateRectangles) {
  Members m;
  Texture* a = m.add(16, 16);
  Texture* b = m.add(16, 16);
  TextureBlock block(m.list);
  block.arrange();
  // In the 64-pixel atlas, member a's inner pixels start at (8,8) and span 16, which gives 8/64 =
  // 0.125 and 16/64 = 0.25.
  expectRect(block.getInnerRect(a), 0.125f, 0.125f, 0.25f, 0.25f);
  expectRect(block.getInnerRect(b), 0.125f, 0.625f, 0.25f, 0.25f);
  // The border rectangle of b is its placed rectangle (0,32,32,32) over 64. Its inner rectangle
  // starts at (8,40), which is 0.625 down.
  expectRect(block.getBorderRect(b), 0.0f, 0.5f, 0.5f, 0.5f);
  expectRect(block.getTextureRect(b), 0.125f, 0.625f, 0.25f, 0.25f);

  Vertex<2, float> corner = block.mapTexCoord(b, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(corner[0], 0.125f);
  EXPECT_FLOAT_EQ(corner[1], 0.625f);
  Vertex<2, float> opposite = block.mapTexCoord(b, Vertex<2, float>(1.0f, 1.0f));
  // mapTexCoord maps member coordinates onto the inner rectangle: 0.125 + 1 × 0.25 = 0.375 and
  // 0.625 + 0.25 = 0.875.
  EXPECT_FLOAT_EQ(opposite[0], 0.375f);
  EXPECT_FLOAT_EQ(opposite[1], 0.875f);
  float uv[2] = {0.5f, 0.5f};
  // The array form writes in place: 0.125 + 0.5 × 0.25 = 0.25.
  block.mapTexCoord(a, uv);
  EXPECT_FLOAT_EQ(uv[0], 0.25f);
  EXPECT_FLOAT_EQ(uv[1], 0.25f);
}

TEST(TextureBlockPacking, MembersAndBordersAreCopiedAndTheRestIsTransparent) {
  Members m;
  Texture* red = m.add(16, 16, "\xff\x00\x00\xff");
  Texture* edged = m.add(2, 2, "\x00\x00\xff\xff");
  std::memcpy(edged->pixel(0, 0), "\x00\xff\x00\xff", 4);
  TextureBlock block(m.list);
  block.arrange();
  const Placed r = block.getPixelRect(red);
  for (int y = 0; y < block.height; ++y) {
    for (int x = 0; x < block.width; ++x) {
      // The red test uses the placed rectangle including its border, so the border must also carry
      // the red edge pixels. Anything outside both placed rectangles must be fully transparent.
      const bool insideRed = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
      const Placed e = block.getPixelRect(edged);
      const bool insideEdged = x >= e.x && x < e.x + e.width && y >= e.y && y < e.y + e.height;
      const unsigned char* p = block.pixel(x, y);
      if (insideRed) {
        ASSERT_EQ(std::memcmp(p, "\xff\x00\x00\xff", 4), 0) << x << "," << y;
      } else if (!insideEdged) {
        ASSERT_EQ(std::memcmp(p, "\x00\x00\x00\x00", 4), 0) << x << "," << y;
      }
    }
  }
  // The border repeats the edge pixels: the corner below and left of the member is its corner pixel.
  const Placed e = block.getPixelRect(edged);
  // The small member gets the 16x16 member's border 8, so its placed rectangle is 18x18. Its
  // corners take the member's corner pixels out to the rectangle's corners.
  EXPECT_EQ(std::memcmp(block.pixel(e.x, e.y), "\x00\xff\x00\xff", 4), 0);
  EXPECT_EQ(std::memcmp(block.pixel(e.x + e.width - 1, e.y + e.height - 1), "\x00\x00\xff\xff", 4), 0);
}

TEST(TextureBlockPacking, NullMembersAreDroppedWithAMessage) {
  Members m;
  m.add(4, 4);
  std::vector<Texture*> withNulls = {nullptr, m.list[0], nullptr};
  TextureBlock block(withNulls);
  PrinterCapture errors(errorPrinter);
  block.arrange();
  // Each null entry is reported once per arrange.
  EXPECT_EQ(errors.count("Null texture in texture block"), 2u);
  EXPECT_EQ(block.textures.size(), 1u);
  // The one 4x4 member left gets border 2, so the atlas side is 8.
  EXPECT_EQ(block.width, 8);

  TextureBlock onlyNulls({nullptr, nullptr});
  onlyNulls.arrange();
  // The capture keeps earlier output, so 2 + 2 = 4.
  EXPECT_EQ(errors.count("Null texture in texture block"), 4u);
  EXPECT_TRUE(onlyNulls.textures.empty());
  // With no members nothing is packed, so there are no pixels and no rectangles.
  EXPECT_EQ(onlyNulls.image_data, nullptr);
  EXPECT_TRUE(onlyNulls.pixelRects.empty());
}

TEST(TextureBlockPacking, LookupsOfNonMembersAnswerForMemberZeroAndInsert) {
  Members m;
  Texture* a = m.add(8, 8);
  m.add(4, 4);
  TextureBlock block(m.list);
  block.arrange();
  Texture stranger(2, 2);
  EXPECT_FALSE(block.hasTexture(&stranger));
  // A texture that is not a member answers index 0 and is inserted there. After that hasTexture
  // answers true, and its pixel rectangle is member 0's.
  EXPECT_EQ(block.textureIndex(&stranger), 0);
  EXPECT_TRUE(block.hasTexture(&stranger));
  EXPECT_EQ(block.getPixelRect(&stranger), block.getPixelRect(a));

  TextureBlock empty;
  Texture other(1, 1);
  // An empty atlas answers a default-constructed rectangle.
  EXPECT_EQ(empty.getPixelRect(&other), Placed());
}

// Many members of mixed sizes: none overlaps another and each lies inside the atlas.
TEST(TextureBlockPacking, ManyMembersNeverOverlap) {
  Members m;
  // The sizes range from 4 to 32 wide and 4 to 26 high. The checks cover placed rectangles,
  // borders included.
  for (int i = 0; i < 120; ++i) m.add(4 + (i * 7) % 29, 4 + (i * 13) % 23);
  TextureBlock block(m.list);
  block.arrange();
  ASSERT_EQ(block.pixelRects.size(), 120u);
  for (size_t i = 0; i < block.pixelRects.size(); ++i) {
    const Placed& a = block.pixelRects[i];
    ASSERT_GE(a.x, 0);
    ASSERT_GE(a.y, 0);
    ASSERT_LE(a.x + a.width, block.width);
    ASSERT_LE(a.y + a.height, block.height);
    for (size_t j = i + 1; j < block.pixelRects.size(); ++j) {
      const Placed& b = block.pixelRects[j];
      const bool apart =
          a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      ASSERT_TRUE(apart) << i << " and " << j;
    }
  }
}

TEST(TextureBlockLevels, HalvingToTheLevelLimit) {
  Members m;
  m.add(16, 16);
  m.add(16, 16);
  TextureBlock block(m.list);
  block.arrange();
  block.buildLevels();
  // mipLevels holds the reduced levels only: the 64-pixel atlas halves to 32, 16 and 8, which is
  // three levels for limit 3.
  ASSERT_EQ(block.mipLevels.size(), 3u);
  EXPECT_EQ(block.mipLevels[0]->width, 32);
  EXPECT_EQ(block.mipLevels[1]->width, 16);
  EXPECT_EQ(block.mipLevels[2]->width, 8);

  block.mipmap = false;
  block.buildLevels();
  // With mipmap off one reduced level is still built, and maxLevel keeps its value.
  ASSERT_EQ(block.mipLevels.size(), 1u);
  EXPECT_EQ(block.mipLevels[0]->width, 32);
  EXPECT_EQ(block.maxLevel, 3u);
}

TEST(TextureBlockLevels, LevelsAverageTheAtlas) {
  Members m;
  m.add(4, 4, "\xff\xff\xff\xff");
  TextureBlock block(m.list);
  block.arrange();  // side 8, border 2, the member covers all of it
  block.buildLevels();
  ASSERT_EQ(block.mipLevels.size(), 1u);
  // The white member and its copied border fill the whole 8-pixel atlas. Its one reduced level,
  // 4x4, therefore averages to white everywhere, including (3,3).
  EXPECT_EQ(std::memcmp(block.mipLevels[0]->pixel(3, 3), "\xff\xff\xff\xff", 4), 0);
}

namespace {

std::unique_ptr<TextureBlock> twoMemberAtlas(Members& m) {
  // The distinct colours and paths let the record checks tell the members apart.
  m.add(16, 16, "\x10\x20\x30\xff", "aaaaaaaaaa");
  m.add(16, 16, "\x40\x50\x60\xff", "bbbbbbbbbb");
  std::unique_ptr<TextureBlock> block(new TextureBlock(m.list));
  block->arrange();
  block->buildLevels();
  return block;
}

std::vector<unsigned char> recordOf(TextureBlock& block) {
  std::vector<unsigned char> bytes(block.getSerializedSize());
  // The buffer is exactly getSerializedSize() long, so the byte count checks that the size and the
  // written data agree.
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  block.serializeData(out);
  EXPECT_EQ(out.bytesWritten(), bytes.size());
  return bytes;
}

// The record of the two-member atlas after a change the packer itself never makes.
std::vector<unsigned char> recordOfChanged(const std::function<void(TextureBlock&)>& change) {
  Members m;
  std::unique_ptr<TextureBlock> block = twoMemberAtlas(m);
  change(*block);
  return recordOf(*block);
}

// The image keeps its size, as a record with its pixel flag cleared has it.
void dropPixels(OrvelImage& image) {
  // The array is freed, but width and height stay as they were.
  delete[] image.image_data;
  image.image_data = nullptr;
}

void dropLevels(TextureBlock& block) {
  for (OrvelImage* level : block.mipLevels) delete level;
  block.mipLevels.clear();
}

std::string fixturePath(const std::string& name) {
  return std::string(ORVEL_TEST_SOURCE_DIR) + "/tests/fixtures/caches/" + name;
}

}  // namespace

TEST(TextureBlockRecord, SizeAndRoundTrip) {
  Members m;
  std::unique_ptr<TextureBlock> block = twoMemberAtlas(m);
  EXPECT_EQ(block->getSerializedSize(), 22104u);
  std::vector<unsigned char> bytes = recordOf(*block);
  EXPECT_EQ(bytes[8], 5);  // type

  TextureBlock copy;
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
  copy.unserializeData(in);
  // lastRecordIntact() is the read's own verdict; every byte must also have been used.
  ASSERT_TRUE(copy.lastRecordIntact());
  EXPECT_EQ(in.bytesRead(), bytes.size());
  EXPECT_EQ(copy.width, 64);
  EXPECT_EQ(copy.maxLevel, 3u);
  EXPECT_EQ(copy.border, 8u);
  EXPECT_EQ(copy.pixelRects, block->pixelRects);
  EXPECT_EQ(copy.freeRects, block->freeRects);
  ASSERT_EQ(copy.mipLevels.size(), 3u);
  EXPECT_EQ(copy.mipLevels[2]->width, 8);
  EXPECT_EQ(std::memcmp(copy.image_data, block->image_data, block->dataSize()), 0);
  ASSERT_EQ(copy.textures.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(copy.textures[i]->path, block->textures[i]->path);
    EXPECT_EQ(copy.textureIndex(copy.textures[i]), static_cast<int32_t>(i));
    // Members read back carry their paths but no pixels. The copy's textures are deleted by the
    // test at 1048.
    EXPECT_EQ(copy.textures[i]->image_data, nullptr);
  }
  // Inner rectangles can also be asked for by member index.
  expectRect(copy.getInnerRect(1), 0.125f, 0.625f, 0.25f, 0.25f);
  for (Texture* t : copy.textures) delete t;
}

TEST(TextureBlockRecord, DamagedRecordsLeaveNoMembers) {
  Members m;
  std::unique_ptr<TextureBlock> block = twoMemberAtlas(m);
  const std::vector<unsigned char> good = recordOf(*block);
  // The atlas image record ends here. After it come the level count (+0), the level limit (+4),
  // the border (+8), the pixel-rectangle count (+12) and the 16-byte rectangles (+16), as the case
  // offsets below use.
  const size_t afterTexture = 16440;
  // Each patched copy differs from the good record only in the bytes written at that offset.
  auto patched = [&](size_t offset, std::vector<unsigned char> value) {
    std::vector<unsigned char> r = good;
    std::copy(value.begin(), value.end(), r.begin() + static_cast<long>(offset));
    return r;
  };
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"cut in the rectangles", std::vector<unsigned char>(good.begin(), good.begin() + afterTexture + 40)},
      {"cut in the levels", std::vector<unsigned char>(good.begin(), good.end() - 100)},
      {"negative level count", patched(afterTexture, {0xff, 0xff, 0xff, 0xff})},
      {"vast rectangle count", patched(afterTexture + 12, {0xff, 0xff, 0xff, 0x7f})},
      {"member count differs", patched(afterTexture + 28 + 16 * 7, {3, 0, 0, 0})},
      // Values the owners turn into pixel counts: each must be what the atlas itself writes.
      {"a NaN inner rectangle", patched(afterTexture + 88 + 12, {0x00, 0x00, 0xc0, 0x7f})},
      {"an infinite border rectangle", patched(afterTexture + 52 + 16, {0x00, 0x00, 0x80, 0x7f})},
      {"an inner rectangle twice the atlas", patched(afterTexture + 88 + 8, {0x00, 0x00, 0x00, 0x40})},
      {"a negative texture coordinate", patched(afterTexture + 88 + 16, {0x00, 0x00, 0x00, 0xbf})},
      {"a pixel rectangle past the atlas edge", patched(afterTexture + 16, {60, 0, 0, 0})},
      {"a pixel rectangle of negative width", patched(afterTexture + 16 + 16 + 8, {0xff, 0xff, 0xff, 0xff})},
      {"a free rectangle past the atlas edge", patched(afterTexture + 124, {0xff, 0xff, 0xff, 0x7f})},
      {"a border wider than any atlas", patched(afterTexture + 8, {0xff, 0xff, 0xff, 0x7f})},
      // The levels, their limit and the rectangles must agree with each other and the picture.
      {"a level limit of 31 over three levels", patched(afterTexture + 4, {31, 0, 0, 0})},
      {"a level limit the border was not made for", patched(afterTexture + 4, {4, 0, 0, 0})},
      {"no levels under a level limit of 3", patched(afterTexture, {0, 0, 0, 0})},
      {"a first level of 16 x 64 pixels", patched(afterTexture + 180 + 16, {16, 0, 0, 0, 64, 0, 0, 0})},
      {"a first level without pixels", recordOfChanged([](TextureBlock& b) { dropPixels(*b.mipLevels[0]); })},
      {"a border rectangle not where its pixels are", patched(afterTexture + 52 + 16, {0, 0, 0, 0x3f})},
      {"an inner rectangle a pixel off", patched(afterTexture + 88, {0, 0, 0x10, 0x3e})},
      {"no atlas pixels", recordOfChanged([](TextureBlock& b) { dropPixels(b); })},
      {"neither atlas pixels nor levels", recordOfChanged([](TextureBlock& b) {
         dropPixels(b);
         dropLevels(b);
       })},
  };
  // For each damage the read must fail, mention "record" in its error, and keep no members and no
  // levels.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureBlock copy;
    Orvel::mstream in(c.bytes.data(), c.bytes.size(), Orvel::ReadWrite);
    PrinterCapture errors(errorPrinter);
    copy.unserializeData(in);
    EXPECT_FALSE(copy.lastRecordIntact());
    EXPECT_TRUE(errors.contains("record")) << errors.text();
    EXPECT_TRUE(copy.textures.empty());
    EXPECT_TRUE(copy.mipLevels.empty());
  }
}

// Whatever the packer leaves, the record of it reads back whole: the checks against damage must
// not refuse an atlas that was never packed, one without mipmaps or one too small for levels.
TEST(TextureBlockRecord, EveryRecordThePackerLeavesReadsBack) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> sizes;
    bool mipmap;
    // Level counts follow the border table. Members of 2x2 and 1x2 give border 1 and limit 0, so
    // there are no levels. Shorter sides 3 and 5 give border 2 and limit 1, so there is one level.
    size_t levels;
  } cases[] = {
      {"never packed", {}, true, 0},
      {"two 16x16", {{16, 16}, {16, 16}}, true, 3},
      {"without mipmaps", {{16, 16}, {16, 16}}, false, 1},
      {"members of 2x2, no levels", {{2, 2}, {1, 2}}, true, 0},
      {"a member without pixels", {{0, 0}}, true, 0},
      {"a wide member", {{100, 3}, {7, 5}}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Members m;
    for (const auto& size : c.sizes) m.add(size.first, size.second, "\x10\x20\x30\xff", "member");
    TextureBlock block(m.list);
    block.mipmap = c.mipmap;
    {
      // The capture holds arrange's messages and ends before buildLevels.
      PrinterCapture quiet(errorPrinter);
      block.arrange();
    }
    block.buildLevels();
    EXPECT_EQ(block.mipLevels.size(), c.levels);
    std::vector<unsigned char> bytes = recordOf(block);
    // The same bytes are read twice; the second read shows the first left them readable as before.
    for (int round = 0; round < 2; ++round) {
      TextureBlock copy;
      Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
      PrinterCapture errors(errorPrinter);
      copy.unserializeData(in);
      ASSERT_TRUE(copy.lastRecordIntact()) << errors.text();
      EXPECT_EQ(copy.pixelRects, block.pixelRects);
      EXPECT_EQ(copy.mipLevels.size(), c.levels);
      EXPECT_EQ(copy.textures.size(), c.sizes.size());
      // What was read back is written again as it was.
      if (round == 0) EXPECT_EQ(recordOf(copy), bytes);
      for (Texture* t : copy.textures) delete t;
    }
  }
}

TEST(TextureBlockRecord, CacheFileIsReplacedWholeAndDamageIsReported) {
  GraphicsScratch scratch;
  Members m;
  std::unique_ptr<TextureBlock> block = twoMemberAtlas(m);
  const std::string cache = scratch.file("atlas.fuc");
  ASSERT_TRUE(block->writeCacheFile(cache));
  // After writing, the folder holds only the cache file itself.
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"atlas.fuc"});

  TextureBlock copy;
  ASSERT_TRUE(copy.readCacheFile(cache));
  EXPECT_EQ(copy.pixelRects, block->pixelRects);
  for (Texture* t : copy.textures) delete t;

  std::vector<unsigned char> bytes = readFileBytes(cache);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in half", std::vector<unsigned char>(bytes.begin(), bytes.begin() + bytes.size() / 2)},
      {"garbage", std::vector<unsigned char>(200, 0x5a)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes(cache, c.bytes);
    TextureBlock broken;
    PrinterCapture errors(errorPrinter);
    EXPECT_FALSE(broken.readCacheFile(cache));
    // Each refused cache names its file in the error and keeps no members.
    EXPECT_TRUE(errors.contains("atlas.fuc")) << errors.text();
    EXPECT_TRUE(broken.textures.empty());
  }
  PrinterCapture errors(errorPrinter);
  TextureBlock absent;
  EXPECT_FALSE(absent.readCacheFile(scratch.file("none.fuc")));
  // Writing into a folder that does not exist answers false.
  EXPECT_FALSE(block->writeCacheFile(scratch.file("no-folder/atlas.fuc")));
}

// The game's own widget-atlas cache as the packer never leaves it: a level limit of 31 over its five
// levels, its levels missing under a limit of 5, its atlas pixels missing. OpenGL draws each such
// atlas black, so the whole menu would lose its skins; each must be refused so the atlas is packed
// again from its pictures.
TEST(TextureBlockRecord, WidgetAtlasCachesWhoseLevelsDisagreeWithThePictureAreRefused) {
  struct Case {
    const char* fixture;
    const char* reason;
  } cases[] = {
      {"widgetTextures-levellimit31.atlas", "level limit does not fit the atlas"},
      {"widgetTextures-no-levels.atlas", "count of reduced levels does not fit its level limit"},
      {"widgetTextures-no-base-pixels.atlas", "levels but no atlas pixels"},
  };
  GraphicsScratch scratch;
  const std::string cache = scratch.file("widgetTextures.fuc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::vector<unsigned char> file = readFileBytes(fixturePath(c.fixture));
    // A file must hold more than the 16-byte header of two sizes that readCacheFile starts from.
    ASSERT_GT(file.size(), 16u);
    writeFileBytes(cache, file);
    TextureBlock atlas;
    PrinterCapture errors(errorPrinter);
    EXPECT_FALSE(atlas.readCacheFile(cache));
    EXPECT_TRUE(errors.contains(c.reason)) << errors.text();
    // Each refusal names its reason and marks the file as damaged; no members or levels are kept.
    EXPECT_TRUE(errors.contains("widgetTextures.fuc\" is damaged")) << errors.text();
    EXPECT_TRUE(atlas.textures.empty());
    EXPECT_TRUE(atlas.mipLevels.empty());
  }
}

// The game's own widget-atlas cache with one rectangle value set to NaN (the record deflated again,
// its sizes consistent). Trusted, the NaN would reach a float-to-int conversion of the widget
// textures' sizes; it must be refused like any damaged cache, so that the atlas is rebuilt.
TEST(TextureBlockRecord, WidgetAtlasCacheWithANaNRectangleIsRefused) {
  const std::string fixture = fixturePath("widgetTextures-nan-rect.atlas");
  GraphicsScratch scratch;
  const std::string cache = scratch.file("widgetTextures.fuc");
  const std::vector<unsigned char> file = readFileBytes(fixture);
  ASSERT_GT(file.size(), 16u);
  writeFileBytes(cache, file);
  {
    TextureBlock atlas;
    PrinterCapture errors(errorPrinter);
    EXPECT_FALSE(atlas.readCacheFile(cache));
    EXPECT_TRUE(errors.contains("not a fraction of the atlas")) << errors.text();
    EXPECT_TRUE(errors.contains("widgetTextures.fuc\" is damaged")) << errors.text();
    EXPECT_TRUE(atlas.textures.empty());
    EXPECT_TRUE(atlas.mipLevels.empty());
  }

  // The same record with that one value a fraction again is read whole: the NaN alone was refused.
  uint64_t sizes[2];
  // The file opens with two 64-bit sizes: the deflated length, then the record length. The
  // deflated data follows at byte 16.
  std::memcpy(sizes, file.data(), 16);
  std::vector<unsigned char> record(sizes[1]);
  uLongf length = static_cast<uLongf>(sizes[1]);
  ASSERT_EQ(uncompress(record.data(), &length, file.data() + 16, static_cast<uLong>(sizes[0])), Z_OK);
  // The height of the inner rectangle of member 12: past the 1024 x 1024 atlas texture record, the
  // level count, level limit and border, 22 pixel rectangles and 22 border rectangles.
  const size_t nanAt = 36 + 1024 * 1024 * 4 + 20 + 12 + (4 + 22 * 16) * 2 + 4 + 12 * 16 + 12;
  float value = 0;
  std::memcpy(&value, record.data() + nanAt, 4);
  // The value at that offset really is the NaN before it is replaced.
  ASSERT_TRUE(std::isnan(value));
  // The replacement lies between 0 and 1, as a fraction of the atlas must.
  value = 0.03125f;
  std::memcpy(record.data() + nanAt, &value, 4);
  // The buffer leaves room for the header plus zlib's worst-case deflated size.
  std::vector<unsigned char> repaired(16 + compressBound(static_cast<uLong>(record.size())));
  uLongf packed = static_cast<uLongf>(repaired.size() - 16);
  ASSERT_EQ(compress2(repaired.data() + 16, &packed, record.data(), static_cast<uLong>(record.size()), 6),
            Z_OK);
  repaired.resize(16 + packed);
  // Only the deflated length changes; the record length in sizes[1] is unchanged.
  sizes[0] = packed;
  std::memcpy(repaired.data(), sizes, 16);
  writeFileBytes(cache, repaired);
  TextureBlock atlas;
  ASSERT_TRUE(atlas.readCacheFile(cache));
  EXPECT_EQ(atlas.textures.size(), 22u);
  // The repaired value is read back as member 12's inner height.
  EXPECT_FLOAT_EQ(atlas.getInnerRect(12).height, 0.03125f);
  for (Texture* t : atlas.textures) delete t;
}
