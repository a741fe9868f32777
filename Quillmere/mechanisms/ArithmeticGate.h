// A cube that combines its two inputs by addition, multiplication, subtraction, division or
// integer remainder; activation steps through the five operations.
#pragma once

#include "mechanisms/OperationGate.h"

namespace Quillmere {

class ArithmeticGate : public OperationGate {
 public:
  enum ArithmeticOperation : int32_t { Add = 0, Multiply = 1, Subtract = 2, Divide = 3, Modulus = 4 };

  ArithmeticGate(int64_t bx, int64_t by, int64_t bz, int64_t face);
  ArithmeticGate();

  int getNumInputs() override;

  // The result of a and b under the operation, as update computes it.
  static float compute(int32_t operation, float a, float b);
};

}  // namespace Quillmere
