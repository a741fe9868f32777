// Turns a parsed OBJ file into shared vertices and a triangle list, and fits the result into a
// unit box around the origin. Pure data work, so it runs without OpenGL.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/ObjMtlParser.h"

// The vertex attributes of a built mesh, one entry per vertex in each list the format has.
struct ObjMesh {
  enum : int32_t { TexCoordBit = 0x1, ColorBit = 0x20, NormalBit = 0x40, PositionBit = 0x400 };

  int32_t attributeFlags = PositionBit | ColorBit;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;    // empty unless the format has normals
  std::vector<std::array<float, 2>> texCoords;  // empty unless the format has texture coordinates
  std::vector<std::array<float, 4>> colors;
  std::vector<uint32_t> indices;  // three per triangle

  bool hasTexCoords() const { return (attributeFlags & TexCoordBit) != 0; }
  bool hasNormals() const { return (attributeFlags & NormalBit) != 0; }
  size_t vertexCount() const { return positions.size(); }
};

class ObjMeshBuilder {
 public:
  // Position and colour always; texture coordinates and normals when the file had any.
  static int32_t attributeFlagsFor(const ObjModelSource& source);

  // Every distinct (v, vt, vn) corner becomes one vertex; a face of n corners becomes a fan of
  // n - 2 triangles around its first corner. The faces must have been checked by the parser
  // (every index names an entry).
  static ObjMesh build(const ObjModelSource& source, int32_t attributeFlags);

  // Centres positions on their mean and scales them so the largest extent of the box spanning
  // them and the origin is 1.
  static void normalise(std::vector<std::array<float, 3>>& positions);
};
