/*
 * Loads each gear picture lazily from the game's resource folder, which lies beside the library's
 * resources path.
 */
#include "physics/GearTextures.h"

#include <string>

#include "graphics/Library_t.h"
#include "graphics/Texture.h"

namespace Quillmere {

namespace {

Texture* loadGameTexture(const char* name) {
  if (!resourceLibrary) return nullptr;
  const std::string path = resourceLibrary->getResourcesPath() + "../Quillmere/Resources/" + name;
  Texture* texture = new Texture(path);
  texture->load();
  return texture;
}

}  // namespace

Texture* GearTextures::rope() {
  // A static local runs its initializer only once, so a null from a missing library stays null for
  // the rest of the run.
  static Texture* texture = loadGameTexture("rope.png");
  return texture;
}

Texture* GearTextures::glider() {
  static Texture* texture = loadGameTexture("glider.png");
  return texture;
}

}  // namespace Quillmere
