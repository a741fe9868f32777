// Measures the time between two redraws in the sixtieths of a second that every update counts in.
// The arithmetic is kept exactly as the engine has always done it (a single-precision sixtieth and
// a first frame that pretends to follow a predecessor), so frame timings match across platforms.
#pragma once

class FrameClock {
 public:
  // The age the very first frame pretends its predecessor has: 0.01666 in single precision.
  static constexpr double firstFrameAge = static_cast<double>(0.01666f);
  // Sixtieths per second: one over a sixtieth rounded to single precision, which is a little
  // less than 60.
  static constexpr double sixtiethsPerSecond = 1.0 / static_cast<double>(1.0f / 60.0f);

  // dt of a frame drawn at `now` (seconds on any steady clock) since the previous call; nothing
  // clamps it, however long the pause was.
  float frameDelta(double now);

 private:
  bool started = false;
  double previous = 0;
};
