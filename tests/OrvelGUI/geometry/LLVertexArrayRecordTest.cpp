#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"

namespace {

typedef LLVertexArray::Range Range;

std::vector<unsigned char> recordOf(LLVertexArray& array) {
  std::vector<unsigned char> bytes(array.getSerializedSize());
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  array.serializeData(out);
  EXPECT_EQ(out.bytesWritten(), bytes.size());
  return bytes;
}

// The 0x460 array of two vertices and three indices, with nothing free.
LLVertexArray* smallArray() {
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
  EXPECT_EQ(a.indexData.capacity(), b.indexData.capacity());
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
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 34), static_cast<uint32_t>(array->indexData.capacity()));
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 38), 3u);
  EXPECT_EQ(fieldAt<float>(bytes, 42 + 4), 0.5f);  // second float of vertex 0
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 122), 1u);    // first index
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 134), 0u);    // no free vertex ranges
  EXPECT_EQ(fieldAt<uint32_t>(bytes, 138), 0u);
}

TEST(LLVertexArrayRecordTest, ReadingGivesBackTheArrayThatWasWritten) {
  LLVertexArray array(0x461, 1, 0);
  array.allocateVertices(6);
  array.allocateIndices(10);
  for (int v = 0; v < array.activeSize; ++v) array.accV(v)[2] = static_cast<float>(v);
  for (int i = 0; i < 10; ++i) *array.accI(i) = 10 - i;
  array.freeRanges(Range(2, 3), Range(4, 2));
  array.freeRanges(Range(6, 1), Range(8, 1));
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
  EXPECT_EQ(copy.allocateVertices(3), 2) << "the allocator state comes back with the array";
}

TEST(LLVertexArrayRecordTest, CompressedRecordRoundTrips) {
  LLVertexArray array(0x460, 1, 0);
  for (int q = 0; q < 50; ++q) {
    const int v = array.allocateVertices(4);
    const int i = array.allocateIndices(4);
    for (int j = 0; j < 4; ++j) {
      array.accV(v + j)[0] = static_cast<float>(q);
      *array.accI(i + j) = static_cast<uint32_t>(v + j);
    }
  }
  array.freeRanges(Range(5, 8), Range(16, 8));
  std::vector<unsigned char> bytes(array.getSerializedSize() * 2 + 64);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  size_t written = 0;
  ASSERT_TRUE(array.serializeCompressed(out, &written));
  EXPECT_LT(written, array.getSerializedSize());

  LLVertexArray copy(0x460, 0, 0);
  Orvel::mstream in(bytes.data(), written, Orvel::ReadWrite);
  EXPECT_TRUE(copy.unserializeCompressed(in));
  expectSameArray(array, copy);
}

TEST(LLVertexArrayRecordTest, DamagedRecordsAreRefusedAndLeaveTheArrayAlone) {
  std::unique_ptr<LLVertexArray> original(smallArray());
  original->freeRanges(Range(1, 1), Range(2, 1));
  const std::vector<unsigned char> good = recordOf(*original);

  struct Case {
    const char* what;
    void (*damage)(std::vector<unsigned char>&);
  };
  const std::vector<Case> cases = {
      {"more in use than the capacity", [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 30, 3); }},
      {"more indices than the index capacity",
       [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 38, fieldAt<uint32_t>(b, 34) + 1); }},
      {"a huge capacity", [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 26, 0xFFFFFFF0u); }},
      {"a vertex capacity far beyond the vertices held",
       [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 26, 1u << 20); }},
      {"an index capacity far beyond the indices held",
       [](std::vector<unsigned char>& b) { setField<uint32_t>(b, 34, 64u << 20); }},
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

// A record may keep room beyond its data, as arrays grown by the allocators do, but only as much
// as the data itself and a little more: the room is allocated on reading, so a capacity that
// nothing in the record backs would let a few bytes reserve hundreds of megabytes.
TEST(LLVertexArrayRecordTest, ReservedRoomIsBoundedByTheDataHeld) {
  std::unique_ptr<LLVertexArray> original(smallArray());  // 2 vertices, 3 indices
  const std::vector<unsigned char> good = recordOf(*original);
  struct Case {
    uint32_t capacity, indexCapacity;
    bool accepted;
  };
  const Case cases[] = {
      {2 * 2 + 1024, 3, true},   // twice the vertices held and the spare room
      {2 * 2 + 1025, 3, false},  // one more
      {2, 2 * 3 + 1024, true},   // the same for indices
      {2, 2 * 3 + 1025, false},  // one more
      {2, 64u << 20, false},     // 256 MB of index room beside three indices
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
    EXPECT_EQ(!in.failed(), c.accepted) << errorPrinter.captureBuffer;
    if (c.accepted) {
      EXPECT_EQ(target.capacity, static_cast<int>(c.capacity));
      EXPECT_EQ(target.indexData.capacity(), c.indexCapacity);
      EXPECT_EQ(target.activeSize, 2);
    } else {
      EXPECT_NE(errorPrinter.captureBuffer.find("capacities far exceed"), std::string::npos)
          << errorPrinter.captureBuffer;
      EXPECT_EQ(target.activeSize, 3);
    }
  }
  errorPrinter.captureBuffer.clear();
}

}  // namespace
