// Pictures of the terrain for a person to look at: run with --gtest_also_run_disabled_tests.
// Writes a vertical slice and a height map of the start island into the working directory.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <map>
#include <vector>

#include "WorldFixtures.h"

using namespace Quillmere;

namespace {

// Writes an 8-bit RGB PNG of w by h pixels from rgb, which holds 3 bytes per pixel with rows top
// first; the ASSERT returns from this void function when the file cannot be opened.
void writePng(const char* path, int w, int h, const std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Row `row` starts at byte row * w * 3 of the buffer.
  for (int row = 0; row < h; ++row) png_write_row(png, const_cast<uint8_t*>(&rgb[size_t(row) * w * 3]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// One colour per block type, indexed by the value blockAt returns; row 0 is used for air.
const uint8_t colours[5][3] = {{150, 190, 255}, {120, 120, 125}, {255, 128, 0}, {60, 170, 60}, {130, 90, 50}};

}  // namespace

TEST(TerrainPicture, DISABLED_SliceAndHeightMapOfTheStartIsland) {
  WorldFixtures::Terrain t(2);
  std::map<int64_t, std::unique_ptr<Chunk>> chunks;
  auto at = [&](int64_t x, int64_t y, int64_t z) -> uint8_t {
    int64_t key = chunkKeyOfBlock(x, y, z);
    auto it = chunks.find(key);
    // Each chunk is generated once and cached by key; x >> 4, y >> 4 and z >> 5 give the chunk
    // coordinates of a block in 16 x 16 x 32 chunks.
    if (it == chunks.end()) it = chunks.emplace(key, t.make(x >> 4, y >> 4, z >> 5)).first;
    return it->second->blockAt(blockIndex(x, y, z));
  };
  const int64_t x0 = 5120000, y0 = 5120000, z0 = 5120000;
  const int w = 512, h = 512;
  std::vector<uint8_t> slice(size_t(w) * h * 3);
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      // A vertical slice at y0 + 128; image row j shows height z0 + h - 1 - j, so the highest
      // blocks appear at the top of the picture.
      uint8_t b = at(x0 + i, y0 + 128, z0 + (h - 1 - j));
      for (int c = 0; c < 3; ++c) slice[(size_t(j) * w + i) * 3 + c] = colours[b][c];
    }
  writePng("terrain_slice.png", w, h, slice);

  std::vector<uint8_t> map(size_t(w) * w * 3);
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < w; ++j) {
      int top = -1;
      uint8_t b = 0;
      for (int k = 511; k >= 0 && top < 0; k -= 1) {
        // At the top layer of each chunk (k & 31 == 31), a GeneratedEmpty chunk is skipped whole:
        // k -= 31 and then the loop's k -= 1 moves to the top of the chunk below.
        if (k == 511 || (k & 31) == 31) {
          // Skip whole empty chunks quickly.
          int64_t key = chunkKeyOfBlock(x0 + i, y0 + j, z0 + k);
          auto it = chunks.find(key);
          if (it == chunks.end()) at(x0 + i, y0 + j, z0 + k);
          if (chunks[key]->flags & ChunkFlags::GeneratedEmpty) {
            k -= 31;
            continue;
          }
        }
        b = at(x0 + i, y0 + j, z0 + k);
        if (b) top = k;
      }
      for (int c = 0; c < 3; ++c)
        map[(size_t(j) * w + i) * 3 + c] = top < 0 ? 0 : uint8_t(colours[b][c] * (0.3 + 0.7 * top / 511.0));
    }
  writePng("terrain_heightmap.png", w, w, map);
}
