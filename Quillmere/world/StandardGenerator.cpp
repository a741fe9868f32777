/*
 * Gives each chunk the island of its macro-chunk. generate resets the noise parameters, derives
 * the macro-chunk's IslandShape with islandOf, and passes it to the IslandFill kept across chunks.
 * It marks the chunk GeneratedEmpty when the fill returns false. The start macro-chunk gets a
 * fixed island, and every other shape is read from four cells of the density noise table.
 */
#include "world/StandardGenerator.h"

#include <cmath>

#include "world/IslandFill.h"
#include "world/WorldStartPoint.h"

namespace Quillmere {

StandardGenerator::StandardGenerator(PerlinNoise& density, const PerlinNoise& warp, const PerlinNoise& cave)
    : densityNoise(density),
      warpNoise(warp),
      caveNoise(cave),
      fill(new IslandFill(densityNoise, warpNoise, caveNoise)) {}

StandardGenerator::~StandardGenerator() = default;

Coord3 StandardGenerator::macroChunkOfStartPoint() { return blockToMacroChunk(blockOfStartPoint()); }

void StandardGenerator::setNoiseParameters() {
  densityNoise.frequencyX = densityNoise.frequencyY = densityNoise.frequencyZ = 0.006f;
  densityNoise.octaves = 5;
  densityNoise.persistence = 0.65f;
  warpNoise.frequencyX = 0.007f;
  warpNoise.frequencyY = 0.007f;
  warpNoise.frequencyZ = 0.01f;
  warpNoise.octaves = 3;
  caveNoise.frequencyX = caveNoise.frequencyY = caveNoise.frequencyZ = 0.03f;
  caveNoise.octaves = 4;
  caveNoise.persistence = 0.65f;
}

IslandShape StandardGenerator::islandOf(Coord3 m) const {
  IslandShape shape;
  // This is the middle of the macro-chunk's 512-block height; for example, m.z = -1 gives -256.
  shape.centreZ = 512 * m.z + 256;
  if (m == macroChunkOfStartPoint()) {
    shape.radius = 128.0f;
    shape.height = 409.6f;
    shape.centreX = 256 * m.x + 128;
    shape.centreY = 256 * m.y + 128;
    return shape;
  }
  const PerlinNoise& n = densityNoise;
  const float* t = n.table();
  uint64_t b =
      (uint64_t(m.z) % n.sizeZ) * n.strideZ + (uint64_t(m.y) % n.sizeY) * n.sizeX + uint64_t(m.x) % n.sizeX;
  float t0 = t[b];
  float t1 = t[b + (1 % n.sizeW) * n.strideW];
  float t2 = t[b + (2 % n.sizeW) * n.strideW];
  float t3 = t[b + (3 % n.sizeW) * n.strideW];
  // For example, t0 = 0.5 gives a radius of 25.6 * 0.5 + 102.4 = 115.2.
  shape.radius = float(256.0 * 0.1 * double(t0) + double(float(256.0 * 0.4)));
  shape.height = float(512.0 * 0.3 * double(t1) + double(float(512.0 * 0.6)));
  // This is half the room the radius leaves in the 256-block cell. A radius of 115.2 gives a shift
  // of 70.4, so the centre moves by 70.4 times t2 and t3.
  float shift = (256.0f - shape.radius) * 0.5f;
  // Floor: an island of a macro-chunk below zero is placed like any other, not pulled toward 0.
  shape.centreX = int64_t(std::floor(float(256 * m.x + 128) + shift * t2));
  shape.centreY = int64_t(std::floor(float(256 * m.y + 128) + shift * t3));
  return shape;
}

void StandardGenerator::generate(Chunk* chunk) {
  setNoiseParameters();
  const IslandShape island = islandOf(blockToMacroChunk({chunk->x, chunk->y, chunk->z}));
  if (!fill->fill(island, chunk)) chunk->flags |= ChunkFlags::GeneratedEmpty;
}

}  // namespace Quillmere
