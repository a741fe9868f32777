// The 3 x 3 x 3 block of chunks around one chunk, in which the worker's lighting and tree passes
// read and write cells without any hash lookup. Holds those two passes: the first sky light of a
// freshly generated chunk, and the growth of its trees across chunk borders.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/OrvelMutex.h"
#include "world/Chunk.h"
#include "world/OccupiedBoxes.h"

namespace Quillmere {

class PerlinNoise;
class World;
struct RelaxEntry;

// Applies the opaque rule to every cell of a chunk: -1 in both light arrays where light cannot pass.
void markOpaqueCells(Chunk* chunk);

class ChunkNeighbourhood {
 public:
  ChunkNeighbourhood();

  // Fills the 27 pointers around the chunk, looking in the worker's chunk map first and then in
  // the world store (under its lock); with null, empties them.
  void set(Chunk* centre, const std::unordered_map<int64_t, Chunk*>* workerChunks, World* world);
  void clear();

  // The lighting pass. Clears the chunk's pending-lighting bit under pendingWorkLock.
  void lightChunk(Chunk* centre, Orvel::Mutex& pendingWorkLock);
  // Sky light straight down the chunk's open columns; yields the largest column top above 0.
  void fillSkyLightColumns(Chunk* centre, int8_t& highest);
  // Recursive flood from one cell; the pass itself uses a queue instead.
  void floodLight(int64_t x, int64_t y, int64_t z, int level, int direction);

  // The tree pass over the chunk's columns. Trunk places and growth read treeNoise's table.
  void growTrees(Chunk* centre, Orvel::Mutex& pendingWorkLock);
  void growBranch(int64_t x, int64_t y, int64_t z, int64_t depth, float p, int direction);
  void placeLeaf(int64_t x, int64_t y, int64_t z, int64_t depth, float q);
  void growTree(int64_t x, int64_t y, int64_t z) { growBranch(x, y, z, 0, 1.4f, 5); }

  // The chunk of a block, or null when it is missing or lies outside the 3 x 3 x 3 block.
  Chunk* chunkAt(int64_t x, int64_t y, int64_t z) const {
    const int64_t rx = x - neighbourhoodOrigin.x, ry = y - neighbourhoodOrigin.y,
                  rz = z - neighbourhoodOrigin.z;
    if (uint64_t(rx) >= 48 || uint64_t(ry) >= 48 || uint64_t(rz) >= 96) return nullptr;
    return lightingChunks[9 * (rx >> chunkShiftX) + 3 * (ry >> chunkShiftY) + (rz >> chunkShiftZ)];
  }

  Coord3 lightingOrigin;
  Coord3 neighbourhoodOrigin;
  Chunk* lightingChunks[27];
  const PerlinNoise* treeNoise = nullptr;
  // Where characters and constructions stand; trees leave those cells out. None when null.
  const OccupiedBoxes* occupied = nullptr;

 private:
  // One queued flood step, in coordinates relative to the neighbourhood's lowest corner.
  struct Step {
    int16_t x, y, z;
    int8_t level;
    uint8_t direction;
  };
  void relax(int x, int y, int z, int level, int direction);
  void flood();
  void seedFromCells(const int8_t* own);
  void seedFromUniformChunk(int level);
  void seedFromShell();
  bool mayRaise(int slot, int level) const;
  void placeTreeBlock(Chunk* c, int64_t x, int64_t y, int64_t z, uint8_t type);
  // Trees also grow into chunks already lit; their sky light is darkened under the new blocks.
  bool litCellAt(int64_t x, int64_t y, int64_t z, Chunk*& c) const;
  void darkenAround(int64_t x, int64_t y, int64_t z, int level, int direction, std::vector<RelaxEntry>& entries);
  void darkenSky(int64_t x, int64_t y, int64_t z, int level, int direction, std::vector<RelaxEntry>& entries);
  void shadeLitChunks();
  bool acceptsTreeBlock(const Chunk* c, int64_t x, int64_t y, int64_t z) const;
  double noiseAt(int64_t x, int64_t y, int64_t z, uint64_t layer) const;

  // Per pass: the sky-light array of each chunk, and whether the flood may write into it.
  int8_t* sky[27];
  bool writable[27];
  std::vector<Step> queue;
  size_t queueHead = 0;

  // Where a tree took light away during the current pass: a cell of a lit chunk it filled, with
  // the level it held (direction -1: darken around it), or the top of a sunlit column below an
  // unlit chunk it filled (direction down: darken from that cell).
  struct ShadedCell {
    int64_t x, y, z;
    int8_t level;
    int8_t direction;
  };
  std::vector<ShadedCell> shadedCells;

  // The strongest leaf spread that has already left each cell during the current tree pass;
  // a weaker spread from the same cell can reach nothing new. Stamped per neighbourhood, so
  // nothing is cleared between passes.
  // The occupied cells within the neighbourhood, taken as the tree pass begins.
  std::vector<OccupiedBoxes::Cells> occupiedCells;
  std::vector<uint32_t> leafStamp;
  std::vector<float> leafStrength;
  uint32_t treePass = 0;
};

}  // namespace Quillmere
