/*
 * Appends each non-empty write to bytes and fails any read, so the buffer only ever grows.
 */
#include "world/RecordBuffer.h"

namespace Quillmere {

void RecordBuffer::write(const void* data, size_t n) {
  if (n == 0) return;
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + n);
}

void RecordBuffer::read(void*, size_t) { markFailed(); }

bool RecordBuffer::canReadBytes(size_t) { return false; }

}  // namespace Quillmere
