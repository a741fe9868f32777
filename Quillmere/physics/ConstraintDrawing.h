// The world renderer's draw set of ropes, as the ropes see it. The renderer is built above the
// physics; the game installs the set of its renderer while it exists, and while none is installed
// a rope is simply not drawn.
#pragma once

#include "core/LinkSlot.h"

namespace Quillmere {

class VivaridevizConstraint;

class ConstraintDrawing {
 public:
  virtual ~ConstraintDrawing() = default;
  virtual void addConstraint(VivaridevizConstraint* constraint) = 0;
  virtual void removeConstraint(VivaridevizConstraint* constraint) = 0;

  // Empty while nothing draws ropes.
  static LinkSlot<ConstraintDrawing> link;
};

}  // namespace Quillmere
