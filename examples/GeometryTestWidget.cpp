/*
 * Shows a full-window test of a geometry shader. The constructor loads a program that takes points
 * and emits up to 36 triangle vertices for each, a texture, and two static grids of 8000 points.
 * customDraw binds the program and texture, and hands the shader the eight corners of a unit cube
 * already multiplied into clip space. It then draws both grids as points. Key events go straight
 * to the camera.
 */
#include "GeometryTestWidget.h"

#include <GL/glew.h>

#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "gui/Conflux_t.h"
#include "gui/WorldCamera.h"
#include "shell/WorldFiles.h"

namespace Quillmere {

GeometryTestWidget::GeometryTestWidget() : OpenGLWidget(nullptr) {
  setPosition(0.0f, 0.0f, 0.0f);
  setDimensions(1.0f, 1.0f, 1.0f);
  makeProportional(ProportionalSize);
  setPersonalColor(0.0f, 0.0f, 0.0f, 1.0f);
  camera = new WorldCamera();
  camera->translation[2] = -20.0f;

  // Shader and texture files come from a folder beside the resource root.
  const std::string folder = resourceRoot() + "../GeometryShaderTest/";
  geometryProgram = std::make_unique<OrvelShaderProgram>();
  geometryProgram->setGeometryInputType(GL_POINTS);
  geometryProgram->setGeometryOutputType(GL_TRIANGLES);
  geometryProgram->setGeometryVerticesOut(36);
  geometryProgram->load(folder + "shader.vertex", folder + "shader.fragment", folder + "shader.geometry");
  texture = std::make_unique<Texture>(folder + "texture.png");
  texture->load();
  takeFocus();

  // Each grid is 20 × 20 × 20 = 8000 points 2 units apart, which fills the allocation exactly. x
  // runs from -20 to 18 for grid 0 and from 0 to 38 for grid 1, so the two grids overlap for x
  // from 0 to 18.
  for (int g = 0; g < 2; ++g) {
    pointGrids[g] =
        std::make_unique<LLVertexArray>(LLVertexArray::Attributes(LLVertexArray::Position), 8000, 0);
    LLVertexArray& grid = *pointGrids[g];
    const int first = grid.allocateVertices(8000);
    int n = first;
    const int base = g == 0 ? -20 : 0;
    for (int x = base; x <= base + 38; x += 2)
      for (int y = -20; y <= 18; y += 2)
        for (int z = -20; z <= 18; z += 2) {
          float* p = grid.accV(n++);
          p[0] = float(x);
          p[1] = float(y);
          p[2] = float(z);
        }
    grid.solidify(GL_STATIC_DRAW);
  }
}

GeometryTestWidget::~GeometryTestWidget() {
  // The camera is an entity of the frame: it leaves through the deletion queue.
  camera->die();
}

bool GeometryTestWidget::keyPressed(InputEvent& event) { return camera->keyPressed(event); }
bool GeometryTestWidget::keyReleased(InputEvent& event) { return camera->keyReleased(event); }

void GeometryTestWidget::customDraw() {
  beginGLDrawing(false);
  glLoadIdentity();
  camera->applyViewTransform();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // These set the current texture coordinate and normal for the points, which carry only
  // positions.
  glTexCoord2f(-1.0f, -1.0f);
  glNormal3f(0.0f, 0.0f, 1.0f);
  geometryProgram->bind();
  geometryProgram->setUniform("tex0", 0);
  texture->bindToUnit0();

  glLoadIdentity();
  camera->applyViewTransform();
  // The product projection × view is built on the matrix stack and read back, then popped so the
  // view transform is left unchanged.
  float projection[16], view[16], m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, view);
  glPushMatrix();
  glLoadIdentity();
  glMultMatrixf(projection);
  glMultMatrixf(view);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glPopMatrix();
  // Columns 0 to 2 of the column-major product: the clip-space images of the unit axes.
  float X[4], Y[4], Z[4];
  for (int i = 0; i < 4; ++i) {
    X[i] = m[i];
    Y[i] = m[4 + i];
    Z[i] = m[8 + i];
  }
  // Each corner is the product applied to (sx, sy, sz, 0). Without the translation column it is a
  // clip-space offset; for example, p6 is X + Y + Z.
  auto corner = [&](const char* name, float sx, float sy, float sz) {
    geometryProgram->setUniform(name, sx * X[0] + sy * Y[0] + sz * Z[0], sx * X[1] + sy * Y[1] + sz * Z[1],
                                sx * X[2] + sy * Y[2] + sz * Z[2], sx * X[3] + sy * Y[3] + sz * Z[3]);
  };
  corner("p0", -1, -1, -1);
  corner("p1", 1, -1, -1);
  corner("p2", 1, 1, -1);
  corner("p3", -1, 1, -1);
  corner("p4", -1, -1, 1);
  corner("p5", 1, -1, 1);
  corner("p6", 1, 1, 1);
  corner("p7", -1, 1, 1);

  glLoadIdentity();
  camera->applyViewTransform();
  for (auto& grid : pointGrids) grid->draw(GL_POINTS, 0, -1);
  LLVertexArray::unbind();
  // Own drawing leaves the state as the compositor expects to find it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Restores the compositor's shader, since this draw left the geometry program bound.
  if (conflux != nullptr) conflux->applyShader();
  endGLDrawing();
}

}  // namespace Quillmere
