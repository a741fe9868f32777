/*
 * Tests the step that turns parsed OBJ text into an indexed triangle mesh. Text goes through
 * ObjMtlParser::parseObj into an ObjModelSource, attributeFlagsFor chooses attributes from what
 * was read, and ObjMeshBuilder::build fans each face into triangles, shares vertices whose corner
 * triples match and fills the per-vertex arrays. normalise, which recentres and rescales a list of
 * positions in place, is covered at the end.
 */
#include <gtest/gtest.h>

#include "graphics/ObjMeshBuilder.h"

namespace {

// Parses OBJ text alone for the model "m". The file-lookup argument is nullptr, and none of these
// inputs refer to a material or texture file.
ObjModelSource parse(const std::string& obj) {
  ObjMtlParser p("m", nullptr);
  p.parseObj(obj);
  return p.source();
}

// Builds with the attribute flags taken from the same source, so each test sees the attributes its
// own statements call for.
ObjMesh build(const std::string& obj) {
  auto s = parse(obj);
  return ObjMeshBuilder::build(s, ObjMeshBuilder::attributeFlagsFor(s));
}

using V3 = std::array<float, 3>;

// Only vt and vn statements change the value. A positions-only source gives 1056, vt adds 1, vn
// adds 64, and both together add 65.
TEST(ObjMeshBuilder, AttributeFlagsFollowTheStatementsRead) {
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("v 0 0 0\n")), 1056);
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("vt 0 0\n")), 1057);
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("vn 0 0 1\n")), 1120);
  EXPECT_EQ(ObjMeshBuilder::attributeFlagsFor(parse("vt 0 0\nvn 0 0 1\n")), 1121);
}

TEST(ObjMeshBuilder, QuadBecomesTwoTriangles) {
  // The quad 1 2 3 4 becomes 0 1 2 and 2 3 0. The triangle 4 3 2 reuses vertices 3, 2 and 1
  // because its corners match earlier ones, so four vertices are enough.
  auto m = build("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nf 4 3 2\n");
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 3, 2, 1}));
  ASSERT_EQ(m.vertexCount(), 4u);
  EXPECT_EQ(m.positions[3], (V3{{0, 1, 0}}));
  // No vt or vn was read, so these arrays stay empty. Colours are still filled, opaque white.
  EXPECT_TRUE(m.normals.empty());
  EXPECT_TRUE(m.texCoords.empty());
  EXPECT_EQ(m.colors[2], (std::array<float, 4>{{1, 1, 1, 1}}));
}

// Each case's faces follow five positions whose x is their number (v 1 0 0 ... v 5 0 0), so a
// triangle list reads as the position numbers of its corners.
TEST(ObjMeshBuilder, FacesOfAnySizeSeparatorsAndRelativeIndices) {
  // Corners are floats because they are compared with the x coordinate of each vertex.
  struct Case {
    const char* name;
    const char* faces;
    std::vector<float> corners;  // position number of each index entry, three per triangle
    const char* error;           // part of the one message expected, or nullptr for none
  };
  // Fans keep the face's first corner: c0 c1 c2, then c(k+1) c(k+2) c0 for each further corner.
  // For example, five corners give 1 2 3, 3 4 1 and 4 5 1. A negative index counts back from the
  // last item read so far, and a refused face yields no triangles.
  const Case cases[] = {
      {"triangle", "f 1 2 3\n", {1, 2, 3}, nullptr},
      {"quad keeps its two triangles", "f 1 2 3 4\n", {1, 2, 3, 3, 4, 1}, nullptr},
      {"five corners", "f 1 2 3 4 5\n", {1, 2, 3, 3, 4, 1, 4, 5, 1}, nullptr},
      {"many corners",
       "f 5 4 3 2 1 2 3 4 5\n",
       {5, 4, 3, 3, 2, 5, 2, 1, 5, 1, 2, 5, 2, 3, 5, 3, 4, 5, 4, 5, 5},
       nullptr},
      {"run of blanks", "f 1  2   3\n", {1, 2, 3}, nullptr},
      {"tabs", "f\t1\t2 \t 3\t4\n", {1, 2, 3, 3, 4, 1}, nullptr},
      {"blank after the keyword", "f   1 2 3   \n", {1, 2, 3}, nullptr},
      {"carriage return", "f 1 2 3\r\nf 3 4 5 \r\n", {1, 2, 3, 3, 4, 5}, nullptr},
      {"aligned vertex", "v  6.0\t  0.0   0.0\r\nf 1 2 6\n", {1, 2, 6}, nullptr},
      {"last position", "f -1 -2 -3\n", {5, 4, 3}, nullptr},
      {"relative quad", "f -5 -4 -3 -2\n", {1, 2, 3, 3, 4, 1}, nullptr},
      {"relative counts what was read so far", "v 6 0 0\nf -1 1 -6\n", {6, 1, 1}, nullptr},
      {"relative and absolute texture and normal",
       "vt 0 0\nvt 1 1\nvn 0 0 1\nf 1/-1/-1 2/1/1 -1/-2/1\n",
       {1, 2, 5},
       nullptr},
      {"relative before the first position", "f -6 1 2\n", {}, "names position -6 but only 5"},
      {"relative texture coordinate outside",
       "vt 0 0\nf 1/-2 2 3\n",
       {},
       "names texture coordinate -2 but only 1"},
      {"relative normal without normals", "f 1//-1 2 3\n", {}, "names normal -1 but only 0"},
      {"index past the end", "f 1 2 6\n", {}, "names position 6 but only 5"},
      {"zero", "f 1 0 2\n", {}, "holds the index 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjMtlParser p("m", nullptr);
    // The usemtl before every face makes ranges.at(0) exist even when the face is refused. Its
    // count must then equal the triangles actually built.
    p.parseObj(std::string("v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\nusemtl m\n") + c.faces);
    const ObjModelSource& s = p.source();
    ObjMesh m = ObjMeshBuilder::build(s, ObjMeshBuilder::attributeFlagsFor(s));
    std::vector<float> corners;
    // Each index maps back to the x of its vertex, which is the position number, so shared
    // vertices still read correctly.
    for (uint32_t i : m.indices) corners.push_back(m.positions.at(i)[0]);
    EXPECT_EQ(corners, c.corners);
    // A refused face adds no triangles, so error cases expect a count of zero here and in the
    // range.
    EXPECT_EQ(s.triangleCount, c.corners.size() / 3);
    EXPECT_EQ(s.ranges.at(0).count, c.corners.size() / 3);
    std::string errors;
    // Only messages flagged as errors are gathered. Informational output, such as the usemtl
    // notice, is left out.
    for (const auto& message : p.messages())
      if (message.error) errors += message.text + "\n";
    if (c.error) {
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors, "");
    }
  }
}

TEST(ObjMeshBuilder, VerticesAreSharedByCornerTriple) {
  // The first two corners are the same triple: two vertices, not three.
  auto same = build("v 0 0 0\nv 1 0 0\nf 1 1 2\n");
  EXPECT_EQ(same.vertexCount(), 2u);
  EXPECT_EQ(same.indices, (std::vector<uint32_t>{0, 0, 1}));
  // Corners that differ only in their texture index are distinct vertices.
  auto split = build("v 0 0 0\nv 1 0 0\nvt 0 0\nvt 1 1\nf 1/1 1/2 2/1\n");
  // 1/1, 1/2 and 2/1 are three different triples, and the second vertex carries the second texture
  // coordinate.
  EXPECT_EQ(split.vertexCount(), 3u);
  EXPECT_EQ(split.texCoords[1], (std::array<float, 2>{{1, 1}}));
  // A corner without a texture index in a textured model gets (-1, -1).
  auto absent = build("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nf 1 2/1 3\n");
  EXPECT_EQ(absent.texCoords[0], (std::array<float, 2>{{-1, -1}}));
  EXPECT_EQ(absent.texCoords[1], (std::array<float, 2>{{0.5f, 0.5f}}));
}

// A corner without a normal starts at (0, 0, 1). Each triangle, in order, writes the mean of its
// vertices' current normals back to all three, without rescaling to unit length, so later
// triangles see earlier results.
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
  // Vertex 1 is used only by the first triangle, so it keeps the first mean.
  EXPECT_EQ(m.normals[1], (V3{{t, t, t}}));
}

// Positions alone make no mesh vertices; only face corners do.
TEST(ObjMeshBuilder, NoFacesGiveAnEmptyMesh) {
  auto m = build("v 0 0 0\nv 1 1 1\n");
  EXPECT_EQ(m.vertexCount(), 0u);
  EXPECT_TRUE(m.indices.empty());
}

// Points are centred on their mean and divided by the largest extent of their box with the origin
// included. Here the mean is (2,2,2), the box runs from 0 to 3, and ±1 / 3 gives ±1/3.
TEST(ObjMeshBuilder, NormaliseCentresOnTheMeanAndScalesByTheBoxAroundTheOrigin) {
  std::vector<V3> p{{{1, 1, 1}}, {{3, 3, 3}}};
  ObjMeshBuilder::normalise(p);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(p[0][k], -1.0f / 3);
    EXPECT_FLOAT_EQ(p[1][k], 1.0f / 3);
  }
  // The largest extent decides: z spans 4 here.
  std::vector<V3> q{{{0, 0, -2}}, {{1, 0, 2}}};
  // The mean is (0.5, 0, 0), and z spans -2 to 2, giving 4. So x becomes -0.5 / 4 = -0.125 and z
  // becomes ∓2 / 4 = ∓0.5.
  ObjMeshBuilder::normalise(q);
  EXPECT_FLOAT_EQ(q[0][0], -0.125f);
  EXPECT_FLOAT_EQ(q[0][2], -0.5f);
  EXPECT_FLOAT_EQ(q[1][2], 0.5f);
}

// An empty list stays empty. Points all at the origin have zero extent, yet they stay at zero
// instead of becoming non-finite.
TEST(ObjMeshBuilder, NormaliseLeavesDegenerateModelsFinite) {
  std::vector<V3> none;
  ObjMeshBuilder::normalise(none);
  EXPECT_TRUE(none.empty());
  std::vector<V3> origin{{{0, 0, 0}}, {{0, 0, 0}}};
  ObjMeshBuilder::normalise(origin);
  EXPECT_EQ(origin[1], (V3{{0, 0, 0}}));
}

}  // namespace
