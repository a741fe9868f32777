// What the two colour-picker fields share: the "color picker shader" pushed and bound for their
// drawing (when the library has it and shaders are on), the plain quad, and a drag converted from
// window pixels to GUI units.
#pragma once

#include "geometry/Vertex.h"
#include "gui/InputEvent.h"

class OrvelShaderProgram;

namespace colorpicker {

class ShaderScope {
 public:
  // Pushes and binds the shader with the mode and the bounds of the quad.
  ShaderScope(int mode, float halfWidth, float halfHeight);
  ~ShaderScope();
  ShaderScope(const ShaderScope&) = delete;
  ShaderScope& operator=(const ShaderScope&) = delete;

  bool active() const { return program != nullptr; }
  void setMode(int mode);
  // Pops the shader and binds the one now on top; also done by the destructor.
  void finish();

 private:
  OrvelShaderProgram* program = nullptr;
  bool untextured = false;
};

// The untextured quad (-hw, -hh) to (hw, hh) facing the viewer.
void quad(float halfWidth, float halfHeight);

// The event's mouse movement in GUI units (y downward).
Vertex<3, float> dragInGui(const InputEvent& event);

}  // namespace colorpicker
