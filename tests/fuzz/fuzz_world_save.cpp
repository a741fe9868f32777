// Feeds arbitrary bytes to the game's reading of a world slot's file, then frees what was made
// the way leaving the world does. A refused file must leave nothing of itself behind: no World,
// no body, no home beacon, no companion cube holding the flag.
#include <cstddef>
#include <cstdint>

#include "SampleWorld.h"
#include "core/Printer_t.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Quillmere;
  static const bool ready = [] {
    standardPrinter.setMuted(true);
    errorPrinter.setMuted(true);
    SampleWorld::prepareServices();
    return true;
  }();
  (void)ready;
  WorldSaveFile file;
  if (file.read(data, size)) {
    delete file.worker;
    WorldSaveFile::freeWorld();
  }
  if (currentWorld != nullptr || homeBeacon != nullptr || !companionCubeAvailable || machinaPhysici == nullptr ||
      !machinaPhysici->mechanisms.empty() || !machinaPhysici->constructions.empty() ||
      !machinaPhysici->gameEntities.empty())
    __builtin_trap();
  return 0;
}
