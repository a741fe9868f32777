#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "BenchWorld.h"
#include "core/OrvelStreams.h"
#include "shell/WorldSaveFile.h"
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
    for (auto& e : worker.heldChunks()) lit += e.second->pendingWork == 0;
    generated = int64_t(worker.heldChunks().size() + worker.recordCount());
    state.ResumeTiming();
  }
  state.counters["chunks_lit"] = double(lit);
  state.counters["chunks_made"] = double(generated);
  state.counters["lit_per_s"] =
      benchmark::Counter(double(lit) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkerFillsTheBoxAroundThePlayer)->Unit(benchmark::kMillisecond)->Iterations(2);

// The positions the game takes around chunk p at a streaming radius: the disc of that radius
// in columns, layers -(radius / 2) .. radius / 2 - 1.
std::vector<Coord3> gameRange(const Coord3& p, int64_t radius) {
  std::vector<Coord3> range;
  for (int64_t dx = -radius; dx <= radius; ++dx)
    for (int64_t dy = -radius; dy <= radius; ++dy)
      for (int64_t dz = -(radius / 2); dz <= radius / 2 - 1; ++dz)
        if (dx * dx + dy * dy <= radius * radius) range.push_back({p.x + dx, p.y + dy, p.z + dz});
  return range;
}

// Waits until every position holds a finished chunk in the worker's map (as the game would
// find it); false after a minute. Chunks are finished roughly nearest first, so each look goes
// through the positions nearest first and stops at a few unfinished ones: the look must not hold
// chunkMapLock long enough to slow the worker down.
bool waitUntilFinished(OperariusTalpinis& worker, const Coord3& p, std::vector<Coord3> waiting) {
  auto distance = [&](const Coord3& c) {
    return (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y) + (c.z - p.z) * (c.z - p.z);
  };
  std::stable_sort(waiting.begin(), waiting.end(),
                   [&](const Coord3& a, const Coord3& b) { return distance(a) < distance(b); });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!waiting.empty()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    Orvel::ScopedLock guard(worker.chunkMapLock);
    size_t kept = 0, looked = 0, unfinished = 0;
    for (; looked < waiting.size() && unfinished < 16; ++looked) {
      const Coord3& w = waiting[looked];
      const Chunk* c = worker.findReadyChunk(w.x, w.y, w.z);
      if (c && c->pendingWork == 0) continue;
      ++unfinished;
      waiting[kept++] = w;
    }
    waiting.erase(waiting.begin() + ptrdiff_t(kept), waiting.begin() + ptrdiff_t(looked));
  }
  return true;
}

// A new world around the start island on the worker's own thread, from the start of the thread
// until the chunks given by `wanted` are all finished. Arguments: the game's streaming radius
// and the number of threads that generate terrain (0: as many as the machine has cores).
template <typename Wanted>
void runNewWorld(benchmark::State& state, Wanted wanted) {
  BenchWorld::defineBlockFlags();
  currentWorld = nullptr;
  const int32_t radius = int32_t(state.range(0));
  const int threads = int(state.range(1));
  size_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<OperariusTalpinis> worker(new OperariusTalpinis(BenchWorld::seed));
    worker->setStreamingRadius(radius);
    worker->setGenerationThreads(threads);
    const float position[3] = {float(16 * BenchWorld::startCx + 8), float(16 * BenchWorld::startCy + 8),
                               float(32 * BenchWorld::startCz + 16)};
    const float still[3] = {0, 0, 0};
    worker->setPlayer(position, still);
    const std::vector<Coord3> positions = wanted(worker->predictedChunk(), radius);
    count = positions.size();
    state.ResumeTiming();
    worker->startThread();
    const bool finished = waitUntilFinished(*worker, worker->predictedChunk(), positions);
    state.PauseTiming();
    worker->stopThread();
    worker.reset();
#ifdef __GLIBC__
    // Every iteration starts on memory fresh from the system, as a new world in the game does,
    // rather than on what the last one freed on this thread (which would favour one thread).
    malloc_trim(0);
#endif
    state.ResumeTiming();
    if (!finished) {
      state.SkipWithError("the worker did not finish the chunks within a minute");
      break;
    }
  }
  state.counters["chunks"] = double(count);
}

// Every chunk the game takes at the streaming radius generated, grown, lit and ready.
void BM_WorkerReadiesTheGamesRange(benchmark::State& state) { runNewWorld(state, gameRange); }
BENCHMARK(BM_WorkerReadiesTheGamesRange)
    ->ArgNames({"radius", "threads"})
    ->Args({14, 0})
    ->Args({14, 2})
    ->Args({14, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// A new world until the player's own chunk and the 26 around it are ready: the moment the game
// could be played.
void BM_NewWorldUntilThePlayersChunksAreReady(benchmark::State& state) {
  runNewWorld(state, [](const Coord3& p, int64_t) {
    std::vector<Coord3> block;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) block.push_back({p.x + dx, p.y + dy, p.z + dz});
    return block;
  });
}
BENCHMARK(BM_NewWorldUntilThePlayersChunksAreReady)
    ->ArgNames({"radius", "threads"})
    ->Args({14, 0})
    ->Args({14, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Fills nothing: the passes below measure the worker's bookkeeping alone.
struct NoTerrain : IslandGenerator {
  void generate(Chunk*) override {}
};

// A worker whose load box at the streaming radius around the start chunk is full, with
// everything within a few chunks beyond it loaded as well.
std::unique_ptr<OperariusTalpinis> fullBoxWorker(int32_t radius) {
  std::unique_ptr<OperariusTalpinis> worker(new OperariusTalpinis(BenchWorld::seed));
  worker->generator.reset(new NoTerrain());
  worker->setStreamingRadius(radius);
  const int64_t r = int64_t(radius) + 2;
  // No pre-generation beyond the box: every position the passes look at is loaded.
  worker->pregenerationRadius = r;
  for (int64_t dx = -r - 2; dx <= r + 2; ++dx)
    for (int64_t dy = -r - 2; dy <= r + 2; ++dy)
      for (int64_t dz = -(r / 2) - 1; dz <= r / 2; ++dz)
        worker->markLoaded(
            chunkKey(BenchWorld::startCx + dx, BenchWorld::startCy + dy, BenchWorld::startCz + dz));
  return worker;
}

// The player at the start chunk moved by `step` chunks along x.
void placePlayer(OperariusTalpinis& worker, int64_t step) {
  const float position[3] = {float(16 * (BenchWorld::startCx + step) + 8), float(16 * BenchWorld::startCy + 8),
                             float(32 * BenchWorld::startCz + 16)};
  const float still[3] = {0, 0, 0};
  worker.setPlayer(position, still);
}

// One load pass after the player has stepped into the next chunk, everything around it loaded
// already: what it costs the pass to find that there is nothing to create.
void BM_LoadPassAfterAStepOfOneChunk(benchmark::State& state) {
  std::unique_ptr<OperariusTalpinis> worker = fullBoxWorker(int32_t(state.range(0)));
  int64_t step = 0;
  placePlayer(*worker, step);
  worker->loadPass();
  for (auto _ : state) {
    step ^= 1;
    placePlayer(*worker, step);
    benchmark::DoNotOptimize(worker->loadPass());
  }
}
BENCHMARK(BM_LoadPassAfterAStepOfOneChunk)->ArgName("radius")->Arg(14)->Arg(6)->Unit(benchmark::kMicrosecond);

// A load pass and an unload pass while the player stands still with the box full: the worker's
// cost in every idle turn.
void BM_IdleTurn(benchmark::State& state) {
  std::unique_ptr<OperariusTalpinis> worker = fullBoxWorker(int32_t(state.range(0)));
  placePlayer(*worker, 0);
  worker->loadPass();
  worker->unloadPass();
  for (auto _ : state) {
    benchmark::DoNotOptimize(worker->loadPass());
    worker->unloadPass();
  }
}
BENCHMARK(BM_IdleTurn)->ArgName("radius")->Arg(14)->Unit(benchmark::kMicrosecond);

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
        Chunk* c = worker.heldChunks().at(chunkKey(x, y, z));
        worker.lightChunk(c);
      }
  for (int64_t x = cx - 4; x <= cx + 5; ++x)
    for (int64_t y = cy - 4; y <= cy + 5; ++y)
      for (int64_t z = cz - 1; z <= cz + 1; ++z) {
        Chunk* c = worker.heldChunks().at(chunkKey(x, y, z));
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

// The load of a save as the game reads it from memory (the World's record, then the worker's,
// with the worker made for the world's seed), from a world whose worker filled the box of the
// given streaming radius around the start island on this thread and then the box around a place
// `away` chunks east, the game holding the sphere of radius 6 around the start.
void BM_LoadASave(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  currentWorld = nullptr;
  std::vector<unsigned char> file;
  {
    World* world = new World();
    currentWorld = world;
    world->seed = BenchWorld::seed;
    world->chunkDimensions = {chunkSizeX, chunkSizeY, chunkSizeZ};
    OperariusTalpinis worker(BenchWorld::seed);
    worker.world = world;
    worker.streamingRadius = int32_t(state.range(0));
    const float still[3] = {0, 0, 0};
    for (int64_t shift : {state.range(1), int64_t(0)}) {
      const float position[3] = {float(16 * (BenchWorld::startCx + shift) + 8), float(16 * BenchWorld::startCy + 8),
                                 float(32 * BenchWorld::startCz + 16)};
      worker.setPlayer(position, still);
      for (int pass = 0; pass < 20000; ++pass) {
        const bool busy = worker.loadPass();
        worker.unloadPass();
        worker.freeRetired();
        if (!busy) break;
      }
    }
    {
      std::lock_guard<Orvel::RecursiveMutex> a(world->lock);
      Orvel::ScopedLock b(worker.chunkMapLock);
      Orvel::ScopedLock c(worker.storeLock);
      for (int64_t dx = -6; dx <= 6; ++dx)
        for (int64_t dy = -6; dy <= 6; ++dy)
          for (int64_t dz = -3; dz <= 2; ++dz) {
            if (dx * dx + dy * dy > 36) continue;
            const int64_t x = BenchWorld::startCx + dx, y = BenchWorld::startCy + dy, z = BenchWorld::startCz + dz;
            Chunk* chunk = worker.findReadyChunk(x, y, z);
            if (!chunk || chunk->pendingWork != 0) continue;
            world->addChunk(chunk);
            worker.takeReadyChunk(x, y, z);
          }
    }
    VectorStream out;
    WorldSaveFile::write(out, Vertex<3, int64_t>(0, 0, 0), Vertex<3, double>(0.0, 0.0, 0.0), world, &worker);
    file = std::move(out.bytes);
    worker.world = nullptr;
    WorldSaveFile::freeWorld(false);
  }
  size_t chunks = 0, records = 0;
  for (auto _ : state) {
    WorldSaveFile save;
    if (!save.read(file.data(), file.size())) {
      state.SkipWithError("the save was refused");
      break;
    }
    state.PauseTiming();
    chunks = save.world->chunks.size() + save.worker->heldChunks().size();
    records = save.worker->storedRecords().size();
    save.worker->world = nullptr;
    delete save.worker;
    WorldSaveFile::freeWorld(false);
    state.ResumeTiming();
  }
  state.counters["MB"] = double(file.size()) / 1048576.0;
  state.counters["chunks"] = double(chunks);
  state.counters["records"] = double(records);
}
BENCHMARK(BM_LoadASave)
    ->ArgNames({"radius", "away"})
    ->Args({14, 0})
    ->Args({14, 40})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
