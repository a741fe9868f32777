// Feeds arbitrary bytes to the worker's part of a world save, into a worker that has not started,
// beside a World that holds one chunk (a chunk saved in both is refused on the worker's side).
#include <cstddef>
#include <cstdint>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "world/Chunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Quillmere;
  static World* world = [] {
    standardPrinter.setMuted(true);
    errorPrinter.setMuted(true);
    auto* w = new World(0, 0, 0);
    w->addChunk(new Chunk(10, 10, 10));
    return w;
  }();
  static OperariusTalpinis* worker = [] {
    auto* o = new OperariusTalpinis(1234);
    o->world = world;
    return o;
  }();
  Orvel::mstream in(data, size, Orvel::ReadWrite);
  worker->unserializeData(in);
  worker->discardHeld();
  return 0;
}
