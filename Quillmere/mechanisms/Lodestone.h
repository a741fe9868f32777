// Ballast for a flying construction: while wired, its mass (and so its share of the
// construction's mass) follows its input, never below 0.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class Lodestone : public Mechanism {
 public:
  Lodestone(int64_t bx, int64_t by, int64_t bz, int64_t face);
  Lodestone();

  int getNumInputs() override;
  void update() override;
  MeshRange draw(LLVertexArray& array) override;

  float weight = 100.0f;
};

}  // namespace Quillmere
