// The owner of one block's static collision object: it names the block by its world coordinates,
// so that whoever touches the body can tell which block it was.
#pragma once

#include <cstdint>

#include "physics/PhysicsEntity.h"

namespace Quillmere {

class BlockEntity : public PhysicsEntity {
 public:
  BlockEntity(int64_t x, int64_t y, int64_t z) : x(x), y(y), z(z) {}
  int32_t getPhysicsType() const override { return PhysicsTypes::Block; }

  int64_t x, y, z;
};

}  // namespace Quillmere
