/*
 * Implements the wire tool's two-click wiring. The first click picks a mechanism that has inputs
 * as the target. A later click on a mechanism with outputs connects the chosen input to its chosen
 * output, while clicking the target again disconnects that input. cycle and hoverMoved adjust the
 * index for whichever side is being chosen.
 */
#include "shell/WireTool.h"

#include "mechanisms/Mechanism.h"
#include "world/World.h"

namespace Quillmere {

void WireTool::click(World& world, int64_t id) {
  Mechanism* clicked = world.getMechanism(id);
  // Clicks on a mechanism without inputs, or on no mechanism, are ignored while no target is
  // chosen.
  if (targetId == 0) {
    if (clicked != nullptr && clicked->getNumInputs() > 0) targetId = id;
    return;
  }
  Mechanism* target = world.getMechanism(targetId);
  // If either mechanism has gone, nothing changes and the target stays chosen.
  if (target == nullptr || clicked == nullptr) return;
  if (target == clicked) {
    target->disconnectInput(inputIndex);
  } else {
    if (clicked->getNumOutputs() <= 0) return;
    target->connectInput(inputIndex, clicked, outputIndex);
  }
  reset();
}

void WireTool::cycle(World& world, int64_t id) {
  Mechanism* clicked = world.getMechanism(id);
  if (clicked == nullptr) return;
  if (targetId == 0) {
    const int inputs = clicked->getNumInputs();
    inputIndex = inputs > 0 ? (inputIndex + 1) % inputs : 0;
  } else {
    const int outputs = clicked->getNumOutputs();
    outputIndex = outputs > 0 ? (outputIndex + 1) % outputs : 0;
  }
}

void WireTool::hoverMoved() {
  if (targetId != 0)
    outputIndex = 0;
  else
    inputIndex = 0;
}

bool WireTool::offersIndex(Mechanism* hovered) const {
  if (hovered == nullptr) return true;
  return targetId == 0 ? hovered->getNumInputs() > inputIndex : hovered->getNumOutputs() > outputIndex;
}

std::string WireTool::label() const {
  std::string text = "Input " + std::to_string(inputIndex + 1);
  if (targetId != 0) text += " -> Output " + std::to_string(outputIndex + 1);
  return text;
}

}  // namespace Quillmere
