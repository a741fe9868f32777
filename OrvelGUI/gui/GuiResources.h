// Where the GUI's renderer and windowing system find their shared resources in the resource
// library: the three atlases, the GUI's shader program and the named widget textures. Every
// answer may be null: before the library has loaded, without shaders, or in a test without one.
#pragma once

class OrvelShaderProgram;
class Texture;
class TextureBlock;

struct GuiResources {
  TextureBlock* widgetTextureBlock = nullptr;
  TextureBlock* extraTextureBlock = nullptr;
  // The glyph atlas of the default text format's typeface.
  TextureBlock* glyphTextureBlock = nullptr;
  // "windowing system shader".
  OrvelShaderProgram* guiShader = nullptr;
};

GuiResources findGuiResources();
// A texture of the widget-texture component by name.
Texture* findWidgetTexture(const char* name);
