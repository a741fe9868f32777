// The player's switch: a handle on a block face that activation flips between off (output -1)
// and on (output 1), sliding along the face and tilting the other way as it flips.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class Lever : public Mechanism {
 public:
  Lever(int64_t bx, int64_t by, int64_t bz, int64_t face);
  Lever();

  std::string getName() override;
  std::string getTooltip() override;
  std::string getDescription() override;
  int getNumInputs() override;
  int getNumOutputs() override;
  std::pair<float, float> getOutputRange() override;
  MechanismValue getOutput(int64_t index) override;
  void activate() override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  int64_t on = 0;

 private:
  // Faces 1 and 3 run along x; the others slide the handle along y.
  bool alongX() const { return face == 1 || face == 3; }
};

}  // namespace Quillmere
