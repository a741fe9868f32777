#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "ByteStream.h"
#include "WorldFixtures.h"
#include "world/CompressedChunk.h"
#include "world/OperariusTalpinis.h"

using namespace Quillmere;

namespace {

// FNV-1a over a byte run, continued from `h`.
uint64_t fnv(uint64_t h, const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// A 5 x 5 x 5 box of the start island's upper part, the inner 3 x 3 x 3 grown and lit: island,
// open sky, chunks still waiting for light, all-air chunks beneath the island.
std::unique_ptr<OperariusTalpinis> litRegion() {
  std::unique_ptr<OperariusTalpinis> w(new OperariusTalpinis(2));
  const int64_t cx = 320006, cy = 320008, cz = 160010;
  for (int64_t x = cx - 2; x <= cx + 2; ++x)
    for (int64_t y = cy - 2; y <= cy + 2; ++y)
      for (int64_t z = cz - 2; z <= cz + 2; ++z) w->generateChunk(x, y, z);
  std::vector<Chunk*> inner;
  for (int64_t x = cx - 1; x <= cx + 1; ++x)
    for (int64_t y = cy - 1; y <= cy + 1; ++y)
      for (int64_t z = cz - 1; z <= cz + 1; ++z) inner.push_back(w->heldChunks().at(chunkKey(x, y, z)));
  for (Chunk* c : inner) w->growTrees(c);
  for (Chunk* c : inner) w->lightChunk(c);
  return w;
}

std::vector<unsigned char> recordBytes(Chunk* c) {
  std::unique_ptr<CompressedChunk> record(compressChunk(c, false));
  EXPECT_TRUE(record);
  if (!record) return {};
  ByteStream out;
  writeCompressedChunk(record.get(), out);
  return out.bytes;
}

}  // namespace

// The records of a generated region, byte for byte as saved worlds have always held them: however
// a chunk keeps its arrays in memory, what it writes is the same.
TEST(ChunkImage, RecordsOfAGeneratedRegionKeepTheirBytes) {
  WorldFixtures::defineBlockFlags();
  std::unique_ptr<OperariusTalpinis> w = litRegion();
  std::map<int64_t, Chunk*> ordered(w->heldChunks().begin(), w->heldChunks().end());
  ASSERT_EQ(ordered.size(), 125u);
  uint64_t records = 0xcbf29ce484222325ull, images = 0xcbf29ce484222325ull;
  for (auto& e : ordered) {
    const std::vector<unsigned char> bytes = recordBytes(e.second);
    records = fnv(records, bytes.data(), bytes.size());
    uint8_t image[chunkImageSize];
    writeChunkImage(*e.second, image);
    images = fnv(images, image, chunkImageSize);
  }
  EXPECT_EQ(images, 11137348938114984169ull);
  EXPECT_EQ(records, 11457566986410154531ull);
}

// A chunk restored from its record writes the same record again, in every state the region has.
TEST(ChunkImage, RestoredChunksWriteTheSameRecord) {
  WorldFixtures::defineBlockFlags();
  std::unique_ptr<OperariusTalpinis> w = litRegion();
  for (auto& e : w->heldChunks()) {
    const std::vector<unsigned char> bytes = recordBytes(e.second);
    std::unique_ptr<CompressedChunk> record(compressChunk(e.second, false));
    std::unique_ptr<Chunk> back(decompressChunk(record.get()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(WorldFixtures::sameChunk(*e.second, *back)) << e.first;
    EXPECT_EQ(recordBytes(back.get()), bytes) << e.first;
  }
}
