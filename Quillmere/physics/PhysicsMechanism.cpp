#include "physics/PhysicsMechanism.h"

namespace Quillmere {

// Every mechanism is a PhysicsMechanism (`Mechanism` derives from it), so the world part the
// installed kinds give is always the one inside a PhysicsMechanism.
PhysicsMechanism* physicsPart(Mechanism* mechanism) {
  return static_cast<PhysicsMechanism*>(worldPart(mechanism));
}

}  // namespace Quillmere
