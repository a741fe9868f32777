/*
 * Runs the whole generate, grow-trees and light sequence of an OperariusTalpinis worker and checks
 * what it leaves behind. buildArea generates a 5 x 5 x 5 box of chunks, then grows trees in the
 * inner 27 and lights them. One test builds the same seed twice, the second time in reverse
 * generation order on another thread, and compares every chunk. The other test checks each
 * finished chunk's sky light against its blocks. Block flags must be defined before any area is
 * built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "WorldFixtures.h"
#include "world/OperariusTalpinis.h"

using namespace Quillmere;

namespace {

// Generates a 5 x 5 x 5 box of chunks around a chunk of the start island's upper part, grows
// the trees of the inner 3 x 3 x 3 and lights them, in a fixed order.
std::unique_ptr<OperariusTalpinis> buildArea(int64_t seed, bool reverseGeneration) {
  std::unique_ptr<OperariusTalpinis> w(new OperariusTalpinis(seed));
  const int64_t cx = 320006, cy = 320008, cz = 160010;
  std::vector<Coord3> all;
  for (int64_t x = cx - 2; x <= cx + 2; ++x)
    for (int64_t y = cy - 2; y <= cy + 2; ++y)
      for (int64_t z = cz - 2; z <= cz + 2; ++z) all.push_back({x, y, z});
  // Reversing the order checks that a chunk's content depends only on the seed and its
  // coordinates, not on which chunks were generated before it.
  if (reverseGeneration) std::reverse(all.begin(), all.end());
  for (const Coord3& c : all) w->generateChunk(c.x, c.y, c.z);
  std::vector<Chunk*> inner;
  for (int64_t x = cx - 1; x <= cx + 1; ++x)
    for (int64_t y = cy - 1; y <= cy + 1; ++y)
      for (int64_t z = cz - 1; z <= cz + 1; ++z) inner.push_back(w->heldChunks().at(chunkKey(x, y, z)));
  // Every tree is grown before any chunk is lit, so lighting sees the finished blocks.
  for (Chunk* c : inner) w->growTrees(c);
  for (Chunk* c : inner) w->lightChunk(c);
  return w;
}

}  // namespace

TEST(Pipeline, SameSeedGivesTheSameLitAreaInEveryRunAndOnAnyThread) {
  WorldFixtures::defineBlockFlags();
  std::unique_ptr<OperariusTalpinis> here = buildArea(2, false);
  std::unique_ptr<OperariusTalpinis> there;
  // The build runs on a separate thread; join must come before `there` is read.
  std::thread worker([&] { there = buildArea(2, true); });
  worker.join();
  ASSERT_EQ(here->heldChunks().size(), there->heldChunks().size());
  int lit = 0, sunlit = 0;
  for (auto& e : here->heldChunks()) {
    const Chunk* a = e.second;
    const Chunk* b = there->heldChunks().at(e.first);
    EXPECT_TRUE(WorldFixtures::sameChunk(*a, *b)) << e.first;
    // A pendingWork of 0 marks a finished chunk; only the 27 inner chunks should be finished,
    // while the 98 shell chunks keep work pending.
    if (a->pendingWork == 0) {
      ++lit;
      // Level 15 is full sky light; more than 1000 such cells show that sunlight actually reached
      // the area.
      for (int i = 0; i < chunkCells; ++i) sunlit += a->skyLight[i] == 15;
    }
  }
  EXPECT_EQ(lit, 27);
  EXPECT_GT(sunlit, 1000);
}

TEST(Pipeline, LitAreaFollowsTheLightRules) {
  WorldFixtures::defineBlockFlags();
  std::unique_ptr<OperariusTalpinis> w = buildArea(2, false);
  for (auto& e : w->heldChunks()) {
    const Chunk* c = e.second;
    if (c->pendingWork != 0) continue;
    for (int i = 0; i < chunkCells; ++i) {
      const uint8_t b = c->blockAt(i);
      const int8_t l = c->skyLight[i];
      // Air cells carry a level from 0 to 15, while any placed block carries -1.
      if (b == 0) {
        ASSERT_GE(l, 0);
        ASSERT_LE(l, 15);
      } else {
        ASSERT_EQ(l, -1) << "every placed block is opaque to the light";
      }
    }
  }
}
