// Transition: runs several animations together, advancing each member itself once per frame in
// the order of addition, and ends when every member has ended.
#pragma once

#include <vector>

#include "gui/AnimationBase.h"

class Transition : public AnimationBase {
 public:
  // Not owned (members are entities and die on their own).
  std::vector<AnimationBase*> members;
  bool killMembersOnDie = true;

  explicit Transition(Entity* parent = nullptr);
  ~Transition() override;

  // With killMembersOnDie the members die too.
  void die() override;
  bool start() override;
  // Advances every member; true while at least one has not ended. Emits no "tick".
  bool tick(float dt) override;
  bool reverse() override;

  // Appends a member and disables its own per-frame update; its deleteWhenDone stays as it is.
  virtual AnimationBase* addAnimation(AnimationBase* animation);

 private:
  // A member that dies leaves the transition, which never touches it again.
  void forgetMember(AnimationBase* member);
};
