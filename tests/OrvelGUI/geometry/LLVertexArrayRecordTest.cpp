/*
 * Tests how an LLVertexArray is written to a record and read back through an mstream: the byte
 * layout, plain and compressed round trips, refusal of damaged records, and the capacities a
 * record stores beyond the data it holds. recordOf sizes a buffer by getSerializedSize and checks
 * that serializeData fills it exactly; readBack reads such a record into a fresh array with the
 * same flags. The twin tests apply the same calls to the writer and to the array read back, each
 * paired with its own neighbour. They require identical storage, ranges and records, and identical
 * assertion deaths for slots out of bounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"

namespace {

typedef LLVertexArray::Range Range;

// The stream must end at exactly getSerializedSize bytes, so a size that overstates or understates
// the record shows up here.
std::vector<unsigned char> recordOf(LLVertexArray& array) {
  std::vector<unsigned char> bytes(array.getSerializedSize());
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  array.serializeData(out);
  EXPECT_EQ(out.bytesWritten(), bytes.size());
  return bytes;
}

// The 0x460 array of two vertices and three indices, with nothing free.
LLVertexArray* smallArray() {
  // The constructor's three index slots are handed out from 0 and then overwritten with {1, 0, 1};
  // float f of vertex v holds 0.5 times v*10+f, so the second float of vertex 0 is 0.5.
  LLVertexArray* array = new LLVertexArray(0x460, 2, 3);
  EXPECT_EQ(array->allocateIndices(3), 0);
  for (int v = 0; v < 2; ++v)
    for (int f = 0; f < 10; ++f) array->vertexData[v * 10 + f] = 0.5f * (v * 10 + f);
  array->indexData = {1, 0, 1};
  return array;
}

void expectSameArray(LLVertexArray& a, LLVertexArray& b) {
  EXPECT_EQ(a.getFlags(), b.getFlags());
  EXPECT_EQ(a.stride, b.stride);
  EXPECT_EQ(a.activeSize, b.activeSize);
  EXPECT_EQ(a.capacity, b.capacity);
  EXPECT_EQ(a.indexData, b.indexData);
  EXPECT_EQ(a.indexCapacity(), b.indexCapacity());
  // Only the floats of the active vertices are compared; the room past activeSize may differ.
  EXPECT_TRUE(std::equal(a.vertexData.begin(), a.vertexData.begin() + a.activeSize * a.strideInFloats,
                         b.vertexData.begin()));
  EXPECT_EQ(std::vector<Range>(a.freeVertexRanges().begin(), a.freeVertexRanges().end()),
            std::vector<Range>(b.freeVertexRanges().begin(), b.freeVertexRanges().end()));
  EXPECT_EQ(std::vector<Range>(a.freeIndexRanges().begin(), a.freeIndexRanges().end()),
            std::vector<Range>(b.freeIndexRanges().begin(), b.freeIndexRanges().end()));
  EXPECT_EQ(a.freedVertexTotal, b.freedVertexTotal);
}

template <typename T>
T fieldAt(const std::vector<unsigned char>& bytes, size_t offset) {
  // memcpy reads fields at offsets such as 18 and 22, which are not aligned for their type.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <typename T>
void setField(std::vector<unsigned char>& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

TEST(LLVertexArrayRecordTest, LayoutOfTheSmallExample) {
  std::unique_ptr<LLVertexArray> array(smallArray());
  // 146 bytes are a 42-byte header, then 2 vertices of 40 bytes from offset 42, then 3 indices of
  // 4 bytes from offset 122, then 12 trailing bytes from offset 134 that begin with the two
  // free-range counts.
  EXPECT_EQ(array->getSerializedSize(), 146u);
  const std::vector<unsigned char> bytes = recordOf(*array);
  EXPECT_EQ(fieldAt<uint64_t>(bytes, 0), 146u);
  EXPECT_EQ(fieldAt<int32_t>(bytes, 8), 4);
  EXPECT_EQ(fieldAt<float>(bytes, 12), 0.1f);
  EXPECT_EQ(fieldAt<uint16_t>(bytes, 16), 0x460);
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 18), 0x1406u);
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 22), 0x1406u);
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 26), 2u);  // capacity
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 30), 2u);  // in use
  // The stored index capacity is the reserved capacity of indexData, not its size of 3.
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 34), static_cast<uint32_t>(array->indexData.capacity()));
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 38), 3u);
  EXPECT_EQ(fieldAt<float>(bytes, 42 + 4), 0.5f);  // second float of vertex 0
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 122), 1u);    // first index
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 134), 0u);    // no free vertex ranges
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 138), 0u);
}

TEST(LLVertexArrayRecordTest, ReadingGivesBackTheArrayThatWasWritten) {
  LLVertexArray array(0x461, 1, 0);
  // One vertex plus six allocated makes seven; the freed ranges then leave slots that the copy's
  // allocator must hand out as the original's would.
  array.allocateVertices(6);
  array.allocateIndices(10);
  for (int v = 0; v < array.activeSize; ++v) array.accV(v)[2] = static_cast<float>(v);
  for (int i = 0; i < 10; ++i) *array.accI(i) = 10 - i;
  array.freeRanges(Range(2, 3), Range(4, 2));
  array.freeRanges(Range(6, 1), Range(8, 1));
  // Reserved index room beyond the ten indices held makes the record carry a capacity larger than
  // its count.
  ASSERT_GT(array.indexData.capacity(), array.indexData.size());

  std::vector<unsigned char> bytes = recordOf(array);
  LLVertexArray copy(0x461, 0, 0);
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
  copy.unserializeData(in);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.bytesRead(), bytes.size());
  expectSameArray(array, copy);
  EXPECT_EQ(copy.indexCount(), 10) << "the index count comes back, not the reserved capacity";
  EXPECT_EQ(copy.accV(5)[2], 5.0f) << "attribute pointers follow the new storage";
  // Vertices 2 to 4 were freed, so three new vertices are placed at 2.
  EXPECT_EQ(copy.allocateVertices(3), 2) << "the allocator state comes back with the array";
}

// Whatever shape the array has taken since it was made, its own record reads back with the
// capacities it stored, and writing the copy gives the same bytes again.
TEST(LLVertexArrayRecordTest, EveryWrittenShapeReadsBackWithItsCapacities) {
  struct Case {
    const char* what;
    LLVertexArray* (*make)();
  };
  // Each case gives the array a different shape: cut by setActiveSize or setIndexCount so that
  // capacity exceeds use, grown by the allocators with ranges freed, built to exact size, or
  // empty.
  const std::vector<Case> cases = {
      {"5,000 vertices cut to 10",
       [] {
         LLVertexArray* a = new LLVertexArray(0x460, 5000, 6);
         for (int v = 0; v < 5000; ++v) a->accV(v)[0] = static_cast<float>(v);
         a->setActiveSize(10, false);
         return a;
       }},
      {"4,000 index slots cut to 10",
       [] {
         LLVertexArray* a = new LLVertexArray(0x461, 4, 4000);
         // Index i holds i % 4, so every index names one of the 4 vertices.
         for (int i = 0; i < 4000; ++i) *a->accI(i) = static_cast<uint32_t>(i % 4);
         a->setIndexCount(10);
         return a;
       }},
      {"both cut, nothing left in use",
       [] {
         LLVertexArray* a = new LLVertexArray(0x400, 3000, 3000);
         a->setActiveSize(0, false);
         a->setIndexCount(0);
         return a;
       }},
      {"grown by the allocators",
       [] {
         LLVertexArray* a = new LLVertexArray(0x460, 1, 0);
         for (int q = 0; q < 300; ++q) {
           const int v = a->allocateVertices(4);
           const int i = a->allocateIndices(6);
           for (int j = 0; j < 6; ++j) *a->accI(i + j) = static_cast<uint32_t>(v + j % 4);
         }
         // 300 quads give 1 + 1200 vertices and 1800 indices; Range(40, 400) frees vertices 40 to
         // 439 and Range(60, 600) frees indices 60 to 659.
         a->freeRanges(Range(40, 400), Range(60, 600));
         return a;
       }},
      {"grown then freed down to one mesh",
       [] {
         LLVertexArray* a = new LLVertexArray(0x460, 1, 0);
         a->allocateVertices(4000);
         a->allocateIndices(6000);
         // Range(4, 3996) frees vertices 4 to 3999, and Range(6, 5994) frees indices 6 to 5999.
         a->freeRanges(Range(4, 3996), Range(6, 5994));
         return a;
       }},
      {"exact, as a model is made", [] { return new LLVertexArray(0x421, 7, 9); }},
      {"empty", [] { return new LLVertexArray(0x400, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<LLVertexArray> array(c.make());
    const std::vector<unsigned char> bytes = recordOf(*array);

    // The copy starts empty with the same flags, and errors are captured so that a refusal can be
    // shown in the failure message.
    LLVertexArray copy(array->getFlags(), 0, 0);
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    Orvel::mstream in(const_cast<unsigned char*>(bytes.data()), bytes.size(), Orvel::ReadWrite);
    copy.unserializeData(in);
    errorPrinter.capturing = false;
    if (in.failed()) {
      ADD_FAILURE() << "refused: " << errorPrinter.captureBuffer;
      continue;
    }
    EXPECT_EQ(in.bytesRead(), bytes.size());
    EXPECT_EQ(copy.capacity, array->capacity);
    EXPECT_EQ(copy.activeSize, array->activeSize);
    EXPECT_EQ(copy.indexData, array->indexData);
    EXPECT_EQ(recordOf(copy), bytes) << "the copy stores the same capacities";

    // The stored room is there to be used: growing into it keeps the capacity and the data.
    const int room = copy.capacity - copy.activeSize;
    // Allocating exactly the free room, capacity minus activeSize, must not grow the storage; the
    // last new vertex is then written to show it can be used.
    const int first = copy.allocateVertices(room);
    EXPECT_EQ(copy.capacity, array->capacity);
    if (room > 0) copy.accV(first + room - 1)[1] = 3;
    for (int v = 0; v < array->activeSize; ++v) ASSERT_EQ(copy.accV(v)[0], array->accV(v)[0]) << v;
    // Eight more indices may grow indexData past its stored capacity, and the indices read must
    // survive that.
    const int indexFirst = copy.allocateIndices(8);
    EXPECT_EQ(std::vector<uint32_t>(copy.indexData.begin(), copy.indexData.begin() + array->indexCount()),
              array->indexData);
    *copy.accI(indexFirst + 7) = 1;
  }
  errorPrinter.captureBuffer.clear();
}

TEST(LLVertexArrayRecordTest, CompressedRecordRoundTrips) {
  LLVertexArray array(0x460, 1, 0);
  for (int q = 0; q < 50; ++q) {
    // Fifty quads of four vertices and four indices, each vertex tagged with its quad number, give
    // the record runs of repeated values to compress.
    const int v = array.allocateVertices(4);
    const int i = array.allocateIndices(4);
    for (int j = 0; j < 4; ++j) {
      array.accV(v + j)[0] = static_cast<float>(q);
      *array.accI(i + j) = static_cast<uint32_t>(v + j);
    }
  }
  array.freeRanges(Range(5, 8), Range(16, 8));
  // Twice the plain size plus 64 bytes leaves room even for a compressed record larger than the
  // plain one.
  std::vector<unsigned char> bytes(array.getSerializedSize() * 2 + 64);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  size_t written = 0;
  ASSERT_TRUE(array.serializeCompressed(out, &written));
  EXPECT_LT(written, array.getSerializedSize());

  LLVertexArray copy(0x460, 0, 0);
  // Only the written bytes are offered, so the reader must stop within them.
  Orvel::mstream in(bytes.data(), written, Orvel::ReadWrite);
  EXPECT_TRUE(copy.unserializeCompressed(in));
  expectSameArray(array, copy);
}

TEST(LLVertexArrayRecordTest, DamagedRecordsAreRefusedAndLeaveTheArrayAlone) {
  std::unique_ptr<LLVertexArray> original(smallArray());
  // Freeing one vertex range and one index range adds range entries to the end of the record; the
  // last three cases damage those entries by offsets counted back from the end.
  original->freeRanges(Range(1, 1), Range(2, 1));
  const std::vector<unsigned char> good = recordOf(*original);

  struct Case {
    const char* what;
    void (*damage)(std::vector<unsigned char>&);
  };
  // Offsets follow the layout test: 0 is the record size, 26 the capacity, 30 the vertices in use,
  // 34 the index capacity and 38 the index count. One more than (256 << 20) / 40 = 6710886
  // vertices of 40 bytes, or one more than 64 << 20 indices, passes the limit. A capacity and use
  // of 40 claim 1600 bytes of vertices where only 80 are present.
  const std::vector<Case> cases = {
      {"more in use than the capacity", [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 30, 3); }},
      {"more indices than the index capacity",
       [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 38, fieldAt<uint32_t>(b, 34) + 1); }},
      {"a huge capacity", [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 26, 0xFFFFFFF0u); }},
      {"a vertex capacity past the limit of any mesh",
       [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 26, (256u << 20) / 40 + 1); }},
      {"an index capacity past the limit of any mesh",
       [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 34, (64u << 20) + 1); }},
      {"counts beyond the data present",
       [](std::vector<unsigned char>& b) {
         setField<uint32_t>(b, 26, 40);
         setField<uint32_t>(b, 30, 40);
       }},
      {"a size beyond the stream", [](std::vector<unsigned char>& b) { setField<uint64_t>(b, 0, 1000); }},
      {"a size too small for the fields",
       [](std::vector<unsigned char>& b) { setField<uint64_t>(b, 0, 20); }},
      {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() - 5); }},
      {"a free range past the end",
       [](std::vector<unsigned char>& b) { setField<int32_t>(b, b.size() - 16, 7); }},
      {"a negative free range",
       [](std::vector<unsigned char>& b) { setField<int32_t>(b, b.size() - 4, -3); }},
      {"range counts that disagree with the size",
       [](std::vector<unsigned char>& b) { setField<uint32_t>(b, b.size() - 28, 5); }},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = good;
    c.damage(bytes);
    // The target holds its own flags, three vertices, two indices and one marked float; after each
    // refusal all four must be unchanged, and the printer must show the "<!>" marker.
    LLVertexArray target(0x400, 3, 2);
    target.accV(2)[0] = 4;
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
    target.unserializeData(in);
    errorPrinter.capturing = false;
    EXPECT_TRUE(in.failed()) << c.what;
    EXPECT_NE(errorPrinter.captureBuffer.find("<!>"), std::string::npos) << c.what;
    EXPECT_EQ(target.getFlags(), 0x400) << c.what;
    EXPECT_EQ(target.activeSize, 3) << c.what;
    EXPECT_EQ(target.indexCount(), 2) << c.what;
    EXPECT_EQ(target.accV(2)[0], 4) << c.what;
  }
  errorPrinter.captureBuffer.clear();
}

// A record keeps the room it stored, however far beyond its data, up to the limits of any mesh:
// the vertex room is there at once, as zeros, and the index room is reserved once the list grows
// into it.
TEST(LLVertexArrayRecordTest, StoredRoomIsKeptUpToTheLimitsOfAnyMesh) {
  std::unique_ptr<LLVertexArray> original(smallArray());  // 2 vertices of 10 floats, 3 indices
  const std::vector<unsigned char> good = recordOf(*original);
  struct Case {
    uint32_t capacity, indexCapacity;
  };
  // 1029 and 1031 lie 1025 beyond twice the data held; 6710886 vertices of 40 bytes are the
  // largest room below 256 MB, and 64 << 20 indices of 4 bytes make 256 MB.
  const Case cases[] = {
      {2 * 2 + 1025, 3},
      {2, 2 * 3 + 1025},
      {(256u << 20) / 40, 3},  // the largest vertex room of this layout
      {2, 64u << 20},          // 256 MB of index room beside three indices
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity) + " " + std::to_string(c.indexCapacity));
    std::vector<unsigned char> bytes = good;
    setField<uint32_t>(bytes, 26, c.capacity);
    setField<uint32_t>(bytes, 34, c.indexCapacity);
    LLVertexArray target(0x400, 3, 2);
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
    target.unserializeData(in);
    errorPrinter.capturing = false;
    ASSERT_FALSE(in.failed()) << errorPrinter.captureBuffer;
    EXPECT_EQ(target.capacity, static_cast<int>(c.capacity));
    EXPECT_EQ(target.indexCapacity(), c.indexCapacity);
    EXPECT_EQ(target.activeSize, 2);
    // The vertex room is allocated at once: capacity times 10 floats, with zeros past the 20
    // floats read.
    ASSERT_EQ(target.vertexData.size(), c.capacity * 10u);
    if (c.capacity > 2) {
      EXPECT_EQ(target.vertexData[2 * 10], 0.0f) << "the room begins as zeros";
      EXPECT_EQ(target.vertexData[c.capacity * 10u - 1], 0.0f);
    }
    // The index room is only remembered: indexData reserves just the 3 indices read, yet the
    // rewritten record still names the full index capacity.
    EXPECT_EQ(target.indexData.capacity(), 3u) << "only the indices held are allocated";
    EXPECT_EQ(recordOf(target), bytes);
  }

  // Growing into the room keeps the capacity, as it promised, and what was read.
  std::vector<unsigned char> bytes = good;
  setField<uint32_t>(bytes, 26, 600);
  setField<uint32_t>(bytes, 34, 500);
  LLVertexArray target(0x460, 0, 0);
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
  target.unserializeData(in);
  ASSERT_FALSE(in.failed());
  // Vertices 0 and 1 were read, so five new ones start at 2 inside the 600 stored, with no
  // reallocation; the index allocator likewise starts at 3 and reserves the stored 500.
  EXPECT_EQ(target.allocateVertices(5), 2);
  EXPECT_EQ(target.capacity, 600);
  EXPECT_EQ(target.vertexData.size(), 600u * 10);
  EXPECT_EQ(target.accV(1)[2], original->accV(1)[2]);
  EXPECT_EQ(target.allocateIndices(4), 3);
  EXPECT_EQ(target.indexData.capacity(), 500u);
  EXPECT_EQ(target.indexCapacity(), 500u);
  EXPECT_EQ(*target.accI(0), 1u);
  errorPrinter.captureBuffer.clear();
}

}  // namespace

namespace {

// Room for 1,000 vertices and 800 index slots, cut to the 4 vertices and 6 indices of one quad:
// its record stores all the room but holds only the quad, so the copy read from it has the room
// to allocate while the array that wrote it has it allocated already.
LLVertexArray* cutQuad() {
  // Values are written while the whole room is active; setActiveSize and setIndexCount then cut
  // use to 4 vertices and 6 indices while the writer keeps its storage.
  LLVertexArray* a = new LLVertexArray(0x460, 1000, 800);
  for (int v = 0; v < 4; ++v) {
    a->accC(v)[0] = 0.25f * v;
    a->accN(v)[1] = 1;
    a->accV(v)[2] = static_cast<float>(v + 1);
  }
  const uint32_t quad[] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) *a->accI(i) = quad[i];
  a->setActiveSize(4, false);
  a->setIndexCount(6);
  return a;
}

LLVertexArray* readBack(LLVertexArray& array) {
  const std::vector<unsigned char> bytes = recordOf(array);
  // The copy starts with no storage, so everything it holds comes from the record.
  LLVertexArray* copy = new LLVertexArray(array.getFlags(), 0, 0);
  Orvel::mstream in(const_cast<unsigned char*>(bytes.data()), bytes.size(), Orvel::ReadWrite);
  copy->unserializeData(in);
  EXPECT_FALSE(in.failed());
  return copy;
}

// A second array of the same layout for the copies in either direction.
LLVertexArray* neighbour() {
  LLVertexArray* a = new LLVertexArray(0x460, 8, 8);
  for (int v = 0; v < 8; ++v) a->accV(v)[0] = 100.0f + v;
  for (int i = 0; i < 8; ++i) *a->accI(i) = static_cast<uint32_t>(7 - i);
  return a;
}

// Unlike expectSameArray, this compares the whole vertexData, room included, and the records of
// both arrays byte for byte.
void expectTwins(LLVertexArray& original, LLVertexArray& twin) {
  EXPECT_EQ(twin.capacity, original.capacity);
  EXPECT_EQ(twin.activeSize, original.activeSize);
  EXPECT_EQ(twin.vertexBufferBytes(), original.vertexBufferBytes());
  EXPECT_EQ(twin.indexCapacity(), original.indexCapacity());
  EXPECT_TRUE(twin.vertexData == original.vertexData) << "the whole storage, room included";
  EXPECT_EQ(twin.indexData, original.indexData);
  EXPECT_EQ(std::vector<Range>(twin.freeVertexRanges().begin(), twin.freeVertexRanges().end()),
            std::vector<Range>(original.freeVertexRanges().begin(), original.freeVertexRanges().end()));
  EXPECT_EQ(std::vector<Range>(twin.freeIndexRanges().begin(), twin.freeIndexRanges().end()),
            std::vector<Range>(original.freeIndexRanges().begin(), original.freeIndexRanges().end()));
  EXPECT_EQ(recordOf(twin), recordOf(original));
}

// apply receives the array under test and a neighbour of the same layout, for cases that copy
// between two arrays.
struct TwinCase {
  const char* what;
  void (*apply)(LLVertexArray& array, LLVertexArray& other);
};

}  // namespace

// Whatever a caller does within the room a record stores, the array read from the record does
// what the array that wrote it does.
TEST(LLVertexArrayRecordTest, ReadArrayBehavesAsTheArrayThatWroteIt) {
  // Vertex copies at 500 and 996 lie inside the room, with 996 + 4 reaching the capacity of 1000
  // exactly. Allocating 996 fills the room and 997 exceeds it by one; index counts of 800 and 801
  // fall on the index room and one past it.
  const TwinCase cases[] = {
      {"nothing: written again", [](LLVertexArray&, LLVertexArray&) {}},
      {"the last index set", [](LLVertexArray& a, LLVertexArray&) { a.setIndex(5, 9); }},
      {"every float written through the storage up to vertexBufferBytes",
       [](LLVertexArray& a, LLVertexArray&) {
         float* floats = a.vertexData.data();
         for (size_t f = 0; f < a.vertexBufferBytes() / sizeof(float); ++f)
           floats[f] = static_cast<float>(f % 97);
       }},
      {"every position written through the attribute pointer up to the capacity",
       [](LLVertexArray& a, LLVertexArray&) {
         // This writes through the raw attribute pointer across all 1000 slots, room included, so
         // both arrays must already hold storage there.
         float* position = a.attributePointers[10];
         for (int v = 0; v < a.capacity; ++v) position[v * a.strideInFloats + 1] = static_cast<float>(v);
       }},
      {"written through the accessors",
       [](LLVertexArray& a, LLVertexArray&) {
         a.accV(3)[0] = 8;
         a.accN(0)[2] = -1;
         a.accC(2)[3] = 0.5f;
         *a.accI(1) = 4;
       }},
      {"vertices copied out of the room",
       [](LLVertexArray& a, LLVertexArray& other) {
         other.copyVertexDataFrom(0, a, 500, 4);
         other.copyVertexDataFrom(4, a, 996, 4);
       }},
      {"vertices copied into the room",
       [](LLVertexArray& a, LLVertexArray& other) {
         a.copyVertexDataFrom(500, other, 0, 4);
         a.copyVertexDataFrom(996, other, 4, 4);
       }},
      {"vertices copied from the room over those in use",
       [](LLVertexArray& a, LLVertexArray&) { a.copyVertexDataFrom(a, 700, 4); }},
      {"vertices in use grown into the room",
       [](LLVertexArray& a, LLVertexArray&) { a.setActiveSize(600, false); }},
      {"vertices in use grown past the room",
       [](LLVertexArray& a, LLVertexArray&) { a.setActiveSize(1500, false); }},
      {"storage cut to 10", [](LLVertexArray& a, LLVertexArray&) { a.setActiveSize(10, true); }},
      {"expanded into the room", [](LLVertexArray& a, LLVertexArray&) { a.expandVertices(700); }},
      {"the whole room allocated", [](LLVertexArray& a, LLVertexArray&) { a.allocateVertices(996); }},
      {"more than the room allocated", [](LLVertexArray& a, LLVertexArray&) { a.allocateVertices(997); }},
      {"resized within the room", [](LLVertexArray& a, LLVertexArray&) { a.resize(500); }},
      {"resized to the capacity", [](LLVertexArray& a, LLVertexArray&) { a.resize(1000); }},
      {"reallocated", [](LLVertexArray& a, LLVertexArray&) { a.reallocate(); }},
      {"cleared", [](LLVertexArray& a, LLVertexArray&) { a.clear(); }},
      {"an index pushed", [](LLVertexArray& a, LLVertexArray&) { a.pushIndex(3); }},
      {"index count up to the index room", [](LLVertexArray& a, LLVertexArray&) { a.setIndexCount(800); }},
      {"index count past the index room", [](LLVertexArray& a, LLVertexArray&) { a.setIndexCount(801); }},
      {"indices expanded", [](LLVertexArray& a, LLVertexArray&) { a.expandIndices(20); }},
      {"indices allocated past the index room",
       [](LLVertexArray& a, LLVertexArray&) { a.allocateIndices(1000); }},
      {"indices copied both ways",
       [](LLVertexArray& a, LLVertexArray& other) {
         a.copyIndexDataFrom(2, other, 0, 4);
         other.copyIndexDataFrom(other, 2, 6);
         other.copyIndexDataFrom(1, a, 0, 6);
       }},
      {"ranges freed", [](LLVertexArray& a, LLVertexArray&) { a.freeRanges(Range(1, 2), Range(0, 3)); }},
  };
  for (const TwinCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<LLVertexArray> original(cutQuad());
    std::unique_ptr<LLVertexArray> twin(readBack(*original));
    std::unique_ptr<LLVertexArray> originalOther(neighbour()), twinOther(neighbour());
    // Each side gets its own neighbour, so copies in either direction are compared as well as the
    // arrays themselves.
    c.apply(*original, *originalOther);
    c.apply(*twin, *twinOther);
    expectTwins(*original, *twin);
    EXPECT_TRUE(twinOther->vertexData == originalOther->vertexData);
    EXPECT_EQ(twinOther->indexData, originalOther->indexData);
  }
}

// A const read of an array hands out what is there and moves nothing: a pointer taken before it
// still addresses the same float after it, on the array read from a record as on the one that
// wrote it.
TEST(LLVertexArrayRecordTest, ConstReadsMoveNoFloats) {
  struct Case {
    const char* what;
    float (*read)(const LLVertexArray& array);
  };
  const Case cases[] = {
      {"the first float", [](const LLVertexArray& a) { return a.vertexData[0]; }},
      {"the storage's address", [](const LLVertexArray& a) { return *a.vertexData.data(); }},
      {"the last float, by iterator", [](const LLVertexArray& a) { return *(a.vertexData.end() - 1); }},
      {"the position pointer", [](const LLVertexArray& a) { return a.attributePointers[10][2]; }},
  };
  // Each case gets a fresh twin, and position is taken before the read, so the last expectation
  // shows that the read did not move the storage.
  std::unique_ptr<LLVertexArray> original(cutQuad());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<LLVertexArray> twin(readBack(*original));
    for (LLVertexArray* array : {original.get(), twin.get()}) {
      float* position = array->accV(0);
      EXPECT_EQ(c.read(*array), c.read(*original));
      // cutQuad wrote v + 1 to float 2 of each accV, so vertex 0 holds 1.
      EXPECT_EQ(position[2], 1.0f);
      EXPECT_EQ(position, array->vertexData.data() + array->attributeOffsets[10] / 4);
    }
  }
}

// Readers of one array through const views share it as they would share a vector: none of them
// writes what another reads, and each sees the floats the record stored and the zeros of its room.
TEST(LLVertexArrayRecordTest, ConstReadersOfAReadArrayDoNotRace) {
  std::unique_ptr<LLVertexArray> original(cutQuad());
  const LLVertexArray& written = *original;
  // The expected sum covers the writer's whole storage, room included, so each reader of the copy
  // must see the same values in every slot.
  const double expected = std::accumulate(written.vertexData.begin(), written.vertexData.end(), 0.0);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<LLVertexArray> twin(readBack(*original));
    const LLVertexArray& view = *twin;
    std::atomic<int> waiting{2};
    double sums[2] = {};
    auto read = [&](int reader) {
      // Both start together, so that their first reads meet.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      const float* floats = view.vertexData.data();
      const size_t size = view.vertexData.size();
      // Each reader writes only its own slot in sums, and the sums compare exactly because both
      // add the same floats in the same order.
      sums[reader] = std::accumulate(floats, floats + size, 0.0);
    };
    std::thread first(read, 0), second(read, 1);
    first.join();
    second.join();
    EXPECT_EQ(sums[0], expected);
    EXPECT_EQ(sums[1], expected);
  }
}

// The vertex room a record names is taken up to just below the limit of any mesh, never the
// limit itself.
TEST(LLVertexArrayRecordTest, VertexRoomStaysBelowTheLimit) {
  LLVertexArray array(0x441, 1, 0);
  ASSERT_EQ(array.stride, 32) << "a layout whose vertices fill the limit exactly";
  const std::vector<unsigned char> good = recordOf(array);
  // With 32-byte vertices, 256 << 20 bytes hold exactly 8388608 vertices; one fewer is accepted,
  // and the limit itself is refused, leaving the target's capacity at its initial 0.
  const uint32_t limit = (256u << 20) / 32;
  for (uint32_t capacity : {limit - 1, limit}) {
    SCOPED_TRACE(capacity);
    std::vector<unsigned char> bytes = good;
    setField<uint32_t>(bytes, 26, capacity);
    LLVertexArray target(0x441, 0, 0);
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
    Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
    target.unserializeData(in);
    errorPrinter.capturing = false;
    EXPECT_EQ(in.failed(), capacity == limit) << errorPrinter.captureBuffer;
    EXPECT_EQ(target.capacity, capacity == limit ? 0 : static_cast<int>(capacity));
  }
  errorPrinter.captureBuffer.clear();
}

// A slot beyond what the array may hold is refused alike on the array that wrote a record and on
// the one read from it, as the accessors refuse theirs.
TEST(LLVertexArrayRecordDeathTest, SlotsBeyondTheArrayAreRefusedOnBothTwins) {
  struct Case {
    const char* what;
    void (*apply)(LLVertexArray& array, LLVertexArray& other);
    const char* refusal;
  };
  const Case cases[] = {
      {"an index set past the indices held, inside the reserved room",
       [](LLVertexArray& a, LLVertexArray&) { a.setIndex(500, 9); }, "x < indexData.size\\(\\).*setIndex"},
      {"an index set just past the indices held", [](LLVertexArray& a, LLVertexArray&) { a.setIndex(6, 9); },
       "x < indexData.size\\(\\).*setIndex"},
      {"an index set past the reserved room", [](LLVertexArray& a, LLVertexArray&) { a.setIndex(800, 9); },
       "x < indexData.size\\(\\).*setIndex"},
      {"a negative index set", [](LLVertexArray& a, LLVertexArray&) { a.setIndex(-1, 9); },
       "x >= 0.*setIndex"},
      {"vertices copied from past the capacity",
       [](LLVertexArray& a, LLVertexArray& other) { other.copyVertexDataFrom(0, a, 998, 4); },
       "first \\+ count <= other.capacity.*copyVertexDataFrom"},
      {"vertices copied to past the capacity",
       [](LLVertexArray& a, LLVertexArray& other) { a.copyVertexDataFrom(998, other, 0, 4); },
       "dst \\+ count <= capacity.*copyVertexDataFrom"},
      {"a vertex past those in use", [](LLVertexArray& a, LLVertexArray&) { a.accV(4); }, "x < activeSize"},
      {"an index past those held", [](LLVertexArray& a, LLVertexArray&) { a.accI(6); },
       "x < indexData.size\\(\\)"},
  };
  // Each refusal must end the process with an assertion whose text matches the pattern, on the
  // writer and on the copy alike; setIndex(500) lies inside the writer's reserved index room but
  // past the six indices held.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<LLVertexArray> original(cutQuad());
    std::unique_ptr<LLVertexArray> twin(readBack(*original));
    std::unique_ptr<LLVertexArray> other(neighbour());
    EXPECT_DEATH(c.apply(*original, *other), c.refusal);
    EXPECT_DEATH(c.apply(*twin, *other), c.refusal);
  }
}
