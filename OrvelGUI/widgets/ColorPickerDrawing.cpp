/*
 * The drawing helpers the colour-picker fields share. A ShaderScope is made before a field draws.
 * It either pushes and binds the picker shader with its mode and the quad's half-extents, or, when
 * that shader is not available, turns texturing off so that vertex colours show. finish or the
 * destructor undoes whichever was done, and only once. quad draws the rectangle centred on the
 * origin. dragInGui scales a mouse movement from window pixels to GUI units.
 */
#include "widgets/ColorPickerDrawing.h"

#include <GL/glew.h>

#include "graphics/Library_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "gui/Conflux_t.h"
#include "gui/WindowingSystem_t.h"

namespace colorpicker {

// The shader is looked up only when the conflux exists, shaders are on and the library's shader
// component is initialized; in every other case program stays null and the plain path below is
// taken.
ShaderScope::ShaderScope(int mode, float hw, float hh) {
  if (conflux != nullptr && !conflux->noShaders && resourceLibrary != nullptr &&
      resourceLibrary->shaderProgramComponent.initialized)
    program = resourceLibrary->shaderProgramComponent.get("color picker shader");
  if (program == nullptr) {
    // Plain vertex colours: no texture, under the fixed pipeline or the GUI's own shader alike.
    untextured = true;
    glDisable(GL_TEXTURE_2D);
    glTexCoord2f(-1, -1);
    return;
  }
  // Pushing before binding lets finish pop this shader and reapply whichever shader lay beneath
  // it.
  conflux->pushShader(program);
  program->bind();
  program->setUniform("mode", mode);
  program->setUniform("lowerXBound", -hw);
  program->setUniform("upperXBound", hw);
  program->setUniform("lowerYBound", -hh);
  program->setUniform("upperYBound", hh);
}

ShaderScope::~ShaderScope() { finish(); }

void ShaderScope::setMode(int mode) {
  if (program != nullptr) program->setUniform("mode", mode);
}

void ShaderScope::finish() {
  if (untextured) {
    untextured = false;
    glEnable(GL_TEXTURE_2D);
  }
  // program is nulled before the pop, so the destructor's finish after an explicit finish pops
  // nothing more. untextured is cleared the same way above it.
  if (program == nullptr) return;
  program = nullptr;
  conflux->popShader();
  conflux->applyShader();
}

void quad(float hw, float hh) {
  glTexCoord2f(-1, -1);
  glNormal3f(0, 0, 1);
  glBegin(GL_QUADS);
  glVertex2f(-hw, -hh);
  glVertex2f(hw, -hh);
  glVertex2f(hw, hh);
  glVertex2f(-hw, hh);
  glEnd();
}

Vertex<3, float> dragInGui(const InputEvent& event) {
  if (conflux == nullptr || windowingSystem == nullptr || conflux->windowWidth <= 0 ||
      conflux->windowHeight <= 0)
    return Vertex<3, float>(0, 0, 0);
  // Example: a movement of 100 pixels in an 800-pixel-wide window, with a GUI 40 units wide, gives
  // 100 / 800 * 40 = 5 units.
  return Vertex<3, float>(
      static_cast<float>(event.deltaX) / conflux->windowWidth * static_cast<float>(windowingSystem->guiWidth),
      static_cast<float>(event.deltaY) / conflux->windowHeight *
          static_cast<float>(windowingSystem->guiHeight),
      0);
}

}  // namespace colorpicker
