// The wire in the player's hand: the mechanism whose input is being wired (the target), the
// input chosen on it and the output chosen on the mechanism that will feed it. A click on a
// mechanism with inputs picks the target; a click on a second one wires it in, a second click
// on the target takes the input's wire off.
#pragma once

#include <cstdint>
#include <string>

namespace Quillmere {

class Mechanism;
class World;

class WireTool {
 public:
  // The mechanism whose input is being wired, or 0.
  int64_t target() const { return targetId; }
  int64_t input() const { return inputIndex; }
  int64_t output() const { return outputIndex; }

  // Takes mechanism id as the target of the next wire.
  void start(int64_t id) { targetId = id; }
  // Drops the target; the chosen input and output stay.
  void cancel() { targetId = 0; }
  // Forgets everything, as when the world goes.
  void reset() { targetId = inputIndex = outputIndex = 0; }
  // The mechanism is gone: it cannot stay the target.
  void forget(int64_t id) {
    if (id == targetId) targetId = 0;
  }

  // A click with the wire on mechanism id of the world.
  void click(World& world, int64_t id);
  // A shift-click: the next input of the clicked mechanism, or with a target its next output.
  void cycle(World& world, int64_t id);
  // The pointer moved onto another mechanism: the index being chosen there starts again.
  void hoverMoved();

  // Whether hovered offers the index being chosen (a missing one names nothing to choose).
  bool offersIndex(Mechanism* hovered) const;
  // "Input N", with a target "Input N -> Output M", counted from 1.
  std::string label() const;

 private:
  int64_t targetId = 0;
  int64_t inputIndex = 0;
  int64_t outputIndex = 0;
};

}  // namespace Quillmere
