#include "world/StandardGenerator.h"

#include <algorithm>
#include <cmath>

#include "world/WorldStartPoint.h"

namespace Quillmere {

namespace {

constexpr uint8_t Stone = 1, Grass = 3, Dirt = 4;
constexpr int densityOctaves = 5, caveOctaves = 4;

// The octave factors and per-octave axes of one octaveNoise3 evaluation, so that axes shared
// by a whole column or layer are worked out once. Sums come out exactly as octaveNoise3's.
struct OctaveSum3 {
  const PerlinNoise* noise = nullptr;
  int octaves = 0;
  float amplitudes[PerlinNoise::maxOctaves];
  float multipliers[PerlinNoise::maxOctaves];

  void prepare(const PerlinNoise& n) {
    noise = &n;
    octaves = std::min<int>(std::max<int>(n.octaves, 0), PerlinNoise::maxOctaves);
    n.octaveFactors3(amplitudes, multipliers, octaves);
  }
  void axesX(float c, PerlinNoise::Axis* out) const {
    float s = c * noise->frequencyX;
    for (int k = 0; k < octaves; ++k) out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskX, 1);
  }
  void axesY(float c, PerlinNoise::Axis* out) const {
    float s = c * noise->frequencyY;
    for (int k = 0; k < octaves; ++k)
      out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskY, noise->sizeX);
  }
  void axesZ(float c, PerlinNoise::Axis* out) const {
    float s = c * noise->frequencyZ;
    for (int k = 0; k < octaves; ++k)
      out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskZ, noise->strideZ);
  }
  float sum(const PerlinNoise::Axis* x, const PerlinNoise::Axis* y, const PerlinNoise::Axis* z) const {
    const float* t = noise->table();
    float total = 0.0f;
    for (int k = 0; k < octaves; ++k)
      total += amplitudes[k] * PerlinNoise::trilinear(t + uint64_t(k) * noise->strideW, x[k], y[k], z[k]);
    return total;
  }
};

}  // namespace

StandardGenerator::StandardGenerator(PerlinNoise& density, const PerlinNoise& warp, const PerlinNoise& cave)
    : densityNoise(density), warpNoise(warp), caveNoise(cave) {}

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
  shape.radius = float(256.0 * 0.1 * double(t0) + double(float(256.0 * 0.4)));
  shape.height = float(512.0 * 0.3 * double(t1) + double(float(512.0 * 0.6)));
  float shift = (256.0f - shape.radius) * 0.5f;
  // Floor: an island of a macro-chunk below zero is placed like any other, not pulled toward 0.
  shape.centreX = int64_t(std::floor(float(256 * m.x + 128) + shift * t2));
  shape.centreY = int64_t(std::floor(float(256 * m.y + 128) + shift * t3));
  return shape;
}

void StandardGenerator::generate(Chunk* chunk) {
  setNoiseParameters();
  const int64_t ox = chunk->x, oy = chunk->y, oz = chunk->z;
  const IslandShape island = islandOf(blockToMacroChunk({ox, oy, oz}));
  const float r = island.radius, h = island.height;
  const float inverseRadius2 = 1.0f / (r * r);
  const float inverseHeight = 1.0f / h;

  // Layers outside the island's height range cost nothing; find the ones inside first.
  float v[32];
  bool anyLayer = false;
  for (int lz = 0; lz < 32; ++lz) {
    v[lz] = 0.5f + float((oz + lz) - island.centreZ) * inverseHeight;
    anyLayer |= !(v[lz] < 0.0f || v[lz] > 1.0f);
  }

  bool filledAny = false;
  if (anyLayer) {
    OctaveSum3 cave, density;
    cave.prepare(caveNoise);
    density.prepare(densityNoise);
    PerlinNoise::Axis caveZ[32][PerlinNoise::maxOctaves];
    float warpOfZ[32];
    bool layerUsed[32];
    bool prepared = false;

    for (int lx = 0; lx < 16; ++lx) {
      const int64_t x = ox + lx;
      for (int ly = 0; ly < 16; ++ly) {
        const int64_t y = oy + ly;
        const int64_t dx = x - island.centreX, dy = y - island.centreY;
        const float q = float(dx * dx + dy * dy) * inverseRadius2;
        if (q > 1.0f) continue;
        const float radial = -0.8f * q;

        if (!prepared) {
          // Per-layer values are shared by every column of the chunk.
          for (int lz = 0; lz < 32; ++lz) {
            layerUsed[lz] = !(v[lz] < 0.0f || v[lz] > 1.0f);
            if (!layerUsed[lz]) continue;
            const float zf = float(oz + lz);
            cave.axesZ(zf, caveZ[lz]);
            warpOfZ[lz] = warpNoise.octaveNoise1(zf);
          }
          prepared = true;
        }

        PerlinNoise::Axis caveX[PerlinNoise::maxOctaves], caveY[PerlinNoise::maxOctaves];
        cave.axesX(float(x), caveX);
        cave.axesY(float(y), caveY);
        bool warped = false;
        float warpOfX = 0, warpedX = 0;
        PerlinNoise::Axis densityX[PerlinNoise::maxOctaves];
        const int column = columnIndex(lx, ly);

        for (int lz = 31; lz >= 0; --lz) {
          if (!layerUsed[lz]) continue;
          const int64_t z = oz + lz;
          if (!warped) {
            warpOfX = warpNoise.octaveNoise1(float(x));
            warpedX = float(x) + 20.0f * warpNoise.octaveNoise1(float(y));
            density.axesX(warpedX, densityX);
            warped = true;
          }
          const float warpedZ = float(z) + 20.0f * warpOfX;
          const float warpedY = float(y) + 20.0f * warpOfZ[lz];
          PerlinNoise::Axis densityY[PerlinNoise::maxOctaves], densityZ[PerlinNoise::maxOctaves];
          density.axesY(warpedY, densityY);
          density.axesZ(warpedZ, densityZ);
          const float d = density.sum(densityX, densityY, densityZ);
          const float vz = v[lz];
          const float vertical = vz > 0.5f ? -0.8f * (vz - 0.5f) : -1.8f * (0.5f - vz);
          const float e = (vertical + d) + radial;

          // A cave leaves the block Air whatever the density says, so the cave sum is only
          // needed where the density would fill; the outcome is the same in either order.
          uint8_t type;
          if (e > 0.0f)
            type = Stone;
          else if (double(e) > -0.05)
            type = uint8_t(chunk->columnTop[column]) == 255 ? Grass : Dirt;
          else
            continue;
          if (cave.octaves > 0 && cave.sum(caveX, caveY, caveZ[lz]) >= 0.35f) continue;

          const int index = localIndex(lx, ly, lz);
          chunk->ensureBlocks()[index] = type;
          chunk->skyLight[index] = -1;
          chunk->ensureSourceLight()[index] = -1;
          if (uint8_t(chunk->columnTop[column]) == 255) chunk->columnTop[column] = int8_t(lz);
          chunk->columnBottom[column] = int8_t(lz);
          filledAny = true;
        }
      }
    }
  }
  if (!filledAny) chunk->flags |= ChunkFlags::GeneratedEmpty;
}

}  // namespace Quillmere
