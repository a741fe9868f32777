/*
 * A lever handle that activate flips between off and on. The handle slides 0.3 along the face, its
 * tilt mirrors between -30 and 30 degrees, and then the body is rebuilt. It is not solid, and its
 * record's own part is the on state as eight bytes.
 */
#include "mechanisms/Lever.h"

namespace Quillmere {

Lever::Lever(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(LeverType, bx, by, bz, placedFace) {
  setSize(0.12f, 0.12f, 0.6f);
  // Example along x: off, x sits 0.2 below the placed point, and switching on adds 0.3, leaving it
  // 0.1 above. Along y, the handle starts 0.15 up and moves 0.3 down.
  if (alongX())
    position[0] -= 0.2f;
  else
    position[1] += 0.15f;
  angleX = -30;
  flags |= NotSolid;
  if (alongX()) angleZ = 90;
}

Lever::Lever() : Mechanism(LeverType) { size = Vertex<3, float>(0.12f, 0.12f, 0.6f); }

std::string Lever::getName() { return "Lever"; }
std::string Lever::getTooltip() { return "Lever\nOutput: On/Off"; }
std::string Lever::getDescription() {
  return "Lever: a mechanism that can be switched between two states by user interaction, when in the off "
         "position it outputs a value of -1, when in the on position it outputs a values of 1.";
}
int Lever::getNumInputs() { return 0; }
int Lever::getNumOutputs() { return 1; }
std::pair<float, float> Lever::getOutputRange() { return {-1.0f, 1.0f}; }
MechanismValue Lever::getOutput(int64_t) { return MechanismValue(on ? 1.0f : -1.0f); }

void Lever::activate() {
  on = !on;
  const float shift = on ? 0.3f : -0.3f;
  if (alongX())
    position[0] += shift;
  else
    position[1] -= shift;
  angleX = on ? 30.0f : -30.0f;
  updatePhysics();
}

MeshRange Lever::draw(LLVertexArray& array) {
  return drawTexturedBox(array, on ? "lever_on" : "lever_off", true);
}

uint64_t Lever::getExtraDataSize() { return 8; }
void Lever::serializeExtraData(Orvel::stream& stream) { Orvel::writeU64(stream, uint64_t(on)); }
// Any nonzero value reads as on.
void Lever::unserializeExtraData(Orvel::stream& stream) { on = int64_t(Orvel::readU64(stream)) != 0; }

}  // namespace Quillmere
