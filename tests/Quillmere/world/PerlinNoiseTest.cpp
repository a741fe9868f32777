/*
 * Tests the tiling noise: sizes rounded up to powers of two, and a table drawn from the minimal
 * standard generator (multiplier 48271, modulus 2^31 - 1). Sampling interpolates between lattice
 * values, and indices wrap with the size masks. Octave and layered sums are checked bit for bit
 * against plain loops, and interval bounds against sampled points. A table drawn on first read is
 * shared by every copy, whichever thread reads first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "world/PerlinNoise.h"

using Quillmere::PerlinNoise;

TEST(PerlinNoise, SidesRoundUpToPowersOfTwoAndStridesFollow) {
  struct Case {
    uint64_t n, side;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {50, 64}, {64, 64}, {65, 128}};
  for (const Case& c : cases) {
    PerlinNoise n;
    n.setSizeX(c.n);
    EXPECT_EQ(n.sizeX, c.side) << c.n;
    EXPECT_EQ(n.maskX, c.side - 1) << c.n;
  }
  PerlinNoise n;
  n.setSizeW(3);
  n.setSizeZ(5);
  n.setSizeY(50);
  n.setSizeX(9);
  // Set in reverse order, the strides still follow the rounded sizes: Y 50 -> 64 and X 9 -> 16
  // give strideZ 16 * 64; Z 5 -> 8 then gives strideW.
  EXPECT_EQ(n.strideZ, 16u * 64u);
  EXPECT_EQ(n.strideW, 16u * 64u * 8u);
  EXPECT_EQ(n.sizeW, 4u);
}

namespace {
PerlinNoise sized(uint64_t x, uint64_t y, uint64_t z, uint64_t w) {
  PerlinNoise n;
  n.setSizeX(x);
  n.setSizeY(y);
  n.setSizeZ(z);
  n.setSizeW(w);
  return n;
}
// The first value the generator gives for a state s, mapped as randomize maps it.
float firstValue(uint64_t state) {
  // One generator step gives v in 1..2^31 - 2, so (v - 1) / (2^31 - 2) lies in [0, 1) and the
  // result in [-1, 1).
  uint64_t v = (state * 48271u) % 2147483647u;
  return float(2.0 * (double(v - 1) / 2147483646.0) - 1.0);
}
}  // namespace

TEST(PerlinNoise, SeedsReduceToTheGeneratorStateAsTheMinimalStandardGeneratorDoes) {
  struct Case {
    int64_t seed;
    uint64_t state;
  } cases[] = {
      {0, 1},
      {2147483647, 1},
      {int64_t(2147483647) * 2, 2147483647 - 2},  // low 32 bits: -2
      {-5, 2147483647 - 5},
      {-2147483647, 1},
      {42, 42},
      {(int64_t(7) << 32) + 42, 42},  // only the low 32 bits count
  };
  for (const Case& c : cases) {
    PerlinNoise n = sized(2, 1, 1, 1);
    n.randomize(c.seed);
    EXPECT_EQ(n.table()[0], firstValue(c.state)) << c.seed;
  }
}

TEST(PerlinNoise, TableFollowsTheGeneratorSequenceInIndexOrder) {
  PerlinNoise n = sized(16, 16, 16, 2);
  n.randomize(987654321);
  uint64_t state = 987654321 % 2147483647;
  for (uint64_t i = 0; i < n.tableSize(); ++i) {
    // Each table entry takes the next generator value in index order, starting from the seed's
    // state.
    state = (state * 48271u) % 2147483647u;
    ASSERT_EQ(n.table()[i], float(2.0 * (double(state - 1) / 2147483646.0) - 1.0)) << i;
  }
}

TEST(PerlinNoise, SameSeedGivesSameTableAndValuesStayInRange) {
  PerlinNoise a = sized(64, 64, 4, 2), b = sized(64, 64, 4, 2), u = sized(64, 64, 4, 2);
  a.randomize(1234);
  b.randomize(1234);
  u.randomizeUnit(1234);
  for (uint64_t i = 0; i < a.tableSize(); ++i) {
    ASSERT_EQ(a.table()[i], b.table()[i]);
    ASSERT_GE(a.table()[i], -1.0f);
    ASSERT_LT(a.table()[i], 1.0f);
    ASSERT_GE(u.table()[i], 0.0f);
    ASSERT_LT(u.table()[i], 1.0f);
  }
  PerlinNoise copy = a;
  // A copy shares the table pointer rather than drawing its own.
  EXPECT_EQ(copy.table(), a.table()) << "copies share the table";
}

TEST(PerlinNoise, SamplesInterpolateBetweenLatticePoints) {
  PerlinNoise n = sized(4, 4, 4, 2);
  n.randomize(7);
  float* t = n.table();
  // Exactly on a lattice point: that point's value.
  EXPECT_EQ(n.sample3(1.0f, 2.0f, 3.0f, 1), t[1 + 2 * 4 + 3 * 16 + 64]);
  // Just below zero: neighbours 0 and 1, weights 1.5 and -0.5.
  EXPECT_FLOAT_EQ(n.sample3(-0.5f, 0.0f, 0.0f, 0), t[0] * 1.5f + t[1] * -0.5f);
  // Wrapping at the top: neighbours 3 and 0.
  EXPECT_FLOAT_EQ(n.sample3(3.25f, 0.0f, 0.0f, 0), t[3] * 0.75f + t[0] * 0.25f);
  // Layer 5 wraps to 1 (5 & 3) at offset 16, and x 3 + 1 wraps to 0.
  EXPECT_FLOAT_EQ(n.sample2(3.5f, 1.0f, 5), t[3 + 4 + 16] * 0.5f + t[0 + 4 + 16] * 0.5f);
}

TEST(PerlinNoise, OctaveSumsAndAmplitudes) {
  PerlinNoise n = sized(8, 8, 8, 8);
  n.randomize(99);
  // With the defaults, persistence 0.5 and amplitude 1 over four octaves: 0.5 + 0.25 + 0.125 +
  // 0.0625.
  EXPECT_FLOAT_EQ(n.maxAmplitude(), 0.9375f);
  n.octaves = 0;
  EXPECT_EQ(n.maxAmplitude(), 0.0f);
  EXPECT_EQ(n.octaveNoise1(3.3f), 0.0f);
  EXPECT_EQ(n.octaveNoise2(3.3f, 1.2f), 0.0f);
  EXPECT_EQ(n.octaveNoise3(3.3f, 1.2f, 0.7f), 0.0f);

  // One octave: amplitude x persistence times one sample, the 3D one at 1.01 times the coordinate.
  n.octaves = 1;
  n.frequencyX = n.frequencyY = n.frequencyZ = 0.5f;
  EXPECT_EQ(n.octaveNoise3(3.0f, 2.0f, 1.0f),
            0.5f * n.sample3((3.0f * 0.5f) * 1.01f, (2.0f * 0.5f) * 1.01f, (1.0f * 0.5f) * 1.01f, 0));
  n.octaves = 2;
  float second = n.sample3((3.0f * 0.5f) * (1.01f * 2.0135f), (2.0f * 0.5f) * (1.01f * 2.0135f),
                           (1.0f * 0.5f) * (1.01f * 2.0135f), 1);
  EXPECT_FLOAT_EQ(n.octaveNoise3(3.0f, 2.0f, 1.0f),
                  0.5f * n.sample3(1.5f * 1.01f, 1.0f * 1.01f, 0.5f * 1.01f, 0) + 0.25f * second);
  // Two octaves give 0.5 + 0.25 = 0.75, once per layer.
  EXPECT_FLOAT_EQ(n.layeredMaxAmplitude(3), 3 * 0.75f);
  EXPECT_EQ(n.amplitude, 1.0f);
  EXPECT_EQ(n.layeredNoise3(0, 1, 2, 3), 0.0f);
}

TEST(PerlinNoise, LatticeIndexTruncatesAndWraps) {
  EXPECT_EQ(PerlinNoise::latticeIndex(2.9f), 2u);
  EXPECT_EQ(PerlinNoise::latticeIndex(-0.5f), 0u);
  // Truncation toward zero then conversion to unsigned: -1.5 gives -1, all bits set; a very large
  // value sets the top bit.
  EXPECT_EQ(PerlinNoise::latticeIndex(-1.5f), ~uint64_t(0));
  EXPECT_EQ(PerlinNoise::latticeIndex(5120136.0f), 5120136u);
  EXPECT_EQ(PerlinNoise::latticeIndex(1.5e19f) >> 63, 1u);
}

// The bounds over a box hold every octave sum inside it, for boxes within one lattice cell,
// across a few cells and across many (where the lattice values bound it), and are tight
// around a single point; boxes reaching negative lattice coordinates are not bounded.
TEST(PerlinNoise, OctaveSumBoundsHoldEveryPointOfTheBox) {
  struct Setting {
    float frequency, persistence, amplitude;
    int octaves;
    bool unit;
    float base, largest;
  } settings[] = {{0.006f, 0.65f, 1.0f, 5, false, 5120000.0f, 60.0f},
                  {0.03f, 0.65f, 1.0f, 4, false, 5120000.0f, 60.0f},
                  {0.2f, -0.5f, 3.0f, 3, true, 1000.0f, 16.0f}};
  std::mt19937 random(7);
  for (const Setting& s : settings) {
    PerlinNoise n = sized(64, 64, 64, 8);
    if (s.unit)
      n.randomizeUnit(11);
    else
      n.randomize(11);
    n.frequencyX = n.frequencyY = n.frequencyZ = s.frequency;
    n.persistence = s.persistence;
    n.amplitude = s.amplitude;
    n.octaves = s.octaves;
    for (int trial = 0; trial < 300; ++trial) {
      float lo[3], hi[3];
      // Box widths cycle through up to 1, 7 and largest - 1 whole units; corners sit on quarter
      // steps so they fall between lattice points.
      const float size = trial % 3 == 0 ? 2.0f : trial % 3 == 1 ? 8.0f : s.largest;
      for (int i = 0; i < 3; ++i) {
        lo[i] = s.base + float(random() % 4096) + float(random() % 4) * 0.25f;
        hi[i] = lo[i] + float(random() % int(size));
      }
      float low, high;
      ASSERT_TRUE(n.octaveNoise3Bounds(lo, hi, low, high));
      std::uniform_real_distribution<float> u(0.0f, 1.0f);
      for (int p = 0; p < 200; ++p) {
        float c[3];
        for (int i = 0; i < 3; ++i) {
          const int pick = int(random() % 4);
          // Each coordinate is a corner or a point inside; std::min keeps rounding from carrying
          // it past hi.
          c[i] = pick == 0 ? lo[i] : pick == 1 ? hi[i] : std::min(hi[i], lo[i] + (hi[i] - lo[i]) * u(random));
        }
        const float v = n.octaveNoise3(c[0], c[1], c[2]);
        ASSERT_LE(low, v);
        ASSERT_GE(high, v);
      }
    }
    const float point[3] = {s.base + 136.5f, s.base + 136.25f, s.base + 272.0f};
    float low, high;
    ASSERT_TRUE(n.octaveNoise3Bounds(point, point, low, high));
    EXPECT_LT(high - low, 0.01f);
    EXPECT_LE(low, n.octaveNoise3(point[0], point[1], point[2]));
    EXPECT_GE(high, n.octaveNoise3(point[0], point[1], point[2]));
    const float below[3] = {-3.0f, 10.0f, 10.0f}, above[3] = {5.0f, 12.0f, 12.0f};
    // A box starting at x -3 reaches negative lattice coordinates, where no bound is given.
    EXPECT_FALSE(n.octaveNoise3Bounds(below, above, low, high));
  }
}

namespace {

// The octave and layered sums written out plainly, one loop each, as the terrain and trees
// depend on them bit for bit.
float plainOctaves1(const PerlinNoise& n, float t) {
  // The amplitude starts at persistence * amplitude and the multiplier at 1; each octave reads
  // table row k & maskY and interpolates along x.
  float total = 0.0f, a = n.persistence * n.amplitude, m = 1.0f;
  for (int k = 0; k < n.octaves; ++k) {
    const float c = (t * n.frequencyX) * m;
    float whole;
    const float f = std::modf(c, &whole);
    const uint64_t l = PerlinNoise::latticeIndex(c);
    const float* row = n.table() + (uint64_t(k) & n.maskY) * n.sizeX;
    total += a * PerlinNoise::lerp(row[l & n.maskX], row[(l + 1) & n.maskX], f);
    a *= n.persistence;
    m *= 2.0135f;
  }
  return total;
}

float plainOctaves2(const PerlinNoise& n, float x, float y) {
  float total = 0.0f, a = n.persistence * n.amplitude, m = 1.0f;
  for (int k = 0; k < n.octaves; ++k) {
    total += a * n.sample2(x * m, y * m, uint64_t(k));
    a *= n.persistence;
    m *= 2.0135f;
  }
  return total;
}

float plainOctaves3(const PerlinNoise& n, float x, float y, float z) {
  // Unlike the 1D and 2D loops, the 3D multiplier starts at 1.01.
  float total = 0.0f, a = n.persistence * n.amplitude, m = 1.01f;
  for (int k = 0; k < n.octaves; ++k) {
    total += a * n.sample3(x * m, y * m, z * m, uint64_t(k));
    a *= n.persistence;
    m *= 2.0135f;
  }
  return total;
}

// Layer i uses scale 2^i; plain layers add s / scale, while ridged layers add |(s - 0.5) * 2 /
// scale|, computed in double.
float plainLayered(int layers, bool ridge, float (*sum)(const PerlinNoise&, const float*, float),
                   const PerlinNoise& n, const float* p) {
  float result = 0.0f, scale = 1.0f;
  for (int i = 0; i < layers; ++i) {
    const float s = sum(n, p, scale);
    result += ridge ? float(std::fabs((double(s) - 0.5) * 2.0 / double(scale))) : s / scale;
    scale *= 2.0f;
  }
  return result;
}

float plainLayer2(const PerlinNoise& n, const float* p, float scale) {
  // The point is multiplied by the frequency twice, then by scale, and the octave loop applies no
  // frequency of its own.
  return plainOctaves2(n, p[0] * n.frequencyX * n.frequencyX * scale,
                       p[1] * n.frequencyY * n.frequencyY * scale);
}

float plainLayer3(const PerlinNoise& n, const float* p, float scale) {
  return plainOctaves3(n, p[0] * n.frequencyX * n.frequencyX * scale,
                       p[1] * n.frequencyY * n.frequencyY * scale,
                       p[2] * n.frequencyZ * n.frequencyZ * scale);
}

// Comparing bit patterns makes the check exact: two floats that compare equal but differ in bits,
// such as 0 and -0, still fail it.
uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

}  // namespace

// Every sum, over settings that differ in each factor the octaves and layers use, and over
// points near zero, below it and as far out as the world's coordinates go.
TEST(PerlinNoise, OctaveAndLayeredSumsAreTheirPlainDefinitionsBitForBit) {
  struct Setting {
    int octaves;
    float persistence, amplitude, fx, fy, fz;
  } settings[] = {{5, 0.65f, 1.0f, 0.006f, 0.006f, 0.006f},
                  {3, 0.5f, 1.0f, 0.007f, 0.007f, 0.01f},
                  {4, -0.7f, 2.5f, 0.37f, 0.21f, 0.53f},
                  {1, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f}};
  std::mt19937 random(29);
  // Points near zero fall on both sides of it; far points reach 6e6, where float spacing is coarse
  // and any reordering of the arithmetic would show.
  std::uniform_real_distribution<float> near(-300.0f, 300.0f), far(-6.0e6f, 6.0e6f);
  for (const Setting& s : settings) {
    PerlinNoise n = sized(16, 32, 16, 8);
    n.randomize(4242);
    n.octaves = s.octaves;
    n.persistence = s.persistence;
    n.amplitude = s.amplitude;
    n.frequencyX = s.fx;
    n.frequencyY = s.fy;
    n.frequencyZ = s.fz;
    float plainMax = 0.0f, a = s.amplitude * s.persistence;
    for (int k = 0; k < s.octaves; ++k, a *= s.persistence) plainMax += a;
    EXPECT_EQ(bitsOf(n.maxAmplitude()), bitsOf(plainMax));
    for (int trial = 0; trial < 200; ++trial) {
      std::uniform_real_distribution<float>& d = trial % 2 ? near : far;
      const float p[3] = {d(random), d(random), d(random)};
      ASSERT_EQ(bitsOf(n.octaveNoise1(p[0])), bitsOf(plainOctaves1(n, p[0]))) << p[0];
      ASSERT_EQ(bitsOf(n.octaveNoise2(p[0], p[1])),
                bitsOf(plainOctaves2(n, p[0] * n.frequencyX, p[1] * n.frequencyY)));
      ASSERT_EQ(bitsOf(n.octaveNoise3(p[0], p[1], p[2])),
                bitsOf(plainOctaves3(n, p[0] * n.frequencyX, p[1] * n.frequencyY, p[2] * n.frequencyZ)));
      for (int layers : {1, 3}) {
        ASSERT_EQ(bitsOf(n.layeredNoise2(layers, p[0], p[1])),
                  bitsOf(plainLayered(layers, false, plainLayer2, n, p)));
        ASSERT_EQ(bitsOf(n.layeredRidgeNoise2(layers, p[0], p[1])),
                  bitsOf(plainLayered(layers, true, plainLayer2, n, p)));
        ASSERT_EQ(bitsOf(n.layeredNoise3(layers, p[0], p[1], p[2])),
                  bitsOf(plainLayered(layers, false, plainLayer3, n, p)));
        ASSERT_EQ(bitsOf(n.layeredRidgeNoise3(layers, p[0], p[1], p[2])),
                  bitsOf(plainLayered(layers, true, plainLayer3, n, p)));
      }
    }
    // The factors the terrain's fill works with are those of the three-dimensional sum.
    float amplitudes[PerlinNoise::maxOctaves], multipliers[PerlinNoise::maxOctaves];
    // The factors must equal the 3D sum's own: amplitude persistence^(k+1) * amplitude and
    // multiplier 1.01 * 2.0135^k.
    n.octaveFactors3(amplitudes, multipliers, s.octaves);
    float fa = s.persistence * s.amplitude, fm = 1.01f;
    for (int k = 0; k < s.octaves; ++k, fa *= s.persistence, fm *= 2.0135f) {
      EXPECT_EQ(bitsOf(amplitudes[k]), bitsOf(fa)) << k;
      EXPECT_EQ(bitsOf(multipliers[k]), bitsOf(fm)) << k;
    }
  }
}

// A table left until first read comes out as randomize draws it, once, shared by every copy
// made before, whichever copy and thread read first; randomizing again moves only that object.
TEST(PerlinNoise, ATableLeftUntilReadIsDrawnOnceAsRandomizeDrawsIt) {
  PerlinNoise eager = sized(16, 16, 16, 4), lazy = sized(16, 16, 16, 4);
  eager.randomize(31337);
  lazy.randomizeWhenRead(31337);
  EXPECT_TRUE(eager.drawn());
  EXPECT_FALSE(lazy.drawn());
  // Six copies made before any read; each thread reads its own copy, and all must end up on the
  // single table lazy holds.
  std::vector<PerlinNoise> copies(6, lazy);
  EXPECT_FALSE(lazy.drawn()) << "copying draws nothing";
  std::vector<const float*> seen(copies.size());
  std::vector<float> sums(copies.size());
  std::vector<std::thread> readers;
  for (size_t i = 0; i < copies.size(); ++i)
    readers.emplace_back([&, i] {
      sums[i] = copies[i].octaveNoise3(5.5f, 6.25f, 7.0f);
      seen[i] = copies[i].table();
    });
  for (std::thread& t : readers) t.join();
  ASSERT_TRUE(lazy.drawn());
  for (size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(seen[i], lazy.table()) << i;
    EXPECT_EQ(sums[i], eager.octaveNoise3(5.5f, 6.25f, 7.0f)) << i;
  }
  ASSERT_EQ(lazy.tableSize(), eager.tableSize());
  EXPECT_EQ(std::memcmp(lazy.table(), eager.table(), sizeof(float) * eager.tableSize()), 0);

  PerlinNoise moved = lazy;
  // Re-randomizing the copy detaches it alone: the other copies keep the first table, and its own
  // new one is drawn when first read.
  moved.randomizeWhenRead(7);
  EXPECT_FALSE(moved.drawn());
  EXPECT_EQ(copies[0].table(), lazy.table());
  EXPECT_NE(moved.table()[0], lazy.table()[0]);
  EXPECT_FALSE(PerlinNoise().drawn());
  // A default-built object has no table until it is randomized.
  EXPECT_EQ(PerlinNoise().table(), nullptr);
}
