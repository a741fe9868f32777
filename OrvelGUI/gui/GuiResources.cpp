#include "gui/GuiResources.h"

#include "graphics/LibraryComponent.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextFormat.h"

#include <string>

GuiResources findGuiResources() {
  GuiResources found;
  if (resourceLibrary == nullptr) return found;
  // Looked up every frame: the name is made once, as it is too long to be made without the heap.
  static const std::string guiShaderName = "windowing system shader";
  if (resourceLibrary->shaderProgramComponent.initialized)
    found.guiShader = resourceLibrary->shaderProgramComponent.get(guiShaderName);
  if (resourceLibrary->widgetTexturesComponent.initialized) {
    found.widgetTextureBlock = resourceLibrary->widgetTexturesComponent.widgetTextureBlock;
    found.extraTextureBlock = resourceLibrary->widgetTexturesComponent.extraTextureBlock;
  }
  const TextFormat* format = resourceLibrary->fontComponent.defaultTextFormat;
  if (resourceLibrary->fontComponent.initialized && format != nullptr && format->typeface != nullptr)
    found.glyphTextureBlock = format->typeface->fontTextureBlock;
  return found;
}

Texture* findWidgetTexture(const char* name) {
  // Reached by its registry name, as the component files its textures by name.
  auto& registry = LibraryComponentBase::componentRegistry();
  auto found = registry.find("WidgetTexturesComponent");
  if (found == registry.end() || found->second == nullptr || !found->second->initialized) return nullptr;
  return static_cast<LibraryComponent<Texture*>*>(found->second)->get(name);
}
