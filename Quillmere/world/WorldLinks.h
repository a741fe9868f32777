// Calls the world store makes into parts of the game that are built on top of it (the mesh
// rebuild queue of the renderer, the physics world, the mechanisms, the player and the game
// widget). Those parts install their functions here when they are created; while a slot is
// empty the call does nothing, or the world says what it could not do.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvel {
class stream;
}

namespace Quillmere {

class Character;
class Construction;
class GameEntity;
class Mechanism;

struct WorldLinks {
  // Append a world-store chunk index to the renderer's immediate rebuild list.
  static void (*queueChunkRebuild)(uint64_t chunkIndex);
  // A world-store slot is about to be emptied and may later hold another chunk: whatever the
  // renderer keeps under that index belongs to the chunk that is leaving.
  static void (*chunkSlotEmptied)(uint64_t chunkIndex);
  // A block changed between solid and not solid: mechanisms resting near it may fall.
  static void (*wakeMechanismsNear)(int64_t x, int64_t y, int64_t z);
  // A character joined the world and needs its body in the physics world.
  static void (*registerGameEntity)(Character* character);
  // A game entity's on-ground flag.
  static bool (*entityOnGround)(const GameEntity* entity);

  // The player's world position (reference point plus the player's physics position); false
  // when there is no player. The save writes the chunks nearest to it first.
  static bool (*playerWorldPosition)(double position[3]);

  // The records of the world save that belong to other classes. Writers answer false when they
  // could not write; readers answer null for a record they cannot read (the load then stops).
  // A mechanism's own record, after the type code the world writes itself; while these three are
  // empty the world uses the mechanism's own record functions and the factory.
  static bool (*writeMechanism)(Mechanism* mechanism, Orvel::stream& stream);
  static size_t (*mechanismRecordSize)(Mechanism* mechanism);
  // The factory's mechanism of that type code, filled from its own record; its id and
  // construction id are those read.
  static Mechanism* (*readMechanism)(int64_t typeCode, Orvel::stream& stream);
  // A sleeping body for a loaded mechanism that belongs to no construction.
  static void (*addMechanismBody)(Mechanism* mechanism);
  // A character's game entity type (0 the player) and its game entity record.
  static int32_t (*characterType)(Character* character);
  static bool (*writeCharacter)(Character* character, Orvel::stream& stream);
  static size_t (*characterRecordSize)(Character* character);
  // The entity of that type, filled from its record; null for a type the factory does not know.
  static Character* (*readCharacter)(int32_t type, Orvel::stream& stream);
  // A construction's record, and one read with the loading constructor (its id given back).
  static bool (*writeConstruction)(Construction* construction, Orvel::stream& stream);
  static Construction* (*readConstruction)(Orvel::stream& stream, int64_t* id);
};

}  // namespace Quillmere
