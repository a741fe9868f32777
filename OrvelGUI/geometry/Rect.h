// Rect: an axis-aligned rectangle of the GUI, its position followed by its dimensions. Text
// displays report their texture bounds in it, and log lines print it.
#pragma once

#include <ostream>

#include "geometry/Vertex.h"

struct Rect {
  Vertex<2, float> position;
  Vertex<2, float> dimensions;

  Rect() = default;
  Rect(const Vertex<2, float>& pos, const Vertex<2, float>& dims) : position(pos), dimensions(dims) {}
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "[Position: " << r.position << " ]"
            << "[Dimensions: " << r.dimensions << " ]";
}
