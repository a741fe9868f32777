// A write-only stream into memory that grows as records are written into it. A save copies the
// records it writes into one while it holds the locks that keep them still, and writes the file
// from it once it has let them go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/OrvelStreams.h"

namespace Quillmere {

class RecordBuffer : public Orvel::stream {
 public:
  RecordBuffer() : Orvel::stream(Orvel::ReadWrite) {}

  void write(const void* data, size_t n) override;
  // Nothing can be read back through the stream: a read fails it.
  void read(void* data, size_t n) override;
  bool canReadBytes(size_t n) override;
  size_t bytesWritten() override { return bytes.size(); }

  std::vector<uint8_t> bytes;
};

}  // namespace Quillmere
