#include "mechanisms/ArithmeticGate.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Quillmere {

namespace {

const char* const arithmeticTextures[5] = {"Addition_Gate", "Multiplication_Gate", "Subtraction_Gate",
                                           "Division_Gate", "Modulus_Gate"};

// Truncation toward zero that stays defined for values no 32-bit integer holds: those saturate,
// and a value that is not a number counts as 0.
int32_t truncateToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

const OperationGate::Operations arithmeticOperations{arithmeticTextures, 5, &ArithmeticGate::compute};

}  // namespace

ArithmeticGate::ArithmeticGate(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : OperationGate(ArithmeticGateType, arithmeticOperations, bx, by, bz, placedFace) {}

ArithmeticGate::ArithmeticGate() : OperationGate(ArithmeticGateType, arithmeticOperations) {}

int ArithmeticGate::getNumInputs() { return 2; }

float ArithmeticGate::compute(int32_t operation, float a, float b) {
  switch (operation) {
    case Add:
      return a + b;
    case Multiply:
      return a * b;
    case Subtract:
      return a - b;
    case Divide:
      return std::fabs(b) < 0.0001f ? 0.0f : a / b;
    case Modulus: {
      const int32_t A = truncateToInt(a), B = truncateToInt(b);
      // B of -1 would overflow for the smallest A, and its remainder is 0 anyway.
      if (B == 0 || B == -1) return 0.0f;
      return float(A % B);
    }
    default:
      return 0.0f;
  }
}

}  // namespace Quillmere
