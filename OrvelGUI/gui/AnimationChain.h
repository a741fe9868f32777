// AnimationChain: runs animations one after another, each member's end starting the next, and
// backwards from the last member once reversed. It announces which member ended, by position, so
// that folding menus can react to each step.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/AnimationBase.h"

class AnimationChain : public AnimationBase {
 public:
  // In order of addition; not owned (members are entities and die on their own).
  std::vector<AnimationBase*> chain;
  // Position of the member that runs now.
  int32_t current = 0;
  bool killMembersOnDie = true;

  explicit AnimationChain(Entity* parent = nullptr);
  ~AnimationChain() override;

  // With killMembersOnDie the members die too.
  void die() override;
  bool start() override;
  // The chain runs while current designates a member.
  bool tick(float dt) override;
  bool reverse() override;

  // Appends a member, which then no longer dies when it ends; returns it.
  virtual AnimationBase* addAnimation(AnimationBase* animation);
  // Run when the member at the position ends: announces it and starts the next member.
  virtual void subAnimationEnded(int32_t position);
  virtual bool indexValid();
  virtual AnimationBase* back();

 private:
  // A member that dies leaves an empty place, so that the positions of the others stay.
  void forgetMember(AnimationBase* member);
};
