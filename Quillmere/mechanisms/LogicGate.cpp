#include "mechanisms/LogicGate.h"

#include <cmath>

namespace Quillmere {

namespace {
const char* const operationTextures[4] = {"AND_Gate", "OR_Gate", "NOT_Gate", "XOR_Gate"};
}

LogicGate::LogicGate(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(LogicGateType, bx, by, bz, placedFace) {
  setSize(0.33f, 0.33f, 0.33f);
  flags |= NotSolid;
}

LogicGate::LogicGate() : Mechanism(LogicGateType) { size = Vertex<3, float>(0.33f, 0.33f, 0.33f); }

int LogicGate::getNumInputs() { return operation == Not ? 1 : 2; }
int LogicGate::getNumOutputs() { return 1; }
std::pair<float, float> LogicGate::getOutputRange() { return {0.0f, 1.0f}; }
MechanismValue LogicGate::getOutput(int64_t) { return MechanismValue(result); }

float LogicGate::compute(int32_t operation, float a, float b) {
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
    default:
      break;
  }
  return holds ? 1.0f : 0.0f;
}

void LogicGate::update() { result = compute(operation, to_f(getInput(0)), to_f(getInput(1))); }

void LogicGate::activate() { operation = (operation + 1) % 4; }

MeshRange LogicGate::draw(LLVertexArray& array) {
  const int32_t op = operation >= 0 && operation < 4 ? operation : 0;
  return drawTexturedBox(array, operationTextures[op], false);
}

uint64_t LogicGate::getExtraDataSize() { return 8; }

void LogicGate::serializeExtraData(Orvel::stream& stream) {
  Orvel::writeF32(stream, result);
  Orvel::writeI32(stream, operation);
}

void LogicGate::unserializeExtraData(Orvel::stream& stream) {
  result = Orvel::readF32(stream);
  operation = Orvel::readI32(stream);
  if (operation < 0 || operation > 3) operation = And;
}

}  // namespace Quillmere
