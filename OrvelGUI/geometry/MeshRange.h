// The part of a shared vertex array that one mesh occupies. The box builders return it and its
// owner hands it back to LLVertexArray::freeRanges when the mesh goes away.
#pragma once

#include <cstdint>

struct MeshRange {
  int64_t vertexStart = 0;
  int64_t vertexCount = 0;
  int64_t indexStart = 0;
  int64_t indexCount = 0;
};
