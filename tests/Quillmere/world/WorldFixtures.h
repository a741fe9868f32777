// Small helpers shared by the world tests: noise set up as the worker sets it, and a
// generator bundle that owns its three noise objects.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/PerlinNoise.h"
#include "world/StandardGenerator.h"

namespace WorldFixtures {

inline Quillmere::PerlinNoise workerNoise(int64_t seed) {
  Quillmere::PerlinNoise n;
  n.setSizeX(50);
  n.setSizeY(50);
  n.setSizeZ(50);
  n.setSizeW(8);
  n.randomize(seed);
  return n;
}

struct Terrain {
  explicit Terrain(int64_t seed)
      : density(workerNoise(seed)),
        warp(workerNoise(seed)),
        cave(workerNoise(seed)),
        generator(density, warp, cave) {}
  std::unique_ptr<Quillmere::Chunk> make(int64_t cx, int64_t cy, int64_t cz) {
    std::unique_ptr<Quillmere::Chunk> c(new Quillmere::Chunk(cx, cy, cz));
    generator.generate(c.get());
    return c;
  }
  Quillmere::PerlinNoise density, warp, cave;
  Quillmere::StandardGenerator generator;
};

// The 8192 sky-light levels of a chunk, however it holds them.
inline std::vector<int8_t> skyLevels(const Quillmere::Chunk& c) {
  std::vector<int8_t> levels(Quillmere::chunkCells);
  c.skyLight.copyTo(levels.data());
  return levels;
}

inline bool sameChunk(const Quillmere::Chunk& a, const Quillmere::Chunk& b) {
  if (bool(a.blocks) != bool(b.blocks) || bool(a.sourceLight) != bool(b.sourceLight)) return false;
  if (a.blocks && std::memcmp(a.blocks.get(), b.blocks.get(), Quillmere::chunkCells) != 0) return false;
  if (a.sourceLight && std::memcmp(a.sourceLight.get(), b.sourceLight.get(), Quillmere::chunkCells) != 0)
    return false;
  return skyLevels(a) == skyLevels(b) &&
         std::memcmp(a.columnTop, b.columnTop, sizeof(a.columnTop)) == 0 &&
         std::memcmp(a.columnBottom, b.columnBottom, sizeof(a.columnBottom)) == 0 && a.flags == b.flags &&
         a.key == b.key && a.x == b.x && a.y == b.y && a.z == b.z && a.pendingWork == b.pendingWork;
}

// The flags and light levels of the block and covering tables, as the game fills them, for tests
// that run without textures.
inline void defineBlockFlags() {
  const uint8_t flags[Quillmere::blockTypeCount] = {7, 0, 0, 0, 0, 0, 0, 4, 0};
  for (int i = 0; i < Quillmere::blockTypeCount; ++i) Quillmere::blockTypes[i].flags = flags[i];
  Quillmere::coveringTypes[9].lightLevel = 14;
  Quillmere::coveringTypes[10].lightLevel = 0;
}

// Chunk coordinates of the start island's centre.
constexpr int64_t startCx = 320008, startCy = 320008, startCz = 160008;

}  // namespace WorldFixtures
