// The world renderer's mechanism arrays, as the mechanisms see them. The renderer is built above
// the mechanisms; the game installs its renderer's arrays while it exists, and while none are
// installed a mechanism has nothing to give back.
#pragma once

#include "core/LinkSlot.h"

namespace Quillmere {

class Mechanism;

class MechanismDrawing {
 public:
  virtual ~MechanismDrawing() = default;
  // The mechanism's mesh leaves the arrays.
  virtual void releaseMechanism(Mechanism* mechanism) = 0;

  // Empty while nothing draws mechanisms.
  static LinkSlot<MechanismDrawing> link;
};

}  // namespace Quillmere
