// The worker's loop: load and unload passes around the player's predicted position, and the
// exchange of chunks with the game thread.
#include <algorithm>
#include <chrono>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include "core/Printer_t.h"
#include "world/GenerationCrew.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// Beyond this many chunks handed back between two unload passes, the pass examines the whole
// chunk map rather than each of them.
constexpr size_t maxGivenKeys = 4096;

// Integer division as the passes use it: truncating toward zero.
inline int64_t half(int64_t r) { return r / 2; }

// Records this many chunks beyond the load radius (and beyond the layers it loads) stay in memory,
// so that turning back restores them without touching the scratch file.
constexpr int64_t spillMargin = 3;

// How often, at most, the heap's free pages go back to the system, and after how many freed
// chunks and records. Chunks are made on the generation crew's threads and freed here, so their
// memory lands in other threads' arenas, where malloc keeps it.
constexpr double trimInterval = 2.0;
constexpr uint64_t trimAfterFreed = 256;

// Whether chunk b lies beyond the column distance `reach` of chunk a or more than `layers` above
// or below it. Exact for any two positions: the player may stand at any finite place (or be
// clamped to the ends of the 64-bit range), where differences and their squares would overflow.
uint64_t gap(int64_t a, int64_t b) { return a > b ? uint64_t(a) - uint64_t(b) : uint64_t(b) - uint64_t(a); }
bool outOfReach(const Coord3& a, const Coord3& b, int64_t reach, int64_t layers) {
  const uint64_t gx = gap(a.x, b.x), gy = gap(a.y, b.y), r = uint64_t(reach);
  if (gap(a.z, b.z) > uint64_t(layers) || gx > r || gy > r) return true;
  return gx * gx + gy * gy > r * r;
}

// The longest an idle thread waits before it looks again. The player's fields and the radius wake
// it at once; what else may give it work (a save's end, another thread's chunk) waits for this.
constexpr std::chrono::milliseconds idleWait(20);

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void OperariusTalpinis::setPlayer(const float position[3], const float velocity[3]) {
  for (int i = 0; i < 3; ++i) {
    playerPosition[i].store(position[i], std::memory_order_relaxed);
    playerVelocity[i].store(velocity[i], std::memory_order_relaxed);
  }
  // Within one chunk, nothing changes for the passes; only a new chunk is worth a wake-up.
  const Coord3 now = predictedChunk();
  {
    Orvel::ScopedLock guard(wakeLock);
    if (now == wokenFor) return;
    wokenFor = now;
    workArrived = true;
  }
  woken.notify_all();
}

void OperariusTalpinis::wake() {
  {
    Orvel::ScopedLock guard(wakeLock);
    workArrived = true;
  }
  woken.notify_all();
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
  return {p[0] >> chunkShiftX, p[1] >> chunkShiftY, p[2] >> chunkShiftZ};
}

void OperariusTalpinis::startThread() {
  if (thread.joinable()) return;
  stopRequested = false;
  thread = std::thread(&OperariusTalpinis::run, this);
}

void OperariusTalpinis::stopThread() {
  stopRequested = true;
  wake();
  if (thread.joinable()) thread.join();
}

void OperariusTalpinis::setStreamingRadius(int32_t radius) {
  streamingRadius.store(radius);
  wake();
}

int64_t OperariusTalpinis::boundedLoadRadius() const {
  const int64_t wanted = int64_t(streamingRadius.load()) + 2;
  return std::max<int64_t>(2, std::min(wanted, pregenerationRadius));
}

// A save waiting for the locks goes first; the worker would otherwise take them again at once.
void OperariusTalpinis::yieldToSave() {
  if (savesWaiting.load() == 0) return;
  Orvel::ScopedLock guard(wakeLock);
  woken.wait(guard, [this] { return savesWaiting.load() == 0 || stopRequested.load(); });
}

void OperariusTalpinis::waitForWork() {
  Orvel::ScopedLock guard(wakeLock);
  woken.wait_for(guard, idleWait,
                 [this]() REQUIRES(wakeLock) { return workArrived || stopRequested.load(); });
  workArrived = false;
}

int OperariusTalpinis::usableCores() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
#endif
  return int(std::thread::hardware_concurrency());
}

int OperariusTalpinis::threadsForCores(int cores) { return std::max(2, std::min(cores - 1, 64)); }

int OperariusTalpinis::threadsToUse() const {
  const int wanted = generationThreads.load();
  if (wanted > 0) return std::min(wanted, 64);
  return threadsForCores(usableCores());
}

void OperariusTalpinis::run() {
  // What happened before the thread started (a loaded save, the world's own chunks) is looked up
  // afresh.
  box.clear();
  unloadExamined = false;
  std::unique_ptr<GenerationCrew> ownCrew;
  const int threads = threadsToUse();
  // A generator put in place of the worker's own is used as it is, on this thread only.
  if (threads > 1 && generator.get() == ownGenerator)
    ownCrew.reset(new GenerationCrew(noise[0], noise[1], noise[2], threads - 1, &stopRequested));
  crew = ownCrew.get();
  while (!stopRequested.load()) {
    yieldToSave();
    const uint64_t turn = ++turns;
    bool idle = false;
    if (turn & 1)
      idle = !loadPass();
    else
      unloadPass();
    if (idle && !stopRequested.load()) waitForWork();
    freeRetired();
  }
  crew = nullptr;
}

void OperariusTalpinis::freeRetired() {
  while (!retiredRecords.empty()) {
    if (savingInProgress.load()) return;
    retiredRecords.pop_back();
    ++freedSinceTrim;
  }
  while (!retiredChunks.empty()) {
    if (savingInProgress.load()) return;
    retiredChunks.pop_back();
    ++freedSinceTrim;
  }
#if defined(__GLIBC__)
  if (freedSinceTrim < trimAfterFreed) return;
  const double now = steadySeconds();
  if (now - lastTrim < trimInterval) return;
  malloc_trim(0);
  lastTrim = now;
  freedSinceTrim = 0;
#endif
}

bool OperariusTalpinis::hasRecord(int64_t key) const {
  return compressedChunkBuffer.count(key) != 0 || spilledRecords.contains(key);
}

size_t OperariusTalpinis::recordCount() {
  Orvel::ScopedLock guard(storeLock);
  return compressedChunkBuffer.size() + spilledRecords.size();
}

void OperariusTalpinis::spillFarRecords(const Coord3& p, int64_t r) {
  if (compressedChunkBuffer.size() <= recordsKeptInMemory) return;
  const int64_t reach = r + spillMargin, layers = half(r) + spillMargin;
  for (auto it = compressedChunkBuffer.begin(); it != compressedChunkBuffer.end();) {
    // The key's parts, as they come apart for every chunk of a world (its chunk coordinates lie
    // far from zero); a key that does not come apart so only lands nearer or farther.
    const int64_t key = it->first;
    const bool far = outOfReach(p, chunkKeyParts(key), reach, layers);
    if (!far || !it->second || !spilledRecords.put(*it->second)) {
      ++it;
      continue;
    }
    retiredRecords.push_back(std::move(it->second));
    it = compressedChunkBuffer.erase(it);
  }
}

void OperariusTalpinis::findCandidates() {
  const int64_t r = box.radius();
  const float px = playerPosition[0].load(std::memory_order_relaxed) +
                   2.0f * playerVelocity[0].load(std::memory_order_relaxed);
  const float py = playerPosition[1].load(std::memory_order_relaxed) +
                   2.0f * playerVelocity[1].load(std::memory_order_relaxed);
  // storeLock is held a row of the box at a time, so the game's steps are never kept waiting long.
  box.fillUnknown(
      [&](const Coord3& c) REQUIRES(storeLock) {
        const int64_t key = chunkKey(c.x, c.y, c.z);
        if (hasRecord(key)) return LoadBox::Compressed;
        return loadedChunkSet.count(key) ? LoadBox::Loaded : LoadBox::Absent;
      },
      [&]() ACQUIRE(storeLock) { storeLock.lock(); }, [&]() RELEASE(storeLock) { storeLock.unlock(); });

  toGenerate.clear();
  toRestore.clear();
  nextToGenerate = nextToRestore = 0;
  const int64_t rg = pregenerationRadius;
  // Nothing is generated that the next unload pass would compress at once.
  const int64_t kept = (r + 1) * (r + 1);
  box.forEach([&](const Coord3& c, int64_t dx, int64_t dy, int64_t dz, LoadBox::State state) {
    const int64_t d = dx * dx + dy * dy;
    if (d > rg * rg) return;
    bool wanted = false;
    if (state == LoadBox::Compressed) {
      // The outermost layer the unload pass keeps (|dz| == r/2) comes back too: the chunks of
      // the layer inside it cannot be finished without their neighbours there, and a player who
      // rose and came back down would otherwise wait for them for ever.
      wanted = d < r * r && std::llabs(dz) <= half(r);
    } else if (state == LoadBox::Absent) {
      wanted = d <= kept;
    }
    if (!wanted) return;
    const float ex = float(16.0 * double(c.x) + 8.0) - px, ey = float(16.0 * double(c.y) + 8.0) - py;
    (state == LoadBox::Absent ? toGenerate : toRestore).push_back({c, std::sqrt(ex * ex + ey * ey)});
  });
  auto nearer = [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; };
  std::stable_sort(toGenerate.begin(), toGenerate.end(), nearer);
  std::stable_sort(toRestore.begin(), toRestore.end(), nearer);
  candidatesStale = false;
  if (crew) {
    std::vector<Coord3> order;
    order.reserve(toGenerate.size());
    for (const Candidate& c : toGenerate) order.push_back(c.chunk);
    crew->setOrder(order);
  }
}

bool OperariusTalpinis::loadPass() {
  const int64_t r = boundedLoadRadius();
  loadRadius = r;
  const Coord3 p = predictedChunk();
  if (!box.placed() || box.centre() != p || box.radius() != r) {
    box.place(p, r);
    candidatesStale = true;
  }
  if (candidatesStale) findCandidates();
  if (nextToGenerate == toGenerate.size() && nextToRestore == toRestore.size()) return false;

  int generated = 0;
  while (generated < 42 && nextToGenerate < toGenerate.size() && !stopRequested.load()) {
    const Coord3 c = toGenerate[nextToGenerate++].chunk;
    Chunk* chunk = nullptr;
    if (crew) {
      chunk = crew->takeNext(*generator);
    } else {
      chunk = new Chunk(c.x, c.y, c.z);
      generator->generate(chunk);
    }
    if (storeGenerated(chunk)) finishNeighbourhood(c.x, c.y, c.z);
    ++generated;
  }
  int counter = generated;
  while (nextToRestore < toRestore.size() && !stopRequested.load()) {
    const Coord3 c = toRestore[nextToRestore++].chunk;
    restoreChunk(c.x, c.y, c.z);
    if (counter > 80) break;
    ++counter;
  }
  return true;
}

bool OperariusTalpinis::restoreChunk(int64_t cx, int64_t cy, int64_t cz) {
  const int64_t key = chunkKey(cx, cy, cz);
  bool restored = false, present = false;
  {
    Orvel::ScopedLock mapGuard(chunkMapLock);
    Orvel::ScopedLock storeGuard(storeLock);
    std::unique_ptr<CompressedChunk> record;
    auto it = compressedChunkBuffer.find(key);
    if (it != compressedChunkBuffer.end()) {
      present = true;
      record = std::move(it->second);
      compressedChunkBuffer.erase(it);
    } else if (spilledRecords.contains(key)) {
      present = true;
      record = spilledRecords.take(key);
    }
    if (record) {
      if (Chunk* c = decompressChunk(record.get())) {
        c->flags |= ChunkFlags::Rebuild | ChunkFlags::Recolour;
        Chunk*& slot = chunkMap[key];
        delete slot;
        slot = c;
        loadedChunkSet.insert(key);
        restored = true;
      }
      // A damaged record is dropped with its message, so the chunk is generated anew.
      retiredRecords.push_back(std::move(record));
    }
  }
  if (restored) {
    box.set({cx, cy, cz}, LoadBox::Loaded);
  } else {
    // Looked up again by the next load pass, which generates the chunk if nothing holds it.
    box.set({cx, cy, cz}, LoadBox::Unknown);
    candidatesStale = true;
  }
  if (!present) {
    standardPrinter.newLine() << "Mismatch between compressedChunkSet and compressedChunkBuffer";
    return false;
  }
  if (restored) finishNeighbourhood(cx, cy, cz);
  return restored;
}

void OperariusTalpinis::finishNeighbourhood(int64_t cx, int64_t cy, int64_t cz) {
  // Which chunks of the 5 x 5 x 5 block around c exist uncompressed: the 3 x 3 x 3 blocks around
  // each of c's 27 neighbours all lie in it. Only this thread removes keys, so it stays true.
  bool present[5][5][5];
  {
    Orvel::ScopedLock guard(storeLock);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 5; ++k)
          present[i][j][k] = loadedChunkSet.count(chunkKey(cx + i - 2, cy + j - 2, cz + k - 2)) != 0;
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) {
        // What is left undone keeps its pending bits and is finished when the chunk comes back.
        if (stopRequested.load()) return;
        bool complete = true;
        for (int a = i - 1; a <= i + 1 && complete; ++a)
          for (int b = j - 1; b <= j + 1 && complete; ++b)
            for (int d = k - 1; d <= k + 1 && complete; ++d) complete = present[a][b][d];
        if (!complete) continue;
        yieldToSave();
        // Both passes on the chunk run under one hold of the pass locks: between them the game
        // could not take it, but it could edit a World chunk its trees have just grown into.
        const PassLocks locks(*this);
        auto it = chunkMap.find(chunkKey(cx + i - 2, cy + j - 2, cz + k - 2));
        if (it == chunkMap.end()) continue;
        Chunk* n = it->second;
        const uint16_t pending = n->pendingWork;
        if (pending & PendingWork::Trees) growHeldTrees(n);
        if (pending & PendingWork::Lighting) lightHeldChunk(n);
      }
}

void OperariusTalpinis::unloadPass() {
  const Coord3 p = predictedChunk();
  const int64_t r = loadRadius.load();
  bool moved = !unloadExamined || p != unloadCentre || r != unloadRadius;
  // Nothing can have left the range while the player's chunk stayed and nothing was handed back.
  if (!moved && chunksGiven.load() == chunksGivenSeen) return;
  yieldToSave();
  // Only this thread adds to or takes from the leaving chunks, so it reads its own copy of them
  // without the lock.
  std::vector<Chunk*> leaving;
  {
    // chunkMapLock and storeLock suffice: the game changes chunkMap only with both held, and a
    // save holds both, so it sees each chunk either in chunkMap or among the leaving ones.
    Orvel::ScopedLock mapGuard(chunkMapLock);
    Orvel::ScopedLock storeGuard(storeLock);
    moved = moved || tooManyGiven;
    auto leaves = [&](const Chunk* c) {
      return outOfReach(p, {c->x >> chunkShiftX, c->y >> chunkShiftY, c->z >> chunkShiftZ}, r + 1, half(r));
    };
    if (moved) {
      for (auto it = chunkMap.begin(); it != chunkMap.end();) {
        if (leaves(it->second)) {
          leaving.push_back(it->second);
          loadedChunkSet.erase(it->first);
          it = chunkMap.erase(it);
        } else {
          ++it;
        }
      }
    } else {
      // Nothing else can have left the range: the chunks the worker made lie within it.
      for (int64_t key : givenKeys) {
        auto it = chunkMap.find(key);
        if (it == chunkMap.end() || !leaves(it->second)) continue;
        leaving.push_back(it->second);
        loadedChunkSet.erase(it->first);
        chunkMap.erase(it);
      }
    }
    givenKeys.clear();
    tooManyGiven = false;
    chunksGivenSeen = chunksGiven.load();
    unloadExamined = true;
    unloadCentre = p;
    unloadRadius = r;
    leavingChunks = leaving;
  }
  // A leaving chunk stays listed until its record is stored, so that a save in between still
  // finds it. Nothing else writes it meanwhile; the compression here and a save only read it,
  // and the covering map changes hands under storeLock.
  for (size_t i = 0; i < leaving.size(); ++i) {
    Chunk* c = leaving[i];
    const Coord3 at = {c->x >> chunkShiftX, c->y >> chunkShiftY, c->z >> chunkShiftZ};
    const bool stopping = stopRequested.load();
    c->flags |= ChunkFlags::Rebuild;
    std::unique_ptr<CompressedChunk> record(stopping ? nullptr : compressChunk(c, false));
    Orvel::ScopedLock mapGuard(chunkMapLock);
    Orvel::ScopedLock storeGuard(storeLock);
    leavingChunks[i] = nullptr;
    if (!record) {
      // Quitting does not wait for a long list to compress, and a chunk that failed to compress
      // still holds everything: either stays uncompressed, where it was, rather than be lost,
      // and the next pass tries again.
      if (!stopping) errorPrinter.newLine() << "Chunk " << c->key << " kept uncompressed";
      chunkMap[c->key] = c;
      loadedChunkSet.insert(c->key);
      givenKeys.push_back(c->key);
      ++chunksGiven;
      continue;
    }
    record->coverings = c->coverings.release();
    record->ownsCoverings = record->coverings != nullptr;
    // A record already held for the key (a damaged save held the chunk twice) is kept.
    if (!hasRecord(c->key)) compressedChunkBuffer[c->key] = std::move(record);
    retiredChunks.emplace_back(c);
    if (box.contains(at)) {
      box.set(at, LoadBox::Compressed);
      candidatesStale = true;
    }
  }
  Orvel::ScopedLock storeGuard(storeLock);
  leavingChunks.clear();
  spillFarRecords(p, r);
}

Chunk* OperariusTalpinis::findReadyChunk(int64_t cx, int64_t cy, int64_t cz) {
  auto it = chunkMap.find(chunkKey(cx, cy, cz));
  return it == chunkMap.end() ? nullptr : it->second;
}

void OperariusTalpinis::takeReadyChunk(int64_t cx, int64_t cy, int64_t cz) {
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  chunkMap.erase(chunkKey(cx, cy, cz));
}

void OperariusTalpinis::giveChunk(Chunk* chunk) {
  if (!chunk) return;
  {
    Orvel::ScopedLock mapGuard(chunkMapLock);
    Orvel::ScopedLock storeGuard(storeLock);
    // Another chunk under the same key can only come from a damaged save; it is not freed here,
    // since the worker's current pass may still be using it.
    chunkMap[chunk->key] = chunk;
    if (givenKeys.size() < maxGivenKeys)
      givenKeys.push_back(chunk->key);
    else
      tooManyGiven = true;
    ++chunksGiven;
  }
  wake();
}

bool OperariusTalpinis::isChunkLoaded(int64_t cx, int64_t cy, int64_t cz) {
  Orvel::ScopedLock guard(storeLock);
  return loadedChunkSet.count(chunkKey(cx, cy, cz)) != 0;
}

}  // namespace Quillmere
