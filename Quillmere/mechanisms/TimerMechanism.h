// A clock for wired contraptions: its output counts tenths of a second of play (six frames each)
// since it was placed; it stands still while the game is paused.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class TimerMechanism : public Mechanism {
 public:
  TimerMechanism(int64_t bx, int64_t by, int64_t bz, int64_t face);
  TimerMechanism();

  std::string getName() override;
  std::string getTooltip() override;
  std::string getDescription() override;
  int getNumOutputs() override;
  MechanismValue getOutput(int64_t index) override;
  void update() override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  int32_t ticks = 0;
};

}  // namespace Quillmere
