/*
 * Checks OrvelTransformation and the free matrix helpers it uses. A transformation holds a
 * row-major 4x4 matrix, with translation in elements 3, 7 and 11, together with its inverse. Each
 * translate, rotate, multiply and multiplyInverse call updates both, and its boolean argument
 * picks pre- or post-multiplication. The identity and translationOnly flags record what the matrix
 * can still be, and the tests fix when each one is cleared. Composed results are checked by
 * multiplying the matrix by its inverse and by round-tripping points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/OrvelTransformation.h"

namespace {

typedef Vertex<3, float> V3;

void expectNear(const V3& actual, const V3& expected, float tolerance) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// matrix × inverse should be the identity within 2e-5, which shows the two stayed in step.
void expectIdentityProduct(const OrvelTransformation& t) {
  float product[16];
  multiplyMatrices(product, t.matrix, t.inverse);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product[4 * r + c], r == c ? 1.0f : 0.0f, 2e-5f) << r << "," << c;
}

TEST(OrvelTransformationTest, NewTransformationIsIdentityBothWays) {
  OrvelTransformation t;
  EXPECT_TRUE(t.identity);
  EXPECT_TRUE(t.translationOnly);
  EXPECT_EQ(t.transformPoint(V3(1, 2, 3)), V3(1, 2, 3));
  EXPECT_EQ(t.inverseTransformPoint(V3(1, 2, 3)), V3(1, 2, 3));
}

TEST(OrvelTransformationTest, TranslateFromIdentityFillsBothMatrices) {
  OrvelTransformation t;
  // Starting from identity, the inverse holds the negated translation.
  t.translate(false, 1, 2, 3);
  EXPECT_FALSE(t.identity);
  EXPECT_TRUE(t.translationOnly);
  EXPECT_EQ(t.matrix[3], 1);
  EXPECT_EQ(t.matrix[7], 2);
  EXPECT_EQ(t.matrix[11], 3);
  EXPECT_EQ(t.inverse[3], -1);
  EXPECT_EQ(t.inverse[7], -2);
  EXPECT_EQ(t.inverse[11], -3);
  EXPECT_EQ(t.transformPoint(V3(0, 0, 0)), V3(1, 2, 3));
  EXPECT_EQ(t.inverseTransformPoint(V3(1, 2, 3)), V3(0, 0, 0));

  OrvelTransformation zero;
  zero.translate(false, 0, 0, 0);
  EXPECT_FALSE(zero.identity) << "a zero translation still leaves the identity state";
  EXPECT_TRUE(zero.translationOnly);
}

TEST(OrvelTransformationTest, RotationThresholdDecidesTranslationOnly) {
  struct Case {
    float degrees;
    bool translationOnly;
  };
  for (const Case& c :
       std::vector<Case>{{90, false}, {0.00005f, true}, {0.0002f, false}, {-0.0002f, false}}) {
    OrvelTransformation t;
    t.rotate(false, c.degrees, 0, 0, 1);
    EXPECT_EQ(t.translationOnly, c.translationOnly) << c.degrees;
    EXPECT_FALSE(t.identity);
  }
  OrvelTransformation t;
  t.rotate(false, 90, 0, 0, 1);
  expectNear(t.transformPoint(V3(1, 0, 0)), V3(0, 1, 0), 1e-7f);
}

TEST(OrvelTransformationTest, PreMultiplyChoosesTheFrame) {
  OrvelTransformation local;
  local.translate(false, 1, 0, 0);
  // Post-multiplying rotates the point before translating it: (1,0,0) turns to (0,1,0), then moves
  // to (1,1,0).
  local.rotate(false, 90, 0, 0, 1);
  expectNear(local.transformPoint(V3(1, 0, 0)), V3(1, 1, 0), 1e-7f);

  OrvelTransformation outer;
  outer.translate(false, 1, 0, 0);
  // Pre-multiplying applies the rotation after the translation: (1,0,0) moves to (2,0,0), then
  // turns to (0,2,0).
  outer.rotate(true, 90, 0, 0, 1);
  expectNear(outer.transformPoint(V3(1, 0, 0)), V3(0, 2, 0), 1e-7f);
}

TEST(OrvelTransformationTest, InverseStaysInStepThroughMixedComposition) {
  OrvelTransformation other;
  other.translate(false, -2, 5, 1);
  other.rotate(true, 33, 0, 1, 0);

  OrvelTransformation t;
  t.translate(false, 3, -1, 2);
  t.rotate(false, 47, 1, 0, 0);
  t.multiply(other, false);
  t.translate(true, 0.5f, 0.25f, -4);
  t.rotate(true, -120, 0, 0, 1);
  // multiplyInverse draws on other's stored inverse, and the mix of pre and post calls must still
  // leave matrix and inverse consistent.
  t.multiplyInverse(other, true);
  t.rotate(false, 10, 0.6f, 0.8f, 0);
  expectIdentityProduct(t);
  for (const V3& p : {V3(0, 0, 0), V3(1, 2, 3), V3(-7, 0.5f, 100)})
    expectNear(t.inverseTransformPoint(t.transformPoint(p)), p, 1e-3f);
}

TEST(OrvelTransformationTest, MultiplyInverseUndoesMultiply) {
  OrvelTransformation x;
  x.translate(false, 1, 2, 3);
  x.rotate(false, 30, 0, 0, 1);

  OrvelTransformation t;
  t.translate(false, -4, 0, 1);
  t.rotate(false, 60, 1, 0, 0);
  const OrvelTransformation before = t;
  t.multiply(x, false);
  // Multiplying by x and then by its inverse restores t within 1e-5.
  t.multiplyInverse(x, false);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(t.matrix[i], before.matrix[i], 1e-5f) << i;
    EXPECT_NEAR(t.inverse[i], before.inverse[i], 1e-5f) << i;
  }

  OrvelTransformation fresh;
  // From the identity, multiplyInverse gives exactly x's inverse and x's matrix in swapped roles.
  // It clears translationOnly because x rotates.
  fresh.multiplyInverse(x, false);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(fresh.matrix[i], x.inverse[i]);
    EXPECT_EQ(fresh.inverse[i], x.matrix[i]);
  }
  EXPECT_FALSE(fresh.translationOnly);
}

TEST(OrvelTransformationTest, TranslationsComposeByAddition) {
  OrvelTransformation a, b;
  a.translate(false, 1, 2, 3);
  b.translate(false, 10, 20, 30);
  // Two translations add, so translationOnly survives; the rotation below clears it.
  a.multiply(b, false);
  EXPECT_TRUE(a.translationOnly);
  EXPECT_EQ(a.transformPoint(V3(0, 0, 0)), V3(11, 22, 33));
  EXPECT_EQ(a.inverseTransformPoint(V3(11, 22, 33)), V3(0, 0, 0));

  OrvelTransformation general;
  general.rotate(false, 45, 0, 0, 1);
  a.multiply(general, false);
  EXPECT_FALSE(a.translationOnly);

  OrvelTransformation fromIdentity;
  // Unlike translate(false, 0, 0, 0), multiplying by an identity keeps the identity flag set.
  fromIdentity.multiply(OrvelTransformation(), false);
  EXPECT_TRUE(fromIdentity.identity) << "the identity times the identity stays the identity";
}

TEST(OrvelTransformationTest, AxisRotationsUseFiveDecimalPi) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The degrees-to-radians step uses a five-decimal pi: 90 × 3.14159 / 180 = 1.570795, about
  // 1.27e-6 short of a right angle. The diagonal therefore holds 1.2676e-6, while rotateMatrix
  // below gives -4.371e-8, so the two helpers differ in the low digits.
  rotateMatrixZ(m, 90);
  EXPECT_NEAR(m[0], 1.2676e-6f, 1e-9f);
  EXPECT_NEAR(m[5], 1.2676e-6f, 1e-9f);
  // Row-major layout: the sine goes negated into m[1] and positive into m[4], turning x toward y.
  EXPECT_FLOAT_EQ(m[1], -1.0f);
  EXPECT_FLOAT_EQ(m[4], 1.0f);

  float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  rotateMatrix(r, 90, 0, 0, 1);
  EXPECT_NEAR(r[0], -4.371e-8f, 1e-11f);
  EXPECT_NEAR(r[5], -4.371e-8f, 1e-11f);
}

TEST(OrvelTransformationTest, AxisRotationsAreRightHandedAndPreMultiply) {
  struct Case {
    void (*rotate)(float*, float);
    V3 in, out;
  };
  const std::vector<Case> cases = {{rotateMatrixX, V3(0, 1, 0), V3(0, 0, 1)},
                                   {rotateMatrixY, V3(0, 0, 1), V3(1, 0, 0)},
                                   {rotateMatrixZ, V3(1, 0, 0), V3(0, 1, 0)}};
  for (const Case& c : cases) {
    // Start from a translation: rotating afterwards must turn the translation too (R x m).
    float m[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    c.rotate(m, 90);
    float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    c.rotate(expected, 90);
    // Rotation pre-multiplies, so the translation is rotated too, and the origin must land where
    // (5,0,0) rotates to.
    const V3 shifted = transformPointByMatrix(expected, V3(5, 0, 0));
    expectNear(transformPointByMatrix(m, V3(0, 0, 0)), shifted, 1e-4f);
    // 90 degrees about X, Y and Z take y to z, z to x and x to y respectively.
    expectNear(transformPointByMatrix(expected, c.in), c.out, 1e-5f);
  }
}

TEST(OrvelTransformationTest, PointByMatrixIgnoresTheFourthRowUnlessAsked) {
  const float m[16] = {1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 3, 3, 0.5f, 0, 0, 4};
  // The 3-vector form ignores the bottom row and divides by nothing: (1+1, 2+2, 3+3).
  EXPECT_EQ(transformPointByMatrix(m, V3(1, 1, 1)), V3(2, 4, 6));
  Vertex<4, float> four;
  transformPointByMatrix(four, m, V3(1, 1, 1));
  // The 4-vector form adds the bottom row as well: 0.5 + 4 = 4.5.
  EXPECT_EQ(four, (Vertex<4, float>(2, 4, 6, 4.5f)));
}

TEST(OrvelTransformationTest, ThreeByThreeHelpers) {
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float out[9];
  cofactors3(out, identity);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], identity[i]);

  const float a[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  // Expanding along row 0: 2 × (3×4 - 0×1) + 1 × (1×1 - 3×0) = 24 + 1 = 25.
  EXPECT_FLOAT_EQ(determinant3(a), 25);
  cofactors3(out, a);
  EXPECT_FLOAT_EQ(out[1], -4) << "C01 = -(1*4 - 0*0), not transposed";
  EXPECT_FLOAT_EQ(out[3], 1) << "C10 = -(0*4 - 1*1)";
  float inv[9];
  // Checked by multiplying a by inv and comparing the product with the identity.
  inverse3(inv, a);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float sum = 0;
      for (int k = 0; k < 3; ++k) sum += a[3 * r + k] * inv[3 * k + c];
      EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-6f);
    }

  const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
  // Row 1 is twice row 0, so the determinant is 0 and the result contains non-finite entries.
  inverse3(inv, singular);
  bool anyNonFinite = false;
  for (float v : inv) anyNonFinite |= !std::isfinite(v);
  EXPECT_TRUE(anyNonFinite);
}

TEST(OrvelTransformationTest, NormalsFollowTheInverseTranspose) {
  OrvelTransformation t;
  t.translate(false, 4, 5, 6);
  // Translation leaves normals unchanged, while rotation turns them like directions: 90 degrees
  // about z takes x to y.
  EXPECT_EQ(t.transformNormal(V3(0, 0, 1)), V3(0, 0, 1));
  t.rotate(false, 90, 0, 0, 1);
  expectNear(t.transformNormal(V3(1, 0, 0)), V3(0, 1, 0), 1e-6f);
}

}  // namespace
