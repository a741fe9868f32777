/*
 * Exercises LLVertexArray through its public fields and calls. It covers the interleaved vertex
 * layout chosen from attribute flags, the per-attribute accessors and their bound assertions, and
 * the best-fit free-range allocator for vertices and indices. It also covers resizing, copying and
 * the instance counter. ErrorCapture turns on capture of errorPrinter for one test, so refused or
 * unsupported calls can be checked by their logged text. Free lists are compared as vectors in the
 * set's own iteration order, and after shrinking they are checked with expectConsistent for
 * overlap and bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"

namespace {

typedef LLVertexArray::Range Range;

// Collects what the error printer writes during a test.
class ErrorCapture {
 public:
  // Clears first so text left by an earlier test cannot satisfy saw().
  ErrorCapture() {
    errorPrinter.captureBuffer.clear();
    errorPrinter.capturing = true;
  }
  // Turning capture off on destruction keeps later tests from logging into a buffer that no test
  // reads.
  ~ErrorCapture() {
    errorPrinter.capturing = false;
    errorPrinter.captureBuffer.clear();
  }
  std::string text() const { return errorPrinter.captureBuffer; }
  bool saw(const std::string& message) const { return text().find(message) != std::string::npos; }
};

// Keeps the set's own iteration order, so expected vectors below must list ranges in that order.
// That order is not always by start, as the best-fit test shows.
std::vector<Range> rangesOf(const LLVertexArray::RangeSet& set) {
  return std::vector<Range>(set.begin(), set.end());
}

// Every free range lies within the slots in use and no two overlap.
void expectConsistent(const LLVertexArray::RangeSet& set, int limit) {
  // One flag per slot below limit; a range reaching past limit is stopped by the ASSERT_LE before
  // any flag is indexed.
  std::vector<bool> used(static_cast<size_t>(limit), false);
  for (const Range& r : set) {
    ASSERT_GE(r.start, 0);
    ASSERT_GE(r.count, 0);
    ASSERT_LE(r.start + r.count, limit);
    for (int i = r.start; i < r.start + r.count; ++i) {
      EXPECT_FALSE(used[i]) << "slot " << i << " is free twice";
      used[i] = true;
    }
  }
}

TEST(LLVertexArrayLayoutTest, AttributesInterleaveInBitOrderWithPositionLast) {
  struct Case {
    LLVertexArray::Attributes flags;
    int stride;
    std::vector<std::pair<int, int>> offsets;  // attribute bit, byte offset
  };
  // Worked example for 0x460: bits 5, 6 and 10 take 16, 12 and 12 bytes at offsets 0, 16 and 28,
  // giving a stride of 40 bytes or 10 floats. Bit 10 always comes last and is present even when
  // not asked for, as the 0x000 case shows.
  const std::vector<Case> cases = {
      {0x460, 40, {{5, 0}, {6, 16}, {10, 28}}},
      {0x461, 48, {{0, 0}, {5, 8}, {6, 24}, {10, 36}}},
      {0x400, 12, {{10, 0}}},
      {0x000, 12, {{10, 0}}},
      {0x3ff, 120, {{4, 32}, {8, 80}, {9, 92}, {10, 108}}},
  };
  for (const Case& c : cases) {
    LLVertexArray array(c.flags, 2, 0);
    // The constructor ORs in bit 10 whatever flags it was given.
    EXPECT_EQ(array.getFlags(), c.flags | 0x400);
    EXPECT_EQ(array.stride, c.stride) << std::hex << c.flags;
    EXPECT_EQ(array.strideInFloats, c.stride / 4);
    for (const auto& o : c.offsets)
      EXPECT_EQ(array.attributeOffsets[o.first], o.second) << std::hex << c.flags;
    // vertexData counts floats: 2 vertices of 40 bytes give 20 floats, while vertexBufferBytes
    // reports 80 bytes.
    EXPECT_EQ(array.vertexData.size(), static_cast<size_t>(2 * c.stride / 4));
    EXPECT_EQ(array.vertexBufferBytes(), static_cast<size_t>(2 * c.stride));
  }
  // An attribute missing from the flags has offset -1 and a null pointer.
  LLVertexArray plain(0x400, 1, 0);
  EXPECT_EQ(plain.attributeOffsets[5], -1);
  EXPECT_EQ(plain.attributePointers[5], nullptr);
}

TEST(LLVertexArrayLayoutTest, AccessorsAddressTheirAttributeOfEachVertex) {
  // Layout 0x461 is 48 bytes or 12 floats per vertex, with bit 10 at float 9, bit 6 at float 6,
  // bit 5 at float 2 and bit 0 at float 0. The expected indices below spell this out, so accN,
  // accC and accT reach bits 6, 5 and 0 here.
  LLVertexArray array(0x461, 3, 2);
  array.accV(2)[1] = 7;
  array.accN(1)[2] = 5;
  array.accC(0)[3] = 0.5f;
  // The second argument picks the vertex: vertex 2 starts at float 24.
  array.accT(0, 2)[0] = 9;
  *array.accI(1) = 42;
  const LLVertexArray::VertexStorage& d = array.vertexData;
  EXPECT_EQ(d[2 * 12 + 9 + 1], 7);
  EXPECT_EQ(d[1 * 12 + 6 + 2], 5);
  EXPECT_EQ(d[0 * 12 + 2 + 3], 0.5f);
  EXPECT_EQ(d[2 * 12 + 0], 9);
  EXPECT_EQ(array.indexData[1], 42u);
  // setIndex writes the same storage that accI exposes.
  array.setIndex(0, 3);
  EXPECT_EQ(array.indexData[0], 3u);
}

TEST(LLVertexArrayLayoutTest, AddAttributesTranslatesTheOtherNumbering) {
  LLVertexArray array(0x400, 1, 0);
  // The argument uses a different bit numbering, and the three bits given produce two new bits
  // beside bit 10.
  array.addAttributes(0x200 | 0x010 | 0x040);
  EXPECT_EQ(array.getFlags(), 0x400 | 0x001 | 0x040);
  EXPECT_EQ(array.stride, 12) << "adding attributes does not redo the layout";
}

TEST(LLVertexArrayDeathTest, AccessorsStopAtTheEndOfTheVerticesInUse) {
  LLVertexArray array(0x460, 2, 1);
  // Vertex accessors assert against activeSize rather than capacity, and the index accessor
  // against indexData.size().
  EXPECT_DEATH(array.accV(2), "x < activeSize.*OrvelGUI/LLVertexArray");
  EXPECT_DEATH(array.accC(2), "x < activeSize");
  EXPECT_DEATH(array.accI(1), "x < indexData.size\\(\\)");
  // Asking for an attribute the flags lack (bit 0 is not in 0x460) also aborts.
  EXPECT_DEATH(array.accT(0, 0), "the array carries the attribute");
  EXPECT_DEATH(array.accV(-1), "x >= 0");
}

TEST(LLVertexArrayAllocatorTest, NewArrayHasEveryVertexInUseAndEveryIndexFree) {
  LLVertexArray array(0x460, 1, 0);
  EXPECT_EQ(array.stride, 40);
  EXPECT_EQ(array.activeSize, 1);
  EXPECT_EQ(array.capacity, 1);
  EXPECT_TRUE(array.freeVertexRanges().empty());
  // With no indices, the index free list holds one empty range at 0 rather than nothing.
  EXPECT_EQ(rangesOf(array.freeIndexRanges()), (std::vector<Range>{Range(0, 0)}));
}

TEST(LLVertexArrayAllocatorTest, GrowsByDoublingWhenNothingFits) {
  LLVertexArray array(0x460, 1, 0);
  // Nothing is free, so the request goes at the old end, 1. Capacity doubles from 1 through 2, 4
  // and 8 to 16, the first value that holds 9 vertices, so storage becomes 16 × 10 floats.
  EXPECT_EQ(array.allocateVertices(8), 1);
  EXPECT_EQ(array.activeSize, 9);
  EXPECT_EQ(array.capacity, 16);
  EXPECT_EQ(array.vertexData.size(), 16u * 10);
  // 9 + 4 = 13 fits in capacity 16, so nothing grows.
  EXPECT_EQ(array.allocateVertices(4), 9);
  EXPECT_EQ(array.activeSize, 13);
  EXPECT_EQ(array.capacity, 16);

  EXPECT_EQ(array.allocateIndices(24), 0);
  EXPECT_EQ(array.indexCount(), 24);
  EXPECT_GE(array.indexData.capacity(), 24u);
  EXPECT_GE(array.allocateIndices(0), 0) << "an empty request still answers a position";
  expectConsistent(array.freeIndexRanges(), array.indexCount());
}

TEST(LLVertexArrayAllocatorTest, BestFitTakesTheSmallestRangeThatHolds) {
  LLVertexArray array(0x400, 20, 0);
  // Range() is the empty range and frees no indices.
  array.freeRanges(Range(10, 5), Range());
  array.freeRanges(Range(2, 3), Range());
  // Only (10,5) can hold four, which leaves (14,1). The three-vertex request then takes (2,3)
  // exactly and removes it.
  EXPECT_EQ(array.allocateVertices(4), 10);
  EXPECT_EQ(rangesOf(array.freeVertexRanges()), (std::vector<Range>{Range(14, 1), Range(2, 3)}));
  EXPECT_EQ(array.allocateVertices(3), 2);
  EXPECT_EQ(rangesOf(array.freeVertexRanges()), (std::vector<Range>{Range(14, 1)}));
  // freedVertexTotal counts vertices freed, 5 + 3, and does not drop when they are handed out
  // again.
  EXPECT_EQ(array.freedVertexTotal, 8u);
}

TEST(LLVertexArrayAllocatorTest, FreeingMergesWithBothNeighbours) {
  LLVertexArray array(0x400, 16, 0);
  array.freeRanges(Range(0, 4), Range());
  array.freeRanges(Range(8, 4), Range());
  // (4,4) touches the end of (0,4) and the start of (8,4), so all three become (0,12).
  array.freeRanges(Range(4, 4), Range());
  EXPECT_EQ(rangesOf(array.freeVertexRanges()), (std::vector<Range>{Range(0, 12)}));
  EXPECT_EQ(array.allocateVertices(12), 0);
  EXPECT_TRUE(array.freeVertexRanges().empty());
}

TEST(LLVertexArrayAllocatorTest, FreedIndicesAreZeroedAndMinusOneMeansNothing) {
  LLVertexArray array(0x400, 4, 0);
  // The array starts with no indices, so this returns 0, which the expected indexData relies on.
  const int start = array.allocateIndices(6);
  for (int i = 0; i < 6; ++i) *array.accI(start + i) = 100 + i;
  // Freed slots 2 to 4 are zeroed in place, not removed from indexData.
  array.freeRanges(Range(), Range(start + 2, 3));
  EXPECT_EQ(array.indexData, (std::vector<uint32_t>{100, 101, 0, 0, 0, 105}));
  const std::vector<Range> before = rangesOf(array.freeIndexRanges());
  // Two empty ranges change neither free list nor the counter.
  array.freeRanges(Range(), Range());
  EXPECT_EQ(rangesOf(array.freeIndexRanges()), before);
  EXPECT_TRUE(array.freeVertexRanges().empty());
  EXPECT_EQ(array.freedVertexTotal, 0u);

  MeshRange mesh;
  mesh.vertexStart = array.allocateVertices(2);
  mesh.vertexCount = 2;
  mesh.indexStart = start;
  mesh.indexCount = 2;
  // The MeshRange form frees both its vertex range and its index range in one call.
  array.freeRanges(mesh);
  EXPECT_EQ(array.indexData[0], 0u);
  EXPECT_EQ(array.freedVertexTotal, 2u);
}

TEST(LLVertexArrayAllocatorTest, RangesOutsideTheArrayAreRefused) {
  ErrorCapture errors;
  LLVertexArray array(0x400, 4, 4);
  // (-1,2) starts below zero and (3,5) ends at 8, past the 4 indices. Each is logged and dropped
  // without touching the lists.
  array.freeRanges(Range(-1, 2), Range(3, 5));
  EXPECT_TRUE(errors.saw("Refusing to free the vertex range ("));
  EXPECT_TRUE(errors.saw("Refusing to free the index range ("));
  EXPECT_TRUE(array.freeVertexRanges().empty());
  EXPECT_EQ(array.freedVertexTotal, 0u);
}

TEST(LLVertexArrayAllocatorTest, ShrinkingNeverLeavesABrokenFreeList) {
  ErrorCapture errors;
  LLVertexArray array(0x400, 1, 0);
  // Grows activeSize from 1 to 11 and the index count from 0 to 10, so both frees below are in
  // range.
  array.allocateVertices(10);
  array.allocateIndices(10);
  array.freeRanges(Range(3, 4), Range(2, 6));

  // Expanding to a smaller size only logs, so the sizes stay 11 and 10.
  array.expandVertices(array.activeSize - 1);
  EXPECT_TRUE(errors.saw("let me just say, expanding to a smaller size is a bad idea.\nJust sayin"));
  array.expandIndices(array.indexCount() - 1);
  EXPECT_TRUE(errors.saw(
      "once again with the expanding to a smaller number.\nIndex style this time.\nDon't be doing that"));
  EXPECT_EQ(array.activeSize, 11);
  EXPECT_EQ(array.indexCount(), 10);
  expectConsistent(array.freeVertexRanges(), array.activeSize);
  expectConsistent(array.freeIndexRanges(), array.indexCount());

  // Cutting to 5 trims free range (3,4) to the part below 5, which is (3,2).
  array.resize(5);
  EXPECT_EQ(rangesOf(array.freeVertexRanges()), (std::vector<Range>{Range(3, 2)}));
  // (3,2) lies wholly at or past 2, so it is dropped.
  array.setActiveSize(2, false);
  EXPECT_TRUE(array.freeVertexRanges().empty());
  // Index range (2,6) is trimmed to (2,2).
  array.setIndexCount(4);
  EXPECT_EQ(rangesOf(array.freeIndexRanges()), (std::vector<Range>{Range(2, 2)}));
  EXPECT_EQ(array.allocateVertices(3), 2) << "allocation after shrinking grows from the new end";
  expectConsistent(array.freeVertexRanges(), array.activeSize);
}

TEST(LLVertexArrayShapeTest, ResizeSetActiveSizeReallocateAndClear) {
  LLVertexArray array(0x460, 4, 3);
  array.accC(3)[0] = 0.25f;
  // resize moves both activeSize and capacity and keeps earlier vertices; the new ones read zero.
  array.resize(8);
  EXPECT_EQ(array.activeSize, 8);
  EXPECT_EQ(array.capacity, 8);
  EXPECT_EQ(array.accC(3)[0], 0.25f) << "kept vertices keep their contents";
  EXPECT_EQ(array.accC(7)[0], 0.0f);

  // With false, capacity stays 8; with true, it shrinks to the active size and storage to 5 × 10
  // floats.
  array.setActiveSize(6, false);
  EXPECT_EQ(array.capacity, 8);
  array.setActiveSize(5, true);
  EXPECT_EQ(array.capacity, 5);
  EXPECT_EQ(array.vertexData.size(), 5u * 10);

  // reallocate sizes storage from capacity and recomputes the attribute pointers. Bit 10's pointer
  // sits 7 floats, its 28-byte offset, into the new buffer.
  array.capacity = 12;
  array.reallocate();
  EXPECT_EQ(array.vertexData.size(), 12u * 10);
  EXPECT_EQ(array.attributePointers[10], array.vertexData.data() + 7);

  // clear also empties the index free list, unlike a new array, and allocation afterwards starts
  // at 0.
  array.clear();
  EXPECT_EQ(array.activeSize, 0);
  EXPECT_EQ(array.capacity, 0);
  EXPECT_EQ(array.indexCount(), 0);
  EXPECT_EQ(array.vertexData.capacity(), 0u) << "clear releases the storage itself";
  EXPECT_TRUE(array.freeIndexRanges().empty());
  EXPECT_EQ(array.attributePointers[10], nullptr);
  EXPECT_EQ(array.allocateVertices(2), 0);
}

TEST(LLVertexArrayShapeTest, IndexListOperations) {
  ErrorCapture errors;
  LLVertexArray array(0x400, 1, 0);
  // pushIndex appends after the current count.
  array.pushIndex(4);
  array.pushIndex(5);
  EXPECT_EQ(array.indexCount(), 2);
  // Growing the count pads with zeros.
  array.setIndexCount(4);
  EXPECT_EQ(array.indexData, (std::vector<uint32_t>{4, 5, 0, 0}));
  // Contraction only logs, and the count is unchanged.
  array.contractIndices();
  EXPECT_TRUE(errors.saw("Index array contraction not yet supported, probably isn't necessary anyway"));
  EXPECT_EQ(array.indexCount(), 4);
  array.clearIndices();
  EXPECT_EQ(array.indexCount(), 0);

  // Both calls only log, and the array stays unsolidified.
  array.resolidify();
  array.bufferSubData();
  EXPECT_TRUE(errors.saw("resolidifying LLVertexBuffers not allowed, sorry"));
  EXPECT_TRUE(errors.saw("Buffer sub data is not currently supported"));
  EXPECT_FALSE(array.isSolidified());
}

TEST(LLVertexArrayShapeTest, CopiesMoveWholeVerticesAndIndices) {
  LLVertexArray source(0x460, 3, 3);
  for (int v = 0; v < 3; ++v) source.accV(v)[0] = 10.0f + v;
  source.indexData = {7, 8, 9};
  LLVertexArray target(0x460, 4, 4);
  // The arguments are destination start, source, source start and count, so source vertices 1 and
  // 2 go to target vertices 1 and 2.
  target.copyVertexDataFrom(1, source, 1, 2);
  EXPECT_EQ(target.accV(1)[0], 11);
  EXPECT_EQ(target.accV(2)[0], 12);
  EXPECT_EQ(target.accV(0)[0], 0);
  // Without a destination start, the copy lands at target vertex 0.
  target.copyVertexDataFrom(source, 0, 1);
  EXPECT_EQ(target.accV(0)[0], 10);
  // Source and target are the same array here, and vertices 0 to 2 (10, 11, 12) shift up by one.
  target.copyVertexDataFrom(1, target, 0, 3);
  EXPECT_EQ(target.accV(3)[0], 12) << "overlapping copies move like memmove";
  // The index form without a destination also writes from 0, so source indices 1 and 2 (8, 9) fill
  // target 0 and 1. The next call puts 7 at 3.
  target.copyIndexDataFrom(source, 1, 2);
  target.copyIndexDataFrom(3, source, 0, 1);
  EXPECT_EQ(target.indexData, (std::vector<uint32_t>{8, 9, 0, 7}));
}

TEST(LLVertexArrayDeathTest, CopyingBetweenDifferentLayoutsIsABrokenInvariant) {
  LLVertexArray source(0x461, 2, 0);
  LLVertexArray target(0x460, 2, 0);
  // Layouts 0x461 and 0x460 have different strides, so copying between them aborts.
  EXPECT_DEATH(target.copyVertexDataFrom(source, 0, 1), "\\(0\\), function copyVertexDataFrom");
}

TEST(UseCounterTest, CountsCreatedAndLiveArrays) {
  // The counts are static across all tests, so only the change around the block is checked.
  const int64_t created = UseCounter<LLVertexArray>::instancesCreated();
  const int64_t alive = UseCounter<LLVertexArray>::instancesAlive();
  {
    LLVertexArray a(0x400, 1, 0), b(0x400, 1, 0);
    EXPECT_EQ(UseCounter<LLVertexArray>::instancesAlive(), alive + 2);
  }
  EXPECT_EQ(UseCounter<LLVertexArray>::instancesAlive(), alive);
  EXPECT_EQ(UseCounter<LLVertexArray>::instancesCreated(), created + 2);
}

}  // namespace
