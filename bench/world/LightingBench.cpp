#include <benchmark/benchmark.h>

#include "BenchWorld.h"

using namespace Quillmere;

namespace {

// The chunks around one chunk of the island, generated once; each iteration restores them and
// runs one pass. With litNeighbours the 26 around it have had their own lighting pass first
// (the last chunk of an area to be lit); without, they all still wait (the first one).
struct Neighbourhood {
  Neighbourhood(int64_t cz, bool litNeighbours) : worker(BenchWorld::seed) {
    BenchWorld::defineBlockFlags();
    const int64_t cx = BenchWorld::startCx - 2, cy = BenchWorld::startCy;
    BenchWorld::generateBox(worker, cx - 2, cx + 2, cy - 2, cy + 2, cz - 2, cz + 2);
    centre = worker.heldChunks().at(chunkKey(cx, cy, cz));
    if (litNeighbours)
      for (int64_t x = cx - 1; x <= cx + 1; ++x)
        for (int64_t y = cy - 1; y <= cy + 1; ++y)
          for (int64_t z = cz - 1; z <= cz + 1; ++z) {
            Chunk* c = worker.heldChunks().at(chunkKey(x, y, z));
            if (c != centre) worker.lightChunk(c);
          }
    // A pass writes only into the 27 chunks around the centre: restoring those is enough.
    for (int64_t x = cx - 1; x <= cx + 1; ++x)
      for (int64_t y = cy - 1; y <= cy + 1; ++y)
        for (int64_t z = cz - 1; z <= cz + 1; ++z) {
          Chunk* c = worker.heldChunks().at(chunkKey(x, y, z));
          saved.emplace_back(new Chunk(0, 0, 0));
          BenchWorld::copyChunk(*saved.back(), *c);
          live.push_back(c);
        }
  }
  void restore() {
    for (size_t i = 0; i < live.size(); ++i) BenchWorld::copyChunk(*live[i], *saved[i]);
  }
  OperariusTalpinis worker;
  Chunk* centre;
  std::vector<Chunk*> live;
  std::vector<std::unique_ptr<Chunk>> saved;
};

void BM_LightChunk(benchmark::State& state) {
  Neighbourhood n(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    n.restore();
    state.ResumeTiming();
    n.worker.lightChunk(n.centre);
  }
}
// 160010: the island's top with open sky above; 160007: inside it; 160016: open sky. A fixed
// count of iterations: the restore between them costs far more than a pass in open sky.
BENCHMARK(BM_LightChunk)
    ->ArgsProduct({{160010, 160007, 160016}, {0, 1}})
    ->ArgNames({"cz", "litNeighbours"})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// A chunk of open sky among lit ones, lit over and over: it stays one level and every pass does
// the same work, so no restore sits between the passes. The neighbourhood lookup is included.
void BM_LightOpenSkyChunk(benchmark::State& state) {
  Neighbourhood n(160016, true);
  for (auto _ : state) n.worker.lightChunk(n.centre);
  state.counters["uniform"] = n.centre->skyLight.data() ? 0 : 1;
}
BENCHMARK(BM_LightOpenSkyChunk)->Unit(benchmark::kMicrosecond);

void BM_GrowTrees(benchmark::State& state) {
  Neighbourhood n(state.range(0), false);
  int64_t wood = 0;
  for (auto _ : state) {
    state.PauseTiming();
    n.restore();
    state.ResumeTiming();
    n.worker.growTrees(n.centre);
  }
  for (Chunk* c : n.live)
    for (int i = 0; i < chunkCells; ++i) wood += c->blockAt(i) == BlockId::Wood;
  state.counters["wood"] = double(wood);
}
BENCHMARK(BM_GrowTrees)->Arg(160010)->Arg(160009)->Unit(benchmark::kMicrosecond);

}  // namespace
