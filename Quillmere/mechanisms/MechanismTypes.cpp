/*
 * Builds the type table once, on first use, from one row per mechanism class, and answers lookups
 * by code. Each row's make function is an instance of buildMechanismOf for its class, so every
 * class needs both an empty constructor and the placing constructor taking block coordinates and a
 * face.
 */
#include "mechanisms/MechanismTypes.h"

#include <cassert>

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

namespace Quillmere {

namespace {

template <typename M>
Mechanism* buildMechanismOf(int64_t bx, int64_t by, int64_t bz, int64_t face) {
  // Face -1 picks the empty constructor used for records and prototypes. Any other face calls the
  // placing constructor, which enters the new mechanism in the current World.
  if (face == -1) return new M();
  return new M(bx, by, bz, face);
}

// Short aliases that keep the rows below readable.
constexpr MechanismBody Mounted = MechanismBody::Mounted, Free = MechanismBody::Free;
constexpr MechanismSupply Given = MechanismSupply::Given, Withheld = MechanismSupply::Withheld;

std::vector<MechanismDescriptor> describeMechanismTypes() {
  // Rows must stand in code order, with no gaps: row k is looked up by code k. A new type's row
  // goes at the index of its code, and its textureKeys list each identifier its drawing asks
  // textures.ktl for.
  std::vector<MechanismDescriptor> rows = {
      {LeverType, "Lever", &buildMechanismOf<Lever>, {"lever_on", "lever_off"}, Mounted, Given},
      {DoorType, "Door", &buildMechanismOf<Door>, {"door"}, Mounted, Given},
      {VariableTorchType, "VariableTorch", &buildMechanismOf<VariableTorch>,
       {"variableTorch_on", "variableTorch_off"}, Mounted, Given},
      {MovingPlatformType, "MovingPlatform", &buildMechanismOf<MovingPlatform>, {"movingPlatform"}, Mounted,
       Given},
      // Drawn with the Torch covering's picture; digging it gives a torch back.
      {ThrowableTorchType, "ThrowableTorch", &buildMechanismOf<ThrowableTorch>, {}, Free, Withheld},
      {ArithmeticGateType, "ArithmeticGate", &buildMechanismOf<ArithmeticGate>,
       {"Addition_Gate", "Multiplication_Gate", "Subtraction_Gate", "Division_Gate", "Modulus_Gate"}, Mounted,
       Given},
      {LogicGateType, "LogicGate", &buildMechanismOf<LogicGate>, {"AND_Gate", "OR_Gate", "NOT_Gate", "XOR_Gate"},
       Mounted, Given},
      {TimerMechanismType, "TimerMechanism", &buildMechanismOf<TimerMechanism>, {"timer"}, Mounted, Given},
      {ConstantGateType, "ConstantGate", &buildMechanismOf<ConstantGate>, {"ConstantBackground"}, Mounted, Given},
      {CompanionCubeType, "CompanionCube", &buildMechanismOf<CompanionCube>,
       {"CompanionCube", "WeightedStorageCube"}, Free, Withheld},
      {HomeBeaconType, "HomeBeacon", &buildMechanismOf<HomeBeacon>, {"HomeBeacon"}, Mounted, Given},
      {BalloonType, "Balloon", &buildMechanismOf<Balloon>, {"balloon"}, Mounted, Given},
      {LodestoneType, "Lodestone", &buildMechanismOf<Lodestone>, {"lodestone"}, Mounted, Given},
      {PropellerType, "Propeller", &buildMechanismOf<Propeller>, {"ConstantBackground", "propeller"}, Mounted,
       Given},
      {MountedGrappleGunType, "MountedGrappleGun", &buildMechanismOf<MountedGrappleGun>,
       {"grappleCannonSide", "grappleCannonTop"}, Mounted, Given},
      {SteeringSeatType, "SteeringSeat", &buildMechanismOf<SteeringSeat>, {"seat"}, Mounted, Given},
  };
  // This check only runs in builds with assertions enabled. Without them, a misplaced row would
  // make lookups by code answer the wrong type.
  for (size_t k = 0; k < rows.size(); ++k) assert(rows[k].code == int64_t(k) && "rows stand in code order");
  return rows;
}

}  // namespace

const std::vector<MechanismDescriptor>& mechanismTypes() {
  // A function-local static, built on the first call and shared by every later one; the factory,
  // the prototypes and the descriptor lookups all read this one vector.
  static const std::vector<MechanismDescriptor> rows = describeMechanismTypes();
  return rows;
}

const MechanismDescriptor* mechanismDescriptor(int64_t code) {
  const std::vector<MechanismDescriptor>& rows = mechanismTypes();
  // With the sixteen rows here, code 15 answers the SteeringSeat row, while 16 or -1 answer null.
  if (code < 0 || uint64_t(code) >= rows.size()) return nullptr;
  return &rows[size_t(code)];
}

}  // namespace Quillmere
