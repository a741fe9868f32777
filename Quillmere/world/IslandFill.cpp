#include "world/IslandFill.h"

#include <algorithm>
#include <cstring>

#include "world/StandardGenerator.h"

namespace Quillmere {

namespace {

constexpr uint8_t Stone = 1, Grass = 3, Dirt = 4;
constexpr float caveThreshold = 0.35f;
// Boxes are halved while larger than this; below it the bounds rarely settle more cells than
// they cost, and the remaining cells are worked out one by one.
constexpr int smallestDensityBox = 64;
constexpr int smallestCaveBox = 64;

}  // namespace

void IslandFill::OctaveSum3::prepare(const PerlinNoise& n) {
  noise = &n;
  octaves = std::min<int>(std::max<int>(n.octaves, 0), PerlinNoise::maxOctaves);
  n.octaveFactors3(amplitudes, multipliers, octaves);
}

void IslandFill::OctaveSum3::axesX(float c, PerlinNoise::Axis* out) const {
  const float s = c * noise->frequencyX;
  for (int k = 0; k < octaves; ++k) out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskX, 1);
}

void IslandFill::OctaveSum3::axesY(float c, PerlinNoise::Axis* out) const {
  const float s = c * noise->frequencyY;
  for (int k = 0; k < octaves; ++k) out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskY, noise->sizeX);
}

void IslandFill::OctaveSum3::axesZ(float c, PerlinNoise::Axis* out) const {
  const float s = c * noise->frequencyZ;
  for (int k = 0; k < octaves; ++k)
    out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskZ, noise->strideZ);
}

float IslandFill::OctaveSum3::sum(const PerlinNoise::Axis* x, const PerlinNoise::Axis* y,
                                  const PerlinNoise::Axis* z) const {
  const float* t = noise->table();
  float total = 0.0f;
  for (int k = 0; k < octaves; ++k)
    total += amplitudes[k] * PerlinNoise::trilinear(t + uint64_t(k) * noise->strideW, x[k], y[k], z[k]);
  return total;
}

IslandFill::IslandFill(const PerlinNoise& densityNoise, const PerlinNoise& warpNoise,
                       const PerlinNoise& caveNoise, const IslandShape& shape, Chunk* c)
    : warp(warpNoise), island(shape), chunk(c), ox(c->x), oy(c->y), oz(c->z) {
  density.prepare(densityNoise);
  cave.prepare(caveNoise);
}

bool IslandFill::run() {
  const float inverseRadius2 = 1.0f / (island.radius * island.radius);
  const float inverseHeight = 1.0f / island.height;
  bool anyLayer = false, anyColumn = false;
  for (int lz = 0; lz < 32; ++lz) {
    const float v = 0.5f + float((oz + lz) - island.centreZ) * inverseHeight;
    layerUsed[lz] = !(v < 0.0f || v > 1.0f);
    vertical[lz] = v > 0.5f ? -0.8f * (v - 0.5f) : -1.8f * (0.5f - v);
    anyLayer |= layerUsed[lz];
  }
  if (!anyLayer) return false;
  for (int lx = 0; lx < 16; ++lx)
    for (int ly = 0; ly < 16; ++ly) {
      const int64_t dx = ox + lx - island.centreX, dy = oy + ly - island.centreY;
      const float q = float(dx * dx + dy * dy) * inverseRadius2;
      const int column = columnIndex(lx, ly);
      columnUsed[column] = !(q > 1.0f);
      radial[column] = -0.8f * q;
      anyColumn |= columnUsed[column];
    }
  if (!anyColumn) return false;

  prepare();
  settleDensity({0, 16, 0, 16, 0, 32});
  write();
  return chunk->blocks != nullptr;
}

void IslandFill::prepare() {
  work.reset(new Scratch);
  std::memset(work->outcome, Open, sizeof(work->outcome));
  std::memset(work->densityXReady, 0, sizeof(work->densityXReady));
  for (int i = 0; i < 16; ++i) {
    shiftOfX[i] = 20.0f * warp.octaveNoise1(float(ox + i));
    shiftOfY[i] = 20.0f * warp.octaveNoise1(float(oy + i));
    cave.axesX(float(ox + i), work->caveX[i]);
    cave.axesY(float(oy + i), work->caveY[i]);
  }
  for (int i = 0; i < 32; ++i) {
    shiftOfZ[i] = 20.0f * warp.octaveNoise1(float(oz + i));
    cave.axesZ(float(oz + i), work->caveZ[i]);
  }
}

bool IslandFill::halve(const Box& b, Box& first, Box& second) const {
  const int sx = b.x1 - b.x0, sy = b.y1 - b.y0, sz = b.z1 - b.z0;
  first = second = b;
  if (sz >= sx && sz >= sy && sz > 1) {
    first.z1 = second.z0 = b.z0 + sz / 2;
  } else if (sx >= sy && sx > 1) {
    first.x1 = second.x0 = b.x0 + sx / 2;
  } else if (sy > 1) {
    first.y1 = second.y0 = b.y0 + sy / 2;
  } else {
    return false;
  }
  return true;
}

// A block's e is (vertical + d) + radial in float. Rounding never reverses an order, so e is
// at most what the largest vertical, d and radial of a box give, and at least what the
// smallest give: a box whose largest e is no shell and whose smallest e is stone settles
// every block in it without a single sum.
void IslandFill::settleDensity(const Box& b) {
  float vLow = 0, vHigh = 0, rLow = 0, rHigh = 0;
  bool anyLayer = false, anyColumn = false;
  for (int lz = b.z0; lz < b.z1; ++lz) {
    if (!layerUsed[lz]) continue;
    vLow = anyLayer ? std::min(vLow, vertical[lz]) : vertical[lz];
    vHigh = anyLayer ? std::max(vHigh, vertical[lz]) : vertical[lz];
    anyLayer = true;
  }
  if (!anyLayer) return;
  for (int lx = b.x0; lx < b.x1; ++lx)
    for (int ly = b.y0; ly < b.y1; ++ly) {
      const int column = columnIndex(lx, ly);
      if (!columnUsed[column]) continue;
      rLow = anyColumn ? std::min(rLow, radial[column]) : radial[column];
      rHigh = anyColumn ? std::max(rHigh, radial[column]) : radial[column];
      anyColumn = true;
    }
  if (!anyColumn) return;

  // The warped coordinates of the box's blocks: each is its own coordinate plus a shift, and
  // float addition keeps order, so the ends of both give the ends of the sum.
  const float lo[3] = {float(ox + b.x0) + *std::min_element(shiftOfY + b.y0, shiftOfY + b.y1),
                       float(oy + b.y0) + *std::min_element(shiftOfZ + b.z0, shiftOfZ + b.z1),
                       float(oz + b.z0) + *std::min_element(shiftOfX + b.x0, shiftOfX + b.x1)};
  const float hi[3] = {float(ox + b.x1 - 1) + *std::max_element(shiftOfY + b.y0, shiftOfY + b.y1),
                       float(oy + b.y1 - 1) + *std::max_element(shiftOfZ + b.z0, shiftOfZ + b.z1),
                       float(oz + b.z1 - 1) + *std::max_element(shiftOfX + b.x0, shiftOfX + b.x1)};
  float dLow, dHigh;
  const bool bounded = density.noise->octaveNoise3Bounds(lo, hi, dLow, dHigh);
  if (bounded) {
    if (!(double((vHigh + dHigh) + rHigh) > -0.05)) return;
    if ((vLow + dLow) + rLow > 0.0f) {
      for (int lx = b.x0; lx < b.x1; ++lx)
        for (int ly = b.y0; ly < b.y1; ++ly) {
          if (!columnUsed[columnIndex(lx, ly)]) continue;
          for (int lz = b.z0; lz < b.z1; ++lz)
            if (layerUsed[lz]) work->outcome[localIndex(lx, ly, lz)] = Solid;
        }
      settleCaves(b);
      return;
    }
    Box first, second;
    if (b.volume() > smallestDensityBox && halve(b, first, second)) {
      settleDensity(first);
      settleDensity(second);
      return;
    }
  }

  for (int lx = b.x0; lx < b.x1; ++lx)
    for (int ly = b.y0; ly < b.y1; ++ly) {
      const int column = columnIndex(lx, ly);
      if (!columnUsed[column]) continue;
      const float r = radial[column];
      for (int lz = b.z0; lz < b.z1; ++lz) {
        if (!layerUsed[lz]) continue;
        const float v = vertical[lz];
        Outcome o;
        if (bounded && !(double((v + dHigh) + r) > -0.05))
          o = Open;
        else if (bounded && (v + dLow) + r > 0.0f)
          o = Solid;
        else
          o = exactOutcome(lx, ly, lz);
        work->outcome[localIndex(lx, ly, lz)] = o;
      }
    }
  settleCaves(b);
}

IslandFill::Outcome IslandFill::exactOutcome(int lx, int ly, int lz) {
  const int column = columnIndex(lx, ly);
  PerlinNoise::Axis* ax = work->densityX[column];
  if (!work->densityXReady[column]) {
    density.axesX(float(ox + lx) + shiftOfY[ly], ax);
    work->densityXReady[column] = true;
  }
  PerlinNoise::Axis ay[PerlinNoise::maxOctaves], az[PerlinNoise::maxOctaves];
  density.axesY(float(oy + ly) + shiftOfZ[lz], ay);
  density.axesZ(float(oz + lz) + shiftOfX[lx], az);
  const float d = density.sum(ax, ay, az);
  const float e = (vertical[lz] + d) + radial[column];
  if (e > 0.0f) return Solid;
  if (double(e) > -0.05) return Shell;
  return Open;
}

// A cave turns a filled block back to Air whatever the density says, so caves are looked at
// only where something was filled, and boxes whose cave sum stays clear of the threshold are
// settled whole.
void IslandFill::settleCaves(const Box& b) {
  if (cave.octaves <= 0) return;
  bool anyFilled = false;
  for (int lx = b.x0; lx < b.x1 && !anyFilled; ++lx)
    for (int ly = b.y0; ly < b.y1 && !anyFilled; ++ly) {
      const uint8_t* cells = work->outcome + localIndex(lx, ly, 0);
      for (int lz = b.z0; lz < b.z1; ++lz)
        if (cells[lz] != Open) {
          anyFilled = true;
          break;
        }
    }
  if (!anyFilled) return;

  const float lo[3] = {float(ox + b.x0), float(oy + b.y0), float(oz + b.z0)};
  const float hi[3] = {float(ox + b.x1 - 1), float(oy + b.y1 - 1), float(oz + b.z1 - 1)};
  float cLow, cHigh;
  const bool bounded = cave.noise->octaveNoise3Bounds(lo, hi, cLow, cHigh);
  if (bounded) {
    if (cHigh < caveThreshold) return;
    if (cLow >= caveThreshold) {
      for (int lx = b.x0; lx < b.x1; ++lx)
        for (int ly = b.y0; ly < b.y1; ++ly)
          std::memset(work->outcome + localIndex(lx, ly, b.z0), Open, size_t(b.z1 - b.z0));
      return;
    }
    Box first, second;
    if (b.volume() > smallestCaveBox && halve(b, first, second)) {
      settleCaves(first);
      settleCaves(second);
      return;
    }
  }
  for (int lx = b.x0; lx < b.x1; ++lx)
    for (int ly = b.y0; ly < b.y1; ++ly)
      for (int lz = b.z0; lz < b.z1; ++lz) {
        uint8_t& o = work->outcome[localIndex(lx, ly, lz)];
        if (o != Open && cave.sum(work->caveX[lx], work->caveY[ly], work->caveZ[lz]) >= caveThreshold) o = Open;
      }
}

// Top down through each column, so that the first skin block met in a column is its grass.
void IslandFill::write() {
  for (int lx = 0; lx < 16; ++lx)
    for (int ly = 0; ly < 16; ++ly) {
      const int column = columnIndex(lx, ly);
      if (!columnUsed[column]) continue;
      for (int lz = 31; lz >= 0; --lz) {
        const int index = localIndex(lx, ly, lz);
        const uint8_t o = work->outcome[index];
        if (o == Open) continue;
        uint8_t type = Stone;
        if (o == Shell) type = uint8_t(chunk->columnTop[column]) == 255 ? Grass : Dirt;
        chunk->ensureBlocks()[index] = type;
        chunk->skyLight[index] = -1;
        chunk->ensureSourceLight()[index] = -1;
        if (uint8_t(chunk->columnTop[column]) == 255) chunk->columnTop[column] = int8_t(lz);
        chunk->columnBottom[column] = int8_t(lz);
      }
    }
}

}  // namespace Quillmere
