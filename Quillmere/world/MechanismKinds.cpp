#include "world/MechanismKinds.h"

#include <atomic>
#include <cassert>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "world/WorldMechanism.h"

namespace Quillmere {

namespace {

// Constant-initialized, so that an installation made while other files start up is never undone
// by this one starting later. The worker thread reads records beside the main thread.
std::atomic<const MechanismKinds*> installedKinds{nullptr};

}  // namespace

void MechanismKinds::install(const MechanismKinds* kinds) { installedKinds.store(kinds); }

void MechanismKinds::remove(const MechanismKinds* kinds) {
  const MechanismKinds* expected = kinds;
  installedKinds.compare_exchange_strong(expected, nullptr);
}

const MechanismKinds* MechanismKinds::installed() { return installedKinds.load(); }

WorldMechanism* worldPart(Mechanism* mechanism) {
  if (!mechanism) return nullptr;
  const MechanismKinds* kinds = MechanismKinds::installed();
  // A mechanism exists only in a program that links the layer installing the kinds.
  assert(kinds && "a mechanism exists but no MechanismKinds is installed");
  return kinds->worldPart(mechanism);
}

Mechanism* readMechanismRecord(int64_t type, Orvel::stream& stream) {
  const MechanismKinds* kinds = MechanismKinds::installed();
  if (!kinds) {
    errorPrinter.newLine() << "A saved mechanism of type " << type
                           << " cannot be read: this program knows no kinds of mechanism";
    stream.markFailed();
    return nullptr;
  }
  return kinds->readRecord(type, stream);
}

}  // namespace Quillmere
