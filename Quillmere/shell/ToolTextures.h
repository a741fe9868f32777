// The pictures of the four tools (Wire, Pick, Grappling Hook, Gravity Gun), by tool id, taken
// once from the game's texture map; the hotbar displays and the inventory icons draw them.
#pragma once

class Texture;

namespace Quillmere {

struct ToolTexture {
  Texture* texture = nullptr;
};

constexpr int toolCount = 4;
extern ToolTexture toolTextures[toolCount];

// Looks each name up in the game's texture map (a missing name is entered with no texture).
void loadToolTextures();

}  // namespace Quillmere
