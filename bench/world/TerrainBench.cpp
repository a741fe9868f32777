#include <benchmark/benchmark.h>

#include "BenchWorld.h"

using namespace Quillmere;

namespace {

// One chunk of the start island's core: every cell is inside the island's range.
void BM_GenerateIslandChunk(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  for (auto _ : state) {
    Chunk c(BenchWorld::startCx, BenchWorld::startCy, BenchWorld::startCz + state.range(0));
    worker.generator->generate(&c);
    benchmark::DoNotOptimize(c.blocks.get());
  }
}
BENCHMARK(BM_GenerateIslandChunk)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// A chunk of open sky above every island.
void BM_GenerateEmptySkyChunk(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  for (auto _ : state) {
    Chunk c(BenchWorld::startCx, BenchWorld::startCy, BenchWorld::startCz + 9);
    worker.generator->generate(&c);
    benchmark::DoNotOptimize(c.flags);
  }
}
BENCHMARK(BM_GenerateEmptySkyChunk)->Unit(benchmark::kMicrosecond);

// Beside the island, inside its height range but outside its radius.
void BM_GenerateBesideIslandChunk(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  for (auto _ : state) {
    Chunk c(BenchWorld::startCx - 7, BenchWorld::startCy - 7, BenchWorld::startCz);
    worker.generator->generate(&c);
    benchmark::DoNotOptimize(c.flags);
  }
}
BENCHMARK(BM_GenerateBesideIslandChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
