// InputEvent: the translated record of one mouse, keyboard, scroll, modifier or focus event, as the
// windowing system routes it to entities. A plain value, copied field by field.
#pragma once

#include <cstdint>

#include "geometry/Vertex.h"

struct InputEvent {
  int32_t x = 0;
  int32_t y = 0;
  int32_t deltaX = 0;
  int32_t deltaY = 0;
  Vertex<3, float> hitPoint;
  int32_t button = 0;
  int32_t keyCode = 0;
  bool handled = false;
  uint64_t modifiers = 0;
  int32_t kind = 0;
};
