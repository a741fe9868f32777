// The hue/saturation field of the colour picker: hue runs from left (0) to right (1), saturation
// from the bottom (0) to the top (1), at lightness 0.5. A press or drag picks the colour under the
// pointer, marks it with a small cross and emits "selection changed" with it.
#pragma once

#include "geometry/Vertex.h"
#include "widgets/OpenGLWidget.h"

class ColorPickerDisplay : public OpenGLWidget {
 public:
  Vertex<4, float> color{0.5f, 0.5f, 0.5f, 1.0f};
  // The picked point as fractions of the widget less 0.5, y upward; x -10000 until the first pick.
  Vertex<2, float> markerPosition{-10000.0f, 0.0f};
  // The GUI-space point of the last pick, which drags move on from.
  Vertex<3, float> rememberedPoint{0.0f, 0.0f, 0.0f};

  explicit ColorPickerDisplay(Widget* parent);
  ~ColorPickerDisplay() override;

  bool mousePressed(InputEvent& event) override;
  bool mouseDragged(InputEvent& event) override;
  void customDraw() override;

  // Stores the colour and emits "selection changed"; the marker stays where it is.
  virtual void setColor(const Vertex<4, float>& rgba);
  virtual Vertex<4, float> getColor();
  virtual void pick(InputEvent& event);
  // Sets the colour of that hue and saturation at lightness 0.5; emits nothing.
  virtual void setHueSaturation(float hue, float saturation);

  // The colour of the field at that hue and saturation; black for a hue outside [0, 1].
  static Vertex<4, float> hueSaturationColor(float hue, float saturation);
};
