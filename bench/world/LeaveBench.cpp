#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "BenchWorld.h"
#include "core/OrvelStreams.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

// Counts what a save writes, without keeping it: the leave is measured, not the disk.
class LeaveByteCounter : public Orvel::stream {
 public:
  void write(const void*, size_t n) override { written += n; }
  void read(void*, size_t) override { markFailed(); }
  size_t written = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the whole process, all its threads: on a loaded machine the save's
// wall time says little, while this divided by the cores at hand bounds it on an idle one.
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Moves every finished chunk of the worker's map into the world, as the game's take step does.
void takeFinishedChunks(World& world, OperariusTalpinis& worker) {
  std::lock_guard<Orvel::RecursiveMutex> w(world.lock);
  Orvel::ScopedLock m(worker.chunkMapLock);
  Orvel::ScopedLock s(worker.storeLock);
  std::vector<Chunk*> finished;
  for (const auto& e : worker.heldChunks())
    if (e.second->pendingWork == 0) finished.push_back(e.second);
  for (Chunk* c : finished) {
    c->flags |= ChunkFlags::Rebuild;
    world.addChunk(c);
    worker.takeReadyChunk(c->x >> 4, c->y >> 4, c->z >> 5);
  }
}

// Leaving a world while the worker streams at the game's draw distance (the streaming radius is
// the draw distance plus 8): the worker streams around the start island until it holds the
// given number of chunks, the finished ones taken into the world, with generation still under
// way; then the timed leave: the worker (with its generation crew) stops, both records are
// saved, and the worker is freed.
void BM_LeaveAWorldWhileItStreams(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  const int32_t drawDistance = int32_t(state.range(0));
  const size_t streamed = size_t(state.range(1));
  double stopSeconds = 0, saveSeconds = 0, saveProcessorSeconds = 0, freeSeconds = 0;
  size_t chunks = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<World> world(new World());
    std::unique_ptr<OperariusTalpinis> worker(new OperariusTalpinis(BenchWorld::seed));
    worker->world = world.get();
    worker->setStreamingRadius(drawDistance + 8);
    const float position[3] = {float(16 * BenchWorld::startCx + 8), float(16 * BenchWorld::startCy + 8),
                               float(32 * BenchWorld::startCz + 16)};
    const float still[3] = {0, 0, 0};
    worker->setPlayer(position, still);
    worker->startThread();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      size_t held = 0;
      {
        Orvel::ScopedLock guard(worker->storeLock);
        held = worker->loadedKeys().size() + worker->recordCount();
      }
      if (held >= streamed || std::chrono::steady_clock::now() > limit) break;
    }
    takeFinishedChunks(*world, *worker);
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    worker->stopThread();
    stopSeconds = secondsSince(start);
    start = std::chrono::steady_clock::now();
    const double cpuBefore = processSeconds();
    LeaveByteCounter out;
    worker->saveWorldRecords(*world, out);
    saveSeconds = secondsSince(start);
    saveProcessorSeconds = processSeconds() - cpuBefore;
    start = std::chrono::steady_clock::now();
    chunks = world->chunks.size() + worker->heldChunks().size() + worker->recordCount();
    bytes = out.written;
    worker.reset();
    freeSeconds = secondsSince(start);

    state.PauseTiming();
    world.reset();
    currentWorld = nullptr;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    state.ResumeTiming();
  }
  state.counters["chunks"] = double(chunks);
  state.counters["bytes"] = double(bytes);
  state.counters["stop_s"] = stopSeconds;
  state.counters["save_s"] = saveSeconds;
  state.counters["save_cpu_s"] = saveProcessorSeconds;
  state.counters["free_s"] = freeSeconds;
}
BENCHMARK(BM_LeaveAWorldWhileItStreams)
    ->ArgNames({"draw_distance", "chunks"})
    ->Args({6, 12000})
    ->Args({32, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
