// The geometry-shader screen drawn with the real resources: its program grows every point of the
// two grids into a textured cube, so the frame shows the cubes; without a working geometry stage
// the points would draw nothing at all.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GeometryTestWidget.h"
#include "graphics/OrvelShaderProgram.h"
#include "support/WidgetSceneGL.h"

namespace {

using GeometryScreenGL = WidgetSceneGL;

TEST_F(GeometryScreenGL, EveryPointOfTheGridsGrowsIntoACubeOnTheScreen) {
  auto* screen = new Quillmere::GeometryTestWidget();
  render();
  int lit = 0, blueish = 0;
  forEachPixelIn(0, 0, float(ws->guiWidth), float(ws->guiHeight), [&](const unsigned char* p) {
    if (p[0] + p[1] + p[2] > 60) ++lit;
    if (p[2] > 120 && p[2] > p[1] + 20) ++blueish;
  });
  // The nearest cube alone fills a good part of the middle of the 64-pixel frame.
  EXPECT_GT(lit, kSide * kSide / 8);
  EXPECT_GT(blueish, 20);
  screen->die();
}

}  // namespace
