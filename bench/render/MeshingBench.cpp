// The world renderer's costs on the real start island: building the meshes of lit chunks (flat
// and smooth light) and drawing one frame at draw radii of 6, 12 and 15 chunks into a hidden
// 1024 x 768 window.
#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchWorld.h"
#include "geometry/LLVertexArray.h"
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
          inner.push_back(worker.chunkMap.at(chunkKey(x, y, z)));
    for (Chunk* c : inner) worker.growTrees(c);
    for (Chunk* c : inner) worker.lightChunk(c);
    for (auto& entry : worker.chunkMap) {
      const uint64_t index = world.addChunk(entry.second);
      entry.second->flags |= ChunkFlags::Rebuild;
      (void)index;
    }
    // The World now owns the chunks.
    worker.chunkMap.clear();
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

void BM_ChunkMeshBuild(benchmark::State& state) {
  static Island* island = new Island(2);
  currentWorld = &island->world;
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  bridge.smoothLighting = state.range(0) != 0;
  buildAll(bridge, *island);
  for (auto _ : state) buildAll(bridge, *island);
  int64_t quads = 0;
  for (auto& entry : bridge.chunkMeshes) quads += entry.second->indexCount() / 6;
  state.counters["chunks"] = double(island->inner.size());
  state.counters["quads"] = double(quads);
  state.counters["per_chunk_us"] =
      benchmark::Counter(double(island->inner.size()) * double(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChunkMeshBuild)->Arg(0)->Arg(1)->ArgNames({"smooth"})->Unit(benchmark::kMillisecond);

constexpr int frameWidth = 1024, frameHeight = 768;

bool haveContext() {
  static int state = 0;
  if (state == 0) {
    state = -1;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* window =
        SDL_CreateWindow("bench", 0, 0, frameWidth, frameHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    if (!SDL_GL_CreateContext(window)) return false;
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    state = 1;
  }
  return state == 1;
}

// One frame of the world pass at the draw radius given, looking level across the island, with
// the game's projection (45 degrees, near 0.1, far 1000).
void BM_DrawFrame(benchmark::State& state) {
  if (!haveContext()) {
    state.SkipWithError("no OpenGL context (run under Xvfb)");
    return;
  }
  // Reaches past the largest radius measured; every radius draws from the same chunks.
  static Island* island = new Island(16);
  currentWorld = &island->world;
  buildBlockTypes(ORVEL_BENCH_STAGED_RESOURCES);
  BenchWorld::defineBlockFlags();
  GraphicsBridge::resourceFolder = std::string(ORVEL_BENCH_STAGED_RESOURCES) + "../Quillmere/Resources/";
  GraphicsBridge bridge;
  RenderView& v = bridge.view;
  v.hasPlayer = true;
  v.chunkDrawRadius = int32_t(state.range(0));
  v.streamingRadius = v.chunkDrawRadius + 8;
  v.viewAngle = 45;
  v.referenceBlock = {BenchWorld::startCx * 16, BenchWorld::startCy * 16, 5120256};
  v.position = {8, 8, 16};
  v.eye = v.position;
  v.facing = {0.8f, 0.6f, 0};
  buildAll(bridge, *island);
  const Chunk* here =
      island->world.chunkOfBlock(v.referenceBlock.x + 8, v.referenceBlock.y + 8, v.referenceBlock.z + 16);
  bridge.orderChunks(int64_t(island->world.chunkIndex.at(here->key)));

  glViewport(0, 0, frameWidth, frameHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, double(frameWidth) / double(frameHeight), 0.1, 1000);
  glMatrixMode(GL_MODELVIEW);
  // The first frame uploads the meshes.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bridge.drawWorld();
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bridge.drawWorld();
    glFinish();
  }
  size_t quads = 0;
  for (auto& entry : bridge.chunkMeshes) quads += size_t(entry.second->indexCount() / 6);
  state.counters["queued_chunks"] = double(bridge.drawQueue.size());
  state.counters["meshed_quads"] = double(quads);
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrame)->Arg(6)->Arg(12)->Arg(15)->ArgNames({"radius"})->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
