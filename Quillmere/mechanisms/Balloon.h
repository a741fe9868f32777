// Lift for a flying construction: every physics sub-step a balloon pushes its construction up by
// 8000 at the place where it sits. Outside a construction it is an inert block.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class Balloon : public Mechanism {
 public:
  static constexpr float lift = 8000.0f;

  Balloon(int64_t bx, int64_t by, int64_t bz, int64_t face);
  Balloon();

  void applyForces(btRigidBody* body) override;
  MeshRange draw(LLVertexArray& array) override;
};

}  // namespace Quillmere
