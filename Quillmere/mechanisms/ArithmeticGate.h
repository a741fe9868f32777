// A cube that combines its two inputs by addition, multiplication, subtraction, division or
// integer remainder; activation steps through the five operations.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class ArithmeticGate : public Mechanism {
 public:
  enum ArithmeticOperation : int32_t { Add = 0, Multiply = 1, Subtract = 2, Divide = 3, Modulus = 4 };

  ArithmeticGate(int64_t bx, int64_t by, int64_t bz, int64_t face);
  ArithmeticGate();

  int getNumInputs() override;
  int getNumOutputs() override;
  MechanismValue getOutput(int64_t index) override;
  void update() override;
  void activate() override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  // The result of a and b under the operation, as update computes it.
  static float compute(int32_t operation, float a, float b);

  float result = 0;
  int32_t operation = Add;
};

}  // namespace Quillmere
