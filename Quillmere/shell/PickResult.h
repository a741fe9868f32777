// What lies under a ray: the nearest block, mechanism or construction item along a segment.
// Every ray test of the game fills one; a fresh record means nothing was hit.
#pragma once

#include <cstdint>

#include "geometry/Vertex.h"

namespace Quillmere {

struct PickResult {
  // Position of the hit along the tested segment, 0 at its start and 1 at its end.
  float fraction = 1000.0f;
  // Face index 0 to 5 of the hit block or item (5 for a mechanism); -1 when the block walk
  // found nothing.
  int64_t face = 0;
  // Absolute coordinates of the hit block; (0, 0, 0) when the hit was no block.
  Vertex<3, int64_t> block;
  int64_t mechanismId = 0;
  int64_t constructionId = 0;
  int32_t itemIndex = 0;

  bool hitSomething() const { return fraction >= 0.0f && fraction <= 1.0f; }
};

}  // namespace Quillmere
