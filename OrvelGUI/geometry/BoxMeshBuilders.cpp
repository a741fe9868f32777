/*
 * Builds box meshes into an LLVertexArray: each add function reserves vertex and index ranges and
 * returns them as a MeshRange, and the matching fill function writes into ranges the caller
 * already holds. Corner positions come either through a btTransform or through a row-major 4x4
 * matrix whose translation sits in elements 3, 7 and 11. They then go to writeVertex with texture
 * coordinates and colour, and each quad corner gets one index. Boxes with decals append one
 * four-vertex quad per selected face after the box's own vertices and 24 indices.
 */
#include "geometry/BoxMeshBuilders.h"

#include <cstring>

#include "core/Printer_t.h"
#include "geometry/BulletConversions.h"
#include "geometry/OrvelTransformation.h"

namespace {

// Corners 0 to 3 go round the z = -0.5 square and 4 to 7 repeat them at z = +0.5; scaledCorner
// multiplies by the full size, so the box spans size along each axis.
const float boxCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};

// Rows 0 to 7 serve the side faces; rows 8 to 15 belong to second copies of the corners (k % 8)
// that give the z faces full quads. With shared corners only rows 0 to 7 exist, so face 0 folds to
// corners 3, 2, 1, 0 with patterns (1,0), (0,0), (1,0), (0,0): t is 0 everywhere.
const float boxTexturePattern[16][2] = {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 1},
                                        {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Faces z = -0.5, z = +0.5, y = -0.5, x = +0.5, y = +0.5, x = -0.5, counter-clockwise from outside.
const int64_t boxFaceIndices[6][4] = {{11, 10, 9, 8}, {12, 13, 14, 15}, {0, 1, 5, 4},
                                      {1, 2, 6, 5},   {2, 3, 7, 6},     {3, 0, 4, 7}};

// A unit quad in the local XZ plane at y = 0; fillOneFace reads only its x and z components.
const float faceQuadCorners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
// Degrees about X and then about Z that turn the XZ quad onto face k of the single-face numbering.
const float faceQuadAngles[6][2] = {{0, 270}, {0, 0}, {0, 90}, {0, 180}, {90, 0}, {-90, 0}};
// Where face k's quad origin lands, in units of the box size.
const float faceQuadShifts[6][3] = {{-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f},
                                    {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}};

// A unit decal quad centred on the origin in its own XY plane; its corners also yield texture
// coordinates 0.5 + c.
const float decalCorners[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
// Face k's centre on a unit box in the decal face numbering; fillShapeMesh multiplies it by size.
const float decalFaceCentres[6][3] = {{-0.5f, 0, 0}, {0, -0.5f, 0}, {0.5f, 0, 0},
                                      {0, 0.5f, 0},  {0, 0, -0.5f}, {0, 0, 0.5f}};
// The rotation of each face's decal frame, row-major: about X by 90 degrees and then about Z by
// 270, 0, 90 and 180 for the side faces, 180 about X for the bottom and none for the top.
const float decalFrames[6][9] = {{0, 0, -1, -1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, -1, 0, 1, 0},
                                 {0, 0, 1, 1, 0, 0, 0, 1, 0},   {-1, 0, 0, 0, 0, 1, 0, 1, 0},
                                 {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Narrows a 64-bit start plus offset to the int the array accessors take.
int vertexIndex(int64_t start, int k) { return static_cast<int>(start + k); }

// Writes one interleaved vertex: position, texture coordinates (s, t) and an RGBA colour.
void writeVertex(LLVertexArray& array, int x, const Vertex<3, float>& position, float s, float t,
                 const Vertex<4, float>& colour) {
  float* p = array.accV(x);
  p[0] = position[0];
  p[1] = position[1];
  p[2] = position[2];
  // Texture coordinates ride in the normal attribute; its third component is left alone.
  float* n = array.accN(x);
  n[0] = s;
  n[1] = t;
  float* c = array.accC(x);
  for (int i = 0; i < 4; ++i) c[i] = colour[i];
}

void writeIndex(LLVertexArray& array, int64_t slot, int64_t value) {
  *array.accI(static_cast<int>(slot)) = static_cast<uint32_t>(value);
}

Vertex<3, float> scaledCorner(const float corner[3], const Vertex<3, float>& size) {
  return Vertex<3, float>(corner[0] * size[0], corner[1] * size[1], corner[2] * size[2]);
}

// btTransform applies both its basis and its origin to the point, so p is rotated and moved.
Vertex<3, float> throughTransform(const btTransform& transform, const Vertex<3, float>& p) {
  Vertex<3, float> out;
  return toVertex(transform * toBtVector3(p), out);
}

// Resets m to identity and puts size on the diagonal, so the translation entries m[3], m[7] and
// m[11] start at 0.
void scaleMatrix(float* m, const Vertex<3, float>& size) {
  std::memcpy(m, kIdentity, sizeof(kIdentity));
  m[0] = size[0];
  m[5] = size[1];
  m[10] = size[2];
}

void addTranslation(float* m, float x, float y, float z) {
  m[3] += x;
  m[7] += y;
  m[11] += z;
}

// Writes the box whose corner k lies at positions[k].
void writeBox(LLVertexArray& array, int64_t vertexStart, int64_t indexStart,
              const Vertex<3, float> positions[8], const Vertex<4, float>& colour, const TextureRect& rect,
              bool shareCorners) {
  // With shared corners the eight positions carry pattern rows 0 to 7; otherwise all sixteen rows
  // are written, each position twice.
  const int vertices = shareCorners ? 8 : 16;
  for (int k = 0; k < vertices; ++k) {
    const float s = boxTexturePattern[k][0], t = boxTexturePattern[k][1];
    writeVertex(array, vertexIndex(vertexStart, k), positions[k % 8], rect[0] + rect[2] * s,
                rect[1] + rect[3] * t, colour);
  }
  // Six quads of four indices at indexStart + 4q + j; with shared corners, face indices above 7
  // fold back onto the first eight vertices.
  for (int q = 0; q < 6; ++q)
    for (int j = 0; j < 4; ++j) {
      const int64_t corner = shareCorners ? boxFaceIndices[q][j] % 8 : boxFaceIndices[q][j];
      writeIndex(array, indexStart + 4 * q + j, vertexStart + corner);
    }
}

// Counts set bits 0 to 5 of decalFaces and ignores higher bits; gives 0 when either decal
// dimension is not above 0. E.g. decalFaces 0b100101 with width and height 1 gives 3.
int shapeDecalCount(const BoxShape& shape) {
  if (!(shape.decalWidth > 0 && shape.decalHeight > 0)) return 0;
  int count = 0;
  for (int k = 0; k < 6; ++k)
    if (shape.decalFaces & (uint64_t(1) << k)) ++count;
  return count;
}

// Allocates both ranges and records their sizes; the array's allocators grow it when no free range
// fits.
MeshRange reserve(LLVertexArray& array, int vertices, int indices) {
  MeshRange range;
  range.vertexStart = array.allocateVertices(vertices);
  range.vertexCount = vertices;
  range.indexStart = array.allocateIndices(indices);
  range.indexCount = indices;
  return range;
}

}  // namespace

MeshRange addBox(LLVertexArray& array, const btTransform& transform, const Vertex<3, float>& size,
                 const Vertex<4, float>& colour, const TextureRect& rect, bool shareCorners) {
  // 8 or 16 vertices and 24 indices, the counts writeBox fills.
  const MeshRange range = reserve(array, shareCorners ? 8 : 16, 24);
  fillBox(array, range.vertexStart, range.indexStart, transform, size, colour, rect, shareCorners);
  return range;
}

void fillBox(LLVertexArray& array, int64_t vertexStart, int64_t indexStart, const btTransform& transform,
             const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
             bool shareCorners) {
  Vertex<3, float> positions[8];
  // Size scales the unit corners before the transform, so size applies in the box's own frame and
  // the transform then turns and places it.
  for (int k = 0; k < 8; ++k) positions[k] = throughTransform(transform, scaledCorner(boxCorners[k], size));
  writeBox(array, vertexStart, indexStart, positions, colour, rect, shareCorners);
}

void fillBox(LLVertexArray& array, int64_t vertexStart, int64_t indexStart, const btTransform& transform,
             const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect rects[3],
             bool shareCorners) {
  // The message is only reported; 24 separate vertices are still written, so the caller must
  // reserve 24 vertices whatever the flag says.
  if (shareCorners) errorPrinter.newLine() << "A box with a rectangle per face cannot share corners";
  static const float quadPattern[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int q = 0; q < 6; ++q) {
    // Quad 0 is the bottom (z = -0.5), quad 1 the top; the rest are sides.
    const TextureRect& rect = q == 0 ? rects[1] : (q == 1 ? rects[2] : rects[0]);
    for (int j = 0; j < 4; ++j) {
      // Each quad gets its own four vertices at vertexStart + 4q + j with the full pattern, so
      // every index value equals vertexStart plus its slot offset.
      const int corner = static_cast<int>(boxFaceIndices[q][j] % 8);
      const Vertex<3, float> position = throughTransform(transform, scaledCorner(boxCorners[corner], size));
      const float s = quadPattern[j][0], t = quadPattern[j][1];
      writeVertex(array, vertexIndex(vertexStart, 4 * q + j), position, rect[0] + rect[2] * s,
                  rect[1] + rect[3] * t, colour);
      writeIndex(array, indexStart + 4 * q + j, vertexStart + 4 * q + j);
    }
  }
}

MeshRange addBoxFaces(LLVertexArray& array, const Vertex<3, float>& position, const Vertex<2, float>& angles,
                      const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
                      bool shareCorners) {
  const MeshRange range = reserve(array, shareCorners ? 8 : 16, 24);
  fillBoxFaces(array, range.vertexStart, range.indexStart, position, angles, size, colour, rect,
               shareCorners);
  return range;
}

MeshRange addBoxFaces(LLVertexArray& array, const Vertex<3, float>& position, const Vertex<3, float>& size,
                      const Vertex<4, float>& colour, const TextureRect& rect, bool shareCorners) {
  // Zero angles give an unrotated box centred on position.
  return addBoxFaces(array, position, Vertex<2, float>(0.0f, 0.0f), size, colour, rect, shareCorners);
}

void fillBoxFaces(LLVertexArray& array, int64_t vertexStart, int64_t indexStart,
                  const Vertex<3, float>& position, const Vertex<2, float>& angles,
                  const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
                  bool shareCorners) {
  float m[16];
  // Scale comes first, then the rotations about X and Z as rotateMatrixX and rotateMatrixZ apply
  // them, then the position is assigned, not added, to the translation entries.
  scaleMatrix(m, size);
  rotateMatrixX(m, angles[0]);
  rotateMatrixZ(m, angles[1]);
  m[3] = position[0];
  m[7] = position[1];
  m[11] = position[2];
  Vertex<3, float> positions[8];
  for (int k = 0; k < 8; ++k)
    positions[k] =
        transformPointByMatrix(m, Vertex<3, float>(boxCorners[k][0], boxCorners[k][1], boxCorners[k][2]));
  writeBox(array, vertexStart, indexStart, positions, colour, rect, shareCorners);
}

namespace {

void fillOneFace(LLVertexArray& array, int64_t vertexStart, int64_t indexStart,
                 const Vertex<3, float>& position, const Vertex<2, float>& angles,
                 const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
                 const Vertex<2, float>& faceExtent, const Vertex<2, float>& faceOffset, int face) {
  float m[16];
  scaleMatrix(m, size);
  // Turns the unit quad onto the chosen face and moves it there; the box's own angles and position
  // are applied on top of that.
  rotateMatrixX(m, faceQuadAngles[face][0]);
  rotateMatrixZ(m, faceQuadAngles[face][1]);
  // The shift is scaled by hand because addTranslation adds straight to the translation entries,
  // which the diagonal scale does not reach.
  addTranslation(m, size[0] * faceQuadShifts[face][0], size[1] * faceQuadShifts[face][1],
                 size[2] * faceQuadShifts[face][2]);
  rotateMatrixX(m, angles[0]);
  rotateMatrixZ(m, angles[1]);
  addTranslation(m, position[0], position[1], position[2]);
  // Corner j of the covered part is faceOffset + faceExtent * (a, b); e.g. extent (0.5, 1) with
  // offset (0.25, 0) covers the middle half along the first axis. The texture rectangle is still
  // spread whole over that part.
  for (int j = 0; j < 4; ++j) {
    const float a = faceQuadCorners[j][0], b = faceQuadCorners[j][2];
    const Vertex<3, float> local(faceOffset[0] + faceExtent[0] * a, 0.0f, faceOffset[1] + faceExtent[1] * b);
    writeVertex(array, vertexIndex(vertexStart, j), transformPointByMatrix(m, local), rect[0] + rect[2] * a,
                rect[1] + rect[3] * b, colour);
    writeIndex(array, indexStart + j, vertexStart + j);
  }
}

}  // namespace

void fillBoxFace(LLVertexArray& array, int64_t vertexStart, int64_t indexStart,
                 const Vertex<3, float>& position, const Vertex<2, float>& angles,
                 const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
                 const Vertex<2, float>& faceExtent, const Vertex<2, float>& faceOffset, int face) {
  // Face -1 writes all six faces in order at offsets 4k, so the caller needs 24 vertices and 24
  // indices reserved.
  if (face == -1) {
    for (int k = 0; k < 6; ++k)
      fillOneFace(array, vertexStart + 4 * k, indexStart + 4 * k, position, angles, size, colour, rect,
                  faceExtent, faceOffset, k);
    return;
  }
  // Any other value outside 0 to 5 is reported and nothing is written.
  if (face < 0 || face > 5) {
    errorPrinter.newLine() << "There is no box face " << face;
    return;
  }
  fillOneFace(array, vertexStart, indexStart, position, angles, size, colour, rect, faceExtent, faceOffset,
              face);
}

MeshRange addShapeMesh(LLVertexArray& array, const BoxShape& shape) {
  const int decals = shapeDecalCount(shape);
  // Decal quads follow the box; e.g. 16 box vertices plus two decal faces reserve 24 vertices and
  // 32 indices.
  const MeshRange range = reserve(array, (shape.shareCorners ? 8 : 16) + 4 * decals, 24 + 4 * decals);
  fillShapeMesh(array, range.vertexStart, range.indexStart, shape);
  return range;
}

void fillShapeMesh(LLVertexArray& array, int64_t vertexStart, int64_t indexStart, const BoxShape& shape) {
  fillBox(array, vertexStart, indexStart, shape.transform, shape.size, shape.colour, shape.textureRect,
          shape.shareCorners);
  // The same bit test as addShapeMesh, so the loop below writes exactly the quads that were
  // reserved.
  if (shapeDecalCount(shape) == 0) return;
  int64_t vertex = vertexStart + (shape.shareCorners ? 8 : 16);
  int64_t index = indexStart + 24;
  const float* basis = shape.decalBasis;
  // Decals are always opaque red; shape.colour is not used for them.
  const Vertex<4, float> red(1.0f, 0.0f, 0.0f, 1.0f);
  const TextureRect& rect = shape.decalTextureRect;
  for (int k = 0; k < 6; ++k) {
    if (!(shape.decalFaces & (uint64_t(1) << k))) continue;
    const float* frame = decalFrames[k];
    for (int j = 0; j < 4; ++j) {
      const float* c = decalCorners[j];
      // The third component of decalOffset becomes the decal's z, which every face frame maps onto
      // that face's outward normal.
      const float p[3] = {shape.decalWidth * c[0] + shape.decalOffset[0],
                          shape.decalHeight * c[1] + shape.decalOffset[1], shape.decalOffset[2]};
      float q[3];
      // decalBasis turns the point within the decal plane, then decalShift moves it.
      for (int r = 0; r < 3; ++r)
        q[r] =
            shape.decalShift[r] + (basis[3 * r] * p[0] + basis[3 * r + 1] * p[1] + basis[3 * r + 2] * p[2]);
      Vertex<3, float> local;
      // The face frame carries the point onto the face and the size-scaled face centre is added;
      // decal sizes and offsets are not scaled. E.g. top face 5 (identity frame), size (2, 2, 2),
      // width and height 0.5, zero offset and shift, identity basis: corner 0 gives p = (-0.25,
      // -0.25, 0) and local (-0.25, -0.25, 1).
      for (int r = 0; r < 3; ++r)
        local[r] = shape.size[r] * decalFaceCentres[k][r] +
                   (frame[3 * r] * q[0] + frame[3 * r + 1] * q[1] + frame[3 * r + 2] * q[2]);
      writeVertex(array, vertexIndex(vertex, j), throughTransform(shape.transform, local),
                  rect[0] + rect[2] * (0.5f + c[0]), rect[1] + rect[3] * (0.5f + c[1]), red);
      writeIndex(array, index + j, vertex + j);
    }
    vertex += 4;
    index += 4;
  }
}
