#include "world/OperariusTalpinis.h"

#include "world/World.h"

namespace Quillmere {

namespace {

// The noise of the seed last randomised. Loading a world again, or the next one of the same
// seed, takes its table from here rather than drawing 2^21 numbers afresh; no one writes into a
// worker's table after it is drawn. The table is drawn when the worker first generates or
// grows trees: a world that is only read (and perhaps refused) never draws it.
std::mutex lastNoiseLock;
int64_t lastNoiseSeed = 0;
std::unique_ptr<PerlinNoise> lastNoise;

PerlinNoise noiseOfSeed(int64_t seed) {
  std::lock_guard<std::mutex> guard(lastNoiseLock);
  if (lastNoise && lastNoiseSeed == seed) return *lastNoise;
  PerlinNoise n;
  n.setSizeX(50);
  n.setSizeY(50);
  n.setSizeZ(50);
  n.setSizeW(8);
  n.randomizeWhenRead(seed);
  // A seed of -1 stands for the calendar time: its table is not that of the next -1.
  if (seed != -1) {
    lastNoise.reset(new PerlinNoise(n));
    lastNoiseSeed = seed;
  }
  return n;
}

}  // namespace

OperariusTalpinis::OperariusTalpinis(int64_t worldSeed) : seed(worldSeed) {
  for (int i = 0; i < 3; ++i) {
    playerPosition[i].store(0.0f, std::memory_order_relaxed);
    playerVelocity[i].store(0.0f, std::memory_order_relaxed);
    playerFacing[i].store(0.0f, std::memory_order_relaxed);
  }
  loadRadius = int64_t(streamingRadius.load()) + 2;
  noise[0] = noiseOfSeed(seed);
  // The same seed and sides give the same table, so the other two share the first one's.
  noise[1] = noise[0];
  noise[2] = noise[0];
  generator.reset(new StandardGenerator(noise[0], noise[1], noise[2]));
  ownGenerator = generator.get();
  neighbourhood.treeNoise = &noise[0];
  neighbourhood.occupied = &occupiedBoxes;
}

OperariusTalpinis::~OperariusTalpinis() {
  stopThread();
  for (auto& entry : chunkMap) delete entry.second;
}

World* OperariusTalpinis::targetWorld() const { return world ? world : currentWorld; }

// The World lock first, then chunkMapLock: a pass writes into chunks of the World, which the game
// edits under the World lock, and into finished chunks of chunkMap, which the game takes under
// both. Neither can change under a pass, nor can a chunk move between the two while it runs.
OperariusTalpinis::PassLocks::PassLocks(OperariusTalpinis& worker)
    : world(worker.targetWorld()), map(&worker.chunkMapLock) {
  if (world) world->lock.lock();
  map->lock();
}

OperariusTalpinis::PassLocks::~PassLocks() {
  map->unlock();
  if (world) world->lock.unlock();
}

Chunk* OperariusTalpinis::generateChunk(int64_t cx, int64_t cy, int64_t cz) {
  Chunk* c = new Chunk(cx, cy, cz);
  generator->generate(c);
  storeChunk(c);
  return c;
}

void OperariusTalpinis::storeChunk(Chunk* c) {
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  Chunk*& slot = chunkMap[c->key];
  delete slot;
  slot = c;
  loadedChunkSet.insert(c->key);
  box.set({c->x >> chunkShiftX, c->y >> chunkShiftY, c->z >> chunkShiftZ}, LoadBox::Loaded);
}

bool OperariusTalpinis::storeGenerated(Chunk* c) {
  const Coord3 at = {c->x >> chunkShiftX, c->y >> chunkShiftY, c->z >> chunkShiftZ};
  Orvel::ScopedLock mapGuard(chunkMapLock);
  Orvel::ScopedLock storeGuard(storeLock);
  if (hasRecord(c->key) || loadedChunkSet.count(c->key) || chunkMap.count(c->key)) {
    box.set(at, hasRecord(c->key) ? LoadBox::Compressed : LoadBox::Loaded);
    delete c;
    return false;
  }
  chunkMap[c->key] = c;
  loadedChunkSet.insert(c->key);
  box.set(at, LoadBox::Loaded);
  return true;
}

void OperariusTalpinis::setLightingChunks(Chunk* chunk) {
  World* w = targetWorld();
  if (chunk) {
    neighbourhood.set(chunk, &chunkMap, w);
    return;
  }
  if (!w) {
    neighbourhood.clear();
    return;
  }
  // The game reads the neighbourhood under the World lock to know which chunks not to hand back.
  Orvel::ScopedLock guard(w->lock);
  neighbourhood.clear();
}

void OperariusTalpinis::lightChunk(Chunk* chunk) {
  const PassLocks locks(*this);
  lightHeldChunk(chunk);
}

void OperariusTalpinis::lightHeldChunk(Chunk* chunk) {
  setLightingChunks(chunk);
  neighbourhood.lightChunk(chunk, pendingWorkLock);
  setLightingChunks(nullptr);
}

void OperariusTalpinis::fillSkyLightColumns(Chunk* chunk, int8_t& highest) {
  neighbourhood.fillSkyLightColumns(chunk, highest);
}

void OperariusTalpinis::floodLight(int64_t x, int64_t y, int64_t z, int level, int direction) {
  neighbourhood.floodLight(x, y, z, level, direction);
}

void OperariusTalpinis::growTrees(Chunk* chunk) {
  const PassLocks locks(*this);
  growHeldTrees(chunk);
}

void OperariusTalpinis::growHeldTrees(Chunk* chunk) {
  setLightingChunks(chunk);
  neighbourhood.growTrees(chunk, pendingWorkLock);
  setLightingChunks(nullptr);
}

void OperariusTalpinis::growBranch(int64_t x, int64_t y, int64_t z, int64_t depth, float p, int direction) {
  neighbourhood.growBranch(x, y, z, depth, p, direction);
}

void OperariusTalpinis::placeLeaf(int64_t x, int64_t y, int64_t z, int64_t depth, float q) {
  neighbourhood.placeLeaf(x, y, z, depth, q);
}

void OperariusTalpinis::growTree(int64_t x, int64_t y, int64_t z) { neighbourhood.growTree(x, y, z); }

}  // namespace Quillmere
