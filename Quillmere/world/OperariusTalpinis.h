// The background world worker: it owns the chunks being generated, grown and lit away from the
// game thread, the three noise objects of the world seed and the terrain generator. This holds
// the generation, tree and lighting side; the streaming loop is built on top of it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "world/ChunkNeighbourhood.h"
#include "world/PerlinNoise.h"
#include "world/StandardGenerator.h"

namespace Quillmere {

class World;

class OperariusTalpinis {
 public:
  // Sizes and randomises the three noise objects with the seed (main thread: the randomising
  // is not meant to run on two threads at once).
  explicit OperariusTalpinis(int64_t seed);
  ~OperariusTalpinis();
  OperariusTalpinis(const OperariusTalpinis&) = delete;
  OperariusTalpinis& operator=(const OperariusTalpinis&) = delete;

  // A new chunk at chunk coordinates, filled by the terrain generator, stored in chunkMap.
  Chunk* generateChunk(int64_t cx, int64_t cy, int64_t cz);

  void setLightingChunks(Chunk* chunk);
  void lightChunk(Chunk* chunk);
  void fillSkyLightColumns(Chunk* chunk, int8_t& highest);
  void floodLight(int64_t x, int64_t y, int64_t z, int level, int direction);
  void growTrees(Chunk* chunk);
  void growBranch(int64_t x, int64_t y, int64_t z, int64_t depth, float p, int direction);
  void placeLeaf(int64_t x, int64_t y, int64_t z, int64_t depth, float q);
  void growTree(int64_t x, int64_t y, int64_t z);

  int64_t seed;
  PerlinNoise noise[3];
  std::unique_ptr<IslandGenerator> generator;
  std::unordered_map<int64_t, Chunk*> chunkMap;
  std::recursive_mutex chunkMapLock;
  std::recursive_mutex storeLock;
  std::recursive_mutex pendingWorkLock;
  ChunkNeighbourhood neighbourhood;
  // The world whose store the neighbourhood also looks in; the current world unless set.
  World* world = nullptr;
};

}  // namespace Quillmere
