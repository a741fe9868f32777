/*
 * Maps a mode kind to a newly allocated mode of that class.
 */
#include "physics/CharacterControlMode.h"

#include "physics/GliderControlMode.h"
#include "physics/GrappleControlMode.h"
#include "physics/GravityControlMode.h"
#include "physics/SteeringControlMode.h"

namespace Quillmere {

// Only the steering mode receives the mechanism; kind 0 and unknown kinds give null.
CharacterControlMode* CharacterControlMode::create(Character* owner, int32_t kind, Mechanism* mechanism) {
  switch (kind) {
    case GrappleMode:
      return new GrappleControlMode(owner);
    case GliderMode:
      return new GliderControlMode(owner);
    case GravityGunMode:
      return new GravityControlMode(owner);
    case SteeringMode:
      return new SteeringControlMode(owner, mechanism);
    default:
      return nullptr;
  }
}

}  // namespace Quillmere
