// Builds mechanisms from their type codes (the rows of MechanismTypes): placed on a block face,
// empty for loading a record, or as the prototypes, one per type, that answer for their type
// (tooltips, icons, descriptions) and are never placed.
#pragma once

#include <cstdint>

#include "core/OrvelStreams.h"
#include "mechanisms/Mechanism.h"

namespace Quillmere {

// Face -1 builds the empty object (not entered in the World); any other face places the
// mechanism on that face of block (bx, by, bz) and enters it in the current World. An unknown
// code is reported and answers null.
Mechanism* createMechanismOfType(int64_t type, int64_t bx, int64_t by, int64_t bz, int64_t face);

// An empty mechanism of that type filled from its record in the stream. A damaged record is
// reported, leaves the stream failed and answers null; nothing is entered in the World.
Mechanism* unserializeMechanism(int64_t type, Orvel::stream& stream);

// One empty mechanism of each type, face 5, kept for the whole run (later calls make none), and
// the world save's links to the mechanisms' records.
void createMechanismPrototypes();
// Null until createMechanismPrototypes, and for a code no type has.
Mechanism* mechanismPrototype(int64_t type);

}  // namespace Quillmere
