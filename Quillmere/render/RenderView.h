// What the world renderer needs to know about the viewer each frame: the draw settings, the
// floating reference point of the physics frame and the player's eye and motion. The renderer
// fills it from the game and the player character when they exist; tests fill it by hand.
#pragma once

#include <cstdint>

#include "world/Chunk.h"

namespace Quillmere {

struct RenderView {
  // Chunks; the game keeps chunks out to streamingRadius (chunkDrawRadius + 8).
  int32_t chunkDrawRadius = 6;
  int32_t streamingRadius = 14;
  float viewAngle = 70.0f;
  float nearPlane = 0.1f;

  // World position of the physics frame's zero point.
  Coord3 referenceBlock;
  double referenceDecimal[3] = {0, 0, 0};

  // The player, in the physics frame. Without a player nothing is built or drawn.
  bool hasPlayer = false;
  Float3 position;
  Float3 velocity;
  Float3 eye;
  Float3 facing{1, 0, 0};
  Float3 up{0, 0, 1};
  float height = 1.8f;

  // The player's absolute position (reference point plus physics position).
  double absolute(int axis) const;
};

}  // namespace Quillmere
