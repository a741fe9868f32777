#include "render/ChunkMesh.h"

#include <algorithm>
#include <cstring>

#include "geometry/LLVertexArray.h"

namespace Quillmere {

namespace {

// The buffer is bound outside LLVertexArray, whose cache of the bound pair must then forget it.
void bindVertexBuffer(GLuint name) {
  glBindBuffer(GL_ARRAY_BUFFER, name);
  LLVertexArray::boundVertexBuffer = name;
}

}  // namespace

ChunkMesh::~ChunkMesh() {
  if (buffer) glDeleteBuffers(1, &buffer);
}

void ChunkMesh::assign(const std::vector<float> (&groups)[6], const int (&groupVertices)[6], bool resident) {
  vertices = 0;
  for (int f = 0; f < 6; ++f) {
    groupStart[f] = vertices / 4;
    vertices += groupVertices[f];
  }
  groupStart[6] = vertices / 4;
  bool first = true;
  for (int f = 0; f < 6; ++f)
    for (int v = 0; v < groupVertices[f]; ++v) {
      const float* at = groups[f].data() + size_t(v) * floatsPerVertex;
      for (int a = 0; a < 3; ++a) {
        low[a] = first ? at[a] : std::min(low[a], at[a]);
        high[a] = first ? at[a] : std::max(high[a], at[a]);
      }
      first = false;
    }
  if (first)
    for (int a = 0; a < 3; ++a) low[a] = high[a] = 0;
  const size_t floats = size_t(vertices) * floatsPerVertex;
  if (resident) {
    std::vector<float>().swap(local);
    if (!buffer) glGenBuffers(1, &buffer);
    bindVertexBuffer(buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats * sizeof(float)), nullptr, GL_STATIC_DRAW);
    size_t at = 0;
    for (int f = 0; f < 6; ++f) {
      const size_t bytes = size_t(groupVertices[f]) * bytesPerVertex;
      if (bytes) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes), groups[f].data());
      at += bytes;
    }
    bindVertexBuffer(0);
    return;
  }
  // A fresh vector holds exactly what it is sized to; reusing the old one could keep surplus.
  std::vector<float> copy(floats);
  size_t at = 0;
  for (int f = 0; f < 6; ++f) {
    const size_t n = size_t(groupVertices[f]) * floatsPerVertex;
    if (n) std::memcpy(copy.data() + at, groups[f].data(), n * sizeof(float));
    at += n;
  }
  local.swap(copy);
  if (buffer) {
    glDeleteBuffers(1, &buffer);
    buffer = 0;
  }
}

void ChunkMesh::upload() {
  if (!buffer) glGenBuffers(1, &buffer);
  bindVertexBuffer(buffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(local.size() * sizeof(float)), local.empty() ? nullptr : local.data(),
               GL_STATIC_DRAW);
  bindVertexBuffer(0);
  std::vector<float>().swap(local);
}

void ChunkMesh::release() {
  if (!buffer) return;
  std::vector<float> copy(size_t(vertices) * floatsPerVertex);
  if (!copy.empty()) {
    bindVertexBuffer(buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(copy.size() * sizeof(float)), copy.data());
    bindVertexBuffer(0);
  }
  local.swap(copy);
  glDeleteBuffers(1, &buffer);
  buffer = 0;
}

}  // namespace Quillmere
