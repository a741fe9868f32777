// What the world store needs from the layer that defines the mechanisms. The world keeps them as
// `Mechanism*` without knowing the class, so it can neither reach their world part nor make one
// from a record by itself: the mechanisms' layer installs one object that answers both, before
// any mechanism exists, and keeps it for the whole run.
#pragma once

#include <cstdint>

namespace Orvel {
class stream;
}

namespace Quillmere {

class Mechanism;
class WorldMechanism;

class MechanismKinds {
 public:
  // The world's part of a mechanism, never null.
  virtual WorldMechanism* worldPart(Mechanism* mechanism) const = 0;
  // A new mechanism of that type filled from its record; null for an unknown type or a damaged
  // record, which is reported and leaves the stream failed.
  virtual Mechanism* readRecord(int64_t type, Orvel::stream& stream) const = 0;

  // The installed one answers until it is removed; removing one that is not installed does
  // nothing, so an owner going late cannot take its successor with it.
  static void install(const MechanismKinds* kinds);
  static void remove(const MechanismKinds* kinds);
  // Null while none is installed.
  static const MechanismKinds* installed();

 protected:
  // Installed objects live for the whole run: nothing is ever deleted through this class.
  ~MechanismKinds() = default;
};

}  // namespace Quillmere
