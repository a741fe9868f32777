// The driver's seat of a flying construction. Using it puts the player into the steering control
// mode, whose movement keys set the seat's three outputs to -1, 0 or 1; the player wires those
// to propellers and the like to steer.
#pragma once

#include "mechanisms/Mechanism.h"
#include "physics/PilotSeat.h"

namespace Quillmere {

class SteeringSeat : public Mechanism, public PilotSeat {
 public:
  SteeringSeat(int64_t bx, int64_t by, int64_t bz, int64_t face);
  SteeringSeat();

  int getNumOutputs() override;
  MechanismValue getOutput(int64_t index) override;
  int getControlMode() override;
  MeshRange draw(LLVertexArray& array) override;

};

}  // namespace Quillmere
