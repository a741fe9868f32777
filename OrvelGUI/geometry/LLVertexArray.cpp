/*
 * Manages one interleaved vertex array and its 32-bit index list on the CPU side, handing out
 * vertex and index ranges through two FreeRangeLists and growing storage when no range fits.
 * computeLayout derives per-attribute offsets and the stride from the flags, and every storage
 * size depends on that layout. Freed index slots are zeroed, including in a mapped GPU buffer when
 * one is mapped. Freed vertices only go back to the free list.
 */
#include "geometry/LLVertexArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Printer_t.h"

// Row k describes flag bit k: bytes per vertex, component count, GL type, client-state array, then
// its pointer function; normals use the last column because glNormalPointer takes no size.
LLVertexArray::AttributeInfo LLVertexArray::attributeTable[LLVertexArray::attributeCount] = {
    {8, 2, GL_FLOAT, GL_TEXTURE_COORD_ARRAY, glTexCoordPointer, nullptr},
    {8, 2, GL_FLOAT, GL_TEXTURE_COORD_ARRAY, glTexCoordPointer, nullptr},
    {8, 2, GL_FLOAT, GL_TEXTURE_COORD_ARRAY, glTexCoordPointer, nullptr},
    {8, 2, GL_FLOAT, GL_TEXTURE_COORD_ARRAY, glTexCoordPointer, nullptr},
    {8, 2, GL_FLOAT, GL_TEXTURE_COORD_ARRAY, glTexCoordPointer, nullptr},
    {16, 4, GL_FLOAT, GL_COLOR_ARRAY, glColorPointer, nullptr},
    {12, 3, GL_FLOAT, GL_NORMAL_ARRAY, nullptr, glNormalPointer},
    {12, 3, GL_FLOAT, GL_COLOR_ARRAY, glColorPointer, nullptr},
    // No drawn array carries a secondary colour, so it has no pointer function.
    {12, 3, GL_FLOAT, GL_SECONDARY_COLOR_ARRAY, nullptr, nullptr},
    {16, 4, GL_FLOAT, GL_TEXTURE_COORD_ARRAY, glTexCoordPointer, nullptr},
    {12, 3, GL_FLOAT, GL_VERTEX_ARRAY, glVertexPointer, nullptr},
};

// Offsets start at -1, meaning absent, and negative counts are clamped to 0.
LLVertexArray::LLVertexArray(Attributes newFlags, int vertexCount, int indexSlots) {
  for (int k = 0; k < attributeCount; ++k) {
    attributeOffsets[k] = -1;
    mappedAttributes[k] = nullptr;
  }
  initialise(newFlags, std::max(vertexCount, 0), std::max(indexSlots, 0));
}

LLVertexArray::~LLVertexArray() {
  if (isSolidified()) deleteBuffers();
}

// The initial vertices count as in use and get no free range, while every initial index slot
// starts free.
void LLVertexArray::initialise(Attributes newFlags, int vertices, int indexSlots) {
  capacity = activeSize = vertices;
  indexData.assign(static_cast<size_t>(indexSlots), 0u);
  freeIndexRangeSet.insert(Range(0, indexSlots));
  for (int k = 0; k < attributeCount; ++k) mappedAttributes[k] = nullptr;
  // Position is always present, and the layout must exist before the storage is sized from
  // strideInFloats.
  flags = static_cast<Attributes>(newFlags | Position);
  computeLayout();
  vertexData.resize(static_cast<size_t>(capacity) * strideInFloats);
}

// Packs enabled attributes in table order; e.g. flags 0x460 set bits 5, 6 and 10, giving colour at
// 0, normal at 16, position at 28 and a stride of 40 bytes, or 10 floats.
void LLVertexArray::computeLayout() {
  int offset = 0;
  for (int k = 0; k < attributeCount; ++k) {
    if (flags & (1u << k)) {
      attributeOffsets[k] = offset;
      offset += attributeTable[k].byteSize;
    } else {
      attributeOffsets[k] = -1;
    }
  }
  stride = offset;
  strideInFloats = stride / 4;
}

// Growth reaches at least twice the current length; e.g. length 10 and n 12 allocate 20 floats,
// and calloc zeroes the new tail.
void LLVertexArray::VertexStorage::resize(size_t n) {
  if (n > room) {
    const size_t grown = std::max(n, 2 * length);
    float* fresh = static_cast<float*>(std::calloc(grown, sizeof(float)));
    if (!fresh) throw std::bad_alloc();
    if (length > 0) std::memcpy(fresh, floats, length * sizeof(float));
    std::free(floats);
    floats = fresh;
    room = grown;
  } else if (n > length) {
    // A shrink keeps the room, and what it cut off is still there.
    std::fill(floats + length, floats + n, 0.0f);
  }
  length = n;
}

// Points at attribute k of vertex 0 in the interleaved data; null when the attribute is absent or
// there is no storage.
float* LLVertexArray::AttributePointers::operator[](int k) const {
  if (array.attributeOffsets[k] < 0 || array.vertexData.empty()) return nullptr;
  return array.vertexData.data() + array.attributeOffsets[k] / 4;
}

void LLVertexArray::addAttributes(Attributes other) {
  // Another numbering: both texture-coordinate forms land on set 0, set 4 and position have no
  // counterpart there.
  if (other & (TexCoord0 | TexCoord4f)) flags |= TexCoord0;
  flags |= other & (TexCoord1 | TexCoord2 | TexCoord3 | Color4 | Normal | Color3 | SecondaryColor);
}

size_t LLVertexArray::vertexBufferBytes() const { return static_cast<size_t>(capacity) * stride; }

// Best fit comes first; otherwise the active size grows by n and the new tail is inserted
// unmerged. E.g. with 100 active vertices and a free (90, 4), allocating 6 returns 100 and leaves
// (90, 4) apart.
int LLVertexArray::allocateVertices(int n) {
  int start = freeVertexRangeSet.take(n);
  if (start >= 0) return start;
  expandVertices(activeSize + n);
  start = freeVertexRangeSet.take(n);
  if (start < 0) errorPrinter.newLine() << "curious, expanded but still not enough spaces?";
  return start;
}

// Works the same way for index slots, growing the index count by n.
int LLVertexArray::allocateIndices(int n) {
  int start = freeIndexRangeSet.take(n);
  if (start >= 0) return start;
  expandIndices(indexCount() + n);
  start = freeIndexRangeSet.take(n);
  if (start < 0) errorPrinter.newLine() << "curious, expanded the index partitions, still not enough space";
  return start;
}

void LLVertexArray::expandVertices(int m) {
  if (m < activeSize) {
    // Shrinking here would insert a free range of negative length and corrupt the allocator.
    errorPrinter.newLine() << "let me just say, expanding to a smaller size is a bad idea.\nJust sayin";
    return;
  }
  // An m equal to activeSize inserts an empty free range.
  freeVertexRangeSet.insert(Range(activeSize, m - activeSize));
  if (m > capacity) {
    // Capacity doubles from its current value, or from 1, until it holds m; e.g. 100 becomes 400
    // for m = 230.
    int newCapacity = capacity == 0 ? 1 : capacity;
    while (newCapacity < m) newCapacity *= 2;
    storeVertices(newCapacity);
  }
  activeSize = m;
}

void LLVertexArray::expandIndices(int m) {
  const int count = indexCount();
  if (m < count) {
    errorPrinter.newLine()
        << "once again with the expanding to a smaller number.\nIndex style this time.\nDon't be doing that";
    return;
  }
  freeIndexRangeSet.insert(Range(count, m - count));
  // A pending stored capacity is reserved first and the doubling may reserve more; an existing
  // index buffer is uploaded again after that growth.
  reserveStoredIndexCapacity();
  if (static_cast<size_t>(m) > indexData.capacity()) {
    size_t reserved = indexData.capacity() == 0 ? 1 : indexData.capacity();
    while (reserved < static_cast<size_t>(m)) reserved *= 2;
    indexData.reserve(reserved);
    if (indexBuffer) uploadIndices(GL_DYNAMIC_DRAW);
  }
  // The new slots are zero and lie in the free range inserted above.
  indexData.resize(static_cast<size_t>(m), 0u);
}

void LLVertexArray::freeVertexRange(Range v) {
  // A count of -1 means no range and is ignored without a message.
  if (v.count == -1) return;
  if (v.start < 0 || v.count < 0 || v.start + v.count > activeSize) {
    errorPrinter.newLine() << "Refusing to free the vertex range (" << v.start << ", " << v.count
                           << ") that lies outside the " << activeSize << " vertices in use";
    return;
  }
  // Only the total and the free list change; the vertex data stays as it was.
  freedVertexTotal += static_cast<uint32_t>(v.count);
  freeVertexRangeSet.insertMerged(v);
}

void LLVertexArray::freeIndexRange(Range r, bool inMappedBuffer) {
  if (r.count == -1) return;
  if (r.start < 0 || r.count < 0 || static_cast<size_t>(r.start) + r.count > indexData.size()) {
    errorPrinter.newLine() << "Refusing to free the index range (" << r.start << ", " << r.count
                           << ") that lies outside the " << indexCount() << " index slots";
    return;
  }
  // Slots are zeroed through the caller's mapping when asked for and one exists, and the CPU copy
  // is then zeroed too, so both agree.
  uint32_t* target = inMappedBuffer && mappedIndices ? mappedIndices : indexData.data();
  for (int x = r.start; x < r.start + r.count; ++x) {
    ORVEL_GEOMETRY_ASSERT_AS(static_cast<size_t>(x) < indexData.size(), "x < indexData.size()", kSource);
    target[x] = 0;
  }
  if (target != indexData.data())
    std::fill(indexData.begin() + r.start, indexData.begin() + r.start + r.count, 0u);
  freeIndexRangeSet.insertMerged(r);
}

void LLVertexArray::freeRanges(Range vertices, Range indices) {
  freeVertexRange(vertices);
  freeIndexRange(indices, true);
}

void LLVertexArray::freeRanges(const MeshRange& mesh) {
  // The 64-bit MeshRange fields are narrowed to int.
  freeRanges(Range(static_cast<int>(mesh.vertexStart), static_cast<int>(mesh.vertexCount)),
             Range(static_cast<int>(mesh.indexStart), static_cast<int>(mesh.indexCount)));
}

void LLVertexArray::freeRanges(const std::vector<Range>& vertices, const std::vector<Range>& indices) {
  for (const Range& v : vertices) freeVertexRange(v);
  // Freed slots are cleared in the index buffer too, so that a draw of the whole list skips them.
  // A caller that has mapped the indices gets them cleared through its own mapping below.
  if (!indices.empty() && indexBuffer && !mappedIndices) {
    // The array is bound only for the mapping, and its previous binding state is restored
    // afterwards.
    const bool wasBound = isBound();
    if (!wasBound) bind();
    uint32_t* mapped = static_cast<uint32_t*>(glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY));
    if (mapped) {
      for (const Range& r : indices) {
        // Empty or out-of-range ranges are skipped here; freeIndexRange below reports the
        // out-of-range ones.
        if (r.count <= 0 || r.start < 0 || static_cast<size_t>(r.start) + r.count > indexData.size())
          continue;
        std::fill(mapped + r.start, mapped + r.start + r.count, 0u);
      }
      glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    } else {
      errorPrinter.newLine() << "Could not map the index buffer to clear freed indices";
    }
    if (!wasBound) unbind();
  }
  for (const Range& r : indices) freeIndexRange(r, true);
}

void LLVertexArray::resize(int n) {
  if (n < 0) n = 0;
  // Shrinking drops or shortens free ranges beyond n; growing adds none, so the new vertices count
  // as in use. Storage is then resized to exactly n.
  if (n < activeSize) freeVertexRangeSet.trim(n);
  activeSize = n;
  if (n != capacity) storeVertices(n);
}

void LLVertexArray::setActiveSize(int n, bool reallocateStorage) {
  if (n < 0) n = 0;
  if (n < activeSize) freeVertexRangeSet.trim(n);
  activeSize = n;
  // Without reallocation, storage only ever grows.
  if (!reallocateStorage) {
    // Vertices beyond the storage cannot be in use.
    if (activeSize > capacity) storeVertices(activeSize);
    return;
  }
  storeVertices(n);
  // With reallocation the storage holds exactly n vertices, and an existing vertex buffer is
  // uploaded again.
  if (vertexBuffer) uploadVertices(GL_DYNAMIC_DRAW);
}

void LLVertexArray::reallocate() { storeVertices(capacity); }

void LLVertexArray::storeVertices(int n) {
  // capacity counts vertices; the float count follows from strideInFloats.
  capacity = n;
  vertexData.resize(static_cast<size_t>(capacity) * strideInFloats);
}

void LLVertexArray::reserveStoredIndexCapacity() {
  // A capacity remembered in storedIndexCapacity is reserved once, before the index vector next
  // grows, and then forgotten.
  if (storedIndexCapacity > indexData.capacity()) indexData.reserve(storedIndexCapacity);
  storedIndexCapacity = 0;
}

void LLVertexArray::clear() {
  // An array with no capacity is left untouched, its index data included.
  if (capacity == 0) return;
  // Swapping with empty containers releases their memory.
  VertexStorage().swap(vertexData);
  std::vector<uint32_t>().swap(indexData);
  storedIndexCapacity = 0;
  activeSize = capacity = 0;
  // The released storage holds nothing to hand out any more.
  freeVertexRangeSet.clear();
  freeIndexRangeSet.clear();
  if (vertexBuffer) {
    if (mappedVertices) errorPrinter.newLine() << "Do not use clear while data is mapped, that is a bad idea";
    // An existing vertex buffer is uploaded again from the now empty storage.
    uploadVertices(vertexUsage);
  }
}

void LLVertexArray::copyVertexDataFrom(int dst, const LLVertexArray& other, int first, int count) {
  // Equal flags mean equal layouts, which a raw copy of count * stride bytes needs; otherwise the
  // assert aborts.
  if (other.flags != flags) {
    errorPrinter.newLine() << "Cannot copy vertex data from an llva with a different set of arrays";
    ORVEL_GEOMETRY_ASSERT(0, kSource);
  }
  ORVEL_GEOMETRY_ASSERT(dst >= 0 && first >= 0 && count >= 0, kSource);
  // Bounds are checked against capacity, not the active size; the 64-bit sum keeps dst + count
  // from overflowing int.
  ORVEL_GEOMETRY_ASSERT_AS(static_cast<int64_t>(dst) + count <= capacity, "dst + count <= capacity", kSource);
  ORVEL_GEOMETRY_ASSERT_AS(static_cast<int64_t>(first) + count <= other.capacity,
                           "first + count <= other.capacity", kSource);
  if (count == 0) return;
  // memmove allows other to be this same array with overlapping ranges.
  std::memmove(vertexData.data() + static_cast<size_t>(dst) * strideInFloats,
               other.vertexData.data() + static_cast<size_t>(first) * strideInFloats,
               static_cast<size_t>(count) * stride);
}

void LLVertexArray::copyVertexDataFrom(const LLVertexArray& other, int first, int count) {
  copyVertexDataFrom(0, other, first, count);
}

void LLVertexArray::copyIndexDataFrom(int dst, const LLVertexArray& other, int first, int count) {
  ORVEL_GEOMETRY_ASSERT(dst >= 0 && first >= 0 && count >= 0, kSource);
  ORVEL_GEOMETRY_ASSERT(static_cast<size_t>(dst + count) <= indexData.size(), kSource);
  ORVEL_GEOMETRY_ASSERT(static_cast<size_t>(first + count) <= other.indexData.size(), kSource);
  if (count == 0) return;
  // Four bytes per 32-bit index.
  std::memmove(indexData.data() + dst, other.indexData.data() + first, static_cast<size_t>(count) * 4);
}

void LLVertexArray::copyIndexDataFrom(const LLVertexArray& other, int first, int count) {
  copyIndexDataFrom(0, other, first, count);
}

// The pushed slot gets no free range, so it counts as in use.
void LLVertexArray::pushIndex(uint32_t value) {
  reserveStoredIndexCapacity();
  indexData.push_back(value);
}

void LLVertexArray::setIndexCount(int n) {
  if (n < 0) n = 0;
  // Shrinking trims the free list; growth zero-fills the new slots and adds no free range.
  if (n < indexCount()) freeIndexRangeSet.trim(n);
  if (n > indexCount()) reserveStoredIndexCapacity();
  indexData.resize(static_cast<size_t>(n), 0u);
}

void LLVertexArray::clearIndices() {
  // Empties the index slots and their free list; vertex storage is kept.
  indexData.clear();
  freeIndexRangeSet.clear();
}

void LLVertexArray::contractIndices() {
  errorPrinter.newLine() << "Index array contraction not yet supported, probably isn't necessary anyway";
}
