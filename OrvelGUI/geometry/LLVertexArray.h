// The one vertex container of the engine: the attributes of each vertex interleaved in one float
// block, 32-bit indices beside it, and a best-fit sub-allocator that lets many meshes share one
// array, one pair of OpenGL buffer objects and one draw call.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/ResourceWrapper.h"
#include "core/UseCounter.h"
#include "geometry/FreeRangeList.h"
#include "geometry/GeometryAssert.h"
#include "geometry/MeshRange.h"

class LLVertexArray : public ResourceWrapper, public UseCounter<LLVertexArray> {
 public:
  // Bit k of the flag word selects entry k of the attribute table.
  typedef uint16_t Attributes;
  static const Attributes TexCoord0 = 0x001;
  static const Attributes TexCoord1 = 0x002;
  static const Attributes TexCoord2 = 0x004;
  static const Attributes TexCoord3 = 0x008;
  static const Attributes TexCoord4 = 0x010;
  static const Attributes Color4 = 0x020;
  static const Attributes Normal = 0x040;
  static const Attributes Color3 = 0x080;
  static const Attributes SecondaryColor = 0x100;
  static const Attributes TexCoord4f = 0x200;
  static const Attributes Position = 0x400;

  typedef void(GLAPIENTRY* SizedPointerFunction)(GLint, GLenum, GLsizei, const void*);
  typedef void(GLAPIENTRY* UnsizedPointerFunction)(GLenum, GLsizei, const void*);

  struct AttributeInfo {
    int byteSize;
    int componentCount;
    GLenum type;
    GLenum clientState;
    SizedPointerFunction sizedPointer;
    UnsizedPointerFunction unsizedPointer;
  };

  static const int attributeCount = 11;
  static AttributeInfo attributeTable[attributeCount];

  // A range of vertices or index slots; a count of -1 means no range.
  typedef FreeRange Range;
  typedef FreeRangeList RangeSet;

  LLVertexArray(Attributes flags, int vertexCount, int indexCount);
  ~LLVertexArray() override;
  // An array owns its buffer objects; two arrays never share them.
  LLVertexArray(const LLVertexArray&) = delete;
  LLVertexArray& operator=(const LLVertexArray&) = delete;

  Attributes getFlags() const { return flags; }
  int indexCount() const { return static_cast<int>(indexData.size()); }
  // Index slots the array has room for: the reserved capacity of indexData, or the capacity a
  // record stored while nothing has grown the list into it yet.
  size_t indexCapacity() const { return std::max(indexData.capacity(), storedIndexCapacity); }
  void addAttributes(Attributes other);
  size_t vertexBufferBytes() const;

  // Addresses of one attribute of vertex x, inside the mapped buffer object while it is mapped.
  float* accV(int x) { return attributeAt(10, x); }
  float* accN(int x) { return attributeAt(6, x); }
  float* accC(int x) { return attributeAt(5, x); }
  float* accT(int set, int x) {
    ORVEL_GEOMETRY_ASSERT(set >= 0 && set <= 4, kSource);
    return attributeAt(set, x);
  }
  float* accC3f(int x) { return attributeAt(7, x); }
  float* accC2(int x) { return attributeAt(8, x); }
  float* accT4f(int x) { return attributeAt(9, x); }
  uint32_t* accI(int x) {
    ORVEL_GEOMETRY_ASSERT(x >= 0, kSource);
    ORVEL_GEOMETRY_ASSERT_AS(static_cast<size_t>(x) < indexData.size(), "x < indexData.size()", kSource);
    return (mappedIndices ? mappedIndices : indexData.data()) + x;
  }
  void setIndex(int i, uint32_t value) {
    ORVEL_GEOMETRY_ASSERT_AS(i >= 0, "x >= 0", kSource);
    ORVEL_GEOMETRY_ASSERT_AS(static_cast<size_t>(i) < indexData.size(), "x < indexData.size()", kSource);
    (mappedIndices ? mappedIndices : indexData.data())[i] = value;
  }

  // First of n consecutive free vertices (index slots), growing the array when none fit.
  int allocateVertices(int n);
  int allocateIndices(int n);
  // Returns ranges to the free lists, merging them with free neighbours; freed index slots are
  // set to 0. A range with count -1 is skipped.
  void freeRanges(Range vertices, Range indices);
  void freeRanges(const std::vector<Range>& vertices, const std::vector<Range>& indices);
  void freeRanges(const MeshRange& mesh);
  void expandVertices(int newActiveSize);
  void expandIndices(int newIndexCount);

  void resize(int n);
  void setActiveSize(int n, bool reallocateStorage);
  void reallocate();
  void clear();
  void copyVertexDataFrom(int dst, const LLVertexArray& other, int first, int count);
  void copyVertexDataFrom(const LLVertexArray& other, int first, int count);
  void copyIndexDataFrom(int dst, const LLVertexArray& other, int first, int count);
  void copyIndexDataFrom(const LLVertexArray& other, int first, int count);
  void pushIndex(uint32_t value);
  void setIndexCount(int n);
  void clearIndices();
  void contractIndices();

  // OpenGL side: buffer objects, binding, mapping, client-array pointers and drawing.
  void solidify(GLenum usage);
  void solidify(GLenum vertexUsageHint, GLenum indexUsageHint);
  void uploadVertices(GLenum usage);
  void uploadIndices(GLenum usage);
  // Index slots first to first + count - 1 into the bound index buffer.
  void uploadIndexRange(int first, int count);
  void resolidify();
  void bufferSubData();
  bool isSolidified() const { return vertexBuffer != 0 || indexBuffer != 0; }
  void bind();
  static void unbind();
  bool isBound() const;
  void map(GLenum access);
  void unmap();
  void mapIndices(GLenum access);
  void unmapIndices();
  void setPointers();
  void unsetPointers();
  // A count of -1 draws everything from first on.
  void draw(GLenum mode, int first, int count);
  void drawElements(GLenum mode, int first, int count);
  // Draws count indices from index slot start, declaring the smallest and largest vertex they use.
  void drawRangeElements(GLenum mode, int start, int count);
  void releaseBuffers();
  void releaseGLResources() override;

  // The saved record, as model caches store whole arrays.
  float getVersion() override { return 0.1f; }
  int32_t getResourceType() override { return 4; }
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  // A damaged record is reported, marks the stream failed and leaves the array as it was.
  void unserializeData(Orvel::stream& stream) override;

  const RangeSet& freeVertexRanges() const { return freeVertexRangeSet; }
  const RangeSet& freeIndexRanges() const { return freeIndexRangeSet; }

  // The buffer pair last bound through this class, (0, 0) when none is.
  static GLuint boundVertexBuffer;
  static GLuint boundIndexBuffer;

  // The interleaved vertices: capacity x strideInFloats floats, zero where nothing was written,
  // and always all of them, as in any vector, so that a const read writes nothing. Fresh room
  // comes as zeroed pages from the system (calloc) and stays untouched until written: room that
  // nothing has written yet, as a record read back may name far beyond its data, takes address
  // space but no memory.
  class VertexStorage {
   public:
    typedef float value_type;
    typedef float* iterator;
    typedef const float* const_iterator;

    VertexStorage() = default;
    ~VertexStorage() { std::free(floats); }
    VertexStorage(const VertexStorage&) = delete;
    VertexStorage& operator=(const VertexStorage&) = delete;

    size_t size() const { return length; }
    bool empty() const { return length == 0; }
    size_t capacity() const { return room; }
    float* data() { return floats; }
    const float* data() const { return floats; }
    float& operator[](size_t i) { return floats[i]; }
    const float& operator[](size_t i) const { return floats[i]; }
    iterator begin() { return floats; }
    iterator end() { return floats + length; }
    const_iterator begin() const { return floats; }
    const_iterator end() const { return floats + length; }
    bool operator==(const VertexStorage& other) const {
      return length == other.length && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const VertexStorage& other) const { return !(*this == other); }

   private:
    friend class LLVertexArray;
    // Sets the length to n floats, the new ones zero; grows as a vector does.
    void resize(size_t n);
    void swap(VertexStorage& other) {
      std::swap(floats, other.floats);
      std::swap(length, other.length);
      std::swap(room, other.room);
    }

    float* floats = nullptr;
    size_t length = 0;
    size_t room = 0;
  };

  // Entry k is the address of attribute k in vertex 0 of the storage, null for an attribute the
  // array does not carry or while there is no storage.
  class AttributePointers {
   public:
    float* operator[](int k) const;

   private:
    friend class LLVertexArray;
    explicit AttributePointers(LLVertexArray& owner) : array(owner) {}
    LLVertexArray& array;
  };

  Attributes flags = 0;
  VertexStorage vertexData;
  int capacity = 0;
  int activeSize = 0;
  std::vector<uint32_t> indexData;
  int stride = 0;
  int strideInFloats = 0;
  int attributeOffsets[attributeCount];
  AttributePointers attributePointers{*this};
  float* mappedAttributes[attributeCount];
  uint32_t* mappedIndices = nullptr;
  uint32_t freedVertexTotal = 0;

  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  int verticesInBuffer = 0;
  int indicesInBuffer = 0;
  GLenum vertexUsage = 0;
  GLenum indexUsage = 0;
  void* mappedVertices = nullptr;
  int vertexMapCount = 0;
  int indexMapCount = 0;
  bool vertexBoundByMap = false;
  bool indexBoundByMap = false;
  bool pointersSet = false;
  uint32_t glTypeA = GL_FLOAT;
  uint32_t glTypeB = GL_FLOAT;

 private:
  static constexpr const char* kSource = "OrvelGUI/LLVertexArray";

  float* attributeAt(int k, int x) {
    ORVEL_GEOMETRY_ASSERT_AS(attributeOffsets[k] >= 0, "the array carries the attribute", kSource);
    ORVEL_GEOMETRY_ASSERT(x >= 0, kSource);
    ORVEL_GEOMETRY_ASSERT(x < activeSize, kSource);
    float* base = mappedAttributes[k] ? mappedAttributes[k] : vertexData.data() + attributeOffsets[k] / 4;
    return base + x * strideInFloats;
  }

  void initialise(Attributes newFlags, int vertices, int indexSlots);
  void computeLayout();
  void storeVertices(int n);
  // A read record leaves the index list its slots in use only; this reserves the stored room once
  // the list grows into it.
  void reserveStoredIndexCapacity();
  void freeVertexRange(Range v);
  void freeIndexRange(Range r, bool inMappedBuffer);
  bool pairIsBound() const { return vertexBuffer == boundVertexBuffer && indexBuffer == boundIndexBuffer; }
  static bool glError();
  void deleteBuffers();
  bool readRecord(Orvel::stream& stream);

  RangeSet freeVertexRangeSet;
  RangeSet freeIndexRangeSet;
  size_t storedIndexCapacity = 0;
};
