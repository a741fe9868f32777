/*
 * Gives the fixed start point its values, in block coordinates, z up.
 */
#include "world/WorldStartPoint.h"

namespace Quillmere {
const float worldStartPoint[3] = {5120136.0f, 5120136.0f, 5120272.0f};
}
