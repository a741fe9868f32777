/*
 * Keeps a matrix and its inverse in step. Each operation builds a factor with a known inverse
 * (negated translation, transposed rotation) and composes the factor on one side of matrix and its
 * inverse on the other side of inverse, so nothing is ever inverted. The identity and
 * translationOnly flags let point mapping and composition skip matrix products. Free helpers
 * multiply row-major matrices, map points, left-multiply rotations and handle 3 x 3 determinants
 * and inverses.
 */
#include "geometry/OrvelTransformation.h"

#include <cmath>
#include <cstring>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void setTranslation(float* m, float x, float y, float z) {
  std::memcpy(m, kIdentity, sizeof(kIdentity));
  m[3] = x;
  m[7] = y;
  m[11] = z;
}

void transpose(float* out, const float* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * c + r] = m[4 * r + c];
}

// m := m x f, or m := f x m when preMultiply.
void compose(float* m, const float* f, bool preMultiply) {
  // The product goes to a temporary because multiplyMatrices may not write into an input.
  float result[16];
  if (preMultiply)
    multiplyMatrices(result, f, m);
  else
    multiplyMatrices(result, m, f);
  std::memcpy(m, result, sizeof(result));
}

// The inverse of a product composes the inverse factor on the other side.
void composeInverse(float* inv, const float* fInverse, bool preMultiply) {
  compose(inv, fInverse, !preMultiply);
}

void leftMultiply(float* m, const float* r) {
  float result[16];
  multiplyMatrices(result, r, m);
  std::memcpy(m, result, sizeof(result));
}

Vertex<3, float> makeV3(float x, float y, float z) {
  Vertex<3, float> v;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  return v;
}

}  // namespace

OrvelTransformation::OrvelTransformation() : identity(true), translationOnly(true) {
  std::memcpy(matrix, kIdentity, sizeof(kIdentity));
  std::memcpy(inverse, kIdentity, sizeof(kIdentity));
}

Vertex<3, float> OrvelTransformation::transformPoint(const Vertex<3, float>& p) const {
  if (identity) return p;
  // With the 3 x 3 block the identity, adding the translation elements equals the full product.
  if (translationOnly) return makeV3(p[0] + matrix[3], p[1] + matrix[7], p[2] + matrix[11]);
  return transformPointByMatrix(matrix, p);
}

Vertex<3, float> OrvelTransformation::inverseTransformPoint(const Vertex<3, float>& p) const {
  if (identity) return p;
  if (translationOnly) return makeV3(p[0] - matrix[3], p[1] - matrix[7], p[2] - matrix[11]);
  return transformPointByMatrix(inverse, p);
}

Vertex<3, float> OrvelTransformation::transformNormal(const Vertex<3, float>& n) const {
  // Translation-only transforms leave normals as they are; the result is not renormalised.
  if (translationOnly) return n;
  // Row r of the transposed inverse is column r of the inverse.
  return makeV3(inverse[0] * n[0] + inverse[4] * n[1] + inverse[8] * n[2],
                inverse[1] * n[0] + inverse[5] * n[1] + inverse[9] * n[2],
                inverse[2] * n[0] + inverse[6] * n[1] + inverse[10] * n[2]);
}

void OrvelTransformation::translate(bool preMultiply, float x, float y, float z) {
  // Example: translate(false, 1, 2, 3) on the identity sets elements 3, 7 and 11 to 1, 2, 3 in
  // matrix and to -1, -2, -3 in inverse; translationOnly stays set because the 3 x 3 block is
  // untouched.
  if (identity) {
    setTranslation(matrix, x, y, z);
    setTranslation(inverse, -x, -y, -z);
    identity = false;
    return;
  }
  float f[16], fInverse[16];
  setTranslation(f, x, y, z);
  setTranslation(fInverse, -x, -y, -z);
  compose(matrix, f, preMultiply);
  composeInverse(inverse, fInverse, preMultiply);
}

void OrvelTransformation::rotate(bool preMultiply, float degrees, float x, float y, float z) {
  // Angles within 0.0001 degrees leave translationOnly set, so the fast paths treat them as no
  // rotation.
  if (std::fabs(static_cast<double>(degrees)) > 0.0001) translationOnly = false;
  float r[16], rInverse[16];
  std::memcpy(r, kIdentity, sizeof(kIdentity));
  rotateMatrix(r, degrees, x, y, z);
  // For a unit axis the rotation block is orthonormal, so its transpose is its inverse.
  transpose(rInverse, r);
  if (identity) {
    std::memcpy(matrix, r, sizeof(r));
    std::memcpy(inverse, rInverse, sizeof(rInverse));
    identity = false;
    return;
  }
  compose(matrix, r, preMultiply);
  composeInverse(inverse, rInverse, preMultiply);
}

void OrvelTransformation::multiply(const OrvelTransformation& other, bool preMultiply) {
  if (identity) {
    identity = other.identity;
    if (!other.identity) {
      std::memcpy(matrix, other.matrix, sizeof(matrix));
      std::memcpy(inverse, other.inverse, sizeof(inverse));
      translationOnly = other.translationOnly;
    }
    return;
  }
  if (other.identity) return;
  // Translations commute, so adding the translation elements gives the product in either order and
  // preMultiply does not matter. Example: (1,0,0) combined with (0,2,0) gives (1,2,0), with
  // inverse (-1,-2,0).
  if (translationOnly && other.translationOnly) {
    for (int i : {3, 7, 11}) {
      matrix[i] += other.matrix[i];
      inverse[i] += other.inverse[i];
    }
    return;
  }
  translationOnly = false;
  compose(matrix, other.matrix, preMultiply);
  composeInverse(inverse, other.inverse, preMultiply);
}

// Works like multiply with other's matrix and inverse swapped, so the factor composed is other's
// inverse.
void OrvelTransformation::multiplyInverse(const OrvelTransformation& other, bool preMultiply) {
  if (identity) {
    identity = other.identity;
    if (!other.identity) {
      std::memcpy(matrix, other.inverse, sizeof(matrix));
      std::memcpy(inverse, other.matrix, sizeof(inverse));
      translationOnly = other.translationOnly;
    }
    return;
  }
  if (other.identity) return;
  if (translationOnly && other.translationOnly) {
    for (int i : {3, 7, 11}) {
      matrix[i] += other.inverse[i];
      inverse[i] += other.matrix[i];
    }
    return;
  }
  translationOnly = false;
  compose(matrix, other.inverse, preMultiply);
  composeInverse(inverse, other.matrix, preMultiply);
}

// Element (r, c) is row r of a dotted with column c of b.
void multiplyMatrices(float* out, const float* a, const float* b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[4 * r + c] =
          a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
}

Vertex<3, float> transformPointByMatrix(const float* m, const Vertex<3, float>& p) {
  Vertex<3, float> out;
  transformPointByMatrix(out, m, p);
  return out;
}

void transformPointByMatrix(Vertex<3, float>& out, const float* m, const Vertex<3, float>& p) {
  const float x = p[0], y = p[1], z = p[2];
  // p is taken as (x, y, z, 1), so elements 3, 7 and 11 add the translation; the fourth row is not
  // used.
  for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z + m[4 * r + 3];
}

void transformPointByMatrix(Vertex<4, float>& out, const float* m, const Vertex<3, float>& p) {
  const float x = p[0], y = p[1], z = p[2];
  for (int r = 0; r < 4; ++r) out[r] = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z + m[4 * r + 3];
}

namespace {

// pi to five decimals over 180: the factor every axis rotation of the engine has used.
const double kAxisDegreesToRadians = 0.01745327777777778;

void axisSineCosine(float degrees, float& c, float& s) {
  // Example: 90 degrees gives 1.570795 radians, just short of pi / 2, so the cosine comes out at
  // about 1.3e-6 rather than 0.
  const float radians = static_cast<float>(degrees * kAxisDegreesToRadians);
  c = std::cos(radians);
  s = std::sin(radians);
}

}  // namespace

void rotateMatrixX(float* m, float degrees) {
  float c, s;
  axisSineCosine(degrees, c, s);
  // Row-major with column vectors, so y' = c y - s z and z' = s y + c z; leftMultiply applies the
  // rotation after whatever m already does.
  const float r[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
  leftMultiply(m, r);
}

void rotateMatrixY(float* m, float degrees) {
  float c, s;
  axisSineCosine(degrees, c, s);
  const float r[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
  leftMultiply(m, r);
}

void rotateMatrixZ(float* m, float degrees) {
  float c, s;
  axisSineCosine(degrees, c, s);
  const float r[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  leftMultiply(m, r);
}

void rotateMatrix(float* m, float degrees, float x, float y, float z) {
  // 1/180 rounded to single precision first, then pi in double: kept exactly so that
  // stored poses come out bit for bit as before.
  const float radians = static_cast<float>(static_cast<double>(degrees * 0.0055555557f) * 3.141592653589793);
  // The rotation matrix about the axis (x, y, z) is built in double and rounded to float per
  // element. The axis is used as given, so it must have unit length for a pure rotation.
  const double c = std::cos(static_cast<double>(radians));
  const double s = std::sin(static_cast<double>(radians));
  const double t = 1.0 - c;
  const double dx = x, dy = y, dz = z;
  const float r[16] = {static_cast<float>(dx * dx * t + c),
                       static_cast<float>(dx * dy * t - dz * s),
                       static_cast<float>(dx * dz * t + dy * s),
                       0,
                       static_cast<float>(dx * dy * t + dz * s),
                       static_cast<float>(dy * dy * t + c),
                       static_cast<float>(dy * dz * t - dx * s),
                       0,
                       static_cast<float>(dx * dz * t - dy * s),
                       static_cast<float>(dy * dz * t + dx * s),
                       static_cast<float>(dz * dz * t + c),
                       0,
                       0,
                       0,
                       0,
                       1};
  leftMultiply(m, r);
}

float determinant3(const float* a) {
  // Rule of Sarrus on a row-major 3 x 3.
  return a[0] * a[4] * a[8] + a[1] * a[5] * a[6] + a[2] * a[3] * a[7] - a[2] * a[4] * a[6] -
         a[0] * a[5] * a[7] - a[1] * a[3] * a[8];
}

float* cofactors3(float* dst, const float* a) {
  // The result goes to a temporary first, so dst may be a.
  float out[9];
  for (int r = 0; r < 3; ++r) {
    const int r0 = (r + 1) % 3, r1 = (r + 2) % 3;
    for (int c = 0; c < 3; ++c) {
      const int c0 = (c + 1) % 3, c1 = (c + 2) % 3;
      // Taking the rows and columns cyclically builds the sign (-1)^(r+c) into the minor.
      out[3 * r + c] = a[3 * r0 + c0] * a[3 * r1 + c1] - a[3 * r0 + c1] * a[3 * r1 + c0];
    }
  }
  for (int i = 0; i < 9; ++i) dst[i] = out[i];
  return dst;
}

float* inverse3(float* dst, const float* a) {
  // The inverse is the transposed cofactor matrix over the determinant. Both the determinant and
  // the cofactors are read from a before dst is written, so dst may be a. Example: diag(2, 2, 2)
  // has determinant 8 and cofactors diag(4, 4, 4), giving diag(0.5, 0.5, 0.5).
  const float d = 1.0f / determinant3(a);
  float cof[9];
  cofactors3(cof, a);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) dst[3 * r + c] = cof[3 * c + r] * d;
  return dst;
}
