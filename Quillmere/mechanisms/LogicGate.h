// A cube that treats its inputs as true when they are not near zero and outputs AND, OR, NOT or
// XOR of them as 1 or 0; activation steps through the four operations. In NOT it has one input.
#pragma once

#include "mechanisms/OperationGate.h"

namespace Quillmere {

class LogicGate : public OperationGate {
 public:
  enum LogicOperation : int32_t { And = 0, Or = 1, Not = 2, Xor = 3 };

  LogicGate(int64_t bx, int64_t by, int64_t bz, int64_t face);
  LogicGate();

  int getNumInputs() override;
  std::pair<float, float> getOutputRange() override;

  static float compute(int32_t operation, float a, float b);
};

}  // namespace Quillmere
