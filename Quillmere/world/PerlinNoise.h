// Seeded value noise over a four-dimensional lattice of random floats whose sides are powers
// of two, summed over octaves. Terrain and trees depend on every operation here being
// bit-for-bit reproducible: the same seed must give the same world on every machine.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Quillmere {

class PerlinNoise {
 public:
  PerlinNoise() = default;

  void setSizeX(uint64_t n);
  void setSizeY(uint64_t n);
  void setSizeZ(uint64_t n);
  void setSizeW(uint64_t n);

  // A seed of -1 means the current calendar time. Values lie in [-1, 1) and [0, 1).
  void randomize(int64_t seed);
  void randomizeUnit(int64_t seed);
  // As randomize, but the table is drawn only when first read, once for this object and every
  // copy made of it since, on whichever thread reads it first. Drawing the 2^21 values of a
  // world's table takes a while, and a world that is only loaded never needs them.
  void randomizeWhenRead(int64_t seed);
  // Whether the table has been drawn (false before any randomize).
  bool drawn() const { return lattice_ && lattice_->values.load(std::memory_order_acquire) != nullptr; }

  float octaveNoise1(float t) const;
  float octaveNoise2(float x, float y) const;
  float octaveNoise3(float x, float y, float z) const;
  float sample2(float x, float y, uint64_t layer) const;
  float maxAmplitude() const;

  float layeredNoise3(int layers, float x, float y, float z) const;
  float layeredRidgeNoise3(int layers, float x, float y, float z) const;
  float layeredNoise2(int layers, float x, float y) const;
  float layeredRidgeNoise2(int layers, float x, float y) const;
  float layeredMaxAmplitude(int layers);

  // Raw lattice values, drawn now if they were left until first read; copies of this object
  // share them. Null before any randomize.
  float* table() const {
    float* values = lattice_ ? lattice_->values.load(std::memory_order_acquire) : nullptr;
    return values ? values : drawTable();
  }
  uint64_t tableSize() const { return sizeX * sizeY * sizeZ * sizeW; }

  // The integer lattice coordinate of c: truncated toward zero and wrapped to 64 bits as unsigned.
  static uint64_t latticeIndex(float c) {
    if (c > -9.2e18f && c < 9.2e18f) return uint64_t(int64_t(c));
    return latticeIndexFar(c);
  }
  static uint64_t latticeIndexFar(float c);

  uint64_t sizeX = 1, sizeY = 1, sizeZ = 1, sizeW = 1;
  uint64_t maskX = 0, maskY = 0, maskZ = 0, maskW = 0;
  uint64_t strideW = 0, strideZ = 0;
  int32_t octaves = 4;
  float persistence = 0.5f;
  float amplitude = 1.0f;
  float frequencyX = 1.0f, frequencyY = 1.0f, frequencyZ = 1.0f;
  float frequencyW = 1.0f;

  // One trilinear sample in slice w at lattice coordinates already scaled.
  float sample3(float x, float y, float z, uint64_t w) const;

  // One axis of a lattice sample: the two neighbours, already reduced by the mask and
  // multiplied by the axis stride, and the fraction. Callers that sample many points on a
  // shared axis compute it once; the result is the same as sample3 gives.
  struct Axis {
    uint64_t lo, hi;
    float f;
  };
  static Axis axis(float c, uint64_t mask, uint64_t stride) {
    if (c > -9.2e18f && c < 9.2e18f) {
      // c less its truncation is exact in float, and is what modff gives as the fraction.
      const int64_t whole = int64_t(c);
      const uint64_t l = uint64_t(whole);
      return {(l & mask) * stride, ((l + 1) & mask) * stride, c - float(whole)};
    }
    float whole;
    float f = std::modf(c, &whole);
    uint64_t l = latticeIndexFar(c);
    return {(l & mask) * stride, ((l + 1) & mask) * stride, f};
  }
  static float lerp(float a, float b, float f) { return a * (1.0f - f) + b * f; }
  // Interpolates along x, then y, then z within the slice s.
  static float trilinear(const float* s, const Axis& x, const Axis& y, const Axis& z) {
    float a00 = lerp(s[x.lo + y.lo + z.lo], s[x.hi + y.lo + z.lo], x.f);
    float a10 = lerp(s[x.lo + y.hi + z.lo], s[x.hi + y.hi + z.lo], x.f);
    float a01 = lerp(s[x.lo + y.lo + z.hi], s[x.hi + y.lo + z.hi], x.f);
    float a11 = lerp(s[x.lo + y.hi + z.hi], s[x.hi + y.hi + z.hi], x.f);
    return lerp(lerp(a00, a10, y.f), lerp(a01, a11, y.f), z.f);
  }
  static constexpr int maxOctaves = 16;
  // The amplitude and coordinate multiplier of each octave of octaveNoise3, as it computes them.
  void octaveFactors3(float* amplitudes, float* multipliers, int count) const;

  // Bounds that octaveNoise3 keeps to at every point of the box from lo to hi (coordinates as
  // octaveNoise3 takes them): low <= octaveNoise3(p) <= high, rounding included. False, with no
  // bounds, where the box is too large to bound cheaply or reaches negative lattice coordinates
  // (where samples extrapolate past their neighbours).
  bool octaveNoise3Bounds(const float lo[3], const float hi[3], float& low, float& high) const;
  // The same for each octave's term (its amplitude times its sample), octaves 0 .. octaves - 1:
  // any float sum of some of the terms lies within the sum of their bounds.
  bool octaveTermBounds3(const float lo[3], const float hi[3], double* low, double* high) const;
  // The same for one trilinear sample of slice w, in lattice coordinates already scaled.
  bool sample3Bounds(const float lo[3], const float hi[3], uint64_t w, float& low, float& high) const;

 private:
  // The values of one randomize, shared by the copies; values is set once they are drawn.
  struct Lattice {
    std::atomic<float*> values{nullptr};
    std::mutex drawing;
    std::unique_ptr<float[]> storage;
    int64_t seed = 0;
    bool unit = false;
    uint64_t size = 0;
  };
  void prepareLattice(int64_t seed, bool unit);
  float* drawTable() const;
  void updateStrides();
  // Calls term(k, amplitude, multiplier) for octaves 0 .. count - 1.
  template <typename Term>
  void forEachOctave(int count, float firstMultiplier, Term term) const;
  // The octave sums at coordinates already multiplied by the frequencies.
  float octaveSum2(float x, float y) const;
  float octaveSum3(float x, float y, float z) const;
  // Sums sum(scale) over the layers, the scale doubling from 1.
  template <typename Sum>
  float layered(int layers, bool ridge, Sum sum) const;
  float layered3(int layers, float x, float y, float z, bool ridge) const;
  float layered2(int layers, float x, float y, bool ridge) const;

  std::shared_ptr<Lattice> lattice_;
};

}  // namespace Quillmere
