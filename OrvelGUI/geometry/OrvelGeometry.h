// Planes, convex polygons stored as rings of edges, and clipping: the compositor cuts widget
// polygons and clip regions with these, and block picking intersects rays with block faces.
// Polygons come in two vertex types: plain positions and the compositor's ClipVertex.
#pragma once

#include <vector>

#include "geometry/Vertex.h"

// A plane keeps the side its normal points to. normal has unit length and d = -normal . point.
struct Plane {
  Plane();
  Plane(const Vertex<3, float>& point, const Vertex<3, float>& normal);
  // normal = normalise((p0 - p1) x (p2 - p1)), through p1.
  Plane(const Vertex<3, float>& p0, const Vertex<3, float>& p1, const Vertex<3, float>& p2);

  Vertex<3, float> point;
  Vertex<3, float> normal;
  float d;
};

// A widget polygon corner: position, texture coordinate and colour, interpolated together.
struct ClipVertex {
  Vertex<3, float> position;
  Vertex<2, float> texCoord;
  Vertex<4, float> colour;

  ClipVertex operator+(const ClipVertex& o) const;
  ClipVertex operator-(const ClipVertex& o) const;
  ClipVertex operator*(float s) const;
  bool operator==(const ClipVertex& o) const;
  bool operator!=(const ClipVertex& o) const { return !(*this == o); }
};

template <typename V>
struct Segment {
  Segment() = default;
  Segment(const V& s, const V& e) : start(s), end(e), delta(e - s) {}

  V start;
  V end;
  V delta;  // end - start: every writer keeps it so
};

// A convex polygon as a ring of edges: each edge ends where the next starts, the last closes
// the ring. The normal follows the engine's convention normalise((c0 - c1) x (c2 - c1)) over
// the first three corners, the opposite of the right-hand rule of the corner order.
template <typename V>
struct Polygon {
  std::vector<Segment<V>> edges;
  Vertex<3, float> normal;

  Polygon();
  // A ring through the corners in order, its normal by the convention (zero below 3 corners).
  static Polygon fromCorners(const std::vector<V>& corners);

  void clear();
  bool operator==(const Polygon& o) const;
  bool operator!=(const Polygon& o) const { return !(*this == o); }

  // Whether p lies in the infinite prism over the polygon along its normal; points within
  // 0.0001 of an edge's line count as inside.
  bool contains(const Vertex<3, float>& p) const;
  // 1 with t set when the segment crosses the polygon, 0 when it misses, -1 when it lies in
  // the polygon's plane.
  int intersectSegment(const Segment<V>& segment, float& t) const;
};

// Signed distance of the position of p from the plane.
float distance(const Plane& plane, const Vertex<3, float>& p);
float distance(const Plane& plane, const ClipVertex& p);

// Clips in against the plane into out (which may be in). Every computed crossing vertex is
// appended to crossings when given.
template <typename V>
void clip(const Plane& plane, const Polygon<V>& in, Polygon<V>& out, std::vector<V>* crossings = nullptr);

// Clips in against every edge of the convex region into out (which may be in); false when the
// region is degenerate or the polygon is cut away before the last edge.
template <typename V>
bool clipToRegion(const Polygon<Vertex<3, float>>& region, const Polygon<V>& in, Polygon<V>& out);

const Vertex<3, float>& positionOf(const Vertex<3, float>& v);
const Vertex<3, float>& positionOf(const ClipVertex& v);

static_assert(sizeof(ClipVertex) == 9 * sizeof(float), "a clip vertex is nine packed floats");
static_assert(sizeof(Segment<Vertex<3, float>>) == 9 * sizeof(float), "a segment is three packed vertices");
