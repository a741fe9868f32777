#include "world/PerlinNoise.h"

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

void PerlinNoise::randomize(int64_t seed) { fill(seed, false); }
void PerlinNoise::randomizeUnit(int64_t seed) { fill(seed, true); }

void PerlinNoise::fill(int64_t seed, bool unit) {
  if (seed == -1) seed = int64_t(std::time(nullptr));
  MinimalStandardGenerator generator(seed);
  uint64_t n = tableSize();
  table_.reset();
  table_ = std::shared_ptr<float[]>(new float[n]);
  float* t = table_.get();
  for (uint64_t i = 0; i < n; ++i) {
    double u = double(generator.next() - 1) / 2147483646.0;
    t[i] = unit ? float(u) : float(2.0 * u - 1.0);
  }
}

float PerlinNoise::sample3(float x, float y, float z, uint64_t w) const {
  return trilinear(table_.get() + w * strideW, axis(x, maskX, 1), axis(y, maskY, sizeX),
                   axis(z, maskZ, strideZ));
}

void PerlinNoise::octaveFactors3(float* amplitudes, float* multipliers, int count) const {
  float a = persistence * amplitude, m = 1.01f;
  for (int k = 0; k < count; ++k) {
    amplitudes[k] = a;
    multipliers[k] = m;
    a *= persistence;
    m *= octaveStep;
  }
}

float PerlinNoise::sample2(float x, float y, uint64_t layer) const {
  const float* t = table_.get();
  float ix, iy;
  float fx = std::modf(x, &ix), fy = std::modf(y, &iy);
  uint64_t lx = latticeIndex(x), ly = latticeIndex(y);
  uint64_t x0 = lx % sizeX, x1 = (lx + 1) % sizeX;
  uint64_t y0 = (ly % sizeY) * sizeX, y1 = ((ly + 1) % sizeY) * sizeX;
  const float* s = t + (layer % sizeZ) * strideZ;
  return lerp(lerp(s[x0 + y0], s[x1 + y0], fx), lerp(s[x0 + y1], s[x1 + y1], fx), fy);
}

float PerlinNoise::octaveNoise1(float t) const {
  float total = 0.0f, a = persistence * amplitude, m = 1.0f;
  for (int32_t k = 0; k < octaves; ++k) {
    float c = (t * frequencyX) * m;
    float ic;
    float f = std::modf(c, &ic);
    uint64_t l = latticeIndex(c);
    uint64_t row = (uint64_t(k) & maskY) * sizeX;
    const float* s = table_.get() + row;
    total += a * lerp(s[l & maskX], s[(l + 1) & maskX], f);
    a *= persistence;
    m *= octaveStep;
  }
  return total;
}

float PerlinNoise::octaveNoise2(float x, float y) const {
  float total = 0.0f, a = persistence * amplitude, m = 1.0f;
  for (int32_t k = 0; k < octaves; ++k) {
    total += a * sample2(x * frequencyX * m, y * frequencyY * m, uint64_t(k));
    a *= persistence;
    m *= octaveStep;
  }
  return total;
}

float PerlinNoise::octaveNoise3(float x, float y, float z) const {
  float total = 0.0f, a = persistence * amplitude, m = 1.01f;
  for (int32_t k = 0; k < octaves; ++k) {
    total += a * sample3((x * frequencyX) * m, (y * frequencyY) * m, (z * frequencyZ) * m, uint64_t(k));
    a *= persistence;
    m *= octaveStep;
  }
  return total;
}

float PerlinNoise::maxAmplitude() const {
  float total = 0.0f, a = amplitude * persistence;
  for (int32_t k = 0; k < octaves; ++k) {
    total += a;
    a *= persistence;
  }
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
  float result = 0.0f, scale = 1.0f;
  for (int i = 0; i < layers; ++i) {
    float s = 0.0f, a = persistence * amplitude, m = 1.01f;
    for (int32_t k = 0; k < octaves; ++k) {
      s += a * sample3(x * frequencyX * frequencyX * scale * m, y * frequencyY * frequencyY * scale * m,
                       z * frequencyZ * frequencyZ * scale * m, uint64_t(k));
      a *= persistence;
      m *= octaveStep;
    }
    if (ridge)
      result += float(std::fabs((double(s) - 0.5) * 2.0 / double(scale)));
    else
      result += s / scale;
    scale *= 2.0f;
  }
  return result;
}

float PerlinNoise::layered2(int layers, float x, float y, bool ridge) const {
  float result = 0.0f, scale = 1.0f;
  for (int i = 0; i < layers; ++i) {
    float s = 0.0f, a = persistence * amplitude, m = 1.0f;
    for (int32_t k = 0; k < octaves; ++k) {
      s += a * sample2(x * frequencyX * frequencyX * scale * m, y * frequencyY * frequencyY * scale * m,
                       uint64_t(k));
      a *= persistence;
      m *= octaveStep;
    }
    if (ridge)
      result += float(std::fabs((double(s) - 0.5) * 2.0 / double(scale)));
    else
      result += s / scale;
    scale *= 2.0f;
  }
  return result;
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
