// Affine 4 x 4 transformations that carry their own inverse, so that widgets, the compositor
// and skeletons can map points both ways without ever inverting a matrix, plus the free
// helpers on plain row-major float matrices used by cameras, physics drawing and mesh builders.
#pragma once

#include "geometry/Vertex.h"

// Matrices are 16 floats, row-major (element (r, c) at 4r + c), applied to column vectors,
// so the translation lives in elements 3, 7 and 11.
class OrvelTransformation {
 public:
  OrvelTransformation();

  Vertex<3, float> transformPoint(const Vertex<3, float>& p) const;
  Vertex<3, float> inverseTransformPoint(const Vertex<3, float>& p) const;
  // Normals map through the transposed inverse; the translation plays no part.
  Vertex<3, float> transformNormal(const Vertex<3, float>& n) const;

  // preMultiply false: the new factor acts first (this = this x F, in the local frame);
  // true: it acts last (this = F x this, in the outer frame).
  void translate(bool preMultiply, float x, float y, float z);
  // Degrees, about the axis (x, y, z), right-handed. The axis is expected to be of unit length:
  // the inverse is taken as the transpose.
  void rotate(bool preMultiply, float degrees, float x, float y, float z);
  void multiply(const OrvelTransformation& other, bool preMultiply);
  void multiplyInverse(const OrvelTransformation& other, bool preMultiply);

  float matrix[16];
  float inverse[16];
  // Fast paths: identity means both matrices are the identity; translationOnly means the
  // upper-left 3 x 3 block is the identity. Callers may edit the translation elements directly.
  bool identity;
  bool translationOnly;
};

// out = a x b, single precision; out may alias neither input.
void multiplyMatrices(float* out, const float* a, const float* b);

// M p with p = (x, y, z, 1); nothing is divided by w.
Vertex<3, float> transformPointByMatrix(const float* m, const Vertex<3, float>& p);
void transformPointByMatrix(Vertex<3, float>& out, const float* m, const Vertex<3, float>& p);
// All four rows, w included.
void transformPointByMatrix(Vertex<4, float>& out, const float* m, const Vertex<3, float>& p);

// m := R x m. These three take pi as 3.14159, as the rest of the engine always has.
void rotateMatrixX(float* m, float degrees);
void rotateMatrixY(float* m, float degrees);
void rotateMatrixZ(float* m, float degrees);
// m := R x m, rotation by degrees about the axis (x, y, z), computed in double precision.
void rotateMatrix(float* m, float degrees, float x, float y, float z);

// 3 x 3 row-major helpers.
float determinant3(const float* a);
// The matrix of cofactors, not transposed.
float* cofactors3(float* dst, const float* a);
// No singularity test: a singular matrix yields non-finite elements.
float* inverse3(float* dst, const float* a);
