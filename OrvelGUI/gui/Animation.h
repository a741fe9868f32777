// Animation<T>: moves one variable of type bool, float or Vertex<3, float> through key frames,
// easing between neighbouring keys (cosine by default). Runs forward from the first key to the
// last or backward, can restart from either end, and can start from the variable's present value.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vertex.h"
#include "gui/AnimationBase.h"

enum Interpolation : int32_t {
  Linear = 0,
  Cosine = 1,
};

template <typename T>
class Animation : public AnimationBase {
 public:
  double time = 0;
  // The animated variable; not owned.
  T* target;
  std::vector<T> keyValues;
  // Increasing, one per key value.
  std::vector<double> keyTimes;
  // Value a backward run ends with, when hasPreCondition.
  T preCondition{};
  bool hasPreCondition = false;
  // Value a forward run ends with, when hasPostCondition.
  T postCondition{};
  bool hasPostCondition = false;
  // A run starts from the variable's present value instead of the key at its starting end.
  bool useCurrentValue = false;
  bool hasCurrentValue = false;
  T currentValue{};
  int32_t interpolation = Cosine;

  // The parent is the target entity (see AnimationBase); the variable lives as long as it.
  explicit Animation(T* target, Entity* parent = nullptr);
  ~Animation() override;

  // Asserts when there are fewer than two keys: an animation needs two states to move between.
  bool start() override;
  bool tick(float dt) override;
  bool reverse() override;

  virtual void setTarget(T* newTarget);
  // Keys stay in the order of the calls; times must increase.
  virtual void addKeyFrame(const T& value, double keyTime);
  virtual void enablePreCondition(const T& value);
  virtual void setPreCondition(const T& value);
  virtual void enablePostCondition(const T& value);
  virtual void setPostCondition(const T& value);
  // The key at or before the time (0 before the first), -1 past the start going backward, -2 at
  // or past the last key going forward.
  virtual int32_t appropriateKeyIndex(double t);
  // Writes the value for the present time into the variable.
  virtual void interpolate();
};

extern template class Animation<bool>;
extern template class Animation<float>;
extern template class Animation<Vertex<3, float>>;
