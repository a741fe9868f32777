// A developer's screen for geometry shaders: two grids of points drawn through a program whose
// geometry stage grows every point into a cube, under a keyboard-driven camera. The game never
// opens it; `dev_scenes geometry` does.
#pragma once

#include <memory>

#include "widgets/OpenGLWidget.h"

class LLVertexArray;
class OrvelShaderProgram;
class Texture;
class WorldCamera;

namespace Quillmere {

class GeometryTestWidget : public OpenGLWidget {
 public:
  std::unique_ptr<OrvelShaderProgram> geometryProgram;
  WorldCamera* camera = nullptr;
  std::unique_ptr<Texture> texture;
  std::unique_ptr<LLVertexArray> pointGrids[2];

  GeometryTestWidget();
  ~GeometryTestWidget() override;

  bool keyPressed(InputEvent& event) override;
  bool keyReleased(InputEvent& event) override;
  void customDraw() override;
};

}  // namespace Quillmere
