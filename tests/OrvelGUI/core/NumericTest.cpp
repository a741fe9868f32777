/*
 * Tests the numeric helpers: stepwise approach, tolerant float comparison, clamp, rounding,
 * boolean interpolation, and the shared random engine with its Gaussian draws. The random tests
 * reseed before they draw, because every random function reads from one engine state. The expected
 * values rest on that shared state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/OrvelNumeric.h"

TEST(Numeric, Approach) {
  const struct {
    float value, target, step, result;
  } cases[] = {{5, 10, -2, 7}, {9.5f, 10, 2, 10}, {10, 10, 2, 10}, {12, 10, 2, 10}, {15, 10, -2, 13}};
  for (const auto& c : cases) {
    float v = c.value;
    approach(v, c.target, c.step);
    EXPECT_EQ(v, c.result) << c.value;
  }
}

TEST(Numeric, ComparisonAndClamping) {
  EXPECT_TRUE(floatEquals(1.0f, 1.000009f));
  EXPECT_FALSE(floatEquals(1.0f, 1.00002f));
  EXPECT_TRUE(floatEquals(NAN, 1.0f));
  EXPECT_EQ(clamp(7, 0, 5), 5);
  EXPECT_EQ(clamp(-1, 0, 5), 0);
  // With bounds given the wrong way round (low 5, high 1), the result is the upper bound argument,
  // 1.
  EXPECT_EQ(clamp(3, 5, 1), 1);
  EXPECT_EQ(roundToNearest(2.5), 3);
  // Halves round toward positive infinity: 2.5 gives 3, but -2.5 gives -2.
  EXPECT_EQ(roundToNearest(-2.5), -2);
  EXPECT_EQ(roundToNearest(2.4999), 2);
  EXPECT_FALSE(interpolate(false, true, 0.49));
  // A boolean interpolation switches to the second value at a fraction of exactly 0.5.
  EXPECT_TRUE(interpolate(false, true, 0.5));
}

TEST(Numeric, RandomSequenceAndReseeding) {
  reseedRandom(42);
  const double d = 2147483646.0;
  // The first state after seed 42 is 42 × 48271 = 2027382, the std::minstd_rand step modulo 2^31 −
  // 1. A uniform draw is (state − 1) / (2^31 − 2), which lies in [0, 1].
  EXPECT_EQ(randomUniform(), (2027382 - 1) / d);
  EXPECT_EQ(randomUniform(), (1226992407 - 1) / d);
  EXPECT_EQ(randomUniform(), (551494037 - 1) / d);
  EXPECT_EQ(randomEngineState(), 551494037u);

  const struct {
    int32_t seed;
    uint32_t state;
  } seeds[] = {{0, 1}, {2147483647, 1}, {-5, 2147483642}, {7, 7}, {-2147483647 - 1, 2147483646}};
  for (const auto& s : seeds) {
    reseedRandom(s.seed);
    EXPECT_EQ(randomEngineState(), s.state) << s.seed;
  }
}

TEST(Numeric, GaussianDrawsFromTheSharedEngine) {
  // The polar method by hand: pairs outside the unit circle are drawn again (seed 42's first is).
  for (int32_t seed : {42, 7, 99, 123456}) {
    reseedRandom(seed);
    double x1, s;
    do {
      x1 = 2 * randomUniform() - 1;
      const double x2 = 2 * randomUniform() - 1;
      s = x2 * x2 + x1 * x1;
    } while (s >= 1.0);
    // Reseeding replays the same draws, so randomGaussian must take the same first pair and
    // rejection steps as the hand-run loop above.
    reseedRandom(seed);
    EXPECT_DOUBLE_EQ(randomGaussian(), x1 * std::sqrt(-2 * std::log(s) / s)) << seed;
  }

  reseedRandom(1234);
  double sum = 0, sumSq = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double g = randomGaussianScaled(2.0);
    ASSERT_TRUE(std::isfinite(g));
    sum += g;
    sumSq += g * g;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.1);
  // Over 20000 draws, the scaled deviate must have a mean near 0 and a root mean square near the
  // scale of 2.0.
  EXPECT_NEAR(std::sqrt(sumSq / n), 2.0, 0.1);

  // The integer form truncates toward zero: a deviate of -0.37 scaled by 10 gives -3.
  for (uint32_t seed = 1; seed < 50; ++seed) {
    reseedRandom(static_cast<int32_t>(seed));
    const double g = randomGaussian();
    reseedRandom(static_cast<int32_t>(seed));
    // The integer form multiplies the same deviate by 10 and casts it, so it truncates toward
    // zero.
    EXPECT_EQ(randomGaussianInt(10), static_cast<int>(10 * g));
  }
}
