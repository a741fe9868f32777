/*
 * Implements the small float helpers and the one global random engine. Every uniform, Gaussian and
 * integer draw advances the same `engineState` through `drawUniform`, so draws anywhere in the
 * program share one sequence. `reseedRandom` maps any 32-bit seed into the engine's valid state
 * range before replacing it.
 */
#include "core/OrvelNumeric.h"

#include <cmath>

namespace {
constexpr uint64_t kModulus = 2147483647u;
constexpr uint64_t kMultiplier = 48271u;

// Constant-initialised, so draws made by other static initialisers already see the state 42.
uint32_t engineState = 42;

double drawUniform() {
  // Both the state and the multiplier are below 2^31, so their product fits in 64 bits and the
  // remainder is exact. A nonzero state can never reach 0 here.
  engineState = static_cast<uint32_t>(kMultiplier * engineState % kModulus);
  // Subtracting 1 maps states 1 to kModulus-1 onto 0 to kModulus-2, so dividing by kModulus-1
  // never yields 1.
  return static_cast<double>(engineState - 1) / static_cast<double>(kModulus - 1);
}
}  // namespace

void approach(float& value, float target, float step) {
  step = std::fabs(step);
  if (value >= target) {
    value = value - step > target ? value - step : target;
  } else {
    value = value + step < target ? value + step : target;
  }
}

bool floatEquals(float a, float b) { return !(std::fabs(a - b) >= 1e-5f); }

bool interpolate(bool a, bool b, double t) { return t >= 0.5 ? b : a; }

float clamp(float value, float low, float high) {
  const float m = value < low ? low : value;
  return high < m ? high : m;
}

double roundToNearest(double x) { return std::floor(x + 0.5); }

double randomUniform() { return drawUniform(); }

double randomGaussian() {
  double x1, x2, s;
  do {
    x1 = 2.0 * drawUniform() - 1.0;
    x2 = 2.0 * drawUniform() - 1.0;
    s = x2 * x2 + x1 * x1;
    // s of exactly 0 has no direction (log 0); draw again like an s outside the circle.
  } while (s >= 1.0 || s == 0.0);
  // The factor sqrt(-2 ln s / s) turns the point inside the unit circle into a normal deviate. The
  // matching deviate from x2 is not kept, so every call costs at least two uniform draws.
  return x1 * std::sqrt(-2.0 * std::log(s) / s);
}

double randomGaussianScaled(double sigma) { return randomGaussian() * sigma; }

// Truncation goes toward zero: n = 3 with a deviate of -0.9 gives -2.7, then -2.
int randomGaussianInt(int n) { return static_cast<int>(n * randomGaussian()); }

void reseedRandom(int32_t seed) {
  // C++ % keeps the dividend's sign, so a seed of -5 gives -5 here and the next line lifts it to
  // 2147483642.
  int64_t state = static_cast<int64_t>(seed) % static_cast<int64_t>(kModulus);
  if (state < 0) state += static_cast<int64_t>(kModulus);
  // A state of 0 would stay 0 forever under multiplication, so it becomes 1.
  if (state == 0) state = 1;
  engineState = static_cast<uint32_t>(state);
}

uint32_t randomEngineState() { return engineState; }
