#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "ByteStream.h"
#include "support/GameGlobals.h"
#include "WorldFixtures.h"
#include "world/CompressedChunk.h"
#include "world/OperariusTalpinis.h"
#include "world/RecordSpill.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

using WorldFixtures::startCx;
using WorldFixtures::startCy;
using WorldFixtures::startCz;

std::vector<unsigned char> savedBytes(const CompressedChunk& record) {
  ByteStream out;
  writeCompressedChunk(&record, out);
  return out.bytes;
}

// A record of a chunk with blocks, source light and coverings that depend on n.
std::unique_ptr<CompressedChunk> recordOf(int64_t cx, int n) {
  std::unique_ptr<Chunk> c(new Chunk(cx, startCy, startCz));
  c->ensureBlocks()[n % chunkCells] = uint8_t(1 + n % 8);
  if (n % 3 == 0) c->ensureSourceLight()[(n * 7) % chunkCells] = int8_t(n % 20);
  if (n % 4 == 0) c->ensureCoverings()[coveringKey(n % 16, 3, n % 32)].face[n % 6] = 9;
  c->skyLight.set((n * 13) % chunkCells, 15);
  return std::unique_ptr<CompressedChunk>(compressChunk(c.get(), true));
}

std::vector<unsigned char> saveOf(OperariusTalpinis& w) {
  ByteStream out;
  w.serializeData(out);
  EXPECT_FALSE(out.failed());
  return out.bytes;
}

void passUntilIdleAndFree(OperariusTalpinis& w) {
  for (int pass = 0; pass < 1000 && w.loadPass(); ++pass) w.unloadPass();
  w.unloadPass();
  w.freeRetired();
}

void placePlayer(OperariusTalpinis& w, int64_t cx) {
  const float position[3] = {float(16 * cx + 8), float(16 * startCy + 8), float(32 * startCz)};
  const float still[3] = {0, 0, 0};
  w.setPlayer(position, still);
}

}  // namespace

// Records go in and come out in any order, many at a time and one by one, each with the bytes it
// went in with; a key put again replaces the first record.
TEST(RecordSpill, RecordsComeBackWithTheirBytesInAnyOrder) {
  RecordSpill spill;
  std::map<int64_t, std::vector<unsigned char>> expected;
  std::mt19937 random(7);
  // Enough keys to make the table grow several times, taken out while others go in.
  for (int n = 0; n < 5000; ++n) {
    const int64_t cx = startCx + int64_t(random() % 3000);
    std::unique_ptr<CompressedChunk> record = recordOf(cx, n);
    ASSERT_TRUE(record);
    ASSERT_TRUE(spill.put(*record));
    expected[record->key] = savedBytes(*record);
    if (n % 3 == 2) {
      auto victim = expected.begin();
      std::advance(victim, random() % expected.size());
      std::unique_ptr<CompressedChunk> back = spill.take(victim->first);
      ASSERT_TRUE(back);
      EXPECT_EQ(savedBytes(*back), victim->second);
      expected.erase(victim);
    }
  }
  ASSERT_EQ(spill.size(), expected.size());
  std::vector<int64_t> keys = spill.keys();
  std::sort(keys.begin(), keys.end());
  std::vector<int64_t> expectedKeys;
  for (const auto& e : expected) expectedKeys.push_back(e.first);
  EXPECT_EQ(keys, expectedKeys);
  // Read one by one, and from the file mapped as a save maps it.
  for (bool mapped : {false, true}) {
    if (mapped) spill.beginReading();
    for (const auto& e : expected) {
      ASSERT_TRUE(spill.contains(e.first));
      ByteStream out;
      ASSERT_TRUE(spill.writeTo(e.first, out));
      EXPECT_EQ(out.bytes, e.second) << (mapped ? "mapped" : "read");
    }
    spill.endReading();
  }
  for (const auto& e : expected) {
    std::unique_ptr<CompressedChunk> back = spill.take(e.first);
    ASSERT_TRUE(back);
    std::unique_ptr<Chunk> chunk(decompressChunk(back.get()));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->key, e.first);
  }
  EXPECT_EQ(spill.size(), 0u);
  EXPECT_FALSE(spill.contains(expected.begin()->first));
  EXPECT_FALSE(spill.take(expected.begin()->first));
}

// The scratch file made in the folder it is given has no name there: nothing is left behind for
// the player to find, whether the game ends or is killed.
TEST(RecordSpill, TheScratchFileLeavesNoNameInItsFolder) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("record-spill-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    RecordSpill spill;
    spill.setDirectory(folder.string());
    std::unique_ptr<CompressedChunk> record = recordOf(startCx, 1);
    ASSERT_TRUE(spill.put(*record));
    EXPECT_GT(spill.fileBytes(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::unique_ptr<CompressedChunk> back = spill.take(record->key);
    ASSERT_TRUE(back);
    EXPECT_EQ(savedBytes(*back), savedBytes(*recordOf(startCx, 1)));
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

TEST(RecordSpill, AKeyNotHeldWritesNothingAndFailsTheStream) {
  RecordSpill spill;
  ByteStream out;
  EXPECT_FALSE(spill.writeTo(chunkKey(startCx, startCy, startCz), out));
  EXPECT_TRUE(out.failed());
  EXPECT_TRUE(out.bytes.empty());
}

// A journey over the real terrain, out and back, by a worker that moves every record it can out
// of memory and by one that keeps them all: the two save the same bytes at the far end and again
// at home, and at home hold the same chunks, an edit made before leaving included.
  WorldGlobals globals;
TEST(RecordSpill, AJourneyOutAndBackSavesTheSameBytesAsAWorkerThatKeepsItsRecords) {
  WorldFixtures::defineBlockFlags();
  OperariusTalpinis spilling(2), keeping(2);
  spilling.recordsKeptInMemory = 0;
  for (OperariusTalpinis* w : {&spilling, &keeping}) {
    w->setStreamingRadius(2);
    placePlayer(*w, startCx);
    passUntilIdleAndFree(*w);
    // A torch placed at home travels in the records.
    Chunk* home = w->heldChunks().at(chunkKey(startCx, startCy, startCz));
    home->ensureCoverings()[coveringKey(3, 4, 5)].face[5] = 9;
    home->flags |= ChunkFlags::Modified;
  }
  const int64_t farthest = 14;
  for (int64_t step = 1; step <= farthest; ++step)
    for (OperariusTalpinis* w : {&spilling, &keeping}) {
      placePlayer(*w, startCx + step);
      passUntilIdleAndFree(*w);
    }
  EXPECT_GT(spilling.spilled().size(), 0u);
  EXPECT_EQ(keeping.spilled().size(), 0u);
  EXPECT_EQ(spilling.recordCount(), keeping.recordCount());
  EXPECT_LT(spilling.storedRecords().size(), keeping.storedRecords().size());
  EXPECT_EQ(saveOf(spilling), saveOf(keeping)) << "at the far end";

  for (int64_t step = farthest - 1; step >= 0; --step)
    for (OperariusTalpinis* w : {&spilling, &keeping}) {
      placePlayer(*w, startCx + step);
      passUntilIdleAndFree(*w);
    }
  ASSERT_EQ(spilling.heldChunks().size(), keeping.heldChunks().size());
  for (const auto& e : keeping.heldChunks()) {
    ASSERT_EQ(spilling.heldChunks().count(e.first), 1u);
    EXPECT_TRUE(WorldFixtures::sameChunk(*spilling.heldChunks().at(e.first), *e.second)) << e.first;
  }
  const Chunk* home = spilling.heldChunks().at(chunkKey(startCx, startCy, startCz));
  EXPECT_EQ(home->getCoveringType(3, 4, 5, 5), 9);
  EXPECT_EQ(saveOf(spilling), saveOf(keeping)) << "back home";

  // And a world saved from the spilling worker loads into one that writes it again unchanged.
  ByteStream saved;
  spilling.serializeData(saved);
  OperariusTalpinis loaded(2);
  ASSERT_TRUE(loaded.unserializeData(saved));
  EXPECT_EQ(saveOf(loaded), saved.bytes);
}
