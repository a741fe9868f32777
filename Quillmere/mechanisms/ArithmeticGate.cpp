#include "mechanisms/ArithmeticGate.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Quillmere {

namespace {

const char* const operationTextures[5] = {"Addition_Gate", "Multiplication_Gate", "Subtraction_Gate",
                                          "Division_Gate", "Modulus_Gate"};

// Truncation toward zero that stays defined for values no 32-bit integer holds: those saturate,
// and a value that is not a number counts as 0.
int32_t truncateToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

}  // namespace

ArithmeticGate::ArithmeticGate(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(ArithmeticGateType, bx, by, bz, placedFace) {
  setSize(0.33f, 0.33f, 0.33f);
  flags |= NotSolid;
}

ArithmeticGate::ArithmeticGate() : Mechanism(ArithmeticGateType) {
  size = Vertex<3, float>(0.33f, 0.33f, 0.33f);
}

int ArithmeticGate::getNumInputs() { return 2; }
int ArithmeticGate::getNumOutputs() { return 1; }
MechanismValue ArithmeticGate::getOutput(int64_t) { return MechanismValue(result); }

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

void ArithmeticGate::update() { result = compute(operation, to_f(getInput(0)), to_f(getInput(1))); }

void ArithmeticGate::activate() { operation = (operation + 1) % 5; }

MeshRange ArithmeticGate::draw(LLVertexArray& array) {
  const int32_t op = operation >= 0 && operation < 5 ? operation : 0;
  return drawTexturedBox(array, operationTextures[op], false);
}

uint64_t ArithmeticGate::getExtraDataSize() { return 8; }

void ArithmeticGate::serializeExtraData(Orvel::stream& stream) {
  Orvel::writeF32(stream, result);
  Orvel::writeI32(stream, operation);
}

void ArithmeticGate::unserializeExtraData(Orvel::stream& stream) {
  result = Orvel::readF32(stream);
  operation = Orvel::readI32(stream);
  // A damaged operation would index the texture table; it falls back to addition.
  if (operation < 0 || operation > 4) operation = Add;
}

}  // namespace Quillmere
