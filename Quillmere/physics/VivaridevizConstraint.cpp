#include "physics/VivaridevizConstraint.h"

namespace Quillmere {

void (*VivaridevizConstraint::addToDrawSet)(VivaridevizConstraint*) = nullptr;
void (*VivaridevizConstraint::removeFromDrawSet)(VivaridevizConstraint*) = nullptr;

VivaridevizConstraint::~VivaridevizConstraint() {
  if (removeFromDrawSet) removeFromDrawSet(this);
}

void VivaridevizConstraint::draw() {}

void VivaridevizConstraint::registerDrawing() {
  if (addToDrawSet) addToDrawSet(this);
}

}  // namespace Quillmere
