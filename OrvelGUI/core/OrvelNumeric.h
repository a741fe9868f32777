// Small numeric helpers shared by cameras, sliders, widgets and gadgets, and the one global random
// generator (a minimal-standard linear congruential engine drawn as uniform reals in [0, 1)).
// The generator has no lock: draws and reseeds must come from one thread at a time.
#pragma once

#include <cstdint>

// Moves value toward target by the magnitude of step, never past it.
void approach(float& value, float target, float step);
// Whether a and b differ by less than 1e-5 (a NaN compares equal).
bool floatEquals(float a, float b);
// b when t is at least 0.5, else a.
bool interpolate(bool a, bool b, double t);
// value limited to low from below, then to high from above (high wins when low exceeds it).
float clamp(float value, float low, float high);
// floor(x + 0.5).
double roundToNearest(double x);

// One draw of the global generator, in [0, 1).
double randomUniform();
// A standard normal deviate (polar method).
double randomGaussian();
double randomGaussianScaled(double sigma);
// n times a standard normal deviate, truncated toward zero.
int randomGaussianInt(int n);
// Replaces the global generator, seeded by the engine's rule (0 and multiples of 2147483647 give 1).
void reseedRandom(int32_t seed);
// The engine's current state, 1 to 2147483646; 42 before the first draw.
uint32_t randomEngineState();
