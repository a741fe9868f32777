#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/ChunkExchange.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

double pullTestSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void definePullTestBlockFlags() {
  const uint8_t flags[blockTypeCount] = {7, 0, 0, 0, 0, 0, 0, 4, 0};
  for (int i = 0; i < blockTypeCount; ++i) blockTypes[i].flags = flags[i];
}

// The positions of the pulled area around chunk p that are not in the world.
std::vector<Coord3> missingFromPullArea(World& world, const Coord3& p, int64_t R) {
  std::lock_guard<Orvel::RecursiveMutex> guard(world.lock);
  std::vector<Coord3> missing;
  for (const auto& [a, b] : ChunkExchange::discColumns(R))
    for (int64_t dz = -(R / 2); dz <= R / 2 - 1; ++dz)
      if (!world.hasChunk(p.x + a, p.y + b, p.z + dz)) missing.push_back({p.x + a, p.y + b, p.z + dz});
  return missing;
}

// A new world on the worker's thread with the game's pull and push once a frame around a player
// the test moves. Every position of the pulled area must arrive wherever the player stops; the
// wait only guards against a hang.
struct ExchangeRun {
  ExchangeRun(int64_t seed, int32_t radius) : worker(seed), radius(radius) {
    WorldGlobals::makeCurrent(&world);
    worker.world = &world;
    worker.setStreamingRadius(radius);
    worker.setGenerationThreads(2);
  }
  ~ExchangeRun() {
    worker.stopThread();
    worker.world = nullptr;
  }
  // Puts the player at chunk p, `within` blocks into it along each axis, moving by `velocity`
  // blocks a second upwards; the worker is told as the game tells it, and the pulled area centres
  // where the game centres it.
  void place(const Coord3& p, float velocity = 0.0f, double within = 8.0) {
    const double position[3] = {16.0 * double(p.x) + within, 16.0 * double(p.y) + within,
                                32.0 * double(p.z) + 2.0 * within};
    player = ChunkExchange::playerChunk(position);
    const float told[3] = {float(position[0]), float(position[1]), float(position[2])};
    const float moving[3] = {0, 0, velocity};
    worker.setPlayer(told, moving);
  }
  void frames(int count) {
    for (int frame = 0; frame < count; ++frame) {
      exchange.pull(world, worker, player, radius, pullTestSeconds);
      exchange.push(world, worker, player, radius);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Runs frames until the pulled area is complete; describes what is missing if it never is.
  // A slow machine (or a sanitizer build) only takes longer: what counts as never is a long
  // stretch in which not one more position arrives.
  std::string waitForTheArea() {
    const auto stall = std::chrono::seconds(45);
    auto lastProgress = std::chrono::steady_clock::now();
    std::vector<Coord3> missing = missingFromPullArea(world, player, radius);
    while (!missing.empty() && std::chrono::steady_clock::now() - lastProgress < stall) {
      frames(50);
      const size_t before = missing.size();
      missing = missingFromPullArea(world, player, radius);
      if (missing.size() < before) lastProgress = std::chrono::steady_clock::now();
    }
    if (missing.empty()) return "";
    std::string where = std::to_string(missing.size()) + " positions never arrived, e.g.";
    Orvel::ScopedLock guard(worker.chunkMapLock);
    Orvel::ScopedLock store(worker.storeLock);
    for (size_t i = 0; i < missing.size() && i < 6; ++i) {
      const Coord3& m = missing[i];
      const Chunk* c = worker.findReadyChunk(m.x, m.y, m.z);
      where += " (" + std::to_string(m.x - player.x) + ", " + std::to_string(m.y - player.y) + ", " +
               std::to_string(m.z - player.z) + ": " +
               (c ? "pending " + std::to_string(c->pendingWork.load())
                : worker.hasRecord(chunkKey(m.x, m.y, m.z)) ? std::string("compressed")
                                                            : std::string("absent")) +
               ")";
    }
    return where;
  }
  WorldGlobals globals;
  World world;
  OperariusTalpinis worker;
  int32_t radius;
  ChunkExchange exchange;
  Coord3 player;
};

const Coord3 pullTestStart = {320008, 320008, 160008};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif
#else
constexpr bool sanitizedBuild = false;
#endif

}  // namespace

TEST(ChunkExchange, TheWholePulledAreaArrivesAroundAStillPlayer) {
  definePullTestBlockFlags();
  struct Case {
    int64_t seed;
    int32_t radius;
  };
  for (const Case& k : {Case{2, 6}, Case{5, 9}, Case{7, 14}, Case{2, 23}}) {
    // The largest area takes minutes under the sanitizers and adds nothing they would find.
    if (sanitizedBuild && k.radius > 20) continue;
    ExchangeRun run(k.seed, k.radius);
    run.place(pullTestStart);
    run.worker.startThread();
    EXPECT_EQ(run.waitForTheArea(), "") << "seed " << k.seed << ", radius " << k.radius;
  }
}

// The player rises by a chunk and comes back, and rises again a chunk aside: the layers that left
// the worker's box on one side come back into it, and must be finished again.
TEST(ChunkExchange, TheWholePulledAreaArrivesAfterThePlayerMovesUpAndDown) {
  definePullTestBlockFlags();
  for (int32_t radius : {6, 15}) {
    ExchangeRun run(3, radius);
    run.place(pullTestStart);
    run.worker.startThread();
    ASSERT_EQ(run.waitForTheArea(), "") << "radius " << radius << " at the start";
    run.place({pullTestStart.x, pullTestStart.y, pullTestStart.z + 1}, 20.0f);
    run.frames(150);
    run.place({pullTestStart.x, pullTestStart.y, pullTestStart.z + 1});
    EXPECT_EQ(run.waitForTheArea(), "") << "radius " << radius << " one chunk up";
    run.place(pullTestStart, -20.0f);
    run.frames(150);
    run.place(pullTestStart);
    EXPECT_EQ(run.waitForTheArea(), "") << "radius " << radius << " back down";
    run.place({pullTestStart.x + 1, pullTestStart.y, pullTestStart.z + 1}, 20.0f);
    run.frames(150);
    run.place({pullTestStart.x + 1, pullTestStart.y, pullTestStart.z + 1});
    EXPECT_EQ(run.waitForTheArea(), "") << "radius " << radius << " up and aside";
  }
}

// A player standing at the far end of a chunk, where the position in float (as the worker is told
// it) rounds into the next chunk: the worker and the pull must still agree on the area.
TEST(ChunkExchange, TheWholePulledAreaArrivesAroundAPlayerAtTheEndOfAChunk) {
  definePullTestBlockFlags();
  for (int32_t radius : {7, 15}) {
    ExchangeRun run(4, radius);
    run.place(pullTestStart, 0.0f, 15.85);
    run.worker.startThread();
    EXPECT_EQ(run.waitForTheArea(), "") << "radius " << radius;
  }
}
