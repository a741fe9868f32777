// Calls the world store makes into parts of the game that are built on top of it (the mesh
// rebuild queue of the renderer, the physics world). Those parts install their functions here
// when they are created; while a slot is empty the call does nothing.
#pragma once

#include <cstdint>

namespace Quillmere {

class Character;

struct WorldLinks {
  // Append a world-store chunk index to the renderer's immediate rebuild list.
  static void (*queueChunkRebuild)(uint64_t chunkIndex);
  // A block changed between solid and not solid: mechanisms resting near it may fall.
  static void (*wakeMechanismsNear)(int64_t x, int64_t y, int64_t z);
  // A character joined the world and needs its body in the physics world.
  static void (*registerGameEntity)(Character* character);
};

}  // namespace Quillmere
