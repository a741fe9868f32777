/*
 * Offers the inherited steering axes as three outputs and reports control mode 4 while seated.
 */
#include "mechanisms/SteeringSeat.h"

namespace Quillmere {

SteeringSeat::SteeringSeat(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(SteeringSeatType, bx, by, bz, placedFace) {
  setSize(1.0f, 1.0f, 0.2f);
}

SteeringSeat::SteeringSeat() : Mechanism(SteeringSeatType) { size = Vertex<3, float>(1.0f, 1.0f, 0.2f); }

int SteeringSeat::getNumOutputs() { return 3; }

MechanismValue SteeringSeat::getOutput(int64_t index) {
  // An index outside 0..2 gives a none value, which to_f reads as 0.
  if (index < 0 || index > 2) return MechanismValue();
  return MechanismValue(axes[index]);
}

int SteeringSeat::getControlMode() { return 4; }

MeshRange SteeringSeat::draw(LLVertexArray& array) { return drawTexturedBox(array, "seat", false); }

}  // namespace Quillmere
