/*
 * Builds a colour-picker window from a hue/saturation field, a lightness bar, a swatch and value
 * lines. layout places them whenever the picker's dimensions change. Picks in the field or the bar
 * run selectionChanged, which recolours the swatch, passes the field's colour to the bar, rewrites
 * the values and re-emits the resulting colour.
 */
#include "widgets/ColorPicker.h"

#include <algorithm>

#include "core/OrvelToString.h"
#include "core/SignalRegistry_t.h"
#include "widgets/ColorPickerDisplay.h"
#include "widgets/GrayscaleSlider.h"
#include "widgets/TextDisplay.h"

namespace {
// The least size, in GUI units, of the colour field and of the text column.
const float kMinimumPart = 1.0f;
}  // namespace

ColorPicker::ColorPicker(Widget* parent, float width, float height) : OrvelWindow(parent) {
  display = new ColorPickerDisplay(this);
  addOwnPart(display);
  slider = new GrayscaleSlider(this);
  addOwnPart(slider);
  swatch = new Widget(this);
  addOwnPart(swatch);
  redText = new TextDisplay(this, "");
  addOwnPart(redText);
  greenText = new TextDisplay(this, "");
  addOwnPart(greenText);
  blueText = new TextDisplay(this, "");
  addOwnPart(blueText);
  if (showAlpha) alphaText = new TextDisplay(this, "");
  addOwnPart(alphaText);
  margin = 0.5f;
  sliderWidth = 1.2f;
  // Resizing keeps room for a colour field and bar of at least one unit, and for the text beside.
  minimumHeight = 3 * margin + sliderWidth + kMinimumPart;
  minimumWidth = minimumHeight + kMinimumPart;
  setPersonalColor(0.7f, 0.7f, 0.7f, 1.0f);
  swatch->setTexture(nullptr);
  setDimensions(width, height, 1);
  updateText();
  // The first sizing happens before the signals are connected, so layout and updateText are called
  // directly here.
  layout();
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    // Both report what they picked; the picker recomputes the colour from both instead.
    registry->connect(display, "selection changed", this, &ColorPicker::selectionChanged);
    registry->connect(slider, "selection changed", this, &ColorPicker::selectionChanged);
    registry->connect(this, "dimensions changed", this, &ColorPicker::layout);
  }
  setResizable(true);
}

ColorPicker::~ColorPicker() = default;

Vertex<4, float> ColorPicker::getColor() {
  // The colour is recomputed each time from the field's colour and the bar's value; nothing keeps
  // it.
  return GrayscaleSlider::lightened(display->getColor(), slider->getValue());
}

void ColorPicker::setColor(const Vertex<4, float>& rgba) {
  // display->setColor emits the field's signal, so selectionChanged runs at this point with the
  // bar's old value, before the bar is reset below.
  display->setColor(rgba);
  slider->setValue(1.0f);
  slider->setBaseColor(Vertex<3, float>(rgba[0], rgba[1], rgba[2]));
  swatch->setPersonalColor(getColor());
}

void ColorPicker::selectionChanged() {
  const Vertex<4, float> color = getColor();
  swatch->setPersonalColor(color);
  const Vertex<4, float> field = display->getColor();
  // The bar gets the field's colour without its own lightening, as three components.
  slider->setBaseColor(Vertex<3, float>(field[0], field[1], field[2]));
  updateText();
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->callSignal(this, "selection changed", color);
}

void ColorPicker::layout() {
  const float m = margin;
  const float b = sliderWidth;
  // The square field takes the smaller dimension less three margins and the bar width. Vertically
  // that leaves room for the field, the swatch and three margins; horizontally the field, the bar
  // and the margins sit before the text column.
  const float side = std::min(getWidth(), getHeight()) - 3 * m - b;
  display->setDimensions(side, side, 1);
  display->setPosition(m, m, 0);
  slider->setDimensions(b, side, 1);
  slider->setPosition(display->getX() + display->getWidth() + m, display->getY(), 0);
  swatch->setDimensions(side, b, 1);
  swatch->setPosition(display->getX(), display->getY() + display->getHeight() + m, 0);
  const float x = slider->getX() + slider->getWidth() + m;
  TextDisplay* lines[] = {redText, greenText, blueText, alphaText};
  for (int i = 0; i < 4; ++i) {
    if (lines[i] == nullptr) continue;
    // A width of zero or less would mean "the picker's width less that" and span the picker.
    lines[i]->setDimensions(std::max(getWidth() - x, kMinimumPart), 1, 1);
    // Line i sits at y = (i + 1)·margin + i, which gives 0.5, 2, 3.5 and 5: one unit of height
    // each, with a margin between.
    lines[i]->setPosition(x, (i + 1) * m + i, 0);
  }
}

void ColorPicker::updateText() {
  const Vertex<4, float> c = getColor();
  auto line = [](const char* label, float value) {
    // Each line is cut to 8 characters, so 5 remain for the number after "R: ".
    return (std::string(label) + toString(value)).substr(0, 8);
  };
  redText->setText(line("R: ", c[0]));
  greenText->setText(line("G: ", c[1]));
  blueText->setText(line("B: ", c[2]));
  if (alphaText != nullptr) alphaText->setText(line("A: ", c[3]));
}
