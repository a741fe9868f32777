/*
 * Hands OperationGate the four operations as texture names in operation order, plus compute.
 * compute turns both inputs into true or false and returns 1 or 0.
 */
#include "mechanisms/LogicGate.h"

#include <cmath>

namespace Quillmere {

namespace {
const char* const logicTextures[4] = {"AND_Gate", "OR_Gate", "NOT_Gate", "XOR_Gate"};
const OperationGate::Operations logicOperations{logicTextures, 4, &LogicGate::compute};
}  // namespace

LogicGate::LogicGate(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : OperationGate(LogicGateType, logicOperations, bx, by, bz, placedFace) {}

LogicGate::LogicGate() : OperationGate(LogicGateType, logicOperations) {}

// compute reads only the first input for NOT.
int LogicGate::getNumInputs() { return operation == Not ? 1 : 2; }
std::pair<float, float> LogicGate::getOutputRange() { return {0.0f, 1.0f}; }

float LogicGate::compute(int32_t operation, float a, float b) {
  // Example: 0.000005 counts as false, and -0.5 counts as true.
  const bool A = std::fabs(a) > 0.00001f, B = std::fabs(b) > 0.00001f;
  bool holds = false;
  switch (operation) {
    case And:
      holds = A && B;
      break;
    case Or:
      holds = A || B;
      break;
    case Not:
      holds = !A;
      break;
    case Xor:
      holds = A != B;
      break;
    // An unknown operation gives 0.
    default:
      break;
  }
  return holds ? 1.0f : 0.0f;
}

}  // namespace Quillmere
