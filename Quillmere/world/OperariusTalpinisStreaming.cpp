// The worker's loop: load and unload passes around the player's predicted position, and the
// exchange of chunks with the game thread.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Printer_t.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

namespace {

struct Candidate {
  Coord3 chunk;
  float distance;
};

// Integer division as the passes use it: truncating toward zero.
inline int64_t half(int64_t r) { return r / 2; }

}  // namespace

void OperariusTalpinis::setPlayer(const float position[3], const float velocity[3]) {
  for (int i = 0; i < 3; ++i) {
    playerPosition[i].store(position[i], std::memory_order_relaxed);
    playerVelocity[i].store(velocity[i], std::memory_order_relaxed);
  }
}

void OperariusTalpinis::setPlayerFacing(const float facing[3]) {
  for (int i = 0; i < 3; ++i) playerFacing[i].store(facing[i], std::memory_order_relaxed);
}

Coord3 OperariusTalpinis::predictedChunk() const {
  int64_t p[3];
  for (int i = 0; i < 3; ++i) {
    const float v = playerPosition[i].load(std::memory_order_relaxed) +
                    2.0f * playerVelocity[i].load(std::memory_order_relaxed);
    // A position that is not a finite number or lies beyond the 64-bit range is clamped: the
    // conversion would otherwise be undefined.
    p[i] = std::isfinite(v) && std::fabs(v) < 9.2e18f ? int64_t(v) : (v > 0 ? INT64_MAX : INT64_MIN);
  }
  return {p[0] >> 4, p[1] >> 4, p[2] >> 5};
}

void OperariusTalpinis::startThread() {
  if (thread.joinable()) return;
  stopRequested = false;
  thread = std::thread(&OperariusTalpinis::run, this);
}

void OperariusTalpinis::stopThread() {
  stopRequested = true;
  if (thread.joinable()) thread.join();
}

void OperariusTalpinis::setStreamingRadius(int32_t radius) { streamingRadius.store(radius); }

int64_t OperariusTalpinis::boundedLoadRadius() const {
  const int64_t wanted = int64_t(streamingRadius.load()) + 2;
  return std::max<int64_t>(2, std::min(wanted, pregenerationRadius));
}

// A save waiting for the locks goes first; the worker would otherwise take them again at once.
// Called only where the worker holds none of them.
void OperariusTalpinis::yieldToSave() {
  while (savesWaiting.load() > 0 && !stopRequested.load())
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void OperariusTalpinis::run() {
  while (!stopRequested.load()) {
    yieldToSave();
    const uint64_t turn = ++turns;
    bool idle = false;
    if (turn & 1)
      idle = !loadPass();
    else
      unloadPass();
    if (idle && !stopRequested.load()) std::this_thread::sleep_for(std::chrono::microseconds(20000));
    freeRetired();
  }
}

void OperariusTalpinis::freeRetired() {
  while (!retiredRecords.empty()) {
    if (savingInProgress.load()) return;
    retiredRecords.pop_back();
  }
  while (!retiredChunks.empty()) {
    if (savingInProgress.load()) return;
    retiredChunks.pop_back();
  }
}

bool OperariusTalpinis::loadPass() {
  const int64_t r = boundedLoadRadius();
  loadRadius = r;
  const Coord3 p = predictedChunk();
  const float px = playerPosition[0].load(std::memory_order_relaxed) +
                   2.0f * playerVelocity[0].load(std::memory_order_relaxed);
  const float py = playerPosition[1].load(std::memory_order_relaxed) +
                   2.0f * playerVelocity[1].load(std::memory_order_relaxed);
  const int64_t rg = pregenerationRadius;

  std::vector<Candidate> toGenerate, toRestore;
  auto classify = [&](int64_t dx, int64_t dy, int64_t dz) {
    if (dx * dx + dy * dy > rg * rg) return;
    const Coord3 c = {p.x + dx, p.y + dy, p.z + dz};
    const int64_t key = chunkKey(c.x, c.y, c.z);
    int kind = 0;
    {
      std::lock_guard<std::recursive_mutex> guard(storeLock);
      if (compressedChunkBuffer.count(key)) {
        if (dx * dx + dy * dy < r * r && std::llabs(dz) < half(r)) kind = 2;
      } else if (!loadedChunkSet.count(key)) {
        kind = 1;
      }
    }
    if (!kind) return;
    const float ex = float(16 * c.x + 8) - px, ey = float(16 * c.y + 8) - py;
    (kind == 1 ? toGenerate : toRestore).push_back({c, std::sqrt(ex * ex + ey * ey)});
  };

  for (int64_t dx = 1 - r; dx <= r; ++dx) {
    if (stopRequested.load()) return true;
    for (int64_t dy = 1 - r; dy <= r; ++dy)
      for (int64_t dz = -half(r); dz <= half(r) - 1; ++dz) classify(dx, dy, dz);
  }
  if (toGenerate.size() + toRestore.size() <= 50) {
    for (int64_t dx = 1 - rg; dx <= rg; ++dx) {
      if (stopRequested.load()) return true;
      if (std::llabs(dx) <= r) continue;
      for (int64_t dy = 1 - rg; dy <= rg; ++dy) {
        if (std::llabs(dy) <= r) continue;
        for (int64_t dz = -half(rg); dz <= half(rg) - 1; ++dz)
          if (std::llabs(dz) > half(r)) classify(dx, dy, dz);
      }
    }
  }
  const bool found = !toGenerate.empty() || !toRestore.empty();

  auto nearer = [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; };
  std::stable_sort(toGenerate.begin(), toGenerate.end(), nearer);
  std::stable_sort(toRestore.begin(), toRestore.end(), nearer);

  int generated = 0;
  for (const Candidate& c : toGenerate) {
    if (generated == 42 || stopRequested.load()) break;
    generateChunk(c.chunk.x, c.chunk.y, c.chunk.z);
    finishNeighbourhood(c.chunk.x, c.chunk.y, c.chunk.z);
    ++generated;
  }
  int counter = generated;
  for (const Candidate& c : toRestore) {
    if (stopRequested.load()) break;
    restoreChunk(c.chunk.x, c.chunk.y, c.chunk.z);
    if (counter > 80) break;
    ++counter;
  }
  return found;
}

bool OperariusTalpinis::restoreChunk(int64_t cx, int64_t cy, int64_t cz) {
  const int64_t key = chunkKey(cx, cy, cz);
  bool restored = false, present = false;
  {
    std::lock_guard<std::recursive_mutex> mapGuard(chunkMapLock);
    std::lock_guard<std::recursive_mutex> storeGuard(storeLock);
    auto it = compressedChunkBuffer.find(key);
    if (it != compressedChunkBuffer.end()) {
      present = true;
      if (Chunk* c = decompressChunk(it->second.get())) {
        c->flags |= ChunkFlags::Rebuild | ChunkFlags::Recolour;
        Chunk*& slot = chunkMap[key];
        delete slot;
        slot = c;
        loadedChunkSet.insert(key);
        restored = true;
      }
      // A damaged record is dropped with its message, so the chunk is generated anew.
      retiredRecords.push_back(std::move(it->second));
      compressedChunkBuffer.erase(it);
    }
  }
  if (!present) {
    standardPrinter.newLine() << "Mismatch between compressedChunkSet and compressedChunkBuffer";
    return false;
  }
  if (restored) finishNeighbourhood(cx, cy, cz);
  return restored;
}

void OperariusTalpinis::finishNeighbourhood(int64_t cx, int64_t cy, int64_t cz) {
  for (int64_t nx = cx - 1; nx <= cx + 1; ++nx)
    for (int64_t ny = cy - 1; ny <= cy + 1; ++ny)
      for (int64_t nz = cz - 1; nz <= cz + 1; ++nz) {
        // What is left undone keeps its pending bits and is finished when the chunk comes back.
        if (stopRequested.load()) return;
        bool complete = true;
        {
          std::lock_guard<std::recursive_mutex> guard(storeLock);
          for (int64_t x = nx - 1; x <= nx + 1 && complete; ++x)
            for (int64_t y = ny - 1; y <= ny + 1 && complete; ++y)
              for (int64_t z = nz - 1; z <= nz + 1 && complete; ++z)
                complete = loadedChunkSet.count(chunkKey(x, y, z)) != 0;
        }
        if (!complete) continue;
        yieldToSave();
        // Both passes on the chunk run under one hold of the pass locks: between them the game
        // could not take it, but it could edit a World chunk its trees have just grown into.
        const PassLocks locks = lockForPass();
        auto it = chunkMap.find(chunkKey(nx, ny, nz));
        if (it == chunkMap.end()) continue;
        Chunk* n = it->second;
        const uint16_t pending = n->pendingWork;
        if (pending & PendingWork::Trees) growTrees(n);
        if (pending & PendingWork::Lighting) lightChunk(n);
      }
}

void OperariusTalpinis::unloadPass() {
  const Coord3 p = predictedChunk();
  const int64_t r = loadRadius.load();
  yieldToSave();
  {
    World* w = targetWorld();
    std::unique_lock<std::recursive_mutex> worldGuard;
    if (w) worldGuard = std::unique_lock<std::recursive_mutex>(w->lock);
    std::lock_guard<std::recursive_mutex> mapGuard(chunkMapLock);
    std::lock_guard<std::recursive_mutex> storeGuard(storeLock);
    for (auto it = chunkMap.begin(); it != chunkMap.end();) {
      Chunk* c = it->second;
      const int64_t dx = p.x - (c->x >> 4), dy = p.y - (c->y >> 4), dz = p.z - (c->z >> 5);
      if (dx * dx + dy * dy > (r + 1) * (r + 1) || std::llabs(dz) > half(r)) {
        leavingChunks.push_back(c);
        loadedChunkSet.erase(it->first);
        it = chunkMap.erase(it);
      } else {
        ++it;
      }
    }
  }
  // A leaving chunk stays listed until its record is stored, so that a save in between still
  // finds it. Nothing else writes it meanwhile; the compression here and a save only read it,
  // and the covering map changes hands under storeLock.
  for (size_t i = 0; i < leavingChunks.size(); ++i) {
    Chunk* c = leavingChunks[i];
    const bool stopping = stopRequested.load();
    c->flags |= ChunkFlags::Rebuild;
    std::unique_ptr<CompressedChunk> record(stopping ? nullptr : compressChunk(c, false));
    std::lock_guard<std::recursive_mutex> mapGuard(chunkMapLock);
    std::lock_guard<std::recursive_mutex> storeGuard(storeLock);
    leavingChunks[i] = nullptr;
    if (!record) {
      // Quitting does not wait for a long list to compress, and a chunk that failed to compress
      // still holds everything: either stays uncompressed, where it was, rather than be lost.
      if (!stopping) errorPrinter.newLine() << "Chunk " << c->key << " kept uncompressed";
      chunkMap[c->key] = c;
      loadedChunkSet.insert(c->key);
      continue;
    }
    record->coverings = c->coverings.release();
    record->ownsCoverings = record->coverings != nullptr;
    auto& slot = compressedChunkBuffer[c->key];
    if (!slot) slot = std::move(record);
    retiredChunks.emplace_back(c);
  }
  std::lock_guard<std::recursive_mutex> storeGuard(storeLock);
  leavingChunks.clear();
}

Chunk* OperariusTalpinis::findReadyChunk(int64_t cx, int64_t cy, int64_t cz) {
  auto it = chunkMap.find(chunkKey(cx, cy, cz));
  return it == chunkMap.end() ? nullptr : it->second;
}

void OperariusTalpinis::takeReadyChunk(int64_t cx, int64_t cy, int64_t cz) {
  std::lock_guard<std::recursive_mutex> mapGuard(chunkMapLock);
  std::lock_guard<std::recursive_mutex> storeGuard(storeLock);
  chunkMap.erase(chunkKey(cx, cy, cz));
}

void OperariusTalpinis::giveChunk(Chunk* chunk) {
  if (!chunk) return;
  std::lock_guard<std::recursive_mutex> mapGuard(chunkMapLock);
  std::lock_guard<std::recursive_mutex> storeGuard(storeLock);
  // Another chunk under the same key can only come from a damaged save; it is not freed here,
  // since the worker's current pass may still be using it.
  chunkMap[chunk->key] = chunk;
}

bool OperariusTalpinis::isChunkLoaded(int64_t cx, int64_t cy, int64_t cz) {
  std::lock_guard<std::recursive_mutex> guard(storeLock);
  return loadedChunkSet.count(chunkKey(cx, cy, cz)) != 0;
}

}  // namespace Quillmere
