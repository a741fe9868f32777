// The world camera's view against OpenGL's own: what applyViewTransform multiplies onto the
// modelview matrix equals the translate and rotate calls it stands for.
#include <gtest/gtest.h>

#include "gui/Conflux_t.h"
#include "gui/WorldCamera.h"
#include "support/GLTestContext.h"

namespace {

class WorldCameraGLTest : public GLTest {};

// The expected matrix is built from explicit GL calls: a push of translation[2] along Z, rotations
// about X, then Y, then Z in degrees, and finally the pan in X and Y.
TEST_F(WorldCameraGLTest, ViewMatchesTheTranslateAndRotateCalls) {
  Conflux_t app;
  WorldCamera camera;
  // Each row is a translation and a rotation in degrees; the second row has all three angles and a
  // pan set, so swapping any two steps would change the matrix.
  const Vertex<3, float> states[][2] = {
      {Vertex<3, float>(0.0f, 0.0f, -30.0f), Vertex<3, float>(-60.0f, 0.0f, 0.0f)},
      {Vertex<3, float>(1.5f, -2.0f, -12.0f), Vertex<3, float>(-35.0f, 50.0f, 120.0f)},
  };
  for (const auto& state : states) {
    camera.translation = state[0];
    camera.rotation = state[1];
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Both matrices start from the same non-identity translation, so applyViewTransform must
    // multiply onto the current matrix rather than load over it.
    glTranslatef(0.0f, 0.0f, 0.5f);
    glTranslatef(0.0f, 0.0f, camera.translation[2]);
    glRotatef(camera.rotation[0], 1, 0, 0);
    glRotatef(camera.rotation[1], 0, 1, 0);
    glRotatef(camera.rotation[2], 0, 0, 1);
    glTranslatef(camera.translation[0], camera.translation[1], 0.0f);
    GLdouble expected[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, expected);

    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, 0.5f);
    camera.applyViewTransform();
    GLdouble actual[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, actual);
    // The tolerance of 1e-4 allows for the float arguments of the GL calls.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << "element " << i;
  }
  glLoadIdentity();
}

}  // namespace
