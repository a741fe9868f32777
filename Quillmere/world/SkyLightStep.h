// The way a darkening of sky light travels from a cell to its neighbours. Sunlight (15) falls
// straight down without loss, so a cell that held 15 passed 15 to the cell below and nothing of
// its own to the cell above; any other level passed one less every way. The live world's
// darkening, its mark-and-rebuild walk and the worker's tree shade all follow it.
#pragma once

#include "world/LightCells.h"

namespace Quillmere {

struct SkyLightStep {
  static constexpr int down = 4, up = 5;

  // The level the neighbour through `face` holds if its light came from a cell of `level`; 0
  // where the darkening does not go that way.
  static constexpr int levelBeyond(int level, int face) {
    if (level != LightLevel::OpenSky) return level - 1;
    return face == down ? LightLevel::OpenSky : face == up ? 0 : LightLevel::OpenSky - 1;
  }
};

}  // namespace Quillmere
