// The OpenGL side of LLVertexArray: buffer objects, the process-wide bound pair, mapping,
// client-array pointers and the draw calls.
#include <algorithm>
#include <cstdint>

#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"

// bind() compares against this pair to skip redundant glBindBuffer calls, so it only knows of
// bindings made through this class; both are reset to 0 whenever this class unbinds or deletes the
// bound pair.
GLuint LLVertexArray::boundVertexBuffer = 0;
GLuint LLVertexArray::boundIndexBuffer = 0;

namespace {

// While a buffer object is bound, OpenGL takes attribute and index "pointers" as byte offsets into
// it; for example, attribute offset 12 is passed as address 12.
const void* bufferOffset(size_t bytes) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes));
}

// The ARB entry point is tried first, then the core one; if neither is loaded, the active client
// texture unit stays unchanged.
void selectClientTexture(GLenum unit) {
  if (glClientActiveTextureARB)
    glClientActiveTextureARB(unit);
  else if (glClientActiveTexture)
    glClientActiveTexture(unit);
}

// The texture unit whose coordinate array attribute k feeds, or 0 for none.
GLenum textureUnitOf(int k, bool settingPointers) {
  // Attributes 0 to 4 are the texture coordinate sets, so set k feeds unit k; attribute 9 is tied
  // to unit 0 only when enabling, so on disabling it acts on whatever client unit is then active.
  if (k <= 4) return GL_TEXTURE0 + k;
  if (k == 9 && settingPointers) return GL_TEXTURE0;
  return 0;
}

}  // namespace

// Reads and clears one pending error flag; on an error the uploads return early, leaving the pair
// bound and recorded as bound.
bool LLVertexArray::glError() {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return false;
  if (error == GL_OUT_OF_MEMORY)
    errorPrinter.newLine() << "OpenGL Error: GL_OUT_OF_MEMORY while allocating VBO.";
  else
    errorPrinter.newLine() << "OpenGL Error: " << static_cast<unsigned>(error);
  return true;
}

void LLVertexArray::solidify(GLenum usage) { solidify(usage, usage); }

void LLVertexArray::solidify(GLenum vertexUsageHint, GLenum indexUsageHint) {
  uploadVertices(vertexUsageHint);
  uploadIndices(indexUsageHint);
}

// The whole capacity is allocated, for example 100 vertices at stride 32 give 3200 bytes, but only
// activeSize vertices count as drawable. When the vertex count or usage changed, the buffer is
// first orphaned with null data.
void LLVertexArray::uploadVertices(GLenum usage) {
  bool orphan = false;
  if (!vertexBuffer)
    glGenBuffers(1, &vertexBuffer);
  else
    orphan = verticesInBuffer != activeSize || vertexUsage != usage;
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(capacity) * stride;
  verticesInBuffer = activeSize;
  bind();
  vertexUsage = usage;
  if (orphan) glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, usage);
  // An empty vertexData passes null, which allocates the buffer with undefined contents.
  glBufferData(GL_ARRAY_BUFFER, bytes, vertexData.empty() ? nullptr : vertexData.data(), usage);
  if (glError()) return;
  unbind();
}

void LLVertexArray::uploadIndices(GLenum usage) {
  // Without indices, no index buffer is created and indicesInBuffer keeps its old value.
  if (indexData.empty()) return;
  if (!indexBuffer) glGenBuffers(1, &indexBuffer);
  indicesInBuffer = indexCount();
  bind();
  indexUsage = usage;
  // Room for the whole reservation, so that the list can grow into it before the next upload;
  // only the slots in use are defined.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity()) * 4, nullptr, usage);
  // Only the slots in use are written; for example, a 1024-slot reservation with 300 indices
  // allocates 4096 bytes and writes 1200.
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexData.size()) * 4,
                  indexData.data());
  if (glError()) return;
  unbind();
}

// Writes into whatever element buffer is currently bound, so the caller must bind this array
// first. indicesInBuffer is not raised, so slots past it stay undrawable until uploadIndices runs
// again.
void LLVertexArray::uploadIndexRange(int first, int count) {
  ORVEL_GEOMETRY_ASSERT(first >= 0 && count >= 0, kSource);
  ORVEL_GEOMETRY_ASSERT(static_cast<size_t>(first) + count <= indexData.size(), kSource);
  if (count == 0) return;
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(first) * 4,
                  static_cast<GLsizeiptr>(count) * 4, indexData.data() + first);
}

void LLVertexArray::resolidify() {
  errorPrinter.newLine() << "resolidifying LLVertexBuffers not allowed, sorry";
}

void LLVertexArray::bufferSubData() {
  errorPrinter.newLine() << "Buffer sub data is not currently supported";
}

// Without buffer objects, both targets are bound to 0. Otherwise the call is skipped when the
// recorded pair already matches.
void LLVertexArray::bind() {
  if (!isSolidified()) {
    errorPrinter.newLine() << "Attempting to bind un-solidified buffer, has the same effect as unbinding";
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    boundVertexBuffer = boundIndexBuffer = 0;
    return;
  }
  if (pairIsBound()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  boundVertexBuffer = vertexBuffer;
  boundIndexBuffer = indexBuffer;
}

// Clears both targets and the record, doing nothing when the record already says nothing is bound.
void LLVertexArray::unbind() {
  if (boundVertexBuffer == 0 && boundIndexBuffer == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  boundVertexBuffer = boundIndexBuffer = 0;
}

bool LLVertexArray::isBound() const { return isSolidified() && pairIsBound(); }

// Mapping is counted: only the first call maps and nested calls only count, so every map needs a
// matching unmap. A pair bound here is unbound again by the final unmap.
void LLVertexArray::map(GLenum access) {
  if (!vertexBuffer) {
    errorPrinter.newLine() << "you cannot map a non-solidified LLVA";
    return;
  }
  if (vertexMapCount++ > 0) return;
  if (!pairIsBound()) {
    bind();
    vertexBoundByMap = true;
  }
  mappedVertices = glMapBuffer(GL_ARRAY_BUFFER, access);
  // On failure the count stays raised, so unmap must still be called, and the accessors keep
  // writing to vertexData.
  if (!mappedVertices) {
    errorPrinter.newLine() << "Could not map the vertex buffer; writes go to client memory";
    return;
  }
  // Byte offsets become float offsets, so offset 24 maps to mappedVertices + 6; attributes the
  // array does not carry get null.
  for (int k = 0; k < attributeCount; ++k)
    mappedAttributes[k] =
        attributeOffsets[k] >= 0 ? static_cast<float*>(mappedVertices) + attributeOffsets[k] / 4 : nullptr;
}

void LLVertexArray::unmap() {
  if (!vertexBuffer) {
    errorPrinter.newLine() << "there is no need to unmap a non-solidified LLVA";
    return;
  }
  // Calls beyond the matching count are ignored; only the call that brings the count to zero
  // unmaps.
  if (vertexMapCount == 0) return;
  if (--vertexMapCount != 0) return;
  // glUnmapBuffer acts on the currently bound buffer, so another pair bound since map would be
  // unmapped in its place.
  if (!pairIsBound()) {
    errorPrinter.newLine() << "Unmapping an unbound llva vertex buffer";
    ORVEL_GEOMETRY_ASSERT(0, kSource);
  }
  if (mappedVertices) glUnmapBuffer(GL_ARRAY_BUFFER);
  mappedVertices = nullptr;
  for (int k = 0; k < attributeCount; ++k) mappedAttributes[k] = nullptr;
  if (vertexBoundByMap) {
    unbind();
    vertexBoundByMap = false;
  }
}

void LLVertexArray::mapIndices(GLenum access) {
  if (!indexBuffer) {
    errorPrinter.newLine() << "you cannot map the indices of a non-solidified LLVA";
    return;
  }
  // Counted like the vertex mapping; accI and setIndex write through mappedIndices while it is
  // non-null.
  if (indexMapCount++ > 0) return;
  if (!pairIsBound()) {
    bind();
    indexBoundByMap = true;
  }
  mappedIndices = static_cast<uint32_t*>(glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, access));
  if (!mappedIndices) errorPrinter.newLine() << "Could not map the index buffer; writes go to client memory";
}

// Mirrors unmap for the index buffer, with its own count and bound-by-map flag.
void LLVertexArray::unmapIndices() {
  if (!indexBuffer) {
    errorPrinter.newLine() << "there is no need to unmap the indices of a non-solidified LLVA";
    return;
  }
  if (indexMapCount == 0) return;
  if (--indexMapCount != 0) return;
  if (!pairIsBound()) {
    errorPrinter.newLine() << "Unmapping an unbound llva index buffer";
    ORVEL_GEOMETRY_ASSERT(0, kSource);
  }
  if (mappedIndices) glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
  mappedIndices = nullptr;
  if (indexBoundByMap) {
    unbind();
    indexBoundByMap = false;
  }
}

// Points each carried attribute either at its byte offset in the vertex buffer, which must be
// bound at this point, or at client memory when there is no buffer. Texture arrays switch the
// client unit first, and the unit is restored to 0 afterwards.
void LLVertexArray::setPointers() {
  if (pointersSet) errorPrinter.newLine() << "Setting pointers when pointers are already set, unecessary";
  bool unitChanged = false;
  for (int k = 0; k < attributeCount; ++k) {
    if (!(flags & (1u << k))) continue;
    const AttributeInfo& info = attributeTable[k];
    // Without a pointer function the array would be read from an unset pointer.
    if (!info.sizedPointer && !info.unsizedPointer) continue;
    if (GLenum unit = textureUnitOf(k, true)) {
      selectClientTexture(unit);
      unitChanged = true;
    }
    glEnableClientState(info.clientState);
    const void* pointer = vertexBuffer ? bufferOffset(static_cast<size_t>(attributeOffsets[k]))
                                       : static_cast<const void*>(attributePointers[k]);
    if (info.sizedPointer)
      info.sizedPointer(info.componentCount, info.type, stride, pointer);
    else
      info.unsizedPointer(info.type, stride, pointer);
  }
  if (unitChanged) selectClientTexture(GL_TEXTURE0);
  pointersSet = true;
}

void LLVertexArray::unsetPointers() {
  if (!pointersSet) errorPrinter.newLine() << "Unsetting pointers that have not been set, unecessary";
  bool unitChanged = false;
  // Disables the states in the reverse of the order setPointers enabled them.
  for (int k = attributeCount - 1; k >= 0; --k) {
    if (!(flags & (1u << k))) continue;
    const AttributeInfo& info = attributeTable[k];
    if (!info.sizedPointer && !info.unsizedPointer) continue;
    if (GLenum unit = textureUnitOf(k, false)) {
      selectClientTexture(unit);
      unitChanged = true;
    }
    glDisableClientState(info.clientState);
  }
  if (unitChanged) selectClientTexture(GL_TEXTURE0);
  pointersSet = false;
}

namespace {

// Undoes what one draw call set up, in reverse order.
struct DrawScope {
  // A draw call binds and sets pointers only when they are not already in place, and undoes only
  // what it did itself, so a caller who binds and sets pointers once keeps them across many draws.
  LLVertexArray& array;
  bool bound = false;
  bool pointers = false;

  explicit DrawScope(LLVertexArray& a) : array(a) {
    if (array.vertexBuffer && !(array.vertexBuffer == LLVertexArray::boundVertexBuffer &&
                                array.indexBuffer == LLVertexArray::boundIndexBuffer)) {
      array.bind();
      bound = true;
    }
    if (!array.pointersSet) {
      array.setPointers();
      pointers = true;
    }
  }
  ~DrawScope() {
    if (pointers) array.unsetPointers();
    if (bound) LLVertexArray::unbind();
  }
};

// Resolves count -1 and checks that [first, first + count) lies within the available items.
bool drawSpan(int available, int first, int& count, const char* tooLong, const char* empty) {
  // first may equal available: for example, available 10 with first 10 and count -1 yields count 0
  // and returns true, hence the zero checks in the callers. With available 10, first 4 and count
  // -1, count becomes 6.
  if (first < 0 || first > available) {
    errorPrinter.newLine() << tooLong;
    return false;
  }
  if (count == -1) {
    count = available - first;
    return true;
  }
  if (count > available - first) {
    errorPrinter.newLine() << tooLong;
    return false;
  }
  if (count <= 0) {
    errorPrinter.newLine() << empty;
    return false;
  }
  return true;
}

}  // namespace

void LLVertexArray::draw(GLenum mode, int first, int count) {
  DrawScope scope(*this);
  // With a vertex buffer the scope has already bound the pair, so the uploaded count applies;
  // otherwise the client count applies.
  const int available = isBound() ? verticesInBuffer : activeSize;
  if (!drawSpan(
          available, first, count,
          "Requested draw() with a length parameter larger than the number of actual vertices you have, "
          "don't do that.",
          "Requested draw() with a length of 0 or with no internal data, nothing will be drawn"))
    return;
  glDrawArrays(mode, first, count);
}

void LLVertexArray::drawElements(GLenum mode, int first, int count) {
  DrawScope scope(*this);
  const int available = indexBuffer ? indicesInBuffer : indexCount();
  if (!drawSpan(
          available, first, count,
          "Requested drawElements() with a length paramater that is larger than the number of indices you "
          "actually have, don't do that.",
          "Requested drawElements() with a length of 0 or no internal index data, nothing will be drawn"))
    return;
  if (count == 0) return;
  const void* indices = indexBuffer ? bufferOffset(static_cast<size_t>(first) * 4)
                                    : static_cast<const void*>(indexData.data() + first);
  glDrawElements(mode, count, GL_UNSIGNED_INT, indices);
}

void LLVertexArray::drawRangeElements(GLenum mode, int start, int count) {
  DrawScope scope(*this);
  // Capped by the client list as well, because the vertex range is taken from indexData; for
  // example, 300 uploaded indices against 200 kept allows at most 200.
  const int available = isBound() ? indicesInBuffer : indexCount();
  if (!drawSpan(
          std::min(available, indexCount()), start, count,
          "Requested drawRangeElements() with a length paramater that is larger than the number of indices "
          "you actually have, don't do that.",
          "Requested drawRangeElements() with a length of 0 or no internal index data, nothing will be "
          "drawn"))
    return;
  if (count == 0) return;
  // The hint must hold the vertices the indices really name, or OpenGL may fetch the wrong ones.
  const auto span = std::minmax_element(indexData.begin() + start, indexData.begin() + start + count);
  const void* indices = indexBuffer ? bufferOffset(static_cast<size_t>(start) * 4)
                                    : static_cast<const void*>(indexData.data() + start);
  glDrawRangeElements(mode, *span.first, *span.second, count, GL_UNSIGNED_INT, indices);
}

void LLVertexArray::deleteBuffers() {
  // OpenGL unbinds and unmaps a buffer it deletes; keep our memory of both in step, or a later
  // array given the same recycled name would skip its bind and write through a stale mapping.
  if (isBound()) boundVertexBuffer = boundIndexBuffer = 0;
  if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
  if (indexBuffer) glDeleteBuffers(1, &indexBuffer);
  vertexBuffer = indexBuffer = 0;
  // Resetting the mapping counts and pointers lets a later upload and map start from nothing.
  mappedVertices = nullptr;
  mappedIndices = nullptr;
  for (int k = 0; k < attributeCount; ++k) mappedAttributes[k] = nullptr;
  vertexMapCount = indexMapCount = 0;
  vertexBoundByMap = indexBoundByMap = false;
}

// Unlike releaseGLResources, this also zeroes the uploaded counts.
void LLVertexArray::releaseBuffers() {
  deleteBuffers();
  verticesInBuffer = indicesInBuffer = 0;
}

void LLVertexArray::releaseGLResources() { deleteBuffers(); }
