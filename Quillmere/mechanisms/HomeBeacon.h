// The player's home: at most one stands in the world, and placing a new one removes the old
// once the new one is really in the world. The game's "take me home" key reads the current one.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class HomeBeacon : public Mechanism {
 public:
  HomeBeacon(int64_t bx, int64_t by, int64_t bz, int64_t face);
  HomeBeacon();
  ~HomeBeacon() override;

  // Takes over as home on the first frame after placing, removing the old beacon.
  void tick(float dt) override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  // Placed while another beacon was home: at its first tick it removes every other beacon and
  // becomes home.
  bool replacementPending = false;
  // Which of the beacons placed in this run it is (1 for the first); 0 for a loaded beacon.
  uint64_t placement = 0;
};

// The current home beacon, null while there is none.
extern HomeBeacon* homeBeacon;

}  // namespace Quillmere
