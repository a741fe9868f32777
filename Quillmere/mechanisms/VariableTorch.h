// A wired light: a thin post whose light level follows its input (1 gives a torch's 14, at most
// 20) and whose one output echoes the input it took. It keeps the World's light map up to date
// itself, also when it rides a construction into another block cell.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class VariableTorch : public Mechanism {
 public:
  VariableTorch(int64_t bx, int64_t by, int64_t bz, int64_t face);
  VariableTorch();
  ~VariableTorch() override;

  std::string getName() override;
  std::string getTooltip() override;
  std::string getDescription() override;
  std::string getInputName(uint64_t i) override;
  std::string getOutputName(uint64_t i) override;
  int getNumInputs() override;
  int getNumOutputs() override;
  std::pair<float, float> getInputRange() override;
  std::pair<float, float> getOutputRange() override;
  MechanismValue getOutput(int64_t index) override;
  void update() override;
  MeshRange draw(LLVertexArray& array) override;
  uint16_t getLightLevel() override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  static uint16_t lightLevelOf(float brightness);

  float brightness = 0;
  Coord3 litCell;
};

}  // namespace Quillmere
