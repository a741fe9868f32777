// Memory over a long journey: the worker streams the real terrain around a player who walks 150
// chunks in a straight line, and the game takes the disc around the player into the World and
// hands back what falls behind. Reports how large the World's chunk list and index grow, the
// resident memory after the first fill and at the end, how many records the worker keeps (which
// grows with the ground covered, by design) and the bytes of those it keeps in memory (the far
// ones go to its scratch file once there are many; see GlideBench for a journey long enough).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "BenchWorld.h"
#include "world/CompressedChunk.h"
#include "world/World.h"
#include "../support/ResidentMemory.h"

using namespace Quillmere;

namespace {

void BM_LongTravel(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  for (auto _ : state) {
    World world(0, 0, 0);
    OperariusTalpinis worker(BenchWorld::seed);
    worker.setStreamingRadius(2);
    worker.pregenerationRadius = 4;
    worker.world = &world;
    const int64_t radius = 3;
    Coord3 player{BenchWorld::startCx, BenchWorld::startCy, BenchWorld::startCz};
    auto inDisc = [&](const Chunk& c) {
      const int64_t dx = (c.x >> 4) - player.x, dy = (c.y >> 4) - player.y, dz = (c.z >> 5) - player.z;
      return dx * dx + dy * dy <= radius * radius && dz >= -1 && dz <= 0;
    };
    size_t largestList = 0, largestIndex = 0;
    double startMegabytes = 0;
    const int steps = int(state.range(0));
    for (int step = 0; step <= steps; ++step) {
      player.x = BenchWorld::startCx + step;
      const float position[3] = {float(16 * player.x + 8), float(16 * player.y + 8), float(32 * player.z + 16)};
      const float still[3] = {0, 0, 0};
      worker.setPlayer(position, still);
      for (int pass = 0; pass < 8 && worker.loadPass(); ++pass) {
      }
      worker.unloadPass();
      worker.freeRetired();
      for (uint64_t i = 0; i < world.chunks.size(); ++i) {
        Chunk* c = world.chunks[i];
        if (!c || inDisc(*c)) continue;
        world.releaseChunk(i);
        worker.giveChunk(c);
      }
      Orvel::ScopedLock mapGuard(worker.chunkMapLock);
      for (int64_t dx = -radius; dx <= radius; ++dx)
        for (int64_t dy = -radius; dy <= radius; ++dy)
          for (int64_t dz = -1; dz <= 0; ++dz) {
            Chunk* ready = worker.findReadyChunk(player.x + dx, player.y + dy, player.z + dz);
            if (!ready || ready->pendingWork != 0 || !inDisc(*ready)) continue;
            world.addChunk(ready);
            worker.takeReadyChunk(player.x + dx, player.y + dy, player.z + dz);
          }
      largestList = std::max(largestList, world.chunks.size());
      largestIndex = std::max(largestIndex, world.chunkIndex.size());
      if (step == 0) startMegabytes = residentMegabytes();
    }
    uint64_t compressedBytes = 0;
    for (const auto& e : worker.storedRecords())
      compressedBytes += e.second->image.length + e.second->sourceLight.length + e.second->blocks.length;
    state.counters["world_slots_max"] = double(largestList);
    state.counters["world_index_max"] = double(largestIndex);
    state.counters["rss_start_MB"] = startMegabytes;
    state.counters["rss_end_MB"] = residentMegabytes();
    state.counters["worker_records"] = double(worker.recordCount());
    state.counters["worker_records_in_memory_MB"] = double(compressedBytes) / (1024.0 * 1024.0);
    worker.world = nullptr;
    currentWorld = nullptr;
  }
}
BENCHMARK(BM_LongTravel)->Arg(150)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
