#include <benchmark/benchmark.h>

#include "BenchWorld.h"

using namespace Quillmere;

namespace {

// A 9 x 9-column region through the start island's whole height (16 chunk layers), end to end:
// generate it with a one-chunk border, grow the trees of every inner chunk, then light them.
void BM_Region9x9(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  const int64_t cx = BenchWorld::startCx, cy = BenchWorld::startCy;
  const int64_t z0 = 160000, z1 = 160015;
  int64_t inner = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OperariusTalpinis worker(BenchWorld::seed);
    state.ResumeTiming();
    BenchWorld::generateBox(worker, cx - 5, cx + 5, cy - 5, cy + 5, z0 - 1, z1 + 1);
    std::vector<Chunk*> order;
    for (int64_t x = cx - 4; x <= cx + 4; ++x)
      for (int64_t y = cy - 4; y <= cy + 4; ++y)
        for (int64_t z = z0; z <= z1; ++z) order.push_back(worker.heldChunks().at(chunkKey(x, y, z)));
    for (Chunk* c : order) worker.growTrees(c);
    for (Chunk* c : order) worker.lightChunk(c);
    inner = int64_t(order.size());
  }
  state.counters["chunks"] = double(inner);
  state.counters["per_chunk_us"] =
      benchmark::Counter(double(inner) * double(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Region9x9)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
