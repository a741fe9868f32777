// The player's home: at most one stands in the world, and placing a new one removes the old.
// The game's "take me home" key reads the current one.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class HomeBeacon : public Mechanism {
 public:
  HomeBeacon(int64_t bx, int64_t by, int64_t bz, int64_t face);
  HomeBeacon();
  ~HomeBeacon() override;

  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;
};

// The current home beacon, null while there is none.
extern HomeBeacon* homeBeacon;

}  // namespace Quillmere
