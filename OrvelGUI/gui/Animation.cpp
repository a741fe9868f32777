/*
 * Implements the key-frame animation for bool, float and three-float vertices. start checks the
 * keys, picks the restart time and may capture the variable's present value. tick then moves the
 * time by dt in the run's direction, and interpolate writes the eased blend of the two keys around
 * that time into the variable. appropriateKeyIndex picks both the segment and the end of a run,
 * which it reports as -1 or -2.
 */
#include "gui/Animation.h"

#include <cmath>

#include "core/OrvelNumeric.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiAssert.h"

namespace {

const char* const kSource = "OrvelGUI/Animation";
// Used by the cosine ease in interpolate.
const double kPi = 3.14159265358979323846;

// value i+1 x u + value i x (1 - u), in double precision, per type.
float blend(float from, float to, double u) {
  // Computed in double and narrowed once: from 2, to 4 and u 0.25 give 2.5.
  return static_cast<float>(static_cast<double>(to) * u + static_cast<double>(from) * (1.0 - u));
}

// A bool blends as the numbers 0 and 1 and is true while the blend is not 0: it turns true as
// soon as a segment towards true begins and false only when a segment towards false completes.
bool blend(bool from, bool to, double u) {
  return (to ? 1.0 : 0.0) * u + (from ? 1.0 : 0.0) * (1.0 - u) != 0.0;
}

// Blends each of the three components on its own with the float overload.
Vertex<3, float> blend(const Vertex<3, float>& from, const Vertex<3, float>& to, double u) {
  Vertex<3, float> out;
  for (int i = 0; i < 3; ++i) out[i] = blend(from[i], to[i], u);
  return out;
}

}  // namespace

template <typename T>
Animation<T>::Animation(T* target, Entity* parent) : AnimationBase(parent), target(target) {}

template <typename T>
Animation<T>::~Animation() = default;

template <typename T>
void Animation<T>::setTarget(T* newTarget) {
  target = newTarget;
}

template <typename T>
void Animation<T>::addKeyFrame(const T& value, double keyTime) {
  keyValues.push_back(value);
  keyTimes.push_back(keyTime);
}

template <typename T>
void Animation<T>::enablePreCondition(const T& value) {
  preCondition = value;
  hasPreCondition = true;
}

template <typename T>
void Animation<T>::setPreCondition(const T& value) {
  ORVEL_GUI_ASSERT(hasPreCondition, kSource);
  preCondition = value;
}

template <typename T>
void Animation<T>::enablePostCondition(const T& value) {
  postCondition = value;
  hasPostCondition = true;
}

template <typename T>
void Animation<T>::setPostCondition(const T& value) {
  ORVEL_GUI_ASSERT(hasPostCondition, kSource);
  postCondition = value;
}

template <typename T>
bool Animation<T>::start() {
  if (active) return false;
  hasCurrentValue = false;
  if (keyValues.size() < 2 || keyTimes.size() < 2) {
    errorPrinter.newLine() << "Cannot start an animation without two states to move between";
    ORVEL_GUI_ASSERT_AS(false, "keyValues.size() >= 2 && keyTimes.size() >= 2", kSource);
  }
  // A finished backward run restarts 0.001 before the last key, because appropriateKeyIndex
  // reports any time at or past the last key as the forward end (-2). With keys at 0, 1 and 2 it
  // restarts at 1.999, inside the segment from key 1.
  const double lastTime = keyTimes.back();
  if (ended) {
    // A finished run restarts from the end that matches its direction.
    time = direction == Forward ? 0.0 : lastTime - 0.001;
    ended = false;
  }
  // The present value is captured only at the run's starting end (time 0 forward, within 0.002 of
  // the last key backward), so a run resumed part way keeps blending from the keys.
  if (useCurrentValue && target != nullptr) {
    const bool atForwardStart = direction == Forward && floatEquals(static_cast<float>(time), 0.0f);
    const bool atBackwardStart = direction == Backward && time >= lastTime - 0.002;
    if (atForwardStart || atBackwardStart) {
      currentValue = *target;
      hasCurrentValue = true;
    }
  }
  // Writes the starting value at once, before the first tick.
  interpolate();
  return beginRun();
}

template <typename T>
bool Animation<T>::tick(float dt) {
  // The run finishes when the time leaves the keys at the end it moves towards; interpolate then
  // writes that end's key or condition before tick reports false.
  bool finished;
  if (direction == Forward) {
    time += dt;
    finished = appropriateKeyIndex(time) == -2;
  } else {
    time -= dt;
    finished = appropriateKeyIndex(time) == -1;
  }
  interpolate();
  emit("tick");
  return !finished;
}

template <typename T>
bool Animation<T>::reverse() {
  // The captured value belonged to the other starting end, so a reversed run blends between keys
  // only.
  hasCurrentValue = false;
  return AnimationBase::reverse();
}

template <typename T>
int32_t Animation<T>::appropriateKeyIndex(double t) {
  // The assertions check that each end is reached only in the direction that runs towards it.
  if (t < 0) {
    ORVEL_GUI_ASSERT_AS(direction == Backward, "direction==Backward", kSource);
    return -1;
  }
  if (keyTimes.empty() || t >= keyTimes.back()) {
    ORVEL_GUI_ASSERT_AS(direction == Forward, "direction==Forward", kSource);
    return -2;
  }
  // Keeps the last key whose time is at or below t: keys at 0, 0.5 and 2 with t 1 give 1, the
  // segment from 0.5 to 2.
  int32_t index = 0;
  for (size_t i = 0; i < keyTimes.size(); ++i) {
    if (t >= keyTimes[i]) index = static_cast<int32_t>(i);
  }
  return index;
}

template <typename T>
void Animation<T>::interpolate() {
  if (target == nullptr || keyValues.size() < 2 || keyTimes.size() < 2) return;
  const int32_t i = appropriateKeyIndex(time);
  if (i == -2) {
    *target = hasPostCondition ? postCondition : T(keyValues.back());
    return;
  }
  if (i == -1) {
    *target = hasPreCondition ? preCondition : T(keyValues.front());
    return;
  }
  const size_t k = static_cast<size_t>(i);
  // f is the fraction of the segment passed; the cosine ease maps f 0.5 to u 0.5 and f 0.25 to
  // about 0.146, slow near both keys. Any other interpolation value writes nothing.
  const double f = (time - keyTimes[k]) / (keyTimes[k + 1] - keyTimes[k]);
  double u;
  if (interpolation == Cosine) {
    u = (1.0 - std::cos(kPi * f)) / 2.0;
  } else if (interpolation == Linear) {
    u = f;
  } else {
    return;
  }
  T from = keyValues[k];
  T to = keyValues[k + 1];
  // The captured value stands in for the key where the run began: key 0 going forward, the last
  // key going backward.
  if (useCurrentValue && hasCurrentValue) {
    if (direction == Forward && k == 0) from = currentValue;
    if (direction == Backward && k == keyValues.size() - 2) to = currentValue;
  }
  *target = blend(from, to, u);
}

// The member definitions exist only here, so these three types are the ones Animation links for.
template class Animation<bool>;
template class Animation<float>;
template class Animation<Vertex<3, float>>;
