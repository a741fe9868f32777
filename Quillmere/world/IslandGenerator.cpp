/*
 * Leaves the chunk untouched and only prints an error line when generate is called.
 */
#include "world/IslandGenerator.h"

#include "core/Printer_t.h"

namespace Quillmere {

void IslandGenerator::generate(Chunk*) {
  errorPrinter.newLine() << "I have no idea how we fell back to this generator";
}

}  // namespace Quillmere
