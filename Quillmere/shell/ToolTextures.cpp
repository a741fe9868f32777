/*
 * Fills the tool picture table by name, in tool-id order, so each index matches its tool.
 */
#include "shell/ToolTextures.h"

#include "world/BlockTypes.h"

namespace Quillmere {

ToolTexture toolTextures[toolCount];

void loadToolTextures() {
  const char* names[toolCount] = {"wire", "pick", "grapplingHook", "gravityGun"};
  for (int i = 0; i < toolCount; ++i) toolTextures[i].texture = GameTextureMap::lookup(names[i]);
}

}  // namespace Quillmere
