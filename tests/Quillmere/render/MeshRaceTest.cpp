// The game thread meshes World chunks while the world worker lights and grows trees into them:
// every build must read the chunks whole, and a change the worker makes during a build must not
// be lost, so that once the worker has stopped and the renderer has caught up, every mesh is the
// one the final chunk contents give. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Quillmere/world/WorldFixtures.h"
#include "render/ChunkMesh.h"
#include "render/ChunkMesher.h"
#include "render/GraphicsBridge.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

constexpr uint16_t meshBits = ChunkFlags::Rebuild | ChunkFlags::Recolour;

// Flat stone ground below groundTop with grass on top: cheap to make, and the tree pass grows
// trees on it across chunk borders.
struct FlatGenerator : IslandGenerator {
  int64_t groundTop = 0;
  void generate(Chunk* c) override {
    bool filled = false;
    for (int lx = 0; lx < 16; ++lx)
      for (int ly = 0; ly < 16; ++ly)
        for (int lz = 31; lz >= 0; --lz) {
          const int64_t z = c->z + lz;
          if (z >= groundTop) continue;
          const int i = localIndex(lx, ly, lz);
          c->ensureBlocks()[i] = z == groundTop - 1 ? BlockId::Grass : BlockId::Stone;
          c->skyLight.cell(i) = -1;
          c->ensureSourceLight()[i] = -1;
          const int column = columnIndex(lx, ly);
          if (c->columnTop[column] == -1) c->columnTop[column] = int8_t(lz);
          c->columnBottom[column] = int8_t(lz);
          filled = true;
        }
    if (!filled) c->flags |= ChunkFlags::GeneratedEmpty;
  }
};

// The game's side of the chunk exchange: the disc of the given radius around the player, layers
// -1 .. 1, is taken in as soon as each chunk is finished; what lies beyond goes back.
struct Exchange {
  Exchange(OperariusTalpinis& w, World& world, int64_t radius) : worker(w), world(world), radius(radius) {
    worker.world = &world;
  }
  bool inDisc(const Chunk& c, int64_t lowZ, int64_t highZ) const {
    const int64_t dx = (c.x >> 4) - player.x, dy = (c.y >> 4) - player.y, dz = (c.z >> 5) - player.z;
    return dx * dx + dy * dy <= radius * radius && dz >= lowZ && dz <= highZ;
  }
  void take() {
    std::lock_guard<Orvel::RecursiveMutex> a(world.lock);
    Orvel::ScopedLock b(worker.chunkMapLock);
    Orvel::ScopedLock c(worker.storeLock);
    for (int64_t dx = -radius; dx <= radius; ++dx)
      for (int64_t dy = -radius; dy <= radius; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const int64_t cx = player.x + dx, cy = player.y + dy, cz = player.z + dz;
          if (dx * dx + dy * dy > radius * radius || world.hasChunk(cx, cy, cz)) continue;
          Chunk* ready = worker.findReadyChunk(cx, cy, cz);
          if (!ready || ready->pendingWork != 0) continue;
          ready->flags |= ChunkFlags::Rebuild;
          world.addChunk(ready);
          worker.takeReadyChunk(cx, cy, cz);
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
      if (!ch || inDisc(*ch, -1, 1)) continue;
      bool busy = false;
      for (int k = 0; k < 27; ++k) busy |= worker.lightingChunks()[k] == ch;
      if (busy) continue;
      world.releaseChunk(i);
      worker.giveChunk(ch);
    }
  }
  bool hasAllInRange() {
    std::lock_guard<Orvel::RecursiveMutex> a(world.lock);
    for (int64_t dx = -radius; dx <= radius; ++dx)
      for (int64_t dy = -radius; dy <= radius; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz)
          if (dx * dx + dy * dy <= radius * radius && !world.hasChunk(player.x + dx, player.y + dy, player.z + dz))
            return false;
    return true;
  }

  OperariusTalpinis& worker;
  World& world;
  int64_t radius;
  Coord3 player;
};

bool neighbourhoodLoaded(const World& world, const Chunk& c) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        if (!world.hasChunk((c.x >> 4) + dx, (c.y >> 4) + dy, (c.z >> 5) + dz)) return false;
  return true;
}

// Chunks the renderer still has to build: dirty, with all their neighbours there.
int dirtyBuildable(World& world) {
  int dirty = 0;
  for (Chunk* c : world.chunks)
    if (c && (c->flags & meshBits) && !(c->flags & ChunkFlags::GeneratedEmpty) && neighbourhoodLoaded(world, *c))
      ++dirty;
  return dirty;
}

// What the mesh holds against what the chunk's contents give now; empty when they agree.
std::string meshDifference(const World& world, const Chunk& chunk, const ChunkMesh& mesh) {
  std::vector<float> groups[6];
  int groupVertices[6];
  ChunkMesher mesher(world, false);
  if (!mesher.gatherNeighbourhood(chunk)) return "neighbourhood missing";
  const int total = mesher.build(groups, groupVertices);
  if (total != mesh.vertexCount())
    return std::to_string(mesh.vertexCount()) + " vertices, the chunk gives " + std::to_string(total);
  if (!mesh.hasLocalCopy() && total > 0) return "no vertices to compare";
  const std::vector<float> held = mesh.localVertices();
  int v = 0;
  for (int f = 0; f < 6; ++f) {
    if (mesh.firstQuad(f) != v / 4) return "face group " + std::to_string(f) + " starts elsewhere";
    for (int i = 0; i < groupVertices[f]; ++i, ++v) {
      const float* expected = &groups[f][size_t(i) * ChunkMesh::floatsPerVertex];
      const float* got = &held[size_t(v) * ChunkMesh::floatsPerVertex];
      for (int k = 0; k < 6; ++k)
        if (got[k] != expected[k]) return "vertex " + std::to_string(v) + " differs";
    }
  }
  return "";
}

}  // namespace

TEST(MeshRace, MeshesMatchTheChunksAfterTheWorkerGrewAndLitIntoThemWhileTheGameMeshed) {
  WorldFixtures::defineBlockFlags();
  World world(0, 0, 0);
  OperariusTalpinis worker(11);
  FlatGenerator* flat = new FlatGenerator();
  worker.generator.reset(flat);
  worker.setStreamingRadius(4);
  worker.pregenerationRadius = 6;
  Exchange game(worker, world, 3);
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  bridge.view.hasPlayer = true;
  bridge.view.chunkDrawRadius = 3;
  bridge.view.streamingRadius = 12;

  // The player jumps to a fresh area again and again. The game takes each chunk as soon as it is
  // finished, and the passes of the chunks finished after it light and grow trees into it.
  const Coord3 start{WorldFixtures::startCx, WorldFixtures::startCy, WorldFixtures::startCz};
  flat->groundTop = 32 * start.z + 28;
  auto movePlayer = [&](int64_t step) {
    game.player = {start.x + 20 * step, start.y + (step % 2), start.z};
    const float position[3] = {float(16 * game.player.x + 8), float(16 * game.player.y + 8),
                               float(32 * game.player.z + 16)};
    const float still[3] = {0, 0, 0};
    worker.setPlayer(position, still);
    bridge.view.position = {position[0], position[1], position[2]};
  };
  movePlayer(0);
  worker.startThread();

  const int jumps = 3;
  int steps = 0, framesWithBuilds = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  for (int frame = 0; std::chrono::steady_clock::now() < limit; ++frame) {
    if (frame % 3 == 0) game.take();
    if (frame % 3 == 1) game.handBack();
    if (frame % 3 == 2 && game.hasAllInRange()) {
      if (steps == jumps) break;
      movePlayer(++steps);
    }
    framesWithBuilds += dirtyBuildable(world) > 0;
    bridge.update(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.stopThread();
  ASSERT_EQ(steps, jumps) << "the walk finished in time";
  EXPECT_GT(framesWithBuilds, 0);

  // The worker is still: the renderer catches up with what it left.
  for (int frame = 0; frame < 3000 && (dirtyBuildable(world) > 0 || frame < 20); ++frame) bridge.update(0);
  ASSERT_EQ(dirtyBuildable(world), 0);

  int compared = 0, trees = 0;
  for (size_t i = 0; i < world.chunks.size(); ++i) {
    Chunk* c = world.chunks[i];
    if (!c || (c->flags & ChunkFlags::GeneratedEmpty) || !neighbourhoodLoaded(world, *c)) continue;
    auto mesh = bridge.chunkMeshes.find(int64_t(i));
    ASSERT_NE(mesh, bridge.chunkMeshes.end()) << "chunk " << c->key << " has no mesh";
    EXPECT_EQ(meshDifference(world, *c, *mesh->second), "") << "chunk " << c->key;
    ++compared;
    for (int k = 0; k < chunkCells; ++k) trees += c->blockAt(k) == BlockId::Wood;
  }
  EXPECT_GT(compared, 0);
  EXPECT_GT(trees, 0) << "trees grew in the meshed chunks";
  worker.world = nullptr;
}

// The worker's passes run straight on World chunks, from a second thread, again and again, while
// the game thread keeps meshing them: each pass writes light (and trees) into the very cells the
// meshes are made from, and flags the chunks at its start and its end.
TEST(MeshRace, PassesOverWorldChunksDuringMeshingLeaveNoStaleMesh) {
  WorldFixtures::defineBlockFlags();
  World world(0, 0, 0);
  OperariusTalpinis worker(11);
  worker.world = &world;
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  bridge.view.hasPlayer = true;
  bridge.view.chunkDrawRadius = 3;
  bridge.view.streamingRadius = 12;

  // Five by five by three chunks of flat ground whose grass lies near the top of the middle layer.
  const Coord3 centre{WorldFixtures::startCx, WorldFixtures::startCy, WorldFixtures::startCz};
  FlatGenerator flat;
  flat.groundTop = 32 * centre.z + 20;
  std::vector<Chunk*> passed;
  for (int64_t dx = -2; dx <= 2; ++dx)
    for (int64_t dy = -2; dy <= 2; ++dy)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        Chunk* c = new Chunk(centre.x + dx, centre.y + dy, centre.z + dz);
        flat.generate(c);
        c->pendingWork = 0;
        world.addChunk(c);
        if (std::llabs(dx) <= 1 && std::llabs(dy) <= 1 && dz == 0) passed.push_back(c);
      }
  bridge.view.position = {float(16 * centre.x + 8), float(16 * centre.y + 8), float(32 * centre.z + 16)};

  std::atomic<bool> done{false};
  std::thread passes([&] {
    for (int round = 0; round < 6; ++round)
      for (Chunk* c : passed) {
        c->pendingWork = PendingWork::Lighting | PendingWork::Trees;
        worker.growTrees(c);
        worker.lightChunk(c);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    done = true;
  });
  int frames = 0;
  while (!done.load()) {
    bridge.update(0);
    ++frames;
  }
  passes.join();
  EXPECT_GT(frames, 10);

  for (int frame = 0; frame < 3000 && (dirtyBuildable(world) > 0 || frame < 20); ++frame) bridge.update(0);
  ASSERT_EQ(dirtyBuildable(world), 0);
  int compared = 0, sunlit = 0;
  for (Chunk* c : passed) {
    if (!neighbourhoodLoaded(world, *c)) continue;
    auto mesh = bridge.chunkMeshes.find(world.getChunkIndex(c->x, c->y, c->z));
    ASSERT_NE(mesh, bridge.chunkMeshes.end()) << "chunk " << c->key << " has no mesh";
    EXPECT_EQ(meshDifference(world, *c, *mesh->second), "") << "chunk " << c->key;
    ++compared;
    for (int k = 0; k < chunkCells; ++k) sunlit += c->skyLight[k] == 15;
  }
  EXPECT_EQ(compared, 9);
  EXPECT_GT(sunlit, 0) << "the passes lit the chunks";
  worker.world = nullptr;
}
