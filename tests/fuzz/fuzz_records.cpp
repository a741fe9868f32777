// Feeds arbitrary bytes to the record readers: the compressed form, a plain record with a text
// and a counted array, and string records. Damaged input must be refused without a crash and
// without a large allocation (the run sets a malloc limit).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "core/ResourceWrapper.h"

namespace {

class Sample : public ResourceWrapper {
 public:
  int32_t number = 0;
  std::string name;
  std::vector<uint16_t> values;

  int32_t getResourceType() override { return 8; }
  size_t getSerializedSize() override {
    return getHeaderSize() + 4 + stringSerializedSize(name) + 8 + 2 * values.size();
  }
  void serializeData(Orvel::stream& s) override {
    beginWrite(s);
    writeHeader(s);
    Orvel::writeI32(s, number);
    serializeString(name, s);
    Orvel::writeU64(s, values.size());
    s.write(values.data(), 2 * values.size());
    endWrite(s);
  }
  void unserializeData(Orvel::stream& s) override {
    beginRead(s);
    readHeaderInfo(s);
    number = Orvel::readI32(s);
    unserializeString(name, s);
    uint64_t count = Orvel::readU64(s);
    values.clear();
    if (!s.failed() && count <= SIZE_MAX / 2 && s.canReadBytes(2 * count)) {
      values.resize(count);
      s.read(values.data(), 2 * count);
    } else {
      s.markFailed();
    }
    endRead(s);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  standardPrinter.setMuted(true);
  errorPrinter.setMuted(true);
  {
    Orvel::mstream in(data, size, Orvel::ReadWrite);
    Sample sample;
    if (sample.unserializeCompressed(in)) {
      // Whatever was accepted must write back out.
      std::vector<unsigned char> block(sample.getSerializedSize());
      Orvel::mstream out(block.data(), block.size(), Orvel::ReadWrite);
      sample.serializeData(out);
    }
  }
  {
    Orvel::mstream in(data, size, Orvel::ReadWrite);
    Sample sample;
    sample.unserializeData(in);
  }
  {
    Orvel::mstream in(data, size, Orvel::ReadWrite);
    std::string text;
    while (unserializeString(text, in)) {
    }
  }
  return 0;
}
