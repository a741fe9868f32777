// What chunks cost in memory: bytes per chunk as the world holds them (all air in open sky, all
// air in the dark, full of ground), and the heap the worker fills the game's default load box with.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchWorld.h"
#include "world/World.h"
#include "../support/ResidentMemory.h"

using namespace Quillmere;

namespace {

size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Heap bytes per chunk of 512 restored copies of each kind, lit by the worker's own pass: an
// all-air chunk in open sky and a chunk of the start island's core.
void BM_BytesPerChunk(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  currentWorld = nullptr;
  OperariusTalpinis worker(BenchWorld::seed);
  const int64_t cx = BenchWorld::startCx, cy = BenchWorld::startCy, cz = BenchWorld::startCz;
  // A column through the island: sky above, ground, dark air below.
  BenchWorld::generateBox(worker, cx - 1, cx + 1, cy - 1, cy + 1, cz - 12, cz + 12);
  for (int64_t z = cz - 11; z <= cz + 11; ++z) worker.growTrees(worker.heldChunks().at(chunkKey(cx, cy, z)));
  for (int64_t z = cz + 11; z >= cz - 11; --z) worker.lightChunk(worker.heldChunks().at(chunkKey(cx, cy, z)));
  Chunk* kinds[2] = {worker.heldChunks().at(chunkKey(cx, cy, cz + 11)),
                     worker.heldChunks().at(chunkKey(cx, cy, cz))};
  double perChunk[2] = {0, 0};
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      std::unique_ptr<CompressedChunk> record(compressChunk(kinds[k], false));
      std::vector<std::unique_ptr<Chunk>> copies;
      copies.reserve(512);
      const size_t before = heapInUse();
      for (int i = 0; i < 512; ++i) copies.emplace_back(decompressChunk(record.get()));
      perChunk[k] = double(heapInUse() - before) / 512.0;
    }
  }
  state.counters["air_bytes"] = perChunk[0];
  state.counters["ground_bytes"] = perChunk[1];
}
BENCHMARK(BM_BytesPerChunk)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worker's own passes, in turn on this thread, until the box of the game's default streaming
// radius (14: load radius 16) around the start island is generated, grown and lit; then the heap
// the worker holds and the resident size of the process.
void BM_WorkerHeapForTheDefaultLoadBox(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  currentWorld = nullptr;
  for (auto _ : state) {
    const size_t heapBefore = heapInUse();
    std::unique_ptr<OperariusTalpinis> worker(new OperariusTalpinis(BenchWorld::seed));
    worker->streamingRadius = int32_t(state.range(0));
    const float position[3] = {float(16 * BenchWorld::startCx + 8), float(16 * BenchWorld::startCy + 8),
                               float(32 * BenchWorld::startCz + 16)};
    const float still[3] = {0, 0, 0};
    worker->setPlayer(position, still);
    for (int pass = 0; pass < 5000; ++pass) {
      const bool busy = worker->loadPass();
      worker->unloadPass();
      worker->freeRetired();
      if (!busy) break;
    }
    size_t chunks = worker->heldChunks().size(), empty = 0;
    for (auto& e : worker->heldChunks()) empty += !e.second->blocks;
    state.counters["chunks"] = double(chunks);
    state.counters["empty_chunks"] = double(empty);
    state.counters["records"] = double(worker->storedRecords().size());
    state.counters["heap_MB"] = double(heapInUse() - heapBefore) / 1048576.0;
    state.counters["resident_MB"] = double(residentBytes()) / 1048576.0;
  }
}
BENCHMARK(BM_WorkerHeapForTheDefaultLoadBox)->Arg(14)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
