/*
 * Checks the geometry helpers: Plane construction and signed distance, clipping a Polygon against
 * one plane, and clipping against every edge of a region polygon. It also checks the polygon's
 * containment and segment-intersection queries. Polygons are built with fromCorners into closed
 * edge lists whose delta must equal end - start. clip writes to an output polygon that may be the
 * input itself, recomputes its normal and can also report the crossing points. Results are
 * compared edge by edge, so the tests also fix where the output edge list begins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/OrvelGeometry.h"

namespace {

typedef Vertex<3, float> V3;
typedef Polygon<V3> Poly;

// Its normal comes out as (0,0,-1), which several expectations below rely on.
Poly unitSquare() { return Poly::fromCorners({V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)}); }

// Corners of a polygon as start-end pairs, for compact comparison.
std::vector<std::pair<V3, V3>> edgesOf(const Poly& p) {
  std::vector<std::pair<V3, V3>> out;
  for (const auto& e : p.edges) {
    out.emplace_back(e.start, e.end);
    EXPECT_EQ(e.delta, e.end - e.start) << "delta must track end - start";
  }
  return out;
}

TEST(PlaneTest, ThreePointConstructionFollowsTheConvention) {
  // The three-point form keeps the middle point and gives normal (0,0,-1) for these points; the
  // two-point form takes a point, then a normal.
  const Plane p(V3(0, 1, 0), V3(0, 0, 0), V3(1, 0, 0));
  EXPECT_EQ(p.normal, V3(0, 0, -1));
  EXPECT_EQ(p.point, V3(0, 0, 0));
  EXPECT_EQ(p.d, 0);
  const Plane q(V3(2, 0, 0), V3(1, 0, 0));
  // d is minus the normal dot the point: -(1 × 2) = -2. The distance to (5,7,9) is then 5 - 2 = 3.
  EXPECT_EQ(q.d, -2);
  EXPECT_FLOAT_EQ(distance(q, V3(5, 7, 9)), 3);
}

TEST(PlaneTest, DistanceRefusesABrokenPlane) {
  Plane zero;
  zero.normal = V3(0, 0, 0);
  zero.d = 0;
  // distance asserts that the normal has unit length.
  EXPECT_DEATH(
      distance(zero, V3(1, 1, 1)),
      "fabsf\\(plane.normal.magnitude\\(\\) - 1.0f\\) < 0.0001f.*function distance.*OrvelGUI/OrvelGeometry");
  // It also asserts that d still agrees with the point, and changing d alone breaks that.
  Plane stale(V3(0, 0, 1), V3(0, 0, 1));
  stale.d = 5;
  EXPECT_DEATH(distance(stale, V3(1, 1, 1)), "plane.point.toV3F\\(\\)\\) - plane.d");
}

TEST(ClipTest, SquareCutDownTheMiddleKeepsTheNormalSide) {
  std::vector<V3> crossings;
  Poly out;
  // Keeps the side the normal points to, x ≥ 0.5. The output begins with the new edge across the
  // cut, and crossings lists the bottom crossing before the top one.
  clip(Plane(V3(0.5f, 0, 0), V3(1, 0, 0)), unitSquare(), out, &crossings);
  const std::vector<std::pair<V3, V3>> expected = {{V3(0.5f, 1, 0), V3(0.5f, 0, 0)},
                                                   {V3(0.5f, 0, 0), V3(1, 0, 0)},
                                                   {V3(1, 0, 0), V3(1, 1, 0)},
                                                   {V3(1, 1, 0), V3(0.5f, 1, 0)}};
  EXPECT_EQ(edgesOf(out), expected);
  EXPECT_EQ(crossings, (std::vector<V3>{V3(0.5f, 0, 0), V3(0.5f, 1, 0)}));
  EXPECT_EQ(out.normal, V3(0, 0, -1));

  Poly other;
  // Reversing the normal keeps x ≤ 0.5, and that output starts at corner (0,0).
  clip(Plane(V3(0.5f, 0, 0), V3(-1, 0, 0)), unitSquare(), other);
  const std::vector<std::pair<V3, V3>> left = {{V3(0, 0, 0), V3(0.5f, 0, 0)},
                                               {V3(0.5f, 0, 0), V3(0.5f, 1, 0)},
                                               {V3(0.5f, 1, 0), V3(0, 1, 0)},
                                               {V3(0, 1, 0), V3(0, 0, 0)}};
  EXPECT_EQ(edgesOf(other), left);
}

TEST(ClipTest, WholeAndEmptyResults) {
  Poly empty, out;
  // An empty input gives empty edges and a zero normal.
  clip(Plane(V3(0, 0, 0), V3(1, 0, 0)), empty, out);
  EXPECT_TRUE(out.edges.empty());
  EXPECT_EQ(out.normal, V3(0, 0, 0));

  clip(Plane(V3(5, 0, 0), V3(1, 0, 0)), unitSquare(), out);
  EXPECT_TRUE(out.edges.empty()) << "every corner behind the plane";
  EXPECT_EQ(out.normal, V3(0, 0, 0));

  Poly square = unitSquare();
  square.normal = V3(0, 0, 0);
  // Here out is the input itself. The plane at x = -5 cuts nothing, the edges match, and the
  // zeroed normal is rebuilt.
  clip(Plane(V3(-5, 0, 0), V3(1, 0, 0)), square, square);
  EXPECT_EQ(edgesOf(square), edgesOf(unitSquare())) << "clipping in place, nothing cut";
  EXPECT_EQ(square.normal, V3(0, 0, -1)) << "the normal is recomputed";
}

TEST(ClipTest, PlaneThroughAnEdgeLeavesADegenerateSliver) {
  Poly out;
  // Corners on the plane count as inside, so only the right edge survives, as two opposite edges
  // that enclose no area; the normal is therefore zero.
  clip(Plane(V3(1, 0, 0), V3(1, 0, 0)), unitSquare(), out);
  const std::vector<std::pair<V3, V3>> expected = {{V3(1, 1, 0), V3(1, 0, 0)}, {V3(1, 0, 0), V3(1, 1, 0)}};
  EXPECT_EQ(edgesOf(out), expected);
  EXPECT_EQ(out.normal, V3(0, 0, 0));
}

TEST(ClipTest, CornerJustBehindThePlaneCountsAsInside) {
  Poly out;
  // The corners at x = 0 lie 0.00005 behind the plane yet are kept, so nothing is cut.
  clip(Plane(V3(0.00005f, 0, 0), V3(1, 0, 0)), unitSquare(), out);
  EXPECT_EQ(edgesOf(out), edgesOf(unitSquare()));
}

TEST(ClipTest, ClipVerticesInterpolateEveryAttribute) {
  auto cv = [](float x, float y, float u, float v, V3 rgb) {
    ClipVertex c;
    c.position = V3(x, y, 0);
    c.texCoord = Vertex<2, float>(u, v);
    c.colour = Vertex<4, float>(rgb[0], rgb[1], rgb[2], 1);
    return c;
  };
  const Polygon<ClipVertex> square =
      Polygon<ClipVertex>::fromCorners({cv(0, 0, 0, 0, V3(1, 0, 0)), cv(1, 0, 1, 0, V3(0, 1, 0)),
                                        cv(1, 1, 1, 1, V3(0, 0, 1)), cv(0, 1, 0, 1, V3(1, 1, 1))});
  std::vector<ClipVertex> crossings;
  Polygon<ClipVertex> out;
  // The bottom crossing lies halfway from corner 0 to corner 1, so texture and colour are averaged
  // too. Texture (0,0) and (1,0) give (0.5,0), and red and green give (0.5,0.5,0,1).
  clip(Plane(V3(0.5f, 0, 0), V3(1, 0, 0)), square, out, &crossings);
  ASSERT_EQ(crossings.size(), 2u);
  EXPECT_EQ(crossings[0].position, V3(0.5f, 0, 0));
  EXPECT_EQ(crossings[0].texCoord, (Vertex<2, float>(0.5f, 0)));
  EXPECT_EQ(crossings[0].colour, (Vertex<4, float>(0.5f, 0.5f, 0, 1)));
  EXPECT_EQ(out.edges.size(), 4u);
}

TEST(ClipToRegionTest, CutsToTheRegionWhicheverWayItFaces) {
  const Poly region = Poly::fromCorners({V3(0.25f, 0.25f, 0), V3(2, 0.25f, 0), V3(2, 2, 0), V3(0.25f, 2, 0)});
  Poly out;
  // Only the part of the unit square from 0.25 to 1 on both axes survives.
  ASSERT_TRUE(clipToRegion(region, unitSquare(), out));
  for (const auto& e : out.edges)
    for (int i = 0; i < 2; ++i) EXPECT_GE(e.start[i], 0.25f);
  EXPECT_EQ(out.edges.size(), 4u);

  Poly flipped = region;
  // The same edges come back with the normal reversed, so the side kept does not depend on the
  // sign of the region's normal.
  flipped.normal = -region.normal;
  Poly outFlipped;
  ASSERT_TRUE(clipToRegion(flipped, unitSquare(), outFlipped));
  EXPECT_EQ(edgesOf(outFlipped), edgesOf(out));
}

TEST(ClipToRegionTest, FailuresAndTheLastEdgeExemption) {
  Poly out = unitSquare();
  const Poly twoEdges = Poly::fromCorners({V3(0, 0, 0), V3(1, 0, 0)});
  // A region with fewer than three edges returns false and leaves out as it was.
  EXPECT_FALSE(clipToRegion(twoEdges, unitSquare(), out));
  EXPECT_EQ(out, unitSquare()) << "a region of two edges leaves out untouched";

  // Region edges in order: bottom, right, top, left. Outside the bottom edge: cut away early.
  const Poly region = Poly::fromCorners({V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)});
  const Poly below = Poly::fromCorners({V3(0.2f, -3, 0), V3(0.8f, -3, 0), V3(0.8f, -2, 0), V3(0.2f, -2, 0)});
  EXPECT_FALSE(clipToRegion(region, below, out));
  EXPECT_TRUE(out.edges.empty());

  // Outside only the last (left) edge: the emptiness is found after the loop ends.
  const Poly leftOnly =
      Poly::fromCorners({V3(-3, 0.2f, 0), V3(-2, 0.2f, 0), V3(-2, 0.8f, 0), V3(-3, 0.8f, 0)});
  // Returning true does not promise a non-empty result, so callers have to check the edges as
  // well.
  EXPECT_TRUE(clipToRegion(region, leftOnly, out));
  EXPECT_TRUE(out.edges.empty());
  EXPECT_EQ(out.normal, V3(0, 0, 0));
}

TEST(ClipToRegionTest, DegenerateRegionsDoNotTripThePlaneChecks) {
  Poly zeroNormal = Poly::fromCorners({V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)});
  zeroNormal.normal = V3(0, 0, 0);
  Poly out;
  // A zero normal gives false and an empty out rather than tripping a plane assertion.
  EXPECT_FALSE(clipToRegion(zeroNormal, unitSquare(), out));
  EXPECT_TRUE(out.edges.empty());

  const Poly repeatedCorner =
      Poly::fromCorners({V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(1, 1, 0), V3(0, 1, 0)});
  EXPECT_TRUE(clipToRegion(repeatedCorner, unitSquare(), out));
  EXPECT_EQ(out.edges.size(), 4u);
}

TEST(PolygonTest, ContainsTestsThePrismWithAnEdgeTolerance) {
  const Poly square = unitSquare();
  struct Case {
    V3 p;
    bool inside;
  };
  // Containment is tested against the prism over the square, so z = 3 still counts as inside.
  // Points on an edge are inside, and a point 0.0002 beyond an edge is not.
  for (const Case& c : std::vector<Case>{{V3(0.5f, 0.5f, 0), true},
                                         {V3(1.5f, 0.5f, 0), false},
                                         {V3(0.5f, 0, 0), true},
                                         {V3(1, 0.5f, 0), true},
                                         {V3(0.5f, 0.5f, 3), true},
                                         {V3(0.5f, -0.0002f, 0), false}})
    EXPECT_EQ(square.contains(c.p), c.inside) << c.p;
}

TEST(PolygonTest, IntersectSegment) {
  const Poly square = unitSquare();
  struct Case {
    V3 from, to;
    int result;
    float t;
  };
  // Result 1 is a hit, with t the fraction along the segment: z going from 1 to -1 crosses 0 at
  // 0.5. Result 0 is a miss, including a segment that stops short of the plane or crosses outside
  // the square. Result -1 is a segment lying in the plane.
  for (const Case& c : std::vector<Case>{{V3(0.5f, 0.5f, 1), V3(0.5f, 0.5f, -1), 1, 0.5f},
                                         {V3(0.5f, 0.5f, 1), V3(0.5f, 0.5f, 0.5f), 0, -7},
                                         {V3(1.5f, 0.5f, 1), V3(1.5f, 0.5f, -1), 0, -7},
                                         {V3(0.2f, 0.2f, 0), V3(0.8f, 0.9f, 0), -1, -7},
                                         {V3(0.2f, 0.2f, 1), V3(0.8f, 0.9f, 1), 0, -7}}) {
    float t = -7;
    EXPECT_EQ(square.intersectSegment(Segment<V3>(c.from, c.to), t), c.result) << c.from << c.to;
    EXPECT_FLOAT_EQ(t, c.t) << "t is written only on a hit";
  }
  float t = -7;
  // An empty polygon never reports a hit.
  EXPECT_EQ(Poly().intersectSegment(Segment<V3>(V3(0, 0, 1), V3(0, 0, -1)), t), 0);
}

}  // namespace
