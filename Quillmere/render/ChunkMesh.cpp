#include "render/ChunkMesh.h"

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

void ChunkMesh::assign(const float* data, int count, bool resident) {
  vertices = count;
  const size_t floats = size_t(count) * floatsPerVertex;
  if (resident) {
    std::vector<float>().swap(local);
    if (!buffer) glGenBuffers(1, &buffer);
    bindVertexBuffer(buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats * sizeof(float)), data, GL_STATIC_DRAW);
    bindVertexBuffer(0);
    return;
  }
  // A fresh vector holds exactly what it was made from; reusing the old one could keep surplus.
  std::vector<float>(data, data + floats).swap(local);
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
