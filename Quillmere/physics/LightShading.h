// The brightness a light level shades a mesh with, for the meshes the physics and the mechanisms
// build themselves (constructions, mechanisms). The curve belongs to the world renderer, which is
// built above them and installs it when it is part of the program; until then every level shades
// at full brightness.
#pragma once

namespace Quillmere {

struct LightShading {
  static float (*brightness)(int level);
};

}  // namespace Quillmere
