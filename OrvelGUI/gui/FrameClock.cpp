/*
 * Turns steady-clock seconds into frame deltas, giving the first call a pretended predecessor.
 */
#include "gui/FrameClock.h"

float FrameClock::frameDelta(double now) {
  if (!started) {
    previous = now - firstFrameAge;
    started = true;
  }
  double dt = (now - previous) * sixtiethsPerSecond;
  previous = now;
  return static_cast<float>(dt);
}
