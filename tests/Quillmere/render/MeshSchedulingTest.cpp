// The renderer's per-frame choice of ordering, eviction and build passes, the shape of the
// regions it orders, the build order and time budget (measured on a fake clock), and the
// release of meshes whose chunks went away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "MeshTestWorld.h"
#include "render/ChunkMesh.h"
#include "physics/Character.h"
#include "render/GraphicsBridge.h"
#include "support/GameGlobals.h"

using namespace Quillmere;
using MeshTest::MeshWorld;

namespace {

// Fixture with a fake clock and a player standing in the centre chunk of a MeshWorld, with draw
// radius 5 and streaming radius 13.
class MeshScheduling : public ::testing::Test {
 protected:
  WorldGlobals globals;
  void SetUp() override {
    // Each read returns the current time and then moves it on by tick; tick starts at 0, so time
    // stands still in tests that leave it alone.
    bridge.clock = [this] {
      const double t = now;
      now += tick;
      return t;
    };
    bridge.view.hasPlayer = true;
    bridge.view.chunkDrawRadius = 5;
    bridge.view.streamingRadius = 13;
    bridge.view.viewAngle = 45;
    standInChunk(0, 0, 0);
  }

  // Puts the player at the centre of a chunk given relative to the world's centre chunk.
  void standInChunk(double dx, double dy, double dz) {
    // Chunks are 16 blocks wide and 32 tall, so +8 and +16 put the player at a chunk's centre, and
    // dx, dy and dz move it in whole chunks.
    bridge.view.position = {float(MeshWorld::baseX * 16 + 8 + dx * 16),
                            float(MeshWorld::baseY * 16 + 8 + dy * 16),
                            float(MeshWorld::baseZ * 32 + 16 + dz * 32)};
  }

  int64_t indexOf(int64_t dx, int64_t dy, int64_t dz) {
    // Returns -1 when no chunk is loaded at that offset; no queue entry ever matches that value.
    auto it = w.world.chunkIndex.find(
        chunkKey(MeshWorld::baseX + dx, MeshWorld::baseY + dy, MeshWorld::baseZ + dz));
    return it == w.world.chunkIndex.end() ? -1 : int64_t(it->second);
  }

  // True if any entry of the build queue names the chunk index; queuedForDrawing does the same for
  // the draw queue.
  bool queuedForBuild(int64_t index) const {
    for (auto& e : bridge.buildQueue)
      if (e.chunk == index) return true;
    return false;
  }
  bool queuedForDrawing(int64_t index) const {
    for (auto& e : bridge.drawQueue)
      if (e.chunk == index) return true;
    return false;
  }

  MeshWorld w{0};
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  double now = 0, tick = 0;
};

}  // namespace

TEST_F(MeshScheduling, TenFrameCycleBuildsEvictsAndOrdersOnItsOwnFrames) {
  // inner lies next to the centre, while outer at (7, 7, 4) lies beyond the view distance but
  // inside the far radius, so only an outer ordering picks it up.
  const int64_t inner = int64_t(w.add(1, 0, 0));
  const int64_t outer = int64_t(w.add(7, 7, 4));
  // This chunk is released and deleted, but a mesh is left under its index, so only eviction can
  // remove that mesh.
  const int64_t gone = int64_t(w.add(0, 1, 0));
  delete w.world.releaseChunk(uint64_t(gone));
  bridge.chunkMeshes[gone].reset(new ChunkMesh());
  bridge.immediateRebuilds.push_back(w.centreIndex);

  bridge.update(1);  // frame 1 builds, with empty queues
  EXPECT_TRUE(bridge.immediateRebuilds.empty());
  EXPECT_TRUE(bridge.buildQueue.empty());
  bridge.update(1);
  // Frame 2 does not evict, so the gone chunk's mesh is still there.
  EXPECT_EQ(bridge.chunkMeshes.count(gone), 1u);
  bridge.update(1);  // frame 3 evicts
  EXPECT_EQ(bridge.chunkMeshes.count(gone), 0u);
  bridge.update(1);
  EXPECT_TRUE(bridge.drawQueue.empty());
  bridge.update(1);  // frame 5: the first ordering, an inner one
  EXPECT_TRUE(queuedForBuild(inner));
  EXPECT_TRUE(queuedForDrawing(inner));
  EXPECT_FALSE(queuedForBuild(outer));
  for (int f = 6; f <= 10; ++f) bridge.update(1);  // frame 10: the outer ring joins
  EXPECT_TRUE(queuedForBuild(outer));
  EXPECT_FALSE(queuedForDrawing(outer));
  // An inner ordering starts the queues afresh, so the outer chunk queued on frame 10 is gone
  // again.
  for (int f = 11; f <= 15; ++f) bridge.update(1);  // frame 15: inner again, from scratch
  EXPECT_FALSE(queuedForBuild(outer));
  EXPECT_EQ(bridge.frameCount, 15);
}

TEST_F(MeshScheduling, InnerAndOuterRegionsFollowTheDrawAndFarRadii) {
  struct Case {
    int64_t dx, dy, dz;
    bool inner, outer;
  };
  // Each case sits just inside or just outside a border. With a view distance of 6 chunks, (6, 0,
  // 0) is in but (6, 1, 0) is out, because 36 + 1 > 36. Vertically, (0, 0, 3) is in and (0, 0, 4)
  // is out. (9, 9, 4) lies outside the far radius of 12, because 81 + 81 = 162 > 144.
  const Case cases[] = {{6, 0, 0, true, false},  {6, 1, 0, false, false},  {0, 0, 3, true, false},
                        {0, 0, 4, false, false}, {7, 7, 4, false, true},   {7, 0, 4, false, false},
                        {7, 7, 3, false, false}, {-8, 8, -5, false, true}, {9, 9, 4, false, false}};
  for (const Case& c : cases) w.add(c.dx, c.dy, c.dz);
  // With chunkDrawRadius 5, these are the two radii the cases are set against.
  EXPECT_EQ(bridge.viewDistanceChunks(), 6);
  EXPECT_EQ(bridge.farRadiusChunks(), 12);

  // The first ordering is an inner one and queues only inner chunks; the second is an outer one
  // and adds the outer ring to what is already queued.
  bridge.orderChunks(w.centreIndex);
  for (const Case& c : cases)
    EXPECT_EQ(queuedForBuild(indexOf(c.dx, c.dy, c.dz)), c.inner) << c.dx << "," << c.dy << "," << c.dz;
  bridge.orderChunks(w.centreIndex);
  for (const Case& c : cases)
    EXPECT_EQ(queuedForBuild(indexOf(c.dx, c.dy, c.dz)), c.inner || c.outer)
        << c.dx << "," << c.dy << "," << c.dz;
}

TEST_F(MeshScheduling, ChunksAtTheViewDistancePlusOneChunkAreNotDrawn) {
  const int64_t far = int64_t(w.add(6, 0, 0));
  // A chunk is drawn only while the player is closer than the view distance plus one chunk (16
  // blocks) to its centre.
  const float limit = bridge.viewDistanceBlocks() + 16;
  const float centreX = float(MeshWorld::baseX * 16 + 6 * 16 + 8);
  // The nearest place, in float steps, from which the chunk's centre is at least the limit away.
  float x = centreX - limit;
  while (centreX - x < limit) x = std::nextafter(x, -1e9f);
  while (centreX - std::nextafter(x, 1e9f) >= limit) x = std::nextafter(x, 1e9f);
  // From x the chunk's centre is exactly at or beyond the limit, so it must not be drawn; one
  // float step closer, it must be drawn.
  bridge.view.position.x = x;
  bridge.orderChunks(w.centreIndex);
  EXPECT_FALSE(queuedForDrawing(far));
  bridge.view.position.x = std::nextafter(x, 1e9f);
  bridge.orderChunks(w.centreIndex);  // an outer pass leaves the queues as they were
  // The next inner pass rebuilds the draw queue from the nearer position.
  bridge.orderChunks(w.centreIndex);
  EXPECT_TRUE(queuedForDrawing(far));
}

TEST_F(MeshScheduling, ChunksOutsideTheViewAreBuiltFirstThenNearestFirst) {
  const int64_t ahead = int64_t(w.add(2, 0, 0));
  const int64_t behind = int64_t(w.add(-2, 0, 0));
  const int64_t behindFar = int64_t(w.add(-3, 0, 0));
  const int64_t aheadNear = int64_t(w.add(1, 0, 0));
  // Facing +x, the chunks at -2 and -3 lie behind the view and come first, nearer first; of the
  // two ahead, the one at 1 comes before the one at 2.
  bridge.view.facing = {1, 0, 0};
  bridge.orderChunks(w.centreIndex);
  std::vector<int64_t> order;
  for (auto& e : bridge.buildQueue) order.push_back(e.chunk);
  auto pos = [&](int64_t i) { return std::find(order.begin(), order.end(), i) - order.begin(); };
  EXPECT_LT(pos(behind), pos(behindFar));
  EXPECT_LT(pos(behindFar), pos(aheadNear));
  EXPECT_LT(pos(aheadNear), pos(ahead));
}

TEST_F(MeshScheduling, BuildPassStopsWhenItsBudgetIsSpentAndSkipsIncompleteNeighbourhoods) {
  // Every clock read costs 0.01, so the build pass spends its budget after a fixed number of
  // builds; framerate priority lowers that number to one mesh instead of two.
  for (bool prioritize : {true, false}) {
    MeshWorld world(1);
    // Adds a nine-chunk column at dx = 2 beside the radius-1 block, so the chunks on that edge
    // lack neighbours.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) world.add(2, dy, dz);
    GraphicsBridge b{GraphicsBridge::NoGraphics()};
    double t = 0;
    b.clock = [&t] {
      const double now = t;
      t += 0.01;
      return now;
    };
    b.prioritizeFramerate = prioritize;
    b.view = bridge.view;
    // Standing in the edge column looking in, the chunks around the player lie outside the view
    // cone and come first in the queue; none of them has all its neighbours.
    b.view.position.x -= 16;
    b.view.facing = {1, 0, 0};
    b.orderChunks(world.centreIndex);
    // Frame 1 is a build frame.
    b.frameCount = 1;
    b.updateChunkMeshes();
    EXPECT_EQ(b.chunkMeshes.size(), prioritize ? 1u : 2u);
    int stillDirty = 0;
    for (Chunk* c : world.world.chunks) stillDirty += (c->flags & ChunkFlags::Rebuild) ? 1 : 0;
    // Every chunk that was not built keeps its Rebuild flag, both the skipped ones and those the
    // budget never reached, so later frames take them up.
    EXPECT_EQ(stillDirty, int(world.world.chunks.size() - b.chunkMeshes.size()));
  }
}

// A chunk whose neighbourhood was incomplete on one build frame is passed by on the next ones
// without looking its neighbours up again, but only until a chunk arrives: the first build frame
// after its missing neighbour (or a chunk replacing it) comes in builds it, with no ordering pass
// in between.
TEST_F(MeshScheduling, AChunkWaitingForANeighbourIsBuiltOnTheFrameAfterItArrives) {
  struct Case {
    const char* name;
    bool sameChunkBack;
  };
  for (const Case& c : {Case{"a new neighbour", false}, Case{"the same chunk back", true}}) {
    SCOPED_TRACE(c.name);
    MeshWorld world(1);
    const int64_t missingKey = chunkKey(MeshWorld::baseX + 1, MeshWorld::baseY + 1, MeshWorld::baseZ + 1);
    // Removes the centre's corner neighbour at (1, 1, 1), so the centre's neighbourhood is
    // incomplete; the released chunk is kept so one case can add it back.
    Chunk* taken = world.world.releaseChunk(world.world.chunkIndex.at(missingKey));
    WorldGlobals::makeCurrent(&world.world);
    GraphicsBridge b{GraphicsBridge::NoGraphics()};
    // The clock never advances, so the budget is never spent and only the missing neighbour holds
    // the centre back.
    b.clock = [] { return 1000.0; };
    b.view = bridge.view;
    b.orderChunks(world.centreIndex);
    ASSERT_TRUE(std::any_of(b.buildQueue.begin(), b.buildQueue.end(),
                            [&](const QueuedChunk<BuildKey>& e) { return e.chunk == world.centreIndex; }));
    // Three build frames in a row pass the centre by.
    for (int64_t frame = 1; frame <= 3; ++frame) {
      b.frameCount = frame;
      b.updateChunkMeshes();
    }
    EXPECT_EQ(b.chunkMeshes.count(world.centreIndex), 0u);
    if (c.sameChunkBack) {
      world.world.addChunk(taken);
    } else {
      delete taken;
      world.add(1, 1, 1);
    }
    // Frame 4 follows the arrival directly, with no orderChunks call in between, and must build
    // the centre.
    b.frameCount = 4;
    b.updateChunkMeshes();
    EXPECT_EQ(b.chunkMeshes.count(world.centreIndex), 1u);
  }
}

TEST_F(MeshScheduling, EditsAreRebuiltOnTheNextBuildFrameWhateverTheBudget) {
  MeshWorld world(1);
  GraphicsBridge b{GraphicsBridge::NoGraphics()};
  b.clock = [] { return 1000.0; };
  b.view = bridge.view;
  // Clears every flag so that only the chunks the edit marks are dirty.
  for (Chunk* c : world.world.chunks) c->flags = 0;
  // setBlock queues immediate rebuilds for the centre first and also for chunks beside the edited
  // cell.
  world.world.setBlock(world.absX(3), world.absY(3), world.absZ(3), BlockId::Stone);
  ASSERT_FALSE(b.immediateRebuilds.empty());
  EXPECT_EQ(b.immediateRebuilds.front(), world.centreIndex);
  std::vector<int64_t> marked;
  for (int64_t i : b.immediateRebuilds)
    if (world.world.chunks[size_t(i)]->flags & ChunkFlags::Rebuild) marked.push_back(i);
  b.frameCount = 1;
  b.updateChunkMeshes();
  EXPECT_TRUE(b.immediateRebuilds.empty());
  ASSERT_EQ(b.chunkMeshes.count(world.centreIndex), 1u);
  // One stone cube gives six quads, and 36 indices is six per quad.
  EXPECT_EQ(b.chunkMeshes[world.centreIndex]->indexCount(), 36);
  EXPECT_EQ(world.centre().flags & (ChunkFlags::Rebuild | ChunkFlags::Recolour), 0);
  // The edge chunks marked with it could not be built (their neighbours are not loaded): they
  // stay marked, so the build queue takes them up once they can be built.
  for (int64_t i : marked) {
    if (i == world.centreIndex) continue;
    EXPECT_TRUE(world.world.chunks[size_t(i)]->flags & ChunkFlags::Rebuild) << i;
  }
}

TEST_F(MeshScheduling, FailedImmediateRebuildLeavesNoStaleMeshBehind) {
  MeshWorld world(1);
  GraphicsBridge b{GraphicsBridge::NoGraphics()};
  b.clock = [] { return 1000.0; };
  b.view = bridge.view;
  // With all neighbours loaded, the first build gives the empty chunk a mesh with no quads.
  ASSERT_TRUE(b.updateChunkGraphics(world.centreIndex));
  EXPECT_EQ(b.chunkMeshes[world.centreIndex]->quadCount(), 0);
  for (Chunk* c : world.world.chunks) c->flags = 0;
  // A corner neighbour leaves (handed back to the worker) just before an edit.
  world.removeNeighbour(1, 1, 1);
  // The edit comes right after the corner neighbour left, so its immediate rebuild cannot gather
  // the neighbourhood.
  world.world.setBlock(world.absX(3), world.absY(3), world.absZ(3), BlockId::Stone);
  b.frameCount = 1;
  b.updateChunkMeshes();
  // The failed build keeps the old empty mesh and the chunk's Rebuild flag, and drops neither.
  EXPECT_EQ(b.chunkMeshes[world.centreIndex]->quadCount(), 0);
  EXPECT_TRUE(world.centre().flags & ChunkFlags::Rebuild);
  // Once the neighbour is back, the next build frames show the edit.
  world.add(1, 1, 1);
  // Frame 5 orders again with the neighbour back, and build frame 6 shows the edit: six quads for
  // the one stone cell.
  b.frameCount = 5;
  b.orderChunks(world.centreIndex);
  b.frameCount = 6;
  b.updateChunkMeshes();
  EXPECT_EQ(b.chunkMeshes[world.centreIndex]->quadCount(), 6);
  EXPECT_EQ(world.centre().flags & (ChunkFlags::Rebuild | ChunkFlags::Recolour), 0);
}

TEST_F(MeshScheduling, NothingRunsWhileThePlayerIsOutsideTheLoadedChunks) {
  bridge.immediateRebuilds.push_back(w.centreIndex);
  // Five chunks east is outside the loaded chunks, so the frame runs nothing: the immediate
  // rebuild stays queued and no mesh is made.
  standInChunk(5, 0, 0);
  bridge.update(1);
  EXPECT_EQ(bridge.immediateRebuilds.size(), 1u);
  EXPECT_TRUE(bridge.chunkMeshes.empty());
  // Without a player nothing runs either, even when standing back in the centre chunk.
  bridge.view.hasPlayer = false;
  standInChunk(0, 0, 0);
  bridge.update(1);
  EXPECT_EQ(bridge.immediateRebuilds.size(), 1u);
}

TEST_F(MeshScheduling, MeshesOffTheGpuAreFreedBeyondTheFarRadius) {
  const int64_t near = int64_t(w.add(3, 0, 0));
  // 3 chunks away is inside the far radius of 12, and 14 is beyond it.
  const int64_t far = int64_t(w.add(14, 0, 0));
  for (int64_t i : {near, far}) {
    bridge.chunkMeshes[i].reset(new ChunkMesh());
    w.world.chunks[size_t(i)]->flags = 0;
  }
  bridge.evictChunkMeshes();
  EXPECT_EQ(bridge.chunkMeshes.count(near), 1u);
  EXPECT_EQ(bridge.chunkMeshes.count(far), 0u);
  // The evicted mesh's chunk is marked for rebuilding, so it is built again if it comes back into
  // range.
  EXPECT_EQ(w.world.chunks[size_t(far)]->flags & ChunkFlags::Rebuild, ChunkFlags::Rebuild);
  // Eviction also counts one more frame without drawing on both chunks, near and far alike.
  EXPECT_EQ(w.world.chunks[size_t(near)]->framesSinceDrawn, 1);
  EXPECT_EQ(w.world.chunks[size_t(far)]->framesSinceDrawn, 1);
}

TEST_F(MeshScheduling, SmoothLightingToggleMarksEveryChunkForRebuilding) {
  w.add(1, 0, 0);
  // Resident is set to show that the toggle only adds Rebuild and keeps the other flags.
  for (Chunk* c : w.world.chunks) c->flags = ChunkFlags::Resident;
  bridge.toggleSmoothLighting();
  EXPECT_TRUE(bridge.smoothLighting);
  for (Chunk* c : w.world.chunks) EXPECT_EQ(c->flags, ChunkFlags::Resident | ChunkFlags::Rebuild);
}

TEST(ChunkViewDot, ChunksAheadScoreNearOneAndChunksWellBehindScoreBelowTheCone) {
  const Float3 facing{1, 0, 0};
  // A chunk far ahead scores near 1; one 40 blocks behind scores below -0.5.
  EXPECT_NEAR(GraphicsBridge::chunkViewDot({1000, 0, 0}, facing), 1.0f, 1e-3);
  EXPECT_LT(GraphicsBridge::chunkViewDot({-40, 0, 0}, facing), -0.5f);
  // A chunk around the viewer sees a corner in front of it.
  EXPECT_GT(GraphicsBridge::chunkViewDot({0, 0, 0}, facing), 0.3f);
}

TEST(RenderDistances, FogAndSkyFollowTheDrawRadius) {
  GraphicsBridge b{GraphicsBridge::NoGraphics()};
  b.view.chunkDrawRadius = 10;
  // With a draw radius of 10, the fog starts at 112 blocks and the view reaches 160.16 blocks, or
  // 11 chunks.
  EXPECT_FLOAT_EQ(b.fogStart(), 112.0f);
  EXPECT_FLOAT_EQ(b.viewDistanceBlocks(), 160.16f);
  EXPECT_NEAR(b.viewDistanceBlocks() * 1.1f, 176.2f, 0.05f);
  EXPECT_EQ(b.viewDistanceChunks(), 11);
}

TEST(DigOverlay, ProgressPicksAnImageFromFirstToLast) {
  struct Case {
    size_t count;
    float progress;
    int index;
  };
  // Progress in [0, 1] picks an image: 0.111 of ten images still gives the first, one half gives
  // index 4, and 1.0 gives the last. A single image is index 0; progress out of range, NaN or no
  // images give -1.
  const Case cases[] = {{10, 0.0f, 0},  {10, 0.111f, 0}, {10, 0.5f, 4}, {10, 1.0f, 9},
                        {1, 0.0f, 0},   {1, 0.7f, 0},    {1, 1.0f, 0},  {10, -0.01f, -1},
                        {10, 1.5f, -1}, {0, 0.5f, -1},   {10, NAN, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(GraphicsBridge::digOverlayIndex(c.count, c.progress), c.index) << c.count << " " << c.progress;
}

TEST(RenderViewOfThePlayer, ComesFromTheCharacterAtThePlayerIndex) {
  MeshWorld w(0);
  std::unique_ptr<Character> player(new Character());
  player->position = Vertex<3, float>(1.0f, 2.0f, 3.0f);
  player->velocity = Vertex<3, float>(0.0f, 4.0f, 0.0f);
  w.world.characters.push_back(player.get());
  GraphicsBridge b{GraphicsBridge::NoGraphics()};
  // With only one character, index 1 is past the end and the view reports no player.
  b.playerIndex = 1;
  b.refreshView();
  EXPECT_FALSE(b.view.hasPlayer);
  b.playerIndex = 0;
  b.refreshView();
  EXPECT_TRUE(b.view.hasPlayer);
  EXPECT_FLOAT_EQ(b.view.position.z, 3.0f);
  EXPECT_FLOAT_EQ(b.view.velocity.y, 4.0f);
  // The eye sits a third of the 1.8 height above the character's position: 3 + 0.6.
  EXPECT_NEAR(b.view.eye.z, 3.0f + 1.8f / 3, 1e-5);
  EXPECT_FLOAT_EQ(b.view.height, 1.8f);
  EXPECT_NEAR(b.view.facing.x, player->getFacing()[0], 1e-6);
  // Empties the list before the character is destroyed.
  w.world.characters.clear();
}

TEST_F(MeshScheduling, ASlotTakenOverByAnotherChunkDoesNotShowTheMeshOfTheOneThatLeft) {
  MeshWorld world(1);
  GraphicsBridge b{GraphicsBridge::NoGraphics()};
  b.view = bridge.view;
  // One stone cell gives the centre six quads.
  world.set(3, 3, 3, BlockId::Stone);
  ASSERT_TRUE(b.updateChunkGraphics(world.centreIndex));
  ASSERT_EQ(b.chunkMeshes[world.centreIndex]->quadCount(), 6);

  // The chunk goes back to the worker and a chunk far away comes in, into the same slot.
  std::unique_ptr<Chunk> away(world.world.releaseChunk(uint64_t(world.centreIndex)));
  // Releasing the chunk drops the mesh stored under its index straight away.
  EXPECT_EQ(b.chunkMeshes.count(world.centreIndex), 0u);
  // The far chunk at (9, 0, 0) takes over the centre's index and starts with no mesh of its own.
  EXPECT_EQ(int64_t(world.add(9, 0, 0)), world.centreIndex);
  EXPECT_EQ(b.chunkMeshes.count(world.centreIndex), 0u);
}

TEST_F(MeshScheduling, ABusyWorldLockLeavesTheBuildToALaterFrameWithoutLosingIt) {
  MeshWorld world(1);
  GraphicsBridge b{GraphicsBridge::NoGraphics()};
  double t = 0;
  // Each clock read advances 0.001, one millisecond.
  b.clock = [&t] {
    const double now = t;
    t += 0.001;
    return now;
  };
  b.view = bridge.view;
  for (Chunk* c : world.world.chunks) c->flags = 0;
  world.world.setBlock(world.absX(3), world.absY(3), world.absZ(3), BlockId::Stone);

  // Another thread (a worker pass, a save) holds the World lock through the whole frame.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  // Holds the World lock until told to let go, and signals once it has taken it.
  std::thread holder([&] {
    std::lock_guard<Orvel::RecursiveMutex> lock(world.world.lock);
    std::unique_lock<std::mutex> l(m);
    held = true;
    cv.notify_all();
    cv.wait(l, [&] { return release; });
  });
  {
    // Waits until the lock is held before the frame starts.
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return held; });
  }
  b.frameCount = 1;
  const double start = t;
  b.updateChunkMeshes();
  // Finding the lock busy, the frame gives up after about two milliseconds of clock reads instead
  // of spending its whole budget.
  EXPECT_LT(t - start, 0.0065) << "the frame waited two milliseconds, not its whole budget";
  EXPECT_EQ(b.chunkMeshes.count(world.centreIndex), 0u);
  // The chunk stays marked and the edit stays in immediateRebuilds, so nothing is lost.
  EXPECT_TRUE(world.centre().flags & ChunkFlags::Rebuild);
  ASSERT_FALSE(b.immediateRebuilds.empty()) << "the edit waits for the next build frame";
  {
    std::lock_guard<std::mutex> l(m);
    release = true;
  }
  cv.notify_all();
  holder.join();

  // With the lock free, the next build frame makes the mesh and clears both flags.
  b.frameCount = 2;
  b.updateChunkMeshes();
  ASSERT_EQ(b.chunkMeshes.count(world.centreIndex), 1u);
  EXPECT_EQ(b.chunkMeshes[world.centreIndex]->quadCount(), 6);
  EXPECT_EQ(world.centre().flags & (ChunkFlags::Rebuild | ChunkFlags::Recolour), 0);
}
