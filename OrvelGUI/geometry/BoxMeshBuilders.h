// Builders of textured boxes, single box faces and boxes with decals inside shared vertex arrays
// of positions, normals and colours (flags 0x460): mechanisms, gadgets, thrown torches, cubes
// and constructions are drawn this way. Texture coordinates go into the first two components of
// the normal attribute; every primitive is a quad of four indices.
#pragma once

#include <LinearMath/btTransform.h>

#include <cstdint>

#include "geometry/LLVertexArray.h"
#include "geometry/MeshRange.h"
#include "geometry/Vertex.h"

// A texture rectangle (u, v, w, h): pattern value (s, t) maps to (u + w s, v + h t).
typedef Vertex<4, float> TextureRect;

// Faces of the single-face and decal builders: 0 x = -0.5, 1 y = -0.5, 2 x = +0.5, 3 y = +0.5,
// 4 z = -0.5, 5 z = +0.5.
struct BoxShape {
  btTransform transform = btTransform::getIdentity();
  Vertex<3, float> size{1.0f, 1.0f, 1.0f};
  Vertex<4, float> colour{1.0f, 1.0f, 1.0f, 1.0f};
  TextureRect textureRect{0.0f, 0.0f, 1.0f, 1.0f};
  bool shareCorners = false;
  // Turns the decal within its face, row-major.
  float decalBasis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Vertex<3, float> decalShift;
  TextureRect decalTextureRect{0.0f, 0.0f, 1.0f, 1.0f};
  float decalWidth = 0;
  float decalHeight = 0;
  Vertex<3, float> decalOffset;
  // Bit k puts a decal on face k.
  uint64_t decalFaces = 0;
};

// A box of the given full size centred on the transform's origin: 8 vertices when sharing
// corners (the z faces then get degenerate texture coordinates), else 16; 24 indices.
MeshRange addBox(LLVertexArray& array, const btTransform& transform, const Vertex<3, float>& size,
                 const Vertex<4, float>& colour, const TextureRect& rect, bool shareCorners);
void fillBox(LLVertexArray& array, int64_t vertexStart, int64_t indexStart, const btTransform& transform,
             const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
             bool shareCorners);
// A box whose faces take their own rectangles from a block type: rects[0] the four sides,
// rects[1] the bottom (z = -0.5), rects[2] the top (z = +0.5). 24 vertices and 24 indices.
// Faces with their own rectangles cannot share corners, so shareCorners must be false.
void fillBox(LLVertexArray& array, int64_t vertexStart, int64_t indexStart, const btTransform& transform,
             const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect rects[3],
             bool shareCorners);

// A box posed by position, angles (degrees about X, then about Z) and size.
MeshRange addBoxFaces(LLVertexArray& array, const Vertex<3, float>& position, const Vertex<2, float>& angles,
                      const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
                      bool shareCorners);
MeshRange addBoxFaces(LLVertexArray& array, const Vertex<3, float>& position, const Vertex<3, float>& size,
                      const Vertex<4, float>& colour, const TextureRect& rect, bool shareCorners);
void fillBoxFaces(LLVertexArray& array, int64_t vertexStart, int64_t indexStart,
                  const Vertex<3, float>& position, const Vertex<2, float>& angles,
                  const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
                  bool shareCorners);

// One face (4 vertices, 4 indices) or, for face -1, all six in face order (24 and 24). The part
// faceOffset + faceExtent x (unit square) of the face is covered; (1, 1) and (0, 0) give it whole.
void fillBoxFace(LLVertexArray& array, int64_t vertexStart, int64_t indexStart,
                 const Vertex<3, float>& position, const Vertex<2, float>& angles,
                 const Vertex<3, float>& size, const Vertex<4, float>& colour, const TextureRect& rect,
                 const Vertex<2, float>& faceExtent, const Vertex<2, float>& faceOffset, int face);

// The box of fillBox followed by one decal quad per selected face, when both decal dimensions
// are above 0.
MeshRange addShapeMesh(LLVertexArray& array, const BoxShape& shape);
void fillShapeMesh(LLVertexArray& array, int64_t vertexStart, int64_t indexStart, const BoxShape& shape);
