/*
 * Serialises resources as little-endian binary records. A record is either a 16-byte header of
 * size, type and version, or plain data checked against the announced size, or a zlib-compressed
 * block. beginWrite and endWrite, like beginRead and endRead, bracket a record by pushing the
 * stream position onto a per-thread stack, so nested records can each be measured against
 * getSerializedSize. The compressed form serialises into a memory buffer of exactly the announced
 * size, compresses it and writes both lengths before the bytes. Reading checks those lengths
 * against the stream and fixed bounds before allocating. Constructed wrappers enter a process-wide
 * set under a mutex and leave it when destroyed.
 */
#include "core/ResourceWrapper.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "core/Printer_t.h"

namespace {

// zlib takes lengths as uLong, so any record size must fit in one without truncation.
static_assert(sizeof(uLong) >= sizeof(size_t), "zlib lengths must hold any record size");

// Records nest, so each level of writing or reading keeps the stream position it began at.
// Each thread keeps its own stack: the save thread writes the world while the main thread may be
// reading a cache, and their records must not interleave on one stack.
std::vector<uint32_t>& byteCountStack() {
  // Each thread gets its own stack, created empty on its first record.
  thread_local std::vector<uint32_t> stack;
  return stack;
}

// Never destroyed, so that a resource with static storage may outlive every other static object.
struct LiveSet {
  std::mutex lock;
  // Addresses of constructed, not yet destroyed wrappers, which isLive looks up and liveCount
  // counts.
  std::set<const ResourceWrapper*> members;
};
LiveSet& liveSet() {
  static LiveSet* set = new LiveSet;
  return *set;
}

// zlib cannot expand data by more than about 1032 to 1; an announced size above this bound is a
// damaged length field, not a record.
constexpr uint64_t kMaxInflationRatio = 1032;
constexpr uint64_t kInflationSlack = 1024;
// Far beyond any record the system writes (the largest, a texture atlas of the greatest side with
// its levels, stays under a third of it). A larger size is damage, such as a sparse cache file
// whose length field claims most of it, and is refused before anything is allocated for it.
constexpr uint64_t kMaxRecordBytes = uint64_t(1) << 30;

// Maps a compress2 result to the message printed on failure.
const char* compressionFailure(int result) {
  switch (result) {
    case Z_BUF_ERROR:
      return "Compression failed: insufficient buffer size";
    case Z_MEM_ERROR:
      return "Compression failed: insufficient memory";
    case Z_STREAM_ERROR:
      return "Compression failed: invalid level";
    default:
      return "Compression failed: reason unknown";
  }
}

// Maps an uncompress result the same way; any unlisted code falls to "reason unknown".
const char* uncompressionFailure(int result) {
  switch (result) {
    case Z_BUF_ERROR:
      return "Uncompression failed: insufficient buffer size";
    case Z_MEM_ERROR:
      return "Uncompression failed: insufficient memory";
    case Z_DATA_ERROR:
      return "Uncompression failed: corrupted data";
    default:
      return "Uncompression failed: reason unknown";
  }
}

}  // namespace

namespace Orvel {

// Least significant byte first, so the bytes are the same on every host.
void writeU64(stream& s, uint64_t value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  s.write(bytes, 8);
}

void writeI32(stream& s, int32_t value) {
  // Goes through uint32_t so a negative value is stored in two's complement: -1 becomes four 0xFF
  // bytes.
  uint32_t bits = static_cast<uint32_t>(value);
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  s.write(bytes, 4);
}

void writeF32(stream& s, float value) {
  uint32_t bits;
  // memcpy copies the float's bit pattern without breaking aliasing rules.
  std::memcpy(&bits, &value, 4);
  writeI32(s, static_cast<int32_t>(bits));
}

uint64_t readU64(stream& s) {
  // Zero-filled first, so any byte the read leaves unfilled counts as zero.
  unsigned char bytes[8] = {};
  s.read(bytes, 8);
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return value;
}

int32_t readI32(stream& s) {
  unsigned char bytes[4] = {};
  s.read(bytes, 4);
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

float readF32(stream& s) {
  // Reverses writeF32: the four bytes become bits, and the bits become a float.
  uint32_t bits = static_cast<uint32_t>(readI32(s));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace Orvel

ResourceWrapper::ResourceWrapper() {
  LiveSet& set = liveSet();
  std::lock_guard<std::mutex> guard(set.lock);
  set.members.insert(this);
}

// The copy registers its own address; the source stays registered as well.
ResourceWrapper::ResourceWrapper(const ResourceWrapper& other) : Principis(other) {
  LiveSet& set = liveSet();
  std::lock_guard<std::mutex> guard(set.lock);
  set.members.insert(this);
}

ResourceWrapper::~ResourceWrapper() {
  LiveSet& set = liveSet();
  std::lock_guard<std::mutex> guard(set.lock);
  set.members.erase(this);
}

size_t ResourceWrapper::liveCount() {
  LiveSet& set = liveSet();
  std::lock_guard<std::mutex> guard(set.lock);
  return set.members.size();
}

bool ResourceWrapper::isLive(const ResourceWrapper* resource) {
  LiveSet& set = liveSet();
  std::lock_guard<std::mutex> guard(set.lock);
  return set.members.count(resource) > 0;
}

void ResourceWrapper::releaseGLResources() {}
// 16 is what writeHeader emits: 8 bytes of size, 4 of type and 4 of version.
int32_t ResourceWrapper::getHeaderSize() { return 16; }
float ResourceWrapper::getVersion() { return 0.0f; }
int32_t ResourceWrapper::getResourceType() { return -1; }
// The largest size_t marks a size the subclass does not know, and serializeCompressed refuses it.
size_t ResourceWrapper::getSerializedSize() { return std::numeric_limits<size_t>::max(); }

void ResourceWrapper::serializeData(Orvel::stream&) {
  errorPrinter.newLine() << "serializeData() not defined for this subclass";
}

void ResourceWrapper::unserializeData(Orvel::stream&) {
  errorPrinter.newLine() << "unserializeData() not defined for this subclass";
}

void ResourceWrapper::beginWrite(Orvel::stream& stream) {
  stream.setMode(Orvel::Write);
  // The position is kept in 32 bits; endWrite subtracts in the same width.
  byteCountStack().push_back(static_cast<uint32_t>(stream.bytesWritten()));
}

bool ResourceWrapper::endWrite(Orvel::stream& stream) {
  std::vector<uint32_t>& stack = byteCountStack();
  assert(!stack.empty() && "endWrite without beginWrite");
  if (stack.empty()) return false;
  // The 32-bit subtraction survives wrap-around: a record begun at 0xFFFFFFF0 and ended at
  // 0x100000010 counts 0x10 - 0xFFFFFFF0 = 32 bytes.
  int64_t counted = static_cast<int32_t>(static_cast<uint32_t>(stream.bytesWritten()) - stack.back());
  // Popped before any check, so a failed record still leaves the stack balanced for the record
  // around it.
  stack.pop_back();
  bool whole = true;
  size_t expected = getSerializedSize();
  // The count must match exactly: announcing 40 bytes and writing 36 prints both numbers and
  // answers false.
  if (static_cast<int64_t>(expected) != counted) {
    errorPrinter.newLine() << "Writing stream expected " << expected << " bytes but instead wrote " << counted
                           << " bytes.";
    whole = false;
  }
  // Both checks run, so one record can report a size mismatch and a stream failure together.
  if (stream.failed()) {
    errorPrinter.newLine() << "Writing stream failed: the record could not be stored whole";
    whole = false;
  }
  return whole;
}

void ResourceWrapper::beginRead(Orvel::stream& stream) {
  stream.setMode(Orvel::Read);
  byteCountStack().push_back(static_cast<uint32_t>(stream.bytesRead()));
}

bool ResourceWrapper::endRead(Orvel::stream& stream) {
  std::vector<uint32_t>& stack = byteCountStack();
  assert(!stack.empty() && "endRead without beginRead");
  if (stack.empty()) return false;
  // Measured the same 32-bit way as in endWrite, but against the bytes read.
  int64_t counted = static_cast<int32_t>(static_cast<uint32_t>(stream.bytesRead()) - stack.back());
  stack.pop_back();
  bool whole = true;
  size_t expected = getSerializedSize();
  if (static_cast<int64_t>(expected) != counted) {
    errorPrinter.newLine() << "Reading stream expected " << expected << " bytes but instead read " << counted
                           << " bytes.";
    whole = false;
  }
  if (stream.failed()) {
    errorPrinter.newLine() << "Reading stream failed: the record is cut short or damaged";
    whole = false;
  }
  return whole;
}

void ResourceWrapper::writeHeader(Orvel::stream& stream) {
  // The header is an 8-byte size, a 4-byte type and a 4-byte float version, 16 bytes in all,
  // matching getHeaderSize.
  Orvel::writeU64(stream, static_cast<uint64_t>(getSerializedSize()));
  Orvel::writeI32(stream, getResourceType());
  Orvel::writeF32(stream, getVersion());
}

bool ResourceWrapper::readHeader(Orvel::stream& stream, uint64_t* size, int32_t* type, float* version) {
  // Debug builds insist on all three outputs, while readHeaderInfo itself accepts null ones.
  assert(size && type && version);
  return readHeaderInfo(stream, size, type, version);
}

bool ResourceWrapper::readHeaderInfo(Orvel::stream& stream, uint64_t* size, int32_t* type, float* version) {
  uint64_t sizeRead = Orvel::readU64(stream);
  int32_t typeRead = Orvel::readI32(stream);
  float versionRead = Orvel::readF32(stream);
  // Every field is read whichever outputs are asked for, so the stream moves past the whole
  // header.
  if (size) *size = sizeRead;
  if (type) *type = typeRead;
  if (version) *version = versionRead;
  // Success means only that the stream did not fail; the values themselves are not checked.
  return !stream.failed();
}

bool ResourceWrapper::serializeCompressed(Orvel::stream& stream, size_t* written) {
  // Stays 0 on any failure before the final write.
  if (written) *written = 0;
  const size_t recordSize = getSerializedSize();
  // Refuses the unknown-size marker, and any size above half of size_t's range, before allocating.
  if (recordSize == std::numeric_limits<size_t>::max() ||
      recordSize > std::numeric_limits<size_t>::max() / 2) {
    errorPrinter.newLine() << "Compression failed: the record does not know its size";
    return false;
  }
  std::vector<unsigned char> record(recordSize);
  // Bounded by the announced size, so a subclass that writes more fails the memory stream and the
  // check below catches it.
  Orvel::mstream memory(record.data(), record.size(), Orvel::ReadWrite);
  serializeData(memory);
  if (memory.failed()) {
    errorPrinter.newLine() << "Compression failed: the record ran past its announced size";
    return false;
  }

  // Sized at 110% plus 22 bytes, so 1000 bytes give 1122, then raised to zlib's compressBound if
  // that is larger.
  uLongf bound = static_cast<uLongf>(static_cast<double>(recordSize) * 1.1 + 22.0);
  bound = std::max<uLongf>(bound, compressBound(static_cast<uLong>(recordSize)));
  std::vector<unsigned char> packed(bound);
  uLongf packedSize = bound;
  // Compresses at level 6; packedSize comes back as the compressed length actually used.
  int result = compress2(packed.data(), &packedSize, record.data(), static_cast<uLong>(recordSize), 6);
  if (result != Z_OK) {
    errorPrinter.newLine() << compressionFailure(result);
    return false;
  }
  // The block is an 8-byte compressed length, an 8-byte original length, then the compressed
  // bytes.
  Orvel::writeU64(stream, packedSize);
  Orvel::writeU64(stream, recordSize);
  stream.write(packed.data(), packedSize);
  // Counts the two length fields too, so 500 compressed bytes report 516.
  if (written) *written = static_cast<size_t>(packedSize) + 16;
  return !stream.failed();
}

bool ResourceWrapper::unserializeCompressed(Orvel::stream& stream) {
  // Checked before any read, so a truncated stream is marked failed without reading the lengths.
  if (!stream.canReadBytes(16)) {
    errorPrinter.newLine() << "Uncompression failed: the compressed record is cut short";
    stream.markFailed();
    return false;
  }
  uint64_t packedSize = Orvel::readU64(stream);
  uint64_t recordSize = Orvel::readU64(stream);
  if (stream.failed()) {
    errorPrinter.newLine() << "Uncompression failed: the compressed record is cut short";
    return false;
  }
  // The compressed length is checked against the stream before it is trusted for an allocation.
  if (!stream.canReadBytes(static_cast<size_t>(packedSize))) {
    errorPrinter.newLine() << "Uncompression failed: the record announces " << packedSize
                           << " compressed bytes but the stream holds fewer";
    stream.markFailed();
    return false;
  }
  // Applies zlib's expansion limit: 10 packed bytes may announce at most 10 × 1032 + 1024 = 11344
  // record bytes, and more means a damaged length.
  if (recordSize > packedSize * kMaxInflationRatio + kInflationSlack) {
    errorPrinter.newLine() << "Uncompression failed: " << packedSize
                           << " compressed bytes cannot hold a record of " << recordSize << " bytes";
    stream.markFailed();
    return false;
  }
  // Either length above 1 << 30 bytes is refused before any buffer is allocated for it.
  if (packedSize > kMaxRecordBytes || recordSize > kMaxRecordBytes) {
    errorPrinter.newLine() << "Uncompression failed: a record of " << std::max(packedSize, recordSize)
                           << " bytes is larger than any this program writes";
    stream.markFailed();
    return false;
  }
  std::vector<unsigned char> packed(static_cast<size_t>(packedSize));
  stream.read(packed.data(), packed.size());
  if (stream.failed()) {
    errorPrinter.newLine() << "Uncompression failed: the compressed record is cut short";
    return false;
  }

  std::vector<unsigned char> record(static_cast<size_t>(recordSize));
  uLongf unpackedSize = static_cast<uLongf>(recordSize);
  // zlib wants a non-null destination even for an empty record.
  unsigned char spare = 0;
  int result = uncompress(record.empty() ? &spare : record.data(), &unpackedSize, packed.data(),
                          static_cast<uLong>(packedSize));
  // zlib succeeded but produced a different byte count than announced, which is treated as corrupt
  // data.
  if (result == Z_OK && unpackedSize != recordSize) result = Z_DATA_ERROR;
  if (result != Z_OK) {
    errorPrinter.newLine() << uncompressionFailure(result);
    return false;
  }

  // Unserialises from the decompressed buffer; only this memory stream's failure reaches the
  // result.
  Orvel::mstream memory(record.data(), record.size(), Orvel::ReadWrite);
  unserializeData(memory);
  return !memory.failed();
}
