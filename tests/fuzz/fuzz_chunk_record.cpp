// Feeds arbitrary bytes to the reader of a compressed chunk record and unpacks what it accepts;
// an unpacked chunk must pack and write again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "world/Chunk.h"
#include "world/CompressedChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Quillmere;
  standardPrinter.setMuted(true);
  errorPrinter.setMuted(true);
  Orvel::mstream in(data, size, Orvel::ReadWrite);
  while (true) {
    CompressedChunk record;
    if (!readCompressedChunk(&record, in)) break;
    std::unique_ptr<Chunk> chunk(decompressChunk(&record));
    if (!chunk) continue;
    std::unique_ptr<CompressedChunk> again(compressChunk(chunk.get(), false));
    if (!again) __builtin_trap();
    std::vector<unsigned char> out(size_t(1) << 20);
    Orvel::mstream back(out.data(), out.size(), Orvel::ReadWrite);
    writeCompressedChunk(again.get(), back);
  }
  return 0;
}
