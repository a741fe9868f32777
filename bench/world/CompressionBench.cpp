/*
 * Times compressing a generated chunk into a CompressedChunk record and restoring a chunk from
 * one, for two sample chunks chosen by the argument. Each benchmark generates its sample before
 * the timed loop.
 */
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "world/CompressedChunk.h"

using namespace Quillmere;

namespace {

// Arg 0: a chunk of the island's core (blocks and source light); 1: an all-air chunk.
std::unique_ptr<Chunk> sample(OperariusTalpinis& worker, int64_t kind) {
  // Kind 0 is the start chunk; any other kind is the chunk nine layers above it.
  std::unique_ptr<Chunk> c(
      new Chunk(BenchWorld::startCx, BenchWorld::startCy, BenchWorld::startCz + (kind == 0 ? 0 : 9)));
  worker.generator->generate(c.get());
  return c;
}

void BM_CompressChunk(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  auto c = sample(worker, state.range(0));
  for (auto _ : state) {
    std::unique_ptr<CompressedChunk> record(compressChunk(c.get(), false));
    benchmark::DoNotOptimize(record.get());
  }
}
BENCHMARK(BM_CompressChunk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RestoreChunk(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  auto c = sample(worker, state.range(0));
  // Compressed once outside the loop, so only decompression is timed.
  std::unique_ptr<CompressedChunk> record(compressChunk(c.get(), false));
  for (auto _ : state) {
    std::unique_ptr<Chunk> d(decompressChunk(record.get()));
    benchmark::DoNotOptimize(d.get());
  }
}
BENCHMARK(BM_RestoreChunk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
