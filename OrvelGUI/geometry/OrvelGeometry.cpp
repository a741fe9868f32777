/*
 * Planes and signed distance, nine-float arithmetic on ClipVertex so that crossings blend texture
 * coordinate and colour with position, and convex polygons kept as edge rings. intersectSegment
 * finds where a segment meets the polygon's plane and then asks contains. clip walks the ring
 * against one plane, splicing in crossing points and a closing edge along the plane. clipToRegion
 * turns each region edge into an inward-facing plane and reruns clip in place. The templates are
 * defined here and instantiated at the end for both vertex types.
 */
#include "geometry/OrvelGeometry.h"

#include <cmath>

#include "core/Printer_t.h"
#include "geometry/GeometryAssert.h"

namespace {

const char* const kSource = "OrvelGUI/OrvelGeometry";

Vertex<3, float> v3(float x, float y, float z) {
  Vertex<3, float> v;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  return v;
}

float dot3(const Vertex<3, float>& a, const Vertex<3, float>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vertex<3, float> cross3(const Vertex<3, float>& a, const Vertex<3, float>& b) {
  return v3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

Vertex<3, float> normalise3(const Vertex<3, float>& v) {
  const float squared = dot3(v, v);
  // A zero vector comes back unchanged rather than divided by zero; planeIsSound later rejects the
  // resulting zero normal.
  if (squared == 0.0f) return v;
  const float scale = 1.0f / std::sqrt(squared);
  return v3(v[0] * scale, v[1] * scale, v[2] * scale);
}

Vertex<3, float> sub3(const Vertex<3, float>& a, const Vertex<3, float>& b) {
  return v3(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Example: c0 (1,0,0), c1 the origin and c2 (0,1,0) give (1,0,0) x (0,1,0) = (0,0,1).
Vertex<3, float> conventionNormal(const Vertex<3, float>& c0, const Vertex<3, float>& c1,
                                  const Vertex<3, float>& c2) {
  return normalise3(cross3(sub3(c0, c1), sub3(c2, c1)));
}

float rawDistance(const Plane& plane, const Vertex<3, float>& p) {
  return ((plane.normal[0] * p[0] + plane.normal[1] * p[1]) + plane.d) + plane.normal[2] * p[2];
}

bool planeIsSound(const Plane& plane) {
  return std::fabs(std::sqrt(dot3(plane.normal, plane.normal)) - 1.0f) < 0.0001f;
}

// A corner within 0.0001 of the plane counts as inside, so it is kept rather than replaced by a
// crossing.
bool isInside(float s) { return std::fabs(static_cast<double>(s)) < 0.0001 || s > 0; }

enum class Crossing { Hit, Parallel, InPlane };

// Line-plane intersection of (start, delta); the normal need not be of unit length.
Crossing crossingParameter(const Vertex<3, float>& normal, float d, const Vertex<3, float>& start,
                           const Vertex<3, float>& delta, float& t) {
  const float q = dot3(normal, delta);
  if (std::fabs(static_cast<double>(q)) >= 0.00001) {
    // Solves normal . (start + t delta) + d = 0. Example: normal (0,0,1), d -1, start at the
    // origin, delta (0,0,2): q is 2 and t is 0.5.
    t = (-dot3(normal, start) - d) / q;
    return Crossing::Hit;
  }
  return std::fabs(static_cast<double>(dot3(normal, start) + d)) < 0.00001 ? Crossing::InPlane
                                                                           : Crossing::Parallel;
}

template <typename V>
bool sameCorner(const V& a, const V& b) {
  return a == b;
}

}  // namespace

Plane::Plane() : point(v3(0, 0, 0)), normal(v3(0, 0, 1)), d(0) {}

Plane::Plane(const Vertex<3, float>& p, const Vertex<3, float>& n) : point(p), normal(n), d(-dot3(n, p)) {}

Plane::Plane(const Vertex<3, float>& p0, const Vertex<3, float>& p1, const Vertex<3, float>& p2)
    : point(p1), normal(conventionNormal(p0, p1, p2)), d(-dot3(normal, p1)) {}

// All nine floats take part, so start + delta * t blends texture coordinate and colour along with
// the position.
ClipVertex ClipVertex::operator+(const ClipVertex& o) const {
  ClipVertex r;
  for (int i = 0; i < 3; ++i) r.position[i] = position[i] + o.position[i];
  for (int i = 0; i < 2; ++i) r.texCoord[i] = texCoord[i] + o.texCoord[i];
  for (int i = 0; i < 4; ++i) r.colour[i] = colour[i] + o.colour[i];
  return r;
}

ClipVertex ClipVertex::operator-(const ClipVertex& o) const {
  ClipVertex r;
  for (int i = 0; i < 3; ++i) r.position[i] = position[i] - o.position[i];
  for (int i = 0; i < 2; ++i) r.texCoord[i] = texCoord[i] - o.texCoord[i];
  for (int i = 0; i < 4; ++i) r.colour[i] = colour[i] - o.colour[i];
  return r;
}

ClipVertex ClipVertex::operator*(float s) const {
  ClipVertex r;
  for (int i = 0; i < 3; ++i) r.position[i] = position[i] * s;
  for (int i = 0; i < 2; ++i) r.texCoord[i] = texCoord[i] * s;
  for (int i = 0; i < 4; ++i) r.colour[i] = colour[i] * s;
  return r;
}

bool ClipVertex::operator==(const ClipVertex& o) const {
  for (int i = 0; i < 3; ++i)
    if (position[i] != o.position[i]) return false;
  for (int i = 0; i < 2; ++i)
    if (texCoord[i] != o.texCoord[i]) return false;
  for (int i = 0; i < 4; ++i)
    if (colour[i] != o.colour[i]) return false;
  return true;
}

const Vertex<3, float>& positionOf(const Vertex<3, float>& v) { return v; }
const Vertex<3, float>& positionOf(const ClipVertex& v) { return v.position; }

float distance(const Plane& plane, const Vertex<3, float>& p) {
  // Checks that d agrees with point and normal, and that the normal has unit length.
  ORVEL_GEOMETRY_ASSERT(fabsf(-plane.normal.dot(plane.point.toV3F()) - plane.d) < 0.0001f, kSource);
  ORVEL_GEOMETRY_ASSERT(fabsf(plane.normal.magnitude() - 1.0f) < 0.0001f, kSource);
  return rawDistance(plane, p);
}

float distance(const Plane& plane, const ClipVertex& p) { return distance(plane, p.position); }

template <typename V>
Polygon<V>::Polygon() : normal(v3(0, 0, 0)) {}

template <typename V>
Polygon<V> Polygon<V>::fromCorners(const std::vector<V>& corners) {
  Polygon<V> polygon;
  const size_t n = corners.size();
  // Edge i runs from corner i to corner (i + 1) mod n, so the last edge closes the ring; a single
  // corner gives one zero-length edge.
  for (size_t i = 0; i < n; ++i) polygon.edges.emplace_back(corners[i], corners[(i + 1) % n]);
  if (n >= 3)
    polygon.normal = conventionNormal(positionOf(corners[0]), positionOf(corners[1]), positionOf(corners[2]));
  return polygon;
}

template <typename V>
void Polygon<V>::clear() {
  edges.clear();
  normal = v3(0, 0, 0);
}

template <typename V>
bool Polygon<V>::operator==(const Polygon& o) const {
  if (edges.size() != o.edges.size() || !(normal == o.normal)) return false;
  for (size_t i = 0; i < edges.size(); ++i)
    if (!(edges[i].start == o.edges[i].start) || !(edges[i].end == o.edges[i].end)) return false;
  return true;
}

template <typename V>
bool Polygon<V>::contains(const Vertex<3, float>& p) const {
  // Each test plane holds the edge and the polygon's normal direction, so moving p along the
  // normal never changes its side. The first clear side found sets the reference sign, so either
  // winding works; with no usable edge the answer is true.
  int reference = 0;
  for (const Segment<V>& edge : edges) {
    const Vertex<3, float>& start = positionOf(edge.start);
    const Vertex<3, float>& end = positionOf(edge.end);
    const Vertex<3, float> side = v3(end[0] + normal[0], end[1] + normal[1], end[2] + normal[2]);
    const Plane plane(start, end, side);
    // A zero-length edge (or a zero normal) has no side to test.
    if (!planeIsSound(plane)) continue;
    const float s = distance(plane, p);
    if (std::fabs(static_cast<double>(s)) < 0.0001) continue;
    const int sign = s > 0 ? 1 : -1;
    if (reference == 0)
      reference = sign;
    else if (sign != reference)
      return false;
  }
  return true;
}

template <typename V>
int Polygon<V>::intersectSegment(const Segment<V>& segment, float& t) const {
  if (edges.size() < 3) return 0;
  const Vertex<3, float>& through = positionOf(edges[0].start);
  const float d = -dot3(normal, through);
  float u = 0;
  switch (crossingParameter(normal, d, positionOf(segment.start), positionOf(segment.delta), u)) {
    case Crossing::InPlane:
      return -1;
    case Crossing::Parallel:
      return 0;
    case Crossing::Hit:
      break;
  }
  // u is a fraction of delta, so values outside [0, 1] meet the plane beyond the segment's ends.
  if (u < 0 || u > 1) return 0;
  const Vertex<3, float>& s = positionOf(segment.start);
  const Vertex<3, float>& delta = positionOf(segment.delta);
  if (!contains(v3(s[0] + delta[0] * u, s[1] + delta[1] * u, s[2] + delta[2] * u))) return 0;
  t = u;
  return 1;
}

namespace {

// The crossing vertex of an edge whose ends lie on opposite sides. An edge that is nearly
// parallel to the plane has no reliable crossing; its inside end stands in for it.
template <typename V>
V crossingVertex(const Plane& plane, const Segment<V>& edge, bool startInside) {
  float t = 0;
  if (crossingParameter(plane.normal, plane.d, positionOf(edge.start), positionOf(edge.delta), t) !=
      Crossing::Hit)
    return startInside ? edge.start : edge.end;
  return edge.start + edge.delta * t;
}

}  // namespace

template <typename V>
void clip(const Plane& plane, const Polygon<V>& in, Polygon<V>& out, std::vector<V>* crossings) {
  // The result is built in a local so that out may be the same object as in.
  Polygon<V> w;
  bool closingEdgeAtFront = false;
  // Example, square ABCD with only A and B inside: AB is kept; BC gives B-x1 and an open edge from
  // x1; CD is dropped; DA ends the open edge at x2 and adds x2-A.
  for (const Segment<V>& edge : in.edges) {
    const bool startIn = isInside(distance(plane, edge.start));
    const bool endIn = isInside(distance(plane, edge.end));
    if (startIn && endIn) {
      silentPrinter.newLine() << "start && end";
      w.edges.push_back(edge);
    } else if (startIn) {
      silentPrinter.newLine() << "start && not end";
      const V x = crossingVertex(plane, edge, true);
      if (crossings) crossings->push_back(x);
      w.edges.emplace_back(edge.start, x);
      // An earlier entry left a placeholder at the front whose start was unknown, and this exit
      // point is that start. Otherwise an open edge starts here and waits for the next entry to
      // give its end; x - x serves as a zero V.
      if (closingEdgeAtFront) {
        Segment<V>& first = w.edges.front();
        first.start = x;
        first.delta = first.end - x;
      } else {
        Segment<V> open;
        open.start = x;
        open.end = x - x;
        open.delta = x - x;
        w.edges.push_back(open);
      }
    } else if (endIn) {
      silentPrinter.newLine() << "not start && end";
      const V x = crossingVertex(plane, edge, false);
      if (crossings) crossings->push_back(x);
      // When the polygon enters before anything was kept, the closing edge goes to the front and a
      // later exit fills in its start.
      if (w.edges.empty()) {
        Segment<V> open;
        open.start = x - x;
        open.end = x;
        open.delta = x - x;
        w.edges.push_back(open);
        closingEdgeAtFront = true;
      } else {
        // The last edge is then the open edge from the previous exit; ending it here forms the
        // chord along the plane.
        Segment<V>& last = w.edges.back();
        last.end = x;
        last.delta = x - last.start;
      }
      w.edges.emplace_back(x, edge.end);
    } else {
      silentPrinter.newLine() << "not start && not end";
    }
  }
  // Drops zero-length edges, such as one whose crossing fell back on the edge's own inside end.
  std::vector<Segment<V>> kept;
  kept.reserve(w.edges.size());
  for (const Segment<V>& edge : w.edges)
    if (!sameCorner(edge.start, edge.end)) kept.push_back(edge);
  w.edges.swap(kept);
  // With fewer than three edges left, the normal stays zero.
  if (w.edges.size() >= 3)
    w.normal = conventionNormal(positionOf(w.edges[0].start), positionOf(w.edges[1].start),
                                positionOf(w.edges[2].start));
  out = std::move(w);
}

template <typename V>
bool clipToRegion(const Polygon<Vertex<3, float>>& region, const Polygon<V>& in, Polygon<V>& out) {
  Polygon<V> w = in;
  // A region with fewer than three edges returns false and leaves out untouched.
  if (region.edges.size() < 3) return false;
  // The mean of the corners lies inside a convex region and decides which way each edge plane
  // faces.
  Vertex<3, float> centroid = v3(0, 0, 0);
  for (const auto& edge : region.edges)
    for (int i = 0; i < 3; ++i) centroid[i] += edge.start[i];
  const float share = 1.0f / static_cast<float>(region.edges.size());
  for (int i = 0; i < 3; ++i) centroid[i] *= share;
  // A region without a facing has no edge planes; nothing can be inside it.
  if (dot3(region.normal, region.normal) == 0.0f) {
    out.edges.clear();
    return false;
  }
  for (const auto& edge : region.edges) {
    // The size is tested before each edge, so a polygon cut below three edges by the last plane
    // still returns true.
    if (w.edges.size() < 3) {
      out.edges.clear();
      return false;
    }
    Plane plane;
    // This vector lies in the region's plane and crosses the edge; its sign is settled against the
    // centroid below.
    plane.normal = normalise3(cross3(region.normal, sub3(edge.start, edge.end)));
    plane.point = edge.end;
    plane.d = -dot3(plane.normal, plane.point);
    // A zero-length region edge bounds nothing.
    if (!planeIsSound(plane)) continue;
    // Facing every plane toward the centroid keeps the interior, whatever the region's winding.
    if (distance(plane, centroid) < 0) {
      plane.normal = v3(-plane.normal[0], -plane.normal[1], -plane.normal[2]);
      plane.d = -dot3(plane.normal, plane.point);
    }
    clip(plane, w, w);
  }
  out = std::move(w);
  return true;
}

// Other files can link only against these instantiations, since the definitions live here.
template struct Polygon<Vertex<3, float>>;
template struct Polygon<ClipVertex>;
template void clip(const Plane&, const Polygon<Vertex<3, float>>&, Polygon<Vertex<3, float>>&,
                   std::vector<Vertex<3, float>>*);
template void clip(const Plane&, const Polygon<ClipVertex>&, Polygon<ClipVertex>&, std::vector<ClipVertex>*);
template bool clipToRegion(const Polygon<Vertex<3, float>>&, const Polygon<Vertex<3, float>>&,
                           Polygon<Vertex<3, float>>&);
template bool clipToRegion(const Polygon<Vertex<3, float>>&, const Polygon<ClipVertex>&,
                           Polygon<ClipVertex>&);
