// A window in which the user chooses a colour by hue, saturation and lightness: a hue/saturation
// field, a lightness bar, a swatch of the result and its red, green and blue values. Every pick
// in either field emits "selection changed" with the resulting colour.
#pragma once

#include "geometry/Vertex.h"
#include "widgets/OrvelWindow.h"

class ColorPickerDisplay;
class GrayscaleSlider;
class TextDisplay;

class ColorPicker : public OrvelWindow {
 public:
  ColorPickerDisplay* display = nullptr;
  GrayscaleSlider* slider = nullptr;
  // A plain widget whose personal colour is the chosen colour.
  Widget* swatch = nullptr;
  TextDisplay* redText = nullptr;
  TextDisplay* greenText = nullptr;
  TextDisplay* blueText = nullptr;
  // Exists only when showAlpha is set at construction.
  TextDisplay* alphaText = nullptr;
  float margin = 0.5f;
  // The bar's width and the swatch's height.
  float sliderWidth = 1.2f;
  bool showAlpha = false;

  ColorPicker(Widget* parent, float width, float height);
  ~ColorPicker() override;

  // Puts the field on the colour and the bar at its top (white until the bar is moved).
  virtual void setColor(const Vertex<4, float>& rgba);
  // The field's colour lightened or darkened by the bar.
  virtual Vertex<4, float> getColor();
  virtual void selectionChanged();
  virtual void layout();
  virtual void updateText();
};
