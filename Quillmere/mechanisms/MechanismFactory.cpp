#include "mechanisms/MechanismFactory.h"

#include <memory>

#include "core/Printer_t.h"
#include "mechanisms/ArithmeticGate.h"
#include "mechanisms/Balloon.h"
#include "mechanisms/CompanionCube.h"
#include "mechanisms/ConstantGate.h"
#include "mechanisms/Door.h"
#include "mechanisms/HomeBeacon.h"
#include "mechanisms/Lever.h"
#include "mechanisms/Lodestone.h"
#include "mechanisms/LogicGate.h"
#include "mechanisms/MountedGrappleGun.h"
#include "mechanisms/MovingPlatform.h"
#include "mechanisms/Propeller.h"
#include "mechanisms/SteeringSeat.h"
#include "mechanisms/ThrowableTorch.h"
#include "mechanisms/TimerMechanism.h"
#include "mechanisms/VariableTorch.h"
#include "world/WorldLinks.h"

namespace Quillmere {

Mechanism* mechanismPrototypes[mechanismTypeCount] = {};

namespace {

template <typename M>
Mechanism* make(bool empty, int64_t bx, int64_t by, int64_t bz, int64_t face) {
  if (empty) return new M();
  return new M(bx, by, bz, face);
}

// Installed for the rest of the run once the prototypes exist.
class FactoryRecords : public WorldLinks::MechanismRecords {
 public:
  bool writeMechanism(Mechanism* m, Orvel::stream& stream) override {
    m->serializeData(stream);
    return !stream.failed();
  }
  size_t mechanismRecordSize(Mechanism* m) override { return m->getSerializedSize(); }
  Mechanism* readMechanism(int64_t type, Orvel::stream& stream) override {
    return unserializeMechanism(type, stream);
  }
};

FactoryRecords factoryRecords;

}  // namespace

Mechanism* createMechanismOfType(int64_t type, int64_t bx, int64_t by, int64_t bz, int64_t face) {
  const bool empty = face == -1;
  switch (type) {
    case LeverType:
      return make<Lever>(empty, bx, by, bz, face);
    case DoorType:
      return make<Door>(empty, bx, by, bz, face);
    case VariableTorchType:
      return make<VariableTorch>(empty, bx, by, bz, face);
    case MovingPlatformType:
      return make<MovingPlatform>(empty, bx, by, bz, face);
    case ThrowableTorchType:
      return make<ThrowableTorch>(empty, bx, by, bz, face);
    case ArithmeticGateType:
      return make<ArithmeticGate>(empty, bx, by, bz, face);
    case LogicGateType:
      return make<LogicGate>(empty, bx, by, bz, face);
    case TimerMechanismType:
      return make<TimerMechanism>(empty, bx, by, bz, face);
    case ConstantGateType:
      return make<ConstantGate>(empty, bx, by, bz, face);
    case CompanionCubeType:
      return make<CompanionCube>(empty, bx, by, bz, face);
    case HomeBeaconType:
      return make<HomeBeacon>(empty, bx, by, bz, face);
    case BalloonType:
      return make<Balloon>(empty, bx, by, bz, face);
    case LodestoneType:
      return make<Lodestone>(empty, bx, by, bz, face);
    case PropellerType:
      return make<Propeller>(empty, bx, by, bz, face);
    case MountedGrappleGunType:
      return make<MountedGrappleGun>(empty, bx, by, bz, face);
    case SteeringSeatType:
      return make<SteeringSeat>(empty, bx, by, bz, face);
    default:
      standardPrinter.newLine() << "Invalid type of mechanism: " << type;
      return nullptr;
  }
}

Mechanism* unserializeMechanism(int64_t type, Orvel::stream& stream) {
  std::unique_ptr<Mechanism> m(createMechanismOfType(type, 0, 0, 0, -1));
  if (!m) {
    errorPrinter.newLine() << "A saved mechanism of unknown type " << type << " cannot be read";
    stream.markFailed();
    return nullptr;
  }
  if (!m->readRecord(stream)) return nullptr;
  return m.release();
}

void createMechanismPrototypes() {
  // The world save reaches the mechanisms' records through this.
  WorldLinks::mechanismRecords.install(&factoryRecords);
  for (int64_t type = 0; type < mechanismTypeCount; ++type) {
    if (mechanismPrototypes[type]) continue;
    Mechanism* m = createMechanismOfType(type, 0, 0, 0, -1);
    m->face = 5;
    mechanismPrototypes[type] = m;
  }
}

Mechanism* mechanismPrototype(int64_t type) {
  if (type < 0 || type >= mechanismTypeCount) return nullptr;
  return mechanismPrototypes[type];
}

}  // namespace Quillmere
