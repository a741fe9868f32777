// Resident memory once a world is loaded and meshed around the player, at draw radii of 6 and 15
// chunks. Each radius is measured in a child process of its own: a process's resident size
// hardly ever shrinks, so a second load in the same process would be measured on top of the
// first. The child runs the world worker's passes on its own thread around the start island
// until the load sphere is complete, takes the finished chunks into a World as the game does,
// builds every mesh the renderer's ordering passes ask for, draws one 1024 x 768 frame (which
// moves the meshes in view into OpenGL buffers), runs the eviction rounds that pack the copies
// left waiting and reports what it holds. Without a display
// (run under Xvfb for the full figure) the meshes stay in their CPU copies and the driver is
// not counted.
#include <GL/glew.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "../support/HiddenGLContext.h"
#include "BenchWorld.h"
#include "render/GraphicsBridge.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

struct Figures {
  double residentMB = 0, peakMB = 0, heapMB = 0, meshMB = 0, meshCopyMB = 0;
  double worldChunks = 0, missingChunks = 0, workerChunks = 0, compressedChunks = 0, meshes = 0, quads = 0;
  double seconds = 0, withGL = 0, standingFrames = 0;
};

// A "Vm..." line of /proc/self/status, in megabytes.
double statusMB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atof(line.c_str() + n + 1) / 1024.0;
  return 0;
}

Figures loadAndMesh(int32_t drawRadius) {
  Figures out;
  const auto start = std::chrono::steady_clock::now();
  const bool gl = haveHiddenGLContext(1024, 768);
  if (gl) {
    buildBlockTypes(ORVEL_BENCH_STAGED_RESOURCES);
    GraphicsBridge::resourceFolder = std::string(ORVEL_BENCH_STAGED_RESOURCES) + "../Quillmere/Resources/";
  }
  BenchWorld::defineBlockFlags();
  World world(1, 1, 1);
  currentWorld = &world;
  OperariusTalpinis worker(BenchWorld::seed);
  worker.world = &world;
  // The game keeps chunks out to its streaming radius, eight beyond the draw radius.
  const int32_t streaming = drawRadius + 8;
  worker.setStreamingRadius(streaming);
  const int64_t cx = BenchWorld::startCx, cy = BenchWorld::startCy, cz = BenchWorld::startCz;
  const float position[3] = {float(16 * cx + 8), float(16 * cy + 8), float(32 * cz + 16)};
  const float still[3] = {0, 0, 0};
  worker.setPlayer(position, still);

  // The game's pull: ready chunks within the streaming radius (and half of it vertically).
  auto pull = [&]() {
    Orvel::ScopedLock mapGuard(worker.chunkMapLock);
    int64_t taken = 0;
    out.missingChunks = 0;
    const int64_t R = streaming;
    for (int64_t dz = -(R / 2); dz <= R / 2; ++dz)
      for (int64_t a = -R; a <= R; ++a)
        for (int64_t b = -R; b <= R; ++b) {
          if (a * a + b * b > R * R) continue;
          const int64_t x = cx + a, y = cy + b, z = cz + dz;
          if (world.hasChunk(x, y, z)) continue;
          Chunk* chunk = worker.findReadyChunk(x, y, z);
          if (chunk == nullptr || chunk->pendingWork != 0) {
            out.missingChunks += 1;
            continue;
          }
          chunk->flags |= ChunkFlags::Rebuild;
          world.addChunk(chunk);
          worker.takeReadyChunk(x, y, z);
          ++taken;
        }
    return taken;
  };
  // Until many passes in a row bring nothing new: what is still missing then lies at the edge
  // of the worker's box, where chunks wait for neighbours that are never made, and the worker
  // has gone on to generating ahead.
  int idle = 0;
  for (int pass = 0; pass < 20000 && idle < 40; ++pass) {
    const bool busy = worker.loadPass();
    worker.unloadPass();
    worker.freeRetired();
    idle = pull() > 0 ? 0 : idle + 1;
    if (!busy && idle > 0) break;
  }

  std::unique_ptr<GraphicsBridge> made(gl ? new GraphicsBridge() : new GraphicsBridge(GraphicsBridge::NoGraphics()));
  GraphicsBridge& bridge = *made;
  RenderView& v = bridge.view;
  v.hasPlayer = true;
  v.chunkDrawRadius = drawRadius;
  v.streamingRadius = streaming;
  v.position = {position[0], position[1], position[2]};
  v.eye = v.position;
  const Chunk* here = world.findChunk(chunkKey(cx, cy, cz));
  if (here) {
    const int64_t hereIndex = int64_t(world.chunkIndex.at(here->key));
    // The inner and the outer ordering pass, each followed by every build it queued.
    for (int orderingPass = 0; orderingPass < 2; ++orderingPass) {
      bridge.orderChunks(hereIndex);
      for (const auto& entry : bridge.buildQueue) {
        Chunk* chunk = entry.chunk >= 0 && uint64_t(entry.chunk) < world.chunks.size()
                           ? world.chunks[size_t(entry.chunk)]
                           : nullptr;
        if (!chunk || !(chunk->flags & (ChunkFlags::Rebuild | ChunkFlags::Recolour))) continue;
        if (bridge.updateChunkGraphics(entry.chunk))
          chunk->flags &= ~(ChunkFlags::Rebuild | ChunkFlags::Recolour);
      }
    }
  }

  if (gl) {
    v.facing = {0.8f, 0.55f, -0.15f};
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1024.0 / 768.0, 0.1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bridge.drawWorld();
    glFinish();
    out.withGL = 1;
  }
  // The eviction rounds of the following frames (one in ten) pack the copies still waiting, a
  // few a round: as many rounds as that takes, and the frames they stand for.
  int rounds = 0;
  for (bool waiting = true; waiting && rounds < 100000; ++rounds) {
    bridge.evictChunkMeshes();
    waiting = false;
    for (auto& entry : bridge.chunkMeshes) waiting = waiting || (entry.second->hasLocalCopy() && !entry.second->isPacked());
  }
  out.standingFrames = 10.0 * rounds;

  for (Chunk* c : world.chunks) out.worldChunks += c != nullptr;
  out.workerChunks = double(worker.heldChunks().size());
  out.compressedChunks = double(worker.recordCount());
  for (auto& entry : bridge.chunkMeshes) {
    out.meshes += 1;
    out.quads += entry.second->quadCount();
    out.meshMB += double(entry.second->localBytes() + entry.second->bufferBytes()) / (1024.0 * 1024.0);
    out.meshCopyMB += double(entry.second->localBytes()) / (1024.0 * 1024.0);
  }
  const struct mallinfo2 heap = mallinfo2();
  out.heapMB = double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
  out.residentMB = statusMB("VmRSS:");
  out.peakMB = statusMB("VmHWM:");
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

// Measures in a child process of its own, so that each run starts from a fresh heap and its
// resident figures are not those of the runs before; the figures come back over a pipe.
template <typename Result, typename Measure>
bool measureInChild(benchmark::State& state, Result& figures, const Measure& measure) {
  int channel[2];
  if (pipe(channel) != 0) {
    state.SkipWithError("no pipe");
    return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const Result measured = measure();
    const ssize_t written = write(channel[1], &measured, sizeof measured);
    _exit(written == ssize_t(sizeof measured) ? 0 : 1);
  }
  close(channel[1]);
  const ssize_t got = child > 0 ? read(channel[0], &figures, sizeof figures) : -1;
  close(channel[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  if (got != ssize_t(sizeof figures)) {
    state.SkipWithError("the measuring process failed");
    return false;
  }
  return true;
}

void BM_ResidentMemoryLoadedAndMeshed(benchmark::State& state) {
  Figures figures;
  for (auto _ : state)
    if (!measureInChild(state, figures, [&] { return loadAndMesh(int32_t(state.range(0))); })) return;
  state.counters["resident_MB"] = figures.residentMB;
  state.counters["peak_resident_MB"] = figures.peakMB;
  state.counters["heap_MB"] = figures.heapMB;
  state.counters["mesh_MB"] = figures.meshMB;
  // Of which the meshes' CPU copies (those not in OpenGL buffers).
  state.counters["mesh_copy_MB"] = figures.meshCopyMB;
  state.counters["world_chunks"] = figures.worldChunks;
  state.counters["missing_chunks"] = figures.missingChunks;
  state.counters["with_gl"] = figures.withGL;
  state.counters["worker_chunks"] = figures.workerChunks;
  state.counters["compressed_chunks"] = figures.compressedChunks;
  state.counters["meshes"] = figures.meshes;
  state.counters["quads"] = figures.quads;
  state.counters["load_s"] = figures.seconds;
  state.counters["standing_frames"] = figures.standingFrames;
}
BENCHMARK(BM_ResidentMemoryLoadedAndMeshed)
    ->Arg(6)
    ->Arg(15)
    ->ArgNames({"radius"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// A journey at draw radius 6 without a display: the player glides east at 8 blocks a second for
// the minutes given, frames at 60 a second. Every frame the renderer updates (orders, builds,
// evicts and packs its meshes); every third the game's chunk exchange runs (the worker's passes
// around the player, ready chunks within the streaming radius taken in, those beyond handed
// back). Reports the resident size after the first minute and the growth a minute after it.
struct Journey {
  double afterFirstMinuteMB = 0, endMB = 0, growthPerMinuteMB = 0, meshCopyMB = 0, meshes = 0, worldChunks = 0;
};

Journey travel(int minutes) {
  Journey out;
  BenchWorld::defineBlockFlags();
  World world(1, 1, 1);
  currentWorld = &world;
  OperariusTalpinis worker(BenchWorld::seed);
  worker.world = &world;
  const int32_t drawRadius = 6, streaming = drawRadius + 8;
  worker.setStreamingRadius(streaming);
  GraphicsBridge bridge{GraphicsBridge::NoGraphics()};
  RenderView& v = bridge.view;
  v.hasPlayer = true;
  v.chunkDrawRadius = drawRadius;
  v.streamingRadius = streaming;
  v.viewAngle = 45;
  v.facing = {1, 0, 0};
  const double speed = 8.0 / 60.0;
  Float3 position{float(16 * BenchWorld::startCx + 8), float(16 * BenchWorld::startCy + 8),
                  float(32 * BenchWorld::startCz + 16)};
  const int64_t frames = int64_t(minutes) * 3600;
  for (int64_t frame = 0; frame < frames; ++frame) {
    position.x = float(16 * BenchWorld::startCx + 8 + speed * double(frame));
    v.position = position;
    v.eye = position;
    v.velocity = {float(speed * 60), 0, 0};
    if (frame % 3 == 0) {
      const float p[3] = {position.x, position.y, position.z};
      const float moving[3] = {float(speed * 60), 0, 0};
      worker.setPlayer(p, moving);
      for (int pass = 0; pass < 50 && worker.loadPass(); ++pass) {
      }
      worker.unloadPass();
      worker.freeRetired();
      const int64_t cx = int64_t(std::floor(position.x)) >> 4, cy = int64_t(std::floor(position.y)) >> 4,
                    cz = int64_t(std::floor(position.z)) >> 5;
      const int64_t R = streaming;
      for (uint64_t i = 0; i < world.chunks.size(); ++i) {
        Chunk* c = world.chunks[i];
        if (!c) continue;
        const int64_t dx = (c->x >> 4) - cx, dy = (c->y >> 4) - cy, dz = (c->z >> 5) - cz;
        if (dx * dx + dy * dy <= R * R && std::abs(dz) <= R / 2) continue;
        world.releaseChunk(i);
        bridge.forgetChunkSlot(int64_t(i));
        worker.giveChunk(c);
      }
      Orvel::ScopedLock mapGuard(worker.chunkMapLock);
      for (int64_t dz = -(R / 2); dz <= R / 2; ++dz)
        for (int64_t a = -R; a <= R; ++a)
          for (int64_t b = -R; b <= R; ++b) {
            if (a * a + b * b > R * R) continue;
            const int64_t x = cx + a, y = cy + b, z = cz + dz;
            if (world.hasChunk(x, y, z)) continue;
            Chunk* chunk = worker.findReadyChunk(x, y, z);
            if (chunk == nullptr || chunk->pendingWork != 0) continue;
            chunk->flags |= ChunkFlags::Rebuild;
            world.addChunk(chunk);
            worker.takeReadyChunk(x, y, z);
          }
    }
    bridge.update(1);
    if (frame + 1 == 3600) out.afterFirstMinuteMB = statusMB("VmRSS:");
  }
  out.endMB = statusMB("VmRSS:");
  if (minutes > 1) out.growthPerMinuteMB = (out.endMB - out.afterFirstMinuteMB) / double(minutes - 1);
  for (auto& entry : bridge.chunkMeshes) {
    out.meshes += 1;
    out.meshCopyMB += double(entry.second->localBytes()) / (1024.0 * 1024.0);
  }
  for (Chunk* c : world.chunks) out.worldChunks += c != nullptr;
  worker.world = nullptr;
  currentWorld = nullptr;
  return out;
}

void BM_ResidentMemoryTravelling(benchmark::State& state) {
  Journey figures;
  for (auto _ : state)
    if (!measureInChild(state, figures, [&] { return travel(int(state.range(0))); })) return;
  state.counters["resident_after_1_min_MB"] = figures.afterFirstMinuteMB;
  state.counters["resident_end_MB"] = figures.endMB;
  state.counters["growth_MB_per_min"] = figures.growthPerMinuteMB;
  state.counters["mesh_copy_MB"] = figures.meshCopyMB;
  state.counters["meshes"] = figures.meshes;
  state.counters["world_chunks"] = figures.worldChunks;
}
BENCHMARK(BM_ResidentMemoryTravelling)
    ->Arg(6)
    ->ArgNames({"minutes"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
