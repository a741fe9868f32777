// A solid cube that outputs a number: one the player cycles through -10 to 10 by activation, or,
// while wired, a copy of its input. It shows the number on its faces.
#pragma once

#include "mechanisms/Mechanism.h"

struct InputEvent;
class TextInput;

namespace Quillmere {

class ConstantGate : public Mechanism {
 public:
  ConstantGate(int64_t bx, int64_t by, int64_t bz, int64_t face);
  ConstantGate();

  std::string getName() override;
  std::string getTooltip() override;
  std::string getDescription() override;
  int getNumInputs() override;
  int getNumOutputs() override;
  MechanismValue getOutput(int64_t index) override;
  void update() override;
  void activate() override;
  void openSettings() override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;
  bool extraDataIsOptional() override;

  // Slots of the settings window's field: Return sets the value from a number typed into it and
  // closes the window; Escape closes it.
  void valueEntered();
  void valueInputKeyPressed(InputEvent& event, uint32_t id);
  void valueInputDied();

  // The text shown on the faces: the value as the log prints it, cut one digit after the point.
  std::string displayText() const;

  float value = 1.0f;
  // The settings window's field while the window is open.
  TextInput* valueInput = nullptr;
};

}  // namespace Quillmere
