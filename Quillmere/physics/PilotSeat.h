// A seat the player steers a construction from. The steering control mode finds it among the
// World's mechanisms and writes the movement keys into its three axes; the seat itself (a
// mechanism, built above the physics) turns them into its outputs.
#pragma once

namespace Quillmere {

class PilotSeat {
 public:
  virtual ~PilotSeat() = default;

  // Outputs 0 (forward, back), 1 (right, left) and 2 (up, down), written by the steering mode.
  float axes[3] = {0, 0, 0};
};

}  // namespace Quillmere
