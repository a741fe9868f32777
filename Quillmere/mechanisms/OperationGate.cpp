/*
 * Implements the shared gate cube. Each update runs the kind's compute function on both inputs,
 * read as numbers, and keeps the value in result, which the single output reports. Activation,
 * drawing and loading all keep operation inside the table's count.
 */
#include "mechanisms/OperationGate.h"

namespace Quillmere {

// operations is held by reference, so the table object must outlive every gate that uses it.
OperationGate::OperationGate(int64_t typeCode, const Operations& operations, int64_t bx, int64_t by,
                             int64_t bz, int64_t placedFace)
    : Mechanism(typeCode, bx, by, bz, placedFace), operations(operations) {
  setSize(0.33f, 0.33f, 0.33f);
  flags |= NotSolid;
}

OperationGate::OperationGate(int64_t typeCode, const Operations& operations)
    : Mechanism(typeCode), operations(operations) {
  size = Vertex<3, float>(0.33f, 0.33f, 0.33f);
}

int OperationGate::getNumOutputs() { return 1; }
MechanismValue OperationGate::getOutput(int64_t) { return MechanismValue(result); }

void OperationGate::update() { result = operations.compute(operation, to_f(getInput(0)), to_f(getInput(1))); }

// Wraps around; for example with count 3, operation 2 steps to 0.
void OperationGate::activate() { operation = (operation + 1) % operations.count; }

MeshRange OperationGate::draw(LLVertexArray& array) {
  // operation is a public field, so it is checked again before it indexes the texture list.
  const int32_t op = operation >= 0 && operation < operations.count ? operation : 0;
  return drawTexturedBox(array, operations.textures[op], false);
}

// A float result followed by an int32 operation, 4 bytes each.
uint64_t OperationGate::getExtraDataSize() { return 8; }

void OperationGate::serializeExtraData(Orvel::stream& stream) {
  Orvel::writeF32(stream, result);
  Orvel::writeI32(stream, operation);
}

void OperationGate::unserializeExtraData(Orvel::stream& stream) {
  result = Orvel::readF32(stream);
  operation = Orvel::readI32(stream);
  // A damaged operation would index the texture table.
  if (operation < 0 || operation >= operations.count) operation = 0;
}

}  // namespace Quillmere
