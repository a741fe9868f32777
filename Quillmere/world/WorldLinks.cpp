#include "world/WorldLinks.h"

namespace Quillmere {

void (*WorldLinks::queueChunkRebuild)(uint64_t) = nullptr;
void (*WorldLinks::wakeMechanismsNear)(int64_t, int64_t, int64_t) = nullptr;
void (*WorldLinks::registerGameEntity)(Character*) = nullptr;

}  // namespace Quillmere
