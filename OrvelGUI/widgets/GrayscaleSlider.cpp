/*
 * Draws the lightness bar and turns pointer positions into its value. A press maps the hit point's
 * height to a value through pick. A drag adds its motion to rememberedPoint and picks from that
 * point. customDraw paints the ramp with the colour-picker shader when it is active, otherwise
 * with two gradient quads, and then draws the marker triangle at the value.
 */
#include "widgets/GrayscaleSlider.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "core/SignalRegistry_t.h"
#include "widgets/ColorPickerDrawing.h"

GrayscaleSlider::GrayscaleSlider(Widget* parent) : OpenGLWidget(parent) {
  setDimensions(1, 7.5f, 1);
  addDrawingFlag(NoBackground);
  setPersonalAlpha(0);
}

GrayscaleSlider::~GrayscaleSlider() = default;

Vertex<4, float> GrayscaleSlider::lightened(const Vertex<4, float>& c, float v) {
  // Maps the value 0..1 to t in 0..2. Below t = 1 each channel scales towards black while alpha
  // rises towards 1: v = 0.25 gives t = 0.5, half the colour, and alpha 0.5a + 0.5.
  const float t = 2 * v;
  if (t < 1) return Vertex<4, float>(c[0] * t, c[1] * t, c[2] * t, c[3] * t + (1 - t));
  Vertex<4, float> out;
  // Above the middle each channel blends towards 1: v = 0.75 gives t = 1.5, so every channel is c
  // * 0.5 + 0.5.
  for (int i = 0; i < 4; ++i) out[i] = c[i] * (2 - t) + (t - 1);
  return out;
}

float GrayscaleSlider::getValue() { return value; }

void GrayscaleSlider::setValue(float v) {
  // NaN counts as the bottom, like any value below it.
  value = v > 1 ? 1.0f : (v > 0 ? v : 0.0f);
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->callSignal(this, "selection changed", value);
}

void GrayscaleSlider::setBaseColor(const Vertex<3, float>& rgb) { baseColor = rgb; }

void GrayscaleSlider::pick(InputEvent& event) {
  const Vertex<3, float> origin = globalTransform.transformPoint(Vertex<3, float>(0, 0, 0));
  const float h = getHeight();
  // A hit level with the widget's origin gives 1, and one height further along +y gives 0. Points
  // beyond that are clamped by setValue, and a zero height gives 0.
  setValue(h > 0 ? 1 + (origin[1] - event.hitPoint[1]) / h : 0.0f);
  rememberedPoint = event.hitPoint;
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->callSignal(this, "selection changed", value);
}

bool GrayscaleSlider::mousePressed(InputEvent& event) {
  pick(event);
  return true;
}

bool GrayscaleSlider::mouseDragged(InputEvent& event) {
  // The drag's motion is added to the last picked point, so the value follows the pointer relative
  // to where the previous pick was taken, not the event's own hit point.
  rememberedPoint = rememberedPoint + colorpicker::dragInGui(event);
  event.hitPoint = rememberedPoint;
  pick(event);
  return true;
}

void GrayscaleSlider::customDraw() {
  beginGLDrawing(true);
  const float hw = getWidth() * 0.5f;
  const float hh = getHeight() * 0.5f;
  const float alpha = composedColor[3];
  // Mode 1 draws the ramp in the shader. When active() is false, the fixed-pipeline quads below
  // draw it instead.
  colorpicker::ShaderScope shader(1, hw, hh);
  glLoadIdentity();
  if (shader.active()) {
    glColor4f(baseColor[0], baseColor[1], baseColor[2], alpha);
    colorpicker::quad(hw, hh);
  } else {
    // Black, the base colour and white are joined linearly: two quads draw the ramp exactly.
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, alpha);
    glVertex2f(-hw, -hh);
    glVertex2f(hw, -hh);
    glColor4f(baseColor[0], baseColor[1], baseColor[2], alpha);
    glVertex2f(hw, 0);
    glVertex2f(-hw, 0);
    glVertex2f(-hw, 0);
    glVertex2f(hw, 0);
    glColor4f(1, 1, 1, alpha);
    glVertex2f(hw, hh);
    glVertex2f(-hw, hh);
    glEnd();
  }
  shader.setMode(2);
  // The marker's height in the bar's centred coordinates: value 0 maps to -hh, 0.5 to 0 and 1 to
  // hh.
  const float y = std::clamp((value - 0.5f) * 2 * hh, -hh, hh);
  const float L =
      std::sqrt(baseColor[0] * baseColor[0] + baseColor[1] * baseColor[1] + baseColor[2] * baseColor[2]);
  // The marker's grey falls with the base colour's length and the marker's height. With L = 0 it
  // is white. For base (0.5, 0.5, 0.5), L ≈ 0.866, so at y = 0 it is white and at y = 1 it is
  // about 0.13.
  const float u = L > 0 ? 1 - L * y : 1.0f;
  glColor4f(u, u, u, alpha);
  glBegin(GL_TRIANGLES);
  glVertex2f(hw, y - 0.4f);
  glVertex2f(hw, y + 0.4f);
  glVertex2f(hw - 0.4f, y);
  glEnd();
  shader.finish();
  endGLDrawing();
}
