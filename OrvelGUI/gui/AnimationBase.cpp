/*
 * Runs the shared life cycle of animations: beginRun marks a run active, update ticks it each
 * frame while active and enabled, and end stops it and, with deleteWhenDone, kills it. Each step
 * is announced as a signal on the animation.
 */
#include "gui/AnimationBase.h"

#include "core/SignalRegistry_t.h"

AnimationBase::AnimationBase(Entity* parent) : Entity(parent) {}

AnimationBase::~AnimationBase() = default;

void AnimationBase::emit(const char* signal) {
  // Without a signal registry the signal is dropped.
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(this, signal);
}

void AnimationBase::update(float dt) {
  if (!active || !enabled) return;
  const bool keepRunning = tick(dt);
  if (!tickSignal.empty() && parent != nullptr) {
    if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(parent, tickSignal.c_str());
  }
  // The last tick and the tick signal come before end, so listeners see the final value before
  // "ended".
  if (!keepRunning) end();
}

void AnimationBase::die() {
  active = false;
  Entity::die();
}

bool AnimationBase::beginRun() {
  if (active) return false;
  ended = false;
  active = true;
  emit("started");
  emit(direction == Forward ? "started forward" : "started backward");
  return true;
}

bool AnimationBase::start() { return beginRun(); }

bool AnimationBase::end() {
  active = false;
  ended = true;
  emit("ended");
  emit(direction == Forward ? "ended forward" : "ended backward");
  if (deleteWhenDone) {
    die();
    return false;
  }
  return true;
}

bool AnimationBase::tick(float) {
  emit("tick");
  return true;
}

void AnimationBase::flipDirection() {
  direction = direction == Forward ? Backward : Forward;
  emit("direction reversed");
}

bool AnimationBase::reverse() {
  flipDirection();
  return true;
}

void AnimationBase::setDeleteWhenDone(bool value) { deleteWhenDone = value; }
