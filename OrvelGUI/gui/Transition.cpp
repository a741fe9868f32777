/*
 * Members are held unowned and kept disabled, and tick advances each one by enabling it only
 * around its update. A member's "dying" signal removes it from members, so every walk that can
 * trigger deaths runs over a copy.
 */
#include "gui/Transition.h"

#include <algorithm>

#include "core/SignalRegistry_t.h"

Transition::Transition(Entity* parent) : AnimationBase(parent) {}

Transition::~Transition() = default;

AnimationBase* Transition::addAnimation(AnimationBase* animation) {
  members.push_back(animation);
  animation->enabled = false;
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->connect(animation, "dying", this, &Transition::forgetMember, animation);
  return animation;
}

void Transition::forgetMember(AnimationBase* member) {
  members.erase(std::remove(members.begin(), members.end(), member), members.end());
}

bool Transition::start() {
  // A running transition refuses to start again. Each member is started in turn, and result is
  // false if any member refused.
  if (active) return false;
  bool result = true;
  const std::vector<AnimationBase*> running = members;
  for (AnimationBase* member : running)
    if (!member->start()) result = false;
  // beginRun is skipped only when there are members and starting them already made this transition
  // active; an empty transition always begins its own run.
  if (!running.empty() && active) return result;
  beginRun();
  return result;
}

bool Transition::tick(float dt) {
  // Members that die while being advanced leave the list: walk a copy, and skip the ones gone.
  const std::vector<AnimationBase*> advancing = members;
  for (AnimationBase* member : advancing) {
    if (std::find(members.begin(), members.end(), member) == members.end()) continue;
    member->enabled = true;
    member->update(dt);
    member->enabled = false;
  }
  // A member that died when it ended has left the list, and counts as ended.
  for (AnimationBase* member : members)
    if (!member->ended) return true;
  // An empty transition, or one whose members have all ended, answers false.
  return false;
}

bool Transition::reverse() {
  bool result = true;
  for (AnimationBase* member : members)
    if (!member->reverse()) result = false;
  // flipDirection runs even when a member refused to reverse.
  flipDirection();
  return result;
}

void Transition::die() {
  if (killMembersOnDie) {
    const std::vector<AnimationBase*> dying = members;
    for (AnimationBase* member : dying) member->die();
  }
  AnimationBase::die();
}
