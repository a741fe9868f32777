// One frame of the world pass into a square corner of the test window, the way the world-pass
// picture tests take theirs: a 60 degree view out to 300 blocks over a dark blue clear, read back
// as RGBA rows from the bottom.
#pragma once

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstddef>
#include <vector>

#include "render/GraphicsBridge.h"

namespace MeshTest {

inline std::vector<unsigned char> drawSquareWorldFrame(Quillmere::GraphicsBridge& bridge, int side) {
  glViewport(0, 0, side, side);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60, 1, 0.1, 300);
  glMatrixMode(GL_MODELVIEW);
  glClearColor(0.1f, 0.2f, 0.3f, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  bridge.drawWorld();
  std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4);
  glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace MeshTest
