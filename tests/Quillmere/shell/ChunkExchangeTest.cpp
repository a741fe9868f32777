#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/ChunkExchange.h"
#include "support/GameGlobals.h"
#include "support/TravelExchange.h"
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

namespace {

// A World with chunks near the player (within the pulled area) and far from it, mixed through
// the list in the given proportion, and a worker that takes back what the push hands it. The
// worker's thread does not run: what it holds stays where the push put it.
struct HandBackWorld {
  HandBackWorld(int64_t R, int64_t nearCount, int64_t farCount) : worker(1), R(R) {
    WorldGlobals::makeCurrent(&world);
    worker.world = &world;
    const auto& columns = ChunkExchange::discColumns(R);
    int64_t nearMade = 0, farMade = 0;
    while (nearMade < nearCount || farMade < farCount) {
      // Near and far in turn, at the rate that spreads the far ones evenly through the list.
      const bool far = farMade < farCount && (nearMade >= nearCount || farMade * nearCount <= nearMade * farCount);
      Chunk* c;
      if (far) {
        // Beyond the disc, along x, a column of R / 2 layers at a time.
        const int64_t n = farMade++;
        c = new Chunk(player.x + R + 1 + n / (R / 2), player.y, player.z - R / 4 + n % (R / 2));
      } else {
        const int64_t n = nearMade++;
        const auto& column = columns[size_t(n / (2 * (R / 2)))];
        c = new Chunk(player.x + column.first, player.y + column.second, player.z - R / 2 + n % (2 * (R / 2)));
      }
      c->pendingWork = 0;
      world.addChunk(c);
    }
  }
  ~HandBackWorld() { worker.world = nullptr; }
  int64_t held() const {
    int64_t n = 0;
    for (const Chunk* c : world.chunks) n += c != nullptr;
    return n;
  }
  int64_t area() const { return int64_t(ChunkExchange::discColumns(R).size()) * 2 * (R / 2); }
  WorldGlobals globals;
  World world;
  OperariusTalpinis worker;
  int64_t R;
  ChunkExchange exchange;
  Coord3 player = {320008, 320008, 160008};
};

}  // namespace

// While the World holds no more than the pulled area, a push keeps its share: it looks at 1000
// places of the list from where the last one stopped and hands back at most 100 chunks.
TEST(ChunkExchange, APushWithinThePulledAreasSizeLooksAtAThousandPlacesAndReturnsAHundred) {
  HandBackWorld w(10, 0, 2000);
  ASSERT_LT(w.held(), w.area());
  auto handedBack = [&] {
    std::vector<size_t> indices;
    for (size_t i = 0; i < w.world.chunks.size(); ++i)
      if (w.world.chunks[i] == nullptr) indices.push_back(i);
    return indices;
  };
  auto range = [](size_t first, size_t count) {
    std::vector<size_t> r;
    for (size_t i = first; i < first + count; ++i) r.push_back(i);
    return r;
  };
  w.exchange.push(w.world, w.worker, w.player, w.R);
  EXPECT_EQ(handedBack(), range(0, 100));
  w.exchange.push(w.world, w.worker, w.player, w.R);
  std::vector<size_t> expected = range(0, 100), second = range(1000, 100);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(handedBack(), expected) << "the second push starts a thousand places on";
  w.exchange.push(w.world, w.worker, w.player, w.R);
  expected = range(0, 200);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(handedBack(), expected) << "the third starts over at the list's beginning";
  Orvel::ScopedLock mapGuard(w.worker.chunkMapLock);
  EXPECT_EQ(w.worker.heldChunks().size(), 300u) << "what was handed back is the worker's";
}

// A World holding far more than the pulled area (a player who moved fast left it behind) comes
// back to it: to within 15% at least as fast as a pull can bring chunks in (1000 a push), and
// then wholly. The chunks near the player all stay.
TEST(ChunkExchange, AWorldHoldingFarMoreThanThePulledAreaIsBroughtBackToIt) {
  struct Case {
    int64_t R;
    double farShare;  // far chunks, as a share of the pulled area
  };
  for (const Case& k : {Case{10, 0.2}, Case{10, 1.0}, Case{23, 0.5}, Case{23, 3.0}}) {
    SCOPED_TRACE("radius " + std::to_string(k.R) + ", far " + std::to_string(k.farShare));
    const int64_t area = int64_t(ChunkExchange::discColumns(k.R).size()) * 2 * (k.R / 2);
    const int64_t far = int64_t(double(area) * k.farShare);
    HandBackWorld w(k.R, area, far);
    int64_t pushes = 0;
    while (double(w.held()) > 1.15 * double(area) && pushes < 10000) {
      w.exchange.push(w.world, w.worker, w.player, w.R);
      ++pushes;
    }
    EXPECT_LE(pushes, (far + 999) / 1000);
    while (w.held() > area && pushes < 10000) {
      w.exchange.push(w.world, w.worker, w.player, w.R);
      ++pushes;
    }
    EXPECT_EQ(w.held(), area) << "every far chunk went back, every near one stayed";
  }
}

// A player falling at the physics' top speed, or gliding, at draw distance 15 (load radius 23)
// and 10 frames a second, with a worker that has every chunk of the pulled area ready at once:
// the World stays within 15% of what it holds around the standing player.
TEST(ChunkExchange, TheWorldKeepsItsStandingSizeWhileThePlayerTravelsFast) {
  GameGlobalsSupport::NoMeshes noMeshes;
  LinkInstallation<WorldLinks::Meshes> meshes(WorldLinks::meshes, &noMeshes);
  const double fall[3] = {0, 0, -40}, glide[3] = {20, 0, 0};
  for (const double* velocity : {fall, glide}) {
    SCOPED_TRACE(velocity == fall ? "falling" : "gliding");
    travelexchange::TravelExchange run(23, pullTestStart);
    run.stand(600);
    const size_t standing = run.worldChunks();
    ASSERT_EQ(standing, ChunkExchange::discColumns(23).size() * 22) << "the pulled area is whole";
    size_t most = 0;
    for (int frame = 0; frame < 300; ++frame) {
      run.frame(velocity, 10.0);
      most = std::max(most, run.worldChunks());
    }
    EXPECT_LE(double(most), 1.15 * double(standing)) << most << " chunks against " << standing << " standing";
  }
}
