// Calls the world store makes into parts of the game that are built on top of it, one interface
// per part: the mesh rebuild queue of the renderer, the physics world (bodies and the records of
// characters and constructions), the mechanisms' records and the game widget's player. Each part
// installs its implementation while it exists; a call through an empty slot leaves its work
// undone (or the world says what it could not do) and the first one says so once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/LinkSlot.h"
#include "geometry/Vertex.h"

namespace Orvel {
class stream;
}

namespace Quillmere {

class Character;
class Construction;
class GameEntity;
class Mechanism;

class WorldLinks {
 public:
  // The renderer's meshes of the world-store chunks.
  class Meshes {
   public:
    virtual ~Meshes() = default;
    // Append a world-store chunk index to the renderer's immediate rebuild list.
    virtual void queueChunkRebuild(uint64_t chunkIndex) = 0;
    // A world-store slot is about to be emptied and may later hold another chunk: whatever the
    // renderer keeps under that index belongs to the chunk that is leaving.
    virtual void chunkSlotEmptied(uint64_t chunkIndex) = 0;
  };

  // The physics world's bodies, and the records of the characters and constructions it moves.
  // Writers answer false when they could not write; readers answer null for a record they cannot
  // read (the load then stops).
  class Physics {
   public:
    virtual ~Physics() = default;
    // A block changed between solid and not solid: mechanisms resting near it may fall.
    virtual void wakeMechanismsNear(int64_t x, int64_t y, int64_t z) = 0;
    // A character joined the world and needs its body in the physics world.
    virtual void registerGameEntity(Character* character) = 0;
    // A game entity's on-ground flag.
    virtual bool entityOnGround(const GameEntity* entity) = 0;
    // Where the physics frame's zero point lies in the world (the floating reference point).
    virtual void physicsOrigin(double origin[3]) = 0;
    // Positions in the physics frame: a game entity's, and a mechanism's (a member of a
    // construction carried through its construction's frame); false when it cannot say.
    virtual bool entityPosition(const GameEntity* entity, Vertex<3, float>& position) = 0;
    virtual bool mechanismPosition(Mechanism* mechanism, Vertex<3, float>& position) = 0;
    // A sleeping body for a loaded mechanism that belongs to no construction.
    virtual void addMechanismBody(Mechanism* mechanism) = 0;
    // A character's game entity type (0 the player) and its game entity record.
    virtual int32_t characterType(Character* character) = 0;
    virtual bool writeCharacter(Character* character, Orvel::stream& stream) = 0;
    virtual size_t characterRecordSize(Character* character) = 0;
    // The entity of that type, filled from its record; null for a type the factory does not know.
    virtual Character* readCharacter(int32_t type, Orvel::stream& stream) = 0;
    // A construction's record, and one read with the loading constructor (its id given back).
    virtual bool writeConstruction(Construction* construction, Orvel::stream& stream) = 0;
    virtual Construction* readConstruction(Orvel::stream& stream, int64_t* id) = 0;
  };

  // A mechanism's own record, after the type code the world writes itself. While none is
  // installed the world uses the mechanism's own record functions and the factory, which give
  // the same record: an empty slot is not a fault here.
  class MechanismRecords {
   public:
    virtual ~MechanismRecords() = default;
    virtual bool writeMechanism(Mechanism* mechanism, Orvel::stream& stream) = 0;
    virtual size_t mechanismRecordSize(Mechanism* mechanism) = 0;
    // The factory's mechanism of that type code, filled from its own record; its id and
    // construction id are those read.
    virtual Mechanism* readMechanism(int64_t typeCode, Orvel::stream& stream) = 0;
  };

  // The game widget's player.
  class Player {
   public:
    virtual ~Player() = default;
    // The player's world position (reference point plus the player's physics position); false
    // when there is no player. The save writes the chunks nearest to it first.
    virtual bool playerWorldPosition(double position[3]) = 0;
  };

  static LinkSlot<Meshes> meshes;
  static LinkSlot<Physics> physics;
  static LinkSlot<MechanismRecords> mechanismRecords;
  static LinkSlot<Player> player;
};

}  // namespace Quillmere
