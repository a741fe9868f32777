// The saved record of LLVertexArray, as model caches store whole arrays. Every length read from a
// record is checked against the others and against the bytes present before anything is
// allocated, and a damaged record leaves the array as it was. The capacities come back as stored,
// yet a record of a few bytes cannot take hundreds of megabytes by naming a large capacity: the
// vertex room is allocated whole but as zeroed pages that take memory only once written, and the
// index room is reserved only when the list grows into it.
#include <cstring>

#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"

namespace {

// Beyond these a record is taken as damaged rather than allocated: no mesh of the game comes near.
// The vertex room is allocated in one piece as the record is read, so it stays below its limit
// rather than reaching it: a single block that large is more than a reader of outside input asks.
const uint64_t kMaxVertexBytes = 256ull << 20;
const uint64_t kMaxIndexSlots = 64ull << 20;
// Header (16) plus flags, two type words, four counts.
const uint64_t kFixedBytes = 16 + 2 + 4 * 6;
// The three counts that follow the indices.
const uint64_t kTrailerBytes = 12;

template <typename T>
void put(Orvel::stream& stream, T value) {
  stream.write(&value, sizeof(value));
}

template <typename T>
T get(Orvel::stream& stream) {
  T value{};
  stream.read(&value, sizeof(value));
  return value;
}

int strideOf(uint16_t flags) {
  int bytes = 0;
  for (int k = 0; k < LLVertexArray::attributeCount; ++k)
    if ((flags | LLVertexArray::Position) & (1u << k)) bytes += LLVertexArray::attributeTable[k].byteSize;
  return bytes;
}

}  // namespace

size_t LLVertexArray::getSerializedSize() {
  return static_cast<size_t>(getHeaderSize()) + 38 + static_cast<size_t>(stride) * activeSize +
         4 * indexData.size() + 8 * (freeVertexRangeSet.size() + freeIndexRangeSet.size());
}

void LLVertexArray::serializeData(Orvel::stream& stream) {
  const size_t serializedSize = getSerializedSize();
  ORVEL_GEOMETRY_ASSERT(stream.canWriteBytes(serializedSize), kSource);
  beginWrite(stream);
  writeHeader(stream);
  put<uint16_t>(stream, flags);
  put<uint32_t>(stream, glTypeA);
  put<uint32_t>(stream, glTypeB);
  put<uint32_t>(stream, static_cast<uint32_t>(capacity));
  put<uint32_t>(stream, static_cast<uint32_t>(activeSize));
  put<uint32_t>(stream, static_cast<uint32_t>(indexCapacity()));
  put<uint32_t>(stream, static_cast<uint32_t>(indexData.size()));
  if (activeSize > 0) stream.write(vertexData.data(), static_cast<size_t>(stride) * activeSize);
  if (!indexData.empty()) stream.write(indexData.data(), 4 * indexData.size());
  put<uint32_t>(stream, static_cast<uint32_t>(freeVertexRangeSet.size()));
  put<uint32_t>(stream, static_cast<uint32_t>(freeIndexRangeSet.size()));
  put<uint32_t>(stream, freedVertexTotal);
  for (const RangeSet* ranges : {&freeVertexRangeSet, &freeIndexRangeSet})
    for (const Range& r : *ranges) {
      put<int32_t>(stream, r.start);
      put<int32_t>(stream, r.count);
    }
  endWrite(stream);
}

namespace {

bool refuse(Orvel::stream& stream, const char* why) {
  errorPrinter.newLine() << "Damaged vertex array record: " << why;
  stream.markFailed();
  return false;
}

}  // namespace

void LLVertexArray::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  readRecord(stream);
  endRead(stream);
}

bool LLVertexArray::readRecord(Orvel::stream& stream) {
  uint64_t size = 0;
  int32_t type = 0;
  float version = 0;
  if (!readHeader(stream, &size, &type, &version)) return refuse(stream, "the header is cut short");
  if (size < kFixedBytes + kTrailerBytes) return refuse(stream, "it is shorter than its fixed fields");
  if (!stream.canReadBytes(size - 16)) return refuse(stream, "it announces more bytes than the stream holds");

  const uint16_t newFlags = static_cast<uint16_t>(get<uint16_t>(stream) | Position);
  const uint32_t typeA = get<uint32_t>(stream);
  const uint32_t typeB = get<uint32_t>(stream);
  const uint64_t newCapacity = get<uint32_t>(stream);
  const uint64_t newActive = get<uint32_t>(stream);
  const uint64_t newIndexCapacity = get<uint32_t>(stream);
  const uint64_t newIndexCount = get<uint32_t>(stream);
  if (stream.failed()) return refuse(stream, "the stream ran short");

  const uint64_t newStride = static_cast<uint64_t>(strideOf(newFlags));
  if (newActive > newCapacity) return refuse(stream, "more vertices in use than its capacity");
  if (newIndexCount > newIndexCapacity) return refuse(stream, "more indices than its index capacity");
  if (newCapacity * newStride >= kMaxVertexBytes || newIndexCapacity > kMaxIndexSlots)
    return refuse(stream, "its capacities are implausibly large");
  const uint64_t dataBytes = newStride * newActive + 4 * newIndexCount;
  if (kFixedBytes + dataBytes + kTrailerBytes > size)
    return refuse(stream, "its counts exceed the data present");

  VertexStorage vertices;
  vertices.resize(static_cast<size_t>(newCapacity * newStride / 4));
  if (newActive > 0) stream.read(vertices.data(), static_cast<size_t>(newStride * newActive));
  std::vector<uint32_t> indices(static_cast<size_t>(newIndexCount), 0u);
  if (newIndexCount > 0) stream.read(indices.data(), static_cast<size_t>(4 * newIndexCount));

  const uint64_t vertexRangeCount = get<uint32_t>(stream);
  const uint64_t indexRangeCount = get<uint32_t>(stream);
  const uint32_t total = get<uint32_t>(stream);
  if (stream.failed()) return refuse(stream, "the stream ran short");
  if (kFixedBytes + dataBytes + kTrailerBytes + 8 * (vertexRangeCount + indexRangeCount) != size)
    return refuse(stream, "its free-range counts disagree with its size");

  RangeSet vertexRanges, indexRanges;
  for (uint64_t i = 0; i < vertexRangeCount + indexRangeCount; ++i) {
    const bool isVertex = i < vertexRangeCount;
    Range r;
    r.start = get<int32_t>(stream);
    r.count = get<int32_t>(stream);
    const uint64_t limit = isVertex ? newActive : newIndexCount;
    if (r.start < 0 || r.count < 0 || static_cast<uint64_t>(r.start) + static_cast<uint64_t>(r.count) > limit)
      return refuse(stream, "a free range lies outside the array");
    (isVertex ? vertexRanges : indexRanges).insert(r);
  }
  if (stream.failed()) return refuse(stream, "the stream ran short");

  flags = newFlags;
  computeLayout();
  glTypeA = typeA;
  glTypeB = typeB;
  capacity = static_cast<int>(newCapacity);
  activeSize = static_cast<int>(newActive);
  vertexData.swap(vertices);
  indexData.swap(indices);
  storedIndexCapacity = static_cast<size_t>(newIndexCapacity);
  freeVertexRangeSet.swap(vertexRanges);
  freeIndexRangeSet.swap(indexRanges);
  freedVertexTotal = total;
  return true;
}
