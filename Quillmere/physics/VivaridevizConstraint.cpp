#include "physics/VivaridevizConstraint.h"

#include "physics/ConstraintDrawing.h"

namespace Quillmere {

ConstraintDrawing* ConstraintDrawing::installed = nullptr;

VivaridevizConstraint::~VivaridevizConstraint() {
  if (ConstraintDrawing* drawing = ConstraintDrawing::installed) drawing->removeConstraint(this);
}

void VivaridevizConstraint::draw() {}

void VivaridevizConstraint::registerDrawing() {
  if (ConstraintDrawing* drawing = ConstraintDrawing::installed) drawing->addConstraint(this);
}

}  // namespace Quillmere
