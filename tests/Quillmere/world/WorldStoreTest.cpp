/*
 * Checks the chunk coordinate helpers and a World's chunk store: keys and cell indices, a new
 * chunk's defaults, block, light and covering lookups, the marking and queuing that setBlock and
 * markDirty cause, the registries, box collision, reuse of emptied slots, and a long run with the
 * OperariusTalpinis worker loading and unloading around a moving player. The world reports to the
 * renderer and physics only through WorldLinks; RecordingMeshes and RecordingWakes answer those
 * links and write what they hear into Recorded's static vectors. The WorldStore fixture installs
 * both links, then builds a world with chunks (9..11, 10, 10) and (10, 10, 9), flags cleared, so
 * each test sees only what its own calls change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "WorldFixtures.h"
#include "mechanisms/Mechanism.h"
#include "support/GameGlobals.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"
#include "world/WorldLinks.h"

using namespace Quillmere;

TEST(ChunkCoordinates, KeysIndicesAndNegativeCoordinates) {
  // Block to chunk floors by 16, 16 and 32, and the cell index is x × 512 + y × 32 + z of the
  // local position. For (-16, -17, -33): chunk (-1, -2, -2), origin (-16, -32, -64), local (0, 15,
  // 31), index 511; (-1, -1, -1) is the last cell, 8191.
  struct Case {
    Coord3 block, chunk;
    int index;
  } cases[] = {
      {{-1, -1, -1}, {-1, -1, -1}, 8191},
      {{0, 0, 0}, {0, 0, 0}, 0},
      {{15, 0, 0}, {0, 0, 0}, 15 * 512},
      {{16, 0, 0}, {1, 0, 0}, 0},
      {{-16, -17, -33}, {-1, -2, -2}, 0 * 512 + 15 * 32 + 31},
      {{5120136, 5120136, 5120272}, {320008, 320008, 160008}, 8 * 512 + 8 * 32 + 16},
  };
  for (const Case& c : cases) {
    // The index taken straight from world coordinates must agree with chunkToBlock followed by
    // localIndex.
    EXPECT_EQ(blockToChunk(c.block), c.chunk) << c.block.x;
    EXPECT_EQ(blockIndex(c.block.x, c.block.y, c.block.z), c.index) << c.block.x;
    Coord3 o = chunkToBlock(c.chunk);
    EXPECT_EQ(localIndex(int(c.block.x - o.x), int(c.block.y - o.y), int(c.block.z - o.z)), c.index);
  }
  // Keys pack z into the low bits, y from bit 20 and x from bit 40, so neighbours in z differ by
  // 1.
  EXPECT_EQ(chunkKeyOfBlock(0, 0, 0), 0);
  EXPECT_EQ(chunkKeyOfBlock(0, 0, 32), 1);
  EXPECT_EQ(chunkKeyOfBlock(0, 16, 0), int64_t(1) << 20);
  EXPECT_EQ(chunkKeyOfBlock(16, 0, 0), int64_t(1) << 40);
  EXPECT_EQ(chunkKeyOfBlock(0, 0, 32) - chunkKeyOfBlock(0, 0, 31), 1);
  // chunkKeyParts undoes chunkKey, a negative x included.
  for (const Coord3& chunk : {chunkOfStartPoint(), Coord3{-1, 2, 3}, Coord3{0, 0, 0}})
    EXPECT_EQ(chunkKeyParts(chunkKey(chunk.x, chunk.y, chunk.z)), chunk) << chunk.x;
  // The start point is the centre block of its chunk: 320008 × 16 + 8 = 5120136 and 160008 × 32 +
  // 16 = 5120272.
  EXPECT_EQ(blockOfStartPoint(), (Coord3{5120136, 5120136, 5120272}));
  EXPECT_EQ(chunkOfStartPoint(), (Coord3{320008, 320008, 160008}));
  // A macro chunk spans 16 chunks per axis: 320008 / 16 = 20000.5 floors to 20000, and one macro
  // chunk is 256 blocks in x and 512 in z.
  EXPECT_EQ(blockToMacroChunk(blockOfStartPoint()), (Coord3{20000, 20000, 10000}));
  EXPECT_EQ(chunkToMacroChunk(chunkOfStartPoint()), (Coord3{20000, 20000, 10000}));
  EXPECT_EQ(macroChunkToBlock({-1, 0, 1}), (Coord3{-256, 0, 512}));
  // 1 + 2 × 16 + 3 × 256 = 801 for cell (1, 2, 3).
  EXPECT_EQ(coveringKey(1, 2, 3), 1u + 32u + 768u);
  // Each face's direction is the negation of its opposite's.
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(faceDirections[f][k], -faceDirections[oppositeFace(f)][k]);
}

TEST(ChunkCoordinates, NewChunkHasTheCreationDefaults) {
  Chunk c(-1, 2, 3);
  EXPECT_EQ(c.key, chunkKey(-1, 2, 3));
  // Block origin of chunk (-1, 2, 3): x = -1 × 16 = -16, z = 3 × 32 = 96.
  EXPECT_EQ(c.x, -16);
  EXPECT_EQ(c.z, 96);
  EXPECT_EQ(c.pendingWork, 5);
  EXPECT_EQ(c.flags, 1);
  EXPECT_EQ(c.columnTop[255], -1);
  EXPECT_EQ(c.columnBottom[0], -128);
  EXPECT_EQ(c.skyLight[8191], 0);
  // A new chunk has no block array; ensureBlocks makes one, and cells not set read 0.
  EXPECT_FALSE(c.blocks);
  EXPECT_EQ(c.getCoveringType(0, 0, 0, 3), 0);
  c.ensureBlocks()[5] = 4;
  EXPECT_EQ(c.blockAt(5), 4);
  EXPECT_EQ(c.blockAt(6), 0);
}

namespace {

// Static so the link objects and the tests share one record; SetUp and clearFlags empty it.
struct Recorded {
  static std::vector<uint64_t> queued;
  static std::vector<std::tuple<int64_t, int64_t, int64_t>> woken;
};
std::vector<uint64_t> Recorded::queued;
std::vector<std::tuple<int64_t, int64_t, int64_t>> Recorded::woken;

class RecordingMeshes : public WorldLinks::Meshes {
 public:
  void queueChunkRebuild(uint64_t index) override { Recorded::queued.push_back(index); }
  // Records slot indices only when a test points emptied at a vector; otherwise the call is
  // dropped.
  void chunkSlotEmptied(uint64_t index) override {
    if (emptied) emptied->push_back(index);
  }
  std::vector<uint64_t>* emptied = nullptr;
};

class RecordingWakes : public GameGlobalsSupport::NoPhysics {
 public:
  // Only the wake call is recorded; the other physics calls keep the NoPhysics behaviour.
  void wakeMechanismsNear(int64_t x, int64_t y, int64_t z) override { Recorded::woken.emplace_back(x, y, z); }
};

class WorldStore : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldFixtures::defineBlockFlags();
    Recorded::queued.clear();
    Recorded::woken.clear();
    world.reset(new World(0, 0, 0));
    // A row of three chunks along x around chunk (10, 10, 10), plus one below the middle.
    for (int64_t cx = 9; cx <= 11; ++cx) add(cx, 10, 10);
    add(10, 10, 9);
  }
  void TearDown() override { world.reset(); }
  Chunk* add(int64_t cx, int64_t cy, int64_t cz) {
    Chunk* c = new Chunk(cx, cy, cz);
    // Flags start at 0 so a test can tell which flags its call set.
    c->flags = 0;
    world->addChunk(c);
    return c;
  }
  Chunk* at(int64_t cx, int64_t cy, int64_t cz) { return world->findChunk(chunkKey(cx, cy, cz)); }
  // Resets between steps of one test so each check sees only the next call's effects.
  void clearFlags() {
    for (Chunk* c : world->chunks)
      if (c) c->flags = 0;
    Recorded::queued.clear();
    Recorded::woken.clear();
  }
  // Members are built in this order and destroyed in reverse; world is reset in TearDown while the
  // links it reports to are still installed.
  WorldGlobals globals;
  RecordingMeshes meshes;
  RecordingWakes wakes;
  LinkInstallation<WorldLinks::Meshes> meshLink{WorldLinks::meshes, &meshes};
  LinkInstallation<WorldLinks::Physics> wakeLink{WorldLinks::physics, &wakes};
  std::unique_ptr<World> world;
};

}  // namespace

// The newest world is the current one until it goes; an older world going leaves it current.
TEST(WorldLifetime, AWorldStopsBeingCurrentWhenItGoesAndOnlyThen) {
  WorldGlobals globals;
  auto older = std::make_unique<World>();
  auto newer = std::make_unique<World>();
  EXPECT_EQ(currentWorld, newer.get());
  older.reset();
  EXPECT_EQ(currentWorld, newer.get());
  newer.reset();
  EXPECT_EQ(currentWorld, nullptr);
}

TEST_F(WorldStore, QueriesOnLoadedAndMissingChunks) {
  EXPECT_EQ(currentWorld, world.get());
  EXPECT_EQ(world->chunkDimensions, (Coord3{16, 16, 32}));
  const int64_t x = 165, y = 170, z = 330;  // in chunk (10, 10, 10)
  // Chunk (10, 10, 10) spans x and y 160..175 and z 320..351. With no block array it answers with
  // the address of its single uniformType, so every cell reads the same value.
  const uint8_t* b = world->getBlock(x, y, z);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, &at(10, 10, 10)->uniformType);
  EXPECT_EQ(*b, 0);
  // y + 16 = 186 lies in chunk (10, 11, 10), which is not loaded, so block and light lookups give
  // nullptr.
  EXPECT_EQ(world->getBlock(x, y + 16, z), nullptr);
  EXPECT_EQ(world->getLight(x, y + 16, z), nullptr);
  EXPECT_EQ(world->getSourceLight(x, y, z), nullptr) << "no source-light array yet";
  EXPECT_EQ(world->getSourceLightValue(x, y, z), 0);
  EXPECT_EQ(world->getSkyLightValue(x, y + 16, z), 0);
  *world->getLight(x, y, z) = 9;
  EXPECT_EQ(world->getSkyLightValue(x, y, z), 9);
  EXPECT_EQ(world->getCoveringType(x, y, z, 2), 0);
  EXPECT_TRUE(world->hasChunk(10, 10, 10));
  EXPECT_FALSE(world->hasChunk(10, 11, 10));
  EXPECT_TRUE(world->hasChunkAt(x, y, z));

  // A chunk handed to the worker leaves the index and reads as not loaded.
  const int64_t index = world->getChunkIndex(x, y, z);
  Chunk* away = world->releaseChunk(uint64_t(index));
  EXPECT_EQ(world->getChunkIndex(x, y, z), -1);
  EXPECT_FALSE(world->hasChunk(10, 10, 10));
  EXPECT_EQ(world->getBlock(x, y, z), nullptr);
  world->setBlock(x, y, z, 1);
  EXPECT_FALSE(away->blocks) << "an edit of a chunk that is away does nothing";
  delete away;
  // y + 160 lies in chunk y 20, never loaded.
  EXPECT_EQ(world->getChunkIndex(x, y + 160, z), -1);
}

TEST_F(WorldStore, SetBlockOnUniformChunkCreatesArrayAndMarksNeighboursOnBorder) {
  Chunk* mid = at(10, 10, 10);
  mid->flags = ChunkFlags::GeneratedEmpty;
  // Setting one block on a GeneratedEmpty chunk gives it a real block array holding only that
  // block.
  world->setBlock(160, 165, 330, 1);  // local x 0: on the -X face of the chunk
  ASSERT_TRUE(mid->blocks);
  EXPECT_EQ(mid->blocks[blockIndex(160, 165, 330)], 1);
  int nonzero = 0;
  for (int i = 0; i < chunkCells; ++i) nonzero += mid->blocks[i] != 0;
  EXPECT_EQ(nonzero, 1);
  // Writing a block clears GeneratedEmpty and sets Modified.
  EXPECT_EQ(mid->flags & ChunkFlags::GeneratedEmpty, 0);
  EXPECT_TRUE(mid->flags & ChunkFlags::Modified);
  EXPECT_EQ(mid->flags & 5, 5);
  // Only the neighbour across the touched face is marked; (11,10,10) on the far side keeps flags
  // 0.
  EXPECT_EQ(at(9, 10, 10)->flags & 5, 5) << "the -X neighbour is marked";
  EXPECT_EQ(at(11, 10, 10)->flags, 0);
  // Queued: own chunk, then the -X neighbour's index, and own chunk again for inner neighbours.
  const uint64_t own = uint64_t(world->getChunkIndex(160, 165, 330));
  const uint64_t west = uint64_t(world->getChunkIndex(159, 165, 330));
  // The light that the new block shuts out queues its chunks after these.
  ASSERT_GE(Recorded::queued.size(), 7u);
  EXPECT_EQ(std::vector<uint64_t>(Recorded::queued.begin(), Recorded::queued.begin() + 7),
            (std::vector<uint64_t>{own, own, west, own, own, own, own}));
  EXPECT_EQ(Recorded::woken.size(), 1u) << "air to stone changes solidity";

  clearFlags();
  // (168, 168, 340) is local (8, 8, 20), inside the chunk, so no neighbour is marked.
  world->setBlock(168, 168, 340, 1);  // the middle of the chunk, same type again
  EXPECT_EQ(mid->flags & 5, 5);
  EXPECT_EQ(at(9, 10, 10)->flags, 0);
  EXPECT_EQ(at(10, 10, 9)->flags, 0);
  EXPECT_TRUE(Recorded::woken.empty() == false) << "air to stone at a new block";
  clearFlags();
  // The same type at the same cell again still queues seven rebuilds but wakes nothing.
  world->setBlock(168, 168, 340, 1);
  EXPECT_TRUE(Recorded::woken.empty()) << "the same type touches no physics";
  EXPECT_EQ(Recorded::queued.size(), 7u);
  clearFlags();
  // (168, 168, 341) was still air, so glass there changes solidity and wakes mechanisms once.
  world->setBlock(168, 168, 341, 7);  // air to glass: solid now
  EXPECT_EQ(Recorded::woken.size(), 1u);
}

TEST_F(WorldStore, MarkDirtyReportsMissingChunkAndMarksOnlyLoadedNeighbours) {
  // markDirty prints to stdout for a chunk that is not loaded; the capture checks that message.
  testing::internal::CaptureStdout();
  world->markDirty(160, 200, 330);  // chunk (10, 12, 10) is not loaded
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Mark dirty should never encounter a compressed thing"), std::string::npos);

  clearFlags();
  // z 320 is local 0, the bottom layer; x 168 is local 8, so neither x neighbour is marked.
  world->markDirty(168, 168, 320);  // bottom layer: the chunk below is marked too
  EXPECT_EQ(at(10, 10, 9)->flags, 5);
  EXPECT_EQ(at(10, 10, 10)->flags, 5);
  EXPECT_EQ(at(11, 10, 10)->flags, 0);
}

TEST_F(WorldStore, CoveringsAreStoredPerFace) {
  Chunk* mid = at(10, 10, 10);
  // Removing from a cell that has no covering still adds an entry, all faces zero, and counts as a
  // modification.
  world->removeCovering(165, 166, 340, 3);
  ASSERT_TRUE(mid->coverings);
  EXPECT_EQ(mid->coverings->size(), 1u) << "an all-zero entry";
  EXPECT_TRUE(mid->flags & ChunkFlags::Modified);

  // The first argument is the covering type and the last the face; faces are kept apart, so 9 on
  // face 5 and 10 on face 0 share one cell.
  world->applyCoveringToBlock(9, 165, 166, 340, 5);
  world->applyCoveringToBlock(10, 165, 166, 340, 0);
  EXPECT_EQ(world->getCoveringType(165, 166, 340, 5), 9);
  EXPECT_EQ(world->getCoveringType(165, 166, 340, 0), 10);
  EXPECT_EQ(world->getCoveringType(165, 166, 340, 2), 0);
  // The chunk's own lookup takes local coordinates: (165, 166, 340) minus the origin (160, 160,
  // 320) is (5, 6, 20).
  EXPECT_EQ(mid->getCoveringType(165 - 160, 166 - 160, 340 - 320, 5), 9);
  // Removing face 5 leaves face 0's covering in place.
  world->removeCovering(165, 166, 340, 5);
  EXPECT_EQ(world->getCoveringType(165, 166, 340, 5), 0);
  EXPECT_EQ(world->getCoveringType(165, 166, 340, 0), 10);
  // x -5 lies in chunk x -1, which is not loaded.
  EXPECT_EQ(world->getCoveringType(-5, 166, 340, 0), 0) << "not loaded";
}

TEST_F(WorldStore, RegistriesHandOutIdsAndFindEntries) {
  // Each new Mechanism takes the next id and registers itself with the current world, so a and b
  // get consecutive ids.
  const int64_t before = nextMechanismId;
  Mechanism a, b;
  EXPECT_EQ(a.id, before);
  EXPECT_EQ(b.id, before + 1);
  EXPECT_EQ(world->getMechanism(a.id), &a);
  {
    Mechanism c;
    EXPECT_EQ(world->getMechanism(c.id), &c);
  }
  EXPECT_EQ(world->getMechanism(before + 2), nullptr) << "the destructor unregisters";
  EXPECT_EQ(world->getConstruction(3), nullptr);
  // addCharacter returns the new entry's position in the list, 0 then 1; position 5 in the
  // two-entry list throws out_of_range.
  EXPECT_EQ(world->addCharacter(nullptr), 0);
  EXPECT_EQ(world->addCharacter(nullptr), 1);
  EXPECT_THROW(world->getCharacter(5), std::out_of_range);
}

TEST_F(WorldStore, BoxTestSamplesSolidBlocksAndMechanisms) {
  // Stone at block (165, 165, 340), which covers 165..166 in x and y and 340..341 in z.
  world->setBlock(165, 165, 340, 1);
  const float size[3] = {0.8f, 0.8f, 1.8f};
  struct Case {
    float centre[3];
    bool blocked;
  } cases[] = {
      {{165.5f, 165.5f, 341.0f}, true},
      {{167.5f, 167.5f, 341.0f}, false},
      {{166.3f, 166.3f, 341.0f}, true},  // one corner reaches into the stone
      {{165.5f, 165.5f, 343.5f}, false},
  };
  // A box is blocked when it overlaps a solid block; the stone is the only solid block in these
  // chunks.
  for (const Case& c : cases) EXPECT_EQ(world->isBoxBlocked(c.centre, size), c.blocked) << c.centre[0];

  // Negative positions lie in the block below them: -0.5 is in block -1, not block 0.
  add(-1, -1, -1);
  add(0, 0, 0);
  world->setBlock(-1, -1, -1, 1);
  const float nearOrigin[3] = {-0.5f, -0.5f, -0.4f};
  const float tiny[3] = {0.2f, 0.2f, 0.0f};
  EXPECT_TRUE(world->isBoxBlocked(nearOrigin, tiny));
  const float aboveOrigin[3] = {0.5f, 0.5f, 0.5f};
  EXPECT_FALSE(world->isBoxBlocked(aboveOrigin, tiny));

  // m registers itself with the current world when made, so the box test finds it without further
  // calls; Passable takes it out of the test.
  Mechanism m;
  m.position = Vertex<3, float>(170.0f, 170.0f, 340.0f);
  m.size = Vertex<3, float>(1.0f, 1.0f, 1.0f);
  const float near[3] = {170.2f, 170.2f, 340.5f};
  const float small[3] = {0.2f, 0.2f, 0.2f};
  EXPECT_TRUE(world->isBoxBlocked(near, small));
  m.flags = Mechanism::Passable;
  EXPECT_FALSE(world->isBoxBlocked(near, small));
}

TEST_F(WorldStore, HandedBackSlotsAreReusedAndTheirKeysForgotten) {
  // Pointing emptied at a vector makes chunkSlotEmptied record its indices.
  std::vector<uint64_t> emptied;
  meshes.emptied = &emptied;
  const uint64_t middle = uint64_t(world->getChunkIndex(165, 165, 330));
  const uint64_t last = world->chunks.size() - 1;
  // The middle slot must not be the last one, so its release leaves a hole inside the list.
  ASSERT_LT(middle, last);

  // A slot in the middle stays empty until the next chunk comes in and takes it.
  Chunk* away = world->releaseChunk(middle);
  ASSERT_NE(away, nullptr);
  EXPECT_EQ(world->chunkIndex.count(away->key), 0u);
  EXPECT_EQ(world->chunks[middle], nullptr);
  EXPECT_EQ(world->releaseChunk(middle), nullptr) << "an empty slot gives nothing twice";
  EXPECT_EQ(emptied, std::vector<uint64_t>{middle}) << "the renderer hears of each slot once";
  Chunk* newcomer = new Chunk(20, 20, 20);
  // The newcomer takes the only empty slot.
  EXPECT_EQ(world->addChunk(newcomer), middle);
  EXPECT_EQ(world->findChunk(newcomer->key), newcomer);
  EXPECT_EQ(world->chunks.size(), last + 1);

  // The chunk coming back later goes where there is room, under its own key again.
  EXPECT_EQ(world->addChunk(away), last + 1);
  EXPECT_EQ(world->findChunk(away->key), away);

  // A slot at the end stays in the list, empty, for the next one.
  const size_t length = world->chunks.size();
  delete world->releaseChunk(length - 1);
  EXPECT_EQ(world->chunks.size(), length);
  Chunk* next = new Chunk(21, 20, 20);
  // The empty end slot is reused rather than a new one appended.
  EXPECT_EQ(world->addChunk(next), length - 1);
}

namespace {

// Fills nothing: the travel test is about the store's bookkeeping, not the terrain.
struct EmptyGenerator : IslandGenerator {
  void generate(Chunk*) override {}
};

}  // namespace

// The player travels 120 chunks in a straight line; the worker (its passes run here, in turn with
// the game's exchange, so the run is the same every time) loads ahead and unloads behind, and the
// game takes the disc around the player in and hands back what falls outside it.
TEST_F(WorldStore, LongTravelKeepsTheListAndIndexTheSizeOfTheLoadedRegion) {
  // A fresh world replaces the fixture's four chunks so the store starts empty.
  world.reset(new World(0, 0, 0));
  OperariusTalpinis worker(7);
  worker.generator.reset(new EmptyGenerator());
  worker.setStreamingRadius(2);
  worker.pregenerationRadius = 4;
  worker.world = world.get();
  const int64_t radius = 2;
  Coord3 player{WorldFixtures::startCx, WorldFixtures::startCy, WorldFixtures::startCz};
  // The disc: chunks within radius 2 of the player in x and y, in the player's z layer or the one
  // below.
  auto inDisc = [&](int64_t cx, int64_t cy, int64_t cz) {
    const int64_t dx = cx - player.x, dy = cy - player.y, dz = cz - player.z;
    return dx * dx + dy * dy <= radius * radius && dz >= -1 && dz <= 0;
  };
  // Columns within radius 2 are 5 at dx 0, 3 each at dx ±1 and 1 each at dx ±2, 13 in all; two z
  // layers make discSize 26.
  int64_t discSize = 0;
  for (int64_t dx = -radius; dx <= radius; ++dx)
    for (int64_t dy = -radius; dy <= radius; ++dy) discSize += 2 * (dx * dx + dy * dy <= radius * radius);

  size_t largestList = 0, largestIndex = 0;
  int64_t taken = 0, handedBack = 0;
  for (int step = 0; step <= 120; ++step) {
    player.x = WorldFixtures::startCx + step;
    // The player stands, not moving, at the centre block of its chunk.
    const float position[3] = {float(16 * player.x + 8), float(16 * player.y + 8), float(32 * player.z + 16)};
    const float still[3] = {0, 0, 0};
    worker.setPlayer(position, still);
    // Up to six load passes, ending early once a pass returns false, then one unload pass.
    for (int pass = 0; pass < 6 && worker.loadPass(); ++pass) {
    }
    worker.unloadPass();

    // Hand back, then take in: the world never holds more than the disc.
    for (uint64_t i = 0; i < world->chunks.size(); ++i) {
      Chunk* c = world->chunks[i];
      if (!c || inDisc(c->x >> 4, c->y >> 4, c->z >> 5)) continue;
      world->releaseChunk(i);
      worker.giveChunk(c);
      ++handedBack;
    }
    // The worker's chunk map stays locked while ready chunks are looked up and taken; the lock
    // ends with the loop body, before the next step's passes.
    Orvel::ScopedLock mapGuard(worker.chunkMapLock);
    for (int64_t dx = -radius; dx <= radius; ++dx)
      for (int64_t dy = -radius; dy <= radius; ++dy)
        for (int64_t dz = -1; dz <= 0; ++dz) {
          const int64_t cx = player.x + dx, cy = player.y + dy, cz = player.z + dz;
          if (!inDisc(cx, cy, cz) || world->hasChunk(cx, cy, cz)) continue;
          Chunk* ready = worker.findReadyChunk(cx, cy, cz);
          // Only chunks the worker has finished, pendingWork 0, are taken; the rest wait for a
          // later step.
          if (!ready || ready->pendingWork != 0) continue;
          // The world takes the chunk first, then the worker drops its own entry for it.
          world->addChunk(ready);
          worker.takeReadyChunk(cx, cy, cz);
          ++taken;
        }
    largestList = std::max(largestList, world->chunks.size());
    largestIndex = std::max(largestIndex, world->chunkIndex.size());
    // At every step each index entry must point at a filled slot holding a chunk of that key.
    for (const auto& entry : world->chunkIndex) {
      ASSERT_LT(entry.second, world->chunks.size());
      ASSERT_NE(world->chunks[entry.second], nullptr);
      ASSERT_EQ(world->chunks[entry.second]->key, entry.first);
    }
  }
  // With discSize 26: more than 260 taken and 234 handed back, at most 26 in the list or index at
  // once, and more than 13 in the index at some point.
  EXPECT_GT(taken, 10 * discSize) << "the travel moved many chunks through the world";
  EXPECT_GT(handedBack, 9 * discSize);
  EXPECT_LE(largestList, size_t(discSize));
  EXPECT_LE(largestIndex, size_t(discSize));
  EXPECT_GT(largestIndex, size_t(discSize / 2)) << "the disc did fill";
  // The worker's own chunks go with it; the world frees what it still holds.
}
