#include "gui/AnimationChain.h"

#include "core/SignalRegistry_t.h"
#include "gui/GuiAssert.h"

AnimationChain::AnimationChain(Entity* parent) : AnimationBase(parent) {}

AnimationChain::~AnimationChain() = default;

AnimationBase* AnimationChain::addAnimation(AnimationBase* animation) {
  const int32_t position = static_cast<int32_t>(chain.size());
  chain.push_back(animation);
  animation->deleteWhenDone = false;
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(animation, "ended", this, &AnimationChain::subAnimationEnded, position);
    registry->connect(animation, "dying", this, &AnimationChain::forgetMember, animation);
  }
  return animation;
}

void AnimationChain::forgetMember(AnimationBase* member) {
  for (AnimationBase*& entry : chain)
    if (entry == member) entry = nullptr;
}

bool AnimationChain::indexValid() { return current >= 0 && current < static_cast<int32_t>(chain.size()); }

AnimationBase* AnimationChain::back() {
  ORVEL_GUI_ASSERT_AS(!chain.empty(), "! chain.empty()", "OrvelGUI/Animation");
  return chain.back();
}

bool AnimationChain::start() {
  if (active) return false;
  bool result = false;
  if (indexValid() && chain[current] != nullptr) result = chain[current]->start();
  // A member that ended at once has moved the chain on and may have started it already.
  if (active) return result;
  beginRun();
  return result;
}

bool AnimationChain::tick(float) {
  emit("tick");
  return indexValid();
}

void AnimationChain::subAnimationEnded(int32_t position) {
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->callSignal(this, "sub animation ended", position);
    // "sub animation " + one byte + " ended": the byte of position 0 ends the name early, and
    // listeners build their name the same way, so both agree.
    char name[] = "sub animation ? ended";
    name[14] = static_cast<char>(static_cast<unsigned char>(position % 256));
    registry->callSignal(this, name);
  }
  current += direction == Forward ? 1 : -1;
  // Members that died meanwhile are passed over, as if they had run.
  while (indexValid() && chain[current] == nullptr) current += direction == Forward ? 1 : -1;
  if (indexValid()) chain[current]->start();
}

bool AnimationChain::reverse() {
  for (AnimationBase* member : chain)
    if (member != nullptr) member->reverse();
  const int32_t count = static_cast<int32_t>(chain.size());
  if (direction == Forward) {
    if (current >= count) current = count - 1;
  } else {
    if (current < 0) current = 0;
  }
  flipDirection();
  return true;
}

void AnimationChain::die() {
  if (killMembersOnDie) {
    const std::vector<AnimationBase*> members = chain;
    for (AnimationBase* member : members)
      if (member != nullptr) member->die();
  }
  AnimationBase::die();
}
