// A windowless application object for benchmarks of the GUI: a 1024 x 768 window with the
// projection the shell would set up, and the one windowing system, all without OpenGL.
#pragma once

#include "gui/Conflux_t.h"
#include "gui/WindowingSystem_t.h"

inline Conflux_t* makeHeadlessApplication() {
  Conflux_t* app = new Conflux_t();
  app->windowWidth = 1024;
  app->windowHeight = 768;
  const int viewport[4] = {0, 0, 1024, 768};
  for (int i = 0; i < 4; ++i) app->viewport[i] = viewport[i];
  // gluPerspective(45, 4 / 3, 0.1, 1000), column-major.
  const double f = 2.414213562373095, n = 0.1, r = 1000;
  app->projectionMatrix[0] = f * 768 / 1024;
  app->projectionMatrix[5] = f;
  app->projectionMatrix[10] = (r + n) / (n - r);
  app->projectionMatrix[11] = -1;
  app->projectionMatrix[14] = 2 * r * n / (n - r);
  new WindowingSystem_t();
  return app;
}
