/*
 * Turns the last kept pick into the frame's hover state and advances the dig. follow prefers a
 * hovered mechanism over a construction item, and a construction item over a block. A hit whose
 * pick names none of them leaves the previous hover as it was, while no hit clears it. The dig
 * grows only while the pick stays on the same target.
 */
#include "shell/Interaction.h"

#include "shell/WireTool.h"
#include "world/World.h"

namespace Quillmere {

void Interaction::dropVanishedMechanism(const World& world) {
  // Only a nonzero id is checked; clearing it keeps follow from hovering a mechanism that was
  // removed after the pick.
  if (lastPick.mechanismId != 0 && world.getMechanism(lastPick.mechanismId) == nullptr)
    lastPick.mechanismId = 0;
}

bool Interaction::follow(WireTool& wireTool, float dtSeconds, float threshold) {
  if (!lastHit) {
    block = Vertex<3, int64_t>();
    mechanism = 0;
    construction = 0;
    return false;
  }
  const PickResult& p = lastPick;
  if (p.mechanismId != 0) {
    // A different mechanism is reported to the wire tool, and its wires are then shown with the
    // countdown reset to 100 frames.
    if (p.mechanismId != mechanism) wireTool.hoverMoved();
    mechanism = wires = p.mechanismId;
    countdown = 100;
    block = Vertex<3, int64_t>();
    construction = 0;
  } else if (p.constructionId != 0) {
    construction = p.constructionId;
    item = p.itemIndex;
    mechanism = 0;
    block = Vertex<3, int64_t>();
  } else if (p.block != Vertex<3, int64_t>()) {
    mechanism = 0;
    construction = 0;
    block = p.block;
  }
  if (!isDigging) return false;
  // Any change of target restarts the dig from zero and completes nothing this frame.
  if (p.mechanismId != target.mechanismId || p.block != target.block ||
      p.constructionId != target.constructionId || p.itemIndex != target.itemIndex) {
    target = p;
    progress = 0.0f;
    return false;
  }
  // At 60 frames a second each frame adds about 1.0, so a threshold of 30 is passed after about
  // half a second.
  progress += dtSeconds * 60.024014f;
  return progress > threshold;
}

void Interaction::forgetWorld() {
  block = Vertex<3, int64_t>();
  mechanism = 0;
  construction = 0;
  wires = 0;
  countdown = 0;
  isDigging = false;
  progress = 0.0f;
  target = PickResult();
  lastPick = PickResult();
  lastHit = false;
}

}  // namespace Quillmere
