// Conversions between the engine's vectors and Bullet's, for the code that moves meshes and
// bodies between the physics world and drawing.
#pragma once

#include <LinearMath/btVector3.h>

#include "geometry/Vertex.h"

// The fourth component of the Bullet vector is 0.
inline btVector3 toBtVector3(const Vertex<3, float>& v) {
  btVector3 r(v[0], v[1], v[2]);
  r.setW(0);
  return r;
}

inline Vertex<3, float>& toVertex(const btVector3& v, Vertex<3, float>& out) {
  out[0] = v.x();
  out[1] = v.y();
  out[2] = v.z();
  return out;
}
