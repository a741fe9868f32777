// A control for a number between a minimum and a maximum: from left to right an optional label,
// a track with a knob to drag, and the current value in whole numbers or with three decimals. It
// can keep a float, double or int of its owner equal to its value, and emits "value changed".
#pragma once

#include <string>

#include "gui/Widget.h"

class TextDisplay;

// The knob of a slider bar.
class Slider : public Widget {
 public:
  explicit Slider(Widget* parent);
  ~Slider() override;
};

class SliderBar : public Widget {
 public:
  double minimum;
  double maximum;
  double value;
  // A plain child with the "slider bar" texture; the knob travels along it.
  Widget* track = nullptr;
  Slider* knob = nullptr;
  TextDisplay* valueText = nullptr;
  // Made by the first setLabel.
  TextDisplay* label = nullptr;
  // 0: whole numbers; 1: three decimals.
  int decimal;
  // Room kept for the value text: the wider of the minimum's and the maximum's text.
  double valueTextWidth = 0;
  // Variables of the owner kept equal to the value; the owner keeps them alive as long as the bar.
  float* boundFloat = nullptr;
  double* boundDouble = nullptr;
  int* boundInt = nullptr;

  SliderBar(Widget* parent, int decimal, double minimum, double maximum);
  ~SliderBar() override;

  // The value rounded to the nearest whole number.
  virtual int getValueAsInt();
  virtual double getValue();
  // Moves the knob by the horizontal mouse movement, within its travel; marks the event handled.
  virtual void dragKnob(InputEvent& event);
  // Puts the knob's middle under the pointer, within its travel.
  virtual void pressTrack(InputEvent& event);
  // Not clamped to the range; the mouse never produces a value outside it.
  virtual void setValue(double v);
  virtual void setLabel(const std::string& text);
  virtual void layout();
  virtual void updateValueText();
  virtual std::string formatValue(double x);
  virtual void measureValueText();
  // The bar takes the variable's value and from then on writes every change back.
  virtual void bindFloat(float* variable);
  virtual void bindDouble(double* variable);
  virtual void bindInt(int* variable);

 private:
  // The knob's x in the bar for a fraction of the range, and the inverse.
  float knobTravelStart();
  float knobTravelLength();
  double valueAtKnobX(float x);
  void trackPressed(InputEvent& event, unsigned int sourceId);
  void knobDragged(InputEvent& event, unsigned int sourceId);
};
