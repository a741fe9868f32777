// A cube that treats its inputs as true when they are not near zero and outputs AND, OR, NOT or
// XOR of them as 1 or 0; activation steps through the four operations. In NOT it has one input.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class LogicGate : public Mechanism {
 public:
  enum LogicOperation : int32_t { And = 0, Or = 1, Not = 2, Xor = 3 };

  LogicGate(int64_t bx, int64_t by, int64_t bz, int64_t face);
  LogicGate();

  int getNumInputs() override;
  int getNumOutputs() override;
  std::pair<float, float> getOutputRange() override;
  MechanismValue getOutput(int64_t index) override;
  void update() override;
  void activate() override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  static float compute(int32_t operation, float a, float b);

  float result = 0;
  int32_t operation = And;
};

}  // namespace Quillmere
