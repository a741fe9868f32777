// What the player's hand is on: the block, mechanism or construction item under the cross-hair
// (taken from a pick every sixth frame), the mechanism whose wires are shown, and the dig in
// progress with its target. Placing faces forwards or onto the face pointed at is kept here too.
// The game widget takes the picks and carries out a dig once this says it is complete.
#pragma once

#include <cstdint>

#include "geometry/Vertex.h"
#include "shell/PickResult.h"

namespace Quillmere {

class WireTool;
class World;

class Interaction {
 public:
  // (0, 0, 0) when no block is hovered.
  const Vertex<3, int64_t>& hoveredBlock() const { return block; }
  int64_t hoveredMechanism() const { return mechanism; }
  int64_t hoveredConstruction() const { return construction; }
  int32_t hoveredItem() const { return item; }
  // The mechanism whose wires are drawn, and the frames left to draw them once it is no longer
  // hovered (below zero: none).
  int64_t wiresMechanism() const { return wires; }
  int64_t wiresCountdown() const { return countdown; }
  // Names the hovered mechanism until the next pick says otherwise.
  void setHoveredMechanism(int64_t id) { mechanism = id; }
  // The mechanism is gone: it is no longer hovered.
  void forgetMechanism(int64_t id) {
    if (id == mechanism) mechanism = 0;
  }

  bool placeOnFace() const { return onFace; }
  // Answers the new setting.
  bool togglePlaceOnFace() { return onFace = !onFace; }

  bool digging() const { return isDigging; }
  float digProgress() const { return progress; }
  const PickResult& digTarget() const { return target; }
  // The button went down on something in reach: the dig starts from nothing.
  void startDig() {
    isDigging = true;
    progress = 0.0f;
  }
  // The button went up, or the game paused: nothing of the dig is kept.
  void stopDig() {
    isDigging = false;
    progress = 0.0f;
  }
  // The dig stops where it is (its progress shows until the next one starts).
  void interruptDig() { isDigging = false; }

  // Counts the frame; true on the frames that take a new pick (every sixth).
  bool pickDue() { return ++calls % 6 == 2; }
  void takePick(const PickResult& pick, bool hit) {
    lastPick = pick;
    lastHit = hit;
  }
  // Between picks: a mechanism picked earlier that has gone is no longer under the hand.
  void dropVanishedMechanism(const World& world);
  // The frame's hover and dig from the last pick; a new mechanism under the hand restarts the
  // wire index being chosen. True when the dig of digTarget is complete: the caller carries it
  // out and then calls digDone.
  bool follow(WireTool& wireTool, float dtSeconds, float threshold);
  void digDone() {
    target = PickResult();
    progress = 0.0f;
  }
  // The frame passes: the wires of a mechanism left behind fade.
  void countDown() { --countdown; }
  // The world goes: nothing of it stays hovered, wired or dug.
  void forgetWorld();

 private:
  bool onFace = true;
  Vertex<3, int64_t> block;
  int64_t mechanism = 0;
  int64_t wires = 0;
  int64_t countdown = 0;
  int64_t construction = 0;
  int32_t item = 0;
  float progress = 0.0f;
  bool isDigging = false;
  PickResult target;
  // The pick kept between frames.
  PickResult lastPick;
  bool lastHit = false;
  int64_t calls = 1;
};

}  // namespace Quillmere
