// A value that moves: the value itself, its change per tick and the change of that change. The
// observer camera keeps its eye point and its two view angles in these.
#pragma once

#include "core/Principis.h"

template <typename T>
class DeltaVariable : public Principis {
 public:
  DeltaVariable() : value(), velocity(), acceleration() {}
  explicit DeltaVariable(const T& initial) : value(initial), velocity(), acceleration() {}

  T value;
  T velocity;
  T acceleration;
};
