// The least of the wired-mechanism base that the world store needs: identity, box, flags and
// registration with the World. The mechanisms code grows it into the full base class.
#pragma once

#include <cstdint>

#include "geometry/Vertex.h"

namespace Quillmere {

class Mechanism {
 public:
  enum Flags { Movable = 1, Passable = 2 };

  // A newly placed mechanism registers itself with the current World and keeps the id it gets;
  // one read back from a record (placed = false) takes its id from the record instead.
  explicit Mechanism(bool placed = true);
  virtual ~Mechanism();
  Mechanism(const Mechanism&) = delete;
  Mechanism& operator=(const Mechanism&) = delete;

  virtual uint16_t getLightLevel() const { return 0; }

  int32_t flags = 0;
  float mass = 5.0f;
  Vertex<3, float> position;
  Vertex<3, float> velocity;
  Vertex<3, float> size;
  float angleX = 0, angleZ = 0;
  int32_t regionFlag = 0;
  int64_t id = 0;
  int64_t typeCode = 0;
  int64_t constructionId = 0;
};

}  // namespace Quillmere
