/*
 * Fills one 16 by 16 by 32 chunk with island land by first giving each cell an outcome of Open,
 * Solid or Shell and only then writing blocks. fill works out a vertical term per layer and a
 * radial term per column. prepare resets the outcomes and works out warp shifts and cave axes.
 * settleDensity splits the chunk into boxes and settles each one by noise bounds or by per-block
 * sums. settleCaves reopens filled cells where the cave sum is high, and write turns the outcomes
 * into stone, grass and dirt. The outcome array and the cached density axes with their ready flags
 * are shared by these steps, so prepare must run before any settling of each chunk.
 */
#include "world/IslandFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/StandardGenerator.h"

namespace Quillmere {

namespace {

// Block ids used by write: Stone for Solid cells, Grass for a Shell cell at the top of its column,
// and Dirt for other Shell cells.
constexpr uint8_t Stone = 1, Grass = 3, Dirt = 4;
// A cave sum at or above this turns a filled cell back to Open.
constexpr float caveThreshold = 0.35f;
// Boxes are halved while larger than this; below it the bounds rarely settle more cells than
// they cost, and the remaining cells are worked out one by one.
constexpr int smallestDensityBox = 64;
// Cave boxes stop halving at 128 cells, which is larger than the density limit.
constexpr int smallestCaveBox = 128;

}  // namespace

void IslandFill::OctaveSum3::prepare(const PerlinNoise& n) {
  noise = &n;
  // Octave counts are clamped to 0..maxOctaves so the fixed factor arrays are never overrun; a
  // negative count gives no octaves and a zero sum.
  octaves = std::min<int>(std::max<int>(n.octaves, 0), PerlinNoise::maxOctaves);
  n.octaveFactors3(amplitudes, multipliers, octaves);
}

void IslandFill::OctaveSum3::axesX(float c, PerlinNoise::Axis* out) const {
  const float s = c * noise->frequencyX;
  // The coordinate is scaled by the noise's frequency on this axis, then by each octave's
  // multiplier; the last argument is the axis's stride in the table, which is 1 for x.
  for (int k = 0; k < octaves; ++k) out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskX, 1);
}

void IslandFill::OctaveSum3::axesY(float c, PerlinNoise::Axis* out) const {
  const float s = c * noise->frequencyY;
  for (int k = 0; k < octaves; ++k)
    out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskY, noise->sizeX);
}

void IslandFill::OctaveSum3::axesZ(float c, PerlinNoise::Axis* out) const {
  const float s = c * noise->frequencyZ;
  for (int k = 0; k < octaves; ++k)
    out[k] = PerlinNoise::axis(s * multipliers[k], noise->maskZ, noise->strideZ);
}

float IslandFill::OctaveSum3::sum(const PerlinNoise::Axis* x, const PerlinNoise::Axis* y,
                                  const PerlinNoise::Axis* z) const {
  // Each octave reads its own slice of the table, strideW floats after the previous one, and the
  // terms are added in octave order so the float result matches octaveNoise3.
  const float* t = noise->table();
  float total = 0.0f;
  for (int k = 0; k < octaves; ++k)
    total += amplitudes[k] * PerlinNoise::trilinear(t + uint64_t(k) * noise->strideW, x[k], y[k], z[k]);
  return total;
}

IslandFill::IslandFill(const PerlinNoise& densityNoise, const PerlinNoise& warpNoise,
                       const PerlinNoise& caveNoise)
    : densityNoise(densityNoise), warp(warpNoise), caveNoise(caveNoise) {}

bool IslandFill::fill(const IslandShape& shape, Chunk* c) {
  chunk = c;
  ox = c->x;
  oy = c->y;
  oz = c->z;
  const float inverseRadius2 = 1.0f / (shape.radius * shape.radius);
  const float inverseHeight = 1.0f / shape.height;
  bool anyLayer = false, anyColumn = false;
  for (int lz = 0; lz < 32; ++lz) {
    // Height is mapped to 0..1 across the island's thickness around centreZ, and only layers
    // inside that span are used. With height 40 and centreZ 100, z 110 gives v 0.75 and vertical
    // -0.2, while z 90 gives v 0.25 and vertical -0.45, so land falls off faster below the centre.
    const float v = 0.5f + float((oz + lz) - shape.centreZ) * inverseHeight;
    layerUsed[lz] = !(v < 0.0f || v > 1.0f);
    vertical[lz] = v > 0.5f ? -0.8f * (v - 0.5f) : -1.8f * (0.5f - v);
    anyLayer |= layerUsed[lz];
  }
  // No layer of the chunk lies inside the island's span, so the chunk is left untouched.
  if (!anyLayer) return false;
  for (int lx = 0; lx < 16; ++lx)
    for (int ly = 0; ly < 16; ++ly) {
      const int64_t dx = ox + lx - shape.centreX, dy = oy + ly - shape.centreY;
      // Squared distance over squared radius: with radius 32, a column 16 blocks from the centre
      // gives q 0.25 and radial -0.2. Columns with q above 1 lie outside the island.
      const float q = float(dx * dx + dy * dy) * inverseRadius2;
      const int column = columnIndex(lx, ly);
      columnUsed[column] = !(q > 1.0f);
      radial[column] = -0.8f * q;
      anyColumn |= columnUsed[column];
    }
  if (!anyColumn) return false;

  prepare();
  // The whole chunk as one box: local x and y 0..16, z 0..32.
  settleDensity({0, 16, 0, 16, 0, 32});
  write();
  // True whenever the chunk has a block array afterwards; write creates it at the first placed
  // block.
  return chunk->blocks != nullptr;
}

void IslandFill::prepare() {
  density.prepare(densityNoise);
  cave.prepare(caveNoise);
  const size_t dk = size_t(density.octaves), ck = size_t(cave.octaves);
  // Cave axes each depend on one local coordinate. Density x' axes are per column, y' per local y
  // and z (16 times 32), and z' per local x and z, because each warped coordinate also carries a
  // shift from another axis.
  caveX.resize(16 * ck);
  caveY.resize(16 * ck);
  caveZ.resize(32 * ck);
  densityX.resize(256 * dk);
  densityY.resize(512 * dk);
  densityZ.resize(512 * dk);
  // Every cell starts Open, so cells that no box settles stay air. The ready flags are cleared
  // because the object and its axis caches are reused from chunk to chunk.
  std::memset(outcome, Open, sizeof(outcome));
  std::memset(densityXReady, 0, sizeof(densityXReady));
  std::memset(densityYReady, 0, sizeof(densityYReady));
  std::memset(densityZReady, 0, sizeof(densityZReady));
  for (int i = 0; i < 16; ++i) {
    // Each shift is 20 times the warp noise at one world coordinate: shiftOfY is added to x',
    // shiftOfZ to y' and shiftOfX to z'.
    shiftOfX[i] = 20.0f * warp.octaveNoise1(float(ox + i));
    shiftOfY[i] = 20.0f * warp.octaveNoise1(float(oy + i));
    cave.axesX(float(ox + i), caveX.data() + i * ck);
    cave.axesY(float(oy + i), caveY.data() + i * ck);
  }
  for (int i = 0; i < 32; ++i) {
    shiftOfZ[i] = 20.0f * warp.octaveNoise1(float(oz + i));
    cave.axesZ(float(oz + i), caveZ.data() + i * ck);
  }
}

// Splits across the longest side, z first on ties and then x, and returns false only for a single
// cell. From the whole chunk the halves go 16x16x16, 16x16x8, 8x16x8, 8x8x8, 8x8x4, 4x8x4 and then
// 4x4x4 (64 cells), where density halving stops.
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

void IslandFill::TermPlan::make(int octaves, const double* low, const double* high) {
  count = octaves;
  // A margin of 1e-7 plus 1e-5 of each octave's largest bound magnitude widens the rest bounds to
  // cover rounding in the sums.
  double extra = 1e-7;
  for (int k = 0; k < octaves; ++k) {
    order[k] = k;
    extra += 1e-5 * std::max(std::fabs(low[k]), std::fabs(high[k]));
  }
  // Widest bounds come first and ties go by octave index, so the order does not depend on the sort
  // algorithm.
  std::sort(order, order + octaves, [&](int a, int b) {
    return high[a] - low[a] > high[b] - low[b] || (high[a] - low[a] == high[b] - low[b] && a < b);
  });
  restLow[octaves] = -extra;
  restHigh[octaves] = extra;
  // restLow[i] and restHigh[i] bound the sum of the octaves from order[i] on. With octave bounds
  // of ±0.1 and ±0.25, the order is 1 then 0, the margin is about 3.6e-6, and restLow[0] is about
  // -0.35.
  for (int i = octaves - 1; i >= 0; --i) {
    restLow[i] = restLow[i + 1] + low[order[i]];
    restHigh[i] = restHigh[i + 1] + high[order[i]];
  }
}

// A block's e is (vertical + d) + radial in float. Rounding never reverses an order, so e is
// at most what the largest vertical, d and radial of a box give, and at least what the
// smallest give: a box whose largest e is no shell and whose smallest e is stone settles
// every block in it without a single sum.
void IslandFill::settleDensity(const Box& b) {
  // The ranges cover only used layers and columns; a box with none of either is left Open.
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
  double termLow[PerlinNoise::maxOctaves], termHigh[PerlinNoise::maxOctaves];
  // When no bounds can be had, the box can only be halved or have each block summed in full.
  const bool bounded = densityNoise.octaveTermBounds3(lo, hi, termLow, termHigh);
  TermPlan plan;
  float dLow = 0, dHigh = 0;
  if (bounded) {
    plan.make(density.octaves, termLow, termHigh);
    dLow = float(plan.restLow[0]);
    dHigh = float(plan.restHigh[0]);
    // Even the largest e stays at or below the shell threshold of -0.05, so the box stays Open as
    // prepare left it.
    if (!(double((vHigh + dHigh) + rHigh) > -0.05)) return;
    // Even the smallest e is above zero, so every used cell is Solid and only caves can reopen
    // them.
    if ((vLow + dLow) + rLow > 0.0f) {
      for (int lx = b.x0; lx < b.x1; ++lx)
        for (int ly = b.y0; ly < b.y1; ++ly) {
          if (!columnUsed[columnIndex(lx, ly)]) continue;
          for (int lz = b.z0; lz < b.z1; ++lz)
            if (layerUsed[lz]) outcome[localIndex(lx, ly, lz)] = Solid;
        }
      settleCaves(b);
      return;
    }
  }
  // Halves are bounded more tightly; a box too large to bound at all may be bounded in halves.
  Box first, second;
  // Boxes above 64 cells are halved while halve can still split them.
  if (b.volume() > smallestDensityBox && halve(b, first, second)) {
    settleDensity(first);
    settleDensity(second);
    return;
  }

  // Each block tests the box's density bounds with its own vertical and radial, which are tighter
  // than the box's ranges, before falling back to a sum.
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
          o = densityOutcome(lx, ly, lz, bounded ? &plan : nullptr);
        outcome[localIndex(lx, ly, lz)] = o;
      }
    }
  // Caves are settled per box once its density outcomes are known.
  settleCaves(b);
}

// Works the octaves out in the plan's order and stops when the bounds of the rest settle the
// outcome; a block that needs them all has its sum added up in octave order, as octaveNoise3
// adds it.
IslandFill::Outcome IslandFill::densityOutcome(int lx, int ly, int lz, const TermPlan* plan) {
  const size_t n = size_t(density.octaves);
  const int column = columnIndex(lx, ly);
  // Axes are worked out on first use and cached: x' varies with local x and the y shift, y' with
  // local y and the z shift, and z' with local z and the x shift.
  PerlinNoise::Axis* ax = densityX.data() + column * n;
  if (!densityXReady[column]) {
    density.axesX(float(ox + lx) + shiftOfY[ly], ax);
    densityXReady[column] = true;
  }
  PerlinNoise::Axis* ay = densityY.data() + (ly * 32 + lz) * n;
  if (!densityYReady[ly * 32 + lz]) {
    density.axesY(float(oy + ly) + shiftOfZ[lz], ay);
    densityYReady[ly * 32 + lz] = true;
  }
  PerlinNoise::Axis* az = densityZ.data() + (lx * 32 + lz) * n;
  if (!densityZReady[lx * 32 + lz]) {
    density.axesZ(float(oz + lz) + shiftOfX[lx], az);
    densityZReady[lx * 32 + lz] = true;
  }
  const float v = vertical[lz], r = radial[column];
  float d;
  if (plan) {
    const float* t = densityNoise.table();
    float terms[PerlinNoise::maxOctaves];
    double known = 0.0;
    for (int i = 0; i < plan->count; ++i) {
      const int k = plan->order[i];
      terms[k] = PerlinNoise::trilinear(t + uint64_t(k) * densityNoise.strideW, ax[k], ay[k], az[k]);
      known += double(density.amplitudes[k]) * double(terms[k]);
      // The last term needs no bound test, because its total goes through the full sum below.
      if (i + 1 == plan->count) break;
      // Uses the same thresholds as the final test, with the unknown octaves at their bounds; the
      // !( > ) form counts a NaN as Open, as the final test does.
      if (!(double((v + float(known + plan->restHigh[i + 1])) + r) > -0.05)) return Open;
      if ((v + float(known + plan->restLow[i + 1])) + r > 0.0f) return Solid;
    }
    d = 0.0f;
    // Summed again in octave order in float, so the outcome equals what density.sum gives even
    // though the terms were found in plan order.
    for (int k = 0; k < plan->count; ++k) d += density.amplitudes[k] * terms[k];
  } else {
    d = density.sum(ax, ay, az);
  }
  const float e = (v + d) + r;
  // e above 0 is Solid, e from -0.05 up to 0 is Shell, and anything lower is Open. With v -0.2 and
  // r -0.2, d 0.43 gives e 0.03 (Solid), while d 0.38 gives -0.02 (Shell).
  if (e > 0.0f) return Solid;
  if (double(e) > -0.05) return Shell;
  return Open;
}

// A cave turns a filled block back to Air whatever the density says, so caves are looked at
// only where something was filled, and boxes whose cave sum stays clear of the threshold are
// settled whole.
void IslandFill::settleCaves(const Box& b) {
  // A cave noise with no octaves opens nothing.
  if (cave.octaves <= 0) return;
  bool anyFilled = false;
  for (int lx = b.x0; lx < b.x1 && !anyFilled; ++lx)
    for (int ly = b.y0; ly < b.y1 && !anyFilled; ++ly) {
      // A column's 32 cells are contiguous with z fastest, so the scan steps through them from one
      // pointer.
      const uint8_t* cells = outcome + localIndex(lx, ly, 0);
      for (int lz = b.z0; lz < b.z1; ++lz)
        if (cells[lz] != Open) {
          anyFilled = true;
          break;
        }
    }
  if (!anyFilled) return;

  // Unlike density, cave noise is read at unwarped world coordinates.
  const float lo[3] = {float(ox + b.x0), float(oy + b.y0), float(oz + b.z0)};
  const float hi[3] = {float(ox + b.x1 - 1), float(oy + b.y1 - 1), float(oz + b.z1 - 1)};
  double termLow[PerlinNoise::maxOctaves], termHigh[PerlinNoise::maxOctaves];
  const bool bounded = caveNoise.octaveTermBounds3(lo, hi, termLow, termHigh);
  TermPlan plan;
  if (bounded) {
    plan.make(cave.octaves, termLow, termHigh);
    // Even the largest cave sum is below the threshold, so nothing in the box changes.
    if (float(plan.restHigh[0]) < caveThreshold) return;
    // Even the smallest sum reaches the threshold, so every cell of the box, Solid or Shell,
    // becomes Open.
    if (float(plan.restLow[0]) >= caveThreshold) {
      for (int lx = b.x0; lx < b.x1; ++lx)
        for (int ly = b.y0; ly < b.y1; ++ly)
          std::memset(outcome + localIndex(lx, ly, b.z0), Open, size_t(b.z1 - b.z0));
      return;
    }
  }
  Box first, second;
  // Cave boxes above 128 cells are halved.
  if (b.volume() > smallestCaveBox && halve(b, first, second)) {
    settleCaves(first);
    settleCaves(second);
    return;
  }
  for (int lx = b.x0; lx < b.x1; ++lx)
    for (int ly = b.y0; ly < b.y1; ++ly)
      for (int lz = b.z0; lz < b.z1; ++lz) {
        uint8_t& o = outcome[localIndex(lx, ly, lz)];
        // Only filled cells are tested, since Open ones have nothing to clear.
        if (o != Open && isCave(lx, ly, lz, bounded ? &plan : nullptr)) o = Open;
      }
}

bool IslandFill::isCave(int lx, int ly, int lz, const TermPlan* plan) const {
  const size_t n = size_t(cave.octaves);
  const PerlinNoise::Axis *ax = caveX.data() + lx * n, *ay = caveY.data() + ly * n,
                          *az = caveZ.data() + lz * n;
  if (!plan) return cave.sum(ax, ay, az) >= caveThreshold;
  const float* t = caveNoise.table();
  float terms[PerlinNoise::maxOctaves];
  double known = 0.0;
  for (int i = 0; i < plan->count; ++i) {
    const int k = plan->order[i];
    terms[k] = PerlinNoise::trilinear(t + uint64_t(k) * caveNoise.strideW, ax[k], ay[k], az[k]);
    known += double(cave.amplitudes[k]) * double(terms[k]);
    if (i + 1 == plan->count) break;
    // Stops early as soon as the bounds of the rest settle the comparison with the threshold
    // either way.
    if (float(known + plan->restLow[i + 1]) >= caveThreshold) return true;
    if (float(known + plan->restHigh[i + 1]) < caveThreshold) return false;
  }
  float c = 0.0f;
  // Recomputed in octave order in float to match cave.sum.
  for (int k = 0; k < plan->count; ++k) c += cave.amplitudes[k] * terms[k];
  return c >= caveThreshold;
}

// Top down through each column, so that the first skin block met in a column is its grass.
void IslandFill::write() {
  // The block and light arrays are made only at the first filled cell, so a chunk with no land
  // gets none.
  uint8_t* blocks = nullptr;
  int8_t* sourceLight = nullptr;
  int8_t* skyLight = nullptr;
  for (int lx = 0; lx < 16; ++lx)
    for (int ly = 0; ly < 16; ++ly) {
      const int column = columnIndex(lx, ly);
      if (!columnUsed[column]) continue;
      const uint8_t* cells = outcome + localIndex(lx, ly, 0);
      uint64_t words[4];
      // The column's 32 outcome bytes are read as four words; all zero means every cell is Open,
      // since Open is 0.
      std::memcpy(words, cells, sizeof(words));
      if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
      for (int lz = 31; lz >= 0; --lz) {
        const uint8_t o = cells[lz];
        if (o == Open) continue;
        if (!blocks) {
          blocks = chunk->ensureBlocks();
          sourceLight = chunk->ensureSourceLight();
          skyLight = chunk->skyLight.ensure();
        }
        // The column's top is still unset only at its highest filled cell. A Shell there becomes
        // Grass, while a Solid there stays Stone but still marks the top.
        const bool first = chunk->columnTop[column] == openColumn;
        const int index = localIndex(lx, ly, lz);
        blocks[index] = o == Solid ? Stone : first ? Grass : Dirt;
        // Both light levels of a placed block are set to Opaque.
        skyLight[index] = LightLevel::Opaque;
        sourceLight[index] = LightLevel::Opaque;
        if (first) chunk->columnTop[column] = int8_t(lz);
        // Overwritten at each filled cell on the way down, so it ends at the lowest.
        chunk->columnBottom[column] = int8_t(lz);
      }
    }
}

}  // namespace Quillmere
