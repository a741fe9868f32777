#include <benchmark/benchmark.h>

#include <vector>

#include "BenchWorld.h"
#include "core/OrvelStreams.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

// Collects a save in memory.
class VectorStream : public Orvel::stream {
 public:
  void write(const void* data, size_t n) override {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + n);
  }
  void read(void*, size_t) override { markFailed(); }
  std::vector<unsigned char> bytes;
};

// The worker's own passes, run in turn on this thread around the start island until the box of
// a streaming radius of 4 (load radius 6) is generated, grown and lit: chunks finished per second.
void BM_WorkerFillsTheBoxAroundThePlayer(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  currentWorld = nullptr;
  int64_t lit = 0, generated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OperariusTalpinis worker(BenchWorld::seed);
    worker.streamingRadius = 4;
    const float position[3] = {float(16 * BenchWorld::startCx + 8), float(16 * BenchWorld::startCy + 8),
                               float(32 * BenchWorld::startCz + 16)};
    const float still[3] = {0, 0, 0};
    worker.setPlayer(position, still);
    state.ResumeTiming();
    // 12 x 12 x 6 positions: at most 42 new chunks a pass.
    for (int pass = 0; pass < 40; ++pass) {
      worker.loadPass();
      worker.unloadPass();
      worker.freeRetired();
    }
    state.PauseTiming();
    lit = 0;
    for (auto& e : worker.chunkMap) lit += e.second->pendingWork == 0;
    generated = int64_t(worker.chunkMap.size() + worker.compressedChunkBuffer.size());
    state.ResumeTiming();
  }
  state.counters["chunks_lit"] = double(lit);
  state.counters["chunks_made"] = double(generated);
  state.counters["lit_per_s"] =
      benchmark::Counter(double(lit) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkerFillsTheBoxAroundThePlayer)->Unit(benchmark::kMillisecond)->Iterations(2);

// The World record of 300 lit island chunks, as the save thread writes it.
void BM_SaveThreeHundredChunks(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  OperariusTalpinis worker(BenchWorld::seed);
  const int64_t cx = BenchWorld::startCx, cy = BenchWorld::startCy, cz = BenchWorld::startCz;
  BenchWorld::generateBox(worker, cx - 5, cx + 6, cy - 5, cy + 6, cz - 2, cz + 3);
  World world;
  for (int64_t x = cx - 4; x <= cx + 5; ++x)
    for (int64_t y = cy - 4; y <= cy + 5; ++y)
      for (int64_t z = cz - 1; z <= cz + 1; ++z) {
        Chunk* c = worker.chunkMap.at(chunkKey(x, y, z));
        worker.lightChunk(c);
      }
  for (int64_t x = cx - 4; x <= cx + 5; ++x)
    for (int64_t y = cy - 4; y <= cy + 5; ++y)
      for (int64_t z = cz - 1; z <= cz + 1; ++z) {
        Chunk* c = worker.chunkMap.at(chunkKey(x, y, z));
        worker.takeReadyChunk(x, y, z);
        world.addChunk(c);
      }
  size_t bytes = 0;
  for (auto _ : state) {
    VectorStream out;
    out.bytes.reserve(4 << 20);
    world.serializeData(out);
    bytes = out.bytes.size();
    benchmark::DoNotOptimize(out.bytes.data());
  }
  state.counters["chunks"] = double(world.chunks.size());
  state.counters["bytes"] = double(bytes);
  currentWorld = nullptr;
}
BENCHMARK(BM_SaveThreeHundredChunks)->Unit(benchmark::kMillisecond);

}  // namespace
