// Memory over ten minutes of gliding: the worker runs on its own thread with its generation crew,
// as in the game, streaming the real terrain around a player who glides in a straight line at
// the glider's top speed (20 blocks a second) with the game's streaming radius at draw distance
// 6 (14 chunks, so the worker loads 16). The game side takes the disc around the player into the
// World and hands back what falls behind, as the game widget does. The player moves on only once
// the ground near it is in the World, so the journey may run faster or slower than real time but
// covers the ground of the given number of seconds. A step whose ground does not come in within
// ten seconds goes on without it (counted as a stall).
//
// Reports resident memory when the journey starts (the surroundings filled) and when it ends,
// their ratio, which should stay under 1.1, and the growth (the game itself starts near 250 MB,
// so the growth measured here against it is what stays within a tenth); malloc's view (in use,
// free inside its arenas); what the worker keeps compressed (records and their bytes); and the
// chunk counts. A line per minute of travel goes to stderr. At the end, how long a save of the
// world and the worker takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "../support/ResidentMemory.h"
#include "BenchWorld.h"
#include "core/OrvelStreams.h"
#include "world/CompressedChunk.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

constexpr int64_t drawRadius = 6;
constexpr int64_t streamingRadius = drawRadius + 8;
constexpr double glideSpeed = 20.0;  // blocks a second

struct Snapshot {
  double residentMB = 0, inUseMB = 0, freeMB = 0;
  size_t records = 0, spilled = 0, worldChunks = 0, workerChunks = 0;
  double recordMB = 0, spillIndexMB = 0, spillFileMB = 0;
};

Snapshot snapshot(World& world, OperariusTalpinis& worker) {
  Snapshot s;
  s.residentMB = residentMegabytes();
  const struct mallinfo2 m = mallinfo2();
  s.inUseMB = double(m.uordblks + m.hblkhd) / 1048576.0;
  s.freeMB = double(m.fordblks) / 1048576.0;
  std::lock_guard<Orvel::RecursiveMutex> worldGuard(world.lock);
  Orvel::ScopedLock mapGuard(worker.chunkMapLock);
  Orvel::ScopedLock storeGuard(worker.storeLock);
  s.records = worker.recordCount();
  s.spilled = worker.spilled().size();
  s.spillIndexMB = double(worker.spilled().memoryBytes()) / 1048576.0;
  s.spillFileMB = double(worker.spilled().fileBytes()) / 1048576.0;
  uint64_t bytes = 0;
  for (const auto& e : worker.storedRecords())
    bytes += e.second->image.length + e.second->sourceLight.length + e.second->blocks.length;
  s.recordMB = double(bytes) / 1048576.0;
  s.workerChunks = worker.heldChunks().size();
  for (Chunk* c : world.chunks) s.worldChunks += c != nullptr;
  return s;
}

void print(const char* when, double seconds, const Snapshot& s) {
  std::fprintf(stderr,
               "%s %5.0f s: resident %6.1f MB, malloc in use %6.1f MB, free in arenas %6.1f MB, "
               "records %7zu (in memory %6.1f MB; spilled %7zu, index %5.1f MB, file %6.1f MB), "
               "world chunks %5zu, worker chunks %5zu\n",
               when, seconds, s.residentMB, s.inUseMB, s.freeMB, s.records, s.recordMB, s.spilled,
               s.spillIndexMB, s.spillFileMB, s.worldChunks, s.workerChunks);
}

// Counts what a save would write.
class CountingStream : public Orvel::stream {
 public:
  CountingStream() : Orvel::stream(Orvel::ReadWrite) {}
  void write(const void*, size_t n) override { written += n; }
  void read(void*, size_t) override { markFailed(); }
  size_t bytesWritten() override { return written; }
  size_t written = 0;
};

// The game widget's exchange, whole at once: every finished chunk of the disc comes into the World
// and every chunk beyond it goes back to the worker.
void exchange(World& world, OperariusTalpinis& worker, const Coord3& p) {
  const int64_t R = streamingRadius;
  std::lock_guard<Orvel::RecursiveMutex> worldGuard(world.lock);
  Orvel::ScopedLock mapGuard(worker.chunkMapLock);
  Orvel::ScopedLock storeGuard(worker.storeLock);
  Chunk* const* working = worker.lightingChunks();
  for (uint64_t i = 0; i < world.chunks.size(); ++i) {
    Chunk* c = world.chunks[i];
    if (!c) continue;
    const int64_t dx = (c->x >> 4) - p.x, dy = (c->y >> 4) - p.y, dz = (c->z >> 5) - p.z;
    if (dx * dx + dy * dy <= R * R && std::llabs(dz) <= R / 2) continue;
    if (std::find(working, working + 27, c) != working + 27) continue;
    world.releaseChunk(i);
    worker.giveChunk(c);
  }
  for (int64_t a = -R; a <= R; ++a)
    for (int64_t b = -R; b <= R; ++b) {
      if (a * a + b * b > R * R) continue;
      for (int64_t dz = -(R / 2); dz < R / 2; ++dz) {
        const int64_t x = p.x + a, y = p.y + b, z = p.z + dz;
        if (world.hasChunk(x, y, z)) continue;
        Chunk* ready = worker.findReadyChunk(x, y, z);
        if (!ready || ready->pendingWork != 0) continue;
        ready->flags |= ChunkFlags::Rebuild;
        world.addChunk(ready);
        worker.takeReadyChunk(x, y, z);
      }
    }
}

// Whether the World holds every chunk of the game's disc around the player that the worker can
// finish: those its box around the predicted position (two seconds ahead) holds with all their
// neighbours. In play the worker keeps up with the glide and these are all in.
bool groundIn(World& world, OperariusTalpinis& worker, const Coord3& p) {
  const int64_t R = streamingRadius, reach = worker.boundedLoadRadius() - 2;
  const Coord3 ahead = worker.predictedChunk();
  std::lock_guard<Orvel::RecursiveMutex> worldGuard(world.lock);
  for (int64_t a = -R; a <= R; ++a)
    for (int64_t b = -R; b <= R; ++b)
      for (int64_t dz = -(R / 2); dz < R / 2; ++dz) {
        const int64_t x = p.x + a, y = p.y + b, ex = x - ahead.x, ey = y - ahead.y;
        if (a * a + b * b > R * R || ex * ex + ey * ey > reach * reach) continue;
        if (!world.hasChunk(x, y, p.z + dz)) return false;
      }
  return true;
}

void BM_GlideTenMinutes(benchmark::State& state) {
  BenchWorld::defineBlockFlags();
  const double seconds = double(state.range(0));
  for (auto _ : state) {
    World world(0, 0, 0);
    OperariusTalpinis worker(BenchWorld::seed);
    worker.world = &world;
    worker.setStreamingRadius(int32_t(streamingRadius));
    if (state.range(1) != 0) worker.recordsKeptInMemory = SIZE_MAX;
    const double startX = 16.0 * BenchWorld::startCx + 8, y = 16.0 * BenchWorld::startCy + 8,
                 z = 32.0 * BenchWorld::startCz + 16;
    const float velocity[3] = {float(glideSpeed), 0, 0};
    auto place = [&](double x) {
      const float position[3] = {float(x), float(y), float(z)};
      worker.setPlayer(position, velocity);
      return Coord3{int64_t(x) >> 4, int64_t(y) >> 4, int64_t(z) >> 5};
    };
    Coord3 p = place(startX);
    worker.startThread();
    // The surroundings fill before the journey starts, as behind the game's buffering window.
    int stalls = 0;
    const auto waitForGround = [&](const Coord3& at, double limit) {
      const auto t0 = std::chrono::steady_clock::now();
      for (;;) {
        exchange(world, worker, at);
        if (groundIn(world, worker, at)) return;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() > limit) {
          ++stalls;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    waitForGround(p, 120.0);
    // A few more exchanges let the rest of the disc come in.
    for (int i = 0; i < 200; ++i) {
      exchange(world, worker, p);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Snapshot start = snapshot(world, worker);
    print("start", 0, start);
    Snapshot end = start;
    // A frame of the game every twentieth of a second of travel: one block at glide speed.
    const int64_t frames = int64_t(seconds * glideSpeed);
    for (int64_t f = 1; f <= frames; ++f) {
      const Coord3 next = place(startX + double(f));
      if (next != p) waitForGround(next, 10.0);
      p = next;
      exchange(world, worker, p);
      if (f % int64_t(60 * glideSpeed) == 0 || f == frames) {
        end = snapshot(world, worker);
        print("after", double(f) / glideSpeed, end);
      }
    }
    worker.stopThread();
    CountingStream save;
    const auto saveStart = std::chrono::steady_clock::now();
    worker.saveWorldRecords(world, save);
    state.counters["save_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - saveStart).count();
    state.counters["save_MB"] = double(save.written) / 1048576.0;
    state.counters["rss_start_MB"] = start.residentMB;
    state.counters["rss_end_MB"] = end.residentMB;
    state.counters["rss_ratio"] = end.residentMB / start.residentMB;
    state.counters["rss_growth_MB"] = end.residentMB - start.residentMB;
    state.counters["malloc_in_use_start_MB"] = start.inUseMB;
    state.counters["malloc_in_use_end_MB"] = end.inUseMB;
    state.counters["malloc_free_end_MB"] = end.freeMB;
    state.counters["records"] = double(end.records);
    state.counters["records_in_memory_MB"] = end.recordMB;
    state.counters["spilled"] = double(end.spilled);
    state.counters["spill_index_MB"] = end.spillIndexMB;
    state.counters["spill_file_MB"] = end.spillFileMB;
    state.counters["world_chunks"] = double(end.worldChunks);
    state.counters["stalls"] = double(stalls);
    state.counters["worker_chunks"] = double(end.workerChunks);
    for (uint64_t i = 0; i < world.chunks.size(); ++i)
      if (Chunk* c = world.releaseChunk(i)) delete c;
    worker.world = nullptr;
    currentWorld = nullptr;
  }
}
// Arguments: seconds of gliding; 1 to keep every record in memory (as before they could be
// spilled), for comparison.
BENCHMARK(BM_GlideTenMinutes)->Args({600, 0})->Args({600, 1})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
