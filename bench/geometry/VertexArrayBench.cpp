// Filling, reading and uploading a large vertex array, reading one back from a record, building
// boxes, and the range allocator under many allocate/free cycles. The upload needs an OpenGL
// context: run under Xvfb (xvfb-run -a bin/bench_geometry); without a display it is skipped.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "../support/HiddenGLContext.h"
#include "../support/ResidentMemory.h"
#include "core/OrvelStreams.h"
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

// Every float of an array that fits the cache read through a const view, one at a time or through
// the storage's address: what each read of client memory costs beyond the load itself.
LLVertexArray* readableArray() {
  LLVertexArray* array = new LLVertexArray(0x460, 16384, 0);
  float* floats = array->vertexData.data();
  for (size_t f = 0; f < array->vertexData.size(); ++f) floats[f] = static_cast<float>(f % 89);
  return array;
}

void BM_ReadFloatsByIndex(benchmark::State& state) {
  std::unique_ptr<LLVertexArray> array(readableArray());
  const LLVertexArray& view = *array;
  for (auto _ : state) {
    float sum = 0;
    for (size_t f = 0; f < view.vertexData.size(); ++f) sum += view.vertexData[f];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(view.vertexData.size()));
}
BENCHMARK(BM_ReadFloatsByIndex)->Unit(benchmark::kMicrosecond);

void BM_ReadFloatsByAddress(benchmark::State& state) {
  std::unique_ptr<LLVertexArray> array(readableArray());
  const LLVertexArray& view = *array;
  for (auto _ : state) {
    float sum = 0;
    const float* floats = view.vertexData.data();
    for (size_t f = 0; f < view.vertexData.size(); ++f) sum += floats[f];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(view.vertexData.size()));
}
BENCHMARK(BM_ReadFloatsByAddress)->Unit(benchmark::kMicrosecond);

// A record of a few hundred bytes that names about 200 MB of vertex room: what reading it costs
// in time and in memory the process really holds (residentGrowthBytes, the most any one read
// added while its array lived). The room is there for the array to grow into, not taken.
void BM_ReadRecordNamingLargeRoom(benchmark::State& state) {
  LLVertexArray small(0x460, 2, 3);
  small.accV(1)[2] = 1;
  std::vector<unsigned char> record(small.getSerializedSize());
  Orvel::mstream out(record.data(), record.size(), Orvel::ReadWrite);
  small.serializeData(out);
  const uint32_t capacity = (200u << 20) / 40;
  std::memcpy(record.data() + 26, &capacity, sizeof(capacity));  // the stored vertex capacity
  size_t growth = 0, room = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t before = residentBytes();
    state.ResumeTiming();
    LLVertexArray array(0x460, 0, 0);
    Orvel::mstream in(record.data(), record.size(), Orvel::ReadWrite);
    array.unserializeData(in);
    state.PauseTiming();
    const size_t after = residentBytes();
    if (in.failed()) {
      state.SkipWithError("the record was refused");
      return;
    }
    room = array.vertexBufferBytes();
    if (after > before) growth = std::max(growth, after - before);
    state.ResumeTiming();
  }
  state.counters["recordBytes"] = static_cast<double>(record.size());
  state.counters["roomBytes"] = static_cast<double>(room);
  state.counters["residentGrowthBytes"] = static_cast<double>(growth);
}
BENCHMARK(BM_ReadRecordNamingLargeRoom)->Unit(benchmark::kMicrosecond);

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
