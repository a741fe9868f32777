/*
 * Tests how the world updates light live as torches, lamps and blocks come and go in a 3 x 3 chunk
 * room. Most tests change the world through World's own calls, then check the source-light field
 * against the reference walk in expectSourceField. Others check that a whole snapshot of sky and
 * source light is unchanged. The fixture installs QueueRecorder as the meshes link, so each chunk
 * the world queues for rebuild lands in the file-wide queued list, which SetUp clears. Sky-light
 * tests first raise every open cell to 15 with fillSky.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "WorldFixtures.h"
#include "core/Printer_t.h"
#include "mechanisms/Mechanism.h"
#include "support/GameGlobals.h"
#include "world/ChunkNeighbourhood.h"
#include "world/World.h"
#include "world/WorldLinks.h"

using namespace Quillmere;

namespace {

// Lives at file scope so the override can reach it; SetUp clears it after the chunks are added, so
// only requests made during the test remain.
std::vector<uint64_t> queued;

// Receives the world's mesh calls through recorderLink: each rebuild request is appended to
// queued, and emptied slots are ignored.
class QueueRecorder : public WorldLinks::Meshes {
 public:
  void queueChunkRebuild(uint64_t index) override { queued.push_back(index); }
  void chunkSlotEmptied(uint64_t) override {}
};

// A mechanism whose light level is fixed when it is built; tests place it at a cell centre
// (coordinate + 0.5) before calling addMechanismLight.
struct Lamp : Mechanism {
  explicit Lamp(uint16_t level) : Mechanism(int64_t(0)), level(level) {}
  uint16_t getLightLevel() override { return level; }
  uint16_t level;
};

// A room of 3 x 3 chunks, one chunk layer high (blocks 144..191 in x and y, 320..351 in z): stone
// up to z 330, air above, every chunk with a source-light array.
class LiveLight : public ::testing::Test {
 protected:
  // In x and y the room is chunks 9..11 at 16 blocks each (9*16 = 144, 11*16+15 = 191); in z it is
  // chunk 10, spanning 320..351; local z 0..10 (320..330) is filled, so floorTop + 1 is the first
  // air cell.
  static constexpr int64_t x0 = 144, x1 = 191, y0 = 144, y1 = 191, z0 = 320, z1 = 351, floorTop = 330;

  // Every test starts from a fresh world; the table-driven test at the end calls TearDown and
  // SetUp itself to reset between cases.
  void SetUp() override {
    WorldFixtures::defineBlockFlags();
    world.reset(new World());
    for (int64_t cx = 9; cx <= 11; ++cx)
      for (int64_t cy = 9; cy <= 11; ++cy) {
        // Each chunk gets block type 1 in local z 0..10, then its source array and opaque marks,
        // in that order.
        Chunk* c = new Chunk(cx, cy, 10);
        for (int lx = 0; lx < 16; ++lx)
          for (int ly = 0; ly < 16; ++ly)
            for (int lz = 0; lz <= int(floorTop - z0); ++lz) c->ensureBlocks()[localIndex(lx, ly, lz)] = 1;
        c->ensureSourceLight();
        markOpaqueCells(c);
        // Cleared so that Recolour flags and pending work seen later come only from the test's own
        // calls.
        c->pendingWork = 0;
        c->flags = 0;
        world->addChunk(c);
      }
    queued.clear();
  }
  void TearDown() override { world.reset(); }

  // Both read the cell with no null check, so they are only used on loaded cells; source also
  // needs the chunk's array.
  int8_t source(int64_t x, int64_t y, int64_t z) { return *world->getSourceLight(x, y, z); }
  int8_t sky(int64_t x, int64_t y, int64_t z) { return *world->getLight(x, y, z); }
  // Writes a block without any light change, as terrain would have it.
  void put(int64_t x, int64_t y, int64_t z, uint8_t type) {
    // Writes the block and sets its cell to 0 if open or -1 if opaque in the sky array and, where
    // present, in the source array; neighbours are left as they were, so no light spreads or is
    // withdrawn.
    Chunk* c = world->chunkOfBlock(x, y, z);
    const int i = blockIndex(x, y, z);
    c->ensureBlocks()[i] = type;
    const bool open = blockTypes[type].flags & BlockFlags::LetsLightThrough;
    c->skyLight.set(i, open ? 0 : -1);
    if (c->sourceLight) c->sourceLight[i] = open ? 0 : -1;
  }
  // Concatenates each loaded chunk's sky levels and, if it has one, its source array, in
  // chunk-list order; a chunk that gains or loses its array changes the length, so equality means
  // nothing at all moved.
  std::vector<int8_t> snapshot() {
    std::vector<int8_t> all;
    for (Chunk* c : world->chunks) {
      if (!c) continue;
      const std::vector<int8_t> sky = WorldFixtures::skyLevels(*c);
      all.insert(all.end(), sky.begin(), sky.end());
      if (c->sourceLight) all.insert(all.end(), c->sourceLight.get(), c->sourceLight.get() + chunkCells);
    }
    return all;
  }
  // Opaque cells hold -1 and are skipped, so only open cells take the level.
  void fillSky(int8_t level) {
    for (Chunk* c : world->chunks)
      for (int i = 0; i < chunkCells; ++i)
        if (c->skyLight[i] >= 0) c->skyLight.set(i, level);
  }

  // The source light the rules give: from each source, one less per step through open cells
  // of loaded chunks that have the array, never below 0.
  void expectSourceField(const std::vector<std::array<int64_t, 4>>& sources) {
    // Breadth-first reference: each source is {x, y, z, level}, and a cell that is unloaded, has
    // no source array or does not let light through neither takes nor passes light.
    std::map<std::array<int64_t, 3>, int> level;
    std::deque<std::array<int64_t, 4>> queue(sources.begin(), sources.end());
    while (!queue.empty()) {
      auto s = queue.front();
      queue.pop_front();
      const uint8_t* b = world->getBlock(s[0], s[1], s[2]);
      if (!b || !world->getSourceLight(s[0], s[1], s[2]) ||
          !(blockTypes[*b].flags & BlockFlags::LetsLightThrough))
        continue;
      int& l = level[{s[0], s[1], s[2]}];
      // The map starts each cell at 0; a cell already holding as much or more is not walked again,
      // so overlapping sources keep the highest level.
      if (l >= s[3]) continue;
      l = int(s[3]);
      // A level-1 cell would pass 0, which is already the default, so spreading stops there; e.g.
      // a 14 at x 168 reaches 1 at x 181.
      if (l > 1)
        for (const auto& d : faceDirections) queue.push_back({s[0] + d[0], s[1] + d[1], s[2] + d[2], l - 1});
    }
    int wrong = 0;
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t z = z0; z <= z1; ++z) {
          const int8_t* cell = world->getSourceLight(x, y, z);
          if (!cell) continue;
          const uint8_t b = *world->getBlock(x, y, z);
          auto it = level.find({x, y, z});
          // Expected value per cell: -1 if opaque, else the walk's level, or 0 where no light
          // arrived.
          const int expected = !(blockTypes[b].flags & BlockFlags::LetsLightThrough)
                                   ? -1
                                   : (it == level.end() ? 0 : it->second);
          // Every mismatch is counted, but only the first four are printed, to keep a failing run
          // readable.
          if (*cell != expected && ++wrong < 5)
            ADD_FAILURE() << "(" << x << ", " << y << ", " << z << ") has " << int(*cell) << ", expected "
                          << expected;
        }
    EXPECT_EQ(wrong, 0);
  }

  WorldGlobals globals;
  QueueRecorder recorder;
  // Installs recorder into WorldLinks::meshes for the fixture's lifetime; world is declared after
  // it, so the world is destroyed before the link is removed.
  LinkInstallation<WorldLinks::Meshes> recorderLink{WorldLinks::meshes, &recorder};
  std::unique_ptr<World> world;
};

TEST_F(LiveLight, TorchOnAFloorLightsTheRoomOneLessPerBlockAcrossChunkBorders) {
  // The torch goes on the floor block with face 5, which puts its 14 in the air cell above.
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
  EXPECT_EQ(source(168, 168, floorTop + 1), 14);
  EXPECT_EQ(source(169, 168, floorTop + 1), 13);
  EXPECT_EQ(source(168, 168, floorTop + 2), 13);
  EXPECT_EQ(source(168, 168, floorTop), -1);
  expectSourceField({{168, 168, floorTop + 1, 14}});
  // Every chunk the light reached is flagged for new colours and listed for an immediate rebuild.
  const std::set<uint64_t> listed(queued.begin(), queued.end());
  // These are the three chunks along y 168 (x 156, 168, 180). The torch is 12 blocks from each
  // outer chunk, so light arrives there at 14 - 12 = 2.
  for (int64_t x : {156, 168, 180}) {
    const int64_t index = world->getChunkIndex(x, 168, 335);
    EXPECT_TRUE(world->chunks[size_t(index)]->flags & ChunkFlags::Recolour);
    EXPECT_TRUE(listed.count(uint64_t(index))) << x;
  }
}

TEST_F(LiveLight, CoveringsThatGiveNoLightChangeNothing) {
  const std::vector<int8_t> before = snapshot();
  // Face 5 of the block under the floor top points into the stone of floorTop, so no cell can take
  // the light.
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop - 1, 5);  // faces into stone
  world->applyCoveringToBlock(BlockId::Rail, 170, 168, floorTop, 5);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(LiveLight, SecondSourceOfTheSameLevelKeepsTheLight) {
  // The wall gives a second torch a place from which face 0 points into the same cell (168, 168,
  // floorTop + 1).
  put(169, 168, floorTop + 1, BlockId::Stone);  // a wall block beside the lit cell
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
  world->applyCoveringToBlock(BlockId::Torch, 169, 168, floorTop + 1, 0);  // on the wall, same cell
  const std::vector<int8_t> before = snapshot();
  world->removeCovering(168, 168, floorTop, 5);
  EXPECT_EQ(snapshot(), before);
  // The remaining torch holds the cell at 14, so removing the first changes no array.
  EXPECT_EQ(world->lightSourceLevel(168, 168, floorTop + 1), 14);
}

TEST_F(LiveLight, StrongerMechanismAtTheCellIsReportedAndKeepsItsLight) {
  std::unique_ptr<Lamp> lamp(new Lamp(20));
  lamp->position[0] = 168.5f;
  lamp->position[1] = 168.5f;
  lamp->position[2] = float(floorTop + 1) + 0.5f;
  world->addMechanism(lamp.get());
  world->addMechanismLight(lamp->id);
  EXPECT_EQ(source(168, 168, floorTop + 1), 20);
  EXPECT_EQ(source(169, 168, floorTop + 1), 19);
  expectSourceField({{168, 168, floorTop + 1, 20}});
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
  const std::vector<int8_t> before = snapshot();
  // Only the removal is captured: the cell holds 20 from the lamp, more than the 14 being removed,
  // and the world reports that as an error and leaves the field as it was.
  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  world->removeCovering(168, 168, floorTop, 5);
  errorPrinter.capturing = false;
  EXPECT_NE(errorPrinter.captureBuffer.find("Shouldn't have a higher...."), std::string::npos);
  EXPECT_EQ(snapshot(), before);
  lamp.reset();
}

TEST_F(LiveLight, RemovingALightLeavesAWeakerSourceInTheSameCellShining) {
  std::unique_ptr<Lamp> lamp(new Lamp(9));
  lamp->position[0] = 168.5f;
  lamp->position[1] = 168.5f;
  lamp->position[2] = float(floorTop + 1) + 0.5f;
  world->addMechanism(lamp.get());
  world->addMechanismLight(lamp->id);
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
  expectSourceField({{168, 168, floorTop + 1, 14}});
  world->removeCovering(168, 168, floorTop, 5);
  EXPECT_EQ(source(168, 168, floorTop + 1), 9);
  expectSourceField({{168, 168, floorTop + 1, 9}});
  // Removed from the world before the lamp is destroyed, so the world does not keep a pointer to a
  // deleted object.
  world->removeMechanism(lamp->id);
  lamp.reset();
}

TEST_F(LiveLight, RemovingLevelOneOrZeroChangesNothing) {
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
  const std::vector<int8_t> before = snapshot();
  // The cell is 7 steps from the torch and holds 7; removing a level of 1 or 0 there must leave
  // every array as it was.
  for (int level : {1, 0}) world->removeLight(175, 168, floorTop + 1, level);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(LiveLight, RemovingATorchRefillsFromTheLightThatRemains) {
  // The torches are 12 + 2 = 14 steps apart, so their fields overlap; each removal must leave
  // exactly the other torch's field, then nothing.
  world->applyCoveringToBlock(BlockId::Torch, 160, 168, floorTop, 5);
  world->applyCoveringToBlock(BlockId::Torch, 172, 170, floorTop, 5);
  expectSourceField({{160, 168, floorTop + 1, 14}, {172, 170, floorTop + 1, 14}});
  world->removeCovering(160, 168, floorTop, 5);
  expectSourceField({{172, 170, floorTop + 1, 14}});
  world->removeCovering(172, 170, floorTop, 5);
  expectSourceField({});
}

TEST_F(LiveLight, NewBlockInTheLightIsOpaqueAndLightGoesAroundIt) {
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
  // Two steps from the torch (level 12): the cell turns -1 in both arrays, and the reference walk
  // routes light around it.
  world->setBlock(170, 168, floorTop + 1, BlockId::Stone);
  EXPECT_EQ(source(170, 168, floorTop + 1), -1);
  EXPECT_EQ(sky(170, 168, floorTop + 1), -1);
  expectSourceField({{168, 168, floorTop + 1, 14}});
  // Where the light was 1 or 0 the cell still becomes opaque in both arrays.
  world->setBlock(182, 168, floorTop + 1, BlockId::Stone);
  world->setBlock(190, 190, floorTop + 1, BlockId::Stone);
  for (int64_t x : {182, 190}) {
    const int64_t y = x == 182 ? 168 : 190;
    EXPECT_EQ(source(x, y, floorTop + 1), -1);
    EXPECT_EQ(sky(x, y, floorTop + 1), -1);
  }
  expectSourceField({{168, 168, floorTop + 1, 14}});
  // Opened again, the cell takes light from its neighbours.
  world->setBlock(170, 168, floorTop + 1, BlockId::Air);
  expectSourceField({{168, 168, floorTop + 1, 14}});
}

// A chunk that has never held source light (all air, or built in since) takes light in like any
// other: it is given its array when light reaches it, with its opaque cells marked.
TEST_F(LiveLight, LightEntersAChunkWithoutSourceLightAndLeavesItAgain) {
  // Chunk 11 (x 176..191) loses its array; each call that sends light there must create the array
  // again.
  Chunk* east = world->chunkOfBlock(180, 168, 335);
  east->sourceLight.reset();
  // Across the border from the middle chunk, then from a torch inside the chunk itself.
  world->applyCoveringToBlock(BlockId::Torch, 174, 168, floorTop, 5);
  ASSERT_TRUE(east->sourceLight);
  // Two steps from the torch at x 174, across the border at x 176: 14 - 2 = 12.
  EXPECT_EQ(source(176, 168, floorTop + 1), 12);
  // The stone under the room must read -1 in the new array, showing opaque cells are marked when
  // it is created.
  EXPECT_EQ(source(180, 168, floorTop), -1);
  world->applyCoveringToBlock(BlockId::Torch, 182, 168, floorTop, 5);
  EXPECT_EQ(source(182, 168, floorTop + 1), 14);
  expectSourceField({{174, 168, floorTop + 1, 14}, {182, 168, floorTop + 1, 14}});
  EXPECT_TRUE(east->flags & ChunkFlags::Recolour);
  world->removeCovering(182, 168, floorTop, 5);
  expectSourceField({{174, 168, floorTop + 1, 14}});
  world->removeCovering(174, 168, floorTop, 5);
  expectSourceField({});

  // The held torch, in a chunk without the array, and a weaker lamp that stays behind it.
  east->sourceLight.reset();
  std::unique_ptr<Lamp> lamp(new Lamp(6));
  lamp->position[0] = 185.5f;
  lamp->position[1] = 170.5f;
  lamp->position[2] = float(floorTop + 3) + 0.5f;
  world->addMechanism(lamp.get());
  world->addMechanismLight(lamp->id);
  world->addLight(185, 170, floorTop + 3, 14);
  expectSourceField({{185, 170, floorTop + 3, 14}});
  world->removeLight(185, 170, floorTop + 3, 14);
  expectSourceField({{185, 170, floorTop + 3, 6}});
  world->removeMechanism(lamp->id);
  lamp.reset();
}

// Opening a wall lets light through into a chunk that had no array behind it.
TEST_F(LiveLight, OpeningAWallLetsLightIntoAChunkWithoutSourceLight) {
  // The wall is written with put, which changes no light; with the array gone, the wall cells have
  // no source entries.
  Chunk* east = world->chunkOfBlock(180, 168, 335);
  east->sourceLight.reset();
  // Column x 176 is the first of chunk 11, so the wall covers the whole border above the floor.
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t z = floorTop + 1; z <= z1; ++z) put(176, y, z, BlockId::Stone);
  world->applyCoveringToBlock(BlockId::Torch, 174, 168, floorTop, 5);
  EXPECT_FALSE(east->sourceLight) << "no light got past the wall";
  world->setBlock(176, 168, floorTop + 1, BlockId::Air);
  ASSERT_TRUE(east->sourceLight);
  EXPECT_EQ(source(176, 168, floorTop + 1), 12);
  // The cell above the opening is still wall and must read -1 in the array created just now.
  EXPECT_EQ(source(176, 168, floorTop + 2), -1);
  expectSourceField({{174, 168, floorTop + 1, 14}});
}

// An all-air chunk above the room, as terrain leaves open sky: a build there can be lit.
TEST_F(LiveLight, BuildInOpenSkyIsLit) {
  // Chunk (10, 10, 11) covers x and y 160..175 and z 352..383, directly above the middle room
  // chunk; it starts with no blocks and no source array.
  Chunk* sky = new Chunk(10, 10, 11);
  sky->pendingWork = 0;
  sky->flags = ChunkFlags::GeneratedEmpty;
  world->addChunk(sky);
  world->setBlock(168, 168, 360, BlockId::Stone);
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, 360, 5);
  ASSERT_TRUE(sky->sourceLight);
  EXPECT_EQ(source(168, 168, 361), 14);
  EXPECT_EQ(source(168, 168, 360), -1);
  // Around the block: 361 -> side cell 13 -> down to 360 at 12 -> 359 at 11 -> back under the
  // block at 10.
  EXPECT_EQ(source(168, 168, 359), 10) << "around the block";
  // One step aside, ten down to z 351, one step back: 12 steps, so 14 - 12 = 2.
  EXPECT_EQ(source(168, 168, 351), 2) << "down into the room below";
  world->removeCovering(168, 168, 360, 5);
  // The array stays after the light is removed, but every cell must be back to 0 or -1.
  for (int i = 0; i < chunkCells; ++i) ASSERT_LE(sky->sourceLight[i], 0) << i;
  expectSourceField({});
}

TEST_F(LiveLight, ChunkAwayFromTheWorldIsNotTouchedAndComesBackAsItLeft) {
  const int64_t index = world->getChunkIndex(180, 168, 335);
  // Once released, the chunk is outside the world, so the walk cannot read or write its array; its
  // light is copied before the torch goes on and off.
  Chunk* away = world->releaseChunk(uint64_t(index));
  std::vector<int8_t> light(away->sourceLight.get(), away->sourceLight.get() + chunkCells);
  world->applyCoveringToBlock(BlockId::Torch, 174, 168, floorTop, 5);
  world->removeCovering(174, 168, floorTop, 5);
  world->addChunk(away);
  EXPECT_TRUE(std::equal(light.begin(), light.end(), away->sourceLight.get()));
  expectSourceField({});
}

TEST_F(LiveLight, OpeningABlockUnderTheSkyLetsFifteenFallToTheNextOpaqueBlock) {
  // Every open cell, including the room's air, holds 15; the floor stays -1.
  fillSky(15);
  // A dark pocket under the floor, and an air cell beside it.
  for (int64_t z = floorTop - 5; z <= floorTop - 1; ++z) put(168, 168, z, BlockId::Air);
  put(169, 168, floorTop - 3, BlockId::Air);
  world->setBlock(168, 168, floorTop, BlockId::Air);
  // Sky light of 15 falls straight down undiminished through the opened cell and the pocket, down
  // to stone at floorTop - 6.
  for (int64_t z = floorTop - 5; z <= floorTop; ++z) EXPECT_EQ(sky(168, 168, z), 15) << z;
  EXPECT_EQ(sky(168, 168, floorTop - 6), -1);
  // Sideways the ordinary rule applies: one less than 15.
  EXPECT_EQ(sky(169, 168, floorTop - 3), 14);
}

TEST_F(LiveLight, BlockPlacedInASunlitColumnShadesItFromTheSidesOnly) {
  fillSky(15);
  world->setBlock(168, 168, 345, BlockId::Stone);
  EXPECT_EQ(sky(168, 168, 345), -1);
  EXPECT_EQ(source(168, 168, 345), -1);
  // Below the new block, each cell loses the straight-down 15 and takes 14 from its lit
  // neighbours; the cells beside and above keep 15.
  for (int64_t z = floorTop + 1; z < 345; ++z) EXPECT_EQ(sky(168, 168, z), 14) << z;
  EXPECT_EQ(sky(169, 168, 340), 15);
  EXPECT_EQ(sky(168, 168, 346), 15);
}

TEST_F(LiveLight, DirtyColoringReportsOnlyTheBlockItIsGiven) {
  standardPrinter.capturing = true;
  standardPrinter.captureBuffer.clear();
  // x 191 is the last column of the loaded chunks, so the chunk beyond is not loaded; no message
  // is expected.
  world->markDirtyColoring(191, 168, 335);  // on the border: the chunk beyond is not loaded
  EXPECT_EQ(standardPrinter.captureBuffer.find("compressed thing"), std::string::npos);
  // x 200 lies in chunk 12, which is not loaded, and this call does print the message.
  world->markDirtyColoring(200, 168, 335);
  standardPrinter.capturing = false;
  EXPECT_NE(
      standardPrinter.captureBuffer.find("Mark dirty coloring should never encounter a compressed thing"),
      std::string::npos);
  EXPECT_TRUE(world->chunkOfBlock(191, 168, 335)->flags & ChunkFlags::Recolour);
}

TEST_F(LiveLight, RecomputeRebuildsEveryCellTheMarkCleared) {
  world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
  world->applyCoveringToBlock(BlockId::Torch, 176, 168, floorTop, 5);
  // The cell is one step from the torch at x 176 and holds 14 - 1 = 13; after marking it must hold
  // -2.
  world->markSourceLightForRecompute(177, 168, floorTop + 1, 14 - 1, -1);
  EXPECT_EQ(source(177, 168, floorTop + 1), -2);
  world->recomputeSourceLight(177, 168, floorTop + 1, -1);
  // No cell above the floor may be left negative; every marked cell must have been rebuilt.
  for (int64_t x = x0; x <= x1; ++x)
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t z = floorTop + 1; z <= z1; ++z) ASSERT_GE(source(x, y, z), 0);
  EXPECT_EQ(source(176, 168, floorTop + 1), 14);
}

// Sky and source light share the mark-and-rebuild walk; they differ where the rules do: sky light
// keeps a 15 falling straight down and starts from any cell, source light only from a marked one.
TEST_F(LiveLight, RecomputeRebuildsFromTheCellItStartsAtByEachKindsRules) {
  struct Case {
    const char* what;
    bool sky;
    std::array<int64_t, 3> mark;
    int level;
    std::array<int64_t, 3> start;
    bool rebuilt;
  };
  const int64_t f = floorTop;
  const Case cases[] = {
      {"a sunlit column, from its marked top", true, {168, 168, 340}, 15, {168, 168, 340}, true},
      {"a sunlit column, from an unmarked cell beside it", true, {168, 168, 340}, 15, {169, 168, 340}, true},
      {"a sunlit cell, from the opaque floor under it", true, {168, 168, f + 1}, 15, {168, 168, f}, true},
      {"torch light, from its marked cell", false, {170, 168, f + 1}, 12, {170, 168, f + 1}, true},
      {"torch light, from an unmarked neighbour", false, {170, 168, f + 1}, 12, {169, 168, f + 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the fixture so each case starts from the same room with sky 15 and one torch.
    TearDown();
    SetUp();
    fillSky(15);
    world->applyCoveringToBlock(BlockId::Torch, 168, 168, floorTop, 5);
    const std::vector<int8_t> before = snapshot();
    auto cell = [&](const std::array<int64_t, 3>& p) {
      return c.sky ? sky(p[0], p[1], p[2]) : source(p[0], p[1], p[2]);
    };
    if (c.sky)
      world->markSkyLightForRecompute(c.mark[0], c.mark[1], c.mark[2], c.level, -1);
    else
      world->markSourceLightForRecompute(c.mark[0], c.mark[1], c.mark[2], c.level, -1);
    ASSERT_EQ(cell(c.mark), -2);
    if (c.sky)
      world->recomputeSkyLight(c.start[0], c.start[1], c.start[2], -1);
    else
      world->recomputeSourceLight(c.start[0], c.start[1], c.start[2], -1);
    if (c.rebuilt)
      EXPECT_EQ(snapshot(), before);
    else
      EXPECT_EQ(cell(c.mark), -2);
  }
}

}  // namespace
