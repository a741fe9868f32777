// The tag every owner of a physics body carries. Each collision object of the game points at its
// owner's PhysicsEntity through Bullet's user pointer, and the type code tells the physics world
// what it has touched: a game entity, a mechanism, a construction or a block.
#pragma once

#include <cstdint>

namespace Quillmere {

namespace PhysicsTypes {
constexpr int32_t Plain = 0, Entity = 1, Mechanism = 2, Construction = 3, Block = 4;
}

class PhysicsEntity {
 public:
  virtual ~PhysicsEntity() = default;
  virtual int32_t getPhysicsType() const { return PhysicsTypes::Plain; }
};

}  // namespace Quillmere
