// The one table of mechanism types. Each row gives a type its code, the class the factory builds,
// the pictures its drawing takes from textures.ktl and how the player handles its item; the
// factory, the prototypes, the inventory, the hotbar and the help read the types from here, and
// their number is the table's length. A new type is its class plus one row (and its code's name).
#pragma once

#include <cstdint>
#include <vector>

namespace Quillmere {

class Mechanism;

// Codes are written in world saves and are the item ids of the inventory's Mechanisms category:
// a code is never renumbered or given to another type.
enum MechanismType : int64_t {
  LeverType = 0,
  DoorType = 1,
  VariableTorchType = 2,
  MovingPlatformType = 3,
  ThrowableTorchType = 4,
  ArithmeticGateType = 5,
  LogicGateType = 6,
  TimerMechanismType = 7,
  ConstantGateType = 8,
  CompanionCubeType = 9,
  HomeBeaconType = 10,
  BalloonType = 11,
  LodestoneType = 12,
  PropellerType = 13,
  MountedGrappleGunType = 14,
  SteeringSeatType = 15,
};

// Mounted: placed against a block face. Free: thrown from the hand as a loose body of its own.
enum class MechanismBody { Mounted, Free };
// Withheld: never handed out with the other mechanisms (the thrown torch is thrown from a torch
// item, the cube is found, not given).
enum class MechanismSupply { Given, Withheld };

struct MechanismDescriptor {
  int64_t code;
  const char* className;
  // Face -1 builds the empty object a record is read into; any other face places the mechanism
  // on that face of block (bx, by, bz) and enters it in the current World.
  Mechanism* (*make)(int64_t bx, int64_t by, int64_t bz, int64_t face);
  // Every identifier of textures.ktl its drawing looks up; each must be defined there.
  std::vector<const char*> textureKeys;
  MechanismBody body;
  MechanismSupply supply;

  bool isFreeBody() const { return body == MechanismBody::Free; }
  bool isGiven() const { return supply == MechanismSupply::Given; }
};

// Every type in code order: the row of code k is at index k.
const std::vector<MechanismDescriptor>& mechanismTypes();
// Null for a code no type has.
const MechanismDescriptor* mechanismDescriptor(int64_t code);

}  // namespace Quillmere
