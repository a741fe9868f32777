/*
 * Shows a square field whose x chooses the hue and whose y chooses the saturation. A press or drag
 * turns the hit point into fractions of the field, and from them the colour, the marker position
 * and a "selection changed" signal. Drags move a remembered point by the mouse movement instead of
 * using a fresh hit. customDraw paints the field either through a shader or with six columns of
 * vertex colours, and then draws the marker as a crosshair.
 */
#include "widgets/ColorPickerDisplay.h"

#include <GL/glew.h>

#include <algorithm>

#include "core/SignalRegistry_t.h"
#include "widgets/ColorPickerDrawing.h"

ColorPickerDisplay::ColorPickerDisplay(Widget* parent) : OpenGLWidget(parent) {
  // 7.5 by 7.5 is only the starting size; ColorPicker's layout resizes the field.
  setDimensions(7.5f, 7.5f, 1);
}

ColorPickerDisplay::~ColorPickerDisplay() = default;

Vertex<4, float> ColorPickerDisplay::hueSaturationColor(float h, float s) {
  // low and high are the lowest and highest channel values. Saturation 1 gives 0 and 1; saturation
  // 0 gives 0.5 for both, which is grey. For example, at hue 0.25 and saturation 1 the second band
  // gives r = 1 - 6·(0.25 - 1/6) = 0.5, g = 1 and b = 0.
  const float low = (1 - s) / 2;
  const float high = (1 + s) / 2;
  // The negated test also catches NaN: any hue outside 0 to 1 gives opaque black.
  if (!(h >= 0.0f && h <= 1.0f)) return Vertex<4, float>(0, 0, 0, 1);
  float r, g, b;
  if (h <= 1.0f / 6) {
    r = high, g = low + 6 * h * s, b = low;
  } else if (h <= 1.0f / 3) {
    r = high - 6 * (h - 1.0f / 6) * s, g = high, b = low;
  } else if (h <= 0.5f) {
    r = low, g = high, b = low + 6 * (h - 1.0f / 3) * s;
  } else if (h <= 2.0f / 3) {
    r = low, g = high - 6 * (h - 0.5f) * s, b = high;
  } else if (h <= 5.0f / 6) {
    r = low + 6 * (h - 2.0f / 3) * s, g = low, b = high;
  } else {
    r = high, g = low, b = high - 6 * (h - 5.0f / 6) * s;
  }
  return Vertex<4, float>(r, g, b, 1);
}

void ColorPickerDisplay::setHueSaturation(float hue, float saturation) {
  // No signal is sent here; pick emits one after it has also moved the marker.
  color = hueSaturationColor(hue, saturation);
}

void ColorPickerDisplay::setColor(const Vertex<4, float>& rgba) {
  // The colour may be one the field cannot show, and the marker stays where it was.
  color = rgba;
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->callSignal(this, "selection changed", color);
}

Vertex<4, float> ColorPickerDisplay::getColor() { return color; }

void ColorPickerDisplay::pick(InputEvent& event) {
  // The hit point is kept so that drags can move it further.
  rememberedPoint = event.hitPoint;
  const Vertex<3, float> origin = globalTransform.transformPoint(Vertex<3, float>(0, 0, 0));
  const float w = getWidth();
  const float h = getHeight();
  // A field of no size picks its corner rather than dividing by zero.
  const float fx = w > 0 ? std::clamp((event.hitPoint[0] - origin[0]) / w, 0.0f, 1.0f) : 0.0f;
  const float fy = h > 0 ? std::clamp((event.hitPoint[1] - origin[1]) / h, 0.0f, 1.0f) : 0.0f;
  setHueSaturation(fx, 1 - fy);
  // The marker is stored in fractions centred on the middle, from -0.5 to 0.5; its y is the
  // saturation less 0.5.
  markerPosition = Vertex<2, float>(fx - 0.5f, (1 - fy) - 0.5f);
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->callSignal(this, "selection changed", color);
}

bool ColorPickerDisplay::mousePressed(InputEvent& event) {
  pick(event);
  return true;
}

bool ColorPickerDisplay::mouseDragged(InputEvent& event) {
  // The remembered point keeps growing past the field's edges, and pick's clamping keeps the
  // resulting hue and saturation in range.
  rememberedPoint = rememberedPoint + colorpicker::dragInGui(event);
  event.hitPoint = rememberedPoint;
  pick(event);
  return true;
}

void ColorPickerDisplay::customDraw() {
  beginGLDrawing(true);
  const float hw = getWidth() * 0.5f;
  const float hh = getHeight() * 0.5f;
  // The widget's composed alpha goes into every vertex colour, so the field fades with the widget.
  const float alpha = composedColor[3];
  colorpicker::ShaderScope shader(0, hw, hh);
  glLoadIdentity();
  // With the shader active, one quad is drawn in black with the widget's alpha.
  if (shader.active()) {
    glColor4f(0, 0, 0, alpha);
    colorpicker::quad(hw, hh);
  } else {
    // The field is linear in saturation and piecewise linear in hue: six columns of vertex
    // colours draw it exactly without the shader.
    glBegin(GL_QUADS);
    // Each column covers one sixth of the hue. Its bottom edge is grey, which is saturation 0, and
    // its top edge carries the full-saturation colours at the column's two hues.
    for (int i = 0; i < 6; ++i) {
      const float h0 = i / 6.0f, h1 = (i + 1) / 6.0f;
      const float x0 = -hw + 2 * hw * h0, x1 = -hw + 2 * hw * h1;
      const Vertex<4, float> grey(0.5f, 0.5f, 0.5f, 1);
      const Vertex<4, float> top0 = hueSaturationColor(h0, 1), top1 = hueSaturationColor(h1, 1);
      glColor4f(grey[0], grey[1], grey[2], alpha);
      glVertex2f(x0, -hh);
      glVertex2f(x1, -hh);
      glColor4f(top1[0], top1[1], top1[2], alpha);
      glVertex2f(x1, hh);
      glColor4f(top0[0], top0[1], top0[2], alpha);
      glVertex2f(x0, hh);
    }
    glEnd();
  }
  shader.setMode(2);
  // An x of -100 or less means there is no marker to draw; pick only ever stores values from -0.5
  // to 0.5.
  if (markerPosition[0] > -100) {
    glColor4f(0, 0, 0, alpha);
    glLineWidth(2.0f);
    glPushMatrix();
    // Scaling by the size turns the fractions into GUI units. On a 7.5-unit field each arm runs
    // from 0.0375 to 0.225 units away from the centre, which leaves a gap where the arms meet.
    glScalef(getWidth(), getHeight(), 1);
    const float mx = markerPosition[0], my = markerPosition[1];
    glBegin(GL_LINES);
    glVertex2f(mx + 0.005f, my);
    glVertex2f(mx + 0.03f, my);
    glVertex2f(mx, my + 0.005f);
    glVertex2f(mx, my + 0.03f);
    glVertex2f(mx, my - 0.005f);
    glVertex2f(mx, my - 0.03f);
    glVertex2f(mx - 0.005f, my);
    glVertex2f(mx - 0.03f, my);
    glEnd();
    glPopMatrix();
  }
  // The shader scope is finished before endGLDrawing.
  shader.finish();
  endGLDrawing();
}
