// Filling and uploading a large vertex array, building boxes, and the range allocator under
// many allocate/free cycles. The upload needs an OpenGL context: run under Xvfb
// (xvfb-run -a bin/bench_geometry); without a display it is skipped.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "../support/HiddenGLContext.h"
#include "geometry/BoxMeshBuilders.h"
#include "geometry/LLVertexArray.h"

namespace {

const int kQuads = 100000;

void fillQuads(LLVertexArray& array, int quads) {
  for (int q = 0; q < quads; ++q) {
    const int v = array.allocateVertices(4);
    const int i = array.allocateIndices(4);
    for (int j = 0; j < 4; ++j) {
      float* p = array.accV(v + j);
      p[0] = static_cast<float>(q % 317) + (j & 1);
      p[1] = static_cast<float>(q / 317) + (j >> 1);
      p[2] = 0;
      float* n = array.accN(v + j);
      n[0] = n[1] = 0;
      n[2] = 1;
      float* c = array.accC(v + j);
      c[0] = c[1] = c[2] = c[3] = 1;
      *array.accI(i + j) = static_cast<uint32_t>(v + j);
    }
  }
}

void BM_FillQuads(benchmark::State& state) {
  for (auto _ : state) {
    LLVertexArray array(0x460, 1, 0);
    fillQuads(array, kQuads);
    benchmark::DoNotOptimize(array.vertexData.data());
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_FillQuads)->Unit(benchmark::kMillisecond);

// The same writes into an array whose storage is already there: the cost of the accessors and
// the allocator without the growth of the storage.
void BM_RefillQuads(benchmark::State& state) {
  LLVertexArray array(0x460, 1, 0);
  fillQuads(array, kQuads);
  const LLVertexArray::Range allVertices(0, array.activeSize), allIndices(0, array.indexCount());
  for (auto _ : state) {
    array.freeRanges(allVertices, allIndices);
    fillQuads(array, kQuads);
    benchmark::DoNotOptimize(array.vertexData.data());
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RefillQuads)->Unit(benchmark::kMillisecond);

bool haveContext() { return haveHiddenGLContext(64, 64); }

void BM_UploadQuads(benchmark::State& state) {
  if (!haveContext()) {
    state.SkipWithError("no OpenGL context (run under xvfb-run)");
    return;
  }
  LLVertexArray array(0x460, 1, 0);
  fillQuads(array, kQuads);
  const GLenum usage = state.range(0) ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
  for (auto _ : state) {
    array.solidify(usage);
    glFinish();
  }
  array.releaseBuffers();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(array.vertexBufferBytes() + 4 * array.indexData.capacity()));
}
BENCHMARK(BM_UploadQuads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MapAndRewriteColours(benchmark::State& state) {
  if (!haveContext()) {
    state.SkipWithError("no OpenGL context (run under xvfb-run)");
    return;
  }
  LLVertexArray array(0x460, 1, 0);
  fillQuads(array, kQuads);
  array.solidify(GL_DYNAMIC_DRAW);
  for (auto _ : state) {
    array.map(GL_WRITE_ONLY);
    for (int v = 0; v < array.activeSize; ++v) array.accC(v)[0] = 0.5f;
    array.unmap();
    glFinish();
  }
  array.releaseBuffers();
  state.SetItemsProcessed(state.iterations() * array.activeSize);
}
BENCHMARK(BM_MapAndRewriteColours)->Unit(benchmark::kMillisecond);

void BM_AddBoxes(benchmark::State& state) {
  const btTransform transform = btTransform::getIdentity();
  const Vertex<3, float> size(1, 2, 3);
  const Vertex<4, float> colour(1, 1, 1, 1);
  const TextureRect rect(0, 0, 1, 1);
  for (auto _ : state) {
    LLVertexArray array(0x460, 1, 0);
    for (int b = 0; b < 10000; ++b)
      benchmark::DoNotOptimize(addBox(array, transform, size, colour, rect, false));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_AddBoxes)->Unit(benchmark::kMillisecond);

// A shared array holding `live` meshes of mixed sizes; each cycle frees a random one and
// allocates a replacement, as the world renderer does when mechanisms change.
void BM_AllocatorChurn(benchmark::State& state) {
  const int live = static_cast<int>(state.range(0));
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> quadsOf(2, 24);
  LLVertexArray array(0x460, 1, 0);
  std::vector<MeshRange> meshes(static_cast<size_t>(live));
  auto allocate = [&](MeshRange& m) {
    const int quads = quadsOf(random);
    m.vertexCount = 4 * quads;
    m.indexCount = 4 * quads;
    m.vertexStart = array.allocateVertices(4 * quads);
    m.indexStart = array.allocateIndices(4 * quads);
  };
  for (MeshRange& m : meshes) allocate(m);
  std::uniform_int_distribution<int> pick(0, live - 1);
  auto cycle = [&]() {
    MeshRange& m = meshes[static_cast<size_t>(pick(random))];
    array.freeRanges(m);
    allocate(m);
  };
  // Let fragmentation and the array's size settle first, so that the timed cycles measure the
  // allocator rather than the occasional doubling of the storage.
  for (int i = 0; i < 20 * live; ++i) cycle();
  array.capacity *= 2;
  array.reallocate();
  for (auto _ : state) cycle();
  state.counters["freeVertexRanges"] = static_cast<double>(array.freeVertexRanges().size());
  state.counters["vertices"] = array.activeSize;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AllocatorChurn)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
