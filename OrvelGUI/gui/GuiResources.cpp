#include "gui/GuiResources.h"

#include "graphics/Library_t.h"

GuiResources findGuiResources() {
  GuiResources found;
  if (resourceLibrary == nullptr) return found;
  if (resourceLibrary->shaderProgramComponent.initialized)
    found.guiShader = resourceLibrary->shaderProgramComponent.get("windowing system shader");
  return found;
}

Texture* findWidgetTexture(const char*) { return nullptr; }
