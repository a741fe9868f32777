// A stream over a growing byte vector for the save tests: records of unknown length are
// written into it and then read back, cut short or damaged at chosen places.
#pragma once

#include <cstring>
#include <vector>

#include "core/OrvelStreams.h"

class ByteStream : public Orvel::stream {
 public:
  ByteStream() : Orvel::stream(Orvel::ReadWrite) {}
  explicit ByteStream(std::vector<unsigned char> data)
      : Orvel::stream(Orvel::ReadWrite), bytes(std::move(data)) {}

  void write(const void* data, size_t n) override {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + n);
    written += n;
  }
  void read(void* data, size_t n) override {
    if (n > bytes.size() - position) {
      markFailed();
      std::memset(data, 0, n);
      position = bytes.size();
      return;
    }
    std::memcpy(data, bytes.data() + position, n);
    position += n;
    readCount += n;
  }
  bool canReadBytes(size_t n) override { return n <= bytes.size() - position; }
  size_t bytesWritten() override { return written; }
  size_t bytesRead() override { return readCount; }
  size_t remaining() const { return bytes.size() - position; }

  std::vector<unsigned char> bytes;

 private:
  size_t position = 0;
  size_t written = 0;
  size_t readCount = 0;
};
