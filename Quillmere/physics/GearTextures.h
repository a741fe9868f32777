// The pictures the player's gear draws with: the rope of the grappling hook and the glider sheet.
// Each is read from the game's resources on first use and kept for the rest of the run.
#pragma once

class Texture;

namespace Quillmere {

struct GearTextures {
  // Null while no resource library exists (the picture is then drawn untextured).
  static Texture* rope();
  static Texture* glider();
};

}  // namespace Quillmere
