// Shared set-up of the world benchmarks: a worker over seed 2 (whose start island is large),
// block flags as the game defines them, and copies of chunks to restore between iterations.
#pragma once

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "world/BlockTypes.h"
#include "world/OperariusTalpinis.h"

namespace BenchWorld {

constexpr int64_t seed = 2;
constexpr int64_t startCx = 320008, startCy = 320008, startCz = 160008;

inline void defineBlockFlags() {
  const uint8_t flags[Quillmere::blockTypeCount] = {7, 0, 0, 0, 0, 0, 0, 4, 0};
  for (int i = 0; i < Quillmere::blockTypeCount; ++i) Quillmere::blockTypes[i].flags = flags[i];
}

inline void copyChunk(Quillmere::Chunk& to, const Quillmere::Chunk& from) {
  using namespace Quillmere;
  to.uniformType = from.uniformType;
  if (from.blocks)
    std::memcpy(to.ensureBlocks(), from.blocks.get(), chunkCells);
  else
    to.blocks.reset();
  if (from.sourceLight)
    std::memcpy(to.ensureSourceLight(), from.sourceLight.get(), chunkCells);
  else
    to.sourceLight.reset();
  int8_t sky[chunkCells];
  from.skyLight.copyTo(sky);
  to.skyLight.assign(sky);
  std::memcpy(to.columnTop, from.columnTop, chunkColumns);
  std::memcpy(to.columnBottom, from.columnBottom, chunkColumns);
  to.flags = from.flags;
  to.pendingWork = from.pendingWork;
}

// Generates the chunks of a box of chunk coordinates into the worker's chunk map.
inline void generateBox(Quillmere::OperariusTalpinis& w, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                        int64_t z0, int64_t z1) {
  for (int64_t x = x0; x <= x1; ++x)
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t z = z0; z <= z1; ++z) w.generateChunk(x, y, z);
}

}  // namespace BenchWorld
