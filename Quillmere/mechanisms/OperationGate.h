// A small cube that combines its inputs by one operation out of a fixed list, each drawn with
// its own texture; activation steps on through the list, and the record keeps the result and the
// operation. The logic and arithmetic gates are this cube with their own lists.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class OperationGate : public Mechanism {
 public:
  // What sets one kind of gate apart: its operations' texture keys in activation order, how
  // many there are, and the result of each for two input values.
  struct Operations {
    const char* const* textures;
    int32_t count;
    float (*compute)(int32_t operation, float a, float b);
  };

  int getNumOutputs() override;
  MechanismValue getOutput(int64_t index) override;
  void update() override;
  void activate() override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  // An operation outside the list (a damaged record) reads as the first one.
  void unserializeExtraData(Orvel::stream& stream) override;

  float result = 0;
  int32_t operation = 0;

 protected:
  OperationGate(int64_t typeCode, const Operations& operations, int64_t bx, int64_t by, int64_t bz,
                int64_t face);
  OperationGate(int64_t typeCode, const Operations& operations);

 private:
  const Operations& operations;
};

}  // namespace Quillmere
