// The world renderer's costs on the real start island: building the meshes of lit chunks (flat
// and smooth light) and drawing one frame at draw radii of 6, 12 and 15 chunks into a hidden
// 1024 x 768 window, alone and with the renderer's per-frame update before it (the whole of the
// main thread's world work in a frame of a player standing still).
#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../support/HiddenGLContext.h"
#include "BenchWorld.h"
#include "render/GraphicsBridge.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

constexpr int64_t layerLow = 160000, layerHigh = 160015;

// The island around the start, generated with a one-chunk border, trees grown and lit, then
// handed to a World. Made once; the chunks live until the program ends.
struct Island {
  explicit Island(int64_t reach) : worker(BenchWorld::seed), world(1, 1, 1) {
    BenchWorld::defineBlockFlags();
    const int64_t cx = BenchWorld::startCx, cy = BenchWorld::startCy;
    BenchWorld::generateBox(worker, cx - reach - 1, cx + reach + 1, cy - reach - 1, cy + reach + 1,
                            layerLow - 1, layerHigh + 1);
    for (int64_t x = cx - reach; x <= cx + reach; ++x)
      for (int64_t y = cy - reach; y <= cy + reach; ++y)
        for (int64_t z = layerLow; z <= layerHigh; ++z)
          inner.push_back(worker.heldChunks().at(chunkKey(x, y, z)));
    for (Chunk* c : inner) worker.growTrees(c);
    for (Chunk* c : inner) worker.lightChunk(c);
    // The World takes the chunks over.
    for (auto& entry : worker.takeHeldChunks()) {
      const uint64_t index = world.addChunk(entry.second);
      entry.second->flags |= ChunkFlags::Rebuild;
      (void)index;
    }
    for (Chunk* c : inner) innerIndices.push_back(int64_t(world.chunkIndex.at(c->key)));
  }

  OperariusTalpinis worker;
  World world;
  std::vector<Chunk*> inner;
  std::vector<int64_t> innerIndices;
};

void buildAll(GraphicsBridge& bridge, const Island& island) {
  for (size_t i = 0; i < island.inner.size(); ++i) {
    island.inner[i]->flags |= ChunkFlags::Rebuild;
    bridge.updateChunkGraphics(island.innerIndices[i]);
  }
}

// Rolling land everywhere around the viewer, as a world looks once its chunks have streamed in:
// hills of grass, dirt and stone with wooden posts, two chunk layers deep, lit by the sky, out to
// `reach` chunks (plus a border of neighbours) around chunk (0, 0, 0). With `cave`, a dark room
// is hollowed out of the stone deep under chunk (0, 0, 0), sealed from the land above.
struct Landscape {
  static bool inCave(int64_t x, int64_t y, int64_t z) {
    return x >= 1 && x <= 14 && y >= 1 && y <= 14 && z >= 2 && z <= 7;
  }

  static int height(int64_t x, int64_t y) {
    return int(30 + 9 * std::sin(double(x) * 0.05) + 8 * std::cos(double(y) * 0.043) +
               5 * std::sin(double(x + y) * 0.11));
  }

  explicit Landscape(int64_t reach, bool cave = false) : world(1, 1, 1) {
    BenchWorld::defineBlockFlags();
    for (int64_t cx = -reach - 1; cx <= reach + 1; ++cx)
      for (int64_t cy = -reach - 1; cy <= reach + 1; ++cy)
        for (int64_t cz = -1; cz <= 2; ++cz) {
          Chunk* c = new Chunk(cx, cy, cz);
          uint8_t* blocks = c->ensureBlocks();
          for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y) {
              const int64_t wx = cx * 16 + x, wy = cy * 16 + y;
              const int h = height(wx, wy);
              const bool post = (wx * 7 + wy * 13) % 61 == 0;
              for (int z = 0; z < 32; ++z) {
                const int64_t wz = cz * 32 + z;
                uint8_t type = BlockId::Air;
                if (wz < h - 3)
                  type = BlockId::Stone;
                else if (wz < h)
                  type = BlockId::Dirt;
                else if (wz == h)
                  type = BlockId::Grass;
                else if (post && wz <= h + 4)
                  type = BlockId::Wood;
                const bool hollow = cave && inCave(wx, wy, wz);
                if (hollow) type = BlockId::Air;
                const int i = localIndex(x, y, z);
                blocks[i] = type;
                c->skyLight.set(i, int8_t(hollow ? 0 : (type == BlockId::Air ? 15 : -1)));
              }
            }
          c->pendingWork = 0;
          c->flags = ChunkFlags::Rebuild;
          const uint64_t index = world.addChunk(c);
          if (std::abs(cx) <= reach && std::abs(cy) <= reach && cz >= 0 && cz <= 1)
            inner.push_back(int64_t(index));
        }
  }

  World world;
  std::vector<int64_t> inner;
};

void BM_ChunkMeshBuild(benchmark::State& state) {
  static Island* island = new Island(2);
  currentWorld = &island->world;
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  bridge.smoothLighting = state.range(0) != 0;
  buildAll(bridge, *island);
  for (auto _ : state) buildAll(bridge, *island);
  int64_t quads = 0;
  for (auto& entry : bridge.chunkMeshes) quads += entry.second->quadCount();
  state.counters["chunks"] = double(island->inner.size());
  state.counters["quads"] = double(quads);
  state.counters["per_chunk_us"] =
      benchmark::Counter(double(island->inner.size()) * double(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChunkMeshBuild)->Arg(0)->Arg(1)->ArgNames({"smooth"})->Unit(benchmark::kMillisecond);

constexpr int frameWidth = 1024, frameHeight = 768;

bool haveContext() { return haveHiddenGLContext(frameWidth, frameHeight); }

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One frame of the world pass at the draw radius given, from the eye height given, looking a
// little down across the land, with the game's projection (45 degrees, near 0.1, far 1000).
// With `withUpdate`, each frame starts with the renderer's update, as the game's frame does, so
// that the ordering, eviction and build passes are counted in their turns.
void drawFrames(benchmark::State& state, Landscape* land, float eyeZ, bool withUpdate = false) {
  if (!haveContext()) {
    state.SkipWithError("no OpenGL context (run under Xvfb)");
    return;
  }
  currentWorld = &land->world;
  buildBlockTypes(ORVEL_BENCH_STAGED_RESOURCES);
  BenchWorld::defineBlockFlags();
  GraphicsBridge::resourceFolder = std::string(ORVEL_BENCH_STAGED_RESOURCES) + "../Quillmere/Resources/";
  GraphicsBridge bridge;
  RenderView& v = bridge.view;
  v.hasPlayer = true;
  v.chunkDrawRadius = int32_t(state.range(0));
  v.streamingRadius = v.chunkDrawRadius + 8;
  v.viewAngle = 45;
  v.position = {8.5f, 8.5f, eyeZ};
  v.eye = v.position;
  v.facing = {0.8f, 0.55f, -0.15f};
  for (int64_t index : land->inner) {
    land->world.chunks[size_t(index)]->flags |= ChunkFlags::Rebuild;
    bridge.updateChunkGraphics(index);
  }
  const Chunk* here = land->world.chunkOfBlock(8, 8, int64_t(v.position.z));
  bridge.orderChunks(int64_t(land->world.chunkIndex.at(here->key)));

  glViewport(0, 0, frameWidth, frameHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, double(frameWidth) / double(frameHeight), 0.1, 1000);
  glMatrixMode(GL_MODELVIEW);
  // The first frame uploads the meshes.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bridge.drawWorld();
  glFinish();
  if (withUpdate) {
    // A player who has stood there a while: the copies of the meshes not drawn are deflated and
    // the meshes beyond the streaming radius are gone, so that the frames timed do only what
    // every such frame does.
    for (auto& entry : bridge.chunkMeshes)
      if (!entry.second->isResident()) entry.second->pack();
    for (int frame = 0; frame < 20; ++frame) {
      bridge.update(0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      bridge.drawWorld();
      glFinish();
    }
  }
  double updateSeconds = 0;
  for (auto _ : state) {
    if (withUpdate) {
      const double before = threadSeconds();
      bridge.update(0);
      updateSeconds += threadSeconds() - before;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bridge.drawWorld();
    glFinish();
  }
  if (withUpdate)
    state.counters["update_cpu_ms"] = updateSeconds * 1e3 / double(std::max<int64_t>(1, state.iterations()));
  size_t quads = 0;
  for (auto& entry : bridge.chunkMeshes) quads += size_t(entry.second->quadCount());
  // What one frame submits: the chunks that pass the view tests (the pass marks them drawn) and
  // their quads.
  for (auto& entry : bridge.chunkMeshes) land->world.chunks[size_t(entry.first)]->framesSinceDrawn = 1;
  bridge.drawWorld();
  glFinish();
  size_t drawnChunks = 0, drawnQuads = 0;
  for (auto& entry : bridge.chunkMeshes)
    if (land->world.chunks[size_t(entry.first)]->framesSinceDrawn == 0) {
      ++drawnChunks;
      drawnQuads += size_t(entry.second->quadCount());
    }
  state.counters["drawn_chunks"] = double(drawnChunks);
  state.counters["drawn_quads"] = double(drawnQuads);
  state.counters["queued_chunks"] = double(bridge.drawQueue.size());
  state.counters["meshed_quads"] = double(quads);
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Reaches past the largest radius measured; every radius draws from the same chunks.
Landscape* openLand() {
  static Landscape* land = new Landscape(16);
  return land;
}

// From eight blocks above the land.
void BM_DrawFrame(benchmark::State& state) { drawFrames(state, openLand(), float(Landscape::height(8, 8) + 8)); }

BENCHMARK(BM_DrawFrame)->Arg(6)->Arg(12)->Arg(15)->ArgNames({"radius"})->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same view with the renderer's update before every draw: its CPU column is the main
// thread's whole per-frame world work. Fifty frames hold five rounds of the ten-frame cycle of
// ordering, eviction and build passes.
void BM_GameFrame(benchmark::State& state) {
  drawFrames(state, openLand(), float(Landscape::height(8, 8) + 8), true);
}
BENCHMARK(BM_GameFrame)->Arg(6)->Arg(12)->Arg(15)->ArgNames({"radius"})->Iterations(50)->UseRealTime()->Unit(benchmark::kMillisecond);

// From the cave under the same land: the land above is hidden by the stone over the room.
void BM_DrawFrameInCave(benchmark::State& state) {
  static Landscape* land = new Landscape(16, true);
  drawFrames(state, land, 4.5f);
}
BENCHMARK(BM_DrawFrameInCave)
    ->Arg(15)
    ->ArgNames({"radius"})
    ->Iterations(40)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
