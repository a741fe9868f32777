#include "world/PerlinNoise.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace Quillmere {

namespace {

uint64_t powerOfTwoAtLeast(uint64_t n) {
  uint64_t side = 1;
  while (side < n) side <<= 1;
  return side;
}

// The minimal-standard generator (multiplier 48271, modulus 2^31 - 1), seeded from the
// low 32 bits of the seed taken as a signed number.
class MinimalStandardGenerator {
 public:
  explicit MinimalStandardGenerator(int64_t seed) {
    const int64_t m = 2147483647;
    int64_t s = int32_t(uint32_t(uint64_t(seed)));
    int64_t state = s % m;
    if (state < 0) state += m;
    if (state == 0) state = 1;
    state_ = uint64_t(state);
  }
  // The remainder by 2^31 - 1 folded from the high bits, exactly as the division gives it.
  uint64_t next() {
    const uint64_t product = state_ * 48271u;
    uint64_t r = (product & 2147483647u) + (product >> 31);
    if (r >= 2147483647u) r -= 2147483647u;
    state_ = r;
    return state_;
  }

 private:
  uint64_t state_;
};

const float octaveStep = 2.0135f;
// The three-dimensional sums start a little above the coordinates, the others at them.
const float firstMultiplier2 = 1.0f;
const float firstMultiplier3 = 1.01f;
// Boxes crossing at most this many lattice planes in all are bounded by their cut corners.
constexpr int gridSpans = 4;

}  // namespace

uint64_t PerlinNoise::latticeIndexFar(float c) {
  const float twoTo63 = 9223372036854775808.0f;
  float t = std::trunc(c);
  if (t != t) return uint64_t(1) << 63;
  if (t >= twoTo63) {
    float rest = t - twoTo63;
    if (rest >= twoTo63) return uint64_t(1) << 63;
    return uint64_t(int64_t(rest)) | (uint64_t(1) << 63);
  }
  if (t < -twoTo63) return uint64_t(1) << 63;
  return uint64_t(int64_t(t));
}

// Every octave sum walks the octaves the same way: the amplitude falls by the persistence and the
// coordinate multiplier rises by the octave step from one octave to the next.
template <typename Term>
void PerlinNoise::forEachOctave(int count, float firstMultiplier, Term term) const {
  float a = persistence * amplitude, m = firstMultiplier;
  for (int32_t k = 0; k < count; ++k) {
    term(k, a, m);
    a *= persistence;
    m *= octaveStep;
  }
}

// Each layer doubles the scale of the coordinates and divides its sum by it (a ridge folds the
// sum around a half first).
template <typename Sum>
float PerlinNoise::layered(int layers, bool ridge, Sum sum) const {
  float result = 0.0f, scale = 1.0f;
  for (int i = 0; i < layers; ++i) {
    const float s = sum(scale);
    if (ridge)
      result += float(std::fabs((double(s) - 0.5) * 2.0 / double(scale)));
    else
      result += s / scale;
    scale *= 2.0f;
  }
  return result;
}

void PerlinNoise::updateStrides() {
  strideZ = sizeX * sizeY;
  strideW = sizeX * sizeY * sizeZ;
}

void PerlinNoise::setSizeX(uint64_t n) {
  sizeX = powerOfTwoAtLeast(n);
  maskX = sizeX - 1;
  updateStrides();
}
void PerlinNoise::setSizeY(uint64_t n) {
  sizeY = powerOfTwoAtLeast(n);
  maskY = sizeY - 1;
  updateStrides();
}
void PerlinNoise::setSizeZ(uint64_t n) {
  sizeZ = powerOfTwoAtLeast(n);
  maskZ = sizeZ - 1;
  updateStrides();
}
void PerlinNoise::setSizeW(uint64_t n) {
  sizeW = powerOfTwoAtLeast(n);
  maskW = sizeW - 1;
  updateStrides();
}

void PerlinNoise::randomize(int64_t seed) {
  prepareLattice(seed, false);
  drawTable();
}
void PerlinNoise::randomizeUnit(int64_t seed) {
  prepareLattice(seed, true);
  drawTable();
}
void PerlinNoise::randomizeWhenRead(int64_t seed) { prepareLattice(seed, false); }

void PerlinNoise::prepareLattice(int64_t seed, bool unit) {
  // The time is taken now, not when the table is drawn.
  if (seed == -1) seed = int64_t(std::time(nullptr));
  // Copies keep the table they share; this object alone moves to the new one.
  lattice_.reset();
  lattice_ = std::make_shared<Lattice>();
  lattice_->seed = seed;
  lattice_->unit = unit;
  lattice_->size = tableSize();
}

float* PerlinNoise::drawTable() const {
  if (!lattice_) return nullptr;
  Lattice& l = *lattice_;
  std::lock_guard<std::mutex> guard(l.drawing);
  if (float* values = l.values.load(std::memory_order_relaxed)) return values;
  MinimalStandardGenerator generator(l.seed);
  l.storage.reset(new float[l.size]);
  float* t = l.storage.get();
  for (uint64_t i = 0; i < l.size; ++i) {
    double u = double(generator.next() - 1) / 2147483646.0;
    t[i] = l.unit ? float(u) : float(2.0 * u - 1.0);
  }
  l.values.store(t, std::memory_order_release);
  return t;
}

float PerlinNoise::sample3(float x, float y, float z, uint64_t w) const {
  return trilinear(table() + w * strideW, axis(x, maskX, 1), axis(y, maskY, sizeX),
                   axis(z, maskZ, strideZ));
}

void PerlinNoise::octaveFactors3(float* amplitudes, float* multipliers, int count) const {
  forEachOctave(count, firstMultiplier3, [&](int32_t k, float a, float m) {
    amplitudes[k] = a;
    multipliers[k] = m;
  });
}

// Within one lattice cell a sample is multilinear in its coordinates, so over a box its extremes
// lie on the corners of the box cut at every lattice plane crossing it. The sample is worked
// out at all those corners at once, one axis after the other as sample3 interpolates: along x
// at every lattice row the box touches, then along y, then z. Past a few planes the lattice
// values themselves bound it (every sample of a cell is a blend of its corners), at less cost
// and a little less tightness.
bool PerlinNoise::sample3Bounds(const float lo[3], const float hi[3], uint64_t w, float& low,
                                float& high) const {
  // Ranges that keep every cut a float that truncates exactly.
  const float limit = 4194304.0f;
  constexpr int maxCuts = 6;
  uint64_t first[3], spans[3];
  for (int i = 0; i < 3; ++i) {
    if (!(lo[i] >= 0.0f && hi[i] >= lo[i] && hi[i] < limit)) return false;
    first[i] = uint64_t(lo[i]);
    spans[i] = uint64_t(hi[i]) - first[i];
    if (spans[i] > 16) return false;
  }
  const float* t = table();
  if (!t) return false;
  const float* s = t + w * strideW;
  if ((spans[0] | spans[1] | spans[2]) == 0) {
    // The common case of a box inside one lattice cell: its extremes lie on its eight corners,
    // worked out as below (along x, then y, then z), with no cuts between.
    const uint64_t x0 = first[0] & maskX, x1 = (first[0] + 1) & maskX;
    const uint64_t y0 = (first[1] & maskY) * sizeX, y1 = ((first[1] + 1) & maskY) * sizeX;
    const uint64_t z0 = (first[2] & maskZ) * strideZ, z1 = ((first[2] + 1) & maskZ) * strideZ;
    const float fx[2] = {lo[0] - float(first[0]), hi[0] - float(first[0])};
    const float fy[2] = {lo[1] - float(first[1]), hi[1] - float(first[1])};
    const float fz[2] = {lo[2] - float(first[2]), hi[2] - float(first[2])};
    const float* rows[2][2] = {{s + y0 + z0, s + y0 + z1}, {s + y1 + z0, s + y1 + z1}};
    float mn = INFINITY, mx = -INFINITY;
    for (int a = 0; a < 2; ++a) {
      float alongX[2][2];  // [lattice y][lattice z]
      for (int j = 0; j < 2; ++j)
        for (int l = 0; l < 2; ++l) alongX[j][l] = lerp(rows[j][l][x0], rows[j][l][x1], fx[a]);
      for (int b = 0; b < 2; ++b) {
        const float y0z = lerp(alongX[0][0], alongX[1][0], fy[b]);
        const float y1z = lerp(alongX[0][1], alongX[1][1], fy[b]);
        for (int c = 0; c < 2; ++c) {
          const float v = lerp(y0z, y1z, fz[c]);
          mn = std::min(mn, v);
          mx = std::max(mx, v);
        }
      }
    }
    low = mn;
    high = mx;
    return true;
  }
  if (spans[0] + 2 <= maxCuts && spans[1] + 2 <= maxCuts && spans[2] + 2 <= maxCuts &&
      spans[0] + spans[1] + spans[2] <= uint64_t(gridSpans)) {
    // The cuts of each axis: the box's ends and the lattice planes between them, each with the
    // cell it lies in (relative to the first) and its fraction in that cell.
    int cells[3][maxCuts], counts[3];
    float fractions[3][maxCuts];
    for (int i = 0; i < 3; ++i) {
      int n = 0;
      const auto add = [&](float c) {
        const uint64_t whole = uint64_t(c);
        cells[i][n] = int(whole - first[i]);
        fractions[i][n] = c - float(whole);
        ++n;
      };
      add(lo[i]);
      for (uint64_t c = first[i] + 1; float(c) < hi[i]; ++c) add(float(c));
      if (hi[i] > lo[i]) add(hi[i]);
      counts[i] = n;
    }
    const int ny = int(spans[1]) + 2, nz = int(spans[2]) + 2;
    uint64_t rowY[maxCuts], rowZ[maxCuts];
    for (int j = 0; j < ny; ++j) rowY[j] = ((first[1] + uint64_t(j)) & maskY) * sizeX;
    for (int j = 0; j < nz; ++j) rowZ[j] = ((first[2] + uint64_t(j)) & maskZ) * strideZ;
    float alongX[maxCuts][maxCuts][maxCuts];  // [x cut][lattice y][lattice z]
    for (int a = 0; a < counts[0]; ++a) {
      const uint64_t x0 = (first[0] + uint64_t(cells[0][a])) & maskX,
                     x1 = (first[0] + uint64_t(cells[0][a]) + 1) & maskX;
      const float f = fractions[0][a];
      for (int j = 0; j < ny; ++j)
        for (int l = 0; l < nz; ++l) {
          const float* p = s + rowY[j] + rowZ[l];
          alongX[a][j][l] = lerp(p[x0], p[x1], f);
        }
    }
    float mn = INFINITY, mx = -INFINITY;
    for (int a = 0; a < counts[0]; ++a)
      for (int b = 0; b < counts[1]; ++b) {
        const int j = cells[1][b];
        const float fy = fractions[1][b];
        float alongY[maxCuts];
        for (int l = 0; l < nz; ++l) alongY[l] = lerp(alongX[a][j][l], alongX[a][j + 1][l], fy);
        for (int c = 0; c < counts[2]; ++c) {
          const int l = cells[2][c];
          const float v = lerp(alongY[l], alongY[l + 1], fractions[2][c]);
          mn = std::min(mn, v);
          mx = std::max(mx, v);
        }
      }
    low = mn;
    high = mx;
    return true;
  }
  float mn = s[(first[0] & maskX) + (first[1] & maskY) * sizeX + (first[2] & maskZ) * strideZ], mx = mn;
  for (uint64_t a = first[0]; a <= first[0] + spans[0] + 1; ++a)
    for (uint64_t b = first[1]; b <= first[1] + spans[1] + 1; ++b) {
      const float* row = s + (a & maskX) + (b & maskY) * sizeX;
      for (uint64_t c = first[2]; c <= first[2] + spans[2] + 1; ++c) {
        const float v = row[(c & maskZ) * strideZ];
        mn = std::min(mn, v);
        mx = std::max(mx, v);
      }
    }
  low = mn;
  high = mx;
  return true;
}

bool PerlinNoise::octaveTermBounds3(const float lo[3], const float hi[3], double* low, double* high) const {
  if (octaves > maxOctaves) return false;
  const float frequencies[3] = {frequencyX, frequencyY, frequencyZ};
  float amplitudes[maxOctaves], multipliers[maxOctaves];
  octaveFactors3(amplitudes, multipliers, octaves);
  for (int32_t k = 0; k < octaves; ++k) {
    const float a = amplitudes[k], m = multipliers[k];
    // Scaling is monotonic in float, so the box's scaled ends hold every scaled point.
    float l[3], h[3];
    for (int i = 0; i < 3; ++i) {
      const float p = (lo[i] * frequencies[i]) * m, q = (hi[i] * frequencies[i]) * m;
      l[i] = std::min(p, q);
      h[i] = std::max(p, q);
    }
    float sl, sh;
    if (!sample3Bounds(l, h, uint64_t(k), sl, sh)) return false;
    // Rounding in a sample strays a few units in the last place of its corner values beyond
    // their blend, and the float sum of the terms a few more; a slack of a ten-thousandth of
    // the term's size covers both many times.
    const double size = std::fabs(double(a)) * (std::max(std::fabs(double(sl)), std::fabs(double(sh))) + 1.0);
    const double slack = 1e-4 * size + 1e-9;
    low[k] = (a >= 0.0f ? double(a) * sl : double(a) * sh) - slack;
    high[k] = (a >= 0.0f ? double(a) * sh : double(a) * sl) + slack;
    if (!(std::isfinite(low[k]) && std::isfinite(high[k]))) return false;
  }
  return true;
}

bool PerlinNoise::octaveNoise3Bounds(const float lo[3], const float hi[3], float& low, float& high) const {
  double termLow[maxOctaves], termHigh[maxOctaves];
  if (!octaveTermBounds3(lo, hi, termLow, termHigh)) return false;
  double sumLow = 0.0, sumHigh = 0.0;
  for (int32_t k = 0; k < octaves; ++k) {
    sumLow += termLow[k];
    sumHigh += termHigh[k];
  }
  low = float(sumLow);
  high = float(sumHigh);
  return std::isfinite(low) && std::isfinite(high);
}

float PerlinNoise::sample2(float x, float y, uint64_t layer) const {
  const float* t = table();
  float ix, iy;
  float fx = std::modf(x, &ix), fy = std::modf(y, &iy);
  uint64_t lx = latticeIndex(x), ly = latticeIndex(y);
  uint64_t x0 = lx % sizeX, x1 = (lx + 1) % sizeX;
  uint64_t y0 = (ly % sizeY) * sizeX, y1 = ((ly + 1) % sizeY) * sizeX;
  const float* s = t + (layer % sizeZ) * strideZ;
  return lerp(lerp(s[x0 + y0], s[x1 + y0], fx), lerp(s[x0 + y1], s[x1 + y1], fx), fy);
}

float PerlinNoise::octaveSum2(float x, float y) const {
  float total = 0.0f;
  forEachOctave(octaves, firstMultiplier2,
                [&](int32_t k, float a, float m) { total += a * sample2(x * m, y * m, uint64_t(k)); });
  return total;
}

float PerlinNoise::octaveSum3(float x, float y, float z) const {
  float total = 0.0f;
  forEachOctave(octaves, firstMultiplier3,
                [&](int32_t k, float a, float m) { total += a * sample3(x * m, y * m, z * m, uint64_t(k)); });
  return total;
}

float PerlinNoise::octaveNoise1(float t) const {
  const float scaled = t * frequencyX;
  float total = 0.0f;
  forEachOctave(octaves, firstMultiplier2, [&](int32_t k, float a, float m) {
    const float c = scaled * m;
    const uint64_t l = latticeIndex(c);
    float ic;
    const float f = std::modf(c, &ic);
    const float* s = table() + (uint64_t(k) & maskY) * sizeX;
    total += a * lerp(s[l & maskX], s[(l + 1) & maskX], f);
  });
  return total;
}

float PerlinNoise::octaveNoise2(float x, float y) const { return octaveSum2(x * frequencyX, y * frequencyY); }

float PerlinNoise::octaveNoise3(float x, float y, float z) const {
  return octaveSum3(x * frequencyX, y * frequencyY, z * frequencyZ);
}

float PerlinNoise::maxAmplitude() const {
  float total = 0.0f;
  forEachOctave(octaves, firstMultiplier2, [&](int32_t, float a, float) { total += a; });
  return total;
}

float PerlinNoise::layeredMaxAmplitude(int layers) {
  float saved = amplitude;
  amplitude = 1.0f;
  float result = float(layers) * maxAmplitude();
  amplitude = saved;
  return result;
}

float PerlinNoise::layered3(int layers, float x, float y, float z, bool ridge) const {
  return layered(layers, ridge, [&](float scale) {
    return octaveSum3(x * frequencyX * frequencyX * scale, y * frequencyY * frequencyY * scale,
                      z * frequencyZ * frequencyZ * scale);
  });
}

float PerlinNoise::layered2(int layers, float x, float y, bool ridge) const {
  return layered(layers, ridge, [&](float scale) {
    return octaveSum2(x * frequencyX * frequencyX * scale, y * frequencyY * frequencyY * scale);
  });
}

float PerlinNoise::layeredNoise3(int layers, float x, float y, float z) const {
  return layered3(layers, x, y, z, false);
}
float PerlinNoise::layeredRidgeNoise3(int layers, float x, float y, float z) const {
  return layered3(layers, x, y, z, true);
}
float PerlinNoise::layeredNoise2(int layers, float x, float y) const { return layered2(layers, x, y, false); }
float PerlinNoise::layeredRidgeNoise2(int layers, float x, float y) const {
  return layered2(layers, x, y, true);
}

}  // namespace Quillmere
