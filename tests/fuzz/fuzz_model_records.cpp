// Feeds arbitrary bytes to the readers of model records: the model cache file (compressed and
// plain), skeletons and abstract models. The first byte picks the reader. A damaged record must
// be refused without a crash or a large allocation, and an accepted one must write back out.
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
  Orvel::mstream in(data + 1, size - 1, Orvel::ReadWrite);
  switch (data[0] % 4) {
    case 0: {
      OrvelModel model;
      model.useMaterials = false;
      if (model.unserializeCompressed(in) && !in.failed()) writeBack(model);
      break;
    }
    case 1: {
      OrvelModel model;
      model.useMaterials = false;
      model.unserializeData(in);
      if (!in.failed()) writeBack(model);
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
