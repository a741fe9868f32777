// The brightness a light level shades a mesh with, for the meshes the physics and the mechanisms
// build themselves (constructions, mechanisms). The curve belongs to the world renderer, which is
// built above them and installs it when it is part of the program; until then every level shades
// at full brightness.
#pragma once

#include "core/LinkSlot.h"

namespace Quillmere {

class LightShading {
 public:
  virtual ~LightShading() = default;
  virtual float brightness(int level) const = 0;

  // The installed curve's brightness; full brightness while none is installed.
  static float shade(int level);

  static LinkSlot<const LightShading> link;
};

}  // namespace Quillmere
