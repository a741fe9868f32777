/*
 * Links a constraint to the renderer's rope drawing through a named link slot: registering adds it
 * to the draw set, destruction removes it, and each does nothing when no drawing is linked.
 */
#include "physics/VivaridevizConstraint.h"

#include "physics/ConstraintDrawing.h"

namespace Quillmere {

LinkSlot<ConstraintDrawing> ConstraintDrawing::link("draw ropes");

VivaridevizConstraint::~VivaridevizConstraint() {
  if (ConstraintDrawing* drawing = ConstraintDrawing::link.use()) drawing->removeConstraint(this);
}

// Draws nothing; btGrappleConstraint overrides it.
void VivaridevizConstraint::draw() {}

void VivaridevizConstraint::registerDrawing() {
  if (ConstraintDrawing* drawing = ConstraintDrawing::link.use()) drawing->addConstraint(this);
}

}  // namespace Quillmere
