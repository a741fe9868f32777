// The base of every animation: an entity that, once started, advances itself once per frame and
// announces its progress ("started", "tick", "ended", "direction reversed" and the forward and
// backward forms) through the signal registry. Subclasses decide what a tick moves.
#pragma once

#include <cstdint>
#include <string>

#include "core/UseCounter.h"
#include "gui/Entity.h"

class AnimationBase : public Entity, public UseCounter<AnimationBase> {
 public:
  enum Direction : int32_t {
    Forward = 0,
    Backward = 1,
  };

  int32_t direction = Forward;
  // end lets the animation die.
  bool deleteWhenDone = true;
  bool active = false;
  // The last run reached its end.
  bool ended = false;
  // update may advance it; a transition clears this on its members and drives them itself.
  bool enabled = true;
  // Emitted on the parent entity after every tick, when not empty.
  std::string tickSignal;

  // The parent is the animation's target entity: it receives tickSignal, and the animation is
  // its child, so it dies with it.
  explicit AnimationBase(Entity* parent = nullptr);
  ~AnimationBase() override;

  // Ticks while active and enabled, emits tickSignal on the parent, and ends the run when the
  // tick says so.
  void update(float dt) override;
  // A stopped animation never ticks again, not even in the rest of the frame in which it was
  // stopped (it stays in the frame's update pass until its deletion at the next tick).
  void die() override;

  // Begins a run; false when one is under way.
  virtual bool start();
  // Ends the run; false when the animation died with it.
  virtual bool end();
  // Advances one frame of dt sixtieths of a second; false ends the run.
  virtual bool tick(float dt);
  virtual bool reverse();
  virtual void setDeleteWhenDone(bool value);

 protected:
  // The common start of a run: marks it active and announces it. False when already active.
  bool beginRun();
  // Flips the direction and announces it.
  void flipDirection();
  void emit(const char* signal);
};
