#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ByteStream.h"
#include "WorldFixtures.h"
#include "core/Printer_t.h"
#include "support/GameGlobals.h"
#include "world/CompressedChunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

using WorldFixtures::startCx;
using WorldFixtures::startCy;
using WorldFixtures::startCz;

// Fills nothing, and notes the order in which chunks were asked for.
struct RecordingGenerator : IslandGenerator {
  std::vector<Coord3> asked;
  void generate(Chunk* c) override { asked.push_back({c->x >> 4, c->y >> 4, c->z >> 5}); }
};

class Worker : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldFixtures::defineBlockFlags();
    worker.reset(new OperariusTalpinis(5));
    generator = new RecordingGenerator();
    worker->generator.reset(generator);
    placePlayerAt(startCx, startCy, startCz);
  }

  // The player stands on the centre of the column of chunk (cx, cy), at the bottom of chunk cz.
  void placePlayerAt(int64_t cx, int64_t cy, int64_t cz) {
    const float position[3] = {float(16 * cx + 8), float(16 * cy + 8), float(32 * cz)};
    const float still[3] = {0, 0, 0};
    worker->setPlayer(position, still);
  }
  int64_t keyAt(int64_t dx, int64_t dy, int64_t dz) {
    return chunkKey(startCx + dx, startCy + dy, startCz + dz);
  }
  void compressInto(int64_t dx, int64_t dy, int64_t dz) {
    std::unique_ptr<Chunk> c(new Chunk(startCx + dx, startCy + dy, startCz + dz));
    worker->holdRecord(compressChunk(c.get(), true));
  }
  void holdUncompressed(int64_t dx, int64_t dy, int64_t dz) {
    Chunk* c = new Chunk(startCx + dx, startCy + dy, startCz + dz);
    worker->giveChunk(c);
    worker->markLoaded(c->key);
  }

  WorldGlobals globals;
  std::unique_ptr<OperariusTalpinis> worker;
  RecordingGenerator* generator = nullptr;
};

TEST_F(Worker, FirstPassOfANewWorldGeneratesThe42NearestNearestColumnFirst) {
  ASSERT_TRUE(worker->loadPass());
  EXPECT_EQ(worker->loadRadius.load(), 16);
  // The player's own column, then the four columns one chunk away in the order they were found
  // (-x, -y, +y, +x), each from its lowest layer up; 16 + 16 + 10.
  std::vector<Coord3> expected;
  const int64_t columns[3][2] = {{0, 0}, {-1, 0}, {0, -1}};
  for (const auto& col : columns)
    for (int64_t dz = -8; dz <= 7 && expected.size() < 42; ++dz)
      expected.push_back({startCx + col[0], startCy + col[1], startCz + dz});
  ASSERT_EQ(generator->asked.size(), 42u);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(generator->asked[i], expected[i]) << i;
  EXPECT_EQ(worker->heldChunks().size(), 42u);
  EXPECT_EQ(worker->loadedKeys().size(), 42u);
  EXPECT_TRUE(worker->storedRecords().empty());
  for (Chunk* c : {worker->heldChunks().at(keyAt(0, 0, 0)), worker->heldChunks().at(keyAt(0, -1, 1))})
    EXPECT_EQ(c->pendingWork, PendingWork::Lighting | PendingWork::Trees)
        << "no neighbourhood is complete yet";
}

TEST_F(Worker, PredictedPositionLeadsTheLoadBoxByTwiceTheVelocity) {
  const float position[3] = {float(16 * startCx + 8), float(16 * startCy + 8), float(32 * startCz)};
  const float velocity[3] = {40, 0, 0};  // 80 blocks ahead: five chunks
  worker->setPlayer(position, velocity);
  const Coord3 p = worker->predictedChunk();
  EXPECT_EQ(p.x, startCx + 5);
  EXPECT_EQ(p.y, startCy);
  worker->loadPass();
  EXPECT_EQ(generator->asked.front(), (Coord3{startCx + 5, startCy, startCz - 8}));
}

// Records come back within the radius (strictly) and on every layer the unload pass keeps (up to
// half the radius above or below, that layer included): the chunks of the layer inside it can
// only be finished with their neighbours there.
TEST_F(Worker, RestoreTakesTheLayersTheUnloadKeepsWhileGenerationTakesTheWholeBox) {
  struct Case {
    int64_t dx, dy, dz;
    bool restored;
  } cases[] = {{15, 0, 0, true},  {16, 0, 0, false},  {0, 0, 7, true},  {0, 0, -7, true},
               {0, 0, -8, true},  {0, 0, -9, false}, {12, 11, 0, false}, {11, 11, 0, true}};
  for (const Case& c : cases) compressInto(c.dx, c.dy, c.dz);
  worker->loadPass();
  for (const Case& c : cases) {
    const int64_t key = keyAt(c.dx, c.dy, c.dz);
    EXPECT_EQ(worker->heldChunks().count(key), c.restored ? 1u : 0u) << c.dx << "," << c.dy << "," << c.dz;
    EXPECT_EQ(worker->storedRecords().count(key), c.restored ? 0u : 1u);
    EXPECT_EQ(worker->loadedKeys().count(key), c.restored ? 1u : 0u);
    if (c.restored) {
      EXPECT_TRUE(worker->heldChunks().at(key)->flags & ChunkFlags::Rebuild);
      EXPECT_TRUE(worker->heldChunks().at(key)->flags & ChunkFlags::Recolour);
    }
  }
  // A missing chunk at the lowest layer is generated beside the restored one.
  EXPECT_EQ(worker->heldChunks().count(keyAt(-1, 0, -8)), 1u);
  EXPECT_EQ(worker->retiredRecordCount(), 5u);
  worker->freeRetired();
  EXPECT_TRUE(worker->retiredRecordCount() == 0);
}

TEST_F(Worker, RestoringAChunkThatIsNotThereReportsAndCreatesNothing) {
  standardPrinter.capturing = true;
  standardPrinter.captureBuffer.clear();
  EXPECT_FALSE(worker->restoreChunk(startCx, startCy, startCz));
  standardPrinter.capturing = false;
  EXPECT_NE(
      standardPrinter.captureBuffer.find("Mismatch between compressedChunkSet and compressedChunkBuffer"),
      std::string::npos);
  EXPECT_TRUE(worker->heldChunks().empty());
}

TEST_F(Worker, UnloadStartsBeyondTheRadiusPlusOne) {
  worker->loadRadius = 16;
  struct Case {
    int64_t dx, dy, dz;
    bool leaves;
  } cases[] = {{17, 0, 0, false},  {18, 0, 0, true},  {0, -17, 0, false},
               {12, 12, 0, false}, {13, 12, 0, true}, {0, 0, 8, false},
               {0, 0, -8, false},  {0, 0, 9, true},   {0, 0, -9, true}};
  for (const Case& c : cases) holdUncompressed(c.dx, c.dy, c.dz);
  // An older record under a leaving key is the one that stays.
  compressInto(18, 0, 0);
  const CompressedChunk* older = worker->storedRecords().at(keyAt(18, 0, 0)).get();
  worker->unloadPass();
  for (const Case& c : cases) {
    const int64_t key = keyAt(c.dx, c.dy, c.dz);
    EXPECT_EQ(worker->heldChunks().count(key), c.leaves ? 0u : 1u) << c.dx << "," << c.dy << "," << c.dz;
    EXPECT_EQ(worker->loadedKeys().count(key), c.leaves ? 0u : 1u);
    EXPECT_EQ(worker->storedRecords().count(key), c.leaves ? 1u : 0u);
  }
  EXPECT_EQ(worker->storedRecords().at(keyAt(18, 0, 0)).get(), older);
  EXPECT_EQ(worker->retiredChunkList().size(), 4u);
  EXPECT_TRUE(worker->retiredChunkList().front()->flags & ChunkFlags::Rebuild);
}

// A player far from the chunks the worker holds (as a floating origin moved by 2^36 blocks, or
// at the ends of the float range) leaves every one of them behind, chunks and records alike: the
// distances must not wrap into small ones.
TEST_F(Worker, EveryChunkLeavesAPlayerAnyDistanceAway) {
  const float twoTo36 = 68719476736.0f;
  struct Case {
    const char* name;
    float x, y;
  } cases[] = {{"2^36 along x", twoTo36, 0},
               {"2^36 back along y", 0, -twoTo36},
               {"2^36 on both", twoTo36, twoTo36},
               {"float end along x", 1e30f, 0},
               {"float end back along x", -1e30f, 0}};
  for (const Case& c : cases) {
    SetUp();
    worker->recordsKeptInMemory = 0;
    holdUncompressed(0, 0, 0);
    holdUncompressed(3, -2, 1);
    compressInto(5, 5, 0);
    const float position[3] = {float(16 * startCx) + c.x, float(16 * startCy) + c.y, float(32 * startCz)};
    const float still[3] = {0, 0, 0};
    worker->setPlayer(position, still);
    worker->unloadPass();
    EXPECT_TRUE(worker->heldChunks().empty()) << c.name;
    EXPECT_TRUE(worker->loadedKeys().empty()) << c.name;
    EXPECT_EQ(worker->spilled().size(), 3u) << c.name << ": every record is far enough to leave memory";
    worker.reset();
  }
}

// The worker grows a tree from a chunk it holds up into the chunk above, which the game already
// has in play; the player stands there on the trunk's way, as the game thread published him. His
// cells stay air, where without him the trunk goes on.
TEST(WorkerTrees, ATreeGrowingIntoAChunkInPlayLeavesOutThePlayersCells) {
  WorldFixtures::defineBlockFlags();
  const int64_t cx = startCx, cy = startCy, cz = startCz;
  for (bool standing : {false, true}) {
    SCOPED_TRACE(standing ? "player standing there" : "no one there");
    World world(0, 0, 0);
    OperariusTalpinis worker(5);
    worker.world = &world;
    // A trunk place of the worker's noise away from the chunk's borders: the first of its row,
    // which the pass never skips.
    const PerlinNoise& noise = worker.noise[0];
    int64_t tx = 0, ty = 0;
    bool found = false;
    for (int64_t x = 16 * cx + 2; x < 16 * cx + 14 && !found; ++x)
      for (int64_t y = 16 * cy; y < 16 * cy + 16; ++y) {
        const uint64_t a = uint64_t(int64_t(double(x) * 1.1)) & noise.maskX;
        const uint64_t b = uint64_t(int64_t(double(y) * 1.1)) & noise.maskY;
        if (!(noise.table()[a + b * noise.sizeX] > 0.995f)) continue;
        found = y >= 16 * cy + 2 && y < 16 * cy + 14;
        tx = x;
        ty = y;
        break;
      }
    ASSERT_TRUE(found);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          auto* c = new Chunk(cx + dx, cy + dy, cz + dz);
          if (dx == 0 && dy == 0 && dz == 1) {
            c->pendingWork = 0;
            c->skyLight.fill(15);
            world.addChunk(c);
          } else {
            worker.holdChunk(c);
          }
        }
    Chunk* centre = worker.heldChunks().at(chunkKey(cx, cy, cz));
    centre->ensureBlocks()[blockIndex(tx, ty, 32 * cz + 29)] = BlockId::Grass;
    if (standing)
      worker.occupiedBoxes.publish({{{double(tx) + 0.2, double(ty) + 0.2, double(32 * cz + 32) + 0.1},
                                     {double(tx) + 0.8, double(ty) + 0.8, double(32 * cz + 33) + 0.9}}});
    worker.growTrees(centre);
    const Chunk* above = world.findChunk(chunkKey(cx, cy, cz + 1));
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(centre->blockAt(blockIndex(tx, ty, 32 * cz + 30)), BlockId::Wood);
    for (int64_t z = 32 * cz + 32; z <= 32 * cz + 33; ++z)
      EXPECT_EQ(above->blockAt(blockIndex(tx, ty, z)), standing ? BlockId::Air : BlockId::Wood) << z;
  }
}

TEST_F(Worker, RetiredChunksAndRecordsWaitWhileASaveRuns) {
  holdUncompressed(30, 0, 0);
  worker->unloadPass();
  ASSERT_EQ(worker->retiredChunkList().size(), 1u);
  worker->savingInProgress = true;
  worker->freeRetired();
  EXPECT_EQ(worker->retiredChunkList().size(), 1u);
  worker->savingInProgress = false;
  worker->freeRetired();
  EXPECT_TRUE(worker->retiredChunkList().empty());
}

TEST_F(Worker, ExchangeKeepsTheKeyUntilTheChunkIsCompressed) {
  holdUncompressed(0, 0, 0);
  Chunk* c = nullptr;
  {
    // As the game does: it looks and takes under chunkMapLock.
    Orvel::ScopedLock held(worker->chunkMapLock);
    c = worker->findReadyChunk(startCx, startCy, startCz);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->pendingWork, 0) << "found even with work pending; the game tests pendingWork itself";
    EXPECT_EQ(worker->findReadyChunk(startCx + 1, startCy, startCz), nullptr);
    worker->takeReadyChunk(startCx, startCy, startCz);
    EXPECT_EQ(worker->findReadyChunk(startCx, startCy, startCz), nullptr);
  }
  EXPECT_TRUE(worker->isChunkLoaded(startCx, startCy, startCz));
  EXPECT_TRUE(worker->isChunkCompressed(startCx, startCy, startCz));
  placePlayerAt(startCx + 40, startCy, startCz);
  worker->giveChunk(c);
  EXPECT_TRUE(worker->isChunkLoaded(startCx, startCy, startCz));
  worker->unloadPass();
  EXPECT_FALSE(worker->isChunkLoaded(startCx, startCy, startCz));
  EXPECT_EQ(worker->storedRecords().count(keyAt(0, 0, 0)), 1u);
}

TEST_F(Worker, NeighbourhoodIsFinishedOnlyOnceAllTwentySevenExist) {
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        if (dx == 1 && dy == 1 && dz == 1) continue;
        worker->generateChunk(startCx + dx, startCy + dy, startCz + dz);
        worker->finishNeighbourhood(startCx + dx, startCy + dy, startCz + dz);
      }
  Chunk* centre = worker->heldChunks().at(keyAt(0, 0, 0));
  EXPECT_EQ(centre->pendingWork, PendingWork::Lighting | PendingWork::Trees);
  worker->generateChunk(startCx + 1, startCy + 1, startCz + 1);
  worker->finishNeighbourhood(startCx + 1, startCy + 1, startCz + 1);
  EXPECT_EQ(centre->pendingWork, 0);
  for (auto& e : worker->heldChunks())
    if (e.second != centre) {
      EXPECT_NE(e.second->pendingWork, 0) << "their own neighbourhoods are not complete";
    }
}

TEST_F(Worker, RadiusSetWhilePlayingReachesTheNextPassWithinItsBound) {
  // The columns of the box of radius 4 exist already, so a pass at that radius only
  // pre-generates beyond it on all three axes (more than two layers away).
  for (int64_t dx = -3; dx <= 4; ++dx)
    for (int64_t dy = -3; dy <= 4; ++dy)
      for (int64_t dz = -8; dz <= 7; ++dz) worker->markLoaded(keyAt(dx, dy, dz));
  auto beyondTheBoxNearThePlayersLayer = [&] {
    for (const Coord3& c : generator->asked) {
      const int64_t dx = c.x - startCx, dy = c.y - startCy, dz = c.z - startCz;
      if ((dx < -3 || dx > 4 || dy < -3 || dy > 4) && dz >= -2 && dz <= 1) return true;
    }
    return false;
  };
  worker->setStreamingRadius(2);
  worker->loadPass();
  EXPECT_EQ(worker->loadRadius.load(), 4);
  EXPECT_FALSE(beyondTheBoxNearThePlayersLayer());

  // Raised: the next pass fills the wider edge.
  worker->setStreamingRadius(14);
  worker->loadPass();
  EXPECT_EQ(worker->loadRadius.load(), 16);
  EXPECT_TRUE(beyondTheBoxNearThePlayersLayer());

  // Lowered: the next unload pass compresses what lies beyond the smaller radius.
  holdUncompressed(10, 0, 0);
  worker->unloadPass();
  EXPECT_EQ(worker->heldChunks().count(keyAt(10, 0, 0)), 1u);
  worker->setStreamingRadius(2);
  worker->loadPass();
  worker->unloadPass();
  EXPECT_EQ(worker->heldChunks().count(keyAt(10, 0, 0)), 0u);
  EXPECT_EQ(worker->storedRecords().count(keyAt(10, 0, 0)), 1u);

  // A draw distance of thousands, or below zero, stays within what a pass can scan.
  worker->setStreamingRadius(5000);
  EXPECT_EQ(worker->boundedLoadRadius(), worker->pregenerationRadius);
  worker->setStreamingRadius(-20);
  EXPECT_EQ(worker->boundedLoadRadius(), 2);
}

// The positions of the box around chunk p at load radius r that the unload pass keeps: the box
// the load pass generates, without the corners it would compress at once.
std::set<int64_t> keptBox(const Coord3& p, int64_t r) {
  std::set<int64_t> keys;
  for (int64_t dx = 1 - r; dx <= r; ++dx)
    for (int64_t dy = 1 - r; dy <= r; ++dy)
      for (int64_t dz = -(r / 2); dz <= r / 2 - 1; ++dz)
        if (dx * dx + dy * dy <= (r + 1) * (r + 1)) keys.insert(chunkKey(p.x + dx, p.y + dy, p.z + dz));
  return keys;
}

std::set<int64_t> keysOf(const std::vector<Coord3>& chunks) {
  std::set<int64_t> keys;
  for (const Coord3& c : chunks) keys.insert(chunkKey(c.x, c.y, c.z));
  return keys;
}

// Runs passes as the loop does until a load pass finds nothing to do.
void passUntilIdle(OperariusTalpinis& w) {
  for (int pass = 0; pass < 1000 && w.loadPass(); ++pass) w.unloadPass();
  w.unloadPass();
}

// Holds the worker's locks (and the World's, when given) on a thread of its own until released.
struct LockHolder {
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, release = false;
  std::thread thread;
  LockHolder(std::vector<Orvel::RecursiveMutex*> locks) {
    // A list of locks, which the lock check cannot name.
    thread = std::thread([this, locks]() NO_THREAD_SAFETY_ANALYSIS {
      for (auto* l : locks) l->lock();
      std::unique_lock<std::mutex> g(m);
      holding = true;
      cv.notify_all();
      cv.wait(g, [&] { return release; });
      for (auto it = locks.rbegin(); it != locks.rend(); ++it) (*it)->unlock();
    });
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return holding; });
  }
  ~LockHolder() { letGo(); }
  void letGo() {
    {
      std::lock_guard<std::mutex> g(m);
      release = true;
    }
    cv.notify_all();
    if (thread.joinable()) thread.join();
  }
};

// False when the call running behind `result` has not returned after a minute: it waits for a
// lock (and finishes once the holder lets go). A guard against waiting, not a speed test.
template <typename F>
bool returnsWhileLocked(std::future<F>& result) {
  return result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

TEST_F(Worker, BoxIsGeneratedOnceWithoutCornersAndIdlePassesTouchNothing) {
  worker->setStreamingRadius(2);
  passUntilIdle(*worker);
  const std::set<int64_t> box = keptBox({startCx, startCy, startCz}, 4);
  EXPECT_EQ(generator->asked.size(), box.size()) << "each position once";
  EXPECT_EQ(keysOf(generator->asked), box);
  EXPECT_TRUE(worker->storedRecords().empty()) << "nothing was generated only to be compressed";
  EXPECT_TRUE(worker->retiredChunkList().empty());

  // With the box full and the player still, passes neither generate nor compress anything, nor
  // even look anything up: they go through while another thread holds the worker's locks.
  std::map<int64_t, Chunk*> before(worker->heldChunks().begin(), worker->heldChunks().end());
  {
    LockHolder holder({&worker->chunkMapLock, &worker->storeLock});
    auto passes = std::async(std::launch::async, [&] {
      bool found = false;
      for (int i = 0; i < 3; ++i) {
        found |= worker->loadPass();
        worker->unloadPass();
      }
      return found;
    });
    const bool returned = returnsWhileLocked(passes);
    holder.letGo();
    EXPECT_TRUE(returned) << "an idle pass waited for the worker's locks";
    if (returned) {
      EXPECT_FALSE(passes.get()) << "an idle pass reports that it found nothing to do";
    }
  }
  EXPECT_EQ(generator->asked.size(), box.size());
  const std::map<int64_t, Chunk*> after(worker->heldChunks().begin(), worker->heldChunks().end());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(worker->storedRecords().empty());
}

TEST_F(Worker, StepOfOneChunkCreatesWhatEnteredTheBoxAndCompressesWhatLeftIt) {
  worker->setStreamingRadius(2);
  passUntilIdle(*worker);
  // The last step stays where it is: nothing more happens.
  const Coord3 steps[] = {{startCx + 1, startCy, startCz}, {startCx + 1, startCy - 1, startCz + 1},
                          {startCx + 1, startCy - 1, startCz + 1}};
  for (const Coord3& to : steps) {
    SCOPED_TRACE(std::to_string(to.x - startCx) + "," + std::to_string(to.y - startCy) + "," +
                 std::to_string(to.z - startCz));
    std::map<int64_t, Coord3> held;
    for (const auto& e : worker->heldChunks())
      held[e.first] = {e.second->x >> 4, e.second->y >> 4, e.second->z >> 5};
    const size_t compressedBefore = worker->storedRecords().size();
    generator->asked.clear();
    placePlayerAt(to.x, to.y, to.z);
    passUntilIdle(*worker);

    const std::set<int64_t> box = keptBox(to, 4);
    std::set<int64_t> entered, left;
    for (int64_t k : box)
      if (!held.count(k)) entered.insert(k);
    for (const auto& h : held) {
      const int64_t dx = h.second.x - to.x, dy = h.second.y - to.y, dz = h.second.z - to.z;
      if (dx * dx + dy * dy > 25 || std::llabs(dz) > 2) left.insert(h.first);
    }
    EXPECT_EQ(generator->asked.size(), entered.size());
    EXPECT_EQ(keysOf(generator->asked), entered);
    EXPECT_EQ(worker->storedRecords().size(), compressedBefore + left.size());
    for (int64_t k : left) EXPECT_EQ(worker->storedRecords().count(k), 1u);
    for (int64_t k : box) EXPECT_EQ(worker->heldChunks().count(k), 1u);
  }
}

TEST_F(Worker, UnloadPassNeedsNotTheWorldLockAndTakesChunksHandedBackWhileThePlayerStandsStill) {
  World world;
  worker->world = &world;
  holdUncompressed(0, 0, 0);
  worker->unloadPass();
  ASSERT_EQ(worker->heldChunks().count(keyAt(0, 0, 0)), 1u);

  // The game hands a far chunk back; the player's chunk has not changed.
  holdUncompressed(30, 0, 0);
  {
    LockHolder holder({&world.lock});
    auto pass = std::async(std::launch::async, [&] { worker->unloadPass(); });
    const bool returned = returnsWhileLocked(pass);
    holder.letGo();
    EXPECT_TRUE(returned) << "the unload pass waited for the World lock";
  }
  EXPECT_EQ(worker->storedRecords().count(keyAt(30, 0, 0)), 1u);
  EXPECT_EQ(worker->loadedKeys().count(keyAt(30, 0, 0)), 0u);
  EXPECT_EQ(worker->heldChunks().count(keyAt(0, 0, 0)), 1u);
  worker->world = nullptr;
}

// Asks the worker to stop as it generates its third chunk.
struct StoppingGenerator : RecordingGenerator {
  OperariusTalpinis* worker = nullptr;
  void generate(Chunk* c) override {
    RecordingGenerator::generate(c);
    if (asked.size() == 3) worker->stopRequested = true;
  }
};

TEST_F(Worker, StopRequestEndsAPassAtTheChunkInHandAndKeepsEveryChunk) {
  auto* stopping = new StoppingGenerator();
  stopping->worker = worker.get();
  worker->generator.reset(stopping);
  worker->setStreamingRadius(5000);
  worker->loadPass();
  EXPECT_EQ(stopping->asked.size(), 3u);
  EXPECT_EQ(worker->heldChunks().size(), 3u);

  // An unload pass that is asked to stop compresses no more; what it has not compressed stays
  // uncompressed where it was.
  worker->stopRequested = false;
  for (int64_t dx = 50; dx < 60; ++dx) holdUncompressed(dx, 0, 0);
  worker->stopRequested = true;
  worker->unloadPass();
  EXPECT_TRUE(worker->storedRecords().empty());
  for (int64_t dx = 50; dx < 60; ++dx) {
    EXPECT_EQ(worker->heldChunks().count(keyAt(dx, 0, 0)), 1u) << dx;
    EXPECT_EQ(worker->loadedKeys().count(keyAt(dx, 0, 0)), 1u) << dx;
  }
  worker->stopRequested = false;
  worker->unloadPass();
  EXPECT_EQ(worker->storedRecords().size(), 10u);
}

// --- The loop on its own thread, with the game's side of the exchange played by the test ---------

struct Game {
  World world;
  OperariusTalpinis& worker;
  int32_t radius;
  Coord3 player;
  // Chunks taken in or handed back so far.
  int64_t moved = 0;

  Game(OperariusTalpinis& w, int32_t r) : worker(w), radius(r) { worker.world = &world; }
  // Taken: the disc, layers -(r / 2) .. r / 2 - 1. Kept: the disc, |dz| up to r / 2.
  bool toTake(int64_t cx, int64_t cy, int64_t cz) const {
    const int64_t dx = cx - player.x, dy = cy - player.y, dz = cz - player.z;
    return dx * dx + dy * dy <= int64_t(radius) * radius && dz >= -(radius / 2) && dz <= radius / 2 - 1;
  }
  bool toKeep(int64_t cx, int64_t cy, int64_t cz) const {
    const int64_t dx = cx - player.x, dy = cy - player.y, dz = cz - player.z;
    return dx * dx + dy * dy <= int64_t(radius) * radius && std::llabs(dz) <= radius / 2;
  }
  void take() {
    std::lock_guard<Orvel::RecursiveMutex> a(world.lock);
    Orvel::ScopedLock b(worker.chunkMapLock);
    Orvel::ScopedLock c(worker.storeLock);
    for (int64_t dx = -radius; dx <= radius; ++dx)
      for (int64_t dy = -radius; dy <= radius; ++dy)
        for (int64_t dz = -(radius / 2); dz <= radius / 2; ++dz) {
          const int64_t cx = player.x + dx, cy = player.y + dy, cz = player.z + dz;
          if (!toTake(cx, cy, cz) || world.hasChunk(cx, cy, cz)) continue;
          Chunk* ready = worker.findReadyChunk(cx, cy, cz);
          if (!ready || ready->pendingWork != 0) continue;
          ready->flags |= ChunkFlags::Rebuild;
          world.addChunk(ready);
          worker.takeReadyChunk(cx, cy, cz);
          ++moved;
        }
  }
  void handBack() {
    std::unique_lock<Orvel::RecursiveMutex> a(world.lock, std::try_to_lock);
    if (!a) return;
    std::unique_lock<Orvel::RecursiveMutex> b(worker.chunkMapLock, std::try_to_lock);
    if (!b) return;
    Orvel::ScopedLock c(worker.storeLock);
    for (uint64_t i = 0; i < world.chunks.size(); ++i) {
      Chunk* ch = world.chunks[i];
      if (!ch || toKeep(ch->x >> 4, ch->y >> 4, ch->z >> 5)) continue;
      bool busy = false;
      for (int k = 0; k < 27; ++k) busy |= worker.lightingChunks()[k] == ch;
      if (busy) continue;
      worker.giveChunk(ch);
      world.releaseChunk(i);
      ++moved;
    }
  }
  bool hasAllInRange() {
    std::lock_guard<Orvel::RecursiveMutex> a(world.lock);
    for (int64_t dx = -radius; dx <= radius; ++dx)
      for (int64_t dy = -radius; dy <= radius; ++dy)
        for (int64_t dz = -(radius / 2); dz <= radius / 2; ++dz)
          if (toTake(player.x + dx, player.y + dy, player.z + dz) &&
              !world.hasChunk(player.x + dx, player.y + dy, player.z + dz))
            return false;
    return true;
  }
};

// Runs the game's steps until the condition holds; a guard against a hang, not a speed target.
template <typename F>
bool playUntil(Game& game, F done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  for (int frame = 0; std::chrono::steady_clock::now() < limit; ++frame) {
    if (frame % 3 == 0) game.take();
    if (frame % 3 == 1) game.handBack();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void expectEveryChunkInOnePlace(Game& game, OperariusTalpinis& w) {
  std::set<int64_t> inWorld;
  for (Chunk* c : game.world.chunks)
    if (c) {
      EXPECT_TRUE(inWorld.insert(c->key).second);
    }
  for (auto& e : w.heldChunks()) {
    EXPECT_EQ(e.first, e.second->key);
    EXPECT_EQ(inWorld.count(e.first), 0u) << "in the world store and the worker's map";
    EXPECT_EQ(w.storedRecords().count(e.first), 0u) << "uncompressed and compressed";
    EXPECT_EQ(w.loadedKeys().count(e.first), 1u);
  }
  for (int64_t k : inWorld) {
    EXPECT_EQ(w.loadedKeys().count(k), 1u);
    EXPECT_EQ(w.storedRecords().count(k), 0u);
  }
  for (int64_t k : w.loadedKeys()) EXPECT_TRUE(inWorld.count(k) || w.heldChunks().count(k)) << k;
}

TEST(WorkerThread, LoadsLightsAndUnloadsAroundThePlayerAndStopsWhenAsked) {
  WorldFixtures::defineBlockFlags();
  OperariusTalpinis worker(3);
  worker.streamingRadius = 2;
  Game game(worker, 2);
  game.player = {startCx, startCy, startCz + 2};
  const float position[3] = {float(16 * game.player.x + 8), float(16 * game.player.y + 8),
                             float(32 * game.player.z + 16)};
  const float still[3] = {0, 0, 0};
  worker.setPlayer(position, still);
  worker.startThread();

  ASSERT_TRUE(playUntil(game, [&] { return game.hasAllInRange(); }));
  {
    std::lock_guard<Orvel::RecursiveMutex> a(game.world.lock);
    int sunlit = 0;
    for (Chunk* c : game.world.chunks) {
      ASSERT_EQ(c->pendingWork, 0);
      for (int i = 0; i < chunkCells; ++i) sunlit += c->skyLight[i] == 15;
    }
    EXPECT_GT(sunlit, 0) << "the chunks the game took were lit";
  }
  const std::set<int64_t> firstArea = [&] {
    std::lock_guard<Orvel::RecursiveMutex> a(game.world.lock);
    std::set<int64_t> keys;
    for (Chunk* c : game.world.chunks) keys.insert(c->key);
    return keys;
  }();

  // Far away: the first area is handed back and compressed, the new one comes in.
  game.player = {startCx + 30, startCy, startCz + 2};
  const float there[3] = {float(16 * game.player.x + 8), position[1], position[2]};
  worker.setPlayer(there, still);
  ASSERT_TRUE(playUntil(game, [&] {
    if (!game.hasAllInRange()) return false;
    Orvel::ScopedLock s(worker.storeLock);
    for (int64_t k : firstArea)
      if (!worker.storedRecords().count(k)) return false;
    return true;
  }));

  worker.stopThread();
  EXPECT_FALSE(worker.thread.joinable());
  expectEveryChunkInOnePlace(game, worker);
  for (int64_t k : firstArea) EXPECT_EQ(worker.loadedKeys().count(k), 0u);
  worker.world = nullptr;
  // The world store's chunks are the World's to free; the worker frees its own.
}

TEST(WorkerThread, IdleWorkerKeepsAlternatingAndStopsPromptly) {
  WorldFixtures::defineBlockFlags();
  WorldGlobals globals;
  OperariusTalpinis worker(3);
  worker.generator.reset(new RecordingGenerator());
  worker.streamingRadius = 0;
  worker.pregenerationRadius = 1;
  worker.startThread();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (worker.turns.load() < 8 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  worker.stopThread();
  EXPECT_GE(worker.turns.load(), 8u);
  EXPECT_FALSE(worker.heldChunks().empty() && worker.storedRecords().empty());
}

TEST(WorkerThreads, DefaultCountFollowsTheCoresAtHand) {
  const struct {
    int cores, threads;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {65, 64}, {512, 64}};
  for (const auto& c : cases) EXPECT_EQ(OperariusTalpinis::threadsForCores(c.cores), c.threads) << c.cores;
}

// The cores a process started under taskset may use are its affinity, which its threads inherit,
// not the cores of the machine.
TEST(WorkerThreads, DefaultCountFollowsTheAffinityOfTheStartingThread) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  std::vector<int> cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i)
    if (CPU_ISSET(i, &allowed)) cpus.push_back(i);
  OperariusTalpinis worker(1);
  const struct {
    size_t cores;
    int threads;
  } cases[] = {{1, 2}, {2, 2}, {3, 2}, {4, 3}};
  for (const auto& c : cases) {
    if (c.cores > cpus.size()) continue;
    int used = -1, cores = -1;
    std::thread restricted([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (size_t i = 0; i < c.cores; ++i) CPU_SET(cpus[i], &some);
      if (sched_setaffinity(0, sizeof(some), &some) != 0) return;
      cores = OperariusTalpinis::usableCores();
      used = worker.threadsToUse();
    });
    restricted.join();
    EXPECT_EQ(cores, int(c.cores));
    EXPECT_EQ(used, c.threads) << c.cores << " cores";
  }
  worker.setGenerationThreads(5);
  EXPECT_EQ(worker.threadsToUse(), 5) << "a count set by hand is kept";
}

// A worker on its own thread with `threads` threads in all, around the start island with a
// streaming radius of 2, run until it has created every chunk of the box it keeps and finished
// the pass that stored the last one.
std::unique_ptr<OperariusTalpinis> runUntilTheBoxIsFull(int threads) {
  std::unique_ptr<OperariusTalpinis> w(new OperariusTalpinis(2));
  w->setStreamingRadius(2);
  w->setGenerationThreads(threads);
  const Coord3 p = {startCx, startCy, startCz + 2};
  const float position[3] = {float(16 * p.x + 8), float(16 * p.y + 8), float(32 * p.z + 16)};
  const float still[3] = {0, 0, 0};
  w->setPlayer(position, still);
  const size_t wanted = keptBox(p, 4).size();
  w->startThread();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  uint64_t turnWhenFull = 0;
  while (std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Orvel::ScopedLock guard(w->chunkMapLock);
    if (!turnWhenFull && w->heldChunks().size() >= wanted) turnWhenFull = w->turns.load();
    if (turnWhenFull && w->turns.load() >= turnWhenFull + 2) break;
  }
  w->stopThread();
  return w;
}

TEST(WorkerThread, TerrainMadeOnSeveralThreadsGivesTheSameWorldAsOnOne) {
  WorldFixtures::defineBlockFlags();
  WorldGlobals globals;
  std::unique_ptr<OperariusTalpinis> one = runUntilTheBoxIsFull(1);
  std::unique_ptr<OperariusTalpinis> many = runUntilTheBoxIsFull(4);
  ASSERT_EQ(one->heldChunks().size(), keptBox({startCx, startCy, startCz + 2}, 4).size());
  ASSERT_EQ(many->heldChunks().size(), one->heldChunks().size());
  int finished = 0, withBlocks = 0, withTrees = 0;
  for (const auto& e : one->heldChunks()) {
    ASSERT_EQ(many->heldChunks().count(e.first), 1u);
    const Chunk& a = *e.second;
    EXPECT_TRUE(WorldFixtures::sameChunk(a, *many->heldChunks().at(e.first))) << e.first;
    finished += a.pendingWork == 0;
    withBlocks += a.blocks != nullptr;
    bool tree = false;
    for (int i = 0; a.blocks && i < chunkCells && !tree; ++i) tree = a.blocks[i] == BlockId::Wood;
    withTrees += tree;
  }
  EXPECT_GT(finished, 0);
  EXPECT_GT(withBlocks, 0);
  EXPECT_GT(withTrees, 0) << "trees grown across chunk borders in the same order";
  EXPECT_TRUE(many->storedRecords().empty());
}

TEST(WorkerThread, StopWhileSeveralThreadsGenerateKeepsEveryChunkInOnePlace) {
  WorldFixtures::defineBlockFlags();
  WorldGlobals globals;
  OperariusTalpinis worker(2);
  worker.setStreamingRadius(14);
  worker.setGenerationThreads(4);
  const float position[3] = {float(16 * startCx + 8), float(16 * startCy + 8), float(32 * startCz + 16)};
  const float still[3] = {0, 0, 0};
  worker.setPlayer(position, still);
  worker.startThread();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Orvel::ScopedLock guard(worker.chunkMapLock);
    if (worker.heldChunks().size() >= 200 || std::chrono::steady_clock::now() > limit) break;
  }
  worker.stopThread();
  EXPECT_FALSE(worker.thread.joinable());
  EXPECT_GE(worker.heldChunks().size(), 200u);
  EXPECT_EQ(worker.loadedKeys().size(), worker.heldChunks().size());
  for (const auto& e : worker.heldChunks()) {
    EXPECT_EQ(worker.loadedKeys().count(e.first), 1u);
    EXPECT_EQ(e.second->key, e.first);
  }
  // Started again, it carries on where it stopped.
  const size_t before = worker.heldChunks().size();
  worker.startThread();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Orvel::ScopedLock guard(worker.chunkMapLock);
    if (worker.heldChunks().size() > before + 100 || std::chrono::steady_clock::now() > limit) break;
  }
  worker.stopThread();
  EXPECT_GT(worker.heldChunks().size(), before + 100);
}

// --- Saving while the worker streams and the game edits --------------------------------------

// Every key the worker knows of, uncompressed or compressed. Keys only ever join this set, so a
// save must hold every key known before it began and none that was never known.
std::set<int64_t> knownKeys(OperariusTalpinis& w) {
  Orvel::ScopedLock s(w.storeLock);
  std::set<int64_t> keys(w.loadedKeys().begin(), w.loadedKeys().end());
  for (const auto& e : w.storedRecords()) keys.insert(e.first);
  return keys;
}

struct SavedWorld {
  std::set<int64_t> keysBefore;
  std::vector<unsigned char> bytes;
  bool good = false;
};

// The block at a block position in a loaded save, wherever the save put its chunk; -1 when the
// chunk is not in it.
int blockInSave(World& world, OperariusTalpinis& worker, int64_t x, int64_t y, int64_t z) {
  const int64_t key = chunkKeyOfBlock(x, y, z);
  Chunk* c = world.findChunk(key);
  if (!c && worker.heldChunks().count(key)) c = worker.heldChunks().at(key);
  if (c) return c->blockAt(blockIndex(x, y, z));
  auto record = worker.storedRecords().find(key);
  if (record == worker.storedRecords().end()) return -1;
  std::unique_ptr<Chunk> restored(decompressChunk(record->second.get()));
  return restored ? restored->blockAt(blockIndex(x, y, z)) : -1;
}

TEST(WorkerThread, SaveDuringStreamingAndEditingIsOneConsistentWorld) {
  WorldFixtures::defineBlockFlags();
  OperariusTalpinis worker(11);
  worker.setStreamingRadius(2);
  worker.pregenerationRadius = 8;
  Game game(worker, 2);
  game.world.chunkDimensions = {chunkSizeX, chunkSizeY, chunkSizeZ};
  const Coord3 places[2] = {{startCx, startCy, startCz + 2}, {startCx + 7, startCy + 1, startCz + 2}};
  auto movePlayer = [&](const Coord3& to) {
    game.player = to;
    const float position[3] = {float(16 * to.x + 8), float(16 * to.y + 8), float(32 * to.z + 16)};
    const float still[3] = {0, 0, 0};
    worker.setPlayer(position, still);
  };
  movePlayer(places[0]);
  worker.startThread();
  ASSERT_TRUE(playUntil(game, [&] { return game.hasAllInRange(); }));

  // Saves on their own thread, one after another, while the game goes on below.
  const int64_t movedBefore = game.moved;
  std::vector<SavedWorld> saves;
  std::atomic<int> savesDone{0};
  std::atomic<bool> enough{false};
  std::thread saver([&] {
    while (!enough.load()) {
      SavedWorld save;
      save.keysBefore = knownKeys(worker);
      ByteStream stream;
      save.good = worker.saveWorldRecords(game.world, stream);
      save.bytes = std::move(stream.bytes);
      saves.push_back(std::move(save));
      ++savesDone;
      // The worker stands aside while a save waits; saving without a pause would starve it.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  // The game's frames: chunks come and go, the player walks between two places, and pairs of
  // blocks on either side of a chunk border are dug out and filled in together, as one edit
  // under the World lock.
  const uint8_t cycle[3] = {BlockId::Stone, BlockId::Air, BlockId::Glass};
  std::vector<std::pair<Coord3, Coord3>> pairs;
  for (const Coord3& p : places)
    for (int64_t z = 4; z < 32; z += 9)
      pairs.push_back({{16 * p.x + 15, 16 * p.y + 5, 32 * p.z + z}, {16 * p.x + 16, 16 * p.y + 5, 32 * p.z + z}});
  // The player walks on as soon as everything around it has come in, six times.
  int walks = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  for (int frame = 0; std::chrono::steady_clock::now() < limit; ++frame) {
    if (frame % 3 == 0) game.take();
    if (frame % 3 == 1) game.handBack();
    if (frame % 3 == 2 && game.hasAllInRange()) {
      if (walks == 6 && savesDone.load() >= 4) break;
      if (walks < 6) movePlayer(places[++walks % 2]);
    }
    {
      std::lock_guard<Orvel::RecursiveMutex> edit(game.world.lock);
      for (const auto& pair : pairs) {
        const Coord3 &a = pair.first, &b = pair.second;
        if (!game.world.hasChunkAt(a.x, a.y, a.z) || !game.world.hasChunkAt(b.x, b.y, b.z)) continue;
        const uint8_t type = cycle[frame % 3];
        game.world.setBlock(a.x, a.y, a.z, type);
        game.world.setBlock(b.x, b.y, b.z, type);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  enough = true;
  saver.join();
  worker.stopThread();
  ASSERT_EQ(walks, 6);
  EXPECT_GT(game.moved, movedBefore) << "chunks went to and fro while the saves ran";
  const std::set<int64_t> keysAfter = knownKeys(worker);

  for (size_t i = 0; i < saves.size(); ++i) {
    SCOPED_TRACE("save " + std::to_string(i));
    ASSERT_TRUE(saves[i].good);
    ByteStream file(saves[i].bytes);
    World loaded;
    OperariusTalpinis loadedWorker(worker.seed);
    loadedWorker.world = &loaded;
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    loaded.unserializeData(file);
    const bool loadedWorkerRecord = !file.failed() && loadedWorker.unserializeData(file);
    errorPrinter.capturing = false;
    ASSERT_TRUE(loadedWorkerRecord) << errorPrinter.captureBuffer;
    EXPECT_EQ(file.remaining(), 0u);
    EXPECT_EQ(errorPrinter.captureBuffer, "") << "no chunk twice, none damaged";

    // Each chunk in one place only; none lost that was known before, none made up.
    std::set<int64_t> saved;
    for (Chunk* c : loaded.chunks) {
      EXPECT_TRUE(saved.insert(c->key).second);
      EXPECT_EQ(c->pendingWork, 0) << "the World holds only finished chunks";
    }
    for (const auto& e : loadedWorker.heldChunks()) EXPECT_TRUE(saved.insert(e.first).second);
    for (const auto& e : loadedWorker.storedRecords()) EXPECT_TRUE(saved.insert(e.first).second);
    for (int64_t k : saves[i].keysBefore) EXPECT_EQ(saved.count(k), 1u) << "lost chunk " << k;
    for (int64_t k : saved) EXPECT_EQ(keysAfter.count(k), 1u) << "unknown chunk " << k;

    // Each pair was saved as it stood between two edits. A tree grown into a dug-out cell
    // changes one of them on its own; such a pair says nothing.
    for (const auto& pair : pairs) {
      const int a = blockInSave(loaded, loadedWorker, pair.first.x, pair.first.y, pair.first.z);
      const int b = blockInSave(loaded, loadedWorker, pair.second.x, pair.second.y, pair.second.z);
      const auto tree = [](int t) { return t == BlockId::Wood || t == BlockId::Leaf; };
      if (a < 0 || b < 0 || tree(a) || tree(b)) continue;
      EXPECT_EQ(a, b) << pair.first.x << "," << pair.first.y << "," << pair.first.z;
    }
    loadedWorker.world = nullptr;
  }
  worker.world = nullptr;
}

// --- The worker's save record -----------------------------------------------------------------

class WorkerRecord : public Worker {
 protected:
  // Chunks with blocks, source light and coverings, some held uncompressed, some compressed.
  void fill() {
    for (int i = 0; i < 6; ++i) {
      std::unique_ptr<Chunk> c(new Chunk(startCx + i, startCy - i, startCz + (i % 3)));
      c->ensureBlocks()[i * 7] = uint8_t(1 + i % 8);
      c->ensureSourceLight()[i * 11] = int8_t(i + 3);
      c->skyLight.set(i, 15);
      c->pendingWork = uint16_t(i % 2 ? 0 : PendingWork::Lighting);
      c->ensureCoverings()[coveringKey(i, 2, 3)].face[i % 6] = 9;
      c->ensureCoverings()[coveringKey(1, i, 30)].face[5] = 10;
      if (i < 3) {
        worker->holdRecord(compressChunk(c.get(), true));
      } else {
        worker->markLoaded(c->key);
        worker->giveChunk(c.release());
      }
    }
  }
};

TEST_F(WorkerRecord, RoundTripRestoresBothGroupsAndWritesTheSameBytesAgain) {
  fill();
  ByteStream first;
  worker->serializeData(first);
  ASSERT_FALSE(first.failed());

  OperariusTalpinis loaded(5);
  ASSERT_TRUE(loaded.unserializeData(first));
  EXPECT_EQ(first.remaining(), 0u);
  ByteStream second;
  loaded.serializeData(second);
  ASSERT_EQ(second.bytes.size(), first.bytes.size());
  size_t firstDifference = 0;
  while (firstDifference < first.bytes.size() &&
         first.bytes[firstDifference] == second.bytes[firstDifference])
    ++firstDifference;
  EXPECT_EQ(firstDifference, first.bytes.size());
  ASSERT_EQ(loaded.storedRecords().size(), 3u);
  ASSERT_EQ(loaded.heldChunks().size(), 3u);
  for (auto& e : worker->heldChunks()) {
    ASSERT_EQ(loaded.heldChunks().count(e.first), 1u);
    const Chunk* a = e.second;
    const Chunk* b = loaded.heldChunks().at(e.first);
    EXPECT_TRUE(WorldFixtures::sameChunk(*a, *b));
    ASSERT_TRUE(b->coverings);
    EXPECT_EQ(b->coverings->size(), a->coverings->size());
    EXPECT_EQ(loaded.loadedKeys().count(e.first), 1u);
  }
  for (auto& e : worker->storedRecords()) {
    ASSERT_EQ(loaded.storedRecords().count(e.first), 1u);
    EXPECT_EQ(loaded.loadedKeys().count(e.first), 0u);
    // Unpacking hands the record's covering map to the chunk, so this comes after the rewrite.
    std::unique_ptr<Chunk> a(decompressChunk(e.second.get()));
    std::unique_ptr<Chunk> b(decompressChunk(loaded.storedRecords().at(e.first).get()));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(WorldFixtures::sameChunk(*a, *b));
  }
  // The original still has its chunks' covering maps: saving copied them.
  for (auto& e : worker->heldChunks()) EXPECT_TRUE(e.second->coverings);
}

// A save stream that asks, at every write, whether another thread could take the World lock and
// the worker's two locks at that moment.
class LockProbeStream : public ByteStream {
 public:
  LockProbeStream(World& world, OperariusTalpinis& worker) : world(world), worker(worker) {}
  void write(const void* data, size_t n) override {
    std::thread probe([this] {
      const bool free = tryBoth(world.lock, worker.chunkMapLock) && tryBoth(worker.storeLock, worker.storeLock);
      if (!free) ++writesUnderLock;
    });
    probe.join();
    ++writes;
    ByteStream::write(data, n);
  }
  int writes = 0;
  int writesUnderLock = 0;

 private:
  static bool tryBoth(Orvel::RecursiveMutex& a, Orvel::RecursiveMutex& b) {
    if (!a.try_lock()) return false;
    const bool second = b.try_lock();
    if (second) b.unlock();
    a.unlock();
    return second;
  }
  World& world;
  OperariusTalpinis& worker;
};

// The save copies the records under the locks and writes the stream once they are free, so that
// a slow disk keeps neither the game's frames nor the worker waiting; the bytes stay those of the
// World's record followed by the worker's, records of the scratch file included.
TEST_F(WorkerRecord, SaveWritesTheStreamWithEveryLockFreeAndTheSameBytes) {
  fill();
  // Two records of the store go to the scratch file, the second one replaced there once.
  std::vector<int64_t> spilledKeys;
  for (auto it = worker->storedRecords().begin(); spilledKeys.size() < 2; ++it)
    spilledKeys.push_back(it->first);
  ASSERT_TRUE(worker->spillRecord(spilledKeys[0]));
  ASSERT_TRUE(worker->spillRecord(spilledKeys[1], 2));
  ASSERT_EQ(worker->spilled().size(), 2u);
  World world;
  world.seed = 77;
  world.chunkDimensions = {chunkSizeX, chunkSizeY, chunkSizeZ};
  world.addChunk(new Chunk(startCx + 9, startCy, startCz));
  world.chunks.back()->ensureBlocks()[5] = 3;
  worker->world = &world;

  ByteStream expected;
  world.serializeData(expected);
  worker->serializeData(expected);
  ASSERT_FALSE(expected.failed());

  LockProbeStream saved(world, *worker);
  ASSERT_TRUE(worker->saveWorldRecords(world, saved));
  EXPECT_GT(saved.writes, 0);
  EXPECT_EQ(saved.writesUnderLock, 0) << "of " << saved.writes << " writes";
  EXPECT_TRUE(saved.bytes == expected.bytes) << saved.bytes.size() << " bytes against " << expected.bytes.size();
  worker->world = nullptr;
}

TEST_F(WorkerRecord, EmptyWorkerWritesTwoZeroCounts) {
  ByteStream s;
  worker->serializeData(s);
  EXPECT_EQ(s.bytes, std::vector<unsigned char>(16, 0));
  OperariusTalpinis loaded(5);
  EXPECT_TRUE(loaded.unserializeData(s));
  EXPECT_TRUE(loaded.heldChunks().empty() && loaded.storedRecords().empty());
}

TEST_F(WorkerRecord, GetSerializedSizeIsZeroAndSaysSo) {
  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  EXPECT_EQ(worker->getSerializedSize(), 0u);
  errorPrinter.capturing = false;
  EXPECT_NE(errorPrinter.captureBuffer.find("OperariusTalpinis will need greater safety precautions"),
            std::string::npos);
}

TEST_F(WorkerRecord, DamagedRecordsAreReportedAndKeepWhatWasIntact) {
  fill();
  ByteStream good;
  worker->serializeData(good);
  auto withCounts = [&](int64_t records, int64_t chunks) {
    std::vector<unsigned char> b = good.bytes;
    for (int i = 0; i < 8; ++i) {
      b[i] = uint8_t(uint64_t(records) >> (8 * i));
      b[8 + i] = uint8_t(uint64_t(chunks) >> (8 * i));
    }
    return b;
  };
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    size_t intactRecords, intactChunks;
  } cases[] = {
      {"empty", {}, 0, 0},
      {"counts cut short", std::vector<unsigned char>(good.bytes.begin(), good.bytes.begin() + 11), 0, 0},
      {"huge record count", withCounts(int64_t(1) << 40, 3), 0, 0},
      {"negative chunk count", withCounts(3, -1), 0, 0},
      {"counts add past the end", withCounts(INT64_MAX, INT64_MAX), 0, 0},
      {"cut in the last chunk", std::vector<unsigned char>(good.bytes.begin(), good.bytes.end() - 5), 3, 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperariusTalpinis loaded(5);
    ByteStream s(c.bytes);
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    EXPECT_FALSE(loaded.unserializeData(s));
    errorPrinter.capturing = false;
    EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos);
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(loaded.storedRecords().size(), c.intactRecords);
    EXPECT_EQ(loaded.heldChunks().size(), c.intactChunks);
    EXPECT_EQ(loaded.loadedKeys().size(), c.intactChunks);
  }
}

// Enough chunks that they are unpacked on several threads: each comes back whole, under its key.
TEST_F(WorkerRecord, ManyHeldChunksComeBackEachUnderItsKey) {
  for (int i = 0; i < 1500; ++i) {
    std::unique_ptr<Chunk> c(new Chunk(startCx + i % 40, startCy + i / 40, startCz));
    c->ensureBlocks()[i % chunkCells] = uint8_t(1 + i % 7);
    c->skyLight.set(i % 97, int8_t(i % 15));
    c->pendingWork = 0;
    worker->markLoaded(c->key);
    worker->giveChunk(c.release());
  }
  ByteStream saved;
  worker->serializeData(saved);
  OperariusTalpinis loaded(5);
  ASSERT_TRUE(loaded.unserializeData(saved));
  ASSERT_EQ(loaded.heldChunks().size(), worker->heldChunks().size());
  for (auto& e : worker->heldChunks()) {
    ASSERT_EQ(loaded.heldChunks().count(e.first), 1u);
    EXPECT_TRUE(WorldFixtures::sameChunk(*e.second, *loaded.heldChunks().at(e.first)));
  }
}

TEST_F(WorkerRecord, ChunkWhoseDataDoesNotUnpackIsLeftToBeGeneratedAgain) {
  holdUncompressed(0, 0, 0);
  holdUncompressed(1, 0, 0);
  ByteStream good;
  worker->serializeData(good);
  // The first chunk's image blob starts after the counts, its key and its length.
  std::vector<unsigned char> bytes = good.bytes;
  bytes[16 + 8 + 8 + 4] ^= 0xff;
  ByteStream s(bytes);
  OperariusTalpinis loaded(5);
  errorPrinter.capturing = true;
  EXPECT_TRUE(loaded.unserializeData(s));
  errorPrinter.capturing = false;
  EXPECT_EQ(loaded.heldChunks().size(), 1u);
  EXPECT_EQ(loaded.loadedKeys().size(), 1u);
  EXPECT_EQ(loaded.heldChunks().count(keyAt(1, 0, 0)), 1u);
}

}  // namespace
