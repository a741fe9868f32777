// Thrust for a flying construction: a propeller pushes its construction along its face's
// outward direction with 1000 per unit of its input (clamped to 0 to 5), and turns its rotor.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class Propeller : public Mechanism {
 public:
  Propeller(int64_t bx, int64_t by, int64_t bz, int64_t face);
  Propeller();

  void applyForces(btRigidBody* body) override;
  int getNumInputs() override;
  void update() override;
  MeshRange draw(LLVertexArray& array) override;

  float thrust = 0;
  float rotorAngle = 0;
};

}  // namespace Quillmere
