// The part of a placed mechanism the world store reads: its id, type, flags and box, the
// construction it belongs to, its light and its save record. Mechanisms are built above the world
// store; `Mechanism` derives from this, so the world keeps them by id without knowing their kinds.
#pragma once

#include <cstdint>

#include "core/ResourceWrapper.h"
#include "geometry/Vertex.h"
#include "world/Chunk.h"

namespace Orvel {
class stream;
}

namespace Quillmere {

class Mechanism;

class WorldMechanism : public ResourceWrapper {
 public:
  enum MechanismFlags : uint32_t {
    FreeBody = 1,
    NotSolid = 2,
    // The names the world store reads the same two bits by.
    Movable = FreeBody,
    Passable = NotSolid
  };

  WorldMechanism(int64_t typeCode, int64_t face) : type(typeCode), face(face) {}
  ~WorldMechanism() override = default;

  // The block the mechanism sits in, in world coordinates.
  virtual Coord3 getBlockPosition() = 0;
  // The level of the light it gives off; 0 for none.
  virtual uint16_t getLightLevel() = 0;

  uint32_t flags = 0;
  float mass = 5.0f;
  Vertex<3, float> position;
  Vertex<3, float> velocity;
  Vertex<3, float> size;
  float angleX = 0, angleZ = 0;
  int32_t awake = 0;
  // The names the physics world and the world save read awake and type by.
  int32_t& regionFlag = awake;
  int64_t& typeCode = type;
  int64_t id = 0;
  int64_t type = 0;
  int64_t face = -1;
  int64_t constructionId = 0;
};

// Both are answered by the installed MechanismKinds. The world's part of a mechanism (null for
// null):
WorldMechanism* worldPart(Mechanism* mechanism);
// The mechanism of that type filled from its record; null for an unknown type, a damaged record
// or no kinds installed. The world reads records with it while no WorldLinks::MechanismRecords is
// installed.
Mechanism* readMechanismRecord(int64_t type, Orvel::stream& stream);

}  // namespace Quillmere
