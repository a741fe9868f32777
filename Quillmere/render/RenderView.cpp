/*
 * Builds the player's absolute coordinate on one axis from the reference block, its fractional
 * part and the physics position.
 */
#include "render/RenderView.h"

namespace Quillmere {

double RenderView::absolute(int axis) const {
  const int64_t block[3] = {referenceBlock.x, referenceBlock.y, referenceBlock.z};
  const float local[3] = {position.x, position.y, position.z};
  return double(block[axis]) + referenceDecimal[axis] + double(local[axis]);
}

}  // namespace Quillmere
