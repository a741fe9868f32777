// The world renderer's costs on the real start island: building the meshes of lit chunks (flat
// and smooth light) and drawing one frame of a six-chunk draw radius into a hidden window.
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
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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

// One frame of the world pass at a draw radius of 6, looking level across the island.
void BM_DrawFrameRadius6(benchmark::State& state) {
  if (!haveContext()) {
    state.SkipWithError("no OpenGL context (run under Xvfb)");
    return;
  }
  static Island* island = new Island(7);
  currentWorld = &island->world;
  buildBlockTypes(ORVEL_BENCH_STAGED_RESOURCES);
  BenchWorld::defineBlockFlags();
  GraphicsBridge::resourceFolder = std::string(ORVEL_BENCH_STAGED_RESOURCES) + "../Quillmere/Resources/";
  GraphicsBridge bridge;
  RenderView& v = bridge.view;
  v.hasPlayer = true;
  v.chunkDrawRadius = 6;
  v.streamingRadius = 14;
  v.viewAngle = 45;
  v.referenceBlock = {BenchWorld::startCx * 16, BenchWorld::startCy * 16, 5120256};
  v.position = {8, 8, 16};
  v.eye = v.position;
  v.facing = {0.8f, 0.6f, 0};
  buildAll(bridge, *island);
  const Chunk* here =
      island->world.chunkOfBlock(v.referenceBlock.x + 8, v.referenceBlock.y + 8, v.referenceBlock.z + 16);
  bridge.orderChunks(int64_t(island->world.chunkIndex.at(here->key)));

  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(v.viewAngle, 640.0 / 480.0, 0.1, 1.2 * bridge.viewDistanceBlocks());
  glMatrixMode(GL_MODELVIEW);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bridge.drawWorld();
    glFinish();
  }
  state.counters["drawn_chunks"] = double(bridge.drawQueue.size());
}
BENCHMARK(BM_DrawFrameRadius6)->Unit(benchmark::kMillisecond);

}  // namespace
