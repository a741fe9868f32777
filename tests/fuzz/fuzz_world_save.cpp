// Feeds arbitrary bytes to the game's reading of a world slot's file, then frees what was made
// the way leaving the world does. A refused file must leave nothing of itself behind: no World,
// no body, no home beacon, no companion cube holding the flag.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SampleWorld.h"
#include "core/Printer_t.h"

// Each input runs a great deal of the game's code, and libFuzzer's entropic schedule looks up
// every coverage feature of every run in a table of 4 MB: with it off, a 20 s run tries two to
// three times as many inputs and reaches as much coverage. A -entropic flag given on the command
// line still decides, as it comes later.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char plainSchedule[] = "-entropic=0";
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), plainSchedule);
  arguments.push_back(nullptr);
  *argc = int(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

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
