// Frames of the world pass in a square corner of the test window, as the render tests take them:
// a cleared square with a perspective view, then the pass and what a test draws over it.
#pragma once

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstddef>
#include <vector>

#include "render/GraphicsBridge.h"

namespace MeshTest {

// The square's viewport and projection (field of view in degrees, near plane 0.1), cleared to the
// colour given with its depth.
inline void startSquareFrame(int side, double fieldOfView, double farPlane, float red = 0, float green = 0,
                             float blue = 0) {
  glViewport(0, 0, side, side);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, 1, 0.1, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glClearColor(red, green, blue, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The world-pass picture tests' frame: 60 degrees out to 300 blocks over a dark blue clear, read
// back as RGBA rows from the bottom.
inline std::vector<unsigned char> drawSquareWorldFrame(Quillmere::GraphicsBridge& bridge, int side) {
  startSquareFrame(side, 60, 300, 0.1f, 0.2f, 0.3f);
  bridge.drawWorld();
  std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4);
  glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace MeshTest
