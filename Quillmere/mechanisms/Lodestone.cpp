/*
 * A heavy block, mass 100 at first, whose mass follows its input while wired, never going below 0;
 * unwired, it keeps its last mass.
 */
#include "mechanisms/Lodestone.h"

#include <cmath>

namespace Quillmere {

Lodestone::Lodestone(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(LodestoneType, bx, by, bz, placedFace) {
  mass = 100.0f;
  setSize(0.99f, 0.99f, 0.99f);
}

Lodestone::Lodestone() : Mechanism(LodestoneType) {
  mass = 100.0f;
  size = Vertex<3, float>(0.99f, 0.99f, 0.99f);
}

int Lodestone::getNumInputs() { return 1; }

void Lodestone::update() {
  if (inputs[0] == 0) return;
  const float v = to_f(getInput(0));
  // Written so that a value that is not a number weighs nothing.
  const float w = v > 0 ? v : 0.0f;
  // Changes of a thousandth or less do not rebuild the body.
  if (std::fabs(w - weight) > 0.001f) {
    weight = w;
    mass = w;
    updatePhysics();
  }
}

MeshRange Lodestone::draw(LLVertexArray& array) { return drawTexturedBox(array, "lodestone", false); }

}  // namespace Quillmere
