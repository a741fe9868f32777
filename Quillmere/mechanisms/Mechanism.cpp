#include "mechanisms/Mechanism.h"

#include "world/World.h"

namespace Quillmere {

Mechanism::Mechanism(bool placed) {
  if (placed && currentWorld) currentWorld->addMechanism(this);
}

Mechanism::~Mechanism() {
  if (currentWorld && id != 0) currentWorld->removeMechanism(id);
}

}  // namespace Quillmere
