// Feeds arbitrary bytes to the readers of model records: the model cache file (compressed and
// plain), skeletons and abstract models. The first byte picks the reader. A damaged record must
// be refused without a crash or a large allocation, and an accepted one must write back out. An
// accepted model cache also goes through the material pass that follows every load, short of
// handing the atlas to OpenGL.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "graphics/OrvelAbstractModel.h"
#include "graphics/OrvelModel.h"
#include "graphics/Skeleton.h"

namespace {

template <typename R>
void writeBack(R& resource) {
  std::vector<unsigned char> bytes(resource.getSerializedSize());
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::Write);
  resource.serializeData(out);
  if (out.failed() || out.bytesWritten() != bytes.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  standardPrinter.setMuted(true);
  errorPrinter.setMuted(true);
  // A writable copy, like the buffer a cache file is uncompressed into: over read-only bytes a
  // memory stream never counts as valid, and every image record in it would be refused unread.
  std::vector<unsigned char> bytes(data + 1, data + size);
  Orvel::mstream in(bytes.data(), bytes.size(), Orvel::ReadWrite);
  switch (data[0] % 4) {
    case 0: {
      OrvelModel model;
      if (model.unserializeCompressed(in) && !in.failed()) {
        model.bakeMaterials(true);
        writeBack(model);
      }
      break;
    }
    case 1: {
      OrvelModel model;
      model.unserializeData(in);
      if (!in.failed()) {
        model.bakeMaterials(true);
        writeBack(model);
      }
      break;
    }
    case 2: {
      Skeleton skeleton;
      skeleton.unserializeData(in);
      if (!in.failed()) writeBack(skeleton);
      break;
    }
    case 3: {
      OrvelAbstractModel model;
      model.unserializeData(in);
      if (!in.failed()) writeBack(model);
      break;
    }
  }
  return 0;
}
