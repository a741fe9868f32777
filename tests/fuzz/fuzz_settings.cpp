// Feeds arbitrary text to the settings reader; whatever it reads must write out and read back to
// the same flags and whole numbers.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/Printer_t.h"
#include "shell/GameSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Quillmere;
  errorPrinter.setMuted(true);
  GameSettings settings;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  settings.parse(in);
  GameSettings back;
  std::istringstream again(settings.text());
  back.parse(again);
  if (back.smoothLighting != settings.smoothLighting || back.first != settings.first ||
      back.chunkDrawRadius != settings.chunkDrawRadius || back.heldTorches != settings.heldTorches ||
      back.gimbleLock != settings.gimbleLock || back.prioritizeFramerate != settings.prioritizeFramerate)
    __builtin_trap();
  return 0;
}
