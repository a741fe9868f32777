#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchWorld.h"
#include "world/StandardGenerator.h"

using namespace Quillmere;

namespace {

// Reports the time per generated block, so that chunk sets of any size compare.
void reportPerVoxel(benchmark::State& state, size_t chunksPerIteration) {
  const double voxels = double(chunksPerIteration) * double(chunkCells);
  state.counters["chunks"] = double(chunksPerIteration);
  state.counters["ns_per_voxel"] = benchmark::Counter(
      voxels * double(state.iterations()) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void generateAll(OperariusTalpinis& worker, const std::vector<Coord3>& coords) {
  for (const Coord3& c : coords) {
    Chunk chunk(c.x, c.y, c.z);
    worker.generator->generate(&chunk);
    benchmark::DoNotOptimize(chunk.blocks.get());
    benchmark::DoNotOptimize(chunk.flags);
  }
}

// Every other chunk in x and y of the start island's bounding cylinder: the chunks whose
// columns reach within the island's radius and whose layers reach into its height range,
// the empty ones among them included.
std::vector<Coord3> islandCylinderChunks(OperariusTalpinis& worker) {
  const StandardGenerator& g = static_cast<const StandardGenerator&>(*worker.generator);
  const IslandShape s = g.islandOf(StandardGenerator::macroChunkOfStartPoint());
  const int64_t zLow = int64_t(float(s.centreZ) - s.height * 0.5f) >> 5;
  const int64_t zHigh = int64_t(float(s.centreZ) + s.height * 0.5f) >> 5;
  const int64_t reach = int64_t(s.radius) + 1;
  std::vector<Coord3> coords;
  for (int64_t cx = (s.centreX - reach) >> 4; cx <= (s.centreX + reach) >> 4; cx += 2)
    for (int64_t cy = (s.centreY - reach) >> 4; cy <= (s.centreY + reach) >> 4; cy += 2) {
      // The chunk's nearest column to the centre.
      const int64_t nx = std::max(cx * 16, std::min(s.centreX, cx * 16 + 15)) - s.centreX;
      const int64_t ny = std::max(cy * 16, std::min(s.centreY, cy * 16 + 15)) - s.centreY;
      if (float(nx * nx + ny * ny) > s.radius * s.radius) continue;
      for (int64_t cz = zLow; cz <= zHigh; ++cz) coords.push_back({cx, cy, cz});
    }
  return coords;
}

void BM_GenerateIslandCylinder(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  const std::vector<Coord3> coords = islandCylinderChunks(worker);
  for (auto _ : state) generateAll(worker, coords);
  reportPerVoxel(state, coords.size());
}
BENCHMARK(BM_GenerateIslandCylinder)->Unit(benchmark::kMillisecond);

// One chunk of the start island's core: every cell is inside the island's range.
void BM_GenerateIslandChunk(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  for (auto _ : state) {
    Chunk c(BenchWorld::startCx, BenchWorld::startCy, BenchWorld::startCz + state.range(0));
    worker.generator->generate(&c);
    benchmark::DoNotOptimize(c.blocks.get());
  }
  reportPerVoxel(state, 1);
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
  reportPerVoxel(state, 1);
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
  reportPerVoxel(state, 1);
}
BENCHMARK(BM_GenerateBesideIslandChunk)->Unit(benchmark::kMicrosecond);

// A mixed region: 8 x 4 chunk columns through the whole height of the macro-chunk layer,
// across the start island's eastern rim into the neighbouring island's macro-chunk, with
// sky above and below, chunks beyond the radius, rims and cores.
void BM_GenerateMixedRegion(benchmark::State& state) {
  OperariusTalpinis worker(BenchWorld::seed);
  std::vector<Coord3> coords;
  for (int64_t cx = BenchWorld::startCx + 3; cx <= BenchWorld::startCx + 10; ++cx)
    for (int64_t cy = BenchWorld::startCy - 2; cy <= BenchWorld::startCy + 1; ++cy)
      for (int64_t cz = 160000; cz <= 160015; ++cz) coords.push_back({cx, cy, cz});
  for (auto _ : state) generateAll(worker, coords);
  reportPerVoxel(state, coords.size());
}
BENCHMARK(BM_GenerateMixedRegion)->Unit(benchmark::kMillisecond);

}  // namespace
