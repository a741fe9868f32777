#include "gui/GuiResources.h"

GuiResources findGuiResources() { return GuiResources(); }

Texture* findWidgetTexture(const char*) { return nullptr; }
