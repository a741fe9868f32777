#include <gtest/gtest.h>

#include "graphics/ObjMeshBuilder.h"

namespace {

ObjModelSource parse(const std::string& obj) {
  ObjMtlParser p("m", nullptr);
  p.parseObj(obj);
  return p.source();
}

ObjMesh build(const std::string& obj) {
  auto s = parse(obj);
  return ObjMeshBuilder::build(s, ObjMeshBuilder::attributeFlagsFor(s));
}

using V3 = std::array<float, 3>;

TEST(ObjMeshBuilder, AttributeFlagsFollowTheStatementsRead) {
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("v 0 0 0\n")), 1056);
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("vt 0 0\n")), 1057);
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("vn 0 0 1\n")), 1120);
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("vt 0 0\nvn 0 0 1\n")), 1121);
}

TEST(ObjMeshBuilder, QuadBecomesTwoTriangles) {
  auto m = build("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nf 4 3 2\n");
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 3, 2, 1}));
  ASSERT_EQ(m.vertexCount(), 4u);
  EXPECT_EQ(m.positions[3], (V3{{0, 1, 0}}));
  EXPECT_TRUE(m.normals.empty());
  EXPECT_TRUE(m.texCoords.empty());
  EXPECT_EQ(m.colors[2], (std::array<float, 4>{{1, 1, 1, 1}}));
}

TEST(ObjMeshBuilder, VerticesAreSharedByCornerTriple) {
  // The first two corners are the same triple: two vertices, not three.
  auto same = build("v 0 0 0\nv 1 0 0\nf 1 1 2\n");
  EXPECT_EQ(same.vertexCount(), 2u);
  EXPECT_EQ(same.indices, (std::vector<uint32_t>{0, 0, 1}));
  // Corners that differ only in their texture index are distinct vertices.
  auto split = build("v 0 0 0\nv 1 0 0\nvt 0 0\nvt 1 1\nf 1/1 1/2 2/1\n");
  EXPECT_EQ(split.vertexCount(), 3u);
  EXPECT_EQ(split.texCoords[1], (std::array<float, 2>{{1, 1}}));
  // A corner without a texture index in a textured model gets (-1, -1).
  auto absent = build("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nf 1 2/1 3\n");
  EXPECT_EQ(absent.texCoords[0], (std::array<float, 2>{{-1, -1}}));
  EXPECT_EQ(absent.texCoords[1], (std::array<float, 2>{{0.5f, 0.5f}}));
}

TEST(ObjMeshBuilder, NormalsAreAveragedPerTriangleInOrder) {
  auto m = build(
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vn 1 0 0\nvn 0 1 0\n"
      "f 1//1 2//2 3\n"
      "f 3 4 1//1\n");
  ASSERT_EQ(m.vertexCount(), 4u);
  // First triangle: ((1,0,0) + (0,1,0) + (0,0,1)) / 3 written to its three vertices.
  float t = 0.33333334f;
  EXPECT_EQ(m.normals[1], (V3{{t, t, t}}));
  // Second triangle: vertex 2 (now t,t,t), vertex 3 (0,0,1), vertex 0 (t,t,t).
  V3 second{{2 * t * t, 2 * t * t, (2 * t + 1) * t}};
  for (int v : {0, 2, 3})
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m.normals[v][k], second[k]) << v;
  EXPECT_EQ(m.normals[1], (V3{{t, t, t}}));
}

TEST(ObjMeshBuilder, NoFacesGiveAnEmptyMesh) {
  auto m = build("v 0 0 0\nv 1 1 1\n");
  EXPECT_EQ(m.vertexCount(), 0u);
  EXPECT_TRUE(m.indices.empty());
}

TEST(ObjMeshBuilder, NormaliseCentresOnTheMeanAndScalesByTheBoxAroundTheOrigin) {
  std::vector<V3> p{{{1, 1, 1}}, {{3, 3, 3}}};
  ObjMeshBuilder::normalise(p);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(p[0][k], -1.0f / 3);
    EXPECT_FLOAT_EQ(p[1][k], 1.0f / 3);
  }
  // The largest extent decides: z spans 4 here.
  std::vector<V3> q{{{0, 0, -2}}, {{1, 0, 2}}};
  ObjMeshBuilder::normalise(q);
  EXPECT_FLOAT_EQ(q[0][0], -0.125f);
  EXPECT_FLOAT_EQ(q[0][2], -0.5f);
  EXPECT_FLOAT_EQ(q[1][2], 0.5f);
}

TEST(ObjMeshBuilder, NormaliseLeavesDegenerateModelsFinite) {
  std::vector<V3> none;
  ObjMeshBuilder::normalise(none);
  EXPECT_TRUE(none.empty());
  std::vector<V3> origin{{{0, 0, 0}}, {{0, 0, 0}}};
  ObjMeshBuilder::normalise(origin);
  EXPECT_EQ(origin[1], (V3{{0, 0, 0}}));
}

}  // namespace
