/*
 * Tests the box mesh builders, which write corner positions, texture coordinates, colours and
 * indices into an LLVertexArray, and the conversions between Vertex and Bullet vectors. The
 * helpers read a vertex's position through accV, its texture coordinate from the first two values
 * at accN, and indices through accI. The cases cover boxes with eight shared corners or with
 * repeated corners, rotated and posed boxes, one face or a part of it, all six faces, decals on
 * chosen faces, and one texture rectangle per face. Sizes are full extents, so each corner lies
 * half the size from the centre.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/BoxMeshBuilders.h"
#include "geometry/BulletConversions.h"

namespace {

typedef Vertex<3, float> V3;
typedef Vertex<2, float> V2;

const Vertex<4, float> kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// The expected coordinates below show corner 0 at the rectangle's origin (0.5, 0.25) and corner 7
// at origin plus extent (0.625, 0.3125).
const TextureRect kRect(0.5f, 0.25f, 0.125f, 0.0625f);

V3 positionOf(LLVertexArray& a, int x) { return V3(a.accV(x)[0], a.accV(x)[1], a.accV(x)[2]); }
V2 texCoordOf(LLVertexArray& a, int x) { return V2(a.accN(x)[0], a.accN(x)[1]); }

void expectNear(const V3& actual, const V3& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << actual << " vs " << expected;
}

std::vector<uint32_t> indicesOf(LLVertexArray& a, int start, int count) {
  std::vector<uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(*a.accI(start + i));
  return out;
}

btTransform translated(float x, float y, float z) {
  btTransform t = btTransform::getIdentity();
  t.setOrigin(btVector3(x, y, z));
  return t;
}

// The fourth component of the Bullet vector is 0, and toVertex returns the vertex it filled.
TEST(BulletConversionsTest, RoundTripAndZeroFourthComponent) {
  const btVector3 b = toBtVector3(V3(1.5f, -2, 3));
  EXPECT_EQ(b.x(), 1.5f);
  EXPECT_EQ(b.y(), -2);
  EXPECT_EQ(b.z(), 3);
  EXPECT_EQ(b.w(), 0);
  V3 out;
  EXPECT_EQ(&toVertex(btVector3(4, 5, 6), out), &out);
  EXPECT_EQ(out, V3(4, 5, 6));
}

// Half of (2, 4, 6) is (1, 2, 3), so around (10, 20, 30) corner 0 is (9, 18, 27) and corner 7 is
// (9, 22, 33). The colour goes into every vertex, and with shared corners 8 vertices carry 24
// indices as six quads.
TEST(BoxMeshBuildersTest, SharedCornerBoxPositionsTexturesAndIndices) {
  LLVertexArray array(0x460, 8, 24);
  array.accN(0)[2] = 0.75f;
  fillBox(array, 0, 0, translated(10, 20, 30), V3(2, 4, 6), Vertex<4, float>(0.1f, 0.2f, 0.3f, 0.4f), kRect,
          true);
  EXPECT_EQ(positionOf(array, 0), V3(9, 18, 27));
  EXPECT_EQ(texCoordOf(array, 0), V2(0.5f, 0.25f));
  EXPECT_EQ(positionOf(array, 7), V3(9, 22, 33));
  EXPECT_EQ(texCoordOf(array, 7), V2(0.625f, 0.3125f));
  EXPECT_EQ(array.accN(0)[2], 0.75f) << "the third normal component is left alone";
  EXPECT_EQ(array.accC(5)[2], 0.3f);
  EXPECT_EQ(indicesOf(array, 0, 24),
            (std::vector<uint32_t>{3, 2, 1, 0, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7}));
}

// The one vertex already present makes the box start at 1. The second eight vertices repeat the
// corner positions with their own texture coordinates. The indices point at that second set: the
// first quad's 3, 2, 1, 0 become 1 + 8 + k, that is 12, 11, 10, 9.
TEST(BoxMeshBuildersTest, SeparateCornerBoxRepeatsPositionsWithOwnTextures) {
  LLVertexArray array(0x460, 1, 0);
  const MeshRange range = addBox(array, translated(10, 20, 30), V3(2, 4, 6), kWhite, kRect, false);
  EXPECT_EQ(range.vertexStart, 1);
  EXPECT_EQ(range.vertexCount, 16);
  EXPECT_EQ(range.indexStart, 0);
  EXPECT_EQ(range.indexCount, 24);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(positionOf(array, 1 + 8 + k), positionOf(array, 1 + k));
  EXPECT_EQ(texCoordOf(array, 1 + 10), V2(0.625f, 0.3125f));
  EXPECT_EQ(indicesOf(array, 0, 8), (std::vector<uint32_t>{12, 11, 10, 9, 13, 14, 15, 16}));
}

TEST(BoxMeshBuildersTest, RotatedTransformTurnsTheCorners) {
  LLVertexArray array(0x460, 8, 24);
  btTransform t = translated(1, 0, 0);
  t.setRotation(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI));
  fillBox(array, 0, 0, t, V3(2, 2, 2), kWhite, kRect, true);
  expectNear(positionOf(array, 1), V3(2, 1, -1));  // corner (1, -1, -1) turned a quarter about z
}

// The range starts after the vertex already present, so vertex 2 holds corner 1.
TEST(BoxMeshBuildersTest, PosedBoxFacesApplyScaleRotationAndPosition) {
  LLVertexArray array(0x460, 1, 0);
  const MeshRange range = addBoxFaces(array, V3(5, 0, 0), V2(0, 90), V3(2, 4, 6), kWhite, kRect, true);
  EXPECT_EQ(range.vertexCount, 8);
  EXPECT_EQ(range.indexCount, 24);
  // Corner 1 (0.5, -0.5, -0.5) scaled to (1, -2, -3), turned 90 degrees about z to (2, 1, -3).
  expectNear(positionOf(array, 2), V3(7, 1, -3), 1e-4f);

  // The overload without a rotation uses separate corners (16 vertices); start + 6 is corner 6,
  // the (+, +, +) corner of a box of size 2.
  const MeshRange unturned = addBoxFaces(array, V3(0, 0, 0), V3(2, 2, 2), kWhite, kRect, false);
  EXPECT_EQ(unturned.vertexCount, 16);
  expectNear(positionOf(array, static_cast<int>(unturned.vertexStart) + 6), V3(1, 1, 1));
}

// The last argument 0 picks face x-. Part size (1, 1) with offset (0, 0) covers the whole face,
// and its quad is indexed 0 to 3.
TEST(BoxMeshBuildersTest, SingleFaceCoversTheChosenPart) {
  LLVertexArray array(0x460, 4, 4);
  fillBoxFace(array, 0, 0, V3(0, 0, 0), V2(0, 0), V3(2, 2, 2), kWhite, kRect, V2(1, 1), V2(0, 0), 0);
  const std::vector<V3> whole = {V3(-1, 1, -1), V3(-1, -1, -1), V3(-1, -1, 1), V3(-1, 1, 1)};
  for (int j = 0; j < 4; ++j) expectNear(positionOf(array, j), whole[j]);
  EXPECT_EQ(texCoordOf(array, 2), V2(0.625f, 0.3125f));
  EXPECT_EQ(indicesOf(array, 0, 4), (std::vector<uint32_t>{0, 1, 2, 3}));

  // Part size (2, 3) stretches the face: y now spans 0.8 - (-3.2) = 4 and z spans 5.4 - (-0.6) =
  // 6, twice and three times the face's extent of 2.
  fillBoxFace(array, 0, 0, V3(0, 0, 0), V2(0, 0), V3(2, 2, 2), kWhite, kRect, V2(2, 3), V2(0.1f, 0.2f), 0);
  const std::vector<V3> part = {V3(-1, 0.8f, -0.6f), V3(-1, -3.2f, -0.6f), V3(-1, -3.2f, 5.4f),
                                V3(-1, 0.8f, 5.4f)};
  for (int j = 0; j < 4; ++j) expectNear(positionOf(array, j), part[j], 1e-4f);
}

TEST(BoxMeshBuildersTest, AllSixFacesFormTheCubeOutwards) {
  LLVertexArray array(0x460, 30, 30);
  // Face -1 writes all six faces from vertex 3, with indices stored from slot 5, giving the
  // sequential indices 3 to 26.
  fillBoxFace(array, 3, 5, V3(0, 0, 0), V2(0, 0), V3(2, 2, 2), kWhite, kRect, V2(1, 1), V2(0, 0), -1);
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 24; ++i) expected.push_back(3 + i);
  EXPECT_EQ(indicesOf(array, 5, 24), expected);
  // Face order x-, y-, x+, y+, z-, z+: every corner of face k lies on its plane, and the quad
  // turns counter-clockwise seen from outside (its right-hand normal points outwards).
  const std::vector<V3> outward = {V3(-1, 0, 0), V3(0, -1, 0), V3(1, 0, 0),
                                   V3(0, 1, 0),  V3(0, 0, -1), V3(0, 0, 1)};
  for (int k = 0; k < 6; ++k) {
    const V3 a = positionOf(array, 3 + 4 * k), b = positionOf(array, 4 + 4 * k),
             c = positionOf(array, 5 + 4 * k);
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(positionOf(array, 3 + 4 * k + j).dot(outward[k]), 1.0f, 1e-4f) << k;
    EXPECT_GT((b - a).cross(c - b).dot(outward[k]), 0) << "face " << k;
  }
}

// With all six face bits set, 1 × 1 decals add 6 × 4 = 24 vertices to the box's 8, giving 32, and
// 6 × 4 = 24 indices to its 24, giving 48. The first decal lies centred on face x-, and the sixth
// (index 5) on z+.
TEST(BoxMeshBuildersTest, ShapeMeshAddsADecalPerSelectedFace) {
  LLVertexArray array(0x460, 1, 0);
  BoxShape shape;
  shape.size = V3(2, 2, 2);
  shape.shareCorners = true;
  shape.decalWidth = 1;
  shape.decalHeight = 1;
  shape.decalFaces = 0x3f;
  shape.decalTextureRect = TextureRect(0, 0, 1, 1);
  const MeshRange range = addShapeMesh(array, shape);
  EXPECT_EQ(range.vertexCount, 32);
  EXPECT_EQ(range.indexCount, 48);
  const int decal0 = static_cast<int>(range.vertexStart) + 8;
  const std::vector<V3> expected = {V3(-1, 0.5f, -0.5f), V3(-1, -0.5f, -0.5f), V3(-1, -0.5f, 0.5f),
                                    V3(-1, 0.5f, 0.5f)};
  for (int j = 0; j < 4; ++j) expectNear(positionOf(array, decal0 + j), expected[j]);
  EXPECT_EQ(texCoordOf(array, decal0 + 2), V2(1, 1));
  EXPECT_EQ(array.accC(decal0)[0], 1.0f);
  EXPECT_EQ(array.accC(decal0)[1], 0.0f);
  expectNear(positionOf(array, decal0 + 4 * 5), V3(-0.5f, -0.5f, 1));  // the top decal
  // The decal indices follow directly after the box's 24.
  EXPECT_EQ(*array.accI(static_cast<int>(range.indexStart) + 24), static_cast<uint32_t>(decal0));

  shape.decalHeight = 0;
  // A decal of height 0 leaves only the 8 box corners.
  EXPECT_EQ(addShapeMesh(array, shape).vertexCount, 8) << "a flat decal adds nothing";
  shape.decalHeight = 1;
  // 0x5 selects faces 0 and 2: separate corners give 16 + 2 × 4 = 24 vertices and 24 + 8 = 32
  // indices.
  shape.decalFaces = 0x5;
  shape.shareCorners = false;
  const MeshRange two = addShapeMesh(array, shape);
  EXPECT_EQ(two.vertexCount, 24);
  EXPECT_EQ(two.indexCount, 32);
}

// Per the expected values, face 0 takes the second rectangle (u from 0.5), face 1 the third (v
// from 0.5) and the rest the first. Each face gets its own 4 vertices, indexed in order.
TEST(BoxMeshBuildersTest, PerFaceRectanglesGiveEachFaceItsTexture) {
  LLVertexArray array(0x460, 24, 24);
  const TextureRect rects[3] = {TextureRect(0, 0, 0.25f, 0.25f), TextureRect(0.5f, 0, 0.25f, 0.25f),
                                TextureRect(0, 0.5f, 0.25f, 0.25f)};
  fillBox(array, 0, 0, translated(0, 0, 0), V3(1, 1, 1), kWhite, rects, false);
  for (int q = 0; q < 6; ++q) {
    const float expectedU = q == 0 ? 0.5f : 0.0f, expectedV = q == 1 ? 0.5f : 0.0f;
    EXPECT_EQ(texCoordOf(array, 4 * q), V2(expectedU, expectedV)) << q;
    EXPECT_EQ(texCoordOf(array, 4 * q + 2), V2(expectedU + 0.25f, expectedV + 0.25f)) << q;
  }
  expectNear(positionOf(array, 0), V3(-0.5f, 0.5f, -0.5f));  // bottom quad starts at corner 3
  std::vector<uint32_t> sequential;
  for (uint32_t i = 0; i < 24; ++i) sequential.push_back(i);
  EXPECT_EQ(indicesOf(array, 0, 24), sequential);
}

}  // namespace
