// What the player character and its control modes read of the game around them: the two hotbar
// selections, the mechanism under the cross-hair, the player's settings and the game's shared ray
// tests. In play the game widget answers; tests install a small stand-in of their own.
#pragma once

#include <cstdint>

#include "core/LinkSlot.h"
#include "geometry/Vertex.h"

namespace Quillmere {

// The nearest hit along a segment: the fraction of the segment (1000 when nothing was hit) and
// the id of the construction hit (0 for anything else).
struct CharacterRayHit {
  float fraction = 1000.0f;
  int64_t constructionId = 0;
};

class CharacterContext {
 public:
  virtual ~CharacterContext() = default;

  // Selected slots, 0 to 9, of the first row (placing) and the second row (the tool in hand).
  virtual int64_t firstRowSelection() const = 0;
  virtual int64_t secondRowSelection() const = 0;
  // Id of the mechanism the player is looking at; 0 for none.
  virtual int64_t hoveredMechanism() const = 0;
  // The settings "HeldTorches", "MaxVelocity" and "GimbleLock".
  virtual bool heldTorches() const = 0;
  virtual float maxVelocity() const = 0;
  virtual bool gimbleLock() const = 0;
  // Blocks and physics objects alike (the player's own body excepted).
  virtual CharacterRayHit rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to) = 0;
  // Physics objects only (the player's own body excepted).
  virtual CharacterRayHit rayTestPhysics(const Vertex<3, float>& from, const Vertex<3, float>& to) = 0;

  // The installed stand-in, else the game widget (with the settings' defaults while there is
  // none). Never null.
  static CharacterContext& current();

  // A test's stand-in, answering in place of the game widget while it is installed.
  static LinkSlot<CharacterContext> standIn;
  // The game widget's answers, installed by the game (built above the physics) while it exists.
  static LinkSlot<CharacterContext> game;
};

}  // namespace Quillmere
