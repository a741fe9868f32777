// The lightness bar of the colour picker: black at the bottom, its base colour in the middle and
// white at the top. A press or drag sets its value from the pointer's height and emits
// "selection changed" with the value.
#pragma once

#include "geometry/Vertex.h"
#include "widgets/OpenGLWidget.h"

class GrayscaleSlider : public OpenGLWidget {
 public:
  Vertex<3, float> baseColor{0.5f, 0.5f, 0.5f};
  // 0 at the bottom, 1 at the top.
  float value = 0.5f;
  Vertex<3, float> rememberedPoint{0.0f, 0.0f, 0.0f};

  explicit GrayscaleSlider(Widget* parent);
  ~GrayscaleSlider() override;

  bool mousePressed(InputEvent& event) override;
  bool mouseDragged(InputEvent& event) override;
  void customDraw() override;

  virtual float getValue();
  // Sets the value from the event's point and reports it (twice, as the value is also set).
  virtual void pick(InputEvent& event);
  // Clamps to [0, 1], stores and emits "selection changed" with the value.
  virtual void setValue(float v);
  virtual void setBaseColor(const Vertex<3, float>& rgb);

  // The colour at that value of a bar whose middle is the given colour: darkened towards black
  // below 0.5 and lightened towards white above it (alpha too).
  static Vertex<4, float> lightened(const Vertex<4, float>& rgba, float value);
};
