// One fixed-function OpenGL light with the front-face material it is meant to be seen with, and a
// small red cube that marks where the light stands. The world itself is lit by block light levels;
// this is for drawing with OpenGL's own lighting.
#pragma once

#include "core/Principis.h"

namespace Quillmere {

class LightSource : public Principis {
 public:
  // Light GL_LIGHT0 + lightIndex.
  explicit LightSource(int lightIndex);

  // Loads the light's colours and position, the front-face material, and lets the current colour
  // drive the front faces' ambient and diffuse material.
  virtual void apply();
  // A cube of edge s around the light's position, untextured; the texture bound on unit 0 is
  // bound again afterwards.
  virtual void drawMarker(float s);

  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The fourth component 1 makes it a light at that point, where the marker is drawn.
  float lightPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float spare[3] = {0.0f, 0.0f, 0.0f};
  int shininess = 20;
  int lightIndex = 0;
  float materialSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Quillmere
