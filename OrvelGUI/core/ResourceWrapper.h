// The base of every object that is saved to a file or cached: it frames each record with a
// 16-byte header (size, type id, version), checks that exactly the announced number of bytes was
// written or read, and offers a zlib-compressed form of a whole record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/OrvelStreams.h"
#include "core/Principis.h"

class ResourceWrapper : public Principis {
 public:
  ResourceWrapper();
  // A copy is a live resource of its own.
  ResourceWrapper(const ResourceWrapper& other);
  ResourceWrapper& operator=(const ResourceWrapper& other) = default;
  ~ResourceWrapper() override;

  virtual void releaseGLResources();
  virtual int32_t getHeaderSize();
  virtual float getVersion();
  virtual int32_t getResourceType();
  // Bytes that serializeData writes, header included.
  virtual size_t getSerializedSize();
  virtual void serializeData(Orvel::stream& stream);
  virtual void unserializeData(Orvel::stream& stream);

  // Writes C (8 bytes), U (8 bytes) and the record compressed by zlib at level 6. Stores C + 16 in
  // *written when given. A record that cannot be built or compressed writes nothing, stores 0
  // and answers false.
  virtual bool serializeCompressed(Orvel::stream& stream, size_t* written = nullptr);
  // Reads the form above. Sizes are checked against the stream and against the largest record the
  // system writes (1 GiB) before anything is allocated;
  // data that does not decompress to exactly U bytes is refused and the object is left as it was.
  // Answers true when the record was decompressed and read without running past its end.
  virtual bool unserializeCompressed(Orvel::stream& stream);

  virtual void writeHeader(Orvel::stream& stream);
  // Both answer false when the stream could not supply the 16 bytes.
  virtual bool readHeader(Orvel::stream& stream, uint64_t* size, int32_t* type, float* version);
  virtual bool readHeaderInfo(Orvel::stream& stream, uint64_t* size = nullptr, int32_t* type = nullptr,
                              float* version = nullptr);

  void beginWrite(Orvel::stream& stream);
  // Reports a record whose byte count differs from getSerializedSize, or whose stream failed.
  // Answers true when neither happened; the stream is never moved.
  bool endWrite(Orvel::stream& stream);
  void beginRead(Orvel::stream& stream);
  // As endWrite; a stream that ran short (a truncated file) is reported here.
  bool endRead(Orvel::stream& stream);

  static size_t liveCount();
  static bool isLive(const ResourceWrapper* resource);
};

// Little-endian field helpers for records, so that a file written on one machine reads on another.
namespace Orvel {
void writeU64(stream& s, uint64_t value);
void writeI32(stream& s, int32_t value);
void writeF32(stream& s, float value);
uint64_t readU64(stream& s);
int32_t readI32(stream& s);
float readF32(stream& s);
}  // namespace Orvel
