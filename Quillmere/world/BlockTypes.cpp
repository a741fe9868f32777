#include "world/BlockTypes.h"

namespace Quillmere {

BlockType blockTypes[blockTypeCount];
CoveringType coveringTypes[coveringTypeCount];

}  // namespace Quillmere
