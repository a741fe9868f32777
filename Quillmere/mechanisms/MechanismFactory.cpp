/*
 * Builds mechanisms from the type table's rows and reads saved records into empty objects. It
 * keeps one prototype per type in a table indexed by code, and createMechanismPrototypes installs
 * the hooks the world save uses to size, write and read mechanism records.
 */
#include "mechanisms/MechanismFactory.h"

#include <memory>
#include <vector>

#include "core/Printer_t.h"
#include "mechanisms/MechanismTypes.h"
#include "world/WorldLinks.h"

namespace Quillmere {

namespace {

// Index = type code; grown to the table's length by createMechanismPrototypes.
std::vector<Mechanism*> prototypeTable;

// Installed for the rest of the run once the prototypes exist.
class FactoryRecords : public WorldLinks::MechanismRecords {
 public:
  // Answers whether the stream is still good after the whole record has been written.
  bool writeMechanism(Mechanism* m, Orvel::stream& stream) override {
    m->serializeData(stream);
    return !stream.failed();
  }
  size_t mechanismRecordSize(Mechanism* m) override { return m->getSerializedSize(); }
  // A null answer here means the record was damaged or its type is unknown, and the stream is
  // already marked failed.
  Mechanism* readMechanism(int64_t type, Orvel::stream& stream) override {
    return unserializeMechanism(type, stream);
  }
};

FactoryRecords factoryRecords;

}  // namespace

Mechanism* createMechanismOfType(int64_t type, int64_t bx, int64_t by, int64_t bz, int64_t face) {
  const MechanismDescriptor* descriptor = mechanismDescriptor(type);
  if (!descriptor) {
    standardPrinter.newLine() << "Invalid type of mechanism: " << type;
    return nullptr;
  }
  return descriptor->make(bx, by, bz, face);
}

Mechanism* unserializeMechanism(int64_t type, Orvel::stream& stream) {
  // Face -1 builds the empty object, which is not entered in the World. The unique_ptr deletes it
  // if readRecord fails, so a half-read mechanism is never returned.
  std::unique_ptr<Mechanism> m(createMechanismOfType(type, 0, 0, 0, -1));
  if (!m) {
    errorPrinter.newLine() << "A saved mechanism of unknown type " << type << " cannot be read";
    stream.markFailed();
    return nullptr;
  }
  // readRecord has already reported the fault and marked the stream failed.
  if (!m->readRecord(stream)) return nullptr;
  return m.release();
}

void createMechanismPrototypes() {
  // The world save reaches the mechanisms' records through this.
  WorldLinks::mechanismRecords.install(&factoryRecords);
  // The table is sized to the type table's length, which holds codes 0 to length-1 in order, so
  // indexing by descriptor.code stays in range.
  prototypeTable.resize(mechanismTypes().size(), nullptr);
  for (const MechanismDescriptor& descriptor : mechanismTypes()) {
    Mechanism*& prototype = prototypeTable[size_t(descriptor.code)];
    // A filled slot means an earlier call built this prototype, so a second call makes no
    // duplicates.
    if (prototype) continue;
    prototype = descriptor.make(0, 0, 0, -1);
    // Face 5 is the +z entry of the face tables; a prototype is given it although it is never
    // placed.
    prototype->face = 5;
  }
}

Mechanism* mechanismPrototype(int64_t type) {
  // Negative codes, codes past the table, and any code asked for before the table is grown all
  // answer null.
  if (type < 0 || uint64_t(type) >= prototypeTable.size()) return nullptr;
  return prototypeTable[size_t(type)];
}

}  // namespace Quillmere
